// The small shared dialogs driven as a user drives them: typed into, confirmed with Enter, left with
// Esc, clicked and double-clicked.
#include "CoreSettingsFixture.h"
#include "DayTipFixture.h"
#include "PickerFixture.h"
#include "support/TempAccountSet.h"
#include "support/ui/DialogsDriver.h"

#include "core/RegistrySettings.h"
#include "core/frmClassify.h"
#include "core/frmDateRange.h"
#include "core/frmDayTip.h"
#include "core/frmSearch.h"
#include "core/WindowState.h"
#include "core/frmTrack.h"
#include "platform/ScriptedUserService.h"
#include "platform/TextUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

QDateTime dt(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The control that has the focus, else the dialog itself, so a key always reaches the dialog.
QWidget *focused()
{
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return QApplication::activeModalWidget();
}

// Types into whichever control has the focus, one key at a time, letting the dialog's own queued
// work (selecting a box's text on entry) run between keys as it does between a user's key strokes.
void typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = focused();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, QString(c));
        QApplication::processEvents();
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

// Presses Tab until the button has the focus, as a user walks a dialog to it; false when Tab never
// reaches it.
bool tabTo(QWidget *button)
{
    for (int i = 0; i < 20 && button && !button->hasFocus(); ++i)
        pressKey(Qt::Key_Tab);
    return button && button->hasFocus();
}

// --- the date dialog ---

class CoreSearchByKeys : public ::testing::Test
{
protected:
    ScriptedUserService ui;
    const PeriodSettings settings{1, 2, 1, QTime(0, 0)};
};

TEST_F(CoreSearchByKeys, TypingADateBoxByBoxAndEnterConfirmsIt)
{
    struct Case
    {
        const char *typed;   // what goes into the boxes, each filled box moving on by itself
        int timeStep;        // the main window's period kind: which boxes can be typed into
        int lPeriod;
        const char *expected;
    };
    const Case cases[] = {
        // a leap day, every box typed, the time kept
        {"2004229" "06:30", PeriodRange, PeriodRange, "2004-02-29 06:30"},
        // the last day of the year snaps to its month's start
        {"20031231" "23:59", PeriodRange, PeriodMonth, "2003-12-01 00:00"},
        // a day view: the time box is shut; the week of a Sunday begins on the Monday before
        {"2003" "12" "14", PeriodDay, PeriodWeek, "2003-12-08 00:00"},
        // a month view: day and time stay as shown, the month's start is taken
        {"2005" "2", PeriodMonth, PeriodMonth, "2005-02-01 00:00"},
        // a year view: only the year is typed
        {"2000", PeriodYear, PeriodYear, "2000-01-01 00:00"},
    };
    for (const Case &c : cases) {
        QDateTime date = dt("2003-12-17 10:20");
        bool yearFocusedAndSelected = false;
        onModal<frmSearch>([&](frmSearch *d) {
            QApplication::processEvents();
            yearFocusedAndSelected = d->txtSearch[0]->hasFocus() && d->txtSearch[0]->selectedText() == QStringLiteral("2003");
            typeKeys(QString::fromLatin1(c.typed));
            pressKey(Qt::Key_Return);
        });
        EXPECT_TRUE(AskSearchDate(ui, settings, QStringLiteral("请输入检索日期"), date, c.lPeriod, c.timeStep)) << c.typed;
        EXPECT_TRUE(yearFocusedAndSelected) << c.typed;
        EXPECT_EQ(date, dt(c.expected)) << c.typed;
        EXPECT_TRUE(ui.messages.isEmpty()) << c.typed << ": " << ui.lastMessage().toStdString();
    }
}

