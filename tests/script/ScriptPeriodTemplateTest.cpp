// A print template that reports the records of a period the user types into its input boxes: the
// rows it prints, their dates and the period's total and count, across month, leap-day and year
// ends, typed in the forms users type dates, and run again for a past period after back-dated
// records and corrections came in. Every figure is the hand-worked one.
#include "script/PrintTemplate.h"

#include "core/FileHelpers.h"
#include "platform/Database.h"
#include "platform/TextUtil.h"
#include "support/LocalTimeZone.h"
#include "support/TempAccountSet.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <ostream>
#include <random>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kv::test {
namespace {

// The period report: every row of the period, its date and amount; then the total and the count.
const char *const kPeriodReport =
    "Dim;String;D1;D2\n"
    "InputBox;D1;\"起始日期\"\n"
    "InputBox;D2;\"终止日期\"\n"
    "Dim;Recordset;rs\n"
    "Set;rs;\"SELECT 时间, 总额 FROM 入库记录表 WHERE 时间 Between '\"&#D1&\"' And '\"&#D2&\"' ORDER BY 时间, rowid\"\n"
    "Dim;Numeric;T;N\n"
    "PrnTemplet;0;0;[时间]\nPrnInfo;Add;rs;day;yyyy年m月d日\n"
    "PrnTemplet;40;0;[总额]\nPrnInfo;Add;rs;amount;0.00\n"
    "AccumInfo;Add;rs;sum;T;[总额]\nAccumInfo;Add;rs;cnt;N\n"
    "RecsPrn;0;10;rs;1000;0;5\n"
    "String;0;200;#T\nString;40;200;#N\n";

class ScriptPeriodTemplate : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ASSERT_TRUE(db);
        context.db = db.get();
        context.ui = &ui;
        context.spoolFolder = spoolDir.path();
        context.userName = QStringLiteral("张三");
        context.quantityFormat = QStringLiteral("0.00");
        context.play = [this](const QString &path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            for (QString line = ReadTextValue(f, QString()); !line.isEmpty(); line = ReadTextValue(f, QString()))
                spool.append(line);
        };
        add({{"2024-01-31 23:59:59", 1}, {"2024-02-01 00:00:00", 2}, {"2024-02-29 00:00:00", 4},
             {"2024-02-29 10:00:00", 8}, {"2024-03-01 00:00:00", 16}, {"2026-12-31 23:59:59", 32},
             {"2027-01-01 00:00:00", 64}});
    }

    void add(std::initializer_list<std::pair<const char *, int>> rows)
    {
        for (const auto &[time, amount] : rows)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (入库单号, ID, 数量, 单价, 总额, 时间) VALUES (?, 1, 1, ?, ?, ?)"),
                     {++bill, amount, amount, QString::fromLatin1(time)});
    }

    // Runs the report for the period the user types; the spool's lines, or a failure.
    QStringList report(const QString &from, const QString &to)
    {
        ui.clear();
        ui.answerInput(from);
        ui.answerInput(to);
        spool.clear();
        const QString path = spoolDir.filePath(QStringLiteral("period.tld"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toGb18030(QString::fromUtf8(kPeriodReport)));
        f.close();
        const TemplateOutcome outcome = RunPrintTemplate(path, QStringLiteral("1"), context);
        EXPECT_EQ(outcome, TemplateOutcome::Printed) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        return spool;
    }

    // The lines the report prints for rows of (day, amount) and the total and count.
    static QStringList printed(const QList<std::pair<QString, QString>> &rows, const QString &total)
    {
        QStringList lines;
        int y = 10;
        for (const auto &[day, amount] : rows) {
            lines << QStringLiteral("STRINGS;0;%1;%2;;;;").arg(y).arg(day)
                  << QStringLiteral("STRINGS;40;%1;%2;;;;").arg(y).arg(amount);
            y += 5;
        }
        lines << QStringLiteral("STRING;0;200;%1;;;;").arg(total) << QStringLiteral("STRING;40;200;%1;;;;").arg(rows.size());
        return lines;
    }
    static QStringList withoutFonts(QStringList lines)
    {
        lines.removeIf([](const QString &l) { return l.startsWith(QLatin1String("Font;"), Qt::CaseInsensitive); });
        return lines;
    }

    QTemporaryDir spoolDir;
    TemplateRunContext context;
    QStringList spool;
    int bill = 0;
};

