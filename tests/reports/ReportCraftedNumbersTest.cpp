// Document numbers that letters are allowed in, as another tool or a careless import stored them:
// quotes, brackets, date marks, wildcards, statement ends and SQL words, line breaks. The brief counts
// the document of exactly that number and its detail list shows exactly its lines; no number
// changes what the statement does.
#include "platform/Database.h"
#include "reports/ViewReports.h"
#include "support/Rows.h"
#include "support/TempAccountSet.h"

#include <algorithm>

namespace kv::test {
namespace {

class ReportCraftedNumbers : public TempAccountSet
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        database().exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                       "(1, 'A01', '五金', '扳手', 'L', '把', 0), (2, 'A02', '五金', '锤子', 'M', '把', 0)"));
        database().exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司')"));
        database().exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
    }
};

TEST_F(ReportCraftedNumbers, EachNumberBriefsAndListsItsOwnDocumentOnly)
{
    const QStringList numbers = {
        QStringLiteral("A'1"),
        QStringLiteral("A' OR '1'='1"),
        QStringLiteral("[入库单号]"),
        QStringLiteral("#2024-03-01#"),
        QStringLiteral("B*"),
        QStringLiteral("B%"),
        QStringLiteral("C?_"),
        QStringLiteral("D;DROP TABLE 货品信息表"),
        QStringLiteral("E\" OR \"1\"=\"1"),
        QStringLiteral("F\r\nG"),
        QStringLiteral("H -- note"),
        QStringLiteral("I/*"),
        QStringLiteral("Null"),
        QStringLiteral("=1+1"),
    };
    // Document k holds k + 1 lines of the wrench at 10 each, so every count and total is its own.
    Database &db = database();
    for (int k = 0; k < numbers.size(); ++k)
        for (int line = 0; line <= k; ++line)
            db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                   "VALUES (1, ?, 1, 10, 10, '2024-03-07 10:00:00', '', 1, 1, 0)"),
                    {numbers[k]});
    const DocumentKind &stockIn = *DocumentKindOf(0);
    for (int k = 0; k < numbers.size(); ++k) {
        SCOPED_TRACE(numbers[k].toStdString());
        const QString brief = DocumentBrief(db, stockIn, numbers[k], true);
        EXPECT_TRUE(brief.startsWith(QStringLiteral("入库单号:") + numbers[k] + QStringLiteral("\r\n\r\n记录数量:%1\r\n").arg(k + 1)))
            << brief.toStdString();
        const QString statement = DocumentLinesStatement(stockIn, {QStringLiteral("入库单号"), QStringLiteral("名称")},
                                                         numbers[k], true);
        QSqlQuery q = db.execLegacy(statement);
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        EXPECT_EQ(rows.join(QLatin1Char('/')).toStdString(),
                  QStringList(k + 1, numbers[k] + QStringLiteral("|扳手")).join(QLatin1Char('/')).toStdString())
            << statement.toStdString();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), 2);
}

} // namespace
} // namespace kv::test