TEST_F(CoreSearchByKeys, AYearOfTwoDigitsIsCompletedAndAOneDigitMonthWaitsForTab)
{
    QDateTime date = dt("2003-12-17 10:20");
    onModal<frmSearch>([&](frmSearch *d) {
        QApplication::processEvents();
        typeKeys(QStringLiteral("04"));
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(d->txtSearch[1]->hasFocus());
        typeKeys(QStringLiteral("1"));   // 1 may take a second digit
        EXPECT_TRUE(d->txtSearch[1]->hasFocus());
        pressKey(Qt::Key_Tab);
        typeKeys(QStringLiteral("31"));
        pressKey(Qt::Key_Return);
    });
    EXPECT_TRUE(AskSearchDate(ui, settings, QStringLiteral("请输入检索日期"), date, PeriodDay, PeriodDay));
    EXPECT_EQ(date, dt("2004-01-31 00:00"));
}

TEST_F(CoreSearchByKeys, AnImpossibleDateKeepsTheDialogAndEscLeavesTheDateAsItWas)
{
    struct Case { const char *typed; const char *message; };
    const Case cases[] = {
        {"2003229", "指定日期不合法,请重新输入!"},   // no leap day in 2003
        {"2100229", "指定日期不合法,请重新输入!"},   // nor in 2100
        {"2003431", "指定日期不合法,请重新输入!"},   // April has 30 days
        {"200313", "指定日期不合法,请重新输入!"},    // month 13 ("1" waits, "3" fills the box)
    };
    for (const Case &c : cases) {
        ui.clear();
        QDateTime date = dt("2003-12-17 10:20");
        bool openAfterEnter = false, yearFocused = false;
        onModal<frmSearch>([&](frmSearch *d) {
            QApplication::processEvents();
            typeKeys(QString::fromLatin1(c.typed));
            d->cmdOK->setFocus();
            pressKey(Qt::Key_Return);
            openAfterEnter = d->isVisible();
            yearFocused = d->txtSearch[0]->hasFocus();
            pressKey(Qt::Key_Escape);
        });
        EXPECT_FALSE(AskSearchDate(ui, settings, QStringLiteral("请输入检索日期"), date, PeriodRange, PeriodRange)) << c.typed;
        EXPECT_EQ(date, dt("2003-12-17 10:20")) << c.typed;
        EXPECT_TRUE(openAfterEnter) << c.typed;
        EXPECT_TRUE(yearFocused) << c.typed;
        ASSERT_EQ(ui.messages.size(), 1) << c.typed;
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.message)) << c.typed;
    }
}

TEST_F(CoreSearchByKeys, AnEmptiedBoxAsksForTheWholeDateAndFocusesThatBox)
{
    QDateTime date = dt("2003-12-17 10:20");
    bool monthFocused = false;
    onModal<frmSearch>([&](frmSearch *d) {
        QApplication::processEvents();
        pressKey(Qt::Key_Tab);   // into the month box, its text selected
        pressKey(Qt::Key_Delete);
        pressKey(Qt::Key_Return);
        monthFocused = d->txtSearch[1]->hasFocus();
        typeKeys(QStringLiteral("6"));   // moves on to the day box
        pressKey(Qt::Key_Return);
    });
    EXPECT_TRUE(AskSearchDate(ui, settings, QStringLiteral("请输入检索日期"), date, PeriodRange, PeriodRange));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("请输入完整的日期"));
    EXPECT_TRUE(monthFocused);
    EXPECT_EQ(date, dt("2003-06-17 10:20"));
}

// --- the record picker ---

class CorePickerByKeys : public PickerFixture
{
protected:
    void SetUp() override
    {
        PickerFixture::SetUp();
        for (const char *code : {"A1", "A2", "B1", "C7"})
            database().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES(?, '配件', ?, ?)"),
                            {QString::fromLatin1(code), QStringLiteral("名称") + QString::fromLatin1(code),
                             QString::fromLatin1(code)});
    }
    qint64 idOf(const QString &code)
    {
        return database().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码=?"), {code}).toLongLong();
    }
    TrackServices services() { return TrackServices{database(), ui, settings.get(), false, {}}; }
    // Clicks a cell of the picker's grid, as the user chooses where a search starts.
    static void clickCell(frmTrack *d, int row, int column)
    {
        QTableView *grid = d->dbgTrack;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
    }
};

