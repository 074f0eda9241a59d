// The life of one account set under a stock-out script that refuses a line beyond the stock: goods
// received at two prices, issued across both layers, a line refused and the issue taken up again, a
// move to a second store, the evening's count with its loss, an issue corrected and a line of it
// cancelled, the set backed up, purged and restored. After every step the stock of each goods and
// store, its cost layers, the goods' stock value and the printed standard bill of every document are
// held against each other and against the figures worked out by hand.
#include "ScriptEntryFixture.h"


namespace kv::test {
namespace {

// OnUpdate(Cancel) of the stock-out lines: no more than the stock of all stores.
const QStringList kOnUpdate{
    QStringLiteral("DIM;String;C"),
    QStringLiteral("DIM;Long;Q;S"),
    QStringLiteral("GETPARA;货品编码;Text;C"),
    QStringLiteral("GETPARA;数量;Text;Q"),
    QStringLiteral("GetTBLValue;当前库存表;Sum(数量);\"ID IN (SELECT ID FROM 货品信息表 WHERE 货品编码='\"&#C&\"')\";S"),
    QStringLiteral("IF;#Q>#S"),
    QStringLiteral("MSGBOX;\"库存不足,现有\"&#S"),
    QStringLiteral("SET;Cancel;1"),
    QStringLiteral("ENDIF"),
};

class ScriptLongLifeScenario : public ScriptEntryFixture
{
protected:
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::StockOut});
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"),
                                QStringLiteral("OnUpdate(Cancel):=") + kOnUpdate.join(QStringLiteral("\r\n")), db, ui));
    }
    // Every goods' stock over its stores against its cost layers, and its stock value against what
    // the layers hold: the goods codes where they differ, with the figures.
    QStringList layersDisagree()
    {
        return rows(QStringLiteral(
            "SELECT g.货品编码, IFNULL((SELECT SUM(数量) FROM 当前库存表 s WHERE s.ID = g.ID), 0), "
            "IFNULL((SELECT SUM(数量) FROM 库存序列表 l WHERE l.ID = g.ID), 0), g.库存总额, "
            "IFNULL((SELECT SUM(总额) FROM 库存序列表 l WHERE l.ID = g.ID), 0) FROM 货品信息表 g "
            "WHERE abs(IFNULL((SELECT SUM(数量) FROM 当前库存表 s WHERE s.ID = g.ID), 0) "
            "- IFNULL((SELECT SUM(数量) FROM 库存序列表 l WHERE l.ID = g.ID), 0)) > 0.00005 "
            "OR abs(g.库存总额 - IFNULL((SELECT SUM(总额) FROM 库存序列表 l WHERE l.ID = g.ID), 0)) > 0.00005"));
    }
    // The stock as 货品编码|货位|数量 and the layers as 货品编码|数量|单价|总额, by goods.
    QStringList layerRows()
    {
        return rows(QStringLiteral("SELECT g.货品编码, l.数量, l.单价, l.总额 FROM 库存序列表 l "
                                   "JOIN 货品信息表 g ON g.ID = l.ID ORDER BY g.货品编码, l.时标, l.rowid"));
    }
    void expectStock(const QStringList &stock, const QStringList &layers)
    {
        EXPECT_EQ(stockRows(), stock);
        EXPECT_EQ(layerRows(), layers);
        EXPECT_EQ(layersDisagree(), QStringList{});
    }

    // The standard bill of the document of that number, chosen in the record view of its kind and
    // printed from the File menu: the text of its one page.
    QString bill(int kind, int number)
    {
        static const char *numbers[] = {"入库单号", "出库单号", "调拨单号", "处理单号"};
        if (!clickEntry(QStringLiteral("mnuDir_%1").arg(kind)))
            return QStringLiteral("no record view");
        if (!records()->findFirst(QStringLiteral("%1=%2").arg(QString::fromUtf8(numbers[kind])).arg(number)))
            return QStringLiteral("no record of the document");
        ui.clear();
        const QStringList pages = printed(QStringLiteral("mnuSubPrnBills"),
                                          QStringLiteral("bill-%1-%2-%3.pdf").arg(kind).arg(number).arg(++printedBills));
        if (!ui.messages.isEmpty())
            return QStringLiteral("said: ") + ui.lastMessage();
        if (pages.size() != 1)
            return QStringLiteral("%1 pages").arg(pages.size());
        return pages.first();
    }
    // The bills of the documents (kind, number) each hold their texts.
    void expectBills(const QList<std::tuple<int, int, QStringList>> &bills)
    {
        for (const auto &[kind, number, texts] : bills) {
            const QString page = bill(kind, number);
            for (const QString &text : texts)
                EXPECT_TRUE(page.contains(text))
                    << "bill " << kind << "/" << number << " lacks " << text.toStdString() << "\n" << page.toStdString();
        }
    }
    // The numbers of the documents of a record table, each once, in order.
    QStringList numbersOf(const QString &table, const QString &number)
    {
        return rows(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY %1").arg(number, table));
    }

    int printedBills = 0;
};

