// A column whose format places the text among characters of its own (a unit after it, a mark before
// it, the @ places of a fixed width), as the column settings or another tool store it: the report
// prints every row in that form, with widths fitted or kept, where it used to refuse every such
// report as "Colum is thin even for a charactor!" before a single row was read.
#include "ReportFixture.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

struct TextFormatCase
{
    const char *name;
    const char *format;
    QStringList shown;   // the 说明 cells of the two rows, as printed
};

void PrintTo(const TextFormatCase &c, std::ostream *os) { *os << c.name; }

class ReportTextFormats : public ReportFixture, public ::testing::WithParamInterface<std::tuple<TextFormatCase, bool>>
{
};

TEST_P(ReportTextFormats, PrintEveryRowInThatForm)
{
    const auto &[c, autoWidths] = GetParam();
    addRow(1, QStringLiteral("扳手"), QStringLiteral("ab"));
    addRow(2, QStringLiteral("锤子"), QStringLiteral("xyz"));
    QVector<PrintColumn> columns{col(QStringLiteral("名称"), 30), col(QStringLiteral("说明"), 40, 0, QString::fromUtf8(c.format))};
    ASSERT_TRUE(print(columns, autoWidths)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QStringList texts = printer.textsOn(1);
    for (const QString &shown : c.shown)
        EXPECT_TRUE(texts.contains(shown)) << shown.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("扳手")));
    EXPECT_TRUE(texts.contains(QStringLiteral("锤子")));
    EXPECT_EQ(printer.ended, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Report, ReportTextFormats,
    ::testing::Combine(::testing::Values(TextFormatCase{"UnitAfter", "@\"件\"", {"ab件", "xyz件"}},
                                         TextFormatCase{"MarkBefore", "\"No.\"@", {"No.ab", "No.xyz"}},
                                         TextFormatCase{"FixedPlaces", "@@@@", {"  ab", " xyz"}},
                                         TextFormatCase{"CapitalsInPlaces", ">@@@", {" AB", "XYZ"}}),
                       ::testing::Bool()),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Fitted" : "Kept");
    });

} // namespace
} // namespace kv::test
