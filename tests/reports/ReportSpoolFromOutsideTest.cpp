// The bill printer's spool as a template made elsewhere leaves it: repeat counts no page could hold,
// papers no printer has, lines of a million characters, bytes that are no text. Each is played or
// refused with its line named; none hangs the program or keeps drawing for ever.
#include "reports/SpoolPlayer.h"

#include "platform/ScriptedUserService.h"
#include "platform/TextUtil.h"
#include "platform/print/RecordingDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

struct CraftedSpool
{
    const char *name;
    QByteArray bytes;        // the file as it lies on the disk
    QString refusedLine;     // the line the refusal names; empty: the spool plays
    int lines = 0;           // lines drawn when it plays
    QStringList texts = {};  // texts drawn when it plays
};

void PrintTo(const CraftedSpool &c, std::ostream *os) { *os << c.name; }

class ReportSpoolFromOutside : public ::testing::TestWithParam<CraftedSpool>
{
};

TEST_P(ReportSpoolFromOutside, PlaysOrIsRefusedWithItsLine)
{
    const CraftedSpool &c = GetParam();
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Report.tld"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    RecordingDevice device;
    ScriptedUserService ui;
    PlayPrintFile(path, device, ui);
    if (c.refusedLine.isEmpty()) {
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(device.lines().size(), c.lines);
        QStringList texts;
        for (const auto &t : device.texts())
            texts << t.text;
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(device.ended, 1);
    } else {
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.lastMessage().endsWith(QStringLiteral("\nScription:[") + c.refusedLine + QLatin1Char(']')))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(device.aborted, 1);
        EXPECT_EQ(device.ended, 0);
        EXPECT_TRUE(device.items.isEmpty());
    }
}

QByteArray gb(const char *utf8) { return toGb18030(QString::fromUtf8(utf8)); }

QByteArray longLine()
{
    return "STRING;0;0;" + QByteArray(1000000, 'x') + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Player, ReportSpoolFromOutside,
    ::testing::Values(
        // A count beyond what a whole number holds, or that no ruled table could ever need.
        CraftedSpool{"CountOfNoEnd", gb("LINE;0;0;10;0;1;0;1;1E+300\r\n"), QStringLiteral("LINE;0;0;10;0;1;0;1;1E+300")},
        CraftedSpool{"CountBeyondAWholeNumber", gb("LINE;0;0;10;0;1;0;1;3000000000\r\n"),
                     QStringLiteral("LINE;0;0;10;0;1;0;1;3000000000")},
        CraftedSpool{"AHundredThousandRules", gb("LINE;0;0;10;0;1;0;0.001;100000\r\n"), QString(), 100000},
        CraftedSpool{"OneRuleMore", gb("LINE;0;0;10;0;1;0;0.001;100001\r\n"), QStringLiteral("LINE;0;0;10;0;1;0;0.001;100001")},
        CraftedSpool{"NegativeCountDrawsNothing", gb("LINE;0;0;10;0;1;0;1;-1E+300\r\nSTRING;0;0;x\r\n"), QString(), 0,
                     {QStringLiteral("x")}},
        CraftedSpool{"PaperOfNoSize", gb("PAPERSIZE;0;-1440;-1440\r\nSTRING;0;0;x\r\n"),
                     QStringLiteral("PAPERSIZE;0;-1440;-1440")},
        CraftedSpool{"PaperBeyondAWholeNumber", gb("PAPERSIZE;0;1E+12;1440\r\nSTRING;0;0;x\r\n"),
                     QStringLiteral("PAPERSIZE;0;1E+12;1440")},
        CraftedSpool{"PenBeyondAWholeNumber", gb("DRAWWIDTH;1E+30\r\nLINE;0;0;1;1\r\n"), QStringLiteral("DRAWWIDTH;1E+30")},
        CraftedSpool{"AMillionCharacterLine", longLine(), QString(), 0, {QString(1000000, QLatin1Char('x'))}},
        CraftedSpool{"NulInsideAText", QByteArray("STRING;0;0;a\0b\r\n", 16), QString(), 0,
                     {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A spool path that names a folder, or a file that holds nothing, plays nothing and opens no
// document; neither waits for ever.
TEST(ReportSpoolNotAFile, AFolderOrAnEmptyFilePlaysNothing)
{
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("Report.tld"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString empty = dir.filePath(QStringLiteral("Empty.tld"));
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (QString *path : {&folder, &empty}) {
        SCOPED_TRACE(path->toStdString());
        RecordingDevice device;
        ScriptedUserService ui;
        PlayPrintFile(*path, device, ui);
        EXPECT_EQ(device.pages, 0);
        EXPECT_EQ(device.ended, 0);
        EXPECT_TRUE(device.items.isEmpty());
        EXPECT_TRUE(ui.messages.isEmpty() || ui.messages.last().icon == MsgIcon::Warning) << ui.lastMessage().toStdString();
    }
}

} // namespace
} // namespace kv::test
