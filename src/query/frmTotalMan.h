#pragma once
// "税费及利润统计": the sums of the five money columns over the rows of the profit view, with its
// period, summary mode and filter; a long run can be stopped.
#include "platform/Currency.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QSqlQuery;

namespace kv {

class Database;
class Workspace;

class frmTotalMan : public QDialog
{
    Q_OBJECT
public:
    explicit frmTotalMan(Workspace &ws, QWidget *parent = nullptr);
    // Starts at once when the account set asks for it ("TotalStart").
    void startIfWanted();
    bool running() const { return m_running; }

    // Esc and the close box end the window as 关闭 does: a calculation under way stops.
    void reject() override;

private:
    void CalcTotals();
    QString profitViewSql() const;
    // The rows whose five amounts are added up: the profit view's own, or in a summary mode the
    // records of the groups it shows.
    QSqlQuery summedRows(Database &db) const;

    Workspace &m_ws;
    std::array<Currency, 5> m_totals{};
    bool m_running = false;
    QLabel *lblTitle, *lblNames, *lblTotals;
    QPushButton *cmdClose, *cmdStart, *cmdEnd;
    QCheckBox *chkDoRight;
};

} // namespace kv
