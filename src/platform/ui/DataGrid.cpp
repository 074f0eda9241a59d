#include "platform/ui/DataGrid.h"

#include "platform/UserService.h"
#include "platform/ui/CellTextPainter.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/NewRowLine.h"
#include "platform/ui/RowWindow.h"
#include "platform/ui/ScrollBarPictures.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <utility>

namespace kv {

namespace {

constexpr int kButtonWidthPx = 16;

QRect buttonRect(const QRect &cell)
{
    const int w = qMin(kButtonWidthPx, cell.width());
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

} // namespace

// Paints the small button of a button cell (on the current cell, as the old grid did) and turns a
// click on it into DataGrid::buttonClick.
class GridItemDelegate : public QStyledItemDelegate
{
public:
    explicit GridItemDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool current = index == m_grid->currentIndex();
        if (current && m_grid->marqueeStyle() == DataGrid::Marquee::FloatingEditor) {
            // The floating editor look: the current cell framed like an open edit box.
            QStyledItemDelegate::paint(painter, option, index);
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Text), 2));
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
            painter->restore();
            if (!isButtonCell(index))
                return;
        }
        if (!isButtonCell(index) || !current) {
            // Initialised once: a cell the kept texts do not take on is drawn by the style from it,
            // as the delegate's own painting would draw it.
            QStyleOptionViewItem cell = option;
            initStyleOption(&cell, index);
            const QWidget *widget = option.widget ? option.widget : m_grid;
            if (!m_cells.paint(painter, cell, widget))
                widget->style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            return;
        }
        QStyleOptionViewItem textOption = option;
        textOption.rect.setRight(option.rect.right() - kButtonWidthPx);
        QStyledItemDelegate::paint(painter, textOption, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QStyle *style = m_grid->style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, m_grid);
        QStyleOption arrow;
        arrow.rect = button.rect.adjusted(3, 3, -3, -3);
        arrow.state = QStyle::State_Enabled;
        arrow.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, m_grid);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && isButtonCell(index)) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
                if (m_grid->currentIndex() != index)
                    m_grid->setCurrentIndex(index);
                emit m_grid->buttonClick(index.column());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // A cell left as it was opened holds no change: nothing is asked and nothing written, so an
        // empty (Null) text is not stored back as an empty string.
        if (leftAsOpened(editor, index))
            return;
        // The window may turn the change down (the old Validate); the cell then shows the stored value.
        if (m_grid->m_beforeUpdate
            && !m_grid->m_beforeUpdate(m_grid->gridRow(index.row()), index.column()))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    static bool leftAsOpened(const QWidget *editor, const QModelIndex &index)
    {
        const QMetaProperty typed = editor->metaObject()->userProperty();
        return typed.isValid() && typed.read(editor).toString() == index.data(Qt::EditRole).toString();
    }

    bool isButtonCell(const QModelIndex &index) const
    {
        const QueryTableModel *model = m_grid->queryModel();
        return model && index.isValid() && index.column() < model->columnCount()
            && model->column(index.column()).button;
    }

    DataGrid *m_grid;
    mutable CellTextPainter m_cells;
};

// The record selectors down the left of the grid. The query model gives every row the same blank
// selector, so the header's width does not depend on the number of rows; Qt's header measures up to
// two hundred selectors again whenever a row comes or goes, and this one measures them once per
// font, style and model instead.
class RowSelectorHeader : public QHeaderView
{
public:
    explicit RowSelectorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the table view sets up its own row header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        // Another model may give its rows headers of their own (numbers): those are measured as Qt does.
        const QAbstractItemModel *rows = model();
        if (const auto *window = qobject_cast<const RowWindowModel *>(rows))
            rows = window->sourceModel();
        if (count() == 0 || !qobject_cast<const QueryTableModel *>(rows))
            return QHeaderView::sizeHint();
        if (!m_hint.isValid())
            m_hint = QHeaderView::sizeHint();
        return m_hint;
    }

    void setModel(QAbstractItemModel *model) override
    {
        for (const auto &c : std::as_const(m_modelConnections))
            disconnect(c);
        m_modelConnections.clear();
        QHeaderView::setModel(model);
        forgetHint();
        if (!model)
            return;
        const auto forget = [this] { forgetHint(); };
        m_modelConnections << connect(model, &QAbstractItemModel::headerDataChanged, this, forget)
                           << connect(model, &QAbstractItemModel::modelReset, this, forget)
                           << connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            forgetHint();
        QHeaderView::changeEvent(event);
    }

