// The print-template interpreter on small templates: the spool it writes, its failures and
// questions, the variables, loops, schedule sections and the record commands on a real account set.
#include "script/PrintTemplate.h"
#include "script/SpoolFile.h"
#include "script/TemplateVariables.h"

#include "core/FileHelpers.h"
#include "core/SchemaHelpers.h"
#include "platform/Currency.h"
#include "platform/TextUtil.h"
#include "support/DesktopLocale.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFile.h"
#include "support/LocalTimeZone.h"
#include "support/TempAccountSet.h"
#include "support/TextPrinting.h"
#include "support/OpenFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kv::test {
namespace {

class TemplateRunner
{
public:
    explicit TemplateRunner(Database *db = nullptr)
    {
        context.db = db;
        context.ui = &ui;
        context.spoolFolder = dir.path();
        context.userName = QStringLiteral("张三");
        context.quantityFormat = QStringLiteral("0.00");
        // As the bill command tells a template: whether the account set's record tables are of the
        // newer format, with a batch number for the lines of a kit.
        context.bill.supportBatch = db && FieldExists(db, QStringLiteral("入库记录表"), QStringLiteral("BID"));
        context.play = [this](const QString &path) {
            ++plays;
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            for (QString line = ReadTextValue(f, QString()); !line.isEmpty(); line = ReadTextValue(f, QString()))
                spool.append(line);
        };
    }

    TemplateOutcome run(const QString &text, const QString &bill = QStringLiteral("12"))
    {
        const QString path = dir.filePath(QStringLiteral("t.tld"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toGb18030(text));
        f.close();
        spool.clear();
        return RunPrintTemplate(path, bill, context);
    }

    bool spoolsGone() const
    {
        return !QFile::exists(dir.filePath(reportSpoolName())) && !QFile::exists(dir.filePath(scheduleSpoolName()));
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &m : ui.messages)
            texts.append(m.text);
        return texts;
    }

