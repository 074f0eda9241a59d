// A business's stock followed by a document script and by the standard bills: goods received at two
// prices, issued across both cost layers, moved to a second store, the issue corrected afterwards.
// The stock-out window's opening script reads the stock and its value as a user's script reads
// them, and every figure it shows, the stock grid's and the printed bills' totals are held against
// figures worked out by hand.
#include "ScriptEntryFixture.h"

#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "support/PdfText.h"

#include <QMouseEvent>

namespace kv::test {
namespace {

// OnLoad of the stock-out lines: A01's quantity over all stores and its stock value, and what 二号库
// holds of B01, shown in one message.
const QStringList kOnLoad{
    QStringLiteral("DIM;String;Q;V;T"),
    QStringLiteral("GetTBLValue;当前库存表;Sum(数量);ID IN (SELECT ID FROM 货品信息表 WHERE 货品编码='A01');Q"),
    QStringLiteral("GetTBLValue;货品信息表;库存总额;货品编码='A01';V"),
    QStringLiteral("GetTBLValue;当前库存表;数量;货位='二号库' AND ID IN (SELECT ID FROM 货品信息表 WHERE 货品编码='B01');T"),
    QStringLiteral("MSGBOX;\"A01 \"&#Q&\" \"&#V&\" B01 \"&#T"),
};

class ScriptStockScenario : public ScriptEntryFixture
{
protected:
    // The documents run the user scripts (application mode 2), and the stock-out is priced as typed.
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::StockOut});
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"), QStringLiteral("OnLoad:=") + kOnLoad.join(QStringLiteral("\r\n")),
                                db, ui));
    }
    // What the opening script of the stock-out window shows; the window is closed unused.
    QString scriptReading()
    {
        ui.clear();
        entryAction = [](frmInOut &w) { cancelEntry(w); };
        if (!clickEntry(QStringLiteral("mnuSubOperate_1")))
            return QStringLiteral("no stock-out window");
        entryAction = {};
        QStringList shown;
        for (const auto &m : ui.messages)
            shown << m.text;
        return shown.join(QLatin1Char('|'));
    }
    // The standard bill of the record view's current record, as the text of its one page.
    QString bill(const QString &name)
    {
        const QStringList pages = printed(QStringLiteral("mnuSubPrnBills"), name);
        EXPECT_EQ(pages.size(), 1) << ui.lastMessage().toStdString();
        return pages.value(0);
    }
};

TEST_F(ScriptStockScenario, TheScriptsStockFiguresAndTheBillsAgreeWithTheStockView)
{
    ASSERT_EQ(workspace->settings.OperMode, 2);
    // Received: 10 of A01 at 5.00 and 20 of B01 at 2.50 (100.00), then 10 of A01 at 6.00.
    enter(0, {{"A01", "10", "5", "50"}, {"B01", "20", "2.5", "50"}});
    enter(0, {{"A01", "10", "6", "60"}});
    // A01: 20 worth 50 + 60 = 110; no B01 in 二号库 yet, which the reading reports first.
    EXPECT_EQ(scriptReading(), QStringLiteral("指定条件记录不存在!|A01 20 110 B01 "));

    // Issued: 15 of A01 at 8.00, 120.00, costing the whole first layer and 5 of the second:
    // 10 x 5 + 5 x 6 = 80; left 5 worth 30.
    enter(1, {{"A01", "15", "8", "120"}});
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额, 进货价 FROM 出库记录表")), QStringList{"1|15|8|120|80"});
    // Moved: 4 of B01 from 一号库 to 二号库.
    enter(2, {{"B01", "4", {}, {}, "二号库"}});
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|5", "B01|一号库|16", "B01|二号库|4"}));
    EXPECT_EQ(scriptReading(), QStringLiteral("A01 5 30 B01 4"));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("5"));

    // The bills: the transfer's quantity, the amount, the first receipt's total.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_2")));
    ASSERT_EQ(program->view.GoodDir, 2);
    ASSERT_TRUE(records()->findFirst(QStringLiteral("调拨单号=1")));
    const QString moved = bill(QStringLiteral("transfer.pdf"));
    EXPECT_TRUE(moved.contains(QStringLiteral("4.00"))) << moved.toStdString();
    EXPECT_TRUE(moved.contains(QStringLiteral("二号库"))) << moved.toStdString();

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_EQ(program->view.GoodDir, 1);
    ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=1")));
    const QString issued = bill(QStringLiteral("issue.pdf"));
    for (const QString &text : {QStringLiteral("15.00"), QStringLiteral("8.00"), QStringLiteral("120.00"),
                                QStringLiteral("壹佰贰拾元整")})
        EXPECT_TRUE(issued.contains(text)) << text.toStdString() << "\n" << issued.toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=1")));
    const QString received = bill(QStringLiteral("receipt.pdf"));
    for (const QString &text : {QStringLiteral("2.50"), QStringLiteral("50.00"), QStringLiteral("30.00"),
                                QStringLiteral("100.00"), QStringLiteral("壹佰元整")})
        EXPECT_TRUE(received.contains(text)) << text.toStdString() << "\n" << received.toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));

    // The issue corrected to 12 after the transfer: the 15 come back, and 12 go out again from the
    // oldest layer first, 10 x 5 + 2 x 6 = 62; 8 are left, worth 8 x 6 = 48.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=1")));
    correctCurrentLine({{1, QStringLiteral("12")}, {3, QStringLiteral("96")}});
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额, 进货价 FROM 出库记录表")), QStringList{"1|12|8|96|62"});
    EXPECT_EQ(scriptReading(), QStringLiteral("A01 8 48 B01 4"));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("8"));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=1")));
    const QString corrected = bill(QStringLiteral("corrected.pdf"));
    for (const QString &text : {QStringLiteral("12.00"), QStringLiteral("96.00"), QStringLiteral("玖拾陆元整")})
        EXPECT_TRUE(corrected.contains(text)) << text.toStdString() << "\n" << corrected.toStdString();

    // The set closed and opened again: the script reads the same.
    ASSERT_NO_FATAL_FAILURE(openSet(folder.filePath(QStringLiteral("storage.dat"))));
    EXPECT_EQ(scriptReading(), QStringLiteral("A01 8 48 B01 4"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("8"));
}

