/*
 * Exercises the date search, the date range, the tip window and the list picker, partly on dialogs
 * built directly and partly through the calls that run them modally. For a modal call the test
 * first gives onModal() a handler that fills the boxes and clicks, copies what it needs into local
 * variables, and lets the checks run after the call returns. Dialogs built directly are filled by
 * ShowInfo() before their controls are read. Messages gather in the scripted user service, so
 * tests clear it before counting again. Range and tip choices go through the settings of the
 * fixture.
 */
#include "CoreSettingsFixture.h"
#include "DayTipFixture.h"
#include "support/DesktopLocale.h"
#include "support/ui/DialogsDriver.h"

#include "core/frmClassify.h"
#include "core/frmDateRange.h"
#include "core/frmDayTip.h"
#include "core/frmSearch.h"
#include "platform/ScriptedUserService.h"
#include "platform/TextUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Reads "yyyy-MM-dd HH:mm" exactly, so seconds are zero in every expected value; text of another
// shape would give an invalid QDateTime.
QDateTime dt(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// --- frmSearch ---

class CoreSearchDialog : public ::testing::Test
{
protected:
    ScriptedUserService ui;
};

TEST_F(CoreSearchDialog, HasTheControlsAndShowsTheDateItWasGiven)
{
    frmSearch dialog(ui);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("快速时间检索"));
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->text(), QStringLiteral("确定(&Y)"));
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(dialog.findChild<QGroupBox *>(QStringLiteral("famSearch"))->title(), QStringLiteral("查询日期:"));
    ASSERT_NE(dialog.findChild<QLabel *>(QStringLiteral("imgClock")), nullptr);
    // The date has to be set before ShowInfo(), which spreads it over the boxes.
    dialog.SearchDate = dt("2003-02-05 07:09");
    dialog.ShowInfo(PeriodRange);
    // Year, month, day and time. Month and day are shown without a leading zero, so 02 and 05
    // become "2" and "5", while the time keeps its zero and needs all five characters of "07:09".
    const int maxLengths[4] = {4, 2, 2, 5};
    const char *texts[4] = {"2003", "2", "5", "07:09"};
    for (int i = 0; i < 4; ++i) {
        auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("txtSearch_%1").arg(i));
        ASSERT_NE(box, nullptr) << i;
        EXPECT_EQ(box->maxLength(), maxLengths[i]);
        EXPECT_EQ(box->text(), QString::fromLatin1(texts[i]));
        EXPECT_TRUE(box->isEnabled());
    }
}

TEST_F(CoreSearchDialog, BoxesFinerThanThePeriodKindAreDisabled)
{
    struct Case { int kind; bool enabled[4]; };
    // A week is found from a day in it, so it needs the same three boxes as a day; only a range
    // uses the time. The kind 7 is none of the named ones used here and leaves every box disabled.
    const Case cases[] = {
        {PeriodYear, {true, false, false, false}},  {PeriodMonth, {true, true, false, false}},
        {PeriodWeek, {true, true, true, false}},    {PeriodDay, {true, true, true, false}},
        {PeriodRange, {true, true, true, true}},    {7, {false, false, false, false}},
    };
    for (const Case &c : cases) {
        // A new dialog for each case keeps the enabled state of one kind from carrying over to the
        // next.
        frmSearch dialog(ui);
        dialog.SearchDate = dt("2003-12-17 10:20");
        dialog.ShowInfo(c.kind);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dialog.txtSearch[i]->isEnabled(), c.enabled[i]) << "kind " << c.kind << " box " << i;
    }
}

