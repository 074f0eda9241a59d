#pragma once
// The date-range dialog "请设定时间范围", and AskDateRange, which proposes the range confirmed last
// ("DefaultStart", "DefaultEnd" in the per-user settings) and remembers the one confirmed now.
#include <QDateTime>
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kv {

class RegistrySettings;
class UserService;

class frmDateRange : public QDialog
{
    Q_OBJECT
public:
    explicit frmDateRange(UserService &ui, QWidget *parent = nullptr);

    void setDateStart(const QDateTime &date);
    void setDateEnd(const QDateTime &date);
    QDateTime DateStart() const { return m_start; }
    QDateTime DateEnd() const { return m_end; }
    bool OK = false;   // confirmed with 确定 and both boxes held dates

    QLineEdit *txtDateStart = nullptr;
    QLineEdit *txtDateEnd = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void OKButtonClick();
    void CancelButtonClick();

    UserService &m_ui;
    QDateTime m_start, m_end;
};

// Asks for a date range. Result 1 with dStart and dEnd set (and remembered) when confirmed, else 0
// with both unchanged. A remembered value that is no date is reported and gives 0.
int AskDateRange(UserService &ui, QDateTime &dStart, QDateTime &dEnd, RegistrySettings *settings = nullptr);

} // namespace kv