// AfterUpdate of the stock-out lines keeps the goods' stock value equal to what its cost layers
// hold: read as the sum of the layers, written into the goods. Once the last piece is issued no
// layer is left, the reading fails (reported) and leaves its variable empty; the writing of that
// empty text is refused, so the goods keep the value the posting gave them and are received again
// as usual. Written, it left the goods without a stock value, and every later posting of them failed.
class ScriptRevaluesStockScenario : public ScriptStockScenario
{
protected:
    void prepare(Database &db) override
    {
        ScriptStockScenario::prepare(db);
        const QStringList afterUpdate{
            QStringLiteral("DIM;String;C;V"),
            QStringLiteral("GETPARA;货品编码;Text;C"),
            QStringLiteral("GetTBLValue;库存序列表;Sum(总额);\"ID IN (SELECT ID FROM 货品信息表 WHERE 货品编码='\"&#C&\"')\";V"),
            QStringLiteral("SetTBLValue;货品信息表;库存总额;\"货品编码='\"&#C&\"'\";#V"),
        };
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"),
                                QStringLiteral("AfterUpdate:=") + afterUpdate.join(QStringLiteral("\r\n")), db, ui));
    }
};

TEST_F(ScriptRevaluesStockScenario, AFailedReadingWrittenBackLeavesTheStockValueAlone)
{
    enter(0, {{"A01", "10", "5", "50"}});
    // 4 issued: 6 are left in the layer, worth 30, and the script writes the 30 it reads.
    ui.clear();
    enter(1, {{"A01", "4", "8", "32"}});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"30"});
    // The other 6 issued: no layer is left to read.
    ui.clear();
    enter(1, {{"A01", "6", "8", "48"}});
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("无效使用 Null"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"0"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QString());
    // Received again at 6: 10 worth 60.
    ui.clear();
    enter(0, {{"A01", "10", "6", "60"}});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"10|5|50", "10|6|60"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"60|6"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("10"));
}

// The stock-in lines run a script before and after each is posted. A double click on 下一项 or 确定
// reaches the window while the first click's line is still being posted (the scripts let waiting
// window messages run): the line is posted once, and the window goes on with the next. The line was
// posted twice.
class ScriptDoubleClickScenario : public ScriptStockScenario
{
protected:
    void prepare(Database &db) override
    {
        ScriptStockScenario::prepare(db);
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"),
                                QStringLiteral("OnUpdate(Cancel):=SET;Cancel;0") + QChar(0)
                                    + QStringLiteral("AfterUpdate:=DIM;String;S\r\nSET;S;\"done\""),
                                db, ui));
    }
    // Two clicks on the button as they come from the window system, one after the other, both
    // waiting while the first is at work.
    static void doubleClick(QPushButton *button)
    {
        const QPointF at = button->rect().center();
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at),
                                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, button->mapToGlobal(at),
                                                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        }
        QCoreApplication::processEvents();
    }
};

TEST_F(ScriptDoubleClickScenario, ALineDoubleClickedIsPostedOnce)
{
    bool closed = false;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("50"));
        doubleClick(w.cmdCommand[1]);
        QCoreApplication::processEvents();
        typeGoodsLine(w, QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2.5"), QStringLiteral("50"));
        doubleClick(w.cmdCommand[2]);
        QCoreApplication::processEvents();
        closed = !w.isVisible();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT r.入库单号, g.货品编码, r.数量, r.总额 FROM 入库记录表 r "
                                  "JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.rowid")),
              (QStringList{"1|A01|10|50", "1|B01|20|50"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|10", "B01|一号库|20"}));
}

} // namespace
} // namespace kv::test