TEST_F(CoreSearchDialog, TypingMovesOnWhenABoxIsFull)
{
    frmSearch dialog(ui);
    dialog.SearchDate = dt("2003-12-17 10:20");
    dialog.ShowInfo(PeriodRange);
    // A widget reports hasFocus() only in the active window, so the dialog is activated before
    // focus is checked.
    activate(&dialog);
    dialog.txtSearch[0]->setFocus();
    QTest::keyClicks(dialog.txtSearch[0], QStringLiteral("2004"));
    EXPECT_TRUE(dialog.txtSearch[1]->hasFocus());
    // The old month is selected so that the typed digit replaces it.
    dialog.txtSearch[1]->selectAll();
    QTest::keyClicks(dialog.txtSearch[1], QStringLiteral("1"));
    EXPECT_TRUE(dialog.txtSearch[1]->hasFocus());   // 1 may take a second digit
    QTest::keyClicks(dialog.txtSearch[1], QStringLiteral("1"));
    EXPECT_TRUE(dialog.txtSearch[2]->hasFocus());

    dialog.txtSearch[1]->setFocus();
    dialog.txtSearch[1]->selectAll();
    // No month from 1 to 12 has two digits starting with 2, so the entry is complete after one key
    // and the focus moves on at once.
    QTest::keyClicks(dialog.txtSearch[1], QStringLiteral("2"));
    EXPECT_TRUE(dialog.txtSearch[2]->hasFocus());
}

TEST_F(CoreSearchDialog, ConfirmingChecksTheDate)
{
    frmSearch dialog(ui);
    dialog.SearchDate = dt("2003-12-17 10:20");
    dialog.ShowInfo(PeriodRange);
    activate(&dialog);
    // Spaces alone count as an empty box. This is reported as an incomplete date, and the focus
    // goes to the blank box itself.
    dialog.txtSearch[2]->setText(QStringLiteral("  "));
    dialog.cmdOK->click();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("请输入完整的日期"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
    EXPECT_TRUE(dialog.txtSearch[2]->hasFocus());
    EXPECT_FALSE(dialog.blnChieved);

    // Each box holds a plausible number, but 2003-02-30 is not a day in the calendar. The fault
    // lies in no single box, so the focus returns to the first.
    dialog.txtSearch[0]->setText(QStringLiteral("2003"));
    dialog.txtSearch[1]->setText(QStringLiteral("2"));
    dialog.txtSearch[2]->setText(QStringLiteral("30"));
    dialog.cmdOK->click();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定日期不合法,请重新输入!"));
    EXPECT_EQ(ui.messages.last().title, QStringLiteral("快速检索"));
    EXPECT_TRUE(dialog.txtSearch[0]->hasFocus());
    EXPECT_FALSE(dialog.blnChieved);
    // A refused entry leaves SearchDate as it was, and blnChieved stays false, so a caller can
    // tell that nothing was confirmed.
    EXPECT_EQ(dialog.SearchDate, dt("2003-12-17 10:20"));

    // Year and month still hold 2003 and 2 from the refused attempt; with the new day and time
    // they give 2003-02-28 06:30.
    dialog.txtSearch[2]->setText(QStringLiteral("28"));
    dialog.txtSearch[3]->setText(QStringLiteral("06:30"));
    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.blnChieved);
    EXPECT_EQ(dialog.SearchDate, dt("2003-02-28 06:30"));
    EXPECT_FALSE(dialog.isVisible());
}

// dateFromTexts() is static and takes the four box texts, so the rules are checked without a
// dialog. A result without a value means that the texts are no date.
TEST(CoreSearchDialogTexts, WhatCountsAsADate)
{
    struct Case { const char *y, *m, *d, *t; const char *expected; };
    // An empty time means midnight, and single digits are enough, as "6:5" becomes 06:05.
    // Two-digit years fall in either century: "03" is 2003 and "99" is 1999. The 29th of February
    // passes in 2004 but not in 2003, and 24:00 is refused rather than carried to the next day.
    const Case cases[] = {
        {"2003", "2", "28", "", "2003-02-28 00:00"},
        {"2004", "02", "29", "23:59", "2004-02-29 23:59"},
        {"03", "12", "1", "6:5", "2003-12-01 06:05"},
        {"99", "12", "1", "", "1999-12-01 00:00"},
        {"2003", "2", "29", "", nullptr},
        {"2003", "13", "1", "", nullptr},
        {"2003", "0", "1", "", nullptr},
        {"2003", "1", "1", "24:00", nullptr},
        {"2003", "1", "1", "10:60", nullptr},
        {"2003", "1", "1", "ab", nullptr},
        {"二零", "1", "1", "", nullptr},
        {"2003", "-1", "1", "", nullptr},
    };
    for (const Case &c : cases) {
        const auto got = frmSearch::dateFromTexts(QString::fromUtf8(c.y), QString::fromUtf8(c.m),
                                                  QString::fromUtf8(c.d), QString::fromUtf8(c.t));
        if (c.expected) {
            // Checked with ASSERT because the next line reads the optional, which must hold a
            // value by then.
            ASSERT_TRUE(got.has_value()) << c.y << "-" << c.m << "-" << c.d << " " << c.t;
            EXPECT_EQ(*got, dt(c.expected));
        } else {
            EXPECT_FALSE(got.has_value()) << c.y << "-" << c.m << "-" << c.d << " " << c.t;
        }
    }
}