TEST_F(ScriptLongLifeScenario, StockLayersAndBillsAgreeThroughTheLifeOfTheSet)
{
    ASSERT_EQ(workspace->settings.OperMode, 2);
    // Received: 10 A01 at 5 and 20 B01 at 2.50, then 10 A01 at 6.
    enter(0, {{"A01", "10", "5", "50"}, {"B01", "20", "2.5", "50"}});
    enter(0, {{"A01", "10", "6", "60"}});
    expectStock({"A01|一号库|20", "B01|一号库|20"}, {"A01|10|5|50", "A01|10|6|60", "B01|20|2.5|50"});
    expectBills({{0, 1, {"10.00", "20.00", "2.50", "30.00", "100.00", "壹佰元整"}},
                 {0, 2, {"6.00", "60.00", "陆拾元整"}}});

    // Issued: 15 A01 at 8, 120, across the first layer and half the second.
    enter(1, {{"A01", "15", "8", "120"}});
    expectStock({"A01|一号库|5", "B01|一号库|20"}, {"A01|5|6|30", "B01|20|2.5|50"});

    // 6 more A01 are refused by the script: nothing is posted and the number is not used up.
    ui.clear();
    bool stayed = false;
    entryAction = [&](frmInOut &w) {
        typeLine(w, {"A01", "6", "8", "48"});
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        stayed = w.isVisible();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    EXPECT_TRUE(stayed);
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("库存不足,现有5"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 总额 FROM 出库记录表")), QStringList{"1|15|120"});
    expectStock({"A01|一号库|5", "B01|一号库|20"}, {"A01|5|6|30", "B01|20|2.5|50"});

    // The issue taken up again with what there is: 5 A01 at 8 and 8 B01 at 3, the second document.
    documentNumbers.clear();
    enter(1, {{"A01", "5", "8", "40"}, {"B01", "8", "3", "24"}});
    EXPECT_EQ(documentNumbers.value(0), QStringLiteral("0000002"));
    expectStock({"B01|一号库|12"}, {"B01|12|2.5|30"});
    EXPECT_EQ(numbersOf(QStringLiteral("出库记录表"), QStringLiteral("出库单号")), (QStringList{"1", "2"}));
    expectBills({{1, 1, {"15.00", "8.00", "120.00", "壹佰贰拾元整"}},
                 {1, 2, {"5.00", "40.00", "3.00", "24.00", "13.00", "64.00", "陆拾肆元整"}}});

    // 4 B01 moved to the second store.
    enter(2, {{"B01", "4", {}, {}, "二号库"}});
    expectStock({"B01|一号库|8", "B01|二号库|4"}, {"B01|12|2.5|30"});
    expectBills({{2, 1, {"4.00", "一号库", "二号库"}}});

    // The evening's count: 6 B01 in the first store, 4 in the second; the loss of 2 is posted as
    // processing document 1 at the layer's price, 5.00.
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("6")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("二号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("4")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);               // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("1"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 单价, 价值 FROM 处理记录表")), QStringList{"1|2|2.5|5"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    expectStock({"B01|一号库|6", "B01|二号库|4"}, {"B01|10|2.5|25"});
    expectBills({{3, 1, {"2.00", "2.50", "5.00", "伍元整"}}});

    // The second issue's B01 line corrected to 6 at 3, 18: two come back to the first store.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=2 AND 数量=8")));
    correctCurrentLine({{1, QStringLiteral("6")}, {3, QStringLiteral("18")}});
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额 FROM 出库记录表 ORDER BY 出库单号, 总额")),
              (QStringList{"1|15|8|120", "2|6|3|18", "2|5|8|40"}));
    expectStock({"B01|一号库|8", "B01|二号库|4"}, {"B01|12|2.5|30"});
    expectBills({{1, 2, {"5.00", "40.00", "6.00", "18.00", "11.00", "58.00", "伍拾捌元整"}}});

    // Its A01 line cancelled: the five come back at the price they left at.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=2 AND 数量=5")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    expectStock({"A01|一号库|5", "B01|一号库|8", "B01|二号库|4"}, {"A01|5|6|30", "B01|12|2.5|30"});
    const QList<std::tuple<int, int, QStringList>> lastBills{
        {0, 1, {"100.00", "壹佰元整"}},
        {0, 2, {"60.00", "陆拾元整"}},
        {1, 1, {"120.00", "壹佰贰拾元整"}},
        {1, 2, {"6.00", "18.00", "壹拾捌元整"}},
        {2, 1, {"4.00", "二号库"}},
        {3, 1, {"5.00", "伍元整"}},
    };
    expectBills(lastBills);
    const QString secondIssue = bill(1, 2);
    EXPECT_FALSE(secondIssue.contains(QStringLiteral("40.00"))) << secondIssue.toStdString();

    // Backed up, purged up to today and restored: the stock stays through the purge, and the restore
    // brings back every document, which prints as before.
    const QString volume = folder.filePath(QStringLiteral("life"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));
    const QDate today = QDate::currentDate();
    ASSERT_NO_FATAL_FAILURE(purgeUpTo(today));
    for (const char *table : {"入库记录表", "出库记录表", "调拨记录表", "处理记录表"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))), QStringList{"0"}) << table;
    expectStock({"A01|一号库|5", "B01|一号库|8", "B01|二号库|4"}, {"A01|5|6|30", "B01|12|2.5|30"});

    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    expectStock({"A01|一号库|5", "B01|一号库|8", "B01|二号库|4"}, {"A01|5|6|30", "B01|12|2.5|30"});
    EXPECT_EQ(numbersOf(QStringLiteral("入库记录表"), QStringLiteral("入库单号")), (QStringList{"1", "2"}));
    EXPECT_EQ(numbersOf(QStringLiteral("出库记录表"), QStringLiteral("出库单号")), (QStringList{"1", "2"}));
    expectBills(lastBills);

    // The script still guards the issues after the restore: 6 A01 are refused, 5 go out as the third.
    ui.clear();
    entryAction = [&](frmInOut &w) {
        typeLine(w, {"A01", "6", "8", "48"});
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        stayed = w.isVisible();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    EXPECT_TRUE(stayed);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("库存不足,现有5"));
    documentNumbers.clear();
    enter(1, {{"A01", "5", "8", "40"}});
    EXPECT_EQ(documentNumbers.value(0), QStringLiteral("0000003"));
    expectStock({"B01|一号库|8", "B01|二号库|4"}, {"B01|12|2.5|30"});
    expectBills({{1, 3, {"5.00", "40.00", "肆拾元整"}}});
}

