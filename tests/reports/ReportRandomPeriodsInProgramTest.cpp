// The running program worked in an order drawn from a starting number: another workstation enters, dates
// back and deletes stock-in lines around the ends of weeks, months and years, and the user switches the
// period kind, prints the year, month, week or day report of a date and runs the document summary of the
// period shown. Each printed closing line and each summary agrees with the period the test works out
// itself and the lines it keeps. The starting number is printed; REPORT_RANDOM_START runs another one.
#include "ReportProgramFixture.h"

#include "core/frmSearch.h"
#include "platform/Format.h"
#include "platform/Values.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "query/ui/QueryWindows.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "support/ui/ShownRows.h"
#include "support/RandomStart.h"
#include "support/ui/Typing.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

namespace kv::test {
namespace {

// Moments around the turn of 2023 into 2024, the end of February 2024, the week from Monday 30
// December 2024 and the turn into 2025.
const char *const kTimes[] = {
    "2023-12-31 23:59:59", "2024-01-01 00:00:00", "2024-02-25 23:59:59", "2024-02-26 00:00:00",
    "2024-02-29 00:00:00", "2024-02-29 23:59:59", "2024-03-01 00:00:00", "2024-03-03 23:59:59",
    "2024-03-04 00:00:00", "2024-12-29 23:59:59", "2024-12-30 00:00:00", "2024-12-31 23:59:59",
    "2025-01-01 00:00:00", "2025-01-05 23:59:59", "2025-01-06 00:00:00",
};

// The test's own record of one stock-in line. Money is held in whole cents so that sums stay
// exact, and the time stays in the text form written to the table, where comparing strings also
// compares moments.
struct Line
{
    int doc;
    qint64 cents;
    QString time;
};

// Each operation changes or reads the program and writes its description into what. Entries in
// lines and rowids stand for rows of 入库记录表, and perDocument() works out every expected figure from
// them, never from the database.
class ReportRandomPeriodsInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchSetWithTheWrench(0);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        // The setup handle is let go before the program starts on the account set.
        db.reset();
        startProgram([](Workspace &ws) {
            registerReportsWindows(ws);
            registerQueryWindows(ws);
        });
        OpenOptions options;
        options.password = AccountSetPassword();
        // A second connection to the same storage.dat, open while the program runs, plays the
        // other workstation.
        other = Database::open(folder.filePath(QStringLiteral("storage.dat")), options);
        ASSERT_TRUE(other);
    }
    void TearDown() override
    {
        other.reset();
        ReportProgramFixture::TearDown();
    }
    // Draws 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    static QString money(qint64 cents)
    {
        // Currency units are hundredths of a cent: 1234 cents become 123400 units, which is 12.34.
        // Spaces go because the printed and shown texts are compared without them.
        return FormatValue(Currency::fromUnits(cents * 100).toVariant(), QStringLiteral("Currency")).remove(QLatin1Char(' '));
    }

