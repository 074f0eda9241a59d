// The spool player against the recording device: every instruction's geometry in millimetres, paper
// codes and twips, repeats, fonts, orientation in the middle of a document, and its failures.
#include "reports/SpoolPlayer.h"

#include "platform/ScriptedUserService.h"
#include "platform/TextUtil.h"
#include "platform/print/PrinterState.h"
#include "platform/print/RecordingDevice.h"
#include "script/SpoolFile.h"
#include "support/PdfText.h"
#include "support/TextPrinting.h"

#include <QDir>
#include <QFile>
#include <QLineF>
#include <QPointF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Plays short spool scripts through PlayPrintFile and checks what reaches the print device and the
// user: texts, lines, paper, fonts, ended or aborted documents and messages. play() encodes a
// script as GB18030, writes it to a temporary file and plays it against the fixture's device and
// ui, which the tests then read. A test that needs a second, separate recording clears ui and
// replaces device in between. The PDF cases go through a real PrinterState device instead and read
// the finished file back. The last test covers AppendPrintFile, which copies a spool into an open
// SpoolWriter.
class SpoolPlayerTest : public ::testing::Test
{
protected:
    // A failed ASSERT here returns from play() only; the calling test runs on with whatever the
    // device holds.
    void play(const QString &spool)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toGb18030(spool));
        f.close();
        // The player takes its path by reference and hands it back trimmed. The blanks go on a
        // copy, so the fixture's own path stays usable for the next play().
        QString p = QStringLiteral("  ") + path + QStringLiteral(" ");
        PlayPrintFile(p, device, ui);
        EXPECT_EQ(p, path);
    }
    struct Drawn { QString text; double x, y; };
    QList<Drawn> texts() const
    {
        QList<Drawn> out;
        for (const auto &i : device.texts())
            out.append({i.text, i.x, i.y});
        return out;
    }

    QTemporaryDir dir;
    // Initialised from dir, so it has to stay declared after it.
    QString path = dir.filePath(QStringLiteral("Report.tld"));
    RecordingDevice device;
    ScriptedUserService ui;
};

struct Placement
{
    // Becomes the last part of the test's name, so it must be unique within the suite and consist
    // of letters and digits.
    const char *name;
    const char *spool;
    QList<QPair<QString, QPointF>> expected;   // text and its top left corner in mm
};

class SpoolTexts : public SpoolPlayerTest, public ::testing::WithParamInterface<Placement>
{
};

// At 12 points the recording device makes a Latin letter 2 mm wide and a line 5 mm high.
TEST_P(SpoolTexts, PlacedInMillimetres)
{
    // The literals are UTF-8; play() turns the text into the GB18030 bytes the player reads.
    play(QString::fromUtf8(GetParam().spool));
    EXPECT_TRUE(ui.messages.isEmpty()) << (ui.messages.isEmpty() ? "" : ui.lastMessage().toStdString());
    const auto drawn = device.texts();
    // The loop indexes both lists with the same i, so a different count has to stop the test here.
    ASSERT_EQ(drawn.size(), GetParam().expected.size());
    for (int i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].text, GetParam().expected[i].first) << i;
        EXPECT_NEAR(drawn[i].x, GetParam().expected[i].second.x(), 1e-4) << i;
        EXPECT_NEAR(drawn[i].y, GetParam().expected[i].second.y(), 1e-4) << i;
    }
    // None of these spools has an ENDDOC: reaching the end of the file must close the document,
    // and just once.
    EXPECT_EQ(device.ended, 1);
}