TEST_F(CorePickerByKeys, TypingNarrowsAndEnterTakesTheFirstRow)
{
    QString counter;
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        d->txtTrack->setFocus();
        d->txtTrack->selectAll();
        typeKeys(QStringLiteral("b"));
        counter = d->lblInfo[2]->text();
        pressKey(Qt::Key_Return);
    });
    qint32 lID = -1;
    EXPECT_EQ(TrackLookup(services(), QStringLiteral("A"), lID, 0), QStringLiteral("B1"));
    EXPECT_EQ(lID, idOf(QStringLiteral("B1")));
    EXPECT_EQ(counter, QStringLiteral("1/1"));
}

TEST_F(CorePickerByKeys, ATextThatMatchesNothingShowsNoRowsAndEnterTakesNothing)
{
    QString counter;
    int rows = -1;
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        rows = d->dbgTrack->model()->rowCount();
        counter = d->lblInfo[2]->text();
        pressKey(Qt::Key_Return);
    });
    qint32 lID = 12;
    EXPECT_EQ(TrackLookup(services(), QStringLiteral("ZZ"), lID, 0), QString());
    EXPECT_EQ(lID, 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(counter, QStringLiteral("0/0"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CorePickerByKeys, EscClosesWithoutAChoiceAndADoubleClickTakesThatRow)
{
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        pressKey(Qt::Key_Escape);
    });
    qint32 lID = 5;
    EXPECT_EQ(TrackLookup(services(), QString(), lID, 0), QString());
    EXPECT_EQ(lID, 0);

    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        QTableView *grid = d->dbgTrack;
        const QRect cell = grid->visualRect(grid->model()->index(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(TrackLookup(services(), QString(), lID, 0), QStringLiteral("B1"));
    EXPECT_EQ(lID, idOf(QStringLiteral("B1")));
}

TEST_F(CorePickerByKeys, TheMatchModeChosenByKeyQueriesAgainAndAnOddStoredModeFallsBack)
{
    settings->setSetting(QStringLiteral("MatchMode"), QStringLiteral("abc"));
    int modeAtOpening = -1;
    QStringList shown;
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        modeAtOpening = d->cboMatchMode->currentIndex();
        d->cboMatchMode->setFocus();
        pressKey(Qt::Key_Up);   // 1-右端匹配
        for (int r = 0; r < d->dbgTrack->model()->rowCount(); ++r)
            shown << d->dbgTrack->model()->index(r, 0).data().toString();
        pressKey(Qt::Key_Escape);
    });
    qint32 lID = 0;
    TrackLookup(services(), QStringLiteral("1"), lID, 0);
    EXPECT_EQ(modeAtOpening, 2);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A1"), QStringLiteral("B1")}));
    EXPECT_EQ(settings->setting(QStringLiteral("MatchMode")), QStringLiteral("1"));
}

TEST_F(CorePickerByKeys, FindMovesToTheRowWhoseColumnMatchesAndInsertTakesIt)
{
    bool findEnabled = false;
    QString counter;
    ui.answerInput(QStringLiteral("名称C*"));
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        findEnabled = d->cmdSearch->isEnabled();
        clickCell(d, 0, 2);
        QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
        QApplication::processEvents();
        counter = d->lblInfo[2]->text();
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    });
    qint32 lID = 0;
    const QString code = TrackLookup(services(), QString(), lID, 0);
    EXPECT_TRUE(findEnabled);
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(code, QStringLiteral("C7"));
    EXPECT_EQ(lID, idOf(QStringLiteral("C7")));
    EXPECT_EQ(counter, QStringLiteral("4/4"));
}

