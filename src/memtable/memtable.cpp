/*
 * Stores rows as vectors of QVariant with one slot per field, RecId in slot 0, and runs a cursor
 * over them with an edit buffer in between. edit(), insert() and append() fill m_buffer;
 * setValue(), setText() and copyValuesFrom() write checked values into it; and post() or cancel()
 * end the cycle. Moves to another row first call checkBrowseMode(), which posts a changed buffer
 * and drops an unchanged one. Views learn of changes only through the signals, which are emitted
 * after the rows are updated, except rowAboutToBeInserted, which comes before the insert.
 * shownSnapshot() copies the shown rows and the RecId counter so that restore() can put them back.
 */
#include "memtable/memtable.h"

#include "core/error.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace orvane {

namespace {

// The bounds are held as qint64 so they compare directly with parsed 64-bit values.
constexpr qint64 int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 int32Max = std::numeric_limits<qint32>::max();

/// Cuts text after `maxChars` characters, counting a surrogate pair as one character.
QString cutToChars(const QString &text, int maxChars)
{
    // For example, with maxChars 2, a letter followed by an emoji (two UTF-16 units) and another
    // letter keeps three units.
    int chars = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The check runs before each character, so maxChars 0 gives empty text, and a text of at
        // most maxChars characters comes back whole.
        if (chars == maxChars)
            return text.left(i);
        // A lone surrogate counts as one character by itself.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++chars;
    }
    return text;
}