TEST_F(CoreSearchDialog, AskSearchDateSnapsTheConfirmedDateAndCancelKeepsIt)
{
    // Months begin on day 1 at 06:00 under these settings, as the snapped result below shows.
    const PeriodSettings settings{1, 2, 1, QTime(6, 0)};
    QDateTime date = dt("2003-12-17 10:20");
    // Cancelling must leave the caller's date untouched, not even snapped to the start of its
    // month.
    onModal<frmSearch>([](frmSearch *d) { d->cmdCancel->click(); });
    EXPECT_FALSE(AskSearchDate(ui, settings, QStringLiteral("跳转到:"), date, PeriodMonth));
    EXPECT_EQ(date, dt("2003-12-17 10:20"));

    QString prompt;
    // Starts as true so that the false expected later can only come from the handler having run.
    bool monthEnabled = true;
    onModal<frmSearch>([&](frmSearch *d) {
        prompt = d->famSearch->title();
        monthEnabled = d->txtSearch[1]->isEnabled();
        d->txtSearch[0]->setText(QStringLiteral("2004"));
        d->cmdOK->click();
    });
    // The two kinds do different work: the last one, PeriodYear, decides which boxes are enabled,
    // while PeriodMonth decides how the result is snapped.
    EXPECT_TRUE(AskSearchDate(ui, settings, QStringLiteral("跳转到:"), date, PeriodMonth, PeriodYear));
    EXPECT_EQ(prompt, QStringLiteral("跳转到:"));
    EXPECT_FALSE(monthEnabled);
    // Typing 2004 over the year turns 2003-12-17 10:20 into a date in December 2004, and snapping
    // to the start of that month gives 2004-12-01 06:00.
    EXPECT_EQ(date, dt("2003-12-01 06:00").addYears(1));
}

TEST_F(CoreSearchDialog, KeyNavigationIsHandedToTheEntryNavigator)
{
    frmSearch dialog(ui);
    QList<int> keys;
    // The key is passed by reference, and setting it to 0 tells the dialog that it has been dealt
    // with.
    dialog.keyNavigate = [&](QWidget *control, int &key) {
        keys.append(key);
        if (key == Qt::Key_Return && control == dialog.txtSearch[0])
            key = 0;
    };
    dialog.SearchDate = dt("2003-12-17 10:20");
    dialog.ShowInfo(PeriodRange);
    activate(&dialog);
    dialog.txtSearch[0]->setFocus();
    QTest::keyClick(dialog.txtSearch[0], Qt::Key_Return);
    // One press must reach the navigator exactly once; a second entry would mean the key was
    // handed on twice.
    EXPECT_EQ(keys, QList<int>{Qt::Key_Return});
    EXPECT_TRUE(dialog.isVisible());   // the handled Enter did not confirm the dialog
}

// --- frmDateRange and AskDateRange ---

class CoreDateRange : public CoreSettingsFixture
{
protected:
    ScriptedUserService ui;
};