// 查找 with a text that no row holds, from a row below the first: the user is told it was not found
// and stays on the row chosen, instead of being asked again and again to start from the beginning.
TEST_F(CorePickerByKeys, FindingATextNoRowHoldsSaysSoAndKeepsTheRow)
{
    QString counter;
    ui.answerInput(QStringLiteral("Z*"));
    ui.answer(MsgAnswer::No);   // should the start-again question come
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        clickCell(d, 2, 0);
        QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
        QApplication::processEvents();
        counter = d->lblInfo[2]->text();
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    });
    qint32 lID = 0;
    const QString code = TrackLookup(services(), QString(), lID, 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("对不起!找不到匹配的记录!\n[Z*]"));
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Information);
    EXPECT_EQ(counter, QStringLiteral("3/4"));
    EXPECT_EQ(code, QStringLiteral("B1"));
}

TEST_F(CorePickerByKeys, F3FindsTheNextRowAndOffersToStartAgainAtTheEnd)
{
    QStringList visited;
    ui.answerInput(QStringLiteral("a*"));
    ui.answer(MsgAnswer::Yes);   // start again from the beginning
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        const auto current = [d] { return d->dbgTrack->currentIndex().siblingAtColumn(0).data().toString(); };
        clickCell(d, 3, 0);
        QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
        visited << current();
        for (int i = 0; i < 2; ++i) {
            pressKey(Qt::Key_F3);
            visited << current();
        }
        pressKey(Qt::Key_Escape);
    });
    qint32 lID = 0;
    TrackLookup(services(), QString(), lID, 0);
    EXPECT_EQ(visited, (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A1")}));
    EXPECT_EQ(ui.prompts.size(), 1);   // F3 asks for no text
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!找不到匹配的记录!从开始处重新查找吗?"));
}

// F3 acts with whatever modifier is held, as a key press of F3 does: with Ctrl it finds backwards,
// with Shift forwards; F5 with a modifier queries again.
TEST_F(CorePickerByKeys, F3WithCtrlHeldFindsBackwardsAndWithShiftForwards)
{
    QStringList visited;
    int rowsAfterRefresh = -1;
    ui.answerInput(QStringLiteral("a?"));   // not the text of a search before: a fresh one
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        const auto current = [d] { return d->dbgTrack->currentIndex().siblingAtColumn(0).data().toString(); };
        QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
        visited << current();
        pressKey(Qt::Key_F3, Qt::ShiftModifier);
        visited << current();
        pressKey(Qt::Key_F3, Qt::ControlModifier);
        visited << current();
        // from the grid and from the search box as well
        d->dbgTrack->setFocus();
        pressKey(Qt::Key_F3);
        visited << current();
        d->txtTrack->setFocus();
        pressKey(Qt::Key_F3, Qt::ControlModifier);
        visited << current();
        database().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES('A3', '配件', 'A3', 'A3')"));
        pressKey(Qt::Key_F5, Qt::ControlModifier);
        rowsAfterRefresh = d->dbgTrack->model()->rowCount();
        pressKey(Qt::Key_Escape);
    });
    qint32 lID = 0;
    TrackLookup(services(), QString(), lID, 0);
    EXPECT_EQ(visited, (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A1"), QStringLiteral("A2"),
                                    QStringLiteral("A1")}));
    EXPECT_EQ(ui.prompts.size(), 1);   // F3 asks for no text, whatever the modifier
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rowsAfterRefresh, 5);
}

TEST_F(CorePickerByKeys, StoredColumnWidthsOpenThePickerAndAResizedColumnIsStoredOnClosing)
{
    // 名称 stored with a width that is no number (read as 0, written back as the least width); 单位 is
    // no column of the goods picker and stays where it was.
    settings->setSetting(QStringLiteral("TrackGrid"), QStringLiteral("单位=700;货品编码=3000;名称=abc"));
    QList<int> widths;
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        QHeaderView *header = d->dbgTrack->horizontalHeader();
        for (int c = 0; c < 3; ++c)
            widths << header->sectionSize(c);
        header->resizeSection(1, 150);   // the user drags the 类别 column wider
        pressKey(Qt::Key_Escape);
    });
    qint32 lID = 0;
    TrackLookup(services(), QString(), lID, 0);
    const double tpp = twipsPerPixel(96);
    EXPECT_EQ(widths, (QList<int>{qRound(3000 / tpp), qRound(1200 / tpp), 0}));
    EXPECT_EQ(settings->setting(QStringLiteral("TrackGrid")),
              QStringLiteral("单位=700;货品编码=3000;名称=50;类别=%1;型号=1200;套件=1200").arg(qRound(150 * tpp)));
}