/// A whole number as the user may type it: blanks, an optional sign, ASCII digits, blanks. Anything else is no
/// number; in particular the toolkit's own conversion stops at a NUL character and reports the digits before it.
std::optional<qint64> parseWholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Empty text or a sign alone leaves i at the end and is refused.
    qsizetype i = !trimmed.isEmpty() && (trimmed.front() == u'+' || trimmed.front() == u'-') ? 1 : 0;
    if (i == trimmed.size())
        return std::nullopt;
    for (; i < trimmed.size(); ++i) {
        // Only ASCII digits pass, so digits from other scripts, inner blanks and a NUL all make no
        // number.
        if (trimmed[i] < u'0' || trimmed[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Once the digit check has passed, overflow is the only way this can fail: a 20-digit number,
    // for example, gives no number here.
    const qint64 n = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

MemTable::MemTable(QObject *parent) : QObject(parent)
{
    // RecId is field 0 (recIdField) and has no handler. Each row and m_handlers stay aligned with
    // m_fields by index.
    m_fields.push_back(FieldDef{QStringLiteral("RecId"), FieldType::AutoInc, 0, QStringLiteral("RecId"), 0, false, {}});
    m_handlers.emplace_back();
}

MemTable::~MemTable() = default;

int MemTable::addField(FieldDef def)
{
    // Duplicates are found without regard to case through fieldIndex(), so 'Name' and 'NAME'
    // clash.
    if (fieldIndex(def.name) >= 0)
        throw Error(QStringLiteral("Duplicate field name '%1'").arg(def.name));
    // The edit buffer would lack a slot for the new field, so adding a field is refused during an
    // edit.
    if (isEditing())
        throw Error(QStringLiteral("Cannot add field '%1' while a row is being edited").arg(def.name));
    if (def.displayLabel.isEmpty())
        def.displayLabel = def.name;
    m_fields.push_back(std::move(def));
    m_handlers.emplace_back();
    // Existing rows get an invalid value, meaning a missing value, not the new field's default.
    for (Row &row : m_rows)
        row.emplace_back();
    Q_EMIT tableReset();
    return fieldCount() - 1;
}

int MemTable::fieldIndex(const QString &name) const
{
    // Code names fields as they were declared, so an exact match is tried first: it is far cheaper.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == name)
            return int(i);
    }
    // The second pass finds a field whose name differs only in case.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int MemTable::requireField(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

void MemTable::setChangeHandler(const QString &fieldName, ChangeHandler handler)
{
    // An unknown name throws before any handler is replaced.
    m_handlers[std::size_t(requireField(fieldName))] = std::move(handler);
}

void MemTable::open()
{
    // Opening a table that is already open changes nothing, so its rows are kept.
    if (!isOpen())
        resetTo(TableState::Browse);
}

void MemTable::close()
{
    if (isOpen())
        resetTo(TableState::Inactive);
}

void MemTable::resetTo(TableState state)
{
    // Both ways drop the rows and any edit, and the RecId numbering starts again.
    m_rows.clear();
    m_buffer.clear();
    m_bufferTouched = false;
    m_lastRecId = 0;
    m_current = -1;
    // An empty table sits at both ends at once.
    m_eof = m_bof = true;
    setState(state);
    // tableReset goes out before currentRowChanged, so views rebuild before they look for the row.
    Q_EMIT tableReset();
    Q_EMIT currentRowChanged(m_current);
}

void MemTable::requireOpen() const
{
    if (!isOpen())
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void MemTable::requireEditing() const
{
    if (!isEditing())
        throw Error(QStringLiteral("Dataset not in edit or insert mode"));
}

void MemTable::setCurrent(int row)
{
    // An unchanged row emits nothing. This is why post() emits currentRowChanged itself when a new
    // row takes over the current index.
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

void MemTable::setState(TableState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void MemTable::first()
{
    requireOpen();
    // An open edit is closed before the move; posting a new row can move m_current.
    checkBrowseMode();
    setCurrent(m_rows.empty() ? -1 : 0);
    m_eof = m_rows.empty();
    m_bof = true;
}

void MemTable::last()
{
    requireOpen();
    checkBrowseMode();
    // On an empty table this sets -1.
    setCurrent(rowCount() - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void MemTable::next()
{
    moveBy(1);
}

void MemTable::moveBy(int delta)
{
    requireOpen();
    checkBrowseMode();
    if (m_rows.empty()) {
        m_eof = m_bof = true;
        return;
    }
    // The target is widened to 64 bits so a large delta cannot overflow. For example, current 3 of
    // 5 rows with delta 10 targets 13, sets eof and stops at row 4.
    const qint64 target = qint64(m_current) + delta;
    m_eof = target >= rowCount();
    m_bof = target < 0;
    setCurrent(int(std::clamp<qint64>(target, 0, rowCount() - 1)));
}

void MemTable::moveTo(int row)
{
    requireOpen();
    if (row < 0 || row >= rowCount())
        throw Error(QStringLiteral("Row %1 is out of range").arg(row));
    // Staying on the same row keeps an open edit, so moveTo() on the edited row does not post it.
    if (row == m_current && !isEditing()) {
        m_eof = m_bof = false;
        return;
    }
    if (row != m_current)
        checkBrowseMode();
    m_eof = m_bof = false;
    setCurrent(row);
}

bool MemTable::isModified() const
{
    // A new row counts as modified once any setter has touched it, even if the value set equals
    // the default.
    if (m_state == TableState::Insert)
        return m_bufferTouched;
    // An edit compares the whole buffer with the stored row, so setting a field back to its old
    // value counts as no change.
    if (m_state == TableState::Edit)
        return m_buffer != m_rows[std::size_t(m_current)];
    return false;
}

void MemTable::edit()
{
    requireOpen();
    if (isEditing())
        return;
    // An empty table has no row to edit, so an insert begins instead.
    if (m_rows.empty()) {
        insert();
        return;
    }
    m_buffer = m_rows[std::size_t(m_current)];
    m_bufferTouched = false;
    setState(TableState::Edit);
}

MemTable::Row MemTable::newRow() const
{
    Row row;
    row.reserve(m_fields.size());
    for (const FieldDef &f : m_fields)
        row.push_back(f.defaultValue);
    return row;
}

void MemTable::insert()
{
    requireOpen();
    checkBrowseMode();
    m_buffer = newRow();
    m_bufferTouched = false;
    // The new row goes before the current row, or at 0 when there is none, and becomes current on
    // post.
    m_insertAt = m_current < 0 ? 0 : m_current;
    setState(TableState::Insert);
}

void MemTable::append()
{
    requireOpen();
    checkBrowseMode();
    m_buffer = newRow();
    m_bufferTouched = false;
    m_insertAt = rowCount();
    setState(TableState::Insert);
}

void MemTable::post()
{
    requireOpen();
    if (m_state == TableState::Edit) {
        const int row = m_current;
        m_rows[std::size_t(row)] = std::move(m_buffer);
        m_buffer.clear();
        setState(TableState::Browse);
        // rowChanged follows the state change, so a view that reads shownValue() gets the stored
        // row rather than the buffer.
        Q_EMIT rowChanged(row);
    } else if (m_state == TableState::Insert) {
        // A copied row keeps a RecId above every one given so far; anything else gets the next number.
        QVariant &recId = m_buffer[recIdField];
        // For example, with m_lastRecId 7, a buffer RecId of 12 is kept and raises the counter to
        // 12, while a RecId of 5, or none, becomes 8.
        if (recId.isValid() && recId.toLongLong() > m_lastRecId)
            m_lastRecId = recId.toLongLong();
        else
            recId = QVariant(++m_lastRecId);
        const int row = m_insertAt;
        // This is emitted while the rows are still unchanged, so a view can prepare before the row
        // exists.
        Q_EMIT rowAboutToBeInserted(row);
        m_rows.insert(m_rows.begin() + row, std::move(m_buffer));
        m_buffer.clear();
        setState(TableState::Browse);
        m_eof = m_bof = false;
        Q_EMIT rowInserted(row);
        if (m_current == row)
            Q_EMIT currentRowChanged(row); // same index, another row
        setCurrent(row);
    }
}

void MemTable::cancel()
{
    if (!isEditing())
        return;
    // The state is read before it changes, because afterwards the table no longer reports Edit.
    const bool wasEdit = m_state == TableState::Edit;
    m_buffer.clear();
    m_bufferTouched = false;
    setState(TableState::Browse);
    // A cancelled insert was never shown, so only an edit needs views to redraw the stored values.
    if (wasEdit)
        Q_EMIT rowChanged(m_current);
}

void MemTable::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (isModified())
        post();
    else
        cancel();
}

const QVariant &MemTable::cell(int fieldIndex) const
{
    // A function-local static lets a reference be returned when there is no current row.
    static const QVariant missing;
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(fieldIndex));
    // Edit and Insert both read the buffer, so values set on a new row read back before it is
    // posted.
    if (isEditing())
        return m_buffer[std::size_t(fieldIndex)];
    if (m_current < 0)
        return missing;
    return m_rows[std::size_t(m_current)][std::size_t(fieldIndex)];
}

QVariant MemTable::value(int fieldIndex) const
{
    return cell(fieldIndex);
}

qint64 MemTable::asInteger(int fieldIndex) const
{
    const QVariant &v = cell(fieldIndex);
    // A Text field reads as 0 even when its text looks like a number.
    return v.isValid() && m_fields[std::size_t(fieldIndex)].type != FieldType::Text ? v.toLongLong() : 0;
}

QString MemTable::asText(int fieldIndex) const
{
    const QVariant &v = cell(fieldIndex);
    if (!v.isValid())
        return {};
    if (m_fields[std::size_t(fieldIndex)].type == FieldType::Text)
        return v.toString();
    return QString::number(v.toLongLong());
}

QString MemTable::rangeMessage(double value, const QString &fieldName, double min, double max)
{
    // Precision 15 keeps every value in the 32-bit range exact; 4294967295, for example, is not
    // shortened to an exponent.
    return QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
        .arg(QString::number(value, 'g', 15), fieldName, QString::number(min, 'g', 15), QString::number(max, 'g', 15));
}

QString MemTable::notIntegerMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QVariant MemTable::checked(int fieldIndex, const QVariant &value) const
{
    const FieldDef &f = m_fields[std::size_t(fieldIndex)];
    // An invalid value passes through as a missing value, whatever the field's type.
    if (!value.isValid())
        return {};
    if (f.type == FieldType::Text)
        return QVariant(f.size > 0 ? cutToChars(value.toString(), f.size) : value.toString());

    std::optional<qint64> parsed;
    // Strings go through the strict parser: ' 42 ' becomes 42, while '4 2' is refused.
    if (value.metaType().id() == QMetaType::QString) {
        parsed = parseWholeNumber(value.toString());
    } else {
        // A qint64 is taken as it is; any other type goes through QVariant's conversion, which
        // reports when it cannot convert.
        bool ok = value.metaType().id() == QMetaType::LongLong;
        const qint64 converted = ok ? value.value<qint64>() : value.toLongLong(&ok);
        if (ok)
            parsed = converted;
    }
    if (!parsed)
        throw Error(notIntegerMessage(value.toString()));
    const qint64 n = *parsed;
    switch (f.type) {
    case FieldType::UInt16:
        if (n < 0 || n > 65535)
            throw Error(rangeMessage(double(n), f.name, 0, 65535));
        break;
    case FieldType::Int32:
    case FieldType::AutoInc:
        // AutoInc shares the 32-bit range, so a RecId set by hand above int32Max is refused.
        if (n < int32Min || n > int32Max)
            throw Error(rangeMessage(double(n), f.name, double(int32Min), double(int32Max)));
        break;
    case FieldType::Text:
        break;
    }
    return QVariant(n);
}

void MemTable::setValue(int fieldIndex, const QVariant &v)
{
    requireOpen();
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(fieldIndex));
    // The value is checked before edit() is called, so a refused value throws without opening an
    // edit.
    QVariant stored = checked(fieldIndex, v);
    const bool opensEdit = !isEditing();
    if (opensEdit)
        edit();
    // During an insert this is -1, so no rowChanged is sent for a row that views do not hold.
    const int shownRow = editedRow();
    const ChangeHandler &handler = m_handlers[std::size_t(fieldIndex)];
    if (!handler) {
        m_buffer[std::size_t(fieldIndex)] = std::move(stored);
        m_bufferTouched = true;
        if (shownRow >= 0)
            Q_EMIT rowChanged(shownRow);
        return;
    }
    // A failing handler undoes the whole assignment, including what it set itself, and an edit that the
    // assignment opened is closed again.
    const Row before = m_buffer;
    const bool touchedBefore = m_bufferTouched;
    m_buffer[std::size_t(fieldIndex)] = std::move(stored);
    m_bufferTouched = true;
    if (shownRow >= 0)
        Q_EMIT rowChanged(shownRow);
    try {
        // The handler may set other fields through setValue(). Those calls find the edit already
        // open, so a failure in one of them restores only its own change before this catch
        // restores the rest.
        handler(m_fields[std::size_t(fieldIndex)].name);
    } catch (...) {
        if (opensEdit) {
            // cancel() drops the whole buffer, which also covers fields the handler set.
            cancel();
        } else {
            m_buffer = before;
            m_bufferTouched = touchedBefore;
            if (shownRow >= 0)
                Q_EMIT rowChanged(shownRow);
        }
        throw;
    }
}

void MemTable::setText(int fieldIndex, const QString &text)
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(fieldIndex));
    // Clearing a cell leaves its field without a value, whatever its type.
    if (text.isEmpty()) {
        setValue(fieldIndex, QVariant());
        return;
    }
    if (m_fields[std::size_t(fieldIndex)].type == FieldType::Text) {
        setValue(fieldIndex, QVariant(text));
        return;
    }
    const std::optional<qint64> n = parseWholeNumber(text);
    // This 32-bit bound also applies to UInt16 fields, whose narrower range checked() enforces
    // afterwards. A number outside it gets the not-integer message here, so 3000000000, for
    // example, is reported as not an integer rather than out of range.
    if (!n || *n < int32Min || *n > int32Max)
        throw Error(notIntegerMessage(text));
    setValue(fieldIndex, QVariant(*n));
}

void MemTable::copyValuesFrom(const MemTable &source, const std::vector<std::pair<int, int>> &fieldPairs)
{
    requireOpen();
    if (!isEditing())
        edit();
    for (const auto &[from, to] : fieldPairs) {
        // Copying writes the buffer directly, so a field with a handler is refused rather than
        // having its handler skipped.
        if (to < 0 || to >= fieldCount() || m_handlers[std::size_t(to)])
            throw Error(QStringLiteral("Field index %1 cannot take a copied value").arg(to));
        const FieldDef &target = m_fields[std::size_t(to)];
        // field() uses at(), so a source index out of range throws std::out_of_range.
        if (source.field(from).type != target.type)
            throw Error(QStringLiteral("Field '%1' differs in type from the field it copies").arg(target.name));
        const QVariant &v = source.cell(from);
        // A value of the same type is valid here as it was there, but for a text longer than this field allows.
        m_buffer[std::size_t(to)] = target.type == FieldType::Text && v.isValid() && target.size > 0
                                        ? QVariant(cutToChars(v.toString(), target.size))
                                        : v;
    }
    // The buffer is marked as touched even when the list of pairs is empty, so a new row counts as
    // modified and will post.
    m_bufferTouched = true;
    if (editedRow() >= 0)
        Q_EMIT rowChanged(editedRow());
}

QVariant MemTable::shownValue(int row, int fieldIndex) const
{
    if (row < 0 || row >= rowCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    // editedRow() is -1 during an insert, so the stored rows show unchanged until the new row is
    // posted.
    if (row == editedRow())
        return m_buffer[std::size_t(fieldIndex)];
    return m_rows[std::size_t(row)][std::size_t(fieldIndex)];
}

qint64 MemTable::recIdAt(int row) const
{
    // An out-of-range row gives 0; after a reset, post() numbers RecIds from 1.
    if (row < 0 || row >= rowCount())
        return 0;
    return m_rows[std::size_t(row)][recIdField].toLongLong();
}

MemTable::Snapshot MemTable::shownSnapshot() const
{
    Snapshot snapshot{m_rows, m_lastRecId};
    if (const int row = editedRow(); row >= 0)
        snapshot.rows[std::size_t(row)] = m_buffer;
    return snapshot;
}

void MemTable::restore(const Snapshot &snapshot)
{
    requireOpen();
    for (const Row &row : snapshot.rows) {
        if (row.size() != m_fields.size())
            throw Error(QStringLiteral("Cannot restore rows of another structure"));
    }
    // The rows match when the counts agree and each position holds the same RecId; only then can
    // changes be reported row by row.
    const bool sameRows = snapshot.rows.size() == m_rows.size() &&
                          std::equal(m_rows.begin(), m_rows.end(), snapshot.rows.begin(),
                                     [](const Row &a, const Row &b) { return a[recIdField] == b[recIdField]; });
    const int edited = editedRow();
    const bool wasInsert = m_state == TableState::Insert;
    std::vector<int> changed;
    for (std::size_t i = 0; sameRows && i < m_rows.size(); ++i) {
        // The edited row is always reported, because views showed its buffer, not its stored
        // values.
        if (m_rows[i] != snapshot.rows[i] || int(i) == edited)
            changed.push_back(int(i));
    }
    m_rows = snapshot.rows;
    m_lastRecId = snapshot.lastRecId;
    m_buffer.clear();
    m_bufferTouched = false;
    m_insertAt = -1;
    const int rows = int(m_rows.size());
    // The current row keeps its index, clamped: current 9 with 5 restored rows becomes 4.
    const int current = rows == 0 ? -1 : qBound(0, m_current, rows - 1);
    m_eof = m_bof = rows == 0;
    setState(TableState::Browse);
    // A pending insert ends in a reset, and so does any change in which rows exist.
    if (!sameRows || wasInsert) {
        // The index is set directly and announced after the reset, so the signal goes out even
        // when the index is unchanged.
        m_current = current;
        Q_EMIT tableReset();
        Q_EMIT currentRowChanged(m_current);
        return;
    }
    for (const int row : changed)
        Q_EMIT rowChanged(row);
    setCurrent(current);
}

int MemTable::rowOfRecId(qint64 recId) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // The scan is linear in the row count, and the first match wins.
        if (m_rows[i][recIdField].toLongLong() == recId)
            return int(i);
    }
    return -1;
}

} // namespace orvane