    QTemporaryDir dir;
    ScriptedUserService ui;
    TemplateRunContext context;
    QStringList spool;
    int plays = 0;
};

struct SpoolCase
{
    const char *name;
    const char *templateText;
    QStringList expected;
};

class TemplateSpool : public ::testing::TestWithParam<SpoolCase>
{
};

TEST_P(TemplateSpool, WritesTheExpectedLines)
{
    TemplateRunner r;
    const SpoolCase &c = GetParam();
    EXPECT_EQ(r.run(QString::fromUtf8(c.templateText)), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, c.expected);
    EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(r.spoolsGone());
}

INSTANTIATE_TEST_SUITE_P(
    Interpreter, TemplateSpool,
    ::testing::Values(
        SpoolCase{"Geometry",
                  "PaperSize;9\nPosition;;5\nDrawWidth\nOrientation;2\nString;1+2;4*2;abc\n"
                  "Line;10;20;30;20;;;5;3\n' a comment\n\nnewpage\nEndDoc\n",
                  {"PAPERSIZE;9;0;0", "POSITION;0;5", "DRAWWIDTH;1", "ORIENTATION;2", "STRING;3;8;abc;;;;",
                   "LINE;10;20;30;20;;;5;3", "newpage", "EndDoc"}},
        SpoolCase{"VariablesAndQuotes",
                  "Dim;String;A;B\nDim;Numeric;N\nSet;A;\"合计\"\nSet;N;2*3\nString;#N;#N+1;#A\n"
                  "String;0;0;\"a b\"\nSet;B;\"总: \"&#A&\" 元\"\nString;0;0;#B\nString;0;0;#UserName\n",
                  {"STRING;6;7;合计;;;;", "STRING;0;0;a b;;;;", "STRING;0;0;总: 合计 元;;;;",
                   "STRING;0;0;张三;;;;"}},
        SpoolCase{"IfElse",
                  "If;0\nString;0;0;a\nElse\nString;0;0;b\nEndIf\nIf;1\nString;0;0;c\nElseIf;1\n"
                  "String;0;0;d\nEndIf\nIf;-1;NOT\nString;0;0;e\nEndIf\n",
                  {"STRING;0;0;b;;;;", "STRING;0;0;c;;;;", "STRING;0;0;e;;;;"}},
        SpoolCase{"NestedIfInSkippedBranch",
                  "If;0\nIf;1\nString;0;0;x\nElse\nString;0;0;y\nEndIf\nElse\nString;0;0;z\nEndIf\n",
                  {"STRING;0;0;z;;;;"}},
        SpoolCase{"DoLoopCounts",
                  "Dim;Numeric;I;R\nDo\nSet;I;#I+1\nString;#I;0;x\nValComp;R;#I;3\nExitDo;#I-2\nLoop\n"
                  "String;9;9;after\n",
                  {"STRING;1;0;X;;;;", "STRING;2;0;X;;;;", "STRING;3;0;X;;;;", "STRING;9;9;after;;;;"}},
        SpoolCase{"NestedLoopExitLeavesInner",
                  "Dim;Numeric;I;J\nDo\nSet;I;#I+1\nSet;J;0\nDo\nSet;J;#J+1\nExitDo;#J-1\nLoop\n"
                  "String;#I;#J;in\nExitDo;#I-1\nLoop\n",
                  {"STRING;1;2;IN;;;;", "STRING;2;2;IN;;;;"}},
        SpoolCase{"ExitDoInsideIf",
                  "Dim;Numeric;I\nDo\nSet;I;#I+1\nIf;#I-1\nExitDo\nString;0;0;skipped\nEndIf\nLoop\n"
                  "String;#I;0;done\n",
                  {"STRING;2;0;done;;;;"}},
        SpoolCase{"ScheduleCopiedTwice",
                  "Schedule;On\nString;1;1;head\nEndDoc\nSchedule;Off\nSchedule;Print\nNewPage\n"
                  "Schedule;Print\n",
                  {"STRING;1;1;head;;;;", "NewPage", "STRING;1;1;head;;;;"}},
        SpoolCase{"ValCompLenMod",
                  "Dim;Numeric;R;L;M\nValComp;R;10;9\nString;#R;0;n\nValComp;R;10;9;S\nString;#R;0;s\nValComp;R;a;B;S;0\n"
                  "String;#R;0;c\nLen;L;abc\nString;#L;0;l\nLen;L;abc;B\nString;#L;0;b\nMod;M;7;2\n"
                  "String;#M;0;m\nMod;M;-7;2\nString;#M;0;m\n",
                  {"STRING;1;0;n;;;;", "STRING;-1;0;s;;;;", "STRING;1;0;c;;;;", "STRING;3;0;l;;;;",
                   "STRING;6;0;b;;;;", "STRING;1;0;m;;;;", "STRING;-1;0;m;;;;"}},
        // The ideographic blank is text: a label set in by it keeps it, while blanks and tabs around
        // the ";" are layout and go.
        SpoolCase{"IdeographicBlanksAreText",
                  "Dim;String;V\nSet;V;\"　备注\"\nString;10;10;　　合计　\nString; 1 ;\t2\t;#V\n"
                  "String;0;0;\"　\"&#V&\"　\"\n",
                  {"STRING;10;10;　　合计　;;;;", "STRING;1;2;　备注;;;;", "STRING;0;0;　　备注　;;;;"}},
        // A number typed in full-width forms is the number it shows, held in half-width forms as
        // the other numbers are (so that it reads as that number in a query too).
        SpoolCase{"FullWidthNumbers",
                  "Dim;Numeric;N;M\nSet;N;１２．５\nString;#N;0;#N\nSet;M;#N*２\nString;0;0;#M\n"
                  "String;１０;２０;x\n",
                  {"STRING;12.5;0;12.5;;;;", "STRING;0;0;25;;;;", "STRING;１０;２０;x;;;;"}},
        // A character beyond the basic plane is one character and two two-byte units.
        SpoolCase{"LenCountsCharactersBeyondTheBasicPlaneOnce",
                  "Dim;Numeric;L\nLen;L;张𠮷\nString;#L;0;l\nLen;L;😀𡘙店\nString;#L;0;e\nLen;L;张𠮷;B\n"
                  "String;#L;0;b\nTextSize;L;张𠮷\nString;#L;0;t\nTextSize;L;张𠮷;H\nString;#L;0;h\n",
                  {"STRING;2;0;l;;;;", "STRING;3;0;e;;;;", "STRING;6;0;b;;;;", "STRING;2;0;t;;;;",
                   "STRING;6;0;h;;;;"}},
        // Numbers are compared as amounts of four decimals, a half rounded to the even neighbour as
        // every amount is: a difference of 0.00005 either way is none, one of 0.00006 is.
        SpoolCase{"ValCompRoundsTheDifferenceAsAnAmount",
                  "Dim;Numeric;R\nValComp;R;0.00005;0\nString;#R;0;a\nValComp;R;0;0.00005\nString;#R;0;b\n"
                  "ValComp;R;0.00006;0\nString;#R;0;c\nValComp;R;1.00005;1.0001\nString;#R;0;d\n",
                  {"STRING;0;0;a;;;;", "STRING;0;0;b;;;;", "STRING;1;0;c;;;;", "STRING;0;0;d;;;;"}},
        SpoolCase{"FormatChain",
                  "Dim;String;F;V\nSet;F;\"0.00\"\nFormat;V;3;#F\nString;0;0;#V\nSet;F;\"0.0,@@@@@@\"\n"
                  "Format;V;2*1.25;#F;.;N\nString;0;0;#V\n",
                  {"STRING;0;0;3.00;;;;", "STRING;0;0;...2.5;;;;"}},
        SpoolCase{"EchoSkipsAndEofEnds",
                  "Echo;On\nString;0;0;hidden\nEcho;Off\nString;0;0;shown\nEOF\nString;0;0;never\nBogus\n",
                  {"STRING;0;0;shown;;;;"}},
        SpoolCase{"FontLine",
                  "Font;\"宋体\";12\nFont;;;;;1\n",
                  {"FONT;宋体;12;;;;", "FONT;;;;;1;"}},
        // A kind given by reference keeps the quotes of its expansion, so it never reads as the
        // rectangle kind B.
        SpoolCase{"LineKindByReference",
                  "Dim;String;K\nSet;K;B\nLine;1;1;2;2;#K\nLine;1;1;2;2;B\n",
                  {"LINE;1;1;2;2;\"B\";;;", "LINE;1;1;2;2;B;;;"}},
        // Loop lines are buffered in capitals (Chinese text as it is); a page break outside a loop
        // is written as read.
        SpoolCase{"LoopLinesInCapitals",
                  "Do\nNewPage\nString;0;0;abc 螺丝\nExitDo\nLoop\nNewPage\nString;0;0;abc 螺丝\n",
                  {"NEWPAGE", "STRING;0;0;ABC 螺丝;;;;", "NewPage", "STRING;0;0;abc 螺丝;;;;"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct FailureCase
{
    const char *name;
    const char *templateText;
    const char *lastMessage;
};

class TemplateFailures : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(TemplateFailures, ReportOnceAndPrintNothing)
{
    TemplateRunner r;
    const FailureCase &c = GetParam();
    EXPECT_EQ(r.run(QString::fromUtf8(c.templateText)), TemplateOutcome::Failed);
    EXPECT_EQ(r.plays, 0);
    ASSERT_FALSE(r.ui.messages.isEmpty());
    EXPECT_EQ(r.ui.lastMessage(), QString::fromUtf8(c.lastMessage));
    EXPECT_EQ(r.ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_TRUE(r.spoolsGone());
}

INSTANTIATE_TEST_SUITE_P(
    Interpreter, TemplateFailures,
    ::testing::Values(
        FailureCase{"UnknownCommand", "String;0;0;a\nPrintIt;1\n",
                    "Unknown function or syntax!\n\nIlegal scription:\n[PrintIt;1]"},
        FailureCase{"QuotedSemicolon", "String;0;0;\"a;b\"\n",
                    "Ilegal expression or parametre!\n\nIlegal scription:\n[String;0;0;\"a;b\"]"},
        FailureCase{"EndsInsideIf", "If;1\nString;0;0;a\n", "'END IF' syntax needed!"},
        FailureCase{"EndsInsideSchedule", "Schedule;On\nString;0;0;a\n", "Schedule/Off syntax needed!"},
        FailureCase{"ScheduleTwice", "Schedule\nSchedule;on\n",
                    "'Schedule;On syntax conflicit!\n\nIlegal scription:\n[Schedule;on]"},
        FailureCase{"PrintWithoutSection", "Schedule;Print\n",
                    "None schedule scription available!\n\nIlegal scription:\n[Schedule;Print]"},
        FailureCase{"DoWithoutLoop", "Do\nString;0;0;a\n",
                    "Ilegal 'DO' syntax.For example none 'LOOP' responsable.\n\nIlegal scription:\n[Do]"},
        FailureCase{"LoopWithoutDo", "Loop\n", "Ilegal 'Loop' syntax.None 'Do'.\n\nIlegal scription:\n[Loop]"},
        FailureCase{"ElseWithoutIf", "Else\n", "'ElseIf without 'IF'!\n\nIlegal scription:\n[Else]"},
        FailureCase{"EndIfWithoutIf", "EndIf\n", "'EndIf without 'If'!\n\nIlegal scription:\n[EndIf]"},
        FailureCase{"EndlessLoopBounded", "Do\nString;0;0;a\nLoop\n",
                    "循环次数太多(超过 100000 次)! 没有执行到 'ExitDo'?\n\nIlegal scription:\n[LOOP]"},
        FailureCase{"DimTwice", "Dim;String;X\nDim;String;X\n", "\n\nIlegal scription:\n[Dim;String;X]"},
        FailureCase{"DimInLoopBody", "Do\nDim;String;Y\nLoop\n", "\n\nIlegal scription:\n[DIM;STRING;Y]"},
        FailureCase{"ModByZero", "Mod;M;7;0\n", "除数为零\n\nIlegal scription:\n[Mod;M;7;0]"},
        FailureCase{"UndeclaredReference", "String;0;0;#NOPE\n",
                    "Ilegal expression or parametre!\n\nIlegal scription:\n[String;0;0;#NOPE]"},
        FailureCase{"FormatWithLiteralHash", "Format;V;3;#,##0\n",
                    "Ilegal expression or parametre!\n\nIlegal scription:\n[Format;V;3;#,##0]"},
        FailureCase{"PrnInfoBeforeTemplet", "Dim;Recordset;rs\nPrnInfo;Add;rs;a\n",
                    "Before 'PrnInfo','PrnTemplet' syntax needed!\n\nIlegal scription:\n[PrnInfo;Add;rs;a]"},
        FailureCase{"UnknownStyle", "Style;Report\n",
                    "Ilegal expression or parametre!\n\nIlegal scription:\n[Style;Report]"},
        FailureCase{"NumericInputCancelled", "Dim;Numeric;N\nInputBox;N;\"数量\"\n",
                    "Ilegal expression or parametre!\n\nIlegal scription:\n[InputBox;N;\"数量\"]"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TemplateRun, ReportsTheFailingLineOnlyOnceAfterTheHelpersOwnMessage)
{
    TemplateRunner r;
    r.run(QStringLiteral("String;0;0;#NOPE\n"));
    ASSERT_EQ(r.ui.messages.size(), 2);
    EXPECT_EQ(r.ui.messages[0].text, QStringLiteral("Varient [NOPE] has not declared yet!"));
}

// References that cannot be joined (a literal touching the reference without "&", a "#" without a
// name) fail the line with its one report and no message of their own.
TEST(TemplateRun, UnjoinedReferencesFailWithTheLineReportAlone)
{
    for (const char *line : {"Set;B;\"x\"#A", "Set;B;#A \"x\"", "Set;B;\"x\"&#", "String;0;0;#"}) {
        SCOPED_TRACE(line);
        TemplateRunner r;
        EXPECT_EQ(r.run(QStringLiteral("Dim;String;A;B\nSet;A;5\n%1\n").arg(QString::fromUtf8(line))),
                  TemplateOutcome::Failed);
        EXPECT_EQ(r.messages(), QStringList{QStringLiteral("Ilegal expression or parametre!\n\nIlegal scription:\n[%1]")
                                                .arg(QString::fromUtf8(line))});
    }
}

TEST(TemplateRun, PromptAnsweredNoPrintsNothingAndRemovesTheSpools)
{
    TemplateRunner r;
    r.ui.answer(MsgAnswer::No);
    EXPECT_EQ(r.run(QStringLiteral("Schedule\nString;0;0;a\nSchedule;Off\nPrompt;\"打印吗?\"\n")),
              TemplateOutcome::Declined);
    EXPECT_EQ(r.plays, 0);
    ASSERT_EQ(r.ui.messages.size(), 1);
    EXPECT_EQ(r.ui.messages[0].text, QStringLiteral("打印吗?"));
    EXPECT_EQ(r.ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(r.spoolsGone());

    r.ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(r.run(QStringLiteral("Prompt;\"打印吗?\"\nString;0;0;a\n")), TemplateOutcome::Printed);
    EXPECT_EQ(r.plays, 1);
    EXPECT_TRUE(r.spoolsGone());
}

// An answer the user types is printed as typed: a "#" in it (1#仓) is no reference.
TEST(TemplateRun, InputAnswerWithHashIsPrintedAsTyped)
{
    TemplateRunner r;
    r.ui.answerInput(QStringLiteral("1#仓"));
    EXPECT_EQ(r.run(QStringLiteral("Dim;String;W;F\nInputBox;W;\"仓库\"\nString;0;0;\"仓库: \"&#W\n"
                                   "Format;F;#W;@@@@@@\nString;0;0;#F\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;仓库: 1#仓;;;;", "STRING;0;0;   1#仓;;;;"}));
}

// The user's name and a bill number with letters are printed as they are: a "#" in them is no
// reference.
TEST(TemplateRun, UserNameAndBillNumberWithHashArePrintedAsTheyAre)
{
    TemplateRunner r;
    r.context.userName = QStringLiteral("张#三");
    r.context.bill.alphaNo = true;
    EXPECT_EQ(r.run(QStringLiteral("Style;Bill\nString;0;0;#lTNO\nString;0;0;#UserName\n"), QStringLiteral("RK#12")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;RK#12;;;;", "STRING;0;0;张#三;;;;"}));
}

TEST(TemplateRun, StopAndPauseEndTheRunWithoutPrinting)
{
    TemplateRunner r;
    EXPECT_EQ(r.run(QStringLiteral("String;0;0;a\nStop;\"不打印\"\nString;0;0;b\n")), TemplateOutcome::Stopped);
    EXPECT_EQ(r.ui.lastMessage(), QStringLiteral("不打印"));
    EXPECT_EQ(r.ui.messages.last().icon, MsgIcon::Information);
    r.ui.clear();
    EXPECT_EQ(r.run(QStringLiteral("String;0;0;a\nPause\n")), TemplateOutcome::Stopped);
    EXPECT_TRUE(r.ui.messages.isEmpty());
    EXPECT_EQ(r.plays, 0);
    EXPECT_TRUE(r.spoolsGone());
}

TEST(TemplateRun, AMissingTemplateDoesNothing)
{
    TemplateRunner r;
    EXPECT_EQ(RunPrintTemplate(r.dir.filePath(QStringLiteral("none.tld")), QString(), r.context),
              TemplateOutcome::Missing);
    EXPECT_TRUE(r.ui.messages.isEmpty());
}

// The bound on loop passes is one loop's: a table of rows with a loop over the columns of each row
// runs more passes in all than one loop may, and prints; an inner loop that never ends is stopped.
TEST(TemplateRun, LoopPassesAreBoundedPerLoop)
{
    TemplateRunner r;
    r.context.maxLoopPasses = 10;
    const QString table = QStringLiteral("Dim;Numeric;I;J\nDo\nSet;I;#I+1\nSet;J;0\nDo\nSet;J;#J+1\nString;#J;#I;格\n"
                                         "ExitDo;#J-5\nLoop\nExitDo;#I-5\nLoop\n");
    EXPECT_EQ(r.run(table), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool.size(), 36);
    EXPECT_EQ(r.spool.value(35), QStringLiteral("STRING;6;6;格;;;;"));
    EXPECT_TRUE(r.ui.messages.isEmpty());

    const QString endless = QStringLiteral("Dim;Numeric;I\nDo\nSet;I;#I+1\nDo\nString;0;0;x\nLoop\nExitDo;#I-2\nLoop\n");
    EXPECT_EQ(r.run(endless), TemplateOutcome::Failed);
    EXPECT_EQ(r.ui.lastMessage(), QStringLiteral("循环次数太多(超过 10 次)! 没有执行到 'ExitDo'?\n\n"
                                                 "Ilegal scription:\n[LOOP]"));
    EXPECT_EQ(r.plays, 1);
}

TEST(TemplateRun, PredefinedVariablesAndTheirRedeclaration)
{
    TemplateRunner r;
    r.context.noneSchedule = true;
    EXPECT_EQ(r.run(QStringLiteral("Dim;String;username\nString;#bSchedule;0;#UserName\nString;0;0;#sQFormat\n"
                                   "String;0;0;#sAFormat\n")),
              TemplateOutcome::Printed);
    EXPECT_EQ(r.spool, (QStringList{QStringLiteral("STRING;0;0;张三;;;;"), QStringLiteral("STRING;0;0;0.00;;;;"),
                                    QStringLiteral("STRING;0;0;Currency;;;;")}));
}

TEST(TemplateVariablesTest, DeclaringAndAssigning)
{
    ScriptedUserService ui;
    TemplateVariables vars(nullptr, ui);
    EXPECT_EQ(vars.declare(QStringLiteral("Date"), QStringLiteral("D")), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("Ilegal varient type."));
    EXPECT_EQ(vars.declare(QString(), QStringLiteral("D")), 0);
    ASSERT_EQ(vars.declare(QStringLiteral("numeric"), QStringLiteral("n")), 1);
    ASSERT_EQ(vars.declare(QStringLiteral("string"), QStringLiteral("A")), 2);
    EXPECT_EQ(vars.declare(QStringLiteral("recordset"), QStringLiteral("a")), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("Conflicit varient define! Varient has existed!"));

    struct Case { const char *name, *value; int result; const char *stored; };
    const Case cases[] = {
        {"N", "2*3", 1, "6"}, {"#n", "007", 1, "007"}, {"N", "abc", 0, "007"}, {"N", "", 0, "007"},
        {"A", "\"quoted\"", 2, "quoted"}, {"A", "\"x \"&#N", 2, "x 007"}, {"Z", "1", 0, nullptr},
    };
    for (const Case &c : cases) {
        QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(vars.set(name, QString::fromUtf8(c.value), true), c.result) << c.name << " " << c.value;
        if (c.stored) {
            EXPECT_EQ(vars.findScalar(name)->value, QString::fromUtf8(c.stored)) << c.value;
        }
    }

    QString a = QStringLiteral("A");
    vars.set(a, QStringLiteral("5"), true);
    struct Expansion { const char *text; bool textMode; bool ok; const char *result; };
    const Expansion expansions[] = {
        {"#A+1", false, true, "5+1"}, {"(#A+1)", false, true, "(5+1)"}, {"(#A)", false, false, nullptr},
        {"\"Total: \"&#A&\" units\"", true, true, "\"Total: 5 units\""}, {"\"x\"#A", true, false, nullptr},
        {"#", false, false, nullptr}, {"plain", true, true, "plain"},
    };
    for (const Expansion &e : expansions) {
        QString text = QString::fromUtf8(e.text);
        EXPECT_EQ(vars.expand(text, e.textMode, false), e.ok) << e.text;
        if (e.ok) {
            EXPECT_EQ(text, QString::fromUtf8(e.result)) << e.text;
        }
    }
    // A value holding a reference is spliced as it is, never expanded again.
    vars.set(a, QStringLiteral("#N"), true);
    EXPECT_EQ(vars.findScalar(QStringLiteral("A"))->value, QStringLiteral("007"));
}

TEST(TemplateVariablesTest, LoopBlocksAreReadWithTheirNesting)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("b.tld")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("do\r\nstring;0;0;a\r\n\r\n' note\r\nDO\r\ndo\r\nLoop\r\nLOOP\r\nloop\r\nAfter\r\n");
    f.seek(0);
    ReadTextValue(f, QString());   // the DO line
    QStringList lines;
    ASSERT_TRUE(ReadTplDoBlock(f, lines));
    EXPECT_EQ(lines, (QStringList{"DO", "STRING;0;0;A", "DO", "DO", "LOOP", "LOOP", "LOOP"}));
    ScriptedUserService ui;
    EXPECT_EQ(FindTplLoopEnd(lines, 2, ui), 5);
    EXPECT_EQ(FindTplLoopEnd(lines, 3, ui), 4);
    EXPECT_EQ(FindTplLoopEnd(QStringList{"DO", "DO"}, 1, ui), 0);
    EXPECT_EQ(ReadTextValue(f, QString()), QStringLiteral("After"));
    QStringList again;
    EXPECT_FALSE(ReadTplDoBlock(f, again));
}

// --- record commands on an account set ---

// A spool the disk cannot hold whole fails the run: nothing is played, so no bill is printed cut
// short, and the message names the spool that could not be written.
TEST(TemplateOnAFullDisk, ASpoolThatCannotBeWrittenWholePrintsNothing)
{
    struct Case
    {
        const char *name;
        const char *templateText;
        const char *spool;     // the file the disk refuses
    };
    const Case cases[] = {
        {"report lines", "Dim;Numeric;I\nDo\nSet;I;#I+1\nString;#I;0;abcdefghijklmnop\nExitDo;#I-300\nLoop\n",
         "Report.tld"},
        {"schedule lines",
         "Dim;Numeric;I\nSchedule;On\nDo\nSet;I;#I+1\nString;#I;0;abcdefghijklmnop\nExitDo;#I-300\nLoop\n"
         "Schedule;Off\nSchedule;Print\n",
         "Schedule.tld"},
        {"schedule copied into the report",
         "Dim;Numeric;I\nSchedule;On\nString;1;1;abcdefghijklmnop\nSchedule;Off\nDo\nSet;I;#I+1\nSchedule;Print\n"
         "ExitDo;#I-300\nLoop\n",
         "Report.tld"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRunner r;
        const QString path = r.dir.filePath(QStringLiteral("t.tld"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toGb18030(QString::fromUtf8(c.templateText)));
        f.close();
        TemplateOutcome outcome;
        {
            FileSizeLimit full(2000);   // some sixty spool lines
            ASSERT_TRUE(full.ok());
            outcome = RunPrintTemplate(path, QStringLiteral("12"), r.context);
        }
        EXPECT_EQ(outcome, TemplateOutcome::Failed);
        EXPECT_EQ(r.plays, 0) << "a cut spool is never played";
        EXPECT_TRUE(r.ui.messages.value(0).text.startsWith(QStringLiteral("文件写入错误: ") + r.dir.filePath(QString::fromLatin1(c.spool))))
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.ui.messages.value(0).icon, MsgIcon::Warning);
        EXPECT_TRUE(r.spoolsGone());
    }
}

// Templates and spools in folders as desktops name them: Chinese, blanks, quotes, a leading dash, a
// long name, a symbolic link. The bill prints from each; a spool folder nobody may write to, or one
// that is gone, is named in the message, nothing is printed and nothing is left behind.
TEST(TemplateFolders, PrintFromEveryFolderOrSayWhichOneFailed)
{
    const QString templateText = QStringLiteral("Dim;Numeric;N\nSet;N;12.5*2\nSchedule;On\nString;0;0;单价\nSchedule;Off\n"
                                                "Schedule;Print\nString;1;2;#N\n");
    const QStringList expected{QStringLiteral("STRING;0;0;单价;;;;"), QStringLiteral("STRING;1;2;25;;;;")};
    const QString names[] = {QStringLiteral("模板 文件夹"), QStringLiteral("O'Brien \"bills\""), QStringLiteral("-rf"),
                             QStringLiteral("长").repeated(80), QStringLiteral("a;b#c&d")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        TemplateRunner r;
        const QString folder = r.dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        r.context.spoolFolder = folder;
        const QString path = QDir(folder).filePath(name.left(40) + QStringLiteral(".tld"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toGb18030(templateText));
        f.close();
        EXPECT_EQ(RunPrintTemplate(path, QStringLiteral("12"), r.context), TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, expected);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});

        // The same through a symbolic link to the folder.
        const QString link = r.dir.filePath(QStringLiteral("link"));
        ASSERT_TRUE(QFile::link(folder, link));
        r.context.spoolFolder = link;
        r.spool.clear();
        EXPECT_EQ(RunPrintTemplate(QDir(link).filePath(QFileInfo(path).fileName()), QStringLiteral("12"), r.context),
                  TemplateOutcome::Printed);
        EXPECT_EQ(r.spool, expected);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
        EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
    }

    // A spool folder that is gone, and one nobody may write to.
    TemplateRunner r;
    const QString path = r.dir.filePath(QStringLiteral("t.tld"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toGb18030(templateText));
    f.close();
    r.context.spoolFolder = r.dir.filePath(QStringLiteral("没有的文件夹"));
    r.spool.clear();
    EXPECT_EQ(RunPrintTemplate(path, QStringLiteral("12"), r.context), TemplateOutcome::Failed);
    EXPECT_EQ(r.plays, 0);
    ASSERT_EQ(r.ui.messages.size(), 1);
    EXPECT_TRUE(r.ui.messages.first().text.contains(r.context.spoolFolder)) << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.ui.messages.first().icon, MsgIcon::Warning);

    const QString locked = r.dir.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(locked));
    r.context.spoolFolder = locked;
    r.ui.clear();
    {
        ImmutableFile frozen(locked);
        if (!frozen.ok())
            GTEST_SKIP() << "the file system has no immutable flag";
        EXPECT_EQ(RunPrintTemplate(path, QStringLiteral("12"), r.context), TemplateOutcome::Failed);
    }
    EXPECT_EQ(r.plays, 0);
    ASSERT_EQ(r.ui.messages.size(), 1);
    EXPECT_TRUE(r.ui.messages.first().text.contains(QDir(locked).filePath(QStringLiteral("Report.tld"))))
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files).isEmpty());
}

// A document's time formatted by a template is the day and time it holds on every desktop, also in
// a time zone where that local time does not exist: Santiago skips the midnight that begins
// 6 September 2026, Berlin the 02:30 of 29 March, New York that of 8 March; Berlin has the 02:30 of
// 25 October twice.
TEST(TemplateDates, FormattedAsStoredInEveryTimeZone)
{
    struct Case
    {
        const char *stored;
        const char *pattern;
        const char *printed;
    };
    const Case cases[] = {
        {"2026-09-06 00:00:00", "YYYY-MM-DD", "2026-09-06"}, {"2026-09-06", "yyyy年m月d日", "2026年9月6日"},
        {"2026-03-29 02:30:00", "YYYY-MM-DD hh:nn", "2026-03-29 02:30"}, {"2026-03-08 02:30:00", "hh:nn:ss", "02:30:00"},
        {"2026-10-25 02:30:00", "YYYY-MM-DD hh:nn", "2026-10-25 02:30"}, {"2026-12-31 23:59:59", "YYYY-MM-DD", "2026-12-31"},
        {"2026-03-29 02:30:00", "m月d日 hh:nn", "3月29日 02:30"},
    };
    for (const char *zone : {"Asia/Shanghai", "UTC", "Europe/Berlin", "America/New_York", "America/Santiago"}) {
        LocalTimeZone tz(zone);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.stored + " " + c.pattern);
            TemplateRunner r;
            ASSERT_EQ(r.run(QStringLiteral("Dim;String;D\nFormat;D;%1;%2\nString;0;0;#D\n").arg(QString::fromLatin1(c.stored), QString::fromUtf8(c.pattern))),
                      TemplateOutcome::Printed)
                << r.messages().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(r.spool.value(0), QStringLiteral("STRING;0;0;%1;;;;").arg(QString::fromUtf8(c.printed)));
        }
    }
}

class TemplateRecordsTest : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 名称, 型号, 单位) VALUES "
                                "(1, 'A01', '螺丝#1', 'M3', '个'), (2, 'A02', '垫圈', 'D4', '个'), "
                                "(3, '0012', '[名称]', '', '只')"));
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES "
                                "(1, 12, 2, 1.5, 3, '2026-03-01 00:00:00'), (2, 12, 4, 2.25, 9, '2026-03-01 00:00:00'), "
                                "(3, 12, 1, 10, 10, '2026-03-01 00:00:00'), (1, 13, 1, 1, 1, '2026-03-02 00:00:00')"));
    }
    QString rows(const char *where = "入库单号=12")
    {
        return QStringLiteral("Dim;String;V;E;B;P\nDim;Recordset;rs\nSet;rs;\"SELECT G.货品编码, G.名称, R.数量, R.单价, R.总额 "
                              "FROM 入库记录表 R INNER JOIN 货品信息表 G ON G.ID=R.ID WHERE %1 ORDER BY R.rowid\"\n")
            .arg(QString::fromUtf8(where));
    }
};

