/*
 * Lets the user type a year, month, day and time and turns them into one valid date. AskSearchDate
 * drives it: it seeds SearchDate, lets ShowInfo fill the boxes and lock the finer ones, shows the
 * dialog and reads SearchDate back once blnChieved is set. While the user types, txtSearchChange
 * moves the focus on when a box is full, and eventFilter selects box contents and offers keys to
 * an optional navigator. The texts are checked as a whole only on OK, by dateFromTexts, and a
 * refused input keeps the dialog open.
 */
#include "core/frmSearch.h"

#include "core/ui/FormZoom.h"
#include "platform/OneAtATime.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Paints the icon in code: a white face with hands pointing up and to the right, which reads three
// o'clock. The pixmap is filled first because a new QPixmap has undefined contents.
QPixmap clockPicture()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(16, 16), QPointF(16, 7));
    p.drawLine(QPointF(16, 16), QPointF(23, 16));
    return pm;
}

// True for a non-empty run of ASCII digits. QChar::isDigit also accepts digits of other scripts,
// such as full-width ones, so the code limit of 127 shuts those out. An empty text fails, which
// makes each part checked with it mandatory.
bool allDigits(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

} // namespace

frmSearch::frmSearch(UserService &ui, QWidget *parent) : QDialog(parent), m_ui(ui)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("快速时间检索"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    famSearch = new QGroupBox(QStringLiteral("查询日期:"), this);
    famSearch->setObjectName(QStringLiteral("famSearch"));
    auto *row = new QHBoxLayout(famSearch);
    const int maxLengths[4] = {4, 2, 2, 5};
    const int widths[4] = {48, 30, 30, 56};
    const QString units[3] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    for (int i = 0; i < 4; ++i) {
        txtSearch[i] = new QLineEdit(famSearch);
        txtSearch[i]->setObjectName(QStringLiteral("txtSearch_%1").arg(i));
        txtSearch[i]->setMaxLength(maxLengths[i]);
        txtSearch[i]->setAlignment(Qt::AlignCenter);
        txtSearch[i]->setFixedWidth(widths[i]);
        txtSearch[i]->installEventFilter(this);
        row->addWidget(txtSearch[i]);
        if (i < 3) {
            auto *unit = new QLabel(units[i], famSearch);
            unit->setObjectName(QStringLiteral("lblUnit_%1").arg(i));
            row->addWidget(unit);
        }
        // Connected before any text is set, so the "00:00" below and the texts of ShowInfo already
        // reach txtSearchChange, which ignores them while the boxes are hidden.
        connect(txtSearch[i], &QLineEdit::textChanged, this, [this, i] { txtSearchChange(i); });
    }
    txtSearch[3]->setText(QStringLiteral("00:00"));

    imgClock = new QLabel(this);
    imgClock->setObjectName(QStringLiteral("imgClock"));
    imgClock->setPixmap(clockPicture());
    cmdOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Without auto-default this button does not take over the default role when focused, so Enter
    // still means OK.
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmSearch::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearch::cmdCancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(imgClock);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(famSearch);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtSearch[0], txtSearch[1]);
    setTabOrder(txtSearch[1], txtSearch[2]);
    setTabOrder(txtSearch[2], txtSearch[3]);
    setTabOrder(txtSearch[3], cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

// Enables the first boxes up to the precision of timeStep: a year period leaves only the year
// editable, a month period adds the month, week and day add the day, and a range opens the time as
// well. An unknown kind locks all four. Locked boxes still hold the values of SearchDate, and
// cmdOKClick reads them like the others.
void frmSearch::ShowInfo(int timeStep)
{
    txtSearch[0]->setText(QString::number(SearchDate.date().year()));
    txtSearch[1]->setText(QString::number(SearchDate.date().month()));
    txtSearch[2]->setText(QString::number(SearchDate.date().day()));
    txtSearch[3]->setText(SearchDate.time().toString(QStringLiteral("HH:mm")));
    int first = 0;
    switch (timeStep) {
    case PeriodYear: first = 1; break;
    case PeriodMonth: first = 2; break;
    case PeriodWeek:
    case PeriodDay: first = 3; break;
    case PeriodRange: first = 4; break;
    default: first = 0; break;
    }
    for (int i = 0; i < 4; ++i)
        txtSearch[i]->setEnabled(i < first);
}

std::optional<QDateTime> frmSearch::dateFromTexts(const QString &yearText, const QString &monthText,
                                                   const QString &dayText, const QString &timeText)
{
    const QString y = yearText.trimmed(), m = monthText.trimmed(), d = dayText.trimmed();
    if (!allDigits(y) || !allDigits(m) || !allDigits(d))
        return std::nullopt;
    int year = y.toInt();
    // Two-digit years pivot at 30: "29" gives 2029 and "30" gives 1930. Three or more digits are
    // taken literally.
    if (y.size() <= 2)
        year += year < 30 ? 2000 : 1900;
    const QDate date(year, m.toInt(), d.toInt());
    // QDate rejects days such as 30 February. The year test refuses what escaped the two-digit
    // rule by leading zeros: "099" is three characters long and stays 99.
    if (!date.isValid() || year < 100)
        return std::nullopt;
    QTime time(0, 0);
    const QString t = timeText.trimmed();
    // An empty time means midnight and a lone hour means the full hour, so "8" gives 08:00. "8:"
    // is refused because its second part is empty, and so is a text with two colons.
    if (!t.isEmpty()) {
        const QStringList parts = t.split(QLatin1Char(':'));
        if (parts.size() > 2 || !allDigits(parts[0].trimmed())
            || (parts.size() == 2 && !allDigits(parts[1].trimmed())))
            return std::nullopt;
        const int h = parts[0].trimmed().toInt();
        const int min = parts.size() == 2 ? parts[1].trimmed().toInt() : 0;
        if (h > 23 || min > 59)
            return std::nullopt;
        time = QTime(h, min);
    }
    return localDateTime(date, time);
}

// Moves on as soon as a box can take no further useful digit. A month of "5" advances at once,
// while "1" waits because 10 to 12 may follow.
void frmSearch::txtSearchChange(int index)
{
    // Filling the boxes before the dialog is shown must not move the focus.
    if (!txtSearch[0]->isVisible())
        return;
    const QString text = txtSearch[index]->text();
    bool next = false;
    switch (index) {
    case 0: next = text.size() == 4; break;
    case 1: next = text.size() == 2 || (text.size() == 1 && text != QLatin1String("1")); break;
    case 2: next = text.size() == 2; break;
    case 3: next = text.size() == 5; break;
    }
    if (next)
        focusNextChild();
}

bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    for (QLineEdit *box : txtSearch) {
        if (watched != box)
            continue;
        if (event->type() == QEvent::FocusIn) {
            // Selecting is put off to the next turn of the event loop, because the mouse press
            // that gave the focus is handled after FocusIn and would clear the selection. With the
            // box as context, the call is dropped if the box is destroyed first.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (event->type() == QEvent::KeyPress && keyNavigate) {
            // The navigator gets a copy of the key by reference and sets it to 0 when it has
            // handled it. The event is then swallowed, otherwise the box would act on the same key
            // again.
            int key = static_cast<QKeyEvent *>(event)->key();
            keyNavigate(box, key);
            if (key == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Two checks in order: a missing part is reported first and the focus goes to that box, then the
// date as a whole. Both failures return without closing, leaving SearchDate and blnChieved as they
// were.
void frmSearch::cmdOKClick()
{
    for (int i = 0; i < 3; ++i) {
        if (txtSearch[i]->text().trimmed().isEmpty()) {
            m_ui.message(QStringLiteral("请输入完整的日期"), MsgIcon::Information);
            txtSearch[i]->setFocus();
            txtSearch[i]->selectAll();
            return;
        }
    }
    const auto date = dateFromTexts(txtSearch[0]->text(), txtSearch[1]->text(), txtSearch[2]->text(),
                                    txtSearch[3]->text());
    if (!date) {
        m_ui.message(QStringLiteral("指定日期不合法,请重新输入!"), MsgIcon::Information, MsgButtons::Ok,
                     MsgAnswer::Ok, QStringLiteral("快速检索"));
        txtSearch[0]->setFocus();
        return;
    }
    // Starts from the existing value so that only date and time are replaced and its other
    // properties, such as the time specification, are kept.
    QDateTime result = SearchDate.isValid() ? SearchDate : QDateTime::currentDateTime();
    result.setDate(date->date());
    result.setTime(date->time());
    SearchDate = result;
    blnChieved = true;
    accept();
}

void frmSearch::cmdCancelClick()
{
    // Escape and the title bar button close the dialog without coming here. They count as
    // cancelled too, because blnChieved is false from the start.
    blnChieved = false;
    reject();
}

bool AskSearchDate(UserService &ui, const PeriodSettings &settings, const QString &sPrompt, QDateTime &dDate,
                   int lPeriod, int timeStep, const KeyNavigator &keyNavigate)
{
    // The zoom lets the window's pending events run before the dialog is up: the second click of a
    // double-clicked button (or a key pressed twice) is among them and would ask for a second date
    // after the first. One date dialog at a time: the click that finds one at work asks nothing.
    static bool atWork = false;
    const OneAtATime once(atWork);
    if (once.refused())
        return false;
    QWidget *active = QApplication::activeWindow();
    frmSearch dialog(ui, active);
    dialog.keyNavigate = keyNavigate;
    dialog.SearchDate = dDate;
    dialog.famSearch->setTitle(sPrompt);
    // SearchDate has to be set before this call, which copies it into the boxes. A negative
    // timeStep falls back to the period kind being asked for.
    dialog.ShowInfo(timeStep < 0 ? lPeriod : timeStep);
    ShowCentredZoomed(&dialog);
    // On cancel the caller's dDate is left untouched.
    if (!dialog.blnChieved)
        return false;
    dDate = dialog.SearchDate;
    // The typed date is moved to the start of its period according to lPeriod, even when timeStep
    // decided which boxes were open.
    PeriodStart(settings, lPeriod, dDate);
    return true;
}

} // namespace kv