    // The period of kind 0..3 that holds a day: weeks begin on Mondays.
    static std::pair<QString, QString> periodOf(int kind, const QDate &day)
    {
        QDate start = day, end;
        switch (kind) {
        case 0: start = QDate(day.year(), 1, 1); end = start.addYears(1); break;
        case 1: start = QDate(day.year(), day.month(), 1); end = start.addMonths(1); break;
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday. Wednesday 2025-01-01 goes back two
        // days to 2024-12-30 and the week ends before 2025-01-06, so it crosses the year.
        case 2: start = day.addDays(1 - day.dayOfWeek()); end = start.addDays(7); break;
        default: end = start.addDays(1); break;
        }
        return {start.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), end.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))};
    }
    // Maps each document to its number of lines and its cents. The period's end is excluded: for
    // February 2024, a line at 2024-02-29 23:59:59 counts and one at 2024-03-01 00:00:00 does not.
    // A document without lines in the period has no entry.
    std::map<int, std::pair<int, qint64>> perDocument(const std::pair<QString, QString> &period) const
    {
        std::map<int, std::pair<int, qint64>> docs;
        for (const Line &l : lines)
            if (l.time >= period.first && l.time < period.second) {
                ++docs[l.doc].first;
                docs[l.doc].second += l.cents;
            }
        return docs;
    }

    void change(std::string &what)
    {
        // With no lines left an insert is forced, so the pick below never gets 0. Otherwise two in
        // three changes enter a line, and the rest are split evenly between redating and deleting.
        if (lines.empty() || pick(3) != 0) {
            // Nine document numbers for many lines make documents share lines; amounts run from
            // 0.01 to 99999.99. Braces fix the order of the three draws, which a repeated starting
            // number depends on.
            Line l{1 + pick(9), 1 + pick(9999999), QString::fromLatin1(kTimes[pick(std::size(kTimes))])};
            other->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                       "VALUES (1, ?, 1, ?, ?, ?, '甲', 1, 1, 0)"),
                        {l.doc, l.cents / 100.0, l.cents / 100.0, l.time});
            lines.push_back(l);
            // A new row gets a rowid above the highest present, so the maximum is the row just
            // entered. A number freed by a delete may return, but its old entry has left rowids by
            // then.
            rowids.push_back(other->scalar(QStringLiteral("SELECT max(rowid) FROM 入库记录表")).toLongLong());
            what = "enter doc " + std::to_string(l.doc) + " " + std::to_string(l.cents) + " at " + l.time.toStdString();
            return;
        }
        const int i = pick(int(lines.size()));
        if (pick(2) == 0) {
            lines[i].time = QString::fromLatin1(kTimes[pick(std::size(kTimes))]);
            other->exec(QStringLiteral("UPDATE 入库记录表 SET 时间 = ? WHERE rowid = ?"), {lines[i].time, rowids[i]});
            what = "date line " + std::to_string(rowids[i]) + " at " + lines[i].time.toStdString();
        } else {
            other->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE rowid = ?"), {rowids[i]});
            what = "delete line " + std::to_string(rowids[i]);
            // Both vectors lose the same index; otherwise later updates and deletes would hit rows
            // other than those the test believes.
            lines.erase(lines.begin() + i);
            rowids.erase(rowids.begin() + i);
        }
    }
    void switchKind(std::string &what)
    {
        const int kind = pick(4);
        click(QStringLiteral("mnuTimeRange_%1").arg(kind));
        what = "period kind " + std::to_string(kind);
        // print() and documentSummary() take the kind from the view, so it must have changed
        // before they run.
        ASSERT_EQ(workspace->view.TimeStep, kind);
    }
    void print(std::string &what)
    {
        const int kind = workspace->view.TimeStep;
        const QDate day = QDate::fromString(QString::fromLatin1(kTimes[pick(std::size(kTimes))]).left(10), Qt::ISODate);
        what = "print kind " + std::to_string(kind) + " for " + day.toString(Qt::ISODate).toStdString();
        // A new name for each print keeps an earlier file from passing for this one in the
        // existence checks below.
        printInto(QStringLiteral("period%1.pdf").arg(++prints));
        ui.clear();
        // The handler is set up before the click that brings up the modal dialog. A year needs
        // only the first box, a month two, a week or day all three.
        whenModal<frmSearch>([=](frmSearch &d) {
            retypeBox(d.txtSearch[0], QString::number(day.year()));
            if (kind >= 1)
                retypeBox(d.txtSearch[1], QString::number(day.month()));
            if (kind >= 2)
                retypeBox(d.txtSearch[2], QString::number(day.day()));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("mnuSubPrint_%1").arg(kind));
        const auto period = periodOf(kind, day);
        int count = 0;
        qint64 cents = 0;
        // The closing line counts stock-in lines, not documents: two lines of one document add 2.
        for (const auto &[doc, sum] : perDocument(period)) {
            count += sum.first;
            cents += sum.second;
        }
        if (count == 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }, 10000));
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!没有可供打印的数据!"));
            EXPECT_FALSE(QFile::exists(pdf));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
            // Text taken from a PDF can be broken by spaces, line ends and page breaks, so all are
            // removed before the search.
            const QString printed = pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
            const QString closing = QStringLiteral("入库%1次总额:%2元").arg(count).arg(money(cents));
            EXPECT_TRUE(printed.contains(closing)) << closing.toStdString() << "\n" << printed.toStdString();
        }
        // The view has moved to the period printed.
        EXPECT_EQ(toDbDate(workspace->view.ViewDates.start), period.first);
    }
    void documentSummary(std::string &what)
    {
        what = "document summary";
        const int kind = workspace->view.TimeStep;
        // The view's start day picks the period of the current kind: a start of 2024-12-30 means
        // that week under kind 2 but the year 2024 under kind 0.
        const auto period = periodOf(kind, workspace->view.ViewDates.start.date());
        QString caption;
        QStringList rows;
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        // The rows are copied before the window closes. The caption, empty until then, tells the
        // wait below that the window was reached.
        whenModal<frmDataGrid>([&caption, &rows](frmDataGrid &w) {
            caption = w.windowTitle();
            rows = headingsAndSortedRows(*w.grid()->model());
            w.close();
        });
        click(QStringLiteral("mnuSubTotal_3"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000)) << ui.lastMessage().toStdString();
        QStringList expected{QStringLiteral("入库单号|笔数|小计金额")};
        // Document 3 with two lines totalling 1234 cents is expected as 0000003|2|12.34. An empty
        // period leaves the headings alone.
        for (const auto &[doc, sum] : perDocument(period))
            expected << QStringLiteral("%1|%2|%3").arg(doc, 7, 10, QLatin1Char('0')).arg(sum.first).arg(money(sum.second));
        // The headings stay first; only the rows after them are sorted, to match the order of the
        // rows read from the grid.
        std::sort(expected.begin() + 1, expected.end());
        for (QString &r : rows)
            r.remove(QLatin1Char(' '));
        EXPECT_EQ(rows, expected) << period.first.toStdString();
    }

    std::unique_ptr<Database> other;
    // Parallel vectors: rowids[i] is the table row of lines[i].
    std::vector<Line> lines;
    std::vector<qint64> rowids;
    std::mt19937 rng;
    int prints = 0;
};

TEST_F(ReportRandomPeriodsInProgram, PrintedPeriodsAndSummariesFollowLateEntriesInAnyOrder)
{
    const unsigned startNumber = randomStart("REPORT_RANDOM_START", 9120u);
    rng = std::mt19937(startNumber);
    std::vector<std::string> done;
    for (int step = 0; step < 60 && !HasFailure(); ++step) {
        std::string what;
        // Of 100 draws, 40 change lines, 15 switch the kind, 30 print and 15 run the summary.
        const int op = pick(100);
        SCOPED_TRACE("start " + std::to_string(startNumber) + ", step " + std::to_string(step));
        if (op < 40)
            change(what);
        else if (op < 55)
            switchKind(what);
        else if (op < 85)
            print(what);
        else
            documentSummary(what);
        // Recorded even when the step failed, so the list printed at the end closes with the
        // failing operation.
        done.push_back(what);
    }
    if (HasFailure())
        for (std::size_t i = 0; i < done.size(); ++i)
            std::cout << i << ": " << done[i] << "\n";
}

} // namespace
} // namespace kv::test
