// The three import options together: what to do on an error (立即退出, 检测后续错误, 略过错误继续),
// on a unique-key collision (报错, 略过继续, 更新其它字段) and whether rows of quantity 0 are left out
// (自动过滤数值应非零的记录). One list of stock positions meets every pair of their values; each
// run's figures and the stock afterwards are worked out by hand.
#include "ImportFixture.h"
#include "support/Rows.h"

#include "platform/Database.h"

namespace kv::test {
namespace {

class MaintImportOptionPairs : public ImportFixture
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        const char *positions[][3] = {{"A01", "一号库", "5"}, {"A01", "二号库", "2"}, {"B02", "一号库", "9"}};
        for (const auto &p : positions)
            db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, ?, ? FROM 货品信息表 WHERE 货品编码 = ?"),
                     {QString::fromUtf8(p[1]), QString::fromUtf8(p[2]), QString::fromUtf8(p[0])});
    }
    // code|place|quantity of each position, in the order they were made
    std::string stock()
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                              "ORDER BY s.rowid"));
        return rowTexts(q, Amounts::AsCurrency).join(QLatin1Char(';')).toStdString();
    }
};

TEST_F(MaintImportOptionPairs, EachRowIsDecidedByAllThreeOptionsTogether)
{
    // 1: quantity 0 on a position the set holds; 2: a new position; 3: a position the set holds;
    // 4: a goods code the set does not know; 5: a quantity that is no number.
    const QList<QVariantList> source{
        {QStringLiteral("A01"), QStringLiteral("一号库"), QStringLiteral("0")},
        {QStringLiteral("B02"), QStringLiteral("二号库"), QStringLiteral("4")},
        {QStringLiteral("B02"), QStringLiteral("一号库"), QStringLiteral("3")},
        {QStringLiteral("X99"), QStringLiteral("一号库"), QStringLiteral("1")},
        {QStringLiteral("A01"), QStringLiteral("三号库"), QStringLiteral("五")},
    };
    const QStringList unchanged{"A01|一号库|5", "A01|二号库|2", "B02|一号库|9"};
    struct Case
    {
        int errAction, expAction;
        bool noneZero;
        int result, rows, zeroRows;
        const char *errorRows;    // the row numbers of the error items
        int added, updated;       // counted for a committed run only
        QStringList stockAfter;
    };
    const Case cases[] = {
        // stop at the first error: the run ends there and nothing stays
        {0, 0, true, 0, 3, 1, "3", 0, 0, unchanged},
        {0, 1, false, 0, 4, 0, "4", 0, 0, unchanged},
        {0, 2, true, 0, 4, 1, "4", 0, 0, unchanged},
        // every error collected, nothing stays
        {1, 0, false, 0, 5, 0, "1,3,4,5", 0, 0, unchanged},
        {1, 1, true, 0, 5, 1, "4,5", 0, 0, unchanged},
        {1, 2, false, 0, 5, 0, "4,5", 0, 0, unchanged},
        // rows with errors left out, the others written
        {2, 0, true, 1, 5, 1, "3,4,5", 1, 0, {"A01|一号库|5", "A01|二号库|2", "B02|一号库|9", "B02|二号库|4"}},
        {2, 1, false, 1, 5, 0, "4,5", 1, 0, {"A01|一号库|5", "A01|二号库|2", "B02|一号库|9", "B02|二号库|4"}},
        {2, 2, true, 1, 5, 1, "4,5", 1, 1, {"A01|一号库|5", "A01|二号库|2", "B02|一号库|3", "B02|二号库|4"}},
        {2, 2, false, 1, 5, 0, "4,5", 1, 2, {"A01|一号库|0", "A01|二号库|2", "B02|一号库|3", "B02|二号库|4"}},
    };
    ASSERT_EQ(stock(), unchanged.join(QLatin1Char(';')).toStdString());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "errAction " << c.errAction << ", expAction " << c.expAction << ", noneZero "
                                        << c.noneZero);
        Transaction undo(*db);   // each case starts from the same stock
        ListedRows rows(source);
        ImportTableMap map = mapByName(QStringLiteral("当前库存表"),
                                       {QStringLiteral("货品编码"), QStringLiteral("货位"), QStringLiteral("数量")});
        ui.clear();
        const ImportSummary s = run(map, rows, ImportOptions{c.errAction, c.expAction, c.noneZero});
        QStringList errorRows;
        for (const QString &e : s.errors)
            errorRows << e.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.rows, c.rows);
        EXPECT_EQ(s.zeroRows, c.zeroRows);
        EXPECT_EQ(errorRows.join(QLatin1Char(',')).toStdString(), c.errorRows) << s.errors.join(QLatin1Char('\n')).toStdString();
        if (c.result == 1) {
            EXPECT_EQ(s.added, c.added);
            EXPECT_EQ(s.updated, c.updated);
        }
        EXPECT_EQ(stock(), c.stockAfter.join(QLatin1Char(';')).toStdString());
        // A quantity that is no number is named as such whether or not zero rows are left out.
        if (QString::fromUtf8(c.errorRows).endsWith(QLatin1Char('5'))) {
            EXPECT_EQ(s.errors.last().section(QLatin1Char('\t'), 1, 1).toStdString(), "字段[数量]的值[五]不是有效的数值.");
        }
    }
}

} // namespace
} // namespace kv::test