private:
    void forgetHint() { m_hint = QSize(); }

    mutable QSize m_hint;
    QList<QMetaObject::Connection> m_modelConnections;
};

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_window(new RowWindowModel(this))
{
    connect(m_window, &RowWindowModel::windowAboutToChange, this, &DataGrid::onWindowAboutToChange);
    connect(m_window, &RowWindowModel::windowChanged, this, &DataGrid::onWindowChanged);
    connect(m_window, &RowWindowModel::windowScrolled, this, &DataGrid::onWindowScrolled);
    // A new set of rows leaves no cell current and nothing selected (as the view's selection).
    connect(m_window, &QAbstractItemModel::modelReset, this, &DataGrid::forgetWindowState);
    connect(m_window, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int) { m_firstInsertedRow = first; });
    connect(m_window, &QAbstractItemModel::rowsInserted, this, [this] { m_firstInsertedRow = -1; });
    setVerticalHeader(new RowSelectorHeader(this));
    setItemDelegate(new GridItemDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // Tab goes on to the window's next control (the arrow keys move between cells); a cell being
    // edited still hands Tab to the next cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->setDefaultSectionSize(qMax(fontMetrics().height() + 6, 20));
    DrawFromKeptPictures(verticalScrollBar());
    DrawFromKeptPictures(horizontalScrollBar());
    // The table view raises the scroll bars' holders each time it lays itself out (a row more is
    // enough). A holder that paints its own background is repainted alone; one that does not has the
    // window under it painted again first, down from the main window.
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()})
        if (QWidget *holder = bar->parentWidget(); holder && holder != this)
            holder->setAutoFillBackground(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    // The table view lays out and repaints every row when the row count changes; rows put in place
    // (a posting's new row, the next page read while scrolling) repaint only what they moved.
    disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int,int)), this, SLOT(rowCountChanged(int,int)));
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &DataGrid::onRowCountChanged);
}

void DataGrid::onRowCountChanged(int oldCount, int newCount)
{
    const int first = std::exchange(m_firstInsertedRow, -1);
    if (newCount <= oldCount || first < 0 || !isVisible()) {
        rowCountChanged(oldCount, newCount);
        return;
    }
    // The scroll range and open editors follow the new count; the rows from the first new one
    // down are drawn again (all of them when it lies above the first row shown).
    const int offset = verticalHeader()->offset();
    updateGeometries();
    // At the end of the rows the scroll range may set the rows shown anew: they move as a scroll does.
    if (verticalHeader()->offset() != offset)
        viewport()->scroll(0, offset - verticalHeader()->offset());
    const int top = qMax(0, rowViewportPosition(first));
    if (top < viewport()->height())
        viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
}

DataGrid::~DataGrid() = default;

QueryTableModel *DataGrid::queryModel() const
{
    return m_source ? m_source->model() : nullptr;
}

void DataGrid::setDataSource(DataSource *source)
{
    for (const auto &c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    m_source = source;
    m_sortColumn = -1;
    if (!source) {
        installModel();
        return;
    }
    QueryTableModel *model = source->model();
    if (!m_pendingColumns.isEmpty()) {
        model->setColumns(m_pendingColumns);
        m_pendingColumns.clear();
    }
    installModel();
    // Connected after setModel, so the header has rebuilt its sections when the layout is applied.
    m_sourceConnections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                   [this] {
                                       m_applyingLayout = true;
                                       // A view read again is closed first, which leaves no cell
                                       // current: the column the user was in is kept through that.
                                       if (const int column = currentColumn(); column >= 0)
                                           m_lastColumn = column;
                                   });
    m_sourceConnections << connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::applyLayout);
    m_sourceConnections << connect(source, &DataSource::reposition, this, &DataGrid::onReposition);
    m_sourceConnections << connect(model, &QueryTableModel::writeFailed, this, &DataGrid::onWriteFailed);
    applyLayout();
    onReposition(source->currentRow());
}

// The grid's rows are the source's rows, or those and the new-row line when rows may be added; the
// view sees them through the window.
void DataGrid::installModel()
{
    NewRowLineModel *old = std::exchange(m_lineModel, nullptr);
    for (const auto &c : std::as_const(m_rowsConnections))
        disconnect(c);
    m_rowsConnections.clear();
    forgetWindowState();
    if (!m_source) {
        setModel(nullptr);
        m_window->setSourceModel(nullptr);
    } else {
        QAbstractItemModel *rows = m_source->model();
        if (m_allowAddNew)
            rows = m_lineModel = new NewRowLineModel(m_source->model(), this);
        m_window->setSourceModel(rows);
        if (model() != m_window)
            setModel(m_window);
        // After the window's own handling of the same signals.
        m_rowsConnections << connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                     &DataGrid::onRowsAboutToBeInserted);
        m_rowsConnections << connect(rows, &QAbstractItemModel::rowsInserted, this, &DataGrid::onRowsInserted);
    }
    delete old;
}

