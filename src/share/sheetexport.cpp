/*
 * Renders the calculator sheet as text or JSON for copying out. Every format starts from tableOf,
 * which reads the sheetColumns fields from each row as shown and sums every column but the first
 * into a totals row captioned "Итого". sheetTsv writes plain digits; sheetTextTable and
 * sheetMarkdown group digits with the Russian locale; sheetJson keeps numbers as integers.
 * sheetTsvLine flattens every row onto one line, with no captions and no totals.
 */
#include "share/sheetexport.h"

#include "memtable/memtable.h"

#include <QJsonArray>
#include <QLocale>

#include <vector>

namespace orvane {

// Column 0 is the unit's name and the rest are integers. Exports and totals depend on this order.
const SheetColumn sheetColumns[11] = {
    {u"Тип юнита", u"UNIT"},      {u"Атакует", u"AMOUNT_A"},    {u"Потери ат.", u"LOST_A"},
    {u"Остаток ат.", u"REST_A"},  {u"Защищается", u"AMOUNT_D"}, {u"Потери защ.", u"LOST_D"},
    {u"Остаток защ.", u"REST_D"}, {u"Найм ат.", u"SUM_COST_A"}, {u"Найм защ.", u"SUM_COST_D"},
    {u"Сод. ат.", u"SUM_UPK_A"},  {u"Сод. защ.", u"SUM_UPK_D"},
};

namespace {

const QString totalCaption = QStringLiteral("Итого");

/// The sheet's cells as shown (an open edit as its buffer), then the totals row; empty cells are invalid.
struct Table
{
    QStringList captions;
    std::vector<std::vector<QVariant>> rows;
    std::vector<QVariant> totals;
};

// requireField throws if the sheet lacks a listed field, before any row is read.
Table tableOf(const MemTable &sheet)
{
    Table t;
    std::vector<int> fields;
    for (const SheetColumn &c : sheetColumns) {
        t.captions << QString::fromUtf16(c.caption);
        fields.push_back(sheet.requireField(QString::fromUtf16(c.field)));
    }
    // Totals start at integer 0, so a total is never empty: a column of empty cells totals 0.
    // Column 0 holds the caption instead of a sum.
    t.totals.assign(fields.size(), QVariant(qint64(0)));
    t.totals[0] = totalCaption;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        std::vector<QVariant> cells;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QVariant v = sheet.shownValue(row, fields[i]);
            cells.push_back(v);
            if (i > 0)
                t.totals[i] = t.totals[i].toLongLong() + v.toLongLong();
        }
        t.rows.push_back(std::move(cells));
    }
    return t;
}

QString plain(const QVariant &v)
{
    return v.isValid() ? v.toString() : QString();
}

QString grouped(const QVariant &v, std::size_t column)
{
    if (!v.isValid())
        return {};
    if (column == 0)
        return v.toString();
    // Groups digits with the Russian locale's separator, e.g. 1234567 shown with separators after
    // 1 and 4.
    return QLocale(QLocale::Russian, QLocale::Russia).toString(v.toLongLong());
}

/// Width in characters as a monospace font shows them (a surrogate pair is one).
qsizetype width(const QString &s)
{
    qsizetype n = 0;
    for (const QChar c : s)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

} // namespace

QString sheetTsv(const MemTable &sheet)
{
    const Table t = tableOf(sheet);
    QString out = t.captions.join(u'\t') + u'\n';
    const auto line = [&](const std::vector<QVariant> &cells) {
        QStringList texts;
        for (const QVariant &v : cells)
            texts << plain(v).replace(u'\t', u' ').replace(u'\n', u' ');
        out += texts.join(u'\t') + u'\n';
    };
    for (const auto &row : t.rows)
        line(row);
    line(t.totals);
    return out;
}

// Every row's cells are joined by tabs into one line, with no trailing newline.
QString sheetTsvLine(const MemTable &sheet)
{
    const Table t = tableOf(sheet);
    QStringList texts;
    for (const auto &row : t.rows) {
        for (const QVariant &v : row)
            texts << plain(v).replace(u'\t', u' ').replace(u'\n', u' ');
    }
    return texts.join(u'\t');
}

