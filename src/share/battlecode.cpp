/*
 * Turns a SavedBattle into a one-line text code and back, for pasting battles into chats and
 * forums. Writer packs flags, the unit table, the sheet rows and the planner question into bytes,
 * using base-128 varints and zigzag for signed values. encodeBattleCode then appends a CRC-32 over
 * the version marker plus payload and wraps the result as "orv<version>." followed by URL-safe
 * base64. decodeBattleCode undoes these steps in reverse order, checking each one, and then feeds
 * the payload through Reader. Reader throws an Error that names the field and the 1-based byte
 * offset as soon as anything is out of place.
 */
#include "share/battlecode.h"

#include "core/error.h"

#include <QStringDecoder>

#include <array>

namespace orvane {

namespace {

// Prefix of every message here; it is also the source name given to validateBattle on both the
// encoding and decoding side.
const QString codeSource = QStringLiteral("Код битвы");

/// Flags of the first byte.
constexpr std::uint8_t hasUnitsFlag = 1;
constexpr std::uint8_t hasQuestionFlag = 2;

/// How a sum is kept in a row's tag, two bits each.
enum SumState : unsigned
{
    // Read together with the two optional layers of a sum: no outer value is SumWorkedOut, an
    // outer value holding an empty cell is SumCleared, and a filled cell is SumTyped. The two-bit
    // value 3 is never written, and the decoder refuses it.
    SumWorkedOut = 0,
    SumTyped = 1,
    SumCleared = 2
};

// For version 1 this gives "orv1.". The same text is fed into the checksum, so relabelling a code
// with another version number makes the checksum fail.
QString marker(int version)
{
    return QStringLiteral("orv%1.").arg(version);
}

// Collects the payload bytes in order. Integers are stored little-endian base-128, seven bits per
// byte, with the high bit set on every byte except the last.
class Writer
{
public:
    void byte(std::uint8_t b) { m_data.append(char(b)); }
    void varint(std::uint64_t v)
    {
        // Example: 300 is written as 0xAC (the low seven bits 44 with the continuation bit)
        // followed by 0x02.
        while (v >= 0x80) {
            byte(std::uint8_t(v | 0x80));
            v >>= 7;
        }
        byte(std::uint8_t(v));
    }
    /// Zigzag: small negative and positive numbers both take few bytes.
    void signedVarint(qint64 v) { varint((std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63)); }
    QByteArray &data() { return m_data; }

private:
    QByteArray m_data;
};

// Walks a view of the decoded payload, so the bytes it views must outlive it. Running out of data
// throws a "truncated" message at once; fail() reports m_start + 1 as the byte number.
class Reader
{
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    [[noreturn]] void fail(const QString &what) const
    {
        throw Error(QStringLiteral("%1 повреждён: %2 (байт %3)").arg(codeSource, what).arg(m_start + 1));
    }
    std::uint8_t byte(const QString &what)
    {
        // m_start is set before the bounds check, so for a byte that is present it points at that
        // byte.
        m_start = m_pos;
        if (m_pos >= m_data.size())
            throw Error(QStringLiteral("%1 обрезан: данные кончаются, не дойдя до поля «%2»").arg(codeSource, what));
        return std::uint8_t(m_data[m_pos++]);
    }
    /// At most five bytes: every value of the format fits 32 bits.
    std::uint32_t varint(const QString &what)
    {
        std::uint64_t v = 0;
        const qsizetype start = m_pos;
        // Shifts 0, 7, 14, 21 and 28 allow five bytes. m_start is set back to the first byte after
        // each read, so messages point at the start of the number, not its last byte.
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = byte(what);
            m_start = start;
            v |= std::uint64_t(b & 0x7f) << shift;
            if ((b & 0x80) == 0) {
                // A fifth byte can push the value up to 35 bits, so the 32-bit limit is checked
                // again here. A sixth byte is never read: the loop ends and fails below.
                if (v > 0xffffffffu)
                    fail(QStringLiteral("число в поле «%1» длиннее 32 бит").arg(what));
                return std::uint32_t(v);
            }
        }
        fail(QStringLiteral("число в поле «%1» длиннее 32 бит").arg(what));
    }
    qint64 signedVarint(const QString &what)
    {
        const std::uint32_t z = varint(what);
        // Zigzag decoding: z = 3 gives (3 >> 1) ^ -1 = 1 ^ -1 = -2, and z = 2 gives 1. Because
        // varint() caps z at 32 bits, results always lie in the qint32 range.
        return qint64(qint32(z >> 1) ^ -qint32(z & 1));
    }
    QByteArrayView bytes(qsizetype n, const QString &what)
    {
        // Compares the bytes left with n instead of adding n to m_pos.
        if (m_data.size() - m_pos < n)
            throw Error(QStringLiteral("%1 обрезан: данные кончаются внутри поля «%2»").arg(codeSource, what));
        m_start = m_pos;
        const QByteArrayView v = m_data.sliced(m_pos, n);
        m_pos += n;
        return v;
    }
    bool atEnd() const { return m_pos == m_data.size(); }
    void markHere() { m_start = m_pos; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    qsizetype m_start = 0; ///< where the item read last begins, for messages
};

// ordinal counts from 1, matching the numbering used in messages.
QString unitWhere(int ordinal, const QString &field)
{
    return QStringLiteral("тип юнита %1, %2").arg(ordinal).arg(field);
}

} // namespace

// The lookup table is built once, on the first call. The register starts all ones, each byte goes
// in low bit first through the table, and the result is inverted at the end.
std::uint32_t crc32(QByteArrayView data)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (const char ch : data)
        c = table[(c ^ std::uint8_t(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Payload layout: a flags byte; then the unit table if the flag is set; then one row per entry of
// battle.rows; then the question if its flag is set; then four checksum bytes. The battle is
// validated before anything is written.
QString encodeBattleCode(const SavedBattle &battle)
{
    validateBattle(battle, codeSource);
    Writer w;
    // A unit table equal to the built-in one is left out. The decoder starts from
    // SavedBattle::builtIn(), so leaving it out restores the same table.
    const bool units = !battle.hasBuiltInUnits();
    w.byte(std::uint8_t((units ? hasUnitsFlag : 0) | (battle.question ? hasQuestionFlag : 0)));
    if (units) {
        for (const SavedUnit &u : battle.units) {
            // Bit 0 marks a name, and bit i + 1 marks number i. A unit with a name and only number
            // 1 gets mask 1 | 4 = 5. Only the fields whose bits are set follow, name first, in
            // that order.
            std::uint32_t mask = u.name ? 1 : 0;
            for (int i = 0; i < savedUnitNumberCount; ++i)
                mask |= u.numbers[std::size_t(i)] ? 2u << i : 0;
            w.varint(mask);
            if (u.name) {
                const QByteArray utf8 = u.name->toUtf8();
                w.varint(std::uint64_t(utf8.size()));
                w.data().append(utf8);
            }
            for (const SavedCell &c : u.numbers) {
                if (c)
                    w.varint(std::uint64_t(*c));
            }
        }
    }
    for (const SavedRow &r : battle.rows) {
        // Bits 0 and 1 mark the two amounts, and each sum takes two bits from bit 2 up. Example:
        // amountA set, sum 0 typed, sum 1 cleared and the rest worked out gives 1 | 1<<2 | 2<<4 =
        // 37.
        std::uint32_t tag = (r.amountA ? 1 : 0) | (r.amountD ? 2 : 0);
        for (int i = 0; i < 4; ++i) {
            const auto &s = r.sums[std::size_t(i)];
            tag |= (!s ? SumWorkedOut : *s ? SumTyped : SumCleared) << (2 + 2 * i);
        }
        w.varint(tag);
        if (r.amountA)
            w.signedVarint(*r.amountA);
        if (r.amountD)
            w.signedVarint(*r.amountD);
        for (const auto &s : r.sums) {
            if (s && *s)
                w.signedVarint(**s);
        }
    }
    if (battle.question) {
        const PlanRequest &q = *battle.question;
        // The question takes one byte each for reinforce side, measured side, bound, percent and
        // type count, then one byte per ordinal.
        w.byte(q.reinforce == Side::Attack ? 0 : 1);
        w.byte(q.goal.measured == Side::Attack ? 0 : 1);
        w.byte(q.goal.bound == Goal::Bound::AtMost ? 0 : 1);
        w.byte(std::uint8_t(q.goal.percent));
        w.byte(std::uint8_t(q.ordinals.size()));
        for (const int o : q.ordinals)
            w.byte(std::uint8_t(o));
    }
    const QString head = marker(battleCodeVersion);
    // The checksum covers the Latin-1 marker and the payload, and is appended most significant
    // byte first.
    const std::uint32_t sum = crc32(head.toLatin1() + w.data());
    for (int shift = 24; shift >= 0; shift -= 8)
        w.byte(std::uint8_t(sum >> shift));
    // Padding '=' is left out; the decoder accepts the unpadded length.
    return head +
           QString::fromLatin1(w.data().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

SavedBattle decodeBattleCode(const QString &input)
{
    // This coarse bound on the raw input comes before blanks are stripped, so a huge paste is
    // refused without being copied.
    if (input.size() > 8 * maxBattleCodeLength)
        throw Error(QStringLiteral("%1 длиннее %2 символов").arg(codeSource).arg(maxBattleCodeLength));
    QString code;
    code.reserve(input.size());
    for (const QChar c : input) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            code.append(c);
    }
    if (code.isEmpty())
        throw Error(QStringLiteral("%1 пуст").arg(codeSource));
    if (code.size() > maxBattleCodeLength)
        throw Error(
            QStringLiteral("%1 длиннее %2 символов (%3)").arg(codeSource).arg(maxBattleCodeLength).arg(code.size()));

    // The marker: "orv", the version in decimal, a dot.
    qsizetype pos = 3;
    // Stops after at most five digits, so toInt below cannot overflow.
    while (pos < code.size() && pos < 8 && code[pos] >= u'0' && code[pos] <= u'9')
        ++pos;
    // A '0' right after "orv" refuses both version 0 and leading zeros. This matters because the
    // checksum is recomputed from marker(version), which has no leading zeros.
    if (!code.startsWith(u"orv") || pos == 3 || pos >= code.size() || code[pos] != u'.' || code[3] == u'0')
        throw Error(QStringLiteral("Это не код битвы Orvane: код начинается с «orv», номера версии и точки, "
                                   "например «%1»")
                        .arg(marker(battleCodeVersion)));
    const int version = code.sliced(3, pos - 3).toInt();
    if (version > battleCodeVersion)
        throw Error(QStringLiteral("%1 создан более новой версией Orvane (формат %2); эта версия читает форматы "
                                   "до %3")
                        .arg(codeSource)
                        .arg(version)
                        .arg(battleCodeVersion));
    ++pos;

    const QString body = code.sliced(pos);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        const bool ok =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!ok)
            throw Error(QStringLiteral("%1 повреждён: недопустимый символ «%2» в позиции %3")
                            .arg(codeSource, c.isPrint()
                                                 ? QString(c)
                                                 : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')))
                            .arg(pos + i + 1));
    }
    // An unpadded base64 text can end with 2 or 3 leftover characters, but never with 1, which
    // would carry only six bits.
    if (body.size() % 4 == 1)
        throw Error(QStringLiteral("%1 обрезан или дополнен: его длина не может быть длиной кода").arg(codeSource));
    const auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                             QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw Error(QStringLiteral("%1 повреждён: это не base64").arg(codeSource));
    const QByteArray &data = *decoded;
    // Five bytes is the minimum: the flags byte plus the four checksum bytes.
    if (data.size() < 5)
        throw Error(QStringLiteral("%1 обрезан: в нём нет битвы").arg(codeSource));
    const QByteArrayView payload = QByteArrayView(data).first(data.size() - 4);
    std::uint32_t stored = 0;
    for (qsizetype i = data.size() - 4; i < data.size(); ++i)
        stored = (stored << 8) | std::uint8_t(data[i]);
    // The marker is rebuilt from the parsed version, so the same check catches a changed payload
    // and a changed version.
    if (crc32(marker(version).toLatin1() + payload.toByteArray()) != stored)
        throw Error(QStringLiteral("%1 повреждён: контрольная сумма не сходится (код обрезан, дополнен или "
                                   "изменён при передаче)")
                        .arg(codeSource));

    Reader r(payload);
    // Starts from the built-in battle so that a code without the units flag keeps the built-in
    // unit table.
    SavedBattle b = SavedBattle::builtIn();
    const std::uint8_t flags = r.byte(QStringLiteral("флаги"));
    if (flags & ~(hasUnitsFlag | hasQuestionFlag))
        r.fail(QStringLiteral("неизвестные флаги %1").arg(flags));
    if (flags & hasUnitsFlag) {
        for (int ordinal = 1; ordinal <= unitTypeCount; ++ordinal) {
            SavedUnit &u = b.units[std::size_t(ordinal - 1)];
            const std::uint32_t mask = r.varint(unitWhere(ordinal, QStringLiteral("маска полей")));
            // With n number fields, valid masks are below 2^(n+1); any higher bit names a field
            // this version does not know.
            if (mask >= (2u << savedUnitNumberCount))
                r.fail(QStringLiteral("%1: неизвестные поля").arg(unitWhere(ordinal, QStringLiteral("маска полей"))));
            // Fields whose bit is clear are cleared here rather than left at their built-in
            // values, which matches what the encoder wrote.
            u.name.reset();
            if (mask & 1) {
                const QString where = unitWhere(ordinal, QStringLiteral("поле NAME"));
                const std::uint32_t length = r.varint(where);
                // Caps the byte count at 200 before any bytes are sliced.
                if (length > 200)
                    r.fail(QStringLiteral("%1: название длиннее 50 символов").arg(where));
                const QByteArrayView utf8 = r.bytes(length, where);
                // A stateless decoder converts the whole slice at once; hasError() reports any
                // invalid UTF-8 sequence inside it.
                QStringDecoder toUtf16(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                QString name = toUtf16(utf8);
                if (toUtf16.hasError())
                    r.fail(QStringLiteral("%1: название не в кодировке UTF-8").arg(where));
                u.name = std::move(name);
            }
            for (int i = 0; i < savedUnitNumberCount; ++i) {
                u.numbers[std::size_t(i)].reset();
                if (mask & (2u << i))
                    u.numbers[std::size_t(i)] =
                        r.varint(unitWhere(ordinal, QStringLiteral("поле ") + savedUnitNumberField(i)));
            }
        }
    }
    for (int ordinal = 1; ordinal <= unitTypeCount; ++ordinal) {
        SavedRow &row = b.rows[std::size_t(ordinal - 1)];
        const QString where = QStringLiteral("лист, тип юнита %1").arg(ordinal);
        const std::uint32_t tag = r.varint(where);
        // The tag uses ten bits: two for the amounts and eight for the sums.
        if (tag >= (1u << 10))
            r.fail(QStringLiteral("%1: неизвестные поля").arg(where));
        row.amountA = (tag & 1) ? SavedCell(r.signedVarint(where + QStringLiteral(", AMOUNT_A"))) : std::nullopt;
        row.amountD = (tag & 2) ? SavedCell(r.signedVarint(where + QStringLiteral(", AMOUNT_D"))) : std::nullopt;
        for (int i = 0; i < 4; ++i) {
            const unsigned state = (tag >> (2 + 2 * i)) & 3;
            auto &sum = row.sums[std::size_t(i)];
            if (state == SumWorkedOut)
                sum.reset();
            else if (state == SumCleared)
                sum = SavedCell();
            else if (state == SumTyped)
                sum = SavedCell(r.signedVarint(where + QStringLiteral(", ") + savedSumField(i)));
            else
                r.fail(QStringLiteral("%1: неизвестное состояние поля %2").arg(where, savedSumField(i)));
        }
    }
    if (flags & hasQuestionFlag) {
        const QString where = QStringLiteral("вопрос планировщика");
        PlanRequest q;
        // Reads one byte and maps 0 to Attack and 1 to Defence, the same order the encoder writes.
        const auto side = [&](const QString &field) {
            const std::uint8_t s = r.byte(field);
            if (s > 1)
                r.fail(QStringLiteral("%1: неизвестная сторона %2").arg(field).arg(s));
            return s == 0 ? Side::Attack : Side::Defence;
        };
        q.reinforce = side(where + QStringLiteral(", усиливаемая сторона"));
        q.goal.measured = side(where + QStringLiteral(", сторона цели"));
        const std::uint8_t bound = r.byte(where + QStringLiteral(", граница"));
        if (bound > 1)
            r.fail(QStringLiteral("%1: неизвестная граница %2").arg(where).arg(bound));
        q.goal.bound = bound == 0 ? Goal::Bound::AtMost : Goal::Bound::AtLeast;
        q.goal.percent = r.byte(where + QStringLiteral(", процент"));
        const std::uint8_t count = r.byte(where + QStringLiteral(", число типов"));
        // A count above the number of unit types is refused before any ordinals are read.
        if (count > unitTypeCount)
            r.fail(QStringLiteral("%1: типов больше %2").arg(where).arg(unitTypeCount));
        for (int i = 0; i < count; ++i)
            q.ordinals.push_back(r.byte(where + QStringLiteral(", тип")));
        b.question = std::move(q);
    }
    // Points m_start at the first byte left over, so the trailing-data message gives its position.
    r.markHere();
    if (!r.atEnd())
        r.fail(QStringLiteral("лишние данные после конца битвы"));
    // The assembled battle goes through the same validateBattle call as on encoding, so decoding
    // cannot return a battle that encoding would refuse.
    validateBattle(b, codeSource);
    return b;
}

} // namespace orvane