TEST_F(CoreDateRange, ConfirmedRangeIsRememberedAndProposedNextTime)
{
    QDateTime start, end;
    QString caption;
    onModal<frmDateRange>([&](frmDateRange *d) {
        caption = d->windowTitle();
        d->txtDateStart->setText(QStringLiteral("2003-12-01 06:00"));
        d->txtDateEnd->setText(QStringLiteral("2003-11-01"));   // not compared with the start
        d->OKButton->click();
    });
    EXPECT_EQ(AskDateRange(ui, start, end, settings.get()), 1);
    EXPECT_EQ(caption, QStringLiteral("请设定时间范围"));
    EXPECT_EQ(start, dt("2003-12-01 06:00"));
    // A date typed without a time means midnight.
    EXPECT_EQ(end, dt("2003-11-01 00:00"));

    // The second dialog works from reopened settings instead of the object the first one wrote
    // through, so the range has to have been stored.
    const auto next = reopened();
    QString proposedStart, proposedEnd;
    onModal<frmDateRange>([&](frmDateRange *d) {
        proposedStart = d->txtDateStart->text();
        proposedEnd = d->txtDateEnd->text();
        d->CancelButton->click();
    });
    // An arbitrary date that differs from the remembered one, so that a cancelled dialog writing
    // its proposal back would be noticed.
    QDateTime s2 = dt("2000-01-01 00:00"), e2 = s2;
    EXPECT_EQ(AskDateRange(ui, s2, e2, next.get()), 0);
    EXPECT_EQ(proposedStart, QStringLiteral("2003-12-01 06:00"));
    // The end was typed without a time but is proposed with one, because the parsed date is
    // remembered and not the typed text.
    EXPECT_EQ(proposedEnd, QStringLiteral("2003-11-01 00:00"));
    EXPECT_EQ(s2, dt("2000-01-01 00:00"));
}