QString sheetTextTable(const MemTable &sheet)
{
    const Table t = tableOf(sheet);
    std::vector<std::vector<QString>> cells;
    cells.push_back({t.captions.begin(), t.captions.end()});
    const auto add = [&](const std::vector<QVariant> &row) {
        std::vector<QString> texts;
        for (std::size_t i = 0; i < row.size(); ++i)
            texts.push_back(grouped(row[i], i));
        cells.push_back(std::move(texts));
    };
    for (const auto &row : t.rows)
        add(row);
    add(t.totals);
    // Each column's width is the widest of its caption, cells and total, measured by width().
    std::vector<qsizetype> widths(t.captions.size(), 0);
    for (const auto &row : cells) {
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], width(row[i]));
    }
    QString out;
    const auto rule = [&] {
        QStringList parts;
        for (const qsizetype w : widths)
            parts << QString(w, u'-');
        out += parts.join(QStringLiteral("  ")) + u'\n';
    };
    for (std::size_t r = 0; r < cells.size(); ++r) {
        // A dashed rule goes above the totals, the last row; a second one goes under the captions.
        if (r == cells.size() - 1)
            rule();
        QStringList parts;
        for (std::size_t i = 0; i < cells[r].size(); ++i) {
            const QString pad(widths[i] - width(cells[r][i]), u' ');
            // Names and captions sit left, numbers right, so that digits line up.
            parts << ((i == 0 || r == 0) ? cells[r][i] + pad : pad + cells[r][i]);
        }
        QString line = parts.join(QStringLiteral("  "));
        // Trailing padding is dropped, since the last column can end in spaces after a
        // left-aligned cell.
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + u'\n';
        if (r == 0)
            rule();
    }
    return out;
}

QString sheetMarkdown(const MemTable &sheet)
{
    const Table t = tableOf(sheet);
    const auto escape = [](QString s) {
        // Backslashes are doubled first, so the backslash added before "|" is not escaped again.
        return s.replace(u'\\', QStringLiteral("\\\\")).replace(u'|', QStringLiteral("\\|")).replace(u'\n', u' ');
    };
    QString out = QStringLiteral("| ") + t.captions.join(QStringLiteral(" | ")) + QStringLiteral(" |\n|");
    for (qsizetype i = 0; i < t.captions.size(); ++i)
        out += i == 0 ? QStringLiteral(" --- |") : QStringLiteral(" ---: |");
    out += u'\n';
    const auto line = [&](const std::vector<QVariant> &row, bool bold) {
        QStringList texts;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const QString text = escape(grouped(row[i], i));
            // Empty cells are not bolded, which would leave a bare "****".
            texts << (bold && !text.isEmpty() ? QStringLiteral("**%1**").arg(text) : text);
        }
        out += QStringLiteral("| ") + texts.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    };
    for (const auto &row : t.rows)
        line(row, false);
    line(t.totals, true);
    return out;
}

QJsonObject sheetJson(const MemTable &sheet)
{
    const Table t = tableOf(sheet);
    const auto object = [](const std::vector<QVariant> &row) {
        QJsonObject o;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const QString field = QString::fromUtf16(sheetColumns[i].field);
            if (!row[i].isValid())
                o.insert(field, QJsonValue::Null);
            else if (i == 0)
                o.insert(field, row[i].toString());
            else
                o.insert(field, row[i].toLongLong());
        }
        return o;
    };
    QJsonArray rows;
    for (const auto &row : t.rows)
        rows.append(object(row));
    QJsonObject totals = object(t.totals);
    // The totals' UNIT holds the caption, not a type, so it is removed.
    totals.remove(QStringLiteral("UNIT"));
    return {{QStringLiteral("rows"), rows}, {QStringLiteral("totals"), totals}};
}

} // namespace orvane