TEST_F(TemplateRecordsTest, RowsPrintedWithPitchTotalsAndFormats)
{
    TemplateRunner r(db.get());
    const QString text = rows() + QStringLiteral(
        "Dim;Numeric;TOTAL;N\n"
        "Font;\"宋体\";10\n"
        "PrnTemplet;5;2;[货品编码]\nPrnInfo;Add;rs;code\n"
        "Font;;9\n"
        "PrnTemplet;40;2;[数量]*[单价]\nPrnInfo;Add;rs;amount;0.00\n"
        "AccumInfo;Add;rs;sum;#TOTAL;[总额]\nAccumInfo;Add;rs;cnt;N\n"
        "RecsPrn;10;50;rs;10;0;6\nRecsPrn;10;50;rs;10;0;6\n"
        "Font;;12\nString;0;80;#TOTAL\nString;0;90;#N\nRecEof;E;rs\nString;0;99;#E\n");
    ASSERT_EQ(r.run(text), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{
                           "FONT;宋体;10;;;;", "FONT;;9;;;;",
                           "Font;宋体;10;;;;", "STRINGS;15;52;A01;;;;",
                           "Font;宋体;9;;;;", "STRINGS;50;52;3.00;;;;",
                           "Font;宋体;10;;;;", "STRINGS;15;58;A02;;;;",
                           "Font;宋体;9;;;;", "STRINGS;50;58;9.00;;;;",
                           "Font;宋体;10;;;;", "STRINGS;15;64;0012;;;;",
                           "Font;宋体;9;;;;", "STRINGS;50;64;10.00;;;;",
                           "FONT;;12;;;;", "STRING;0;80;22;;;;", "STRING;0;90;3;;;;", "STRING;0;99;1;;;;"}));
}

TEST_F(TemplateRecordsTest, RecordExpressionsAsATable)
{
    struct Case { const char *expression; const char *prefix; const char *printed; bool ok; };
    const Case cases[] = {
        {"[名称]", "", "螺丝#1", true},          // a "#" of a value is no reference
        {"[数量]*[单价]", "", "3", true},
        {"No-[名称]", "", nullptr, false},        // a hyphen makes it arithmetic
        {"[名称", "", nullptr, false},
    };
    for (const Case &c : cases) {
        TemplateRunner r(db.get());
        const QString text = rows("R.rowid=1") + QStringLiteral("PrnTemplet;0;0;%1\nPrnInfo;Add;rs;x;;;;%2\nRecsPrn;0;0;rs;1;0;0\n")
                                                     .arg(QString::fromUtf8(c.expression), QString::fromUtf8(c.prefix));
        const TemplateOutcome outcome = r.run(text);
        if (!c.ok) {
            EXPECT_EQ(outcome, TemplateOutcome::Failed) << c.expression;
            continue;
        }
        ASSERT_EQ(outcome, TemplateOutcome::Printed) << c.expression << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool.last(), QStringLiteral("STRINGS;0;0;%1;;;;").arg(QString::fromUtf8(c.printed))) << c.expression;
    }
    // The bracket note names what is missing.
    TemplateRunner r(db.get());
    r.run(rows("R.rowid=1") + QStringLiteral("RecValue;V;rs;[名称\n"));
    ASSERT_GE(r.ui.messages.size(), 2);
    EXPECT_EQ(r.ui.messages[0].text, QStringLiteral("Ilegal expression or parametre!\"[\" without \"].\"[[名称]"));
}

// A print entry's fill takes the place of every blank of the formatted value, the padding of a
// text format and a blank inside the value alike; an entry without fill keeps its blanks.
TEST_F(TemplateRecordsTest, FillReplacesTheBlanksOfAPrintedValue)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='M6 螺丝' WHERE ID=1"));
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("R.rowid<=2") + QStringLiteral("PrnTemplet;0;0;[名称]\nPrnInfo;Add;rs;dots;@@@@@@@@;.\n"
                                                       "PrnTemplet;50;0;[名称]\nPrnInfo;Add;rs;stars;!@@@@@@@@;*-\n"
                                                       "PrnTemplet;90;0;[名称]\nPrnInfo;Add;rs;plain;@@@@@@@@\n"
                                                       "RecsPrn;0;0;rs;2;0;5\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRINGS;0;0;...M6.螺丝;;;;", "STRINGS;50;0;M6*-螺丝*-*-*-;;;;",
                                    "STRINGS;90;0;   M6 螺丝;;;;", "STRINGS;0;5;......垫圈;;;;",
                                    "STRINGS;50;5;垫圈*-*-*-*-*-*-;;;;", "STRINGS;90;5;      垫圈;;;;"}));
}

// An input box cannot give a recordset variable its query: the line fails before anything is asked,
// whatever the user would have typed.
TEST_F(TemplateRecordsTest, InputBoxIntoARecordsetFailsWithoutAsking)
{
    TemplateRunner r(db.get());
    r.ui.answerInput(QStringLiteral("SELECT 货品编码 FROM 货品信息表"));
    EXPECT_EQ(r.run(QStringLiteral("Dim;Recordset;rs\nInputBox;rs;\"查询\"\nString;0;0;x\n")), TemplateOutcome::Failed);
    EXPECT_TRUE(r.ui.prompts.isEmpty());
    EXPECT_EQ(r.ui.lastMessage(), QStringLiteral("Ilegal expression or parametre!\n\nIlegal scription:\n[InputBox;rs;\"查询\"]"));
    EXPECT_EQ(r.plays, 0);
}

TEST_F(TemplateRecordsTest, FieldValuesWithHashOrAmpersandPrintAsTheyAre)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='五金&工具 #2' WHERE ID=2"));
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("R.ID=2") + QStringLiteral("RecValue;V;rs;[名称]\nString;0;0;#V\nPrnTemplet;1;1;[名称]\n"
                                                   "PrnInfo;Add;rs;n\nRecsPrn;0;0;rs;1;0;0\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;五金&工具 #2;;;;", "STRINGS;1;1;五金&工具 #2;;;;"}));
}

// A value with line breaks (a name of two lines, the template's vbCrLf) stays inside its one
// instruction: what follows a break is never read as an instruction of its own.
TEST_F(TemplateRecordsTest, LineBreaksInValuesStayInsideTheirInstruction)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称=? WHERE ID=2"), {QStringLiteral("垫圈\r\nNEWPAGE\n大号")});
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("R.ID=2") + QStringLiteral("RecValue;V;rs;[名称]\nString;0;0;#V\nPrnTemplet;1;1;[名称]\n"
                                                   "PrnInfo;Add;rs;n\nSchedule;On\nRecsPrn;0;0;rs;1;0;0\nSchedule;Off\n"
                                                   "Schedule;Print\nString;0;0;\"第一行\"&#vbCrLf&\"第二行\"\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;垫圈 NEWPAGE 大号;;;;", "STRINGS;1;1;垫圈 NEWPAGE 大号;;;;",
                                    "STRING;0;0;第一行 第二行;;;;"}));
}

// A ";" in a printed value would end the text field of its instruction and shift the rest into the
// alignment and spacing: the value prints whole, its ";" as the full-width "；".
TEST_F(TemplateRecordsTest, SemicolonsInValuesStayInsideTheText)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='螺丝;M6;1' WHERE ID=2"));
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("R.ID=2") + QStringLiteral("RecValue;V;rs;[名称]\nString;100;0;#V;1\nPrnTemplet;100;1;[名称];1\n"
                                                   "PrnInfo;Add;rs;n\nRecsPrn;0;0;rs;1;0;0\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;100;0;螺丝；M6；1;1;;;", "STRINGS;100;1;螺丝；M6；1;1;;;"}));
}

TEST_F(TemplateRecordsTest, PrefixTurnsATextCodeIntoItsNumber)
{
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("R.ID=3") + QStringLiteral("PrnTemplet;0;0;[货品编码]\nPrnInfo;Add;rs;x;;;;0\n"
                                                   "PrnTemplet;0;0;[货品编码]\nPrnInfo;Add;rs;y\n"
                                                   "RecsPrn;0;0;rs;1;0;0\n")),
              TemplateOutcome::Printed);
    EXPECT_EQ(r.spool, (QStringList{"STRINGS;0;0;12;;;;", "STRINGS;0;0;0012;;;;"}));
}

// A value that reads like a reference, even to its own field, is a value: it is printed as it is
// and never looked up again.
TEST_F(TemplateRecordsTest, AFieldValueLookingLikeAReferenceCannotRunAway)
{
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("R.ID=3") + QStringLiteral("RecValue;V;rs;[名称]\nString;0;0;#V\nPrnTemplet;1;1;[名称]\n"
                                                   "PrnInfo;Add;rs;n\nRecsPrn;0;0;rs;1;0;0\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;[名称];;;;", "STRINGS;1;1;[名称];;;;"}));
}

TEST_F(TemplateRecordsTest, RecordCommandsAndTheirFailures)
{
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows() + QStringLiteral("RecCtl;rs;MoveLast\nRecCtl;rs;GetPos;P\nString;#P;0;last\n"
                                           "RecCtl;rs;Move;-5\nRecBof;B;rs\nString;#B;0;bof\n"
                                           "RecCtl;rs;MoveFirst\nRecsPrn;0;0;rs;0;0;0\nRecValue;V;rs;[货品编码]\n"
                                           "String;0;0;#V\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;2;0;last;;;;", "STRING;1;0;bof;;;;", "STRING;0;0;A01;;;;"}));

    const struct { const char *lines; const char *firstMessage; } failures[] = {
        {"PrnTemplet;0;0;[名称]\nPrnInfo;Add;rs;a\nPrnInfo;Add;rs;a\n", "PrnInfo[a] has existed!"},
        {"PrnTemplet;0;0;[名称]\nPrnInfo;Update;rs;a\n", "PrnInfo[a] does not exist yet!"},
        {"AccumInfo;Remove;rs;s\n", "Accumulate define [s] does not exist yet!"},
        {"RecsPrn;0;0;rs;1;;0\n", "Ilegal expression or parametre!"},
        {"RecsPrn;0;0;nothing;1;0;0\n", "Undeclared varient:NOTHING"},
        // a recordset variable never given its query prints no empty bill
        {"Dim;Recordset;bare\nPrnTemplet;0;0;[名称]\nPrnInfo;Add;bare;a\nRecsPrn;0;0;bare;5;0;0\n",
         "对象变量或 With 块变量未设置"},
    };
    for (const auto &f : failures) {
        r.ui.clear();
        EXPECT_EQ(r.run(rows() + QString::fromUtf8(f.lines)), TemplateOutcome::Failed) << f.lines;
        ASSERT_FALSE(r.ui.messages.isEmpty());
        EXPECT_EQ(r.ui.messages.first().text, QString::fromUtf8(f.firstMessage)) << f.lines;
        EXPECT_EQ(r.plays, 1);
    }
    // Names of print entries differ by case.
    r.ui.clear();
    EXPECT_EQ(r.run(rows() + QStringLiteral("PrnTemplet;0;0;[名称]\nPrnInfo;Add;rs;a\nPrnInfo;Add;rs;A\n")),
              TemplateOutcome::Printed);
}

