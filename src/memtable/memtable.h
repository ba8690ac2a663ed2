#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace orvane {

enum class FieldType
{
    AutoInc, ///< the automatic row number `RecId`
    Int32,   ///< signed 32-bit whole number
    UInt16,  ///< whole number from 0 to 65535
    Text,    ///< text of at most `size` characters
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Int32;
    int size = 0; ///< maximum length of a text field, in characters
    QString displayLabel;
    int displayWidth = 0;
    bool visible = true;
    QVariant defaultValue; ///< given to a new row; invalid means none
};

enum class TableState
{
    Inactive,
    Browse,
    Edit,
    Insert,
};

/// An in-memory record table with a stored row order, a current row and the edit-then-post cycle of a
/// database cursor. Numbers are held as qint64 inside QVariant; an invalid QVariant is a missing value.
class MemTable final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemTable)

public:
    /// Runs each time its field is set, before the row is committed; may set other fields of the row.
    using ChangeHandler = std::function<void(const QString &fieldName)>;

    static constexpr int recIdField = 0;

    explicit MemTable(QObject *parent = nullptr);
    ~MemTable() override;

    // Structure. Every table starts with the field `RecId`.
    int addField(FieldDef def);
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &field(int index) const { return m_fields.at(std::size_t(index)); }
    /// Index of the field of that name, compared without regard to case, or -1.
    int fieldIndex(const QString &name) const;
    /// As fieldIndex(), but a missing field is an error.
    int requireField(const QString &name) const;
    void setChangeHandler(const QString &fieldName, ChangeHandler handler);

    // Life cycle: close() drops the rows and any edit and restarts the `RecId` numbering.
    void open();
    void close();
    bool isOpen() const { return m_state != TableState::Inactive; }

    // Cursor.
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int currentRow() const { return m_current; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    /// Moves the cursor by up to `delta` rows; an open edit is closed first.
    void moveBy(int delta);
    void moveTo(int row);

    // Edit cycle.
    TableState state() const { return m_state; }
    bool isEditing() const { return m_state == TableState::Edit || m_state == TableState::Insert; }
    /// True when the open edit holds a value that differs from the stored row (or, for a new row, any set value).
    bool isModified() const;
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    /// Closes an open edit: commits it when it changed a value, drops it otherwise.
    void checkBrowseMode();

    // Values of the current row; while it is being edited, those of its edit buffer.
    QVariant value(int fieldIndex) const;
    QVariant value(const QString &fieldName) const { return value(requireField(fieldName)); }
    /// A missing value reads as 0.
    qint64 asInteger(int fieldIndex) const;
    qint64 asInteger(const QString &fieldName) const { return asInteger(requireField(fieldName)); }
    /// A missing value reads as empty text.
    QString asText(int fieldIndex) const;
    QString asText(const QString &fieldName) const { return asText(requireField(fieldName)); }

    /// Setting a field opens an edit of the current row when none is open. A refused value leaves the
    /// row as it was, and so does a change handler that fails (closing an edit that the setting opened).
    void setValue(int fieldIndex, const QVariant &value);
    void setValue(const QString &fieldName, const QVariant &v) { setValue(requireField(fieldName), v); }
    void setInteger(const QString &fieldName, qint64 v) { setValue(requireField(fieldName), QVariant(v)); }
    /// Parses text as the user types it: empty text clears the field; blanks alone are no number.
    void setText(int fieldIndex, const QString &text);
    void setText(const QString &fieldName, const QString &text) { setText(requireField(fieldName), text); }

    /// Sets fields of the current row (opening an edit if none is open) to the values of the source table's
    /// current row: pairs of (source field, this table's field), each pair of the same type and with no
    /// change handler on this side. A text longer than its field here is cut as setValue() cuts it.
    void copyValuesFrom(const MemTable &source, const std::vector<std::pair<int, int>> &fieldPairs);

    /// What a view shows of a stored row: the edit buffer for the row in edit.
    QVariant shownValue(int row, int fieldIndex) const;
    /// The stored row whose values the edit buffer replaces on screen, or -1 (a new row is not shown before its
    /// commit).
    int editedRow() const { return m_state == TableState::Edit ? m_current : -1; }
    qint64 recIdAt(int row) const;
    int rowOfRecId(qint64 recId) const;

    /// The stored rows as a view shows them (the edit buffer in place of the row in edit; a new row not yet
    /// committed is left out), in stored order, with the `RecId` counter: enough to put the table back exactly.
    struct Snapshot
    {
        std::vector<std::vector<QVariant>> rows;
        qint64 lastRecId = 0;
        bool operator==(const Snapshot &other) const = default;
    };
    Snapshot shownSnapshot() const;
    /// Makes the stored rows those of the snapshot, dropping any open edit; the table must be open and have the
    /// fields the snapshot was taken with. The current row keeps its place where it still exists. Views hear of
    /// each changed row, or of a reset when the rows themselves differ.
    void restore(const Snapshot &snapshot);

    /// The refusal texts, shared with anything that checks values the same way.
    static QString rangeMessage(double value, const QString &fieldName, double min, double max);
    static QString notIntegerMessage(const QString &text);

Q_SIGNALS:
    /// The rows or fields changed as a whole (open, close, a new field).
    void tableReset();
    /// A committed new row is about to be stored at `row`; views prepare for it here.
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    /// The shown values of a stored row changed (an edit, a commit, a cancel).
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged(orvane::TableState state);

private:
    using Row = std::vector<QVariant>;

    void resetTo(TableState state);
    /// The value as the current row shows it, without a copy.
    const QVariant &cell(int fieldIndex) const;
    void requireOpen() const;
    void requireEditing() const;
    QVariant checked(int fieldIndex, const QVariant &value) const;
    void setCurrent(int row);
    void setState(TableState state);
    Row newRow() const;

    std::vector<FieldDef> m_fields;
    std::vector<ChangeHandler> m_handlers;
    std::vector<Row> m_rows;
    Row m_buffer;
    TableState m_state = TableState::Inactive;
    int m_current = -1;
    int m_insertAt = -1;
    bool m_bufferTouched = false;
    bool m_eof = true;
    bool m_bof = true;
    qint64 m_lastRecId = 0;
};

} // namespace orvane
