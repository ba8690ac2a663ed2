/*
 * A read-only table of whole-row, single selection whose row height follows the font, so the
 * layout can be asked for a height that fits a given number of rows. `fitRows` sets those counts
 * and `sizeHint`/`minimumSizeHint` turn them into heights through `heightFor`. The copy shortcut
 * puts the table on the clipboard as tab-separated text. Each cell is a `SortItem` that sorts by
 * its `KeyRole` value rather than by its text.
 */
#include "windows/planner/plannertable.h"

#include "core/numbers.h"
#include "grid/accessibility.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace orvane {

PlannerTable::PlannerTable(const QStringList &columns, const QString &name, QWidget *parent)
    : QTableWidget(0, int(columns.size()), parent)
{
    setObjectName(name);
    nameControl(this, name);
    setHorizontalHeaderLabels(columns);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has exactly this fixed height, which lets `heightFor` count the rows as a simple
    // product.
    verticalHeader()->setDefaultSectionSize(rowHeight());
    horizontalHeader()->setHighlightSections(false);
    // One font in the whole window: the header otherwise takes the style's larger header font.
    horizontalHeader()->setFont(font());
    // The chosen row is strong while the table has the keyboard and grey otherwise, so the focus can be seen.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Midlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
    setPalette(p);
}

int PlannerTable::rowHeight() const
{
    // The font's line height plus 4 pixels of padding, e.g. 16 + 4 = 20.
    return fontMetrics().height() + 4;
}

// A negative `least` leaves the base table's heights alone; `wanted` 0 means "show every row" and
// also fixes the vertical size policy so the table does not stretch past them.
void PlannerTable::fitRows(int least, int wanted)
{
    m_leastRows = least;
    m_wantedRows = wanted;
    if (wanted == 0)
        setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    updateGeometry();
}

int PlannerTable::heightFor(int rows) const
{
    const int scroll =
        horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : horizontalScrollBar()->sizeHint().height();
    // Header, rows, top and bottom frame, and the horizontal scroll bar unless it is turned off;
    // e.g. 24 + 5 × 20 + 2 × 1 + 0 = 126.
    return horizontalHeader()->sizeHint().height() + rows * rowHeight() + 2 * frameWidth() + scroll;
}

QSize PlannerTable::sizeHint() const
{
    QSize size = QTableWidget::sizeHint();
    if (m_leastRows >= 0)
        size.setHeight(heightFor(m_wantedRows == 0 ? rowCount() : m_wantedRows));
    return size;
}

QSize PlannerTable::minimumSizeHint() const
{
    QSize size = QTableWidget::minimumSizeHint();
    if (m_leastRows >= 0)
        size.setHeight(heightFor(m_wantedRows == 0 ? rowCount() : m_leastRows));
    return size;
}

void PlannerTable::changeEvent(QEvent *event)
{
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The rows, the header and every size worked out from them follow the font the window ends up with.
        horizontalHeader()->setFont(font());
        verticalHeader()->setDefaultSectionSize(rowHeight());
        updateGeometry();
    }
}

void PlannerTable::setCell(int row, int column, const QString &text, bool number, const QVariant &sortKey)
{
    auto *item = new SortItem(text);
    item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    // Without a sort key the text is the key, so such a column sorts as text.
    item->setData(SortItem::KeyRole, sortKey.isValid() ? sortKey : QVariant(text));
    setItem(row, column, item);
}

QString PlannerTable::tabSeparated() const
{
    // The row-header column is written only when it is shown, which keeps the copy's columns
    // matching what is seen.
    const bool rowHeaders = verticalHeader()->isVisible();
    QStringList lines;
    QStringList head;
    if (rowHeaders)
        head << QString();
    for (int c = 0; c < columnCount(); ++c)
        head << (horizontalHeaderItem(c) ? horizontalHeaderItem(c)->text().replace(u'\n', u' ') : QString());
    lines << head.join(u'\t');
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        if (rowHeaders)
            cells << (verticalHeaderItem(r) ? verticalHeaderItem(r)->text() : QString());
        for (int c = 0; c < columnCount(); ++c)
            cells << (item(r, c) ? item(r, c)->text() : QString());
        lines << cells.join(u'\t');
    }
    // A spreadsheet takes a number with digit groups for text: the copy leaves the groups out.
    return lines.join(u'\n').remove(playerLocale().groupSeparator()) + u'\n';
}

void PlannerTable::keyPressEvent(QKeyEvent *event)
{
    // Copy is taken before the base class, so the whole table is copied, not only the chosen row.
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(tabSeparated());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

bool SortItem::operator<(const QTableWidgetItem &other) const
{
    const QVariant a = data(KeyRole);
    const QVariant b = other.data(KeyRole);
    // Lists compare element by element as numbers, e.g. [1, 5] < [1, 7]; on a shared prefix the
    // shorter list is first, so [1] < [1, 0].
    if (a.typeId() == QMetaType::QVariantList && b.typeId() == QMetaType::QVariantList) {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        for (qsizetype i = 0; i < qMin(x.size(), y.size()); ++i) {
            if (x[i].toDouble() != y[i].toDouble())
                return x[i].toDouble() < y[i].toDouble();
        }
        return x.size() < y.size();
    }
    // If either key is text, both compare as text in the locale's order; otherwise both compare as
    // numbers.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    return a.toDouble() < b.toDouble();
}

} // namespace orvane