// GETPOS names the record the recordset stands on, counted from 0; where it stands on none (past
// the last row, as RECSPRN leaves it after the last page, before the first, or in a bill without
// rows) it gives -1, and a template that asks it whether rows are left sees none.
TEST_F(TemplateRecordsTest, GetPosGivesMinusOneWhereNoRecordIsCurrent)
{
    struct Case
    {
        const char *where;
        const char *moves;
        const char *position;
    };
    const Case cases[] = {
        {"入库单号=12", "", "0"},
        {"入库单号=12", "RecCtl;rs;MoveLast\n", "2"},
        {"入库单号=12", "RecCtl;rs;MoveNext\n", "1"},
        {"入库单号=12", "RecsPrn;0;0;rs;10;0;0\n", "-1"},
        {"入库单号=12", "RecCtl;rs;MoveLast\nRecCtl;rs;MoveNext\n", "-1"},
        {"入库单号=12", "RecCtl;rs;Move;5\n", "-1"},
        {"入库单号=12", "RecCtl;rs;MovePrevious\n", "-1"},
        {"入库单号=99", "", "-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.moves);
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(rows(c.where) + QString::fromUtf8(c.moves) + QStringLiteral("RecCtl;rs;GetPos;P\nString;0;0;#P\n")),
                  TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, QStringList{QStringLiteral("STRING;0;0;%1;;;;").arg(QString::fromUtf8(c.position))});
    }
}

TEST_F(TemplateRecordsTest, BillStyleAndTheBillNumberInQueries)
{
    TemplateRunner r(db.get());
    const QString query = QStringLiteral("Style\nDim;String;V\nDim;Recordset;rs\n"
                                         "Set;rs;\"SELECT count(*) AS N FROM 入库记录表 WHERE 入库单号='\"&#lTNO&\"'\"\n"
                                         "RecValue;V;rs;[N]\nString;#AlphaNo;#SupportBatch;#V\nString;0;0;#lTNO\n");
    r.context.bill.supportBatch = true;
    ASSERT_EQ(r.run(query, QStringLiteral("0012;x")), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;1;3;;;;", "STRING;0;0;0012;;;;"}));

    EXPECT_EQ(r.run(query, QStringLiteral("A-12")), TemplateOutcome::Failed);

    // With letters allowed the number is a text; an apostrophe in it stays inside the literal.
    r.context.bill.alphaNo = true;
    ASSERT_EQ(r.run(query, QStringLiteral("12' OR '1'='1")), TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool.first(), QStringLiteral("STRING;1;1;0;;;;"));
    ASSERT_EQ(r.run(query, QStringLiteral("12")), TemplateOutcome::Printed);
    EXPECT_EQ(r.spool.first(), QStringLiteral("STRING;1;1;3;;;;"));
}

TEST_F(TemplateRecordsTest, TemplateQueriesRunUnderTheUserSqlRules)
{
    TemplateRunner r(db.get());
    EXPECT_EQ(r.run(QStringLiteral("Dim;Numeric;E\nDim;Recordset;rs\nSet;rs;\"SELECT Demo FROM 系统信息表 WHERE Demo IS NOT NULL\"\n"
                                   "RecEof;E;rs\nString;#E;0;x\n")),
              TemplateOutcome::Printed);
    // The password column reads as Null, so no row has a value there.
    EXPECT_EQ(r.spool, QStringList{"STRING;1;0;x;;;;"});
    EXPECT_EQ(r.run(QStringLiteral("Dim;Recordset;rs\nSet;rs;\"DELETE FROM 货品信息表\"\n")), TemplateOutcome::Failed);
    QSqlQuery count = db->exec(QStringLiteral("SELECT count(*) FROM 货品信息表"));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 3);
}

// A value read from a row and joined into a quoted literal of a later query stays that literal: the
// goods item named O'Brien is found by its name, where the query failed on the apostrophe and the
// bill was not printed. A condition the template keeps whole in a variable is joined as SQL.
TEST_F(TemplateRecordsTest, ValuesJoinedIntoQuotedLiteralsOfAQueryStayLiterals)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='O''Brien ''螺丝''' WHERE 货品编码='A01'"));
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(QStringLiteral(
                  "Dim;String;V;C;W\nDim;Recordset;rs;rs2;rs3\n"
                  "Set;rs;\"SELECT 名称 AS N FROM 货品信息表 WHERE 货品编码='A01'\"\nRecValue;V;rs;[N]\n"
                  "Set;rs2;\"SELECT 货品编码 AS K FROM 货品信息表 WHERE 名称='\"&#V&\"'\"\nRecValue;C;rs2;[K]\n"
                  "String;0;0;#C\nString;0;5;#V\n"
                  "Set;W;\"货品编码='A02'\"\nSet;rs3;\"SELECT 名称 AS N FROM 货品信息表 WHERE \"&#W\nRecValue;C;rs3;[N]\n"
                  "String;0;10;#C\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;A01;;;;", "STRING;0;5;O'Brien '螺丝';;;;", "STRING;0;10;垫圈;;;;"}));
    EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
}

// A template's queries that would write a file of their own choosing, open another file as a second
// database, change how the account set is kept or load a library: the run fails with the reason and
// prints nothing, no file appears and the account set is as it was.
TEST_F(TemplateRecordsTest, QueriesReachingOutsideTheAccountSetFailTheRun)
{
    const QString outside = QFileInfo(path).absolutePath() + QStringLiteral("/外面.db");
    const QString journal = db->scalar(QStringLiteral("PRAGMA journal_mode")).toString();
    const QString queries[] = {
        QStringLiteral("VACUUM INTO '%1'").arg(outside),
        QStringLiteral("ATTACH DATABASE '%1' AS x").arg(outside),
        QStringLiteral("PRAGMA journal_mode=OFF"),
        QStringLiteral("SELECT load_extension('%1') AS N").arg(outside),
        QStringLiteral("SELECT 1 AS N; DELETE FROM 货品信息表"),
    };
    for (const QString &query : queries) {
        SCOPED_TRACE(query.toStdString());
        TemplateRunner r(db.get());
        EXPECT_EQ(r.run(QStringLiteral("Dim;String;V\nDim;Recordset;rs\nSet;rs;\"%1\"\nRecValue;V;rs;[N]\nString;0;0;#V\n")
                            .arg(query)),
                  TemplateOutcome::Failed);
        EXPECT_EQ(r.plays, 0);
        EXPECT_FALSE(r.ui.messages.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_TRUE(r.spoolsGone());
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), journal);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), 3);
        EXPECT_EQ(db->transactionDepth(), 0);
    }
}

// Random templates: the reader must end every one with a result, never crash or hang.
TEST(TemplateFuzz, RandomTemplatesNeverCrash)
{
    const QStringList words{"STRING", "LINE", "IF", "ELSE", "ENDIF", "DO", "LOOP", "EXITDO", "SET", "DIM",
                            "FORMAT", "VALCOMP", "MOD", "LEN", "SCHEDULE", "ECHO", "PRNTEMPLET", "PRNINFO",
                            "ACCUMINFO", "RECSPRN", "RECVALUE", "RECCTL", "STYLE", "FONT", "POSITION", "EOF",
                            "NEWPAGE", "PROMPT", "", "'", "#", "\""};
    const QStringList args{"", "0", "1", "-1", "#A", "#N", "A", "N", "\"x\"", "#A&\"y\"", "rs", "[名称]", "NOT",
                           "ON", "OFF", "PRINT", "String", "Numeric", "Recordset", "1+", "((", "&", "#", "[", "]",
                           "ADD", "0.00", "中文", "\"", ";"};
    std::mt19937 random(20261214);
    TemplateRunner r;
    r.context.maxLoopPasses = 200;
    for (int n = 0; n < 400; ++n) {
        QString text;
        const int lines = 1 + int(random() % 12);
        for (int i = 0; i < lines; ++i) {
            text += words[int(random() % words.size())];
            const int count = int(random() % 5);
            for (int a = 0; a < count; ++a)
                text += QLatin1Char(';') + args[int(random() % args.size())];
            text += random() % 7 == 0 ? QStringLiteral("\r") : QStringLiteral("\r\n");
        }
        r.ui.clear();
        r.run(text);
        EXPECT_TRUE(r.spoolsGone()) << text.toStdString();
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The capital figures of the shipped bill templates (the block between its two comment lines in
// Import.tld, copied beside the test programs), run on amounts as a table.
TEST(DefaultTemplates, AmountsInChineseCapitalFigures)
{
    QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Import.tld")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = fromGbk(f.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("' The amount in Chinese capital figures"));
    const qsizetype to = text.indexOf(QStringLiteral("' End of the capital figures."));
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    const QString block = text.mid(from, to - from);
    const struct { const char *amount, *capital; } cases[] = {
        {"0", "零元整"}, {"0.5", "伍角"}, {"0.05", "伍分"}, {"1.05", "壹元零伍分"}, {"10", "壹拾元整"},
        {"60", "陆拾元整"}, {"100050", "壹拾万零伍拾元整"}, {"1000500", "壹佰万零伍佰元整"},
        {"100005000", "壹亿零伍仟元整"}, {"100000005", "壹亿零伍元整"}, {"10000000", "壹仟万元整"},
        {"12345.67", "壹万贰仟叁佰肆拾伍元陆角柒分"}, {"20.4", "贰拾元肆角"}, {"-3.5", "负叁元伍角"},
        {"2.456", "贰元肆角陆分"},
    };
    TemplateRunner r;
    for (const auto &c : cases) {
        const QString run = QStringLiteral("Dim;Numeric;nAmount\nSet;nAmount;%1\n").arg(QString::fromUtf8(c.amount))
                            + block + QStringLiteral("String;0;0;#sCapital\n");
        ASSERT_EQ(r.run(run), TemplateOutcome::Printed) << c.amount << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, QStringList{QStringLiteral("STRING;0;0;%1;;;;").arg(QString::fromUtf8(c.capital))}) << c.amount;
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Chinese capital figures of an amount in cents, written as the shipped templates write them: one
// 零 for a run of zeros between figures (none where a section ends in zeros and the next lower
// section's thousands figure is not zero), 整 when there are neither 角 nor 分.
QString capitalOf(qint64 fen)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString places[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString sections[] = {QString(), QStringLiteral("万"), QStringLiteral("亿")};
    const bool negative = fen < 0;
    if (negative)
        fen = -fen;
    if (fen == 0)
        return QStringLiteral("零元整");
    const qint64 yuan = fen / 100;
    const int jiao = int(fen / 10 % 10), cents = int(fen % 10);
    QString text;
    if (yuan > 0) {
        const qint64 groups[3] = {yuan % 10000, yuan / 10000 % 10000, yuan / 100000000};
        bool written = false, zeroSection = false;
        for (int i = 2; i >= 0; --i) {
            const qint64 g = groups[i];
            if (g == 0) {
                zeroSection = written;
                continue;
            }
            if (written && (zeroSection || g < 1000))
                text += QStringLiteral("零");
            bool started = false, zero = false;
            for (int k = 3, scale = 1000; k >= 0; --k, scale /= 10) {
                const int d = int(g / scale % 10);
                if (d == 0) {
                    zero = started;
                    continue;
                }
                if (zero)
                    text += QStringLiteral("零");
                zero = false;
                text += digits[d] + places[k];
                started = true;
            }
            text += sections[i];
            written = true;
            zeroSection = false;
        }
        text += QStringLiteral("元");
    }
    if (jiao)
        text += digits[jiao] + QStringLiteral("角");
    else if (cents && yuan)
        text += QStringLiteral("零");
    if (cents)
        text += digits[cents] + QStringLiteral("分");
    if (!jiao && !cents)
        text += QStringLiteral("整");
    return negative ? QStringLiteral("负") + text : text;
}

QString shippedTemplate(const char *name)
{
    QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name)));
    return f.open(QIODevice::ReadOnly) ? fromGbk(f.readAll()) : QString();
}

// The capital figures of every shipped bill with amounts, over amounts of every size (ten-thousandths
// included, as amounts are kept), against the amount in cents that the bill's total shows.
TEST(DefaultTemplates, CapitalFiguresMatchTheTotalInCents)
{
    QList<qint64> units;   // the amount in ten-thousandths
    for (qint64 v : {1LL, 49LL, 50LL, 149LL, 150LL, 250LL, 10000LL, 100100LL, 1000500LL, 10010000LL, 100000000LL,
                     100000100LL, 1000000000LL, 10000000000LL, 10001000000LL, 100010000000LL, 1000000010000LL,
                     1100000000000LL, 1000100000000LL, 99999999999999LL})
        units << v << -v;
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 60; ++i) {
        qint64 scale = 1;
        for (int d = int(random() % 14); d > 0; --d)
            scale *= 10;
        units << qint64(random() % (scale + 1));
    }
    for (const char *name : {"Import.tld", "Export.tld", "DTrans.tld"}) {
        const QString text = shippedTemplate(name);
        const qsizetype from = text.indexOf(QStringLiteral("' The amount in Chinese capital figures"));
        const qsizetype to = text.indexOf(QStringLiteral("' End of the capital figures."));
        ASSERT_GT(from, 0) << name;
        ASSERT_GT(to, from) << name;
        const QString block = text.mid(from, to - from);
        TemplateRunner r;
        for (qint64 u : units) {
            const QString amount = Currency::fromUnits(u).toString();
            // The total prints with "0.00": cents rounded half away from zero.
            const qint64 fen = (u < 0 ? -1 : 1) * ((std::llabs(u) + 50) / 100);
            ASSERT_EQ(r.run(QStringLiteral("Dim;Numeric;nAmount\nSet;nAmount;%1\n").arg(amount) + block
                            + QStringLiteral("String;0;0;#sCapital\n")),
                      TemplateOutcome::Printed)
                << name << " " << amount.toStdString() << r.messages().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(r.spool, QStringList{QStringLiteral("STRING;0;0;") + capitalOf(fen) + QStringLiteral(";;;;")})
                << name << " " << amount.toStdString();
        }
    }
}

