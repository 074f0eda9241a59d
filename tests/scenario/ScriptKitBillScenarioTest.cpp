// The standard bills of documents with a kit, printed from the record view as a user prints them: a
// kit line is one row of its bill at the document's figures, its components are not printed beside
// it, and the bill's totals are the document's, also after a plain line beside the kit is cancelled.
#include "ScenarioFixture.h"

#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"

namespace kv::test {
namespace {

class ScriptKitBillScenario : public ScenarioFixture
{
protected:
    // The kit K01: two A01 at 5.00 and one B01 at 2.00; sold as well as issued.
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 默认货位, Complex, "
                               "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) "
                               "VALUES ('K01', '套装', '螺栓套装', 'M8', '套', '一号库', 1, 1, 1, 1, 1, 1, 2)"));
        db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, ?, ? FROM 货品信息表 k, "
                               "货品信息表 g WHERE k.货品编码 = 'K01' AND g.货品编码 = 'A01'"),
                {2, 5});
        db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, ?, ? FROM 货品信息表 k, "
                               "货品信息表 g WHERE k.货品编码 = 'K01' AND g.货品编码 = 'B01'"),
                {1, 2});
        sellFromTheSet(db);
    }
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }
    // The bill of the record view's document of that number: the text of its one page.
    QString bill(const QString &criterion)
    {
        if (!records()->findFirst(criterion))
            return QStringLiteral("no record of the document");
        ui.clear();
        const QStringList pages = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("kit%1.pdf").arg(++bills));
        if (!ui.messages.isEmpty())
            return QStringLiteral("said: ") + ui.lastMessage();
        return pages.size() == 1 ? pages.first() : QStringLiteral("%1 pages").arg(pages.size());
    }
    void expectBill(const QString &page, const QStringList &has, const QStringList &hasNot, const QList<std::pair<QString, int>> &counts)
    {
        for (const QString &text : has)
            EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();
        for (const QString &text : hasNot)
            EXPECT_FALSE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();
        for (const auto &[text, n] : counts)
            EXPECT_EQ(page.count(text), n) << text.toStdString() << "\n" << page.toStdString();
    }
    int bills = 0;
};

TEST_F(ScriptKitBillScenario, AKitPrintsAsOneRowOfItsBillAtTheDocumentsFigures)
{
    // Three kits at 13.00 (39.00) and four A01 at 5.50 (22.00) received: 61.00.
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("K01"), QStringLiteral("3"), QStringLiteral("13"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("5.5"), {}}}));
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringList{"4"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    expectBill(bill(QStringLiteral("入库单号=1")),
               {QStringLiteral("3.00"), QStringLiteral("13.00"), QStringLiteral("39.00"), QStringLiteral("4.00"),
                QStringLiteral("5.50"), QStringLiteral("22.00"), QStringLiteral("7.00"), QStringLiteral("61.00"),
                QStringLiteral("陆拾壹元整")},
               {QStringLiteral("B01"), QStringLiteral("螺母")}, {{QStringLiteral("K01"), 1}, {QStringLiteral("A01"), 1}});

    // One kit sold at 20.00.
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("K01"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("城西工地")}}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    expectBill(bill(QStringLiteral("出库单号=1")),
               {QStringLiteral("1.00"), QStringLiteral("20.00"), QStringLiteral("贰拾元整"), QStringLiteral("城西工地")},
               {QStringLiteral("A01"), QStringLiteral("B01")}, {{QStringLiteral("K01"), 1}});

    // The plain A01 beside the kits cancelled: the bill holds the kits alone, 39.00.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuBatchMode_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringList{"3"});
    expectBill(bill(QStringLiteral("入库单号=1")), {QStringLiteral("39.00"), QStringLiteral("叁拾玖元整")},
               {QStringLiteral("A01"), QStringLiteral("22.00"), QStringLiteral("61.00")}, {{QStringLiteral("K01"), 1}});
}

} // namespace
} // namespace kv::test