TEST_F(CorePickerByKeys, TheGeneralKindSearchesAnyTableByItsKeyAndReturnsItsID)
{
    database().createTable(QStringLiteral("项目表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                   FieldDef::text(QStringLiteral("项目"), 20),
                                                   FieldDef::of(QStringLiteral("金额"), FieldType::Currency)});
    for (const char *item : {"运费", "装卸费", "运杂费"})
        database().exec(QStringLiteral("INSERT INTO 项目表(项目, 金额) VALUES(?, 1.5)"), {QString::fromUtf8(item)});
    QString title;
    QStringList headers, shown;
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        title = d->windowTitle();
        QAbstractItemModel *m = d->dbgTrack->model();
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 1).data().toString();
        d->dbgTrack->setFocus();
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
    });
    qint32 lID = 0;
    const QString picked = TrackLookup(services(), QStringLiteral("运"), lID, 9, QStringLiteral("项目表"),
                                       QStringLiteral("项目"));
    EXPECT_EQ(title, QStringLiteral("辅助项目选择"));
    EXPECT_EQ(headers, (QStringList{QStringLiteral("ID"), QStringLiteral("项目"), QStringLiteral("金额")}));
    ASSERT_EQ(shown.size(), 2);   // 装卸费 has no 运 in it
    EXPECT_EQ(picked, shown[1]);
    EXPECT_EQ(lID, database().scalar(QStringLiteral("SELECT ID FROM 项目表 WHERE 项目=?"), {picked}).toLongLong());
}

