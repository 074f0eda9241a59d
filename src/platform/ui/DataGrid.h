#pragma once
// The data-bound grid of every window: a QTableView over a DataSource's QueryTableModel. It lays
// out the column set (widths in twips, hidden columns, alignment), keeps the current row of its data
// source, reloads sorted on a header click (a second click on the same column reverses), lets cells
// be edited only where the window allows it (a refused edit beeps), keeps whole-column selections,
// shows button cells, and gives its widths by caption to the code that stores them.
#include "platform/ui/QueryTableModel.h"

#include <QTableView>
#include <functional>

namespace kv {

class DataSource;
class NewRowLineModel;
class RowWindowModel;
class UserService;

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // The grid shows the source's model and follows (and moves) its current row.
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    QueryTableModel *queryModel() const;
    // Beeps and error boxes of the grid go here; without one the grid beeps through Qt.
    void setUserService(UserService *ui) { m_ui = ui; }

    // --- columns (indexes are the model's columns) ---
    // Builds the layout from a column set; the model shows these columns from now on (a grid without
    // a data source yet keeps them for the one it gets).
    void setColumns(const QList<GridColumn> &columns);
    // Discards the layout: until setColumns, one column per result field.
    void clearColumns();
    // Shows no column at all, whatever fields the source has (needs the source's model).
    void setNoColumns();
    QList<GridColumn> columns() const;   // with the widths as the grid has them now
    int columnCount() const;
    QString columnCaption(int column) const;
    QString columnField(int column) const;
    int columnWidthTwips(int column) const;
    void setColumnWidthTwips(int column, int twips);
    // Widths by caption: "caption=width;caption=width" in column order, widths in twips.
    QString columnWidthsText() const;
    // Gives each column the width stored for its caption (compared without regard to case), and
    // defaultTwips to a column whose caption is not there (a default of 0 keeps its width).
    void applyColumnWidthsText(const QString &text, int defaultTwips);

    static int twipsToPixels(int twips, double dpi);
    static int pixelsToTwips(int pixels, double dpi);

    // --- editing ---
    // Whether the grid takes edits at all (off by default); off, typing into a cell does nothing.
    void setAllowUpdate(bool allow) { m_allowUpdate = allow; }
    bool allowUpdate() const { return m_allowUpdate; }
    // The window's rule for the column about to be edited (the old BeforeColEdit): false refuses the
    // edit, which beeps and raises editRefused. Columns the model cannot write are refused anyway.
    using EditFilter = std::function<bool(int column)>;
    void setEditFilter(EditFilter filter) { m_editFilter = std::move(filter); }
    // Asked before an edited cell is written (the old Validate); false discards the change.
    void setBeforeUpdate(std::function<bool(int row, int column)> check) { m_beforeUpdate = std::move(check); }
    // Whether Del on a selected row (picked by its row header) deletes it through the data source;
    // off by default. The check is asked first (the old BeforeDelete); false keeps the row.
    void setAllowDelete(bool allow) { m_allowDelete = allow; }
    bool allowDelete() const { return m_allowDelete; }
    void setBeforeDelete(std::function<bool()> check) { m_beforeDelete = std::move(check); }
    // Whether the grid ends with a line for a new row (marked "*"); off by default. What is typed
    // into the line is added to the base table as one row when the current cell leaves the line; a
    // row the table refuses keeps the line current with what was typed, and raises addNewFailed.
    // Esc on the line (not while editing a cell) drops what was typed.
    void setAllowAddNew(bool allow);
    bool allowAddNew() const { return m_allowAddNew; }
    // Whether a row of the grid is the new-row line.
    bool isNewRowLine(int row) const;
    // Writes the cell editor still open on the current cell, as when the user leaves the cell (the
    // grid's own checks and messages apply, with or without the keyboard focus), and closes it.
    // False when the data source refused the value; true when it was written or no editor was open.
    bool commitOpenEditor();
    // Writes a row still typed on the new-row line (its open cell first), as leaving the line does,
    // for a command that reads the rows again or closes the grid. False when the source refused it:
    // the row stays on its line and addNewFailed has said why.
    bool writeTypedRow();

    // The look of the current cell: the dotted cell border, or the frame of the floating in-cell
    // editor that windows give their editable columns while an edit mode is on.
    enum class Marquee { DottedCellBorder, FloatingEditor };
    void setMarqueeStyle(Marquee style);
    Marquee marqueeStyle() const { return m_marquee; }

    // --- sorting ---
    // On (the default), a header click reloads the data source ordered by the column's field: a click
    // on the column that orders it reverses the direction, another column keeps the direction. Off,
    // the window handles headClick itself.
    void setAutoSort(bool on) { m_autoSort = on; }
    bool autoSort() const { return m_autoSort; }

