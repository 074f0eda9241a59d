#include "platform/ui/DataGrid.h"

#include "platform/UserService.h"
#include "platform/ui/CellTextPainter.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/NewRowLine.h"
#include "platform/ui/ScrollBarPictures.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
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
        // The window may turn the change down (the old Validate); the cell then shows the stored value.
        if (m_grid->m_beforeUpdate && !m_grid->m_beforeUpdate(index.row(), index.column()))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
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
        if (count() == 0 || !qobject_cast<const QueryTableModel *>(model()))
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

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setVerticalHeader(new RowSelectorHeader(this));
    setItemDelegate(new GridItemDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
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
    m_sourceConnections << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                   [this](const QModelIndex &, int first, int) { m_firstInsertedRow = first; });
    m_sourceConnections << connect(model, &QAbstractItemModel::rowsInserted, this, [this] { m_firstInsertedRow = -1; });
    // Connected after setModel, so the header has rebuilt its sections when the layout is applied.
    m_sourceConnections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                   [this] {
                                       m_applyingLayout = true;
                                       m_lastColumn = currentColumn();
                                   });
    m_sourceConnections << connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::applyLayout);
    m_sourceConnections << connect(source, &DataSource::reposition, this, &DataGrid::onReposition);
    m_sourceConnections << connect(model, &QueryTableModel::writeFailed, this, &DataGrid::onWriteFailed);
    applyLayout();
    onReposition(source->currentRow());
}

// The view shows the source's rows directly, or through the new-row line when rows may be added.
void DataGrid::installModel()
{
    NewRowLineModel *old = std::exchange(m_lineModel, nullptr);
    if (!m_source) {
        setModel(nullptr);
    } else if (m_allowAddNew) {
        m_lineModel = new NewRowLineModel(m_source->model(), this);
        setModel(m_lineModel);
    } else {
        setModel(m_source->model());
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

void DataGrid::addTypedRow()
{
    if (!m_lineModel || !m_lineModel->hasPending() || !m_source)
        return;
    const QVariantMap values = m_lineModel->pendingValues();
    const int column = qMax(0, currentColumn());
    try {
        m_source->addNew(values);
        m_lineModel->clearPending();
    } catch (const DbError &e) {
        // The row stays on its line, with what was typed, for the user to complete or drop.
        setCurrentIndex(model()->index(m_lineModel->lineRow(), column));
        beep();
        emit addNewFailed(e.number(), e.message());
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
    m_pendingColumns = columns;
    if (QueryTableModel *model = queryModel()) {
        model->setColumns(columns);
        m_pendingColumns.clear();
    }
    m_sortColumn = -1;
    m_lastColumn = -1;
}

void DataGrid::clearColumns()
{
    setColumns({});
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
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int DataGrid::currentColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setCurrentColumn(int column)
{
    if (!model() || column < 0 || column >= model()->columnCount())
        return;
    const int row = qMax(0, currentRow());
    if (row < model()->rowCount())
        selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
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
    if (field.isEmpty())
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
            selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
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
        selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    const bool onLine = current.isValid() && isNewRowLine(current.row());
    if (m_source && current.isValid() && current.row() != m_source->currentRow())
        m_source->setCurrentRow(onLine ? -1 : current.row());
    // Leaving the new-row line adds what was typed (the editor has handed its text over by now).
    // It runs after this change of cell is complete, since adding reads the rows again.
    if (previous.isValid() && !onLine && isNewRowLine(previous.row()) && m_lineModel->hasPending())
        QMetaObject::invokeMethod(this, &DataGrid::addTypedRow, Qt::QueuedConnection);
    if (current != previous)
        emit rowColChange(previous.isValid() ? previous.row() : -1, previous.isValid() ? previous.column() : -1);
    // The button of a button cell is painted on the current cell only.
    if (previous.isValid())
        viewport()->update(visualRect(previous));
}

void DataGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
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
    if (event->key() == Qt::Key_Delete && state() != EditingState && m_source && m_source->hasCurrentRow()
        && selectionModel() && selectionModel()->isRowSelected(m_source->currentRow(), {})) {
        deleteSelectedRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::deleteSelectedRow()
{
    if (!m_allowDelete)
        return;
    if (m_beforeDelete && !m_beforeDelete())
        return;
    try {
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

} // namespace kv
