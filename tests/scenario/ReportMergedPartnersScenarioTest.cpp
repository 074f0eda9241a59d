// A supplier and an employee registered twice, merged through their windows while the month's
// documents still name the duplicates: the summaries and the printed bill of a document that named
// a duplicate show the record kept, and every figure adds up to the hand-worked total.
#include "ScenarioFixture.h"

#include "platform/print/PrinterState.h"
#include "query/frmDataGrid.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "stockcheck/frmCheckMan.h"
#include "support/PdfText.h"
#include "support/ui/ShownRows.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>

namespace kv::test {
namespace {

// This month's stock-in documents, worked by hand:
//   1  A01 螺栓 10 × 5.10 = 51.00   from 华东五金,   handled by 张三
//   2  B01 螺母  7 × 2.35 = 16.45   from 华东五金厂, handled by 张三丰
//   3  A01 螺栓  4 × 5.30 = 21.20   from 华东五金厂, handled by 张三丰
// 华东五金 37.65 + 51.00 = 88.65 once the duplicates are merged; 螺栓 14 for 72.20, 螺母 7 for 16.45.
class ReportMergedPartnersScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerReportsWindows(ws); }
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES ('华东五金厂', 1)"));
        db.exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, ITrans, OTrans, MTrans, DTrans) VALUES ('张三丰', 1, 1, 1, 1)"));
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 09:00:00"));
        const auto line = [&](int number, const char *code, double quantity, double price, const char *supplier,
                              const char *employee) {
            db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                   "SELECT g.ID, ?, ?, ?, ?, ?, '一号库', e.Emp_ID, c.Cus_ID, 0 FROM 货品信息表 g, "
                                   "雇员信息表 e, 客户信息表 c WHERE g.货品编码 = ? AND e.姓名 = ? AND c.客户名称 = ?"),
                    {number, quantity, price, quantity * price, now, QString::fromUtf8(code),
                     QString::fromUtf8(employee), QString::fromUtf8(supplier)});
        };
        line(1, "A01", 10, 5.10, "华东五金", "张三");
        line(2, "B01", 7, 2.35, "华东五金厂", "张三丰");
        line(3, "A01", 4, 5.30, "华东五金厂", "张三丰");
    }
    // A summary of the tools menu: 执行查询吗? answered, the result's headings and sorted rows read.
    QStringList summary(const QString &command)
    {
        QStringList rows;
        bool shown = false;
        ui.answer(MsgAnswer::Yes);
        whenModal<frmDataGrid>([&](frmDataGrid &w) {
            rows = headingsAndSortedRows(*w.grid()->model());
            shown = true;
            w.close();
        });
        if (!clickEntry(command) || !QTest::qWaitFor([&] { return shown; }, 10000))
            return {QStringLiteral("no result: ") + ui.lastMessage()};
        return rows;
    }
    // 合并客户信息 or 合并雇员信息: the duplicate and the record kept picked in that order, the kept
    // one chosen as the target, merged.
    void merge(const QString &command, const QString &duplicate, const QString &kept)
    {
        whenModal<frmCheckMan>([&](frmCheckMan &w) {
            for (const QString &name : {duplicate, kept}) {
                pickNext(name);
                QTest::mouseClick(w.cmbButton[0], Qt::LeftButton);
            }
            const QRect r = w.lstChecks->visualItemRect(w.lstChecks->item(1));
            QTest::mouseClick(w.lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
            ui.answer(MsgAnswer::Yes);
            QTest::mouseClick(w.cmbButton[2], Qt::LeftButton);
            QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(command));
    }
};

TEST_F(ReportMergedPartnersScenario, SummariesAndTheBillFollowTheMergeToTheCent)
{
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    // Before: the duplicates apart.
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_0")),
              (QStringList{QStringLiteral("供货单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("华东五金 小计:￥51.00|五金|螺栓|M8|10.00|个|￥51.00"),
                           QStringLiteral("华东五金厂 小计:￥37.65|五金|螺栓|M8|4.00|个|￥21.20"),
                           QStringLiteral("华东五金厂 小计:￥37.65|五金|螺母|M8|7.00|个|￥16.45")}));

    ASSERT_NO_FATAL_FAILURE(merge(QStringLiteral("mnuOperCombine_1"), QStringLiteral("华东五金厂"), QStringLiteral("华东五金")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!客户信息合并成功!"));
    ASSERT_NO_FATAL_FAILURE(merge(QStringLiteral("mnuOperCombine_2"), QStringLiteral("张三丰"), QStringLiteral("张三")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!雇员信息合并成功!"));

    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_0")),
              (QStringList{QStringLiteral("供货单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("华东五金 小计:￥88.65|五金|螺栓|M8|14.00|个|￥72.20"),
                           QStringLiteral("华东五金 小计:￥88.65|五金|螺母|M8|7.00|个|￥16.45")}));
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_2")), (QStringList{QStringLiteral("姓名|进货总额"), QStringLiteral("张三|￥88.65")}));
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3")),
              (QStringList{QStringLiteral("入库单号|笔数|小计金额"), QStringLiteral("0000001|1|￥51.00"),
                           QStringLiteral("0000002|1|￥16.45"), QStringLiteral("0000003|1|￥21.20")}));

    // The bill of document 3, which named the duplicates when it was posted.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=3")));
    const QString pdf = printInto(QStringLiteral("bill.pdf"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubPrnBill")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    QString printed = pdfText(pdf);
    printed.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
    for (const char *text : {"单号:0000003", "记录数:1总额共计:￥21.20", "经办人:张三供货单位:华东五金"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("华东五金厂"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("张三丰"))) << printed.toStdString();
}

} // namespace
} // namespace kv::test
