#pragma once
// "数据查询窗口": builds a statement from a source, fields, conditions, grouping, sort and a TOP
// limit (or takes it typed, in direct-SQL mode), shows, runs and saves it. Modeless; several may be
// open at once, each with its own lists and status line.
#include "platform/FieldDef.h"
#include "query/QueryEngine.h"
#include "query/QueryText.h"

#include <QDialog>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace kv {

class UserService;
class Workspace;

class frmQuery : public QDialog
{
    Q_OBJECT
public:
    explicit frmQuery(Workspace &ws, QWidget *parent = nullptr);
    ~frmQuery() override;

    // The statement the controls give (empty after a refusal, which is shown).
    QString BuildSQL();
    // "source.field": part 0 the source, any other the field.
    static QString SplitFieldName(QString text, int part);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void lstTables_Click();
    void cmdGetValues_Click();
    void AddCondition(bool joinWithAnd);
    void chkSQLMode_Click();
    void cmdRunQuery_Click();
    void cmdShowSQL_Click();
    void cmdSaveQDF_Click();
    void CmdQueryDel_Click();
    void cmdClear_Click();
    void updateJoinButtons();
    int entryOfSource(const QString &source) const;
    QString rowSourceSql(int row) const;   // the SELECT a list entry's fields come from
    // The type of a field (its name without brackets) of a list entry; none when it cannot be told.
    // *untold is set when the field is one the source works out and no row holds a value of it yet.
    std::optional<FieldType> fieldType(int row, const QString &field, bool *untold = nullptr) const;
    QueryForm form() const;

    Workspace &m_ws;
    std::unique_ptr<UserService> m_status;   // the window's own status line, messages via the program
    QListWidget *lstTables, *lstShowFields;
    QComboBox *cboField, *cboOperator, *cboValue, *cboGroupByField, *cboOrderByField;
    QRadioButton *optOrder0, *optOrder1;
    QLineEdit *txtTopNValue;
    QCheckBox *chkTopPercent, *chkSQLMode;
    QPlainTextEdit *txtCriteria;
    QLabel *lblTables;
    QPushButton *cmdAnd, *cmdOr, *cmdGetValues, *cmdSaveQDF, *CmdQueryDel, *cmdRunQuery, *cmdShowSQL, *cmdClear,
        *cmdClose;
    QStatusBar *sbStatusBar;
    bool m_placed = false;   // moved to the top edge when first shown
    // The fields of the selected source as its selection read them: a condition or a value listing
    // asks them their types without running the source again, for as long as the account set's
    // tables and queries stay as they were when they were read.
    mutable int m_fieldsRow = -1;
    mutable int m_fieldsSchema = -1;
    mutable QList<ResultField> m_fields;
};

} // namespace kv