// A record's number below one reads with its leading zero, as the script's table functions read it.
TEST_F(TemplateRecordsTest, NumbersBelowOneKeepTheirLeadingZero)
{
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES "
                            "(2, 14, 3, 0.5, 1.5, '2026-03-03 00:00:00'), (2, 14, 1, 0.25, -0.25, '2026-03-03 00:00:00')"));
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("入库单号=14") + QStringLiteral(
                        "Dim;Numeric;T\nRecValue;V;rs;[单价]\nRecValue;E;rs;[单价]元\nString;0;0;#V\nString;0;0;#E\n"
                        "PrnTemplet;0;0;[单价]\nPrnInfo;Add;rs;price\nPrnTemplet;9;0;[总额]\nPrnInfo;Add;rs;amount\n"
                        "PrnTemplet;20;0;[数量]*[单价]\nPrnInfo;Add;rs;product\nAccumInfo;Add;rs;sum;T;[总额]\n"
                        "RecsPrn;0;0;rs;5;0;5\nString;0;20;#T\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;0.5;;;;", "STRING;0;0;0.5元;;;;",
                                    "STRINGS;0;0;0.5;;;;", "STRINGS;9;0;1.5;;;;", "STRINGS;20;0;1.5;;;;",
                                    "STRINGS;0;5;0.25;;;;", "STRINGS;9;5;-0.25;;;;", "STRINGS;20;5;.25;;;;",
                                    "STRING;0;20;1.25;;;;"}));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The shipped stock-in bill on a document whose prices and amounts carry cents and ten-thousandths:
// every row, the totals and the capital figures as they reach the spool.
TEST_F(TemplateRecordsTest, StockInBillWithCentsAddsUpToTheCent)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='扳手' WHERE ID=3"));
    db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (7, '五金厂')"));
    db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (3, '李四')"));
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, Sup_ID, 经办人ID, BID) VALUES "
                            "(1, 21, 3, 0.125, 0.375, '2026-03-05 09:30:00', 7, 3, 0), "
                            "(2, 21, 2.5, 12.34, 30.85, '2026-03-05 09:30:00', 7, 3, 0), "
                            "(3, 21, 1, 1234.5678, 1234.5678, '2026-03-05 09:30:00', 7, 3, 0)"));
    TemplateRunner r(db.get());
    const QString bill = shippedTemplate("Import.tld");
    ASSERT_FALSE(bill.isEmpty());
    ASSERT_EQ(r.run(bill, QStringLiteral("21")), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
    auto has = [&](const char *line) {
        return r.spool.contains(QString::fromUtf8(line));
    };
    EXPECT_TRUE(has("STRING;12;28;单号: 21;;;;"));
    EXPECT_TRUE(has("STRING;80;28;日期: 2026-03-05;;;;"));
    EXPECT_TRUE(has("STRING;12;34;供货单位: 五金厂;;;;"));
    EXPECT_TRUE(has("STRING;120;34;经办人: 李四;;;;"));
    // quantity, price and amount of each row, right-aligned; 0.125 shows as 0.13, 0.375 as 0.38
    const char *rows[] = {"STRINGS;154;49;3.00;1;;;", "STRINGS;175;49;0.13;1;;;", "STRINGS;198;49;0.38;1;;;",
                          "STRINGS;154;56;2.50;1;;;", "STRINGS;175;56;12.34;1;;;", "STRINGS;198;56;30.85;1;;;",
                          "STRINGS;154;63;1.00;1;;;", "STRINGS;175;63;1234.57;1;;;", "STRINGS;198;63;1234.57;1;;;"};
    for (const char *row : rows)
        EXPECT_TRUE(has(row)) << row;
    // The total adds the kept amounts (1265.7928) before it is rounded to the cent.
    EXPECT_TRUE(has("STRING;154;121;6.50;1;;;"));
    EXPECT_TRUE(has("STRING;198;121;1265.79;1;;;"));
    EXPECT_TRUE(has("STRING;12;128.5;金额大写: 壹仟贰佰陆拾伍元柒角玖分;;;;"));
    EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
}

// The same bill printed on desktops set up for other languages: the spool, which the player reads
// with a point for the decimals, is the same line for line as on a Chinese one. On a German or French
// desktop the rows printed "3.,0" and "1,23.46" and the capital figures failed the run.
TEST_F(TemplateRecordsTest, StockInBillPrintsTheSameOnEveryDesktop)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='扳手' WHERE ID=3"));
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, BID) VALUES "
                            "(1, 21, 3, 0.125, 0.375, '2026-03-05 09:30:00', 0), "
                            "(2, 21, 2.5, 12.34, 30.85, '2026-03-05 09:30:00', 0), "
                            "(3, 21, 1, 1234.5678, 1234.5678, '2026-03-05 09:30:00', 0)"));
    const QString bill = shippedTemplate("Import.tld");
    ASSERT_FALSE(bill.isEmpty());
    const char *desktops[] = {"C", "en_US.UTF-8", "zh_CN.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    QStringList unavailable;
    for (const char *desktop : desktops) {
        DesktopLocale locale(desktop);
        if (!locale.available()) {
            unavailable << QString::fromLatin1(desktop);
            continue;
        }
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(bill, QStringLiteral("21")), TemplateOutcome::Printed)
            << desktop << ": " << r.messages().join(QStringLiteral(" | ")).toStdString();
        for (const char *line : {"STRING;80;28;日期: 2026-03-05;;;;", "STRINGS;154;49;3.00;1;;;", "STRINGS;175;49;0.13;1;;;",
                                 "STRINGS;198;49;0.38;1;;;", "STRINGS;154;56;2.50;1;;;", "STRINGS;175;56;12.34;1;;;",
                                 "STRINGS;198;56;30.85;1;;;", "STRINGS;175;63;1234.57;1;;;", "STRINGS;198;63;1234.57;1;;;",
                                 "STRING;154;121;6.50;1;;;", "STRING;198;121;1265.79;1;;;",
                                 "STRING;12;128.5;金额大写: 壹仟贰佰陆拾伍元柒角玖分;;;;"})
            EXPECT_TRUE(r.spool.contains(QString::fromUtf8(line))) << desktop << ": " << line;
        EXPECT_TRUE(r.ui.messages.isEmpty()) << desktop << ": " << r.messages().join(QStringLiteral(" | ")).toStdString();
    }
    if (!unavailable.isEmpty())
        GTEST_SKIP() << "not installed and not compiled: " << unavailable.join(u' ').toStdString();
}

// The bill of a posted stock-in printed again after its goods, supplier and handler were renamed
// and a goods code changed: the lines keep their figures and show the names as they now are, since
// a record names them by ID. A supplier whose row is gone leaves its caption empty, and the lines,
// totals and capital figures stand.
TEST_F(TemplateRecordsTest, StockInBillAfterRenamesShowsTheNamesOfToday)
{
    db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (7, '五金厂')"));
    db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (3, '李四')"));
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, Sup_ID, 经办人ID, BID) VALUES "
                            "(1, 21, 3, 0.125, 0.375, '2026-03-05 09:30:00', 7, 3, 0), "
                            "(2, 21, 2.5, 12.34, 30.85, '2026-03-05 09:30:00', 7, 3, 0)"));
    const QString bill = shippedTemplate("Import.tld");
    ASSERT_FALSE(bill.isEmpty());
    struct Step
    {
        const char *name;
        QStringList changes;
        QStringList lines;   // expected on the bill
    };
    const QStringList figures{"STRINGS;154;49;3.00;1;;;", "STRINGS;198;49;0.38;1;;;", "STRINGS;154;56;2.50;1;;;",
                              "STRINGS;198;56;30.85;1;;;", "STRING;154;121;5.50;1;;;", "STRING;198;121;31.23;1;;;",
                              "STRING;12;128.5;金额大写: 叁拾壹元贰角叁分;;;;"};
    const Step steps[] = {
        {"as posted", {}, {"STRING;12;34;供货单位: 五金厂;;;;", "STRING;120;34;经办人: 李四;;;;"}},
        {"renamed",
         {"UPDATE 货品信息表 SET 名称='十字螺丝', 货品编码='C01' WHERE ID=1", "UPDATE 货品信息表 SET 单位='盒' WHERE ID=2",
          "UPDATE 客户信息表 SET 客户名称='五金二厂' WHERE Cus_ID=7", "UPDATE 雇员信息表 SET 姓名='李四海' WHERE Emp_ID=3"},
         {"STRING;12;34;供货单位: 五金二厂;;;;", "STRING;120;34;经办人: 李四海;;;;"}},
        {"supplier gone", {"DELETE FROM 客户信息表 WHERE Cus_ID=7"}, {"STRING;12;34;供货单位: ;;;;"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        for (const QString &change : step.changes)
            db->exec(change);
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(bill, QStringLiteral("21")), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
        for (const QString &line : step.lines + figures)
            EXPECT_TRUE(r.spool.contains(line)) << line.toStdString() << "\n" << r.spool.join(u'\n').toStdString();
        const bool renamed = !step.changes.isEmpty();
        for (const char *text : {"十字螺丝", "C01", "盒"})
            EXPECT_EQ(r.spool.join(u'\n').contains(QString::fromUtf8(text)), renamed) << text;
        EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
    }
}

// A processing bill names each line's mode by the mode's row: renamed, the mode prints with its new
// name; a mode of that name made again after the old one was deleted is another row, and a line
// of the old mode does not take its name.
TEST_F(TemplateRecordsTest, ProcessingBillNamesTheModeItsLinesWerePostedUnder)
{
    db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('DumpMode', 0, '报废', '11011040')"));
    const QString mode = db->scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='DumpMode' AND Value='报废'")).toString();
    db->exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 时间, DumpMode_ID, BID) VALUES "
                            "(1, 31, '一号库', 1.5, 2, 3, '2026-03-06 10:00:00', %1, 0)").arg(mode));
    const QString bill = shippedTemplate("DTrans.tld");
    ASSERT_FALSE(bill.isEmpty());
    const struct
    {
        const char *name;
        const char *change;
        const char *printed;   // the mode column of the line
    } steps[] = {
        {"as posted", "", "STRINGS;116;49;报废;;;;"},
        {"renamed", "UPDATE 系统信息表 SET Value='损耗报废' WHERE Type='DumpMode' AND Value='报废'", "STRINGS;116;49;损耗报废;;;;"},
        {"deleted and made again",
         "DELETE FROM 系统信息表 WHERE Type='DumpMode' AND Value='损耗报废'; "
         "INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('DumpMode', 0, '损耗报废', '11011040')",
         "STRINGS;116;49;;;;;"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        for (const QString &statement : QString::fromUtf8(step.change).split(u';', Qt::SkipEmptyParts))
            db->exec(statement.trimmed());
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(bill, QStringLiteral("31")), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r.spool.contains(QString::fromUtf8(step.printed))) << r.spool.join(u'\n').toStdString();
        // 2 at 1.50 is 3.00, whatever the mode is called.
        for (const char *figure : {"STRINGS;154;49;2.00;1;;;", "STRINGS;175;49;1.50;1;;;", "STRINGS;198;49;3.00;1;;;"})
            EXPECT_TRUE(r.spool.contains(QString::fromUtf8(figure))) << figure;
    }
}

// A kit line is one row of its bill, at the document's quantity, price and amount; its components,
// posted beside it under the same batch number, are not printed again, also when a set another tool
// wrote holds the kit mark as the words True and False. A component marked False was read as a kit
// and printed, and the bill's totals came out above the document's.
TEST_F(TemplateRecordsTest, ShippedBillsPrintAKitLineOnceWhateverFormItsMarkHas)
{
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 名称, 型号, 单位, Complex) VALUES (9, 'K01', '工具包', '', '套', 1)"));
    const struct
    {
        const char *bill, *table, *values;
        const char *totals[2];   // the quantity and amount lines of the totals
    } bills[] = {
        {"Import.tld", "入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, BID)",
         "(9, 41, 2, 10, 20, '2026-03-05 09:30:00', 1), (1, 41, 4, 2, 8, '2026-03-05 09:30:00', 1), "
         "(2, 41, 6, 2, 12, '2026-03-05 09:30:00', 1), (1, 41, 1, 1.5, 1.5, '2026-03-05 09:31:00', 0)",
         {"STRING;154;121;3.00;1;;;", "STRING;198;121;21.50;1;;;"}},
        {"Export.tld", "出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, BID)",
         "(9, 41, 2, 10, 20, '2026-03-05 09:30:00', 1), (1, 41, 4, 2, 8, '2026-03-05 09:30:00', 1), "
         "(2, 41, 6, 2, 12, '2026-03-05 09:30:00', 1), (1, 41, 1, 1.5, 1.5, '2026-03-05 09:31:00', 0)",
         {"STRING;154;121;3.00;1;;;", "STRING;198;121;21.50;1;;;"}},
        {"BTrans.tld", "调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位, BID)",
         "(9, 41, 2, '2026-03-05 09:30:00', '一号库', '二号库', 1), (1, 41, 4, '2026-03-05 09:30:00', '一号库', '二号库', 1), "
         "(2, 41, 6, '2026-03-05 09:30:00', '一号库', '二号库', 1), (1, 41, 1, '2026-03-05 09:31:00', '一号库', '二号库', 0)",
         {"STRING;144;121;3.00;1;;;", nullptr}},
    };
    const struct
    {
        const char *kit, *part;
    } marks[] = {{"1", "0"}, {"-1", "0"}, {"'True'", "'False'"}, {"'true'", "'FALSE'"}, {"1", "NULL"}};
    for (const auto &b : bills) {
        db->exec(QStringLiteral("INSERT INTO %1 VALUES %2").arg(QString::fromUtf8(b.table), QString::fromUtf8(b.values)));
        for (const auto &m : marks) {
            SCOPED_TRACE(std::string(b.bill) + " " + m.kit + "/" + m.part);
            db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex=%1 WHERE ID=9").arg(QString::fromUtf8(m.kit)));
            db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex=%1 WHERE ID IN (1, 2)").arg(QString::fromUtf8(m.part)));
            TemplateRunner r(db.get());
            ASSERT_EQ(r.run(shippedTemplate(b.bill), QStringLiteral("41")), TemplateOutcome::Printed)
                << r.messages().join(QStringLiteral(" | ")).toStdString();
            // The kit's row and the plain line: two codes printed.
            const QStringList codes = r.spool.filter(QRegularExpression(QStringLiteral("^STRINGS;12;\\d+;(K01|A01|A02);")));
            EXPECT_EQ(codes, (QStringList{QStringLiteral("STRINGS;12;49;K01;;;;"), QStringLiteral("STRINGS;12;56;A01;;;;")}));
            for (const char *total : b.totals) {
                if (total) {
                    EXPECT_TRUE(r.spool.contains(QString::fromUtf8(total))) << total;
                }
            }
        }
    }
}

