/*
 * Asks the user for a start and an end time and keeps the confirmed pair for the next time.
 * AskDateRange reads the remembered texts, puts them into the dialog through the two setters, runs
 * it and stores the new pair if OK is set. Inside the dialog the boxes hold text while m_start and
 * m_end hold dates; the two meet in the setters and again in OKButtonClick, which parses both
 * boxes before it changes either date.
 */
#include "core/frmDateRange.h"

#include "core/Periods.h"
#include "core/RegistrySettings.h"
#include "platform/UserService.h"
#include "core/ui/FormZoom.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

namespace kv {

namespace {
// Letter case matters here: MM is the month, mm the minute, and HH counts to 23. Seconds are not
// shown, so 08:30:45 appears as 08:30 and is confirmed without its seconds, because the dates are
// read back from the boxes.
const QString kShownForm = QStringLiteral("yyyy-MM-dd HH:mm");
} // namespace

frmDateRange::frmDateRange(UserService &ui, QWidget *parent) : QDialog(parent), m_ui(ui)
{
    setObjectName(QStringLiteral("frmDateRange"));
    setWindowTitle(QStringLiteral("请设定时间范围"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtDateStart = new QLineEdit(this);
    txtDateStart->setObjectName(QStringLiteral("txtDateStart"));
    txtDateEnd = new QLineEdit(this);
    txtDateEnd->setObjectName(QStringLiteral("txtDateEnd"));
    txtDateStart->setMinimumWidth(160);
    auto *lblStart = new QLabel(QStringLiteral("起始时间:"), this);
    lblStart->setObjectName(QStringLiteral("lblStart"));
    auto *lblEnd = new QLabel(QStringLiteral("终止时间:"), this);
    lblEnd->setObjectName(QStringLiteral("lblEnd"));
    auto *form = new QFormLayout;
    form->addRow(lblStart, txtDateStart);
    form->addRow(lblEnd, txtDateEnd);

    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &frmDateRange::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &frmDateRange::CancelButtonClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(txtDateStart, txtDateEnd);
    setTabOrder(txtDateEnd, OKButton);
    setTabOrder(OKButton, CancelButton);
}

// Sets the date and its box together, so that DateStart answers correctly even before the user
// confirms. Typing in the box does not change m_start; that waits for OKButtonClick.
void frmDateRange::setDateStart(const QDateTime &date)
{
    m_start = date;
    txtDateStart->setText(date.toString(kShownForm));
}

void frmDateRange::setDateEnd(const QDateTime &date)
{
    m_end = date;
    txtDateEnd->setText(date.toString(kShownForm));
}

void frmDateRange::OKButtonClick()
{
    // Both texts are parsed first and assigned only when both are dates, so a failed attempt
    // leaves m_start and m_end as they were.
    const auto start = parseDateRangeText(txtDateStart->text());
    const auto end = parseDateRangeText(txtDateEnd->text());
    if (!start || !end) {
        m_ui.message(QStringLiteral("请检查时间格式,当前格式不合法。"), MsgIcon::Information);
        // The message names no box, so the one to mend is handed back ready to be typed over.
        QLineEdit *wrong = start ? txtDateEnd : txtDateStart;
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    m_start = *start;
    m_end = *end;
    // AskDateRange looks at this flag and not at the dialog result. Escape and the title bar leave
    // it at its initial false, which counts as cancelled.
    OK = true;
    accept();
}

void frmDateRange::CancelButtonClick()
{
    OK = false;
    reject();
}

int AskDateRange(UserService &ui, QDateTime &dStart, QDateTime &dEnd, RegistrySettings *settings)
{
    // Declared at function level because settings points into it until the last setSetting; it is
    // freed on every way out. A store passed by the caller is just used, not owned.
    std::unique_ptr<RegistrySettings> own;
    if (!settings) {
        own = std::make_unique<RegistrySettings>();
        settings = own.get();
    }
    // Keeps two cases apart: a key never stored proposes the current time, while a stored text
    // that does not parse gives nullopt and ends the call below before any dialog appears.
    const auto remembered = [&](const QString &key) -> std::optional<QDateTime> {
        if (!settings->contains(RegistrySettings::settingsSection(), key))
            return QDateTime::currentDateTime();
        return parseDateRangeText(settings->setting(key));
    };
    const auto start = remembered(QStringLiteral("DefaultStart"));
    const auto end = remembered(QStringLiteral("DefaultEnd"));
    if (!start || !end) {
        ui.message(QStringLiteral("类型不匹配: 记住的时间范围不是合法的日期."), MsgIcon::Warning);
        return 0;
    }
    frmDateRange dialog(ui, QApplication::activeWindow());
    dialog.setDateStart(*start);
    dialog.setDateEnd(*end);
    CentreOnScreen(&dialog);
    dialog.exec();
    if (!dialog.OK)
        return 0;
    dStart = dialog.DateStart();
    dEnd = dialog.DateEnd();
    // Stored through dateRangeText, not in the form shown in the boxes. The next call reads this
    // text with parseDateRangeText, so the two functions must keep matching each other.
    settings->setSetting(QStringLiteral("DefaultStart"), dateRangeText(dStart));
    settings->setSetting(QStringLiteral("DefaultEnd"), dateRangeText(dEnd));
    return 1;
}

} // namespace kv