    // --- rows ---
    // Rows and current cell are the grid's rows: the data source's, then the new-row line when the
    // grid has one. Past a few thousand rows the view is given only the rows on the screen (its
    // model() and indexes then stand for those); everything the grid offers speaks of the grid's rows.
    QAbstractItemModel *rowsModel() const;
    int rowCount() const;
    // Makes a cell current as setCurrentIndex does, scrolling it onto the screen; a row of -1 leaves
    // no cell current.
    void setCurrentCell(int row, int column);
    // Where a cell is drawn in the viewport; empty when it is not on the screen.
    QRect cellRect(int row, int column) const;
    // The rows above which grids show only the rows on the screen; taken at a grid's next new set of
    // rows, and as rows come.
    static void setRowWindowThreshold(int rows);
    static int rowWindowThreshold();

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // --- current cell and column selection ---
    int currentRow() const;
    int currentColumn() const;
    void setCurrentColumn(int column);
    // First and last whole column selected (in column order), -1 when none is selected.
    int selStartCol() const;
    int selEndCol() const;
    void selectColumns(int first, int last);
    void clearColumnSelection();

signals:
    // A header was clicked without Ctrl or Shift (those select columns instead).
    void headClick(int column);
    // The button of a button cell was clicked; the cell is the current cell.
    void buttonClick(int column);
    // An edit was refused for the column (the grid has beeped).
    void editRefused(int column);
    // The current cell moved (the old RowColChange), with the previous row and column.
    void rowColChange(int previousRow, int previousColumn);
    // The user changed the selection of rows or columns.
    void selChange();
    // The row typed into the new-row line was not added (the old grid's data error 16389): the
    // database's error number and message. The line stays current and keeps what was typed.
    void addNewFailed(int number, const QString &message);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void keyboardSearch(const QString &search) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class GridItemDelegate;
    void applyLayout();
    void onSectionResized(int column, int oldSize, int newSize);
    void onHeaderClicked(int column);
    void onReposition(int row);
    void onRowCountChanged(int oldCount, int newCount);
    void onWriteFailed(int row, int column, int number, const QString &message);
    void beep();
    void deleteSelectedRow();
    void installModel();
    // Writes what was typed into the new-row line as a row; false when nothing was or the row was refused.
    bool addTypedRow();
    // --- the window of rows (see RowWindowModel) ---
    bool windowed() const;
    // No current cell and no selection kept for a new set of rows.
    void forgetWindowState();
    int gridRow(int viewRow) const;
    int viewRow(int row) const;
    QModelIndex viewIndex(int row, int column) const;
    void moveCurrentTo(int row, int column, bool select);
    void showRow(int row);
    void moveWindow(int top);
    void fitWindow();
    void setBar();
    void onWindowAboutToChange();
    void onWindowChanged();
    void onWindowScrolled(int rows);
    void onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void onRowsInserted();
    void keepSelection();
    void restoreSelection();
    bool isGridRowSelected(int row) const;

    DataSource *m_source = nullptr;
    UserService *m_ui = nullptr;
    EditFilter m_editFilter;
    std::function<bool(int, int)> m_beforeUpdate;
    std::function<bool()> m_beforeDelete;
    Marquee m_marquee = Marquee::DottedCellBorder;
    bool m_allowUpdate = false;
    bool m_allowDelete = false;
    bool m_allowAddNew = false;
    NewRowLineModel *m_lineModel = nullptr;
    bool m_autoSort = true;
    bool m_applyingLayout = false;
    bool m_headerPressSelects = false;
    int m_sortColumn = -1;
    int m_lastColumn = -1;
    QString m_lastField;   // the field of the column the user was in, kept while the columns are laid out anew
    int m_firstInsertedRow = -1;
    // The key of the row the user went to from the new-row line while what was typed there waits
    // to be written; none when that row is the one right above the line.
    QVariant m_leftLineFor;
    QList<QMetaObject::Connection> m_sourceConnections;
    QList<QMetaObject::Connection> m_rowsConnections;
    QList<GridColumn> m_pendingColumns;
    RowWindowModel *m_window = nullptr;
    // The current cell in the grid's rows while the view shows a window (it may lie off the screen).
    int m_curRow = -1;
    int m_curCol = -1;
    int m_windowChanging = 0;
    bool m_settingBar = false;
    // The selection in the grid's rows while windowed; a range over all the window's rows is a
    // selection of whole columns and stays one as the window moves.
    struct KeptRange
    {
        int top, bottom, left, right;
        bool allRows;
    };
    QList<KeptRange> m_kept;
    bool m_keptValid = false;
};

} // namespace kv