// A period runs from midnight of its first day up to midnight of its last day, as the old engine
// read a date typed without a time; typed with the last second, the whole last day counts.
TEST_F(ScriptPeriodTemplate, APeriodsRowsTotalAndCountAcrossMonthAndYearEnds)
{
    using Rows = QList<std::pair<QString, QString>>;
    const struct
    {
        const char *from, *to;
        Rows rows;
        const char *total;
    } cases[] = {
        {"2024-2-1", "2024-2-29", Rows{{"2024年2月1日", "2.00"}, {"2024年2月29日", "4.00"}}, "6"},
        {"2024/02/01", "2024/02/29 23:59:59",
         Rows{{"2024年2月1日", "2.00"}, {"2024年2月29日", "4.00"}, {"2024年2月29日", "8.00"}}, "14"},
        {"2024-01-31", "2024-01-31", Rows{}, "0"},
        {"2024-01-31", "2024-02-01", Rows{{"2024年1月31日", "1.00"}, {"2024年2月1日", "2.00"}}, "3"},
        {"2026-12-31", "2027-1-1", Rows{{"2026年12月31日", "32.00"}, {"2027年1月1日", "64.00"}}, "96"},
        {"2027-01-01", "2027-01-01", Rows{{"2027年1月1日", "64.00"}}, "64"},
        {"2024-03-01 00:00:00", "2026-12-31 23:59:59", Rows{{"2024年3月1日", "16.00"}, {"2026年12月31日", "32.00"}}, "48"},
        // Typed as this system's long date, and as its long date with a time: the same period.
        {"2024年2月1日", "2024年2月29日", Rows{{"2024年2月1日", "2.00"}, {"2024年2月29日", "4.00"}}, "6"},
        {"2024年1月31日 23:59:59", "2024年2月29日 10:00", Rows{{"2024年1月31日", "1.00"}, {"2024年2月1日", "2.00"},
                                                              {"2024年2月29日", "4.00"}, {"2024年2月29日", "8.00"}}, "15"},
        {"2026年12月31日", "2027年1月1日", Rows{{"2026年12月31日", "32.00"}, {"2027年1月1日", "64.00"}}, "96"},
        // Typed end first: the same period.
        {"2024-2-29", "2024-2-1", Rows{{"2024年2月1日", "2.00"}, {"2024年2月29日", "4.00"}}, "6"},
        {"2027年1月1日", "2026年12月31日", Rows{{"2026年12月31日", "32.00"}, {"2027年1月1日", "64.00"}}, "96"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        EXPECT_EQ(withoutFonts(report(QString::fromUtf8(c.from), QString::fromUtf8(c.to))),
                  printed(c.rows, QString::fromUtf8(c.total)));
    }
}

// A past month reported again after records were entered late for it, one was corrected and one
// moved out of it: the report shows the month as it now stands, and the month after it is untouched.
TEST_F(ScriptPeriodTemplate, APastMonthAgainAfterBackDatedWork)
{
    using Rows = QList<std::pair<QString, QString>>;
    const QStringList february = report(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29 23:59:59"));
    EXPECT_EQ(withoutFonts(february),
              printed(Rows{{"2024年2月1日", "2.00"}, {"2024年2月29日", "4.00"}, {"2024年2月29日", "8.00"}}, "14"));
    const QStringList march = report(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31 23:59:59"));

    // Entered in March, dated in February: before the rows it follows in time.
    add({{"2024-02-15 08:00:00", 128}});
    db->exec(QStringLiteral("UPDATE 入库记录表 SET 总额=2.5 WHERE 时间='2024-02-01 00:00:00'"));
    db->exec(QStringLiteral("UPDATE 入库记录表 SET 时间='2024-03-31 23:59:59' WHERE 总额=8"));
    EXPECT_EQ(withoutFonts(report(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29 23:59:59"))),
              printed(Rows{{"2024年2月1日", "2.50"}, {"2024年2月15日", "128.00"}, {"2024年2月29日", "4.00"}}, "134.5"));
    // March now holds the row moved into its last second as well.
    EXPECT_EQ(withoutFonts(report(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31 23:59:59"))),
              printed(Rows{{"2024年3月1日", "16.00"}, {"2024年3月31日", "8.00"}}, "24"));
    EXPECT_NE(march, spool);
}

// The bill of one document printed after lines were added, changed, moved to another document and
// deleted in a random order from a printed starting number, some of them dated before lines already entered:
// the bill prints the document's lines in the order of their dates, each amount as stored, and
// the total of exactly those amounts, to the cent, whatever happened before.
TEST_F(ScriptPeriodTemplate, ABillAfterChangesInAnyOrder)
{
    const char *const billTemplate =
        "Style;Bill\n"
        "Dim;Recordset;rs\n"
        "Set;rs;\"SELECT 时间, 总额 FROM 入库记录表 WHERE 入库单号=\"&#lTNO&\" ORDER BY 时间, rowid\"\n"
        "Dim;Numeric;T;N\n"
        "PrnTemplet;0;0;[时间]\nPrnInfo;Add;rs;day;yyyy-mm-dd hh:nn\n"
        "PrnTemplet;40;0;[总额]\nPrnInfo;Add;rs;amount;0.00\n"
        "AccumInfo;Add;rs;sum;T;[总额]\nAccumInfo;Add;rs;cnt;N\n"
        "RecsPrn;0;10;rs;1000;0;5\n"
        "String;0;200;#T\nString;40;200;#N\n";
    const QString path = spoolDir.filePath(QStringLiteral("bill.tld"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toGb18030(QString::fromUtf8(billTemplate)));
    }
    db->exec(QStringLiteral("DELETE FROM 入库记录表"));

    const unsigned startNumber = 181226;
    std::printf("start %u\n", startNumber);
    RecordProperty("start", std::to_string(startNumber));
    std::mt19937 rng(startNumber);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Moments around a month's and a year's end, and a leap day.
    const char *const moments[] = {"2024-02-28 23:59:59", "2024-02-29 00:00:00", "2024-02-29 12:30:00",
                                   "2024-03-01 00:00:00", "2024-12-31 23:59:00", "2025-01-01 00:00:00"};
    struct Line
    {
        qint64 rowid;
        int bill;
        QString time;
        qint64 cents;
    };
    std::vector<Line> model;
    const auto centsText = [](qint64 cents) {
        return QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(std::abs(cents) / 100).arg(std::abs(cents) % 100, 2, 10, QLatin1Char('0'));
    };
    // The total as the template's arithmetic writes a number: no trailing zeros, no point for a
    // whole number, no zero before the point.
    const auto totalText = [](qint64 cents) {
        QString t = QString::number(double(cents) / 100, 'f', 2);
        while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
            t.chop(1);
        if (t.startsWith(QLatin1String("0.")))
            t.remove(0, 1);
        else if (t.startsWith(QLatin1String("-0.")))
            t.remove(1, 1);
        return t;
    };

    for (int step = 0; step < 120; ++step) {
        const int bill = 1 + pick(3);
        QString did;
        switch (pick(5)) {
        case 0:
        case 1: {
            const QString time = QString::fromLatin1(moments[pick(int(std::size(moments)))]);
            const qint64 cents = (pick(2) ? 1 : -1) * (1 + pick(99999));
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (入库单号, ID, 数量, 单价, 总额, 时间) VALUES (?, 1, 1, ?, ?, ?)"),
                     {bill, double(cents) / 100, double(cents) / 100, time});
            model.push_back({db->scalar(QStringLiteral("SELECT max(rowid) FROM 入库记录表")).toLongLong(), bill, time, cents});
            did = QStringLiteral("add %1 %2 %3").arg(bill).arg(time).arg(cents);
            break;
        }
        case 2:
            if (!model.empty()) {
                Line &l = model.at(pick(int(model.size())));
                l.cents = 1 + pick(99999);
                db->exec(QStringLiteral("UPDATE 入库记录表 SET 总额=? WHERE rowid=?"), {double(l.cents) / 100, l.rowid});
                did = QStringLiteral("change %1").arg(l.rowid);
            }
            break;
        case 3:
            if (!model.empty()) {
                Line &l = model.at(pick(int(model.size())));
                l.bill = bill;
                l.time = QString::fromLatin1(moments[pick(int(std::size(moments)))]);
                db->exec(QStringLiteral("UPDATE 入库记录表 SET 入库单号=?, 时间=? WHERE rowid=?"), {bill, l.time, l.rowid});
                did = QStringLiteral("move %1").arg(l.rowid);
            }
            break;
        case 4:
            if (!model.empty()) {
                const size_t at = size_t(pick(int(model.size())));
                db->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE rowid=?"), {model.at(at).rowid});
                did = QStringLiteral("delete %1").arg(model.at(at).rowid);
                model.erase(model.begin() + qsizetype(at));
            }
            break;
        }
        SCOPED_TRACE(QStringLiteral("step %1: %2, bill %3, start %4").arg(step).arg(did).arg(bill).arg(startNumber).toStdString());
        std::vector<Line> lines;
        for (const Line &l : model)
            if (l.bill == bill)
                lines.push_back(l);
        std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
            return a.time != b.time ? a.time < b.time : a.rowid < b.rowid;
        });
        QStringList expected;
        qint64 total = 0;
        int y = 10;
        for (const Line &l : lines) {
            expected << QStringLiteral("STRINGS;0;%1;%2;;;;").arg(y).arg(l.time.left(16))
                     << QStringLiteral("STRINGS;40;%1;%2;;;;").arg(y).arg(centsText(l.cents));
            total += l.cents;
            y += 5;
        }
        expected << QStringLiteral("STRING;0;200;%1;;;;").arg(totalText(total))
                 << QStringLiteral("STRING;40;200;%1;;;;").arg(lines.size());
        ui.clear();
        spool.clear();
        ASSERT_EQ(RunPrintTemplate(path, QString::number(bill), context), TemplateOutcome::Printed) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ASSERT_EQ(withoutFonts(spool), expected);
    }
}

// A date a template formats, as a record gives it or as the user typed it, the long date of the
// locale included, prints as that day and time on any machine: the long date was printed as typed,
// whatever the format asked, and a midnight that summer time skips where the machine is (Santiago
// on 8 September 2024, Beirut on 29 March 2026) printed as 01:00.
TEST_F(ScriptPeriodTemplate, DatesFormattedAsTheyWereWrittenOnEveryMachine)
{
    const struct
    {
        const char *typed, *printed;
    } cases[] = {
        {"2024-2-9", "2024年2月9日 00:00"},
        {"2024年2月9日", "2024年2月9日 00:00"},
        {"2024年12月31日 23:59", "2024年12月31日 23:59"},
        {"2024-02-29 10:00", "2024年2月29日 10:00"},
        {"2024/02/29", "2024年2月29日 00:00"},
        {"2024-09-08", "2024年9月8日 00:00"},
        {"2024-09-08 00:00:00", "2024年9月8日 00:00"},
        {"2026-03-29", "2026年3月29日 00:00"},
        {"2026-03-29 02:30:00", "2026年3月29日 02:30"},
        {"O-12-3", "O-12-3"},
    };
    db->exec(QStringLiteral("DELETE FROM 入库记录表"));
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (入库单号, ID, 数量, 单价, 总额, 时间) VALUES (1, 1, 1, 1, 1, '2024-09-08 00:00:00'), "
                            "(1, 1, 1, 1, 2, '2026-03-29 00:00:00')"));
    const QString path = spoolDir.filePath(QStringLiteral("f.tld"));
    for (const char *zone : {"UTC", "Asia/Shanghai", "America/Santiago", "Asia/Beirut"}) {
        LocalTimeZone tz(zone);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.typed);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(toGb18030(QStringLiteral("Dim;String;D;E\nInputBox;D;\"日期\"\nFormat;E;#D;yyyy年m月d日 hh:nn\nString;0;0;#E\n")));
            f.close();
            ui.clear();
            ui.answerInput(QString::fromUtf8(c.typed));
            spool.clear();
            ASSERT_EQ(RunPrintTemplate(path, QStringLiteral("1"), context), TemplateOutcome::Printed) << ui.lastMessage().toStdString();
            EXPECT_EQ(spool, QStringList{QStringLiteral("STRING;0;0;%1;;;;").arg(QString::fromUtf8(c.printed))});
        }
        // A text format takes a date as it is written, the long date too.
        for (const auto &[typed, formats, printed] : {std::tuple{"2024-02-09", "Long Date,@@@@@@@@@@@@", "   2024年2月9日"},
                                                      std::tuple{"2024年2月9日", "!@@@@@@@@@@@@", "2024年2月9日   "},
                                                      std::tuple{"2024-2-9", "@@@@@@@@@@", "  2024-2-9"}}) {
            SCOPED_TRACE(std::string(zone) + " " + typed + " " + formats);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(toGb18030(QStringLiteral("Dim;String;D;E\nInputBox;D;\"日期\"\nFormat;E;#D;\"%1\"\nString;0;0;\"[\"&#E&\"]\"\n")
                                  .arg(QString::fromUtf8(formats))));
            f.close();
            ui.clear();
            ui.answerInput(QString::fromUtf8(typed));
            spool.clear();
            ASSERT_EQ(RunPrintTemplate(path, QStringLiteral("1"), context), TemplateOutcome::Printed) << ui.lastMessage().toStdString();
            EXPECT_EQ(spool, QStringList{QStringLiteral("STRING;0;0;[%1];;;;").arg(QString::fromUtf8(printed))});
        }
        // The records' own dates at those midnights.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toGb18030(QStringLiteral("Dim;Recordset;rs\nSet;rs;\"SELECT 时间 FROM 入库记录表 ORDER BY 总额\"\n"
                                         "PrnTemplet;0;0;[时间]\nPrnInfo;Add;rs;day;yyyy-mm-dd hh:nn\nRecsPrn;0;0;rs;9;0;5\n")));
        f.close();
        ui.clear();
        spool.clear();
        ASSERT_EQ(RunPrintTemplate(path, QStringLiteral("1"), context), TemplateOutcome::Printed) << ui.lastMessage().toStdString();
        EXPECT_EQ(withoutFonts(spool), (QStringList{"STRINGS;0;0;2024-09-08 00:00;;;;", "STRINGS;0;5;2026-03-29 00:00;;;;"})) << zone;
    }
}