void DataGrid::setAllowAddNew(bool allow)
{
    if (allow == m_allowAddNew)
        return;
    m_allowAddNew = allow;
    if (!m_source)
        return;
    const int row = m_source->currentRow();
    installModel();
    applyLayout();
    onReposition(row);
}

bool DataGrid::isNewRowLine(int row) const
{
    return m_lineModel && row >= 0 && m_lineModel->isLine(row);
}

bool DataGrid::commitOpenEditor()
{
    const QModelIndex current = currentIndex();
    QWidget *editor = current.isValid() ? indexWidget(current) : nullptr;
    if (!editor)
        return true;
    bool refused = false;
    QMetaObject::Connection watch;
    if (QueryTableModel *model = queryModel())
        watch = connect(model, &QueryTableModel::writeFailed, this, [&refused] { refused = true; });
    QAbstractItemDelegate *delegate = itemDelegateForIndex(current);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    disconnect(watch);
    return !refused;
}

bool DataGrid::writeTypedRow()
{
    commitOpenEditor();
    if (!m_lineModel || !m_lineModel->hasPending() || !m_source || !m_source->isOpen())
        return true;
    return addTypedRow();
}

bool DataGrid::addTypedRow()
{
    if (!m_lineModel || !m_lineModel->hasPending() || !m_source) {
        m_leftLineFor = QVariant();
        return false;
    }
    const QVariant wentTo = std::exchange(m_leftLineFor, QVariant());
    const QVariantMap values = m_lineModel->pendingValues();
    const int column = qMax(0, currentColumn());
    try {
        m_source->addNew(values);
        m_lineModel->clearPending();
        if (wentTo.isValid() && !wentTo.isNull())
            m_source->gotoBookmark(wentTo);
        return true;
    } catch (const DbError &e) {
        // The row stays on its line, with what was typed, for the user to complete or drop.
        setCurrentCell(m_lineModel->lineRow(), column);
        beep();
        emit addNewFailed(e.number(), e.message());
        return false;
    }
}

void DataGrid::applyLayout()
{
    m_applyingLayout = true;
    const QueryTableModel *model = queryModel();
    const double dpi = logicalDpiX();
    if (model) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const GridColumn &col = model->column(c);
            setColumnHidden(c, !col.visible);
            horizontalHeader()->resizeSection(c, twipsToPixels(col.widthTwips, dpi));
        }
    }
    m_applyingLayout = false;
}

void DataGrid::onSectionResized(int column, int, int newSize)
{
    if (m_applyingLayout || !queryModel() || isColumnHidden(column) || newSize <= 0)
        return;
    queryModel()->setColumnWidthTwips(column, pixelsToTwips(newSize, logicalDpiX()));
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // A view read again lays out its columns anew (cleared first, at times): the user stays in the
    // column of the same field.
    if (const QString field = columnField(currentColumn() >= 0 ? currentColumn() : m_lastColumn); !field.isEmpty())
        m_lastField = field;
    m_pendingColumns = columns;
    if (QueryTableModel *model = queryModel()) {
        model->setColumns(columns);
        m_pendingColumns.clear();
    }
    m_sortColumn = -1;
    m_lastColumn = -1;
    for (int c = 0; !m_lastField.isEmpty() && c < columns.size(); ++c) {
        if (columns.at(c).field.compare(m_lastField, Qt::CaseInsensitive) == 0) {
            m_lastColumn = c;
            break;
        }
    }
}

void DataGrid::clearColumns()
{
    setColumns({});
}

void DataGrid::setNoColumns()
{
    m_pendingColumns.clear();
    if (QueryTableModel *model = queryModel())
        model->setNoColumns();
    m_sortColumn = -1;
    m_lastColumn = -1;
}

QList<GridColumn> DataGrid::columns() const
{
    return queryModel() ? queryModel()->columns() : QList<GridColumn>();
}

int DataGrid::columnCount() const
{
    return queryModel() ? queryModel()->columnCount() : 0;
}

QString DataGrid::columnCaption(int column) const
{
    const QueryTableModel *model = queryModel();
    return model && column >= 0 && column < model->columnCount() ? model->column(column).caption : QString();
}