TEST_F(CoreDateRange, BadTextKeepsTheDialogOpenAndBadRememberedValueIsReported)
{
    QDateTime start, end;
    bool stillOpen = false;
    onModal<frmDateRange>([&](frmDateRange *d) {
        // There is no month 13. The refusal leaves the dialog open, which has to be read inside
        // the handler, before the cancel click closes it.
        d->txtDateStart->setText(QStringLiteral("2003-13-01"));
        d->OKButton->click();
        stillOpen = d->isVisible();
        d->CancelButton->click();
    });
    EXPECT_EQ(AskDateRange(ui, start, end, settings.get()), 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("请检查时间格式,当前格式不合法。"));
    // A refused range must not be remembered, or the next dialog would propose it.
    EXPECT_FALSE(settings->contains(RegistrySettings::settingsSection(), QStringLiteral("DefaultStart")));

    // No handler is set for the next call: an unreadable remembered date ends it with 0 and a
    // single warning, with no dialog to answer.
    settings->setSetting(QStringLiteral("DefaultStart"), QStringLiteral("not a date"));
    ui.clear();
    EXPECT_EQ(AskDateRange(ui, start, end, settings.get()), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
}

// On a German desktop the user types the range in the desktop's short form, day first with dots,
// with a two-digit or a whole year. The range is the one typed, and it is remembered in the
// program's own form, so the next dialog proposes it in a form every desktop reads alike.
TEST_F(CoreDateRange, ARangeTypedInAGermanDesktopsFormIsTheOneMeant)
{
    // The locale stays in force as long as this object lives, so it is made before the dialog and
    // kept until the end of the test.
    const kv::test::DesktopLocale german("de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany));
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 cannot be had on this machine";
    onModal<frmDateRange>([&](frmDateRange *d) {
        d->activateWindow();
        // The keys and clicks below go through the real focus handling, which needs an active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        for (QLineEdit *box : {d->txtDateStart, d->txtDateEnd}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, box == d->txtDateStart ? QStringLiteral("17.12.03 06:00") : QStringLiteral("31.12.2003"));
        }
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
        // Without this the modal call would never return after a refusal, and the test would hang
        // instead of failing.
        if (d->isVisible())   // refused: the user gives up
            QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    QDateTime start, end;
    EXPECT_EQ(AskDateRange(ui, start, end, settings.get()), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
    // "17.12.03 06:00" is read day first with 03 as 2003, and "31.12.2003" has no time and so ends
    // at midnight.
    EXPECT_EQ(start, dt("2003-12-17 06:00"));
    EXPECT_EQ(end, dt("2003-12-31 00:00"));
    // The stored form puts the year first and includes seconds, whatever form was typed.
    EXPECT_EQ(settings->setting(QStringLiteral("DefaultStart")), QStringLiteral("2003-12-17 06:00:00"));
    EXPECT_EQ(settings->setting(QStringLiteral("DefaultEnd")), QStringLiteral("2003-12-31 00:00:00"));
}

// The message names neither box, so the dialog hands the one at fault back, its text kept and
// selected to be typed over; the start is read first.
TEST_F(CoreDateRange, ARefusedDateIsHandedBackInItsBox)
{
    // The first case has a bad start, the second a good start and one stray letter in the end, and
    // the third two bad texts, where the start is the one reported.
    const struct
    {
        const char *start, *end;
        const char *atFault;
    } cases[] = {
        {"2003-13-01", "2003-12-31", "txtDateStart"},
        {"2003-12-01", "31.12.2003x", "txtDateEnd"},
        {"abc", "def", "txtDateStart"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.atFault);
        QString focused, selected, kept;
        onModal<frmDateRange>([&](frmDateRange *d) {
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            // The end box is filled last, so finding the focus in the start box afterwards shows
            // that the dialog moved it there.
            for (QLineEdit *box : {d->txtDateStart, d->txtDateEnd}) {
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, QString::fromLatin1(box == d->txtDateStart ? c.start : c.end));
            }
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
            // Focus and selection are read before the cancel click, because they are gone once the
            // dialog closes. Any widget other than a line edit leaves the three texts empty and
            // fails the checks.
            auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            focused = box ? box->objectName() : QString();
            selected = box ? box->selectedText() : QString();
            kept = box ? box->text() : QString();
            QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        });
        QDateTime start, end;
        ui.clear();
        EXPECT_EQ(AskDateRange(ui, start, end, settings.get()), 0);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("请检查时间格式,当前格式不合法。"));
        EXPECT_EQ(focused, QString::fromLatin1(c.atFault));
        // Equal texts mean that the whole content is selected; the next check compares it with
        // what was typed, so two empty strings cannot pass.
        EXPECT_EQ(kept, selected);
        EXPECT_EQ(kept, QString::fromLatin1(focused == QLatin1String("txtDateStart") ? c.start : c.end));
    }
}

// --- frmDayTip ---

using CoreDayTip = DayTipFixture;

TEST_F(CoreDayTip, ReadsTheTipsAndWrapsAround)
{
    // The blank line between the first two tips is dropped, but the space in front of the third
    // one belongs to its text and stays.
    frmDayTip dialog(nullptr, tipFile(toGbk(QStringLiteral("第一条\r\n\r\n第二条\r\n 第三条"))), settings.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("日积月累"));
    ASSERT_EQ(dialog.tips(), (QStringList{QStringLiteral("第一条"), QStringLiteral("第二条"), QStringLiteral(" 第三条")}));
    // Which tip comes first is left open. The number counts from 1, so it is one more than the
    // index into tips().
    EXPECT_GE(dialog.currentTip(), 1);
    EXPECT_EQ(dialog.lblTipText->text(), dialog.tips()[dialog.currentTip() - 1]);
    // The button for the next tip wraps around, so this ends at tip 1 from any starting point.
    while (dialog.currentTip() != 1)
        dialog.cmdButton[1]->click();
    // One step back from the first tip lands on the last, 1 to 3, and one step forward from there
    // returns to 1.
    dialog.cmdButton[0]->click();
    EXPECT_EQ(dialog.currentTip(), 3);
    EXPECT_EQ(dialog.lblTipText->text(), QStringLiteral(" 第三条"));
    dialog.cmdButton[1]->click();
    EXPECT_EQ(dialog.currentTip(), 1);
    EXPECT_EQ(dialog.lblTipText->text(), QStringLiteral("第一条"));
    // A random pick may repeat the current tip, so the range is checked over many clicks and not a
    // change of number.
    for (int i = 0; i < 20; ++i) {
        dialog.cmdButton[2]->click();
        EXPECT_GE(dialog.currentTip(), 1);
        EXPECT_LE(dialog.currentTip(), 3);
    }
    const char *captions[4] = {"上一条提示(&L)", "下一条提示(&N)", "任一条提示(&R)", "关闭(&C)"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("cmdButton_%1").arg(i))->text(),
                  QString::fromUtf8(captions[i]));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("您知道吗..."));
}