// An amount sought as the grids show it, with thousands separators, decimals or the currency sign,
// is that amount, as wherever an amount is typed: read by its leading number alone, "1,200.00" went
// to the row holding 1 and "0.00" was refused as no number.
TEST_F(CorePickerByKeys, AnAmountSoughtAsTheGridsShowItFindsThatAmount)
{
    database().createTable(QStringLiteral("费用表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                   FieldDef::text(QStringLiteral("项目"), 20),
                                                   FieldDef::of(QStringLiteral("金额"), FieldType::Currency)});
    const QList<QPair<QString, double>> rows{{QStringLiteral("a运费"), 1}, {QStringLiteral("b装卸费"), 1200},
                                             {QStringLiteral("c杂费"), 1200.5}, {QStringLiteral("d其他"), 35},
                                             {QStringLiteral("e免费"), 0}};
    for (const auto &[item, amount] : rows)
        database().exec(QStringLiteral("INSERT INTO 费用表(项目, 金额) VALUES(?, ?)"), {item, amount});
    struct Case
    {
        const char *typed;
        const char *found;
    };
    const Case cases[] = {
        {"1,200.00", "b装卸费"}, {"￥1,200.50", "c杂费"}, {"1200", "b装卸费"}, {" 35 ", "d其他"},
        {"0.00", "e免费"}, {"-1,200", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        ui.answerInput(QString::fromUtf8(c.typed));
        onModal<frmTrack>([&](frmTrack *d) {
            activate(d);
            clickCell(d, 0, 2);   // 金额 of the first row
            QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
            QApplication::processEvents();
            if (*c.found)
                QTest::mouseClick(d->OKButton, Qt::LeftButton);
            else
                pressKey(Qt::Key_Escape);
        });
        qint32 lID = 0;
        EXPECT_EQ(TrackLookup(services(), QString(), lID, 9, QStringLiteral("费用表"), QStringLiteral("项目")),
                  QString::fromUtf8(c.found));
        if (*c.found) {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        } else {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!找不到匹配的记录!\n[-1,200]"));
        }
    }
}

// Another workstation renames or deletes the row the user takes while the picker shows it: a renamed
// row hands back the key it holds now, not the one shown, and a deleted one is not taken at all.
TEST_F(CorePickerByKeys, ARowChangedElsewhereWhileThePickerIsOpenIsTakenAsItIsNow)
{
    struct Case
    {
        const char *name;
        const char *change;      // made on another workstation after the picker opened
        const char *result;      // the key handed back
        bool taken;              // the window closed with the row's ID
    };
    const Case cases[] = {
        {"renamed", "UPDATE 货品信息表 SET 货品编码='B1X' WHERE 货品编码='B1'", "B1X", true},
        {"deleted", "DELETE FROM 货品信息表 WHERE 货品编码='B1'", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        database().exec(QStringLiteral("DELETE FROM 货品信息表 WHERE 货品编码 IN ('B1', 'B1X')"));
        database().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES('B1', '配件', '名称B1', 'B1')"));
        const qint64 b1 = idOf(QStringLiteral("B1"));
        bool openAfterEnter = false;
        QStringList shownAfterEnter;
        onModal<frmTrack>([&](frmTrack *d) {
            activate(d);
            clickCell(d, 2, 0);   // B1
            OpenOptions options;
            options.password = kTestPassword;
            Database::open(path, options)->exec(QString::fromUtf8(c.change));
            pressKey(Qt::Key_Return);
            openAfterEnter = d->isVisible();
            if (!openAfterEnter)
                return;
            for (int r = 0; r < d->dbgTrack->model()->rowCount(); ++r)
                shownAfterEnter << d->dbgTrack->model()->index(r, 0).data().toString();
            pressKey(Qt::Key_Escape);
        });
        qint32 lID = -1;
        EXPECT_EQ(TrackLookup(services(), QString(), lID, 0), QString::fromUtf8(c.result));
        EXPECT_EQ(lID, c.taken ? b1 : 0);
        EXPECT_EQ(openAfterEnter, !c.taken);
        if (c.taken) {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            continue;
        }
        // The user is told, and sees the rows as they are now.
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("记录已被删除。"));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        EXPECT_EQ(shownAfterEnter, (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("C7")}));
    }
}

// Tab walks the picker's controls in the order of the window and leaves the grid for the next one,
// as Shift+Tab walks back: Tab in the grid went from cell to cell, so the controls below it were out
// of reach of the keyboard.
TEST_F(CorePickerByKeys, TabWalksEveryControlAndLeavesTheGrid)
{
    const QStringList order = {QStringLiteral("txtTrack"),  QStringLiteral("cmdClear"),   QStringLiteral("chkTrack"),
                               QStringLiteral("dbgTrack"),  QStringLiteral("cboMatchMode"), QStringLiteral("cmdRefresh"),
                               QStringLiteral("cmdSearch"), QStringLiteral("OKButton"),   QStringLiteral("CancelButton")};
    QStringList forward, backward;
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    onModal<frmTrack>([&](frmTrack *d) {
        activate(d);
        d->txtTrack->setFocus();
        forward << focusName();
        for (int i = 1; i < order.size(); ++i) {
            pressKey(Qt::Key_Tab);
            forward << focusName();
        }
        for (int i = 1; i < order.size(); ++i) {
            pressKey(Qt::Key_Tab, Qt::ShiftModifier);
            backward.prepend(focusName());
        }
        pressKey(Qt::Key_Escape);
    });
    qint32 lID = -1;
    EXPECT_EQ(TrackLookup(services(), QString(), lID, 0), QString());
    EXPECT_EQ(forward, order);
    EXPECT_EQ(backward, order.mid(0, order.size() - 1));
}