// A delivery of twelve lines, more than one page of the bill holds: the first page prints ten rows
// under its frame, the second the last two, and the totals of all twelve stand on the last page
// only. Lines i = 1 to 12 are i pieces of A01 at 1.01 each: 78 pieces, 78.78.
TEST_F(ScriptLongLifeScenario, ABillLongerThanAPageTotalsAllItsLinesOnTheLastPage)
{
    QList<Typed> lines;
    for (int i = 1; i <= 12; ++i)
        lines.append({QStringLiteral("A01"), QString::number(i), QStringLiteral("1.01"),
                      QString::number(i * 1.01, 'f', 2)});
    enter(0, lines);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(数量), SUM(总额) FROM 入库记录表 WHERE 入库单号=1")),
              QStringList{"12|78|78.78"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=1")));
    ui.clear();
    const QStringList pages = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("long.pdf"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(pages.size(), 2);
    const QString first = pages.at(0), last = pages.at(1);
    // (the text of a page as read back spaces the words by their places)
    EXPECT_TRUE(QString(first).remove(u' ').contains(QStringLiteral("第1页"))) << first.toStdString();
    EXPECT_TRUE(QString(last).remove(u' ').contains(QStringLiteral("第2页"))) << last.toStdString();
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(QStringLiteral("货品编码")) && page.contains(QStringLiteral("华东五金")))
            << page.toStdString();
    // rows 1 to 10 on the first page (the tenth is 10.10), 11 and 12 on the second
    EXPECT_EQ(first.count(QStringLiteral("A01")), 10) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("10.10"))) << first.toStdString();
    EXPECT_EQ(last.count(QStringLiteral("A01")), 2) << last.toStdString();
    for (const QString &text : {QStringLiteral("11.11"), QStringLiteral("12.12"), QStringLiteral("78.00"),
                                QStringLiteral("78.78"), QStringLiteral("柒拾捌元柒角捌分")})
        EXPECT_TRUE(last.contains(text)) << text.toStdString() << "\n" << last.toStdString();
    for (const QString &text : {QStringLiteral("合计"), QStringLiteral("78.78"), QStringLiteral("元")})
        EXPECT_FALSE(first.contains(text)) << text.toStdString() << "\n" << first.toStdString();
}

// An issue corrected to more than the stock holds: the script refuses the corrected line, the
// window stays open with what was typed, and once it is closed the issue, the stock and its layers
// are as they were, and the bill still prints the issue as posted.
TEST_F(ScriptLongLifeScenario, ACorrectionTheScriptRefusesLeavesTheIssueAsItWas)
{
    enter(0, {{"A01", "10", "5", "50"}});
    enter(1, {{"A01", "4", "8", "32"}});
    expectStock({"A01|一号库|6"}, {"A01|6|5|30"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=1")));
    ui.clear();
    QString kept;
    bool stayed = false;
    entryAction = [&](frmInOut &w) {
        typeOverBox(w, 1, QStringLiteral("20"));
        typeOverBox(w, 3, QStringLiteral("160"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        stayed = w.isVisible();
        kept = w.txtGoodInf[1]->text() + QLatin1Char('/') + w.txtGoodInf[3]->text();
    };
    ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    entryAction = {};
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, QStringLiteral("20.00/￥160.00"));   // as the boxes show what was typed
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("库存不足,现有6"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额 FROM 出库记录表")), QStringList{"1|4|8|32"});
    expectStock({"A01|一号库|6"}, {"A01|6|5|30"});
    expectBills({{1, 1, {"4.00", "8.00", "32.00", "叁拾贰元整"}}});
}

} // namespace
} // namespace kv::test