QString DataGrid::columnField(int column) const
{
    const QueryTableModel *model = queryModel();
    return model && column >= 0 && column < model->columnCount() ? model->column(column).field : QString();
}

int DataGrid::columnWidthTwips(int column) const
{
    const QueryTableModel *model = queryModel();
    return model && column >= 0 && column < model->columnCount() ? model->column(column).widthTwips : 0;
}

void DataGrid::setColumnWidthTwips(int column, int twips)
{
    QueryTableModel *model = queryModel();
    if (!model || column < 0 || column >= model->columnCount())
        return;
    model->setColumnWidthTwips(column, twips);
    m_applyingLayout = true;
    horizontalHeader()->resizeSection(column, twipsToPixels(twips, logicalDpiX()));
    m_applyingLayout = false;
}

QString DataGrid::columnWidthsText() const
{
    QStringList entries;
    for (int c = 0; c < columnCount(); ++c)
        entries << columnCaption(c) + QLatin1Char('=') + QString::number(columnWidthTwips(c));
    return entries.join(QLatin1Char(';'));
}

void DataGrid::applyColumnWidthsText(const QString &text, int defaultTwips)
{
    QList<QPair<QString, int>> stored;
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        bool ok = false;
        const double width = entry.mid(eq + 1).trimmed().toDouble(&ok);
        if (ok)
            stored.append({entry.left(eq), qRound(width)});
    }
    for (int c = 0; c < columnCount(); ++c) {
        const QString caption = columnCaption(c);
        int width = defaultTwips;
        for (const auto &s : std::as_const(stored))
            if (s.first.compare(caption, Qt::CaseInsensitive) == 0) {
                width = s.second;
                break;
            }
        if (width > 0)
            setColumnWidthTwips(c, width);
    }
}

int DataGrid::twipsToPixels(int twips, double dpi)
{
    return qRound(twips * dpi / 1440.0);
}

int DataGrid::pixelsToTwips(int pixels, double dpi)
{
    return dpi > 0 ? qRound(pixels * 1440.0 / dpi) : pixels * 15;
}

int DataGrid::currentRow() const
{
    if (windowed())
        return m_curRow;
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int DataGrid::currentColumn() const
{
    if (windowed())
        return m_curCol;
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setCurrentColumn(int column)
{
    if (!model() || column < 0 || column >= model()->columnCount())
        return;
    const int row = qMax(0, currentRow());
    if (row < rowCount())
        moveCurrentTo(row, column, false);
}

int DataGrid::selStartCol() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList cols = selectionModel()->selectedColumns();
    int first = -1;
    for (const QModelIndex &i : cols)
        if (first < 0 || i.column() < first)
            first = i.column();
    return first;
}

int DataGrid::selEndCol() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList cols = selectionModel()->selectedColumns();
    int last = -1;
    for (const QModelIndex &i : cols)
        last = qMax(last, i.column());
    return last;
}

void DataGrid::selectColumns(int first, int last)
{
    if (!model() || first < 0 || last < first || last >= model()->columnCount())
        return;
    // A whole column counts even while its rows are still being read: the selection covers every
    // row read so far, and the rows read later follow it.
    const int rows = model()->rowCount();
    if (rows == 0)
        return;
    QItemSelection selection(model()->index(0, first), model()->index(rows - 1, last));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DataGrid::clearColumnSelection()
{
    if (selectionModel())
        selectionModel()->clearSelection();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress)
        m_headerPressSelects =
            static_cast<QMouseEvent *>(event)->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    return QTableView::eventFilter(watched, event);
}

void DataGrid::onHeaderClicked(int column)
{
    // Ctrl or Shift with the click selects columns (for the width and total commands) only.
    if (m_headerPressSelects)
        return;
    emit headClick(column);
    if (!m_autoSort || !m_source || !m_source->isOpen())
        return;
    const QString field = columnField(column);
    // A row still typed on the new-row line is written first: the rows read again in the new order
    // would drop it. A row the source refuses keeps the order as it was.
    if (field.isEmpty() || !writeTypedRow())
        return;
    Qt::SortOrder order = m_source->sortOrder();
    if (column == m_sortColumn && m_source->sortField().compare(field, Qt::CaseInsensitive) == 0)
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    try {
        m_source->sortBy(field, order);
        m_sortColumn = column;
    } catch (const DbError &e) {
        if (m_ui)
            m_ui->warn(e.message());
    }
    clearColumnSelection();
    setFocus();
    setCurrentColumn(column);
}