// Enter on a button the user tabbed to presses that button, not 插入: 关闭 closes without a choice and
// 全部 lists every row with the window left open.
TEST_F(CorePickerByKeys, EnterOnAButtonReachedByTabPressesThatButton)
{
    struct Case
    {
        const char *button;
        bool stayOpen;    // the window is still open after Enter
        int rowsAfter;    // rows shown after Enter, while the window is open
    };
    const Case cases[] = {
        {"CancelButton", false, -1},
        {"cmdClear", true, 4},   // every row, the search text emptied
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        bool reached = false;
        bool open = false;
        int rows = -1;
        QString text;
        onModal<frmTrack>([&](frmTrack *d) {
            activate(d);
            d->txtTrack->setFocus();
            reached = tabTo(d->findChild<QPushButton *>(QString::fromLatin1(c.button)));
            pressKey(Qt::Key_Return);
            open = d->isVisible();
            if (!open)
                return;
            rows = d->dbgTrack->model()->rowCount();
            text = d->txtTrack->text();
            pressKey(Qt::Key_Escape);
        });
        qint32 lID = -1;
        EXPECT_EQ(TrackLookup(services(), QStringLiteral("A"), lID, 0), QString());
        EXPECT_EQ(lID, 0);
        EXPECT_TRUE(reached);
        EXPECT_EQ(open, c.stayOpen);
        if (c.stayOpen) {
            EXPECT_EQ(rows, c.rowsAfter);
            EXPECT_EQ(text, QString());
        }
    }
}

// --- the list picker ---

class CoreListByKeys : public ::testing::Test
{
protected:
    ScriptedUserService ui;
};

TEST_F(CoreListByKeys, ArrowKeysChooseAndEnterConfirms)
{
    onModal<frmClassify>([&](frmClassify *d) {
        activate(d);
        d->lstLists[0]->setFocus();
        d->lstLists[0]->setCurrentRow(0);
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
    });
    EXPECT_EQ(PickItems(ui, QStringLiteral("选择用于分类的列"), QStringLiteral("类别;名称;型号"), QString(), false, false),
              QStringLiteral("名称"));
}

TEST_F(CoreListByKeys, SpaceTicksEntriesAndEnterReturnsThemInListOrder)
{
    onModal<frmClassify>([&](frmClassify *d) {
        activate(d);
        d->lstLists[1]->setFocus();
        d->lstLists[1]->setCurrentRow(2);
        pressKey(Qt::Key_Space);   // c
        pressKey(Qt::Key_Up);
        pressKey(Qt::Key_Up);
        pressKey(Qt::Key_Space);   // a
        pressKey(Qt::Key_Return);
    });
    EXPECT_EQ(PickItems(ui, QStringLiteral("t"), QStringLiteral("a;b;c"), QString(), true, false), QStringLiteral("a,c"));
}