// Every shipped bill prints each value of a row where the caption of its column stands, with the
// caption's alignment and clear of the frame's side lines at 10 and 200 mm; the transfer bill's
// quantities and locations stood 8 to 10 mm to the right, under the next caption.
TEST_F(TemplateRecordsTest, ShippedBillValuesStandUnderTheirCaptions)
{
    const struct
    {
        const char *bill, *record;
    } bills[] = {
        {"Import.tld", "INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES (1, 31, 2, 1.5, 3, '2026-03-05 09:30:00')"},
        {"Export.tld", "INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间) VALUES (1, 31, 2, 1.5, 3, '2026-03-05 09:30:00')"},
        {"BTrans.tld", "INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位) "
                       "VALUES (1, 31, 2, '2026-03-05 09:30:00', '一号库', '二号库')"},
        {"DTrans.tld", "INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 时间, RalRecs_ID) "
                       "VALUES (1, 31, '一号库', 1.5, -2, -3, '2026-03-05 09:30:00', 0)"},
    };
    for (const auto &b : bills) {
        SCOPED_TRACE(b.bill);
        db->exec(QString::fromUtf8(b.record));
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(shippedTemplate(b.bill), QStringLiteral("31")), TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        // x and alignment of the captions (y 42) and of the first row's values (y 49), left to right
        auto places = [&](const char *word, const char *y) {
            std::vector<std::string> found;
            for (const QString &line : r.spool) {
                const QStringList f = line.split(u';');
                if (f.size() > 4 && f[0] == QLatin1String(word) && f[2] == QLatin1String(y))
                    found.push_back((f[1] + u'/' + f[4]).toStdString());
            }
            return found;
        };
        const std::vector<std::string> captions = places("STRING", "42");
        ASSERT_GE(captions.size(), 7u);
        EXPECT_EQ(places("STRINGS", "49"), captions);
        EXPECT_EQ(captions.front(), "12/");
        EXPECT_LT(std::stod(captions.back()), 200.0);
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Print entries updated and removed between RecsPrn: the entries after a removed one move up, an
// update takes the current font and template line and keeps the name and the prefix; accumulators
// updated to another target and expression, and removed.
TEST_F(TemplateRecordsTest, PrintEntriesAndAccumulatorsUpdatedAndRemoved)
{
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows() + QStringLiteral(
                        "Dim;Numeric;T;N;U\n"
                        "Font;\"宋体\";10\n"
                        "PrnTemplet;5;0;[货品编码]\nPrnInfo;Add;rs;code\n"
                        "PrnTemplet;20;0;[数量]\nPrnInfo;Add;rs;qty;;;;0\n"
                        "Font;;9\n"
                        "PrnTemplet;30;1;[单价]\nPrnInfo;Add;rs;price;0.00\n"
                        "PrnTemplet;40;0;[名称]\nPrnInfo;Add;rs;name\n"
                        "PrnInfo;Remove;rs;price\n"
                        "PrnTemplet;50;2;[总额]\nPrnInfo;Update;rs;qty;0.000\n"
                        "AccumInfo;Add;rs;a;T;[总额]\nAccumInfo;Add;rs;b;N\n"
                        "AccumInfo;Update;rs;a;#U;[数量]*[单价]\nAccumInfo;Remove;rs;b\n"
                        "RecsPrn;10;50;rs;2;0;6\n"
                        "String;0;80;#T\nString;0;81;#N\nString;0;82;#U\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{
                           "FONT;宋体;10;;;;", "FONT;;9;;;;",
                           "Font;宋体;10;;;;", "STRINGS;15;50;A01;;;;",
                           "Font;宋体;9;;;;", "STRINGS;60;52;3.000;;;;", "STRINGS;50;50;螺丝#1;;;;",
                           "Font;宋体;10;;;;", "STRINGS;15;56;A02;;;;",
                           "Font;宋体;9;;;;", "STRINGS;60;58;9.000;;;;", "STRINGS;50;56;垫圈;;;;",
                           "STRING;0;80;0;;;;", "STRING;0;81;0;;;;", "STRING;0;82;12;;;;"}));
}

// A bill prints an amount of a hundred thousand million and more to its last decimal, as the
// grids show it: cut to fifteen digits 12345678901234.5678 printed as ...234.60 with "0.00".
TEST_F(TemplateRecordsTest, LargeAmountsPrintToTheirLastDecimal)
{
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES "
                            "(2, 15, 1, 123456789012.3456, 12345678901234.5678, '2026-03-04 00:00:00')"));
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("入库单号=15") + QStringLiteral(
                        "RecValue;V;rs;[单价]\nString;0;0;#V\n"
                        "PrnTemplet;0;5;[单价]\nPrnInfo;Add;rs;price\nPrnTemplet;0;9;[总额]\nPrnInfo;Add;rs;amount;0.00\n"
                        "RecsPrn;0;0;rs;1;0;0\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;123456789012.3456;;;;", "STRINGS;0;5;123456789012.3456;;;;",
                                    "STRINGS;0;9;12345678901234.57;;;;"}));
}

// The shipped bills total large amounts to the cent, as their rows print them: a running total that
// needs more than fifteen figures keeps its last decimals (100,000,000,000.0049 totals .00, where
// fifteen figures made it .005 and so .01, and 壹仟亿元零壹分), and a total of more than thirteen
// figures, whose cents this arithmetic cannot count, still prints its bill, to the cent and without
// capital figures.
TEST_F(TemplateRecordsTest, ShippedBillsTotalLargeAmountsToTheCent)
{
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, BID) VALUES "
                            "(1, 41, 1, 100000000000.0049, 100000000000.0049, '2026-03-05 09:30:00', 0), "
                            "(1, 42, 1, 100000000000.0025, 100000000000.0025, '2026-03-05 09:30:00', 0), "
                            "(2, 42, 1, 100000000000.0024, 100000000000.0024, '2026-03-05 09:30:00', 0), "
                            "(2, 42, 1, -0.0049, -0.0049, '2026-03-05 09:30:00', 0), "
                            "(1, 43, 1, 12345678901234.5678, 12345678901234.5678, '2026-03-05 09:30:00', 0), "
                            "(2, 43, 2, 0.125, 0.25, '2026-03-05 09:30:00', 0), "
                            "(1, 44, 1, 12345678901234.56, 12345678901234.56, '2026-03-05 09:30:00', 0), "
                            "(2, 44, 2, 100000000000.25, 200000000000.5, '2026-03-05 09:30:00', 0)"));
    const struct
    {
        const char *bill, *row, *total, *capital;
    } cases[] = {
        {"41", "STRINGS;198;49;100000000000.00;1;;;", "STRING;198;121;100000000000.00;1;;;",
         "STRING;12;128.5;金额大写: 壹仟亿元整;;;;"},
        // 100,000,000,000.0025 + 100,000,000,000.0024 - 0.0049 = 200,000,000,000.0000
        {"42", "STRINGS;198;56;100000000000.00;1;;;", "STRING;198;121;200000000000.00;1;;;",
         "STRING;12;128.5;金额大写: 贰仟亿元整;;;;"},
        // 12,345,678,901,234.5678 + 0.25 = 12,345,678,901,234.8178
        {"43", "STRINGS;198;49;12345678901234.57;1;;;", "STRING;198;121;12345678901234.82;1;;;",
         "STRING;12;128.5;金额大写: ;;;;"},
        // 12,345,678,901,234.56 + 200,000,000,000.50, a total that a double cannot hold to the cent
        {"44", "STRINGS;198;56;200000000000.50;1;;;", "STRING;198;121;12545678901235.06;1;;;",
         "STRING;12;128.5;金额大写: ;;;;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bill);
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(shippedTemplate("Import.tld"), QString::fromLatin1(c.bill)), TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
        for (const char *line : {c.row, c.total, c.capital})
            EXPECT_TRUE(r.spool.contains(QString::fromUtf8(line))) << line << "\n"
                                                                   << r.spool.join(QLatin1Char('\n')).toStdString();
    }
    // The stock-out bill adds its amounts alike.
    db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, BID) VALUES "
                            "(1, 41, 1, 100000000000.0049, 100000000000.0049, '2026-03-05 09:30:00', 0), "
                            "(2, 41, 1, 12345678901234.56, 12345678901234.56, '2026-03-05 09:30:00', 0)"));
    TemplateRunner out(db.get());
    ASSERT_EQ(out.run(shippedTemplate("Export.tld"), QStringLiteral("41")), TemplateOutcome::Printed)
        << out.messages().join(QStringLiteral(" | ")).toStdString();
    // 100,000,000,000.0049 + 12,345,678,901,234.56 = 12,445,678,901,234.5649
    EXPECT_TRUE(out.spool.contains(QStringLiteral("STRING;198;121;12445678901234.56;1;;;")))
        << out.spool.join(QLatin1Char('\n')).toStdString();

    // The capital figures of every shipped bill with amounts, from such totals.
    for (const char *name : {"Import.tld", "Export.tld", "DTrans.tld"}) {
        const QString text = shippedTemplate(name);
        const qsizetype from = text.indexOf(QStringLiteral("' The amount in Chinese capital figures"));
        const qsizetype to = text.indexOf(QStringLiteral("' End of the capital figures."));
        ASSERT_GT(from, 0) << name;
        ASSERT_GT(to, from) << name;
        for (const auto &[amount, capital] : {std::pair{"100000000000.0049", "壹仟亿元整"},
                                              std::pair{"-9999999999999.99", "负玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
                                              std::pair{"10000000000000", ""}, std::pair{"-12345678901234.5678", ""}}) {
            TemplateRunner r;
            ASSERT_EQ(r.run(QStringLiteral("Dim;Numeric;nAmount\nSet;nAmount;%1\n").arg(QString::fromLatin1(amount))
                            + text.mid(from, to - from) + QStringLiteral("String;0;0;#sCapital\n")),
                      TemplateOutcome::Printed)
                << name << " " << amount << r.messages().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(r.spool, QStringList{QStringLiteral("STRING;0;0;%1;;;;").arg(QString::fromUtf8(capital))})
                << name << " " << amount;
        }
    }
}

// The places of the rows are kept to four decimals: a pitch worked out as six rows to the inch
// (25.4/6) is 4.2333 mm and the fourth row stands three such pitches down, at 62.6999, not at a
// rounded three times 4.23333...; a place given with a fifth decimal of 5 goes to the even
// neighbour (10.00005 is 10) before anything is added to it.
TEST_F(TemplateRecordsTest, RowPlacesAreKeptToFourDecimals)
{
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows("R.rowid<=4") + QStringLiteral(
                        "PrnTemplet;0.00005;0;[货品编码]\nPrnInfo;Add;rs;code\n"
                        "RecsPrn;10.00005;50;rs;4;25.4/3;25.4/6\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRINGS;10;50;A01;;;;", "STRINGS;18.4667;54.2333;A02;;;;",
                                    "STRINGS;26.9334;58.4666;0012;;;;", "STRINGS;35.4001;62.6999;A01;;;;"}));
}

// Rows printed inside a schedule section are recorded with it and come out at every print of the
// section; the recordset has moved on past them.
TEST_F(TemplateRecordsTest, RowsPrintedInsideAScheduleSection)
{
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(rows() + QStringLiteral(
                        "PrnTemplet;0;0;[货品编码]\nPrnInfo;Add;rs;code\n"
                        "Schedule;On\nRecsPrn;0;0;rs;1;0;0\nSchedule;Off\n"
                        "String;0;0;between\nSchedule;Print\nSchedule;Print\nRecsPrn;0;9;rs;1;0;0\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;between;;;;", "STRINGS;0;0;A01;;;;", "STRINGS;0;0;A01;;;;",
                                    "STRINGS;0;9;A02;;;;"}));
    EXPECT_TRUE(r.spoolsGone());
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Random record commands on an account set: every run ends with a result, never crashes or hangs,
// and leaves no spool behind.
TEST_F(TemplateRecordsTest, RandomRecordCommandsNeverCrash)
{
    const QStringList words{"RECSPRN", "PRNTEMPLET", "PRNINFO", "ACCUMINFO", "RECVALUE", "RECEOF", "RECBOF",
                            "RECCTL", "SET", "DIM", "STRING", "DO", "LOOP", "EXITDO", "IF", "ENDIF", "SCHEDULE",
                            "FORMAT", "STYLE"};
    const QStringList args{"", "0", "1", "2", "-1", "rs", "#rs", "rs2", "V", "#V", "E", "[名称]", "[数量]*[单价]",
                           "[总额]", "[nope]", "[", "ADD", "UPDATE", "REMOVE", "MOVENEXT", "MOVEPREVIOUS", "MOVE",
                           "MOVELAST", "GETPOS", "0.00", "ON", "OFF", "PRINT", "Recordset", "String",
                           "\"SELECT * FROM 入库记录表\"", "#E+1", "a", "NOT"};
    std::mt19937 random(20261215);
    TemplateRunner r(db.get());
    r.context.maxLoopPasses = 50;
    for (int n = 0; n < 150; ++n) {
        QString text = rows();
        const int lines = 1 + int(random() % 10);
        for (int i = 0; i < lines; ++i) {
            text += words[int(random() % words.size())];
            const int count = int(random() % 7);
            for (int a = 0; a < count; ++a)
                text += QLatin1Char(';') + args[int(random() % args.size())];
            text += QStringLiteral("\n");
        }
        r.ui.clear();
        r.run(text);
        EXPECT_TRUE(r.spoolsGone()) << text.toStdString();
    }
}

