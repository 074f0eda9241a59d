#pragma once
// "数据过滤": one condition of field, operator and value, either joined to a main view's filter
// (which reloads at once, and can be removed again) or handed back for a query result.
#include "query/QueryEngine.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class Workspace;

class frmFilter : public QDialog
{
    Q_OBJECT
public:
    explicit frmFilter(Workspace &ws, QWidget *parent = nullptr);

    // sSQLs: the statement of a result (result mode, with sTitle as its entry); an empty title
    // offers the two main views instead. index: the entry chosen at first.
    void ShowInfo(const QString &sSQLs, const QString &sTitle, int index);
    // The last condition built; empty when none was.
    QString sFiltExpress;

private:
    struct Entry
    {
        QString text;
        QString sql;
        int view = -1;   // main view index, -1 for a result
        QList<ResultField> fields;
    };
    void cboTables_Click();
    void cmdGetValues_Click();
    bool BuildFilter();
    void cmdCancel_Click();
    QString viewSql(int view, const QString &filter) const;   // a main view's statement with that filter

    Workspace &m_ws;
    QList<Entry> m_entries;
    QString m_sourceSql;
    bool m_mainMode = false;
    QComboBox *cboTables, *cboField, *cboOperator, *cboValue;
    QPushButton *cmdOK, *cmdClose, *cmdApply, *cmdCancel, *cmdGetValues;
};

// Registers the filter window's services (AskFilter, ShowViewFilter).
void provideFilterServices(Workspace &ws);

} // namespace kv
