// Reports of the running program while its clock moves on: a report asked for just before midnight
// (or a month's end) and confirmed after it carries the date and time of the stock it prints.
#include "ReportProgramFixture.h"

#include "reports/ui/ReportsWindows.h"
#include "support/ActingWhileAsked.h"
#include "support/PdfText.h"

#include <QFile>
#include <QTest>

namespace kv::test {
namespace {

class ReportsClockInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchSetWithTheWrench(0);
        ASSERT_TRUE(db);
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram(
            [this](Workspace &ws) {
                registerReportsWindows(ws);
                ws.now = [this] { return clock; };
            },
            &asking));
        printInto(QStringLiteral("report.pdf"));
    }
    void TearDown() override
    {
        asking.answer(MsgAnswer::Yes);   // the close question
        ReportProgramFixture::TearDown();
    }
    QString printed() { return pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')); }

    ActingWhileAsked asking{QStringLiteral("您确实想打印当前的")};
    QDateTime clock;
};

// The question stays open while the clock passes midnight, the end of February of a leap year and
// the end of a year: the stock read after the answer is dated when it was read.
TEST_F(ReportsClockInProgram, StockReportConfirmedAfterMidnightIsDatedWhenItPrints)
{
    const struct
    {
        QDateTime asked, answered;
        const char *dated, *notDated;
    } cases[] = {
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 40)), QDateTime(QDate(2024, 3, 1), QTime(0, 1, 5)),
         "2024年03月01日00时01分", "2024年02月29日"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 58)), QDateTime(QDate(2025, 1, 1), QTime(8, 30)),
         "2025年01月01日08时30分", "2024年12月31日"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dated);
        QFile::remove(pdf);
        clock = c.asked;
        asking.meanwhile = [this, &c] { clock = c.answered; };
        asking.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuPrintStore"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << asking.lastMessage().toStdString();
        const QString text = printed();
        EXPECT_TRUE(text.contains(QStringLiteral("库存数量细目表"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("扳手"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.dated))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.notDated))) << text.toStdString();
    }
}

} // namespace
} // namespace kv::test