TEST_F(CoreListByKeys, EscAndTheFrameReturnNothing)
{
    onModal<frmClassify>([&](frmClassify *d) {
        activate(d);
        d->lstLists[0]->setCurrentRow(0);
        pressKey(Qt::Key_Escape);
    });
    EXPECT_EQ(PickItems(ui, QStringLiteral("t"), QStringLiteral("x;y"), QString(), false, false), QString());
    onModal<frmClassify>([&](frmClassify *d) {
        activate(d);
        d->lstLists[0]->setCurrentRow(0);
        d->close();
    });
    EXPECT_EQ(PickItems(ui, QStringLiteral("t"), QStringLiteral("x;y"), QString(), false, false), QString());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// --- the tip window ---

using CoreTipByKeys = DayTipFixture;

TEST_F(CoreTipByKeys, EnterShowsTheNextTipAndTheStartUpChoiceIsClearedByAClick)
{
    frmDayTip dialog(nullptr, tipFile(toGbk(QStringLiteral("一\r\n二\r\n三\r\n"))), settings.get());
    activate(&dialog);
    const int first = dialog.currentTip();
    dialog.cmdButton[1]->setFocus();
    pressKey(Qt::Key_Return);
    EXPECT_EQ(dialog.currentTip(), first % 3 + 1);
    EXPECT_TRUE(dialog.isVisible());
    // on the box itself: the control is wider than its box and caption
    QTest::mouseClick(dialog.chkLoadTipsAtStartup, Qt::LeftButton, {},
                      QPoint(6, dialog.chkLoadTipsAtStartup->height() / 2));
    EXPECT_FALSE(dialog.chkLoadTipsAtStartup->isChecked());
    EXPECT_EQ(reopened()->setting(QStringLiteral("ShowTip")), QStringLiteral("0"));
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

// --- Enter on the cancelling button ---

class CoreCancelByKeys : public DayTipFixture
{
protected:
    ScriptedUserService ui;
};

// Tabbing to the button that cancels and pressing Enter cancels: the default button does not run and
// take the choice, the date or the range the user meant to drop.
TEST_F(CoreCancelByKeys, EnterOnTheCancellingButtonReachedByTabCancels)
{
    struct Outcome
    {
        bool reached = false;     // Tab brought the focus to the button
        bool cancelled = false;   // the dialog closed and nothing was taken
    };
    struct Case
    {
        const char *dialog;
        std::function<Outcome()> run;
    };
    const Case cases[] = {
        {"list picker",
         [&] {
             Outcome o;
             onModal<frmClassify>([&](frmClassify *d) {
                 activate(d);
                 d->lstLists[0]->setFocus();
                 d->lstLists[0]->setCurrentRow(1);
                 o.reached = tabTo(d->cmdCommand[1]);
                 pressKey(Qt::Key_Return);
             });
             o.cancelled = PickItems(ui, QStringLiteral("t"), QStringLiteral("类别;名称;型号"), QString(), false, false)
                               .isEmpty();
             return o;
         }},
        {"date dialog",
         [&] {
             Outcome o;
             const QDateTime given = dt("2003-12-17 10:20");
             QDateTime date = given;
             onModal<frmSearch>([&](frmSearch *d) {
                 QApplication::processEvents();
                 typeKeys(QStringLiteral("2001"));
                 o.reached = tabTo(d->cmdCancel);
                 pressKey(Qt::Key_Return);
             });
             const bool confirmed = AskSearchDate(ui, PeriodSettings{1, 2, 1, QTime(0, 0)}, QStringLiteral("日期"),
                                                  date, PeriodDay, PeriodRange);
             o.cancelled = !confirmed && date == given;
             return o;
         }},
        {"date range",
         [&] {
             Outcome o;
             onModal<frmDateRange>([&](frmDateRange *d) {
                 activate(d);
                 d->txtDateStart->setFocus();
                 d->txtDateStart->selectAll();
                 typeKeys(QStringLiteral("2003-12-01"));
                 o.reached = tabTo(d->CancelButton);
                 pressKey(Qt::Key_Return);
             });
             QDateTime start, end;
             o.cancelled = AskDateRange(ui, start, end, settings.get()) == 0
                           && !settings->contains(RegistrySettings::settingsSection(), QStringLiteral("DefaultStart"));
             return o;
         }},
        {"tip window",
         [&] {
             Outcome o;
             frmDayTip dialog(nullptr, tipFile(toGbk(QStringLiteral("一\r\n二\r\n三\r\n"))), settings.get());
             activate(&dialog);
             const int first = dialog.currentTip();
             pressKey(Qt::Key_Return);   // as it opens, Enter shows the next tip
             EXPECT_EQ(dialog.currentTip(), first % 3 + 1);
             const int shown = dialog.currentTip();
             o.reached = tabTo(dialog.cmdButton[3]);
             pressKey(Qt::Key_Return);
             o.cancelled = !dialog.isVisible() && dialog.currentTip() == shown;
             return o;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        ui.clear();
        const Outcome o = c.run();
        EXPECT_TRUE(o.reached);
        EXPECT_TRUE(o.cancelled);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
}

} // namespace