void DataGrid::onReposition(int row)
{
    if (!model() || row == currentRow())
        return;
    if (row < 0) {
        // On the new-row line the source has no current row: the line stays current.
        if (!isNewRowLine(currentRow()))
            moveCurrentTo(-1, -1, false);
        return;
    }
    int column = currentColumn();
    // A reload keeps the column the user was in.
    if (column < 0 && m_lastColumn >= 0 && m_lastColumn < model()->columnCount() && !isColumnHidden(m_lastColumn))
        column = m_lastColumn;
    if (column < 0) {
        column = 0;
        while (column < model()->columnCount() && isColumnHidden(column))
            ++column;
    }
    if (column < model()->columnCount())
        moveCurrentTo(row, column, false);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The window moved under the current cell: the user is still on the same cell.
    const bool moved = m_windowChanging > 0;
    // In the grid's rows as they are now: the view may read on (and open the window) below.
    int previousRow = -1;
    int previousColumn = -1;
    if (previous.isValid()) {
        previousRow = gridRow(previous.row());
        previousColumn = previous.column();
    } else if (windowed()) {
        // The current cell was off the screen.
        previousRow = m_curRow;
        previousColumn = m_curCol;
    }
    const int row = current.isValid() ? gridRow(current.row()) : -1;
    const int column = current.isValid() ? current.column() : -1;
    QTableView::currentChanged(current, previous);
    // The button of a button cell is painted on the current cell only.
    if (previous.isValid() && previousRow == gridRow(previous.row()))
        viewport()->update(visualRect(previous));
    if (moved)
        return;
    m_curRow = row;
    m_curCol = column;
    const bool onLine = m_curRow >= 0 && isNewRowLine(m_curRow);
    if (m_source && m_curRow >= 0 && m_curRow != m_source->currentRow())
        m_source->setCurrentRow(onLine ? -1 : m_curRow);
    // Leaving the new-row line adds what was typed (the editor has handed its text over by now).
    // It runs after this change of cell is complete, since adding reads the rows again.
    if (previousRow >= 0 && !onLine && isNewRowLine(previousRow) && m_lineModel->hasPending()) {
        // The row added becomes the source's current row: the grid goes back to the row the user
        // went to, or what is typed next would go into the row just added. Up from the line goes to
        // the row that stands right above it, which the new row then is.
        m_leftLineFor = m_source && m_curRow != previousRow - 1 ? m_source->currentKey() : QVariant();
        QMetaObject::invokeMethod(this, &DataGrid::addTypedRow, Qt::QueuedConnection);
    }
    if (m_curRow != previousRow || m_curCol != previousColumn)
        emit rowColChange(previousRow, previousColumn);
}

void DataGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // A move of the window shows the same selection on other rows of the view.
    if (m_windowChanging > 0)
        return;
    if (windowed())
        keepSelection();
    else
        m_keptValid = false;
    emit selChange();
}