TEST_F(CoreDayTip, MissingFileShowsTheExplanationAndEmptyFileShowsNothing)
{
    frmDayTip missing(nullptr, tipDir.filePath(QStringLiteral("none.txt")), settings.get());
    // The explanation takes the place of the tips as a single entry, so the paging buttons have
    // one tip to turn to and keep showing it.
    ASSERT_EQ(missing.tips().size(), 1);
    EXPECT_EQ(missing.lblTipText->text(), frmDayTip::missingFileTip());
    EXPECT_TRUE(frmDayTip::missingFileTip().startsWith(QStringLiteral("日积月累参考文件 TIPOFDAY.TXT 没有被找到! \n\n    请向软件供应商索取该文件，或者自己动手创建名为 TIPOFDAY.TXT的文本文件")));
    // The fourth button is left out here and below, as it closes the window.
    for (int i = 0; i < 3; ++i) {
        missing.cmdButton[i]->click();
        EXPECT_EQ(missing.lblTipText->text(), frmDayTip::missingFileTip());
    }

    // Line ends alone hold no tip. The file exists, so the explanation does not appear either, and
    // the three buttons have to cope with a list of length zero.
    frmDayTip empty(nullptr, tipFile("\r\n\r\n"), settings.get());
    EXPECT_TRUE(empty.tips().isEmpty());
    EXPECT_TRUE(empty.lblTipText->text().isEmpty());
    for (int i = 0; i < 3; ++i)
        empty.cmdButton[i]->click();
    EXPECT_TRUE(empty.lblTipText->text().isEmpty());
}

// A tip file as people here write one: in the Chinese code page (the shipped file), with the
// characters only GB18030 holds, or saved as UTF-8 by a text editor, with or without the signature.
// Every tip comes out as written; paging through them with 下一条提示 shows each in turn.
TEST_F(CoreDayTip, TipsWrittenInTheCodePageOrInUtf8AreReadAsWritten)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // The second tip has characters outside the basic plane, which take four bytes in both
    // encodings. The spaces around the third would show any trimming.
    const QStringList written{QStringLiteral("按F3键可以继续查找"), QStringLiteral("𠮷野家的“货品”，单价：２５元😀"),
                              QStringLiteral("  前后有空格的提示 ")};
    const QString text = written.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The texts ending in a line break must not yield a fourth, empty tip, and the signature must
    // not end up in front of the first one.
    const Case cases[] = {
        {"GB18030", toGb18030(text)},
        {"UTF-8 without signature", text.toUtf8()},
        {"UTF-8 with signature", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-8 with line feeds alone", written.join(u'\n').toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // tipFile() writes to the same path each time, so the file of the previous case is
        // replaced before this dialog reads it.
        frmDayTip dialog(nullptr, tipFile(c.bytes), settings.get());
        // An ASSERT, since the loop below would never reach tip 3 with fewer tips.
        ASSERT_EQ(dialog.tips(), written);
        // Starting from the last tip, the next three clicks show tips 1, 2 and 3, in the order
        // they were written.
        while (dialog.currentTip() != 3)
            QTest::mouseClick(dialog.cmdButton[1], Qt::LeftButton);
        QStringList shown;
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(dialog.cmdButton[1], Qt::LeftButton);
            shown << dialog.lblTipText->text();
        }
        EXPECT_EQ(shown, written);
    }
}

