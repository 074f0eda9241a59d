#pragma once
// The date dialog "快速时间检索": the user types a year, month, day and time to jump to; AskSearchDate
// opens it and snaps the date to the start of its period.
#include "core/Periods.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class UserService;

// Moves between input boxes by key (the entry windows' Enter and arrow navigation); sets key to 0
// when it handled it.
using KeyNavigator = std::function<void(QWidget *control, int &key)>;

class frmSearch : public QDialog
{
    Q_OBJECT
public:
    explicit frmSearch(UserService &ui, QWidget *parent = nullptr);

    QDateTime SearchDate;       // shown on opening; the date typed after 确定
    bool blnChieved = false;    // closed with 确定 and a valid date
    KeyNavigator keyNavigate;   // optional

    // Fills the boxes from SearchDate and disables those finer than the main window's period kind.
    void ShowInfo(int timeStep);

    // The date the four box texts name; std::nullopt when they name none. A year of one or two
    // digits is taken in 1930..2029.
    static std::optional<QDateTime> dateFromTexts(const QString &year, const QString &month, const QString &day,
                                                  const QString &time);

    QGroupBox *famSearch = nullptr;
    QLineEdit *txtSearch[4] = {};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *imgClock = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtSearchChange(int index);
    void cmdOKClick();
    void cmdCancelClick();

    UserService &m_ui;
};

// Asks for a date with sPrompt; on 确定 dDate becomes the start of the period of kind lPeriod that
// contains the date typed, and the result is true. timeStep: the main window's period kind, which
// decides the boxes that can be edited (-1: lPeriod).
bool AskSearchDate(UserService &ui, const PeriodSettings &settings, const QString &sPrompt, QDateTime &dDate,
                   int lPeriod, int timeStep = -1, const KeyNavigator &keyNavigate = {});

} // namespace kv
