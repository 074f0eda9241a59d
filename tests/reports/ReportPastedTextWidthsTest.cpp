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

} // namespace
} // namespace kv::test