TEST_F(CoreDayTip, TheStartUpChoiceIsStoredAtOnce)
{
    frmDayTip dialog(nullptr, tipFile("tip"), settings.get());
    EXPECT_TRUE(dialog.chkLoadTipsAtStartup->isChecked());   // missing means 1
    dialog.chkLoadTipsAtStartup->click();
    // Read back while the dialog is still open, so the click itself must have stored the choice
    // and not the closing.
    EXPECT_EQ(reopened()->setting(QStringLiteral("ShowTip")), QStringLiteral("0"));
    frmDayTip again(nullptr, tipFile("tip"), settings.get());
    // A window opened later takes up the stored "0" instead of the default.
    EXPECT_FALSE(again.chkLoadTipsAtStartup->isChecked());
    again.chkLoadTipsAtStartup->click();
    EXPECT_EQ(settings->setting(QStringLiteral("ShowTip")), QStringLiteral("1"));
}

// --- frmClassify and PickItems ---

class CoreListPicker : public ::testing::Test
{
protected:
    ScriptedUserService ui;
};

TEST_F(CoreListPicker, EmptyListReturnsAtOnceAndEmptyPiecesAreEntries)
{
    // No handler is set, so an empty list must return by itself without opening the dialog.
    EXPECT_EQ(PickItems(ui, QStringLiteral("选择"), QString(), QString(), false, false), QString());
    frmClassify dialog(ui);
    // "a;;b" splits into three entries, the middle one empty. With both flags false the plain list
    // is used and the arrows are disabled; the tests passing true twice use the tick list in
    // lstLists[1].
    dialog.ShowInfo(QStringLiteral("选择用于分类的列"), QStringLiteral("a;;b"), QStringLiteral("可选项目"), false, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择用于分类的列"));
    // The dialog adds the colon to the caption it is given.
    EXPECT_EQ(dialog.lblInfo->text(), QStringLiteral("可选项目:"));
    QListWidget *list = dialog.findChild<QListWidget *>(QStringLiteral("lstLists_0"));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QString());
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("cmdArrow_0"))->isEnabled());
}

TEST_F(CoreListPicker, TickedEntriesComeBackInListOrderAfterReordering)
{
    QString label;
    onModal<frmClassify>([&](frmClassify *d) {
        label = d->lblInfo->text();
        QListWidget *list = d->lstLists[1];
        list->item(2)->setCheckState(Qt::Checked);   // c
        list->item(0)->setCheckState(Qt::Checked);   // a
        // Moving c from row 2 up twice turns a, b, c into c, a, b. The ticks travel with their
        // entries, and the result follows the list and not the order of ticking.
        list->setCurrentRow(2);
        d->cmdArrow[0]->click();
        d->cmdArrow[0]->click();
        d->cmdCommand[0]->click();
    });
    // The entries come in separated by semicolons and go back joined with commas; b is not ticked
    // and is left out.
    EXPECT_EQ(PickItems(ui, QStringLiteral("顺序"), QStringLiteral("a;b;c"), QString(), true, true), QStringLiteral("c,a"));
    // An empty caption is replaced by the default one.
    EXPECT_EQ(label, QStringLiteral("可选项目:"));
}

TEST_F(CoreListPicker, MovingAnEntryTicksItAndTheEndsDoNothing)
{
    frmClassify dialog(ui);
    dialog.ShowInfo(QStringLiteral("t"), QStringLiteral("a;b;c"), QStringLiteral("l"), true, true);
    QListWidget *list = dialog.lstLists[1];
    list->setCurrentRow(0);
    // There is nowhere to go from either end, so the entry stays and the list does not wrap
    // around.
    dialog.cmdArrow[0]->click();   // up on the first
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("a"));
    list->setCurrentRow(2);
    dialog.cmdArrow[1]->click();   // down on the last
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("c"));
    list->setCurrentRow(0);
    // The list becomes b, a, c. The current row follows a to row 1, so another click would move
    // the same entry on.
    dialog.cmdArrow[1]->click();
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("a"));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list->currentRow(), 1);
    dialog.cmdCommand[0]->click();
    // Only a comes back: the refused move of c at the bottom did not tick it.
    EXPECT_EQ(dialog.sResults, QStringLiteral("a"));
}

