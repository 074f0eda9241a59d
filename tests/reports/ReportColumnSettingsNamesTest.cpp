// The settings of the columns of one column set kept apart for column names that the account set's
// text comparison takes for one: a user field 单价2 beside 单价２ typed with the input method in its
// full-width mode, or ＡＢ beside AB. Each is a column of its own, and deleting or saving one of them
// leaves the other as it was.
#include "reports/ColumnSettings.h"
#include "support/Rows.h"
#include "support/TempAccountSet.h"

namespace kv::test {
namespace {

class ReportColumnSettingsNames : public TempAccountSet
{
protected:
    static constexpr qint64 kSet = 9001;
    void addColumn(const QString &name, int order, int width)
    {
        database().exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号, 宽度, 对齐, 格式, PrnVisible, PrnOrder, "
                                       "PrnWidth) VALUES (?, ?, 1, ?, ?, 0, NULL, 1, ?, ?)"),
                        {kSet, name, order, width, order, width});
    }
    QStringList stored()
    {
        QSqlQuery q = database().exec(
            QStringLiteral("SELECT 主题, 宽度, PrnWidth, 对齐 FROM 项目信息表 WHERE ID = ? ORDER BY rowid"), {kSet});
        return rowTexts(q, Amounts::AsCurrency);
    }
};

TEST_F(ReportColumnSettingsNames, NamesTheAccountSetComparesAsOneStayTwoColumns)
{
    const struct { const char *name; QString one, other; } cases[] = {
        {"full-width digit", QStringLiteral("单价2"), QStringLiteral("单价２")},
        {"full-width letters", QStringLiteral("AB"), QStringLiteral("ＡＢ")},
        {"ideographic blank", QStringLiteral("备注 甲"), QStringLiteral("备注　甲")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        database().exec(QStringLiteral("DELETE FROM 项目信息表 WHERE ID = ?"), {kSet});
        addColumn(c.one, 1, 10);
        addColumn(c.other, 2, 20);
        addColumn(QStringLiteral("B's"), 3, 30);
        for (const bool report : {false, true}) {
            SCOPED_TRACE(report ? "report" : "display");
            std::unique_ptr<cColumns> columns = LoadColumnSettings(database(), kSet, report);
            ASSERT_EQ(columns->Count(), 3);
            EXPECT_EQ(columns->Item(1).Width(), 10);
            EXPECT_EQ(columns->Item(2).Width(), 20);
            // The second column's settings are changed and saved: the first keeps its own.
            columns->Item(2).setWidth(25);
            columns->Item(2).setAlignment(1);
            SaveColumnSettings(database(), kSet, report, *columns);
            const QStringList expected{c.one + (report ? QStringLiteral("|10|10|0") : QStringLiteral("|10|10|0")),
                                       c.other + (report ? QStringLiteral("|20|25|1") : QStringLiteral("|25|20|1")),
                                       QStringLiteral("B's|30|30|0")};
            EXPECT_EQ(stored(), expected);
            // Put back for the other style.
            database().exec(QStringLiteral("UPDATE 项目信息表 SET 宽度 = 20, PrnWidth = 20, 对齐 = 0 WHERE ID = ? AND rowid = "
                                           "(SELECT MAX(rowid) - 1 FROM 项目信息表 WHERE ID = ?)"),
                            {kSet, kSet});
        }
        // Deleting the second deletes it alone; an apostrophe in a name is no obstacle.
        DeleteColumnDefinition(database(), kSet, c.other);
        DeleteColumnDefinition(database(), kSet, QStringLiteral("B's"));
        EXPECT_EQ(stored(), QStringList{c.one + QStringLiteral("|10|10|0")});
    }
}

} // namespace
} // namespace kv::test
