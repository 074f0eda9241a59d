// Sales receipts of documents drawn from a starting number, one line to thirty, with quantities and
// amounts to the cent: whatever the number of sheets, both copies list every line once and in order with
// its quantity and amount, the total is the sum of the amounts, nothing crosses the foot of a sheet,
// every sheet left carries the full divider and the last one the divider down to its thanks. The starting
// number is printed; REPORT_RANDOM_START runs another one.
#include "platform/Format.h"
#include "platform/Recordset.h"
#include "platform/print/RecordingDevice.h"
#include "reports/SalesReceipt.h"
#include "support/TempAccountSet.h"
#include "support/RandomStart.h"

#include <cstdlib>
#include <iostream>
#include <random>

namespace kv::test {
namespace {

QString money(qint64 cents) { return FormatValue(Currency::fromUnits(cents * 100).toVariant(), QStringLiteral("Currency")); }

class ReportRandomReceipts : public TempAccountSet
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        for (int g = 1; g <= 30; ++g)
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES (?, ?, '五金', ?, '', '个', 0)"),
                     {g, QStringLiteral("G%1").arg(g, 2, 10, QLatin1Char('0')), QStringLiteral("货%1").arg(g)});
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    std::mt19937 rng;
};

TEST_F(ReportRandomReceipts, EveryLineOnceInBothCopiesTheTotalTheirSumAndEverySheetWithinItsFoot)
{
    const unsigned startNumber = randomStart("REPORT_RANDOM_START", 9111u);
    rng = std::mt19937(startNumber);
    const double h = RecordingDevice::lineHeight(10);
    for (int doc = 1; doc <= 30 && !HasFailure(); ++doc) {
        const int count = doc <= 12 ? doc : 1 + pick(30);   // every short length, then any
        QStringList names, quantities, amounts;
        qint64 total = 0;
        for (int i = 0; i < count; ++i) {
            const int goods = 1 + i;   // the lines print in the order of their goods codes
            const int hundredths = 1 + pick(99999);   // quantity to two decimals
            const qint64 cents = pick(10000000);
            db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                    "VALUES (?, ?, ?, ?, ?, '2024-02-29 23:59:59', '甲', 1, 1, 0, 0)"),
                     {goods, doc, hundredths / 100.0, cents / 100.0, cents / 100.0});
            names << QStringLiteral("货%1").arg(goods);
            quantities << QString::number(hundredths / 100.0, 'f', 2);
            amounts << money(cents);
            total += cents;
        }
        SCOPED_TRACE("start " + std::to_string(startNumber) + ", document " + std::to_string(doc) + " of " + std::to_string(count)
                     + " lines");
        RecordingDevice p(receiptSheet());
        Recordset rows(database(), QStringLiteral("SELECT * FROM 出库登记表 WHERE 出库单号 = ? ORDER BY 货品编码"), {doc});
        PrintSalesReceipt(p, rows, ui);
        ASSERT_EQ(p.ended, 1) << ui.lastMessage().toStdString();

        for (const bool right : {false, true}) {
            QStringList printedNames, printedQuantities, printedAmounts, totals;
            for (const RecordingDevice::Item &t : p.texts()) {
                if ((t.x >= 50) != right)
                    continue;
                EXPECT_LE(t.y + h, 57 + 1e-9) << t.text.toStdString() << " on sheet " << t.page;
                if (t.text.startsWith(QStringLiteral("货")))
                    printedNames << t.text;
                else if (t.text.startsWith(QStringLiteral("合计:")))
                    totals << t.text;
                // Quantities end at 17.6 (67.6), prices and amounts at 47 (97).
                else if (std::abs(t.x + p.textWidth(t.text) - (right ? 67.6 : 17.6)) < 1e-6)
                    printedQuantities << t.text;
                else if (std::abs(t.x + p.textWidth(t.text) - (right ? 97 : 47)) < 1e-6)
                    printedAmounts << t.text;   // price and amount of each line, in turn
            }
            EXPECT_EQ(printedNames, names) << (right ? "right" : "left");
            EXPECT_EQ(printedQuantities, quantities) << (right ? "right" : "left");
            QStringList lineAmounts;
            for (int i = 1; i < printedAmounts.size(); i += 2)
                lineAmounts << printedAmounts[i];
            EXPECT_EQ(lineAmounts, amounts) << (right ? "right" : "left");
            EXPECT_EQ(totals, QStringList{QStringLiteral("合计:") + money(total)}) << (right ? "right" : "left");
        }
        // The divider: full height on every sheet left, down to the thanks on the last.
        for (int sheet = 1; sheet <= p.pages; ++sheet) {
            int full = 0, partial = 0;
            for (const RecordingDevice::Item &l : p.lines(sheet))
                if (l.x == 50 && l.x2 == 50 && l.y == 0)
                    ++(l.y2 == 60 ? full : partial);
            EXPECT_EQ(full, sheet < p.pages ? 1 : 0) << "sheet " << sheet;
            EXPECT_EQ(partial, sheet < p.pages ? 0 : 1) << "sheet " << sheet;
        }
        ASSERT_EQ(p.texts(p.pages).last().text, QStringLiteral("谢 谢 惠 顾 !"));
    }
}

} // namespace
} // namespace kv::test
