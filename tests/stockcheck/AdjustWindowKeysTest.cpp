// The goods data adjustment window by the keyboard alone: Tab walks the right-hand column top to
// bottom, and Esc closes the window without writing an amount still being typed, while leaving the box
// by Tab writes it as leaving it by a click does.
#include "StockcheckFixture.h"

#include "core/frmTrack.h"
#include "stockcheck/frmModify.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace kv::test {
namespace {

class AdjustWindowKeys : public StockcheckFixture
{
public:
    void SetUp() override
    {
        StockcheckFixture::SetUp();
        registerVerifyWindows(*ws);
        id = goods(QStringLiteral("A01"), 2.5, 75);
        stock(id, QStringLiteral("A"), 30);
    }
    // Opens the window through its service on A01 and runs act while it is shown; the window is
    // closed by 关闭 afterwards when act left it open.
    void withWindow(const std::function<void(frmModify &)> &act)
    {
        bool seen = false;
        whenModal<frmModify>([&](frmModify &w) {
            seen = true;
            activate(&w);
            act(w);
            if (w.isVisible())
                QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        ws->services().get<ShowModify>()(QStringLiteral("A01"), -1, -1, true);
        EXPECT_TRUE(seen);
    }
    QStringList amounts()
    {
        return {db().scalar(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {id}).toString(),
                db().scalar(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {id}).toString()};
    }
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    qint64 id = 0;
};

TEST_F(AdjustWindowKeys, EscapeClosesWithoutWritingTheAmountBeingTypedWhileTabWritesIt)
{
    struct Case
    {
        int box;
        Qt::Key leaveBy;
        QStringList stored;   // 平均单价, 库存总额 afterwards
    } const cases[] = {
        {0, Qt::Key_Escape, {QStringLiteral("2.5"), QStringLiteral("75")}},
        {1, Qt::Key_Escape, {QStringLiteral("2.5"), QStringLiteral("75")}},
        {0, Qt::Key_Tab, {QStringLiteral("9"), QStringLiteral("75")}},
        {1, Qt::Key_Tab, {QStringLiteral("2.5"), QStringLiteral("9")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << " left by " << (c.leaveBy == Qt::Key_Tab ? "Tab" : "Esc"));
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=2.5, 库存总额=75 WHERE ID=?"), {id});
        bool closed = false;
        withWindow([&](frmModify &w) {
            typeInto(w.txtSummary[c.box], QStringLiteral("9"));
            QTest::keyClick(w.txtSummary[c.box], c.leaveBy);
            QApplication::processEvents();
            closed = !w.isVisible();
        });
        EXPECT_EQ(closed, c.leaveBy == Qt::Key_Escape);
        EXPECT_EQ(amounts(), c.stored);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ui.clear();
    }
}

// Esc is a way out and no more: a stored amount typed and left before stays stored.
TEST_F(AdjustWindowKeys, EscapeKeepsAnAmountAlreadyLeft)
{
    withWindow([&](frmModify &w) {
        typeInto(w.txtSummary[0], QStringLiteral("3"));
        QTest::keyClick(w.txtSummary[0], Qt::Key_Tab);
        typeInto(w.txtSummary[1], QStringLiteral("90"));
        QTest::keyClick(w.txtSummary[1], Qt::Key_Escape);
    });
    EXPECT_EQ(amounts(), (QStringList{QStringLiteral("3"), QStringLiteral("75")}));
}

// Text that is no amount is refused when Tab leaves its box: the box shows the amount it held and
// has the focus again, so the amount can be typed once more and stored.
TEST_F(AdjustWindowKeys, TheFocusReturnsToABoxWhoseTextIsNoAmount)
{
    for (int box : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "box " << box);
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=2.5, 库存总额=75 WHERE ID=?"), {id});
        withWindow([&](frmModify &w) {
            const QString held = w.txtSummary[box]->text();
            typeInto(w.txtSummary[box], QStringLiteral("abc"));
            QTest::keyClick(w.txtSummary[box], Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!请输入正确的金额!"));
            EXPECT_EQ(w.txtSummary[box]->text(), held);
            EXPECT_EQ(QApplication::focusWidget(), w.txtSummary[box]);
            EXPECT_EQ(amounts(), (QStringList{QStringLiteral("2.5"), QStringLiteral("75")}));

            w.txtSummary[box]->selectAll();
            QTest::keyClicks(w.txtSummary[box], QStringLiteral("8"));
            QTest::keyClick(w.txtSummary[box], Qt::Key_Tab);
            QApplication::processEvents();
        });
        EXPECT_EQ(amounts(), box == 0 ? (QStringList{QStringLiteral("8"), QStringLiteral("75")})
                                      : (QStringList{QStringLiteral("2.5"), QStringLiteral("8")}));
        ui.clear();
    }
}

// The picker button (its access key Alt+?, or F3 as its tip says) looks the goods up from the code box's text: a code chosen
// there goes into the box and is shown; cancelled, the box keeps what was typed and nothing is
// shown anew. Either way the code box has the focus afterwards.
TEST_F(AdjustWindowKeys, ThePickerPutsTheChosenCodeIntoTheBoxAndTheFocusBackThere)
{
    goods(QStringLiteral("B01"), 7, 70);
    struct Case
    {
        Qt::Key key;               // with Alt for the access key, alone for F3 (the button's tip)
        bool choose;
        const char *code;          // in the box afterwards
        const char *description;   // the goods line afterwards
    } const cases[] = {
        {Qt::Key_Question, true, "B01", "类-名B01-型"},
        {Qt::Key_Question, false, "B", "类-名A01-型"},
        {Qt::Key_F3, true, "B01", "类-名B01-型"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        QString started;
        onModal<frmTrack>([&](frmTrack *d) {
            started = d->windowTitle();
            if (c.choose) {
                for (int r = 0; r < d->dbgTrack->model()->rowCount(); ++r)
                    if (d->dbgTrack->model()->index(r, 0).data().toString() == QStringLiteral("B01"))
                        d->dbgTrack->setCurrentIndex(d->dbgTrack->model()->index(r, 0));
                QTest::mouseClick(d->OKButton, Qt::LeftButton);
            } else {
                QTest::mouseClick(d->CancelButton, Qt::LeftButton);
            }
        });
        withWindow([&](frmModify &w) {
            // The start of a code typed, then the picker.
            typeInto(w.txtGoodCode, QStringLiteral("B"));
            QTest::keyClick(w.txtGoodCode, Qt::Key_Tab);
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), c.key, c.key == Qt::Key_F3 ? Qt::NoModifier : Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !started.isEmpty(); }, 2000));
            QApplication::processEvents();
            EXPECT_EQ(w.txtGoodCode->text(), QString::fromUtf8(c.code));
            EXPECT_EQ(w.lblTitle[1]->text(), QString::fromUtf8(c.description));
            // The window's focus, which is the application's again once the window is active.
            EXPECT_EQ(w.focusWidget(), w.txtGoodCode);
        });
        EXPECT_EQ(started, QStringLiteral("辅助货品选择"));
    }
}

// Opened with the code fixed (from the verification window), the picker is off and F3 opens nothing.
TEST_F(AdjustWindowKeys, F3OpensNoPickerWhileTheCodeIsFixed)
{
    bool picked = false;
    onModal<frmTrack>([&](frmTrack *d) {
        picked = true;
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    bool seen = false;
    whenModal<frmModify>([&](frmModify &w) {
        seen = true;
        activate(&w);
        ASSERT_FALSE(w.cmdTrack->isEnabled());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F3);
        QTest::qWait(50);
        EXPECT_EQ(w.txtGoodCode->text(), QStringLiteral("A01"));
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ws->services().get<ShowModify>()(QStringLiteral("A01"), -1, -1, false);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(picked);
}

// The buttons, the two amount boxes and 关闭 stand one above the other on the right; Tab takes them
// in that order, and from 关闭 goes round to the code box at the top.
TEST_F(AdjustWindowKeys, TabWalksTheRightColumnFromTopToBottom)
{
    QStringList walked;
    withWindow([&](frmModify &w) {
        w.cmdAdd->setFocus();
        QApplication::processEvents();
        walked = tabWalk(7);
    });
    EXPECT_EQ(walked, (QStringList{QStringLiteral("cmdAdd"), QStringLiteral("cmdDelete"), QStringLiteral("cmdVerify"),
                                   QStringLiteral("cmdRefresh"), QStringLiteral("txtSummary_0"),
                                   QStringLiteral("txtSummary_1"), QStringLiteral("cmdClose"),
                                   QStringLiteral("txtGoodCode")}));
}

// Tab leaves the grid of rows for the buttons, as it leaves every other control: the arrow keys move
// between the cells. From the code box the walk reaches the picker, the tabs, the grid and 添加.
TEST_F(AdjustWindowKeys, TabLeavesTheGridOfRows)
{
    stock(id, QStringLiteral("B"), 5);
    QStringList walked;
    withWindow([&](frmModify &w) {
        w.txtGoodCode->setFocus();
        QApplication::processEvents();
        walked = tabWalk(4);
    });
    EXPECT_EQ(walked, (QStringList{QStringLiteral("txtGoodCode"), QStringLiteral("cmdTrack"), QStringLiteral("tbsStrip"),
                                   QStringLiteral("dbgDetail"), QStringLiteral("cmdAdd")}));
}

} // namespace
} // namespace kv::test
