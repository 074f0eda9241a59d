// Group headings of the report printer for group values that the account set holds as one text:
// the same letters in another case, in their full-width forms, or with an ideographic blank for a
// blank, as an input method types them. The rows come sorted by the group value, and the database
// sorts and groups such values together; the printer heads them once, not once per spelling.
#include "ReportFixture.h"

namespace kv::test {
namespace {

using ReportGroupTexts = ReportFixture;

TEST_F(ReportGroupTexts, ValuesTheDatabaseHoldsForOneGroupGetOneHeading)
{
    const struct { const char *name; QStringList spellings; } cases[] = {
        {"case", {QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("Ab")}},
        {"full-width letters", {QStringLiteral("ＡＢＣ"), QStringLiteral("abc"), QStringLiteral("ABC")}},
        {"full-width digits", {QStringLiteral("Ｍ８"), QStringLiteral("M8"), QStringLiteral("m８")}},
        {"ideographic blank", {QStringLiteral("电　器"), QStringLiteral("电 器")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        database().exec(QStringLiteral("DELETE FROM 报表测试"));
        int no = 0;
        for (const QString &s : c.spellings) {
            ++no;
            addRow(no, QStringLiteral("货品") + QString::number(no), {}, 1, s);
        }
        ++no;
        addRow(no, QStringLiteral("货品") + QString::number(no), {}, 1, QStringLiteral("五金"));
        // The account set itself takes the spellings for one value (its text columns compare so).
        ASSERT_EQ(database().scalar(QStringLiteral("SELECT COUNT(DISTINCT 分组 COLLATE KVTEXT) FROM 报表测试")).toInt(), 2);

        printer = RecordingDevice();
        QVector<PrintColumn> cols{col(QStringLiteral("名称"), 100)};
        ASSERT_TRUE(print(cols, false, {}, QStringLiteral("分组"))) << ui.lastMessage().toStdString();
        const QStringList page = printer.textsOn(1);
        int headings = 0;
        for (const QString &s : c.spellings)
            headings += page.count(s);
        EXPECT_EQ(headings, 1) << page.join('|').toStdString();
        EXPECT_TRUE(page.contains(c.spellings.first())) << page.join('|').toStdString();   // the first row's spelling
        EXPECT_EQ(page.count(QStringLiteral("五金")), 1);
        for (int i = 1; i <= no; ++i)
            EXPECT_EQ(page.count(QStringLiteral("货品") + QString::number(i)), 1) << i;
    }
}

} // namespace
} // namespace kv::test
