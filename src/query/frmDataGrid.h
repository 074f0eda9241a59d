#pragma once
// The window that shows one query result: refresh, sort (typed or by header click), accumulating
// filters, column statistics, printing and export; rows edited where they are one table's.
#include "reports/ReportLayout.h"

#include <QDialog>
#include <memory>
#include <QString>

class QKeyEvent;
class QPushButton;

namespace kv {

class DataGrid;
class DataSource;
class Recordset;
class UserService;
class Workspace;

class frmDataGrid : public QDialog
{
    Q_OBJECT
public:
    // status: where the window's status texts go (the query window that ran the query, or the
    // program's own user service).
    frmDataGrid(Workspace &ws, UserService &status, QWidget *parent = nullptr);
    ~frmDataGrid() override;

    // Binds the statement (old dialect) and builds the columns from its field names. Raises DbError.
    void open(const QString &statement);
    bool predefined() const { return m_predefined; }
    bool editable() const { return m_editable; }
    void setPredefined(bool on) { m_predefined = on; }
    QString lastSortList() const { return m_lastSort; }
    DataGrid *grid() const { return grdDataGrid; }
    DataSource *source() const { return m_source; }

    // The column format of a result field: alignment (0 left, 1 right, -1 general) and pattern.
    struct ColumnFormat
    {
        int alignment = -1;
        QString pattern;
    };
    static ColumnFormat formatForField(const QString &field, const QString &quantityFormat);
    // The printed column of a result field (alignment and format by its name, else the grid's).
    // A quantity prints with the decimals the program shows quantities with (two when it is not told).
    static PrintColumn printColumnFor(const QString &field, int gridAlignment,
                                      const QString &quantityFormat = QStringLiteral("0.00"));

    // Saves placement and widths (also done when the window closes).
    void saveState();

    // Set when the sort box was cancelled.
    static bool SortCancelled;

private:
    void requery();   // the rows read again under the user-SQL rules
    void cmdRefresh_Click();
    void cmdSort_Click();
    void cmdFilter_Click();
    void cmdTotal_Click();
    void cmdPrint_Click();
    QString askGroupField();
    QString amountClosingText(const Recordset &rows) const;
    void cmdExport_Click();
    void grdDataGrid_HeadClick(int column);
    bool sortableByHeader(const QString &caption) const;
    void bind(const QString &legacySql);
    void rebindWithoutSort();   // after a failed sort or filter
    void buildColumns();
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

    Workspace &m_ws;
    UserService &m_status;
    DataSource *m_source = nullptr;
    DataGrid *grdDataGrid = nullptr;
    QPushButton *cmdRefresh = nullptr, *cmdSort = nullptr, *cmdFilter = nullptr, *cmdTotal = nullptr,
                *cmdPrint = nullptr, *cmdClose = nullptr, *cmdExport = nullptr;
    bool m_predefined = false;
    bool m_editable = false;   // the rows are one table's, and the user may change them
    bool m_saved = false;
    QString m_lastSort;
    QString m_rowsLead;   // the result column the rows are sorted by first now; a filter shows them in
                          // the statement's order
    QString m_boundSql;   // the statement the grid shows now (old dialect), sort included
    QString m_headerSort;
    QString m_headerOrder = QStringLiteral("ASC");
    int m_lastHeaderColumn = -1;
};

// Runs one statement against the open account set: asks "执行查询吗?" unless quiet, runs an action
// statement (for a user with the right to change the data structure; reported with its row count)
// or shows the rows in a new modal result window. external: the caller is not the query window (no
// status texts, a predefined window). status: the caller's status line, or null for the program's.
void RunQuery(Workspace &ws, const QString &statement, const QString &caption, bool quiet, bool external,
              UserService *status = nullptr, QWidget *parent = nullptr);
// The same up to the window, which is returned unshown (null when no rows or after a failure).
std::unique_ptr<frmDataGrid> PrepareQueryWindow(Workspace &ws, const QString &statement, const QString &caption,
                                                bool quiet, bool external, UserService *status = nullptr,
                                                QWidget *parent = nullptr);

} // namespace kv