void DataGrid::setMarqueeStyle(Marquee style)
{
    m_marquee = style;
    viewport()->update();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && state() != EditingState && isNewRowLine(currentRow())
        && m_lineModel->hasPending()) {
        m_lineModel->clearPending();
        event->accept();
        return;
    }
    // The line for a new row is the grid's last row, so Down finds no row to leave it for: in an empty
    // table a row typed there could never be written. Down writes it, as leaving the line does, and
    // the line stands ready for the next row.
    if (event->key() == Qt::Key_Down && !(event->modifiers() & ~Qt::KeypadModifier) && m_lineModel
        && isNewRowLine(currentRow())) {
        const int column = qMax(0, currentColumn());
        if (state() == EditingState && !commitOpenEditor()) {
            event->accept();
            return;
        }
        if (m_lineModel->hasPending()) {
            if (addTypedRow())
                setCurrentCell(m_lineModel->lineRow(), column);
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Delete && state() != EditingState && m_source && m_source->hasCurrentRow()
        && selectionModel() && isGridRowSelected(m_source->currentRow())) {
        deleteSelectedRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // Chinese reaches a cell through the input method, not as key presses. Like a typed key it opens
    // the cell's editor, and the text it brings goes into that editor instead of being dropped.
    const bool typing = !event->commitString().isEmpty() || !event->preeditString().isEmpty();
    if (!typing || state() == EditingState) {
        QTableView::inputMethodEvent(event);
        return;
    }
    const QModelIndex index = currentIndex();
    if (edit(index, AnyKeyPressed, event)) {
        if (QWidget *editor = indexWidget(index)) {
            QApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
            event->accept();
            return;
        }
    }
    event->ignore();
}

void DataGrid::deleteSelectedRow()
{
    if (!m_allowDelete)
        return;
    // The row deleted is the one current when the window asked: the same key pressed again while it
    // asks may have deleted that row already and made the next one current.
    const QVariant asked = m_source->bookmark();
    const QString shown = m_source->sql();
    if (m_beforeDelete && !m_beforeDelete())
        return;
    try {
        // Other rows shown meanwhile (another table chosen) hold no row the question was about.
        if (m_source->sql() != shown || (!asked.isNull() && !m_source->gotoBookmark(asked)))
            return;
        m_source->deleteCurrent();
    } catch (const DbError &e) {
        if (m_ui)
            m_ui->warn(e.message());
    }
}

void DataGrid::keyboardSearch(const QString &)
{
    // Typing never moves the current row: a key is an edit or nothing.
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool attempt = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (!attempt || !index.isValid() || state() == EditingState)
        return QTableView::edit(index, trigger, event);
    if (!m_allowUpdate)
        return false;
    const QueryTableModel *model = queryModel();
    const int column = index.column();
    bool allowed = model && model->canWrite(column);
    if (allowed && m_editFilter) {
        try {
            allowed = m_editFilter(column);
        } catch (...) {
            allowed = false;
        }
    }
    if (!allowed) {
        beep();
        emit editRefused(column);
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DataGrid::onWriteFailed(int, int, int number, const QString &message)
{
    if (m_ui)
        m_ui->warn(message);
    else
        beep();
    Q_UNUSED(number);
}

void DataGrid::beep()
{
    if (m_ui)
        m_ui->beep();
    else
        QApplication::beep();
}

// --- the window of rows ---

void DataGrid::setRowWindowThreshold(int rows)
{
    RowWindowModel::setThreshold(rows);
}

int DataGrid::rowWindowThreshold()
{
    return RowWindowModel::threshold();
}

// A grid given a model of its own (not a data source's) shows it row for row.
QAbstractItemModel *DataGrid::rowsModel() const
{
    return model() == m_window ? m_window->sourceModel() : model();
}

int DataGrid::rowCount() const
{
    const QAbstractItemModel *rows = rowsModel();
    return rows ? rows->rowCount() : 0;
}

void DataGrid::forgetWindowState()
{
    m_curRow = m_curCol = -1;
    m_kept.clear();
    m_keptValid = false;
}

bool DataGrid::windowed() const
{
    return model() == m_window && m_window->isWindowed();
}

int DataGrid::gridRow(int viewRow) const
{
    return model() == m_window ? m_window->toSource(viewRow) : viewRow;
}

int DataGrid::viewRow(int row) const
{
    return model() == m_window ? m_window->fromSource(row) : row;
}

QModelIndex DataGrid::viewIndex(int row, int column) const
{
    return model() ? model()->index(viewRow(row), column) : QModelIndex();
}

void DataGrid::setCurrentCell(int row, int column)
{
    moveCurrentTo(row, column, true);
}

QRect DataGrid::cellRect(int row, int column) const
{
    const QModelIndex index = viewIndex(row, column);
    return index.isValid() ? visualRect(index) : QRect();
}

// select: as setCurrentIndex does (the selection follows); else the selection stays as it is.
void DataGrid::moveCurrentTo(int row, int column, bool select)
{
    if (!selectionModel())
        return;
    if (row < 0 || column < 0) {
        if (currentIndex().isValid()) {
            if (select)
                setCurrentIndex({});
            else
                selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        } else if (m_curRow >= 0 && windowed()) {
            // The current cell is off the screen: the view has nothing to change.
            const int previousRow = std::exchange(m_curRow, -1);
            const int previousColumn = std::exchange(m_curCol, -1);
            emit rowColChange(previousRow, previousColumn);
        }
        return;
    }
    if (row >= rowCount() || column >= model()->columnCount())
        return;
    showRow(row);
    const QModelIndex index = viewIndex(row, column);
    if (!index.isValid())
        return;
    if (select)
        setCurrentIndex(index);
    else if (index != currentIndex())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// Moves the window the least that puts the row on the screen (at its top when it lies above).
void DataGrid::showRow(int row)
{
    if (!windowed() || row < 0)
        return;
    const int top = m_window->top();
    if (row < top)
        moveWindow(row);
    else if (row >= top + m_window->span())
        moveWindow(row - m_window->span() + 1);
}

void DataGrid::moveWindow(int top)
{
    if (!windowed())
        return;
    top = qBound(0, top, m_window->maxTop());
    if (top == m_window->top())
        return;
    // The edited cell leaves the window's rows: what was typed is written to its own row first.
    if (state() == EditingState)
        commitOpenEditor();
    m_window->moveTo(top);
}

// The window is as high as the rows that fit whole on the screen: a row the view shows is always
// fully shown, so showing a row of the window never scrolls the view itself.
void DataGrid::fitWindow()
{
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    m_window->setSpan(qMax(1, viewport()->height() / rowHeight));
}

void DataGrid::updateGeometries()
{
    fitWindow();
    if (!windowed()) {
        QTableView::updateGeometries();
        return;
    }
    const bool setting = std::exchange(m_settingBar, true);
    QTableView::updateGeometries();
    m_settingBar = setting;
    setBar();
}

// The vertical scroll bar stands for all the grid's rows: its value is the window's first row.
void DataGrid::setBar()
{
    const bool setting = std::exchange(m_settingBar, true);
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, m_window->maxTop());
    bar->setPageStep(m_window->span());
    bar->setSingleStep(1);
    bar->setValue(m_window->top());
    if (verticalHeader()->offset() != 0)
        verticalHeader()->setOffset(0);
    m_settingBar = setting;
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    if (!windowed()) {
        QTableView::scrollContentsBy(dx, dy);
        return;
    }
    if (dx)
        QTableView::scrollContentsBy(dx, 0);
    // A scroll (the bar, the wheel, a drag past the edge) moves the window; the view stays put.
    if (dy && !m_settingBar)
        moveWindow(verticalScrollBar()->value());
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!windowed() || !index.isValid() || index.model() != model()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The current cell put back on its row after a move of the window scrolls nothing.
    if (m_windowChanging > 0)
        return;
    const int row = gridRow(index.row());
    const int column = index.column();
    const int span = m_window->span();
    switch (hint) {
    case EnsureVisible:
        showRow(row);
        break;
    case PositionAtTop:
        moveWindow(row);
        break;
    case PositionAtBottom:
        moveWindow(row - span + 1);
        break;
    case PositionAtCenter:
        moveWindow(row - span / 2);
        break;
    }
    const QModelIndex shown = viewIndex(row, column);
    if (!shown.isValid())
        return;
    // Every row of the window is on the screen: the view scrolls only sideways.
    const bool setting = std::exchange(m_settingBar, true);
    QTableView::scrollTo(shown, EnsureVisible);
    m_settingBar = setting;
    setBar();
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (!windowed())
        return QTableView::moveCursor(action, modifiers);
    const int rows = rowCount();
    if (rows == 0)
        return {};
    if (m_curRow < 0 || m_curCol < 0) {
        // No current cell: the view starts from the first one.
        moveWindow(0);
        return QTableView::moveCursor(action, modifiers);
    }
    const int row = qMin(m_curRow, rows - 1);
    const int span = m_window->span();
    int target = -1;
    switch (action) {
    case MoveUp:
        target = row - 1;
        break;
    case MoveDown:
        target = row + 1;
        break;
    case MovePageUp:
        target = row - span;
        break;
    case MovePageDown:
        target = row + span;
        break;
    case MoveHome:
    case MoveEnd:
        if (modifiers & Qt::ControlModifier) {
            // The first cell or the last one, as the view picks them among the columns shown.
            const int columns = horizontalHeader()->count();
            int visual = action == MoveHome ? 0 : columns - 1;
            const int step = action == MoveHome ? 1 : -1;
            while (visual >= 0 && visual < columns && isColumnHidden(horizontalHeader()->logicalIndex(visual)))
                visual += step;
            if (visual < 0 || visual >= columns)
                return {};
            target = action == MoveHome ? 0 : rows - 1;
            showRow(target);
            return viewIndex(target, horizontalHeader()->logicalIndex(visual));
        }
        break;
    case MoveNext:
    case MovePrevious: {
        // The row the move may wrap into is put on the screen too.
        showRow(qBound(0, action == MoveNext ? row + 1 : row - 1, rows - 1));
        showRow(row);
        const QModelIndex next = QTableView::moveCursor(action, modifiers);
        if (!next.isValid())
            return next;
        const int nextRow = gridRow(next.row());
        if (action == MoveNext && nextRow < row)
            target = 0;
        else if (action == MovePrevious && nextRow > row)
            target = rows - 1;
        else
            return next;
        showRow(target);
        return viewIndex(target, next.column());
    }
    default:
        break;
    }
    if (target < 0 && action != MoveUp && action != MovePageUp) {
        // A move along the row.
        showRow(row);
        return QTableView::moveCursor(action, modifiers);
    }
    target = qBound(0, target, rows - 1);
    showRow(target);
    return viewIndex(target, m_curCol);
}

void DataGrid::onWindowAboutToChange()
{
    if (m_windowChanging++ == 0 && !windowed()) {
        // The window opens: the current cell is taken from the view while it still shows every row.
        m_curRow = currentIndex().isValid() ? currentIndex().row() : -1;
        m_curCol = currentIndex().isValid() ? currentIndex().column() : -1;
    }
}

// The view's current cell and selection are put back on the grid's rows they stood on.
void DataGrid::onWindowChanged()
{
    if (selectionModel()) {
        const QModelIndex current = m_curRow >= 0 ? viewIndex(m_curRow, m_curCol) : QModelIndex();
        if (current != currentIndex())
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        if (m_keptValid)
            restoreSelection();
        else
            keepSelection();
    }
    setBar();
    --m_windowChanging;
}

// The rows the window keeps move up or down the screen as in a scrolled view: what was painted of
// them (cells and row headers) is moved and only the rows that came in are painted, so a posting that
// moves the window by a row paints a row, not the screen.
void DataGrid::onWindowScrolled(int rows)
{
    const int count = m_window->rowCount();
    if (count == 0 || !viewport()->isVisible())
        return;
    QWidget *headers = verticalHeader()->viewport();
    // Rows of another height (one resized by hand) or hidden cannot be moved as one picture.
    const int height = rowHeight(0);
    for (int r = 0; r < count; ++r)
        if (isRowHidden(r) || rowHeight(r) != height) {
            viewport()->update();
            headers->update();
            return;
        }
    const int top = rowViewportPosition(0);
    viewport()->scroll(0, -rows * height, QRect(0, top, viewport()->width(), count * height));
    headers->scroll(0, -rows * height, QRect(0, top, headers->width(), count * height));
}

void DataGrid::onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // As the view's own indexes would: what stands at or below the new rows moves down with its row.
    const int count = last - first + 1;
    if (m_curRow >= first)
        m_curRow += count;
    for (KeptRange &range : m_kept) {
        if (range.allRows)
            continue;
        if (range.top >= first)
            range.top += count;
        if (range.bottom >= first)
            range.bottom += count;
    }
}

void DataGrid::onRowsInserted()
{
    // Past the threshold the view keeps showing the rows it shows now, through the window, with the
    // current row when it is on the screen (the window holds only the rows shown whole).
    if (windowed() || !m_window->wantsWindow())
        return;
    int top = qMax(0, rowAt(0));
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= top + m_window->span()
        && viewport()->rect().intersects(visualRect(current)))
        top = current.row() - m_window->span() + 1;
    m_window->openWindow(top);
}

void DataGrid::keepSelection()
{
    m_kept.clear();
    m_keptValid = true;
    if (!selectionModel())
        return;
    const int rows = m_window->rowCount();
    for (const QItemSelectionRange &range : selectionModel()->selection())
        m_kept.append({m_window->toSource(range.top()), m_window->toSource(range.bottom()), range.left(),
                       range.right(), range.top() == 0 && range.bottom() == rows - 1});
}

void DataGrid::restoreSelection()
{
    const int rows = m_window->rowCount();
    const int top = m_window->top();
    QItemSelection selection;
    if (rows > 0)
        for (const KeptRange &range : std::as_const(m_kept)) {
            const int first = range.allRows ? 0 : qMax(range.top, top) - top;
            const int last = range.allRows ? rows - 1 : qMin(range.bottom, top + rows - 1) - top;
            if (first <= last)
                selection.select(model()->index(first, range.left), model()->index(last, range.right));
        }
    if (selection != selectionModel()->selection())
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Whether every column of a grid row is selected, on the screen or off it.
bool DataGrid::isGridRowSelected(int row) const
{
    if (!selectionModel() || row < 0)
        return false;
    const int shown = viewRow(row);
    if (shown >= 0 && shown < model()->rowCount())
        return selectionModel()->isRowSelected(shown, {});
    if (!windowed() || !m_keptValid)
        return false;
    const int columns = m_window->columnCount();
    for (int c = 0; c < columns; ++c) {
        bool selected = false;
        for (const KeptRange &range : m_kept)
            if ((range.allRows || (range.top <= row && row <= range.bottom)) && range.left <= c && c <= range.right) {
                selected = true;
                break;
            }
        if (!selected)
            return false;
    }
    return columns > 0;
}

} // namespace kv
