// Automatic widths for texts of several lines, as users paste them into a note: the column is made
// as wide as the widest line, the way the cell prints it line by line, not as wide as all its lines
// set end to end.
#include "ReportFixture.h"

namespace kv::test {
namespace {

using ReportPastedTextWidths = ReportFixture;

// At 12 points the recording printer makes a Chinese character 4 mm wide. 名称 holds 货品1 (10 mm) under
// its heading (9.33 mm at 14 points): 12 mm. 说明 holds five lines of ten characters, 40 mm each:
// 42 mm, under WrapWidth 60, so no wrapping; 54 mm in all gives three panels on 180 mm, each column
// widened by (180 − 162) / (3 × 2) = 3 mm. Set end to end the lines would measure 200 mm and the
// column would be cut to 60 mm and wrapped, two panels.
TEST_F(ReportPastedTextWidths, AColumnOfSeveralLinesIsAsWideAsItsWidestLine)
{
    const QString line = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    for (const char *brk : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QString::fromLatin1(brk).toUtf8().toHex().toStdString());
        database().exec(QStringLiteral("DELETE FROM 报表测试"));
        addRow(1, QStringLiteral("货品1"), QStringList(5, line).join(QString::fromLatin1(brk)));
        printer = RecordingDevice();
        panels = -1;
        QVector<PrintColumn> cols{col(QStringLiteral("名称"), 0), col(QStringLiteral("说明"), 0)};
        ASSERT_TRUE(print(cols, true)) << ui.lastMessage().toStdString();
        EXPECT_EQ(panels, 3);
        EXPECT_FALSE(cols[1].WordWrap);
        EXPECT_NEAR(cols[0].Width, 15, 1e-3);
        EXPECT_NEAR(cols[1].Width, 45, 1e-3);
        // Each line printed whole, one under the other.
        const QStringList page = printer.textsOn(1);
        EXPECT_EQ(page.count(line), 5) << page.join('|').toStdString();
    }
}

// A subtitle that holds a line break (a contract number imported with one, before the print date and
// number) prints its lines one under the other, each whole and ending 2 mm inside the right margin,
// and the table starts below the last one.
TEST_F(ReportPastedTextWidths, ASubtitleOfSeveralLinesPrintsEachLineWhole)
{
    addRows(2);
    for (const char *brk : {"\r\n", "\n"}) {
        SCOPED_TRACE(QString::fromLatin1(brk).toUtf8().toHex().toStdString());
        printer = RecordingDevice();
        const QString subtitle = QStringLiteral("采办合同号:HT-01") + QString::fromLatin1(brk)
                                 + QStringLiteral("补充     打印日期:2024-03-12  单号:0000006");
        QVector<PrintColumn> cols{col(QStringLiteral("名称"), 50)};
        Recordset rs = records();
        ReportEnv env{database(), ui, printer, QStringLiteral("张三"), wrapWidth};
        ASSERT_TRUE(PrintReport(env, cols, QStringLiteral("入库单据"), rs, subtitle, {}, {}, false, panels, landscape));
        const auto *first = printer.find(QStringLiteral("采办合同号:HT-01"));
        const auto *second = printer.find(QStringLiteral("补充     打印日期:2024-03-12  单号:0000006"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NEAR(first->x + printer.textWidth(first->text), 15 + 180 - 2, 0.01);
        EXPECT_NEAR(second->x + printer.textWidth(second->text), 15 + 180 - 2, 0.01);
        EXPECT_GT(second->y, first->y + 4.9);
        const auto *heading = printer.find(QStringLiteral("名称"));
        ASSERT_NE(heading, nullptr);
        EXPECT_GE(heading->y, second->y + 5 + 2);
        for (const auto &t : printer.texts(1))
            EXPECT_FALSE(t.text.contains(QLatin1Char('\n')) || t.text.contains(QLatin1Char('\r'))) << t.text.toStdString();
    }
}

} // namespace
} // namespace kv::test
