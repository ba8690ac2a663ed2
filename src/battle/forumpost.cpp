/*
 * Turns a battle sheet into BBCode forum lines: an opening line, a header of fixed captions, one
 * line per sheet row and a closing line. Each field index is looked up by name once, then every
 * row walks valueCells in the same order, so a cell, its colour and its header caption line up by
 * position.
 */
#include "battle/forumpost.h"

#include "memtable/memtable.h"

namespace orvane {

namespace {

constexpr auto cellOpen = u"[td id=oknt_bt align=center]";
constexpr auto cellClose = u"[/td]";

// One output column: the sheet field it reads and the colour that wraps its text.
struct ValueCell
{
    const char16_t *field;
    const char16_t *colour; ///< null: no colour
};

// The attacking side's numbers are orange, the defending side's green.
constexpr ValueCell valueCells[] = {
    {u"UNIT", nullptr},    {u"AMOUNT_A", u"orange"}, {u"AMOUNT_D", u"green"}, {u"LOST_A", u"orange"},
    {u"LOST_D", u"green"}, {u"REST_A", u"orange"},   {u"REST_D", u"green"},
};

// The same order as valueCells: caption i heads the column that valueCells[i] fills.
constexpr const char16_t *headerCaptions[] = {u"Тип юнита",   u"Атаковало",   u"Защищалось",  u"Потери ат.",
                                              u"Потери защ.", u"Остаток ат.", u"Остаток защ."};

} // namespace

QStringList forumPostLines(MemTable &sheet)
{
    if (sheet.isEditing())
        sheet.post();

    QStringList lines;
    // One line per row plus three fixed lines: the opening, the header and the closing.
    lines.reserve(sheet.rowCount() + 3);
    lines << QStringLiteral("[more][table id=oknt align=center]");

    QString header = QStringLiteral("[tr]");
    for (const char16_t *caption : headerCaptions)
        header.append(QStringView(cellOpen)).append(QStringView(caption)).append(QStringView(cellClose));
    header += u"[/tr]";
    lines << header;

    // Field indices are resolved by name once, before the row loop, so each row reads its cells by
    // index.
    int fields[std::size(valueCells)];
    for (std::size_t i = 0; i < std::size(valueCells); ++i)
        fields[i] = sheet.requireField(QString::fromUtf16(valueCells[i].field));

    // This moves the sheet's cursor and leaves it at eof; nothing here moves it back.
    for (sheet.first(); !sheet.eof(); sheet.next()) {
        QString line = QStringLiteral("[tr]");
        for (std::size_t i = 0; i < std::size(valueCells); ++i) {
            line.append(QStringView(cellOpen));
            // UNIT has no colour, so its cell gets no COLOR tag.
            if (valueCells[i].colour)
                line.append(u"[COLOR=").append(QStringView(valueCells[i].colour)).append(u']');
            line.append(sheet.asText(fields[i]));
            if (valueCells[i].colour)
                line.append(u"[/COLOR]");
            line.append(QStringView(cellClose));
        }
        line += u"[/tr]";
        lines << line;
    }

    lines << QStringLiteral("[/table][/more]");
    return lines;
}

} // namespace orvane