// After the text come alignment, step across, step down and piece length. ABC is 6 mm wide, so
// right alignment at 100 starts it at 94; centring the 8 mm of ABCD starts it at 96. The second
// POSITION replaces the first instead of adding to it: 0 + 1 and 5 + 1 give (1, 6). A step down
// without a piece length goes character by character, while pieces without a step down land on top
// of each other. The instruction may be in lower case, and 10abc is read as 10.
INSTANTIATE_TEST_SUITE_P(
    Player, SpoolTexts,
    ::testing::Values(
        Placement{"Left", "STRING;10;20;ABC", {{"ABC", {10, 20}}}},
        Placement{"RightEdge", "STRING;100;20;ABC;1", {{"ABC", {94, 20}}}},
        Placement{"Centre", "STRING;100;20;ABCD;2", {{"ABCD", {96, 20}}}},
        Placement{"Origin", "POSITION;10;10\nPOSITION;0;5\nSTRING;1;1;A", {{"A", {1, 6}}}},
        Placement{"LetterSpaced", "STRING;10;20;ABC;;5", {{"A", {10, 20}}, {"B", {15, 20}}, {"C", {20, 20}}}},
        Placement{"SameSpot", "STRING;10;20;ABC;;0;0", {{"A", {10, 20}}, {"B", {10, 20}}, {"C", {10, 20}}}},
        Placement{"Chunks", "STRING;10;20;ABCDE;;;5;2", {{"AB", {10, 20}}, {"CD", {10, 25}}, {"E", {10, 30}}}},
        Placement{"ChunksWithoutPitch", "STRING;10;20;ABCDE;;;;2",
                  {{"AB", {10, 20}}, {"CD", {10, 20}}, {"E", {10, 20}}}},
        // Another alignment keeps the position the previous line end left: the left edge, a line down.
        Placement{"CurrentPosition", "STRING;10;20;AB\nSTRING;50;50;CD;3", {{"AB", {10, 20}}, {"CD", {0, 25}}}},
        // A character beyond the basic plane (two units of the text) is one character of a piece.
        Placement{"UprightWholeCharacters", "STRING;10;20;甲𠀀乙;;;5",
                  {{"甲", {10, 20}}, {"𠀀", {10, 25}}, {"乙", {10, 30}}}},
        Placement{"LetterSpacedWholeCharacters", "STRING;10;20;😀B;;5", {{"😀", {10, 20}}, {"B", {15, 20}}}},
        Placement{"ChunksCountWholeCharacters", "STRING;10;20;𠀀😀AB𠀀;;;5;2",
                  {{"𠀀😀", {10, 20}}, {"AB", {10, 25}}, {"𠀀", {10, 30}}}},
        Placement{"ChunkZeroPrintsOnce", "STRING;10;20;ABC;;;;0", {{"ABC", {10, 20}}}},
        Placement{"EmptyTextAndComments", "' only a comment\n\nSTRING;1;1;\nSTRING;1;2;x", {{"x", {1, 2}}}},
        Placement{"LenientNumbers", "string;10abc;2.5;中文;0", {{"中文", {10, 2.5}}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct LineCase
{
    const char *name;
    const char *spool;
    // In drawing order and direction: QLineF compares start with start and end with end, so the
    // same line drawn backwards does not match.
    QList<QLineF> expected;
};

class SpoolLines : public SpoolPlayerTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(SpoolLines, DrawnInMillimetres)
{
    play(QString::fromUtf8(GetParam().spool));
    EXPECT_TRUE(ui.messages.isEmpty());
    const auto lines = device.lines();
    ASSERT_EQ(lines.size(), GetParam().expected.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(QLineF(lines[i].x, lines[i].y, lines[i].x2, lines[i].y2), GetParam().expected[i]) << i;
}

// After the four coordinates come the box switch, the step across, the step down and the count.
// With 0;5;3 the line at y 20 is repeated at 25 and 30. A count of 2.5 draws three lines, at y 0,
// 1 and 2. B draws four sides, each starting where the last one ended, from the first corner round
// and back to it.
INSTANTIATE_TEST_SUITE_P(
    Player, SpoolLines,
    ::testing::Values(
        LineCase{"One", "LINE;10;20;30;40", {{10, 20, 30, 40}}},
        LineCase{"Repeated", "LINES;10;20;100;20;;0;5;3", {{10, 20, 100, 20}, {10, 25, 100, 25}, {10, 30, 100, 30}}},
        LineCase{"CountZero", "LINE;10;20;100;20;;0;5;0", {}},
        LineCase{"CountHalfToEven", "LINE;0;0;1;0;1;0;1;2.5", {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 1, 2}}},
        LineCase{"Rectangle", "LINE;10;10;20;30;B", {{10, 10, 20, 10}, {20, 10, 20, 30}, {20, 30, 10, 30}, {10, 30, 10, 10}}},
        LineCase{"SmallBIsADiagonal", "LINE;10;10;20;30;b", {{10, 10, 20, 30}}},
        LineCase{"FromTheOrigin", "POSITION;5;7\nLINE;1;1;2;2", {{6, 8, 7, 9}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SpoolPlayerTest, PaperByCodeAndByTwipsAndOrientationInTheMiddle)
{
    // The first page is complete and the second has its text when the last line fails, so the
    // abort is tested on a document well under way.
    play(QStringLiteral("PAPERSIZE;9\nSTRING;0;0;a4\nPAPERSIZE;0;5669;8391\nORIENTATION;2\nNEWPAGE\nSTRING;0;0;custom\n"
                        "PAPERSIZE;;;\n"));
    // The last PAPERSIZE asks for a sheet of 0 by 0 twips, which the printer refuses.
    ASSERT_EQ(device.aborted, 1);
    // The failing instruction is quoted as it was written, which lets the user find it in the
    // spool.
    EXPECT_TRUE(ui.lastMessage().endsWith(QStringLiteral("\nScription:[PAPERSIZE;;;]")));

    ui.clear();
    // A new recorder drops the abort counted above, so that the texts and page numbers checked
    // below come from the second run alone.
    RecordingDevice fresh;
    device = fresh;
    // The same spool without its failing line. Paper and orientation change after the first text
    // is drawn, so that text must still report upright A4 while the one after NEWPAGE reports the
    // new sheet.
    play(QStringLiteral("PAPERSIZE;9\nSTRING;0;0;a4\nPAPERSIZE;0;5669;8391\nORIENTATION;2\nNEWPAGE\nSTRING;0;0;custom\n"));
    ASSERT_EQ(device.texts().size(), 2);
    const auto first = device.texts()[0], second = device.texts()[1];
    EXPECT_EQ(first.page, 1);
    EXPECT_NEAR(first.paper.width(), 210, 0.1);
    EXPECT_NEAR(first.paper.height(), 297, 0.1);
    EXPECT_EQ(first.orientation, 1);
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(second.orientation, 2);
    // 5669 × 8391 twips is 100 × 148 mm; lying in landscape.
    EXPECT_NEAR(second.paper.width(), 8391 * 25.4 / 1440, 0.01);
    // The spool gives 5669 as the width, and landscape makes it the height: 5669 / 1440 × 25.4 =
    // 99.99 mm.
    EXPECT_NEAR(second.paper.height(), 5669 * 25.4 / 1440, 0.01);
}

// A template names its paper by the Windows paper code; the Chinese forms use the PRC sizes (16K is
// 93, 32K 94), and the codes above 66 are as easily written as the first ones.
struct PaperCode
{
    const char *name;
    int code;
    double width, height;   // in mm, as the sheet lies in portrait orientation
};

class SpoolPaperCodes : public SpoolPlayerTest, public ::testing::WithParamInterface<PaperCode>
{
};

TEST_P(SpoolPaperCodes, GiveTheSheetOfThatCode)
{
    const PaperCode &c = GetParam();
    play(QStringLiteral("PAPERSIZE;%1\nSTRING;0;0;x\n").arg(c.code));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // A refused paper code throws the drawn items away, so the index below is valid only after
    // this check.
    ASSERT_EQ(device.texts().size(), 1);
    EXPECT_NEAR(device.texts()[0].paper.width(), c.width, 0.5);
    EXPECT_NEAR(device.texts()[0].paper.height(), c.height, 0.5);
}

// The rotated codes are wider than high without any ORIENTATION: 77 gives 297 by 210, the sides of
// code 9 exchanged. Codes 94 and 95 expect the same sheet, so these cases cannot tell one from the
// other.
INSTANTIATE_TEST_SUITE_P(
    Player, SpoolPaperCodes,
    ::testing::Values(PaperCode{"A4", 9, 210, 297}, PaperCode{"ElevenBySeventeen", 17, 279.4, 431.8},
                      PaperCode{"A4Extra", 53, 235.5, 322.3}, PaperCode{"A3Extra", 63, 322, 445},
                      PaperCode{"A3Transverse", 67, 297, 420}, PaperCode{"DoublePostcard", 69, 200, 148},
                      PaperCode{"Prc16K", 93, 146, 215}, PaperCode{"Prc32K", 94, 97, 151},
                      PaperCode{"Prc32KBig", 95, 97, 151}, PaperCode{"PrcEnvelope1", 96, 102, 165},
                      PaperCode{"PrcEnvelope10", 105, 324, 458}, PaperCode{"A4Rotated", 77, 297, 210},
                      PaperCode{"Prc16KRotated", 106, 215, 146}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SpoolPlayerTest, FontsPenAndDocumentEnd)
{
    // The fields of FONT are name, size, underline, italic and bold, and a switch may be written
    // True, 1 or 0. The second Font leaves the first four empty and sets bold alone; the empty
    // ones keep their values, which is why B is still 24 points.
    play(QStringLiteral("FONT;黑体;24;True;1;0\nDRAWWIDTH;3\nSTRING;0;0;A\nLINE;0;0;1;1\nFont;;;;;1\nSTRING;0;0;B\n"
                        "ENDDOC\n"));
    // The items are A, the line and B in drawing order; the indexes below depend on it.
    ASSERT_EQ(device.items.size(), 3);
    const auto &a = device.items[0];
    EXPECT_EQ(a.font.name, QStringLiteral("黑体"));
    EXPECT_EQ(a.font.size, 24);
    EXPECT_TRUE(a.font.underline);
    EXPECT_TRUE(a.font.italic);
    EXPECT_FALSE(a.font.bold);
    EXPECT_EQ(device.items[1].lineWidth, 3);
    EXPECT_TRUE(device.items[2].font.bold);
    EXPECT_EQ(device.items[2].font.size, 24);
    EXPECT_EQ(device.ended, 1);   // ENDDOC ended it; the end of the file finds nothing open
}

TEST_F(SpoolPlayerTest, NothingToPlayOpensNoDocument)
{
    // Comments, empty lines and lines of blanks are all skipped, so no page is started and there
    // is no document to end.
    play(QStringLiteral("' comment\n\n   \n"));
    EXPECT_EQ(device.pages, 0);
    EXPECT_EQ(device.ended, 0);
    // A spool that does not exist is passed over without a message. The name is a plain variable
    // because the player wants a reference it can change.
    QString missing = dir.filePath(QStringLiteral("none.tld"));
    PlayPrintFile(missing, device, ui);
    EXPECT_TRUE(ui.messages.isEmpty());
}

struct FailureCase
{
    const char *name;
    const char *badLine;
};

class SpoolFailures : public SpoolPlayerTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SpoolFailures, ThrowTheDocumentAway)
{
    const QString bad = QString::fromUtf8(GetParam().badLine);
    // The text before the bad line makes sure there is a document to throw away; the one after it
    // would show up if playing went on.
    play(QStringLiteral("STRING;0;0;before\n") + bad + QStringLiteral("\nSTRING;0;0;after\n"));
    EXPECT_EQ(device.aborted, 1);
    EXPECT_EQ(device.ended, 0);
    // The text drawn before the failure has to go as well, or half a document would be printed.
    EXPECT_TRUE(device.items.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    // Checks just the tail, which quotes the line; the wording in front of it may differ from one
    // failure to another.
    EXPECT_TRUE(ui.lastMessage().endsWith(QStringLiteral("\nScription:[") + bad + QLatin1Char(']'))) << ui.lastMessage().toStdString();
}

// LINE needs its coordinates, though an empty box switch is accepted. In ORIENTATION 2 is valid
// and 3 is refused. Windows paper codes end at 118, so 119 is the first one past the end and 9999
// lies far outside.
INSTANTIATE_TEST_SUITE_P(
    Player, SpoolFailures,
    ::testing::Values(FailureCase{"EmptyX1", "LINE;;0;1;1"}, FailureCase{"TextAsCount", "LINE;0;0;1;1;1;0;0;x"},
                      FailureCase{"PenNotANumber", "DRAWWIDTH;thick"}, FailureCase{"FontSize", "FONT;;big"},
                      FailureCase{"FontSwitch", "FONT;;;maybe"}, FailureCase{"Orientation", "ORIENTATION;3"},
                      FailureCase{"PaperCode", "PAPERSIZE;9999"}, FailureCase{"PaperCodeBeyondTheLast", "PAPERSIZE;119"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SpoolPlayerTest, UnknownInstructionSkippedOrQuit)
{
    // The answer has to be waiting before play(), because the question comes up while the spool is
    // being played.
    ui.answer(MsgAnswer::Yes);
    play(QStringLiteral("STRING;0;0;a\nCIRCLE;1;2\nSTRING;0;0;b\n"));
    ASSERT_EQ(ui.messages.size(), 1);
    // Compared letter for letter, spelling included: a change to the player's wording has to be
    // made here too.
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Sorry! Ilegal scription detected. Ignore it or quit?\n\n[CIRCLE;1;2]"));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    // Yes skips the one unknown line and stays on the same page.
    EXPECT_EQ(device.textsOn(1), (QStringList{"a", "b"}));
    EXPECT_EQ(device.ended, 1);

    ui.clear();
    RecordingDevice fresh;
    device = fresh;
    // No throws away the whole document, including the text already drawn before the unknown line.
    ui.answer(MsgAnswer::No);
    play(QStringLiteral("STRING;0;0;a\nCIRCLE;1;2\nSTRING;0;0;b\n"));
    EXPECT_EQ(device.aborted, 1);
    EXPECT_TRUE(device.items.isEmpty());
}

// The PDF printer writes one file per print run: a spool that ends a document and begins another
// keeps every document in it, page after page, where the later one used to be lost and a
// half-written file was left beside it. A failure right after a document ended keeps that document,
// as a printer would have printed it.
struct FileRun
{
    const char *name;
    const char *spool;
    QList<QStringList> pages;   // the words on each page of the file; none: no file
    bool failure = false;
};

// GoogleTest finds this by the type of the parameter and uses it in its output; without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const FileRun &run, std::ostream *os) { *os << run.name; }

// Stands apart from SpoolPlayerTest because it needs a device that writes a file, not the
// recorder.
class SpoolIntoPdf : public ::testing::TestWithParam<FileRun>
{
};

TEST_P(SpoolIntoPdf, KeepsEveryDocumentOfTheRunInTheFile)
{
    const FileRun &run = GetParam();
    QTemporaryDir dir;
    QString spool = dir.filePath(QStringLiteral("Report.tld"));
    QFile f(spool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toGb18030(QString::fromUtf8(run.spool)));
    f.close();
    PrinterState printers;
    // An empty list keeps the printers installed on the test machine out of it; the PDF printer
    // has to be selectable regardless.
    printers.listPrinters = [] { return QStringList(); };
    ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
    const QString pdf = dir.filePath(QStringLiteral("单据.pdf"));
    printers.current.outputFile = pdf;
    ScriptedUserService ui;
    {
        // The block destroys the device before the PDF is read and the folder is searched for part
        // files, so both checks see the run after it is over.
        std::unique_ptr<PrintDevice> device = printers.openDevice(QStringLiteral("单据"));
        PlayPrintFile(spool, *device, ui);
    }
    EXPECT_EQ(ui.messages.size(), run.failure ? 1 : 0) << ui.lastMessage().toStdString();
    const QStringList pages = pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), run.pages.size()) << pages.join(QStringLiteral("|")).toStdString();
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts), run.pages[i]) << i;
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}).isEmpty());
}

// A second ENDDOC in a row, or one before anything is drawn, adds no blank page. In the last case
// the bad LINE comes when no document is open: FIRST stays in the file, one message appears and
// SECOND is never reached. Lines leave no words, so the LINE of the second case does not show in
// its page.
INSTANTIATE_TEST_SUITE_P(
    Player, SpoolIntoPdf,
    ::testing::Values(
        FileRun{"TwoDocuments", "STRING;10;10;FIRST\nENDDOC\nSTRING;10;10;SECOND\nENDDOC\n", {{"FIRST"}, {"SECOND"}}},
        FileRun{"TheSecondEndsWithTheSpool", "STRING;10;10;FIRST\nENDDOC\nENDDOC\nSTRING;10;10;SECOND\nLINE;10;20;50;20\n",
                {{"FIRST"}, {"SECOND"}}},
        FileRun{"SecondOfThreePages", "STRING;10;10;ONE\nNEWPAGE\nSTRING;10;10;TWO\nENDDOC\nSTRING;10;10;THREE\n",
                {{"ONE"}, {"TWO"}, {"THREE"}}},
        FileRun{"EndBeforeAnything", "ENDDOC\nSTRING;10;10;ONLY\n", {{"ONLY"}}},
        FileRun{"FailureAfterTheFirst", "STRING;10;10;FIRST\nENDDOC\nLINE;;0;1;1\nSTRING;10;10;SECOND\n", {{"FIRST"}},
                true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AppendPrintFileTest, DropsOnlyTheExactEndDocLine)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("Schedule.tld"));
    QFile f(from);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The comment, the blank line and the line reading exactly EndDoc are left out. ENDDOC and
    // EndDoc; differ from it in case or by the semicolon and are copied, and LINE loses the blanks
    // around it.
    f.write(toGb18030(QStringLiteral("STRING;1;1;表头\r\n' comment\r\nEndDoc\r\nENDDOC\r\nEndDoc;\r\n\r\n  LINE;1;1;2;2  \r\n")));
    f.close();
    SpoolWriter out;
    ASSERT_TRUE(out.create(dir.filePath(QStringLiteral("Report.tld"))));
    ScriptedUserService ui;
    EXPECT_EQ(AppendPrintFile(out, from, ui), 1);
    out.close();
    QFile r(dir.filePath(QStringLiteral("Report.tld")));
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), toGb18030(QStringLiteral("STRING;1;1;表头\r\nENDDOC\r\nEndDoc;\r\nLINE;1;1;2;2\r\n")));
    // A missing source gives 0 and a message here, unlike in PlayPrintFile. The count of 1 also
    // shows that the successful call before it said nothing.
    EXPECT_EQ(AppendPrintFile(out, dir.filePath(QStringLiteral("none.tld")), ui), 0);
    EXPECT_EQ(ui.messages.size(), 1);
}

} // namespace
} // namespace kv::test