// An account set of the older format, whose record tables have no batch number, prints the bill of
// each kind of document: every line once, with the document's totals. The shipped bills asked for
// the batch number whatever the set, and the database refused the query: no bill of such a set
// could be printed.
TEST_F(TemplateRecordsTest, ShippedBillsPrintTheLinesOfASetWithoutBatchNumbers)
{
    const struct
    {
        int kind;
        const char *record, *quantityTotal;
    } bills[] = {
        {0, "INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES "
            "(1, 51, 2, 1.5, 3, '2026-03-05 09:30:00'), (2, 51, 4, 2.25, 9, '2026-03-05 09:31:00')",
         "STRING;154;121;6.00;1;;;"},
        {1, "INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间) VALUES "
            "(1, 51, 2, 1.5, 3, '2026-03-05 09:30:00'), (2, 51, 4, 2.25, 9, '2026-03-05 09:31:00')",
         "STRING;154;121;6.00;1;;;"},
        {2, "INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位) VALUES "
            "(1, 51, 2, '2026-03-05 09:30:00', '一号库', '二号库'), (2, 51, 4, '2026-03-05 09:31:00', '一号库', '二号库')",
         "STRING;144;121;6.00;1;;;"},
        {3, "INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 时间, RalRecs_ID) VALUES "
            "(1, 51, '一号库', 1.5, 2, 3, '2026-03-05 09:30:00', 0), (2, 51, '一号库', 2.25, 4, 9, '2026-03-05 09:31:00', 0)",
         "STRING;154;121;6.00;1;;;"},
    };
    for (const auto &b : bills) {
        const QString table = billRecordTable(b.kind);
        SCOPED_TRACE(table.toStdString());
        // The saved queries over the table are of that format too: none names the batch number.
        for (const QString &view : db->views())
            if (db->viewSql(view).contains(table))
                db->dropView(view);
        db->dropField(table, QStringLiteral("BID"));
        db->exec(QString::fromUtf8(b.record));
    }
    for (const auto &b : bills) {
        SCOPED_TRACE(billTemplateName(b.kind).toStdString());
        TemplateRunner r(db.get());
        ASSERT_FALSE(r.context.bill.supportBatch);
        ASSERT_EQ(r.run(shippedTemplate(billTemplateName(b.kind).toLatin1().constData()), QStringLiteral("51")),
                  TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
        const QStringList codes = r.spool.filter(QRegularExpression(QStringLiteral("^STRINGS;12;\\d+;A0\\d;")));
        EXPECT_EQ(codes, (QStringList{QStringLiteral("STRINGS;12;49;A01;;;;"), QStringLiteral("STRINGS;12;56;A02;;;;")}));
        EXPECT_TRUE(r.spool.contains(QString::fromUtf8(b.quantityTotal)))
            << b.quantityTotal << "\n" << r.spool.join(QLatin1Char('\n')).toStdString();
        if (b.kind != 2) {
            EXPECT_TRUE(r.spool.contains(QStringLiteral("STRING;198;121;12.00;1;;;")))
                << r.spool.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The stock-out bill names its receiving unit and handler by the account set's operation mode, as the
// entry window, the stock-out register and the tabular bill name them: 领料单位 and 领料人 in mode 0,
// the mode of a new account set, 提货单位 and 提货人 in the others; so does the receiver's signature.
// The bill said 提货单位, 经办人 and 提货人签字 whatever the mode.
TEST_F(TemplateRecordsTest, StockOutBillNamesItsPartyByTheOperationMode)
{
    db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称, Customer) VALUES (7, '城西工地', 1)"));
    db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (3, '李四')"));
    db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, Cus_ID, 经办人ID, BID) VALUES "
                            "(1, 61, 2, 1.5, 3, '2026-03-05 09:30:00', 7, 3, 0)"));
    const struct
    {
        const char *stored;   // the OperMode setting, none when null
        const char *word;
    } modes[] = {{nullptr, "领料"}, {"0", "领料"}, {"1", "提货"}, {"2", "提货"}};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.stored ? m.stored : "none");
        db->exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='OperMode'"));
        if (m.stored)
            db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('OperMode', 0, ?)"),
                     {QString::fromLatin1(m.stored)});
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(shippedTemplate("Export.tld"), QStringLiteral("61")), TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        const QString word = QString::fromUtf8(m.word);
        EXPECT_TRUE(r.spool.contains(QStringLiteral("STRING;12;34;%1单位: 城西工地;;;;").arg(word)))
            << r.spool.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(r.spool.contains(QStringLiteral("STRING;120;34;%1人: 李四;;;;").arg(word)))
            << r.spool.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(r.spool.contains(QStringLiteral("STRING;150;139;%1人签字:;;;;").arg(word)))
            << r.spool.join(QLatin1Char('\n')).toStdString();
    }
}

// A yes/no field of a bill's records prints as True or False, as the run time writes a Boolean, in a row
// and through RecValue alike, whichever form the file holds for it and whether the query takes it
// from its table, a join or a saved query; left empty it prints nothing, and what is worked out of
// it stays a number. It printed the number or word stored, so one bill showed 1, -1 and True for kits.
TEST_F(TemplateRecordsTest, YesNoFieldsPrintAsTrueOrFalse)
{
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 名称, Complex) VALUES (11, 'K1', '甲', 1), (12, 'K2', '乙', -1), "
                            "(13, 'K3', '丙', 'True'), (14, 'K4', '丁', 'false'), (15, 'K5', '戊', 0), (16, 'K6', '己', NULL)"));
    db->exec(QStringLiteral("CREATE VIEW 套件清单 AS SELECT 货品编码 AS 编码, Complex AS 是否套件 FROM 货品信息表"));
    const char *queries[] = {
        "SELECT 货品编码 AS 编码, Complex AS 套件, IIf(Complex, 1, 0) AS 标记 FROM 货品信息表 WHERE ID > 10 ORDER BY 货品编码",
        "SELECT G.货品编码 AS 编码, G.Complex AS 套件, IIf(G.Complex, 1, 0) AS 标记 FROM 货品信息表 AS G LEFT JOIN 当前库存表 AS S "
        "ON S.ID = G.ID WHERE G.ID > 10 ORDER BY G.货品编码",
        "SELECT 编码, 是否套件 AS 套件, IIf(是否套件, 1, 0) AS 标记 FROM 套件清单 WHERE 编码 >= 'K' ORDER BY 编码",
    };
    for (const char *query : queries) {
        SCOPED_TRACE(query);
        TemplateRunner r(db.get());
        const QString text = QStringLiteral("Dim;Recordset;rs\nDim;String;V\nSet;rs;\"%1\"\n"
                                            "RecValue;V;rs;[套件]\nString;0;0;#V\n"
                                            "PrnTemplet;0;0;[编码]\nPrnInfo;Add;rs;code\n"
                                            "PrnTemplet;10;0;[套件]\nPrnInfo;Add;rs;kit\n"
                                            "PrnTemplet;20;0;[标记]\nPrnInfo;Add;rs;mark\n"
                                            "RecsPrn;0;10;rs;10;0;5\n")
                                 .arg(QString::fromUtf8(query));
        ASSERT_EQ(r.run(text), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;True;;;;",
                                        "STRINGS;0;10;K1;;;;", "STRINGS;10;10;True;;;;", "STRINGS;20;10;1;;;;",
                                        "STRINGS;0;15;K2;;;;", "STRINGS;10;15;True;;;;", "STRINGS;20;15;1;;;;",
                                        "STRINGS;0;20;K3;;;;", "STRINGS;10;20;True;;;;", "STRINGS;20;20;1;;;;",
                                        "STRINGS;0;25;K4;;;;", "STRINGS;10;25;False;;;;", "STRINGS;20;25;0;;;;",
                                        "STRINGS;0;30;K5;;;;", "STRINGS;10;30;False;;;;", "STRINGS;20;30;0;;;;",
                                        "STRINGS;0;35;K6;;;;", "STRINGS;10;35;;;;;", "STRINGS;20;35;0;;;;"}))
            << r.messages().join(QStringLiteral(" | ")).toStdString();
    }
}

// A date field of a bill's records prints as the run time writes a date: the day alone at midnight,
// with its time otherwise, whether the day was written with or without the midnight time, and whether
// the query takes it from its table or through a saved query; left empty it prints nothing. It
// printed the text stored, a midnight with its 00:00:00.
TEST_F(TemplateRecordsTest, DateFieldsPrintAsTheProgramWritesADate)
{
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES "
                            "(1, 71, 1, 1, 1, '2026-03-05 00:00:00'), (1, 71, 1, 1, 1, '2026-03-05'), "
                            "(1, 71, 1, 1, 1, '2026-03-05 09:30:00'), (1, 71, 1, 1, 1, NULL)"));
    db->exec(QStringLiteral("CREATE VIEW 入库时间 AS SELECT 入库单号 AS 单号, 时间 AS 日期, rowid AS 序 FROM 入库记录表"));
    const char *queries[] = {
        "SELECT 时间 AS 日期 FROM 入库记录表 WHERE 入库单号 = 71 ORDER BY rowid",
        "SELECT 日期 FROM 入库时间 WHERE 单号 = 71 ORDER BY 序",
    };
    for (const char *query : queries) {
        SCOPED_TRACE(query);
        TemplateRunner r(db.get());
        const QString text = QStringLiteral("Dim;Recordset;rs\nDim;String;V\nSet;rs;\"%1\"\n"
                                            "RecValue;V;rs;[日期]\nString;0;0;#V\n"
                                            "PrnTemplet;0;0;[日期]\nPrnInfo;Add;rs;day\n"
                                            "RecsPrn;0;10;rs;10;0;5\n")
                                 .arg(QString::fromUtf8(query));
        ASSERT_EQ(r.run(text), TemplateOutcome::Printed) << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, (QStringList{"STRING;0;0;2026-03-05;;;;", "STRINGS;0;10;2026-03-05;;;;",
                                        "STRINGS;0;15;2026-03-05;;;;", "STRINGS;0;20;2026-03-05 09:30:00;;;;",
                                        "STRINGS;0;25;;;;;"}));
    }
}

// A bill printed again and again through one run of the program, ending each way a run ends: whole,
// failed with its recordset read and a schedule section open, stopped inside a section, declined at
// the closing question, and failed on an input box answered with Cancel. Every run finds the folder
// as the first did, prints the same spool when it prints, leaves no spool behind, no file open and no
// busy pointer, and a run after the others still prints whole.
TEST_F(TemplateRecordsTest, RunsEndedEveryWayAgainAndAgainLeaveNothingBehind)
{
    const QString query = rows() + QStringLiteral("PrnTemplet;0;0;[货品编码]\nPrnInfo;Add;rs;code\n");
    struct End
    {
        const char *name;
        QString text;
        TemplateOutcome outcome;
        std::optional<MsgAnswer> answer;
        bool input = false;
    };
    const End ends[] = {
        {"whole", query + QStringLiteral("Schedule;On\nRecsPrn;0;10;rs;5;0;3\nSchedule;Off\nSchedule;Print\nSchedule;Print\n"),
         TemplateOutcome::Printed, {}},
        {"failed", query + QStringLiteral("Schedule;On\nRecsPrn;0;10;rs;5;0;3\nDo\nBogus;1\nLoop\nString;0;0;never\n"),
         TemplateOutcome::Failed, {}},
        {"stopped", query + QStringLiteral("Schedule;On\nRecsPrn;0;10;rs;5;0;3\nStop;\"停止打印\"\n"),
         TemplateOutcome::Stopped, {}},
        {"declined", query + QStringLiteral("RecsPrn;0;10;rs;5;0;3\nPrompt;\"打印吗?\"\n"), TemplateOutcome::Declined,
         MsgAnswer::No},
        {"input cancelled", query + QStringLiteral("Dim;Numeric;N\nRecsPrn;0;10;rs;5;0;3\nInputBox;N;\"份数\"\n"),
         TemplateOutcome::Failed, {}, true},
    };
    TemplateRunner r(db.get());
    const QStringList folder = QDir(r.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const auto openFiles = [] { return openFileCount(); };
    QStringList firstSpool;
    qsizetype filesAfterFirst = -1;
    for (int round = 0; round < 10; ++round) {
        for (const End &end : ends) {
            SCOPED_TRACE(std::string(end.name) + " in round " + std::to_string(round));
            if (end.answer)
                r.ui.answer(*end.answer);
            if (end.input)
                r.ui.answerInput(std::nullopt);
            r.ui.clear();
            const int plays = r.plays;
            ASSERT_EQ(r.run(end.text), end.outcome) << r.messages().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(r.plays, plays + (end.outcome == TemplateOutcome::Printed ? 1 : 0));
            if (end.outcome == TemplateOutcome::Printed) {
                if (firstSpool.isEmpty())
                    firstSpool = r.spool;
                EXPECT_EQ(r.spool, firstSpool);
            }
            EXPECT_TRUE(r.spoolsGone());
            EXPECT_FALSE(r.ui.waitCursor);
            QStringList now = QDir(r.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            now.removeAll(QStringLiteral("t.tld"));
            EXPECT_EQ(now, folder);
        }
        if (filesAfterFirst < 0)
            filesAfterFirst = openFiles();
        EXPECT_EQ(openFiles(), filesAfterFirst) << "round " << round;
    }
    // The rows of the section, printed twice.
    EXPECT_EQ(firstSpool.filter(QStringLiteral(";A02;")).size(), 2) << firstSpool.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The player and the interpreter read a line's fields through the same split: blanks, tabs and line
// ends around a field are layout, an ideographic blank is part of the text.
TEST(SpoolLines, FieldsLoseLayoutBlanksOnly)
{
    const std::pair<const char *, QStringList> cases[] = {
        {"STRING; 1 ;\t2\t;　　合计　;x", {"STRING", "1", "2", "　　合计　", "x"}},
        {"  LINE ;1;;\r\n", {"LINE", "1", "", ""}},
        {"STRING;0;0; 　螺丝 ", {"STRING", "0", "0", "　螺丝"}},
        {"　", {"　"}},
    };
    for (const auto &[line, fields] : cases)
        EXPECT_EQ(splitSpoolLine(QString::fromUtf8(line)), fields) << line;
}

// A bill number or a count typed in full-width forms selects the records of the number it shows.
TEST_F(TemplateRecordsTest, FullWidthNumbersSelectTheirRecords)
{
    TemplateRunner r(db.get());
    ASSERT_EQ(r.run(QStringLiteral("Dim;Numeric;N\nDim;String;V\nDim;Recordset;rs\nSet;N;１２\n"
                                   "Set;rs;\"SELECT Count(*) AS C FROM 入库记录表 WHERE 入库单号=\"&#N\n"
                                   "RecValue;V;rs;[C]\nString;0;0;#V\n")),
              TemplateOutcome::Printed)
        << r.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(r.spool, QStringList{QStringLiteral("STRING;0;0;3;;;;")});
}

// A value holding the very characters that stand for "#" and "&" while a record expression is worked
// out (the Apple sign U+F8FF of a name typed on a Mac, another private character, a noncharacter)
// prints as it is: the Apple sign printed as "#", so that two different names printed alike.
TEST_F(TemplateRecordsTest, PrivateCharactersOfValuesPrintAsTheyAre)
{
    const QString names[] = {
        QString::fromUtf16(u"\uF8FF 充电器"),
        QString::fromUtf16(u"A&B\uF8FE公司"),
        QString::fromUtf16(u"#1\uF8FF&\uF8FE"),
        QString::fromUtf16(u"\uFDD0#\uFDD1&\uE000"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称=? WHERE ID=2"), {name});
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(rows("R.ID=2") + QStringLiteral("RecValue;V;rs;[名称]\nString;0;0;#V\nPrnTemplet;1;1;[名称]\n"
                                                       "PrnInfo;Add;rs;n\nRecsPrn;0;0;rs;1;0;0\n")),
                  TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, (QStringList{QStringLiteral("STRING;0;0;%1;;;;").arg(name),
                                        QStringLiteral("STRINGS;1;1;%1;;;;").arg(name)}));
    }
}

// A value typed with quotes around it prints with them: only the quotes a template writes around a
// field are taken off. "A" printed as A, the same as the name A.
TEST_F(TemplateRecordsTest, QuotesOfAValuePrintWithIt)
{
    const struct
    {
        const char *name, *expression, *printed;
    } cases[] = {
        {"\"老字号\"", "[名称]", "\"老字号\""},
        {"\"A\"", "[名称]", "\"A\""},
        {"A", "[名称]", "A"},
        {"\"", "[名称]", "\""},
        {"\"\"", "[名称]", "\"\""},
        {"“福”字", "[名称]", "“福”字"},
        {"螺丝", "\"[名称]\"", "螺丝"},                 // the template's own quotes go
        {"\"老字号\"", "\"[名称]\"", "\"老字号\""},
        {"\"前", "[名称][货品编码]", nullptr},          // quotes from two values, the code ending with one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.expression);
        const QString name = QString::fromUtf8(c.name);
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称=?, 货品编码=? WHERE ID=2"), {name, QStringLiteral("A02\"")});
        const QString printed = c.printed ? QString::fromUtf8(c.printed) : name + QStringLiteral("A02\"");
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(rows("R.ID=2") + QStringLiteral("RecValue;V;rs;%1\nString;0;0;#V\nPrnTemplet;1;1;%1\n"
                                                       "PrnInfo;Add;rs;n\nRecsPrn;0;0;rs;1;0;0\n")
                                              .arg(QString::fromUtf8(c.expression))),
                  TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, (QStringList{QStringLiteral("STRING;0;0;%1;;;;").arg(printed),
                                        QStringLiteral("STRINGS;1;1;%1;;;;").arg(printed)}));
    }
}