// Template runs one after the other in a random order from a printed starting number, each ending its own
// way: printed, failed inside a loop, inside a schedule section or with a recordset open, stopped, or
// declined at its question. Whatever ran before, a run starts fresh: its variables are new, its output is
// exactly its own, no spool file is left behind, and the account set is free to write.
TEST_F(ScriptPeriodTemplate, RunsEndingEveryWayLeaveNothingForTheNext)
{
    const struct
    {
        const char *text;
        TemplateOutcome outcome;
        QStringList printed;
    } runs[] = {
        {"Dim;Numeric;N\nSet;N;#N+1\nDim;String;S\nSet;S;\"a\"&#S\nString;0;0;#N\nString;0;0;#S\n",
         TemplateOutcome::Printed, {"STRING;0;0;1;;;;", "STRING;0;0;a;;;;"}},
        {"Dim;Numeric;N\nDo\nSet;N;#N+1\nString;#N;0;x\nExitDo;#N-2\nNoSuchCommand\nLoop\n", TemplateOutcome::Failed, {}},
        {"Dim;Recordset;rs\nSet;rs;\"SELECT 总额 FROM 入库记录表 ORDER BY 时间\"\nDim;Numeric;T\nPrnTemplet;0;0;[总额]\n"
         "AccumInfo;Add;rs;sum;T;[总额]\nRecsPrn;0;0;rs;3;0;5\nSet;T;#T/0\n",
         TemplateOutcome::Failed, {}},
        {"Schedule;On\nString;0;0;in\nSet;X;1\nSchedule;Off\n", TemplateOutcome::Failed, {}},
        {"String;0;0;a\nStop;\"不打印\"\nString;0;0;b\n", TemplateOutcome::Stopped, {}},
        {"Schedule\nString;0;0;a\nSchedule;Off\nPrompt;\"打印吗?\"\n", TemplateOutcome::Declined, {}},
        {"Dim;Recordset;rs\nSet;rs;\"SELECT Sum(总额) AS S FROM 入库记录表\"\nDim;String;V\nRecValue;V;rs;[S]\nString;0;0;#V\n",
         TemplateOutcome::Printed, {"STRING;0;0;127;;;;"}},
    };
    const QString path = spoolDir.filePath(QStringLiteral("run.tld"));
    const unsigned startNumber = 20261218;
    std::printf("start %u\n", startNumber);
    RecordProperty("start", std::to_string(startNumber));
    std::mt19937 rng(startNumber);
    for (int step = 0; step < 60; ++step) {
        const auto &r = runs[std::uniform_int_distribution<int>(0, int(std::size(runs)) - 1)(rng)];
        SCOPED_TRACE(QStringLiteral("step %1, start %2: %3").arg(step).arg(startNumber).arg(QString::fromUtf8(r.text)).toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toGb18030(QString::fromUtf8(r.text)));
        f.close();
        ui.clear();
        ui.answer(MsgAnswer::No);   // 打印吗?
        spool.clear();
        EXPECT_EQ(RunPrintTemplate(path, QStringLiteral("1"), context), r.outcome) << ui.lastMessage().toStdString();
        EXPECT_EQ(withoutFonts(spool), r.printed);
        if (r.outcome == TemplateOutcome::Printed) {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        } else if (r.outcome == TemplateOutcome::Failed) {
            EXPECT_FALSE(ui.messages.isEmpty());
        }
        EXPECT_FALSE(QFile::exists(spoolDir.filePath(QStringLiteral("Report.tld"))));
        EXPECT_FALSE(QFile::exists(spoolDir.filePath(QStringLiteral("Schedule.tld"))));
        // Nothing of the run holds the account set: a write goes through at once.
        db->exec(QStringLiteral("UPDATE 入库记录表 SET 单价 = 单价 WHERE 入库单号 = 1"));
        EXPECT_EQ(db->transactionDepth(), 0);
    }
}

} // namespace
} // namespace kv::test