TEST_F(CoreListPicker, ConfirmingNothingKeepsTheDialogAndCancelReturnsNothing)
{
    bool stillOpen = false;
    onModal<frmClassify>([&](frmClassify *d) {
        // Nothing is chosen yet, so confirming brings the message and leaves the dialog open for
        // another try.
        d->cmdCommand[0]->click();
        stillOpen = d->isVisible();
        // An entry is chosen before cancelling, which shows that the empty result comes from the
        // cancel and not from a missing choice.
        d->lstLists[0]->setCurrentRow(1);
        d->cmdCommand[1]->click();
    });
    EXPECT_EQ(PickItems(ui, QStringLiteral("t"), QStringLiteral("x;y"), QString(), false, false), QString());
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("请先选择项目."));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);

    // The same choice confirmed instead of cancelled returns the second entry.
    onModal<frmClassify>([&](frmClassify *d) {
        d->lstLists[0]->setCurrentRow(1);
        d->cmdCommand[0]->click();
    });
    EXPECT_EQ(PickItems(ui, QStringLiteral("t"), QStringLiteral("x;y"), QString(), false, false), QStringLiteral("y"));
}

} // namespace

TEST_F(CoreDayTip, TheShippedTipsAreReadOneALine)
{
    // The program's own tips file, in the Chinese code page with CR LF line ends.
    const QString path = QFINDTESTDATA("../../app/TIPOFDAY.TXT");
    // QFINDTESTDATA gives an empty path when it cannot find the file; the test stops here, before
    // the window could show the explanation instead.
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The bytes are checked first because the expected lines below are decoded as GBK and split at
    // CR LF.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The expected tips are worked out here apart from the dialog, with empty lines skipped as the
    // window skips them.
    const QStringList lines = fromGbk(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    frmDayTip shipped(nullptr, path, settings.get());
    EXPECT_GE(shipped.tips().size(), 20);
    EXPECT_EQ(shipped.tips(), lines);
    for (const QString &tip : shipped.tips()) {
        // A replacement character would mean bytes that could not be decoded, and a leftover CR a
        // line split at LF alone.
        EXPECT_FALSE(tip.contains(QChar::ReplacementCharacter)) << tip.toStdString();
        EXPECT_FALSE(tip.contains(QLatin1Char('\r'))) << tip.toStdString();
    }
    EXPECT_NE(shipped.lblTipText->text(), frmDayTip::missingFileTip());
    // The tip shown at the start may be any of them, so membership is checked rather than a fixed
    // text.
    EXPECT_TRUE(shipped.tips().contains(shipped.lblTipText->text()));
}

namespace {

// The list is given the keyboard focus as the dialog opens, which makes its first entry current
// without the user choosing it: an arrow clicked before any entry is chosen moves nothing, and 确定
// then finds nothing chosen.
TEST_F(CoreListPicker, AnArrowClickedBeforeAnyEntryIsChosenMovesNothing)
{
    // Up and down are tried separately, each with a new dialog, since the focus makes the first
    // entry current again every time.
    for (int arrow : {0, 1}) {
        SCOPED_TRACE(arrow);
        QStringList shown;
        bool stillOpen = false;
        onModal<frmClassify>([&](frmClassify *d) {
            activate(d);
            if (!QTest::qWaitForWindowActive(d))
                ADD_FAILURE() << "the list picker did not come up";
            QTest::mouseClick(d->cmdArrow[arrow], Qt::LeftButton);
            // A "+" marks a ticked entry, so one comparison covers both the order and the ticks;
            // an unwanted move of a would show as "a+".
            for (int i = 0; i < d->lstLists[1]->count(); ++i)
                shown << d->lstLists[1]->item(i)->text()
                             + (d->lstLists[1]->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QString());
            QTest::mouseClick(d->cmdCommand[0], Qt::LeftButton);
            stillOpen = d->isVisible();
            // The dialog is expected to stay open after the refused confirmation and has to be
            // cancelled for PickItems() to return.
            if (stillOpen)
                QTest::mouseClick(d->cmdCommand[1], Qt::LeftButton);
        });
        ui.clear();
        EXPECT_EQ(PickItems(ui, QStringLiteral("顺序"), QStringLiteral("a;b;c"), QString(), true, true), QString());
        EXPECT_EQ(shown, (QStringList{"a", "b", "c"}));
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("请先选择项目."));
    }
}

} // namespace