// VALCOMP with the comparison 1 orders two texts as the account set orders them: letter case
// ignored, Chinese by pinyin, whatever language the computer runs in. The pairs are ones that the
// order of character codes gives the other way round (中 U+4E2D before 啊 U+554A; 张 U+5F20 before
// 李 U+674E), so a template deciding by it disagreed with the sorted list of the same names.
TEST_F(TemplateRecordsTest, TextComparisonOneFollowsTheAccountSetsOrder)
{
    const struct
    {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"张三", "李四", 1},   // zhang after li
        {"李四", "张三", -1},
        {"中", "啊", 1},       // zhong after a
        {"啊", "中", -1},
        {"螺丝", "螺丝", 0},
        {"abc", "ABC", 0},     // letter case ignored
        {"abc", "ABD", -1},
        {"B", "a", 1},         // not by character code
        {"Ｂ", "ａ", 1},       // full-width letters likewise
    };
    db->exec(QStringLiteral("CREATE TABLE 名单 (名称 TEXT COLLATE KVTEXT)"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        TemplateRunner r(db.get());
        ASSERT_EQ(r.run(QStringLiteral("Dim;Numeric;R\nValComp;R;%1;%2;S;1\nString;0;0;#R\n")
                            .arg(QString::fromUtf8(c.a), QString::fromUtf8(c.b))),
                  TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, QStringList{QStringLiteral("STRING;0;0;%1;;;;").arg(c.sign)});
        // The account set sorts the two the same way.
        db->exec(QStringLiteral("DELETE FROM 名单"));
        db->exec(QStringLiteral("INSERT INTO 名单 VALUES (?), (?)"), {QString::fromUtf8(c.a), QString::fromUtf8(c.b)});
        if (c.sign != 0) {
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 名单 ORDER BY 名称 LIMIT 1")).toString(),
                      QString::fromUtf8(c.sign < 0 ? c.a : c.b));
        }
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

QByteArray bigEndian16(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return bytes;
}

// A template as the text editors of a desktop save it: in the Chinese code page as shipped, in
// UTF-8 with or without a signature, or in UTF-16 with its signature, with line ends of either kind.
// Each prints the same labels, a loop's lines included, and asks nothing.
TEST(TemplateFileEncodings, EveryTextFormOfOneTemplatePrintsTheSame)
{
    const QString text = QStringLiteral("' 入库单的模板\nDim;String;A;N\nSet;A;\"合计\"\nString;10;10;入库单\n"
                                        "Do\nString;0;5;螺丝 规格\nExitDo\nLoop\nString;0;0;#A\n");
    const QStringList expected{QStringLiteral("STRING;10;10;入库单;;;;"), QStringLiteral("STRING;0;5;螺丝 规格;;;;"),
                               QStringLiteral("STRING;0;0;合计;;;;")};
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"code page", toGb18030(text)},
        {"code page with its signature", QByteArray("\x84\x31\x95\x33", 4) + toGb18030(text)},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with its signature", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-8 with its signature and CR LF", QByteArray("\xEF\xBB\xBF") + crlf.toUtf8()},
        {"UTF-8 with its signature before a command", QByteArray("\xEF\xBB\xBF") + text.mid(text.indexOf(u'\n') + 1).toUtf8()},
        {"UTF-16 with its signature", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(crlf.utf16()), crlf.size() * 2)},
        {"UTF-16 big-endian with its signature", QByteArray("\xFE\xFF") + bigEndian16(text)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRunner r;
        const QString path = r.dir.filePath(QStringLiteral("Import.tld"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(RunPrintTemplate(path, QStringLiteral("12"), r.context), TemplateOutcome::Printed)
            << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(r.spool, expected) << r.spool.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r.spoolsGone());
    }

    // A label of one character in the code page whose two bytes happen to be valid UTF-8 as well
    // (元 reads as an Armenian letter there) is still the code page's.
    TemplateRunner r;
    const QString path = r.dir.filePath(QStringLiteral("Import.tld"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toGb18030(QStringLiteral("String;80;10;元\n")));
    f.close();
    EXPECT_EQ(RunPrintTemplate(path, QStringLiteral("12"), r.context), TemplateOutcome::Printed);
    EXPECT_EQ(r.spool, QStringList{QStringLiteral("STRING;80;10;元;;;;")});
}


// Files that are no sound template of this program: cut off inside a block, inside a character or
// inside a line; holding a NUL, a line of a million characters, the bytes of a workbook; a folder of
// the template's name. None of them hangs or ends the program: a cut block or an unknown line is
// refused with the interpreter's own message and prints nothing, and what the file does hold prints
// as it stands (a character cut in half is left out).
TEST(TemplateFileEncodings, BrokenAndWrongFilesAreRefusedOrPrintWhatTheyHold)
{
    const QByteArray million(1000000, 'x');
    QByteArray workbook("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    for (int i = 0; i < 4096; ++i)
        workbook.append(char((i * 131 + 7) % 256));
    const QByteArray cutCharacter = toGb18030(QStringLiteral("String;1;1;入库单")).chopped(1);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        TemplateOutcome outcome;
        QStringList spool;          // when printed
        const char *message;        // the start of the one message, when refused
    };
    const Case cases[] = {
        {"cut inside a loop", toGb18030(QStringLiteral("String;1;1;头\nDo\nString;0;0;行\nExi")), TemplateOutcome::Failed,
         {}, "Ilegal 'DO' syntax."},
        {"cut inside an IF", toGb18030(QStringLiteral("If;1\nString;1;1;头\n")), TemplateOutcome::Failed, {},
         "'END IF' syntax needed!"},
        {"cut inside a character", cutCharacter, TemplateOutcome::Printed,
         {QStringLiteral("STRING;1;1;入库;;;;")}, nullptr},
        {"a NUL inside a text", QByteArray("String;1;1;a\0b\n", 15), TemplateOutcome::Printed,
         {QStringLiteral("STRING;1;1;a") + QChar(0) + QStringLiteral("b;;;;")}, nullptr},
        {"a line of a million characters", "String;1;1;" + million + "\nString;2;2;end\n", TemplateOutcome::Printed,
         {QStringLiteral("STRING;1;1;") + QString::fromLatin1(million) + QStringLiteral(";;;;"),
          QStringLiteral("STRING;2;2;end;;;;")},
         nullptr},
        {"the bytes of a workbook", workbook, TemplateOutcome::Failed, {}, "Unknown function or syntax!"},
        {"only a signature", QByteArray("\xEF\xBB\xBF"), TemplateOutcome::Printed, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRunner r;
        const QString path = r.dir.filePath(QStringLiteral("Import.tld"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(RunPrintTemplate(path, QStringLiteral("12"), r.context), c.outcome)
            << r.messages().join(QStringLiteral(" | ")).left(300).toStdString();
        if (c.outcome == TemplateOutcome::Printed) {
            EXPECT_EQ(r.plays, 1);
            EXPECT_EQ(r.spool, c.spool) << r.spool.join(QStringLiteral(" | ")).left(300).toStdString();
            EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).left(300).toStdString();
        } else {
            EXPECT_EQ(r.plays, 0);
            ASSERT_EQ(r.ui.messages.size(), 1) << r.messages().join(QStringLiteral(" | ")).left(300).toStdString();
            EXPECT_TRUE(r.ui.messages.first().text.startsWith(QString::fromUtf8(c.message)))
                << r.ui.messages.first().text.left(300).toStdString();
            EXPECT_EQ(r.ui.messages.first().icon, MsgIcon::Warning);
        }
        EXPECT_TRUE(r.spoolsGone());
        EXPECT_FALSE(r.ui.waitCursor);
    }

    // A folder that has the template's name, and names that lead to a device that never ends or to a
    // pipe nobody writes to: reading them would never finish.
    TemplateRunner r;
    const QString folder = r.dir.filePath(QStringLiteral("Import.tld"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString endless = r.dir.filePath(QStringLiteral("Export.tld"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));
    const QString pipe = r.dir.filePath(QStringLiteral("BTrans.tld"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString &path : {folder, endless, pipe}) {
        SCOPED_TRACE(path.toStdString());
        r.ui.clear();
        EXPECT_EQ(RunPrintTemplate(path, QStringLiteral("12"), r.context), TemplateOutcome::Failed);
        EXPECT_EQ(r.plays, 0);
        ASSERT_EQ(r.ui.messages.size(), 1);
        EXPECT_EQ(r.ui.messages.first().text, QStringLiteral("路径/文件访问错误: ") + path);
        EXPECT_EQ(r.ui.messages.first().icon, MsgIcon::Warning);
        EXPECT_TRUE(r.spoolsGone());
        EXPECT_FALSE(r.ui.waitCursor);
    }
}


// A long bill in a program of its own, for the test below to kill while the spools are written.
constexpr const char *kKilledSpoolFolder = "KV_KILLED_TEMPLATE_FOLDER";

TEST(TemplateKilledChild, Run)
{
    if (qEnvironmentVariableIsEmpty(kKilledSpoolFolder))
        GTEST_SKIP() << "runs only as the child of the killed-template test";
    TemplateRunner r;
    r.context.spoolFolder = qEnvironmentVariable(kKilledSpoolFolder);
    r.context.maxLoopPasses = 100000000;
    r.run(QStringLiteral("Dim;Numeric;I\nSchedule;On\nString;0;0;旧明细\nSchedule;Off\nDo\nSet;I;#I+1\n"
                         "String;#I;0;旧单据\nSchedule;Print\nExitDo;#I-50000000\nLoop\n"));
}

// The program killed while it writes a bill's spools (switched off at the wall, ended from the task
// list) leaves them behind, cut anywhere. The next bill printed in that folder prints its own lines
// and nothing of the old ones, a template that asks for a section it never recorded is told there is
// none, and neither spool is left behind afterwards.
TEST(TemplateKilled, TheNextBillPrintsNothingOfTheCutSpools)
{
    QTemporaryDir folder;
    const QString report = QDir(folder.path()).filePath(reportSpoolName());
    const QString schedule = QDir(folder.path()).filePath(scheduleSpoolName());
    QRandomGenerator random(20261218);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKilledSpoolFolder), folder.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TemplateKilledChild.Run")});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(report).size() < 4096 && child.state() == QProcess::Running && waited.elapsed() < 30000)
            QThread::usleep(500);
        QThread::msleep(random.bounded(200));
        ASSERT_EQ(child.state(), QProcess::Running) << "the bill ended before it was killed";
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_TRUE(QFileInfo::exists(report));
        ASSERT_TRUE(QFileInfo::exists(schedule));

        TemplateRunner r;
        r.context.spoolFolder = folder.path();
        if (round % 2 == 0) {
            EXPECT_EQ(r.run(QStringLiteral("String;1;1;新单据\nSchedule;Print\n")), TemplateOutcome::Failed);
            EXPECT_EQ(r.plays, 0);
            ASSERT_EQ(r.ui.messages.size(), 1);
            EXPECT_TRUE(r.ui.messages.first().text.startsWith(QStringLiteral("None schedule scription available!")))
                << r.messages().join(QStringLiteral(" | ")).toStdString();
        } else {
            EXPECT_EQ(r.run(QStringLiteral("String;1;1;新单据\n")), TemplateOutcome::Printed);
            EXPECT_EQ(r.spool, QStringList{QStringLiteral("STRING;1;1;新单据;;;;")});
            EXPECT_TRUE(r.ui.messages.isEmpty()) << r.messages().join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(report));
        EXPECT_FALSE(QFileInfo::exists(schedule));
    }
}

} // namespace
} // namespace kv::test
