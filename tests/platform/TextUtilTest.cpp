/*
 * Checks the helpers that measure, encode and cut text by its bytes in the GBK code page, and
 * those that read a number from the start of a text. Functions are held against each other:
 * gbkByteLength must match the size of what toGbk writes, the pieces of gbkSplit must join to the
 * text again, and the two number readers must differ just where a number overflows.
 */
#include "platform/TextUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformTextUtil, GbkLengthCountsCodePageBytes)
{
    const std::pair<const char16_t *, int> cases[] = {
        {u"", 0},
        {u"abc", 3},
        {u"中文", 4},
        {u"货品A-01号", 10},
        {u"￥12.50", 7},
        {u"，。", 4},                  // full-width punctuation is two bytes
        {u"\u3000", 2},               // ideographic space
        {u"€", 1},                    // the code page's single byte 0x80
        {u"😀", 1},                   // not in the code page: written as one "?"
        {u"a😀中", 4},
    };
    for (const auto &[text, bytes] : cases) {
        const QString s = QString::fromUtf16(text);
        EXPECT_EQ(kv::gbkByteLength(s), bytes) << s.toStdString();
        EXPECT_EQ(kv::toGbk(s).size(), bytes) << s.toStdString();
    }
}

TEST(PlatformTextUtil, StrayHalfOfASurrogatePairCountsAsOneByte)
{
    const QString high = QString(QChar(0xD83D));
    for (const QString &text : {high, QStringLiteral("a") + high, high + QStringLiteral("中"),
                                QString(QChar(0xDE00)) + QStringLiteral("b")}) {
        EXPECT_EQ(kv::toGbk(text).size(), kv::gbkByteLength(text)) << text.size();
        EXPECT_EQ(kv::gbkSplit(text, 1).join(QString()), text);
    }
    // The loop compares the functions with each other; this fixes the actual output, one "?" for
    // the stray half.
    EXPECT_EQ(kv::toGbk(QStringLiteral("a") + high), QByteArray("a?"));
}

TEST(PlatformTextUtil, GbkRoundTripsChineseText)
{
    const QString text = QStringLiteral("领料单 No.0000124：螺丝 M6×20，数量 1,000 个");
    EXPECT_EQ(kv::fromGbk(kv::toGbk(text)), text);
    EXPECT_EQ(kv::toGbk(QStringLiteral("中")), QByteArray("\xd6\xd0"));
}

TEST(PlatformTextUtil, GbkLeftNeverCutsACharacter)
{
    struct Case { const char16_t *text; int maxBytes; const char16_t *left; };
    // 货品A takes 2 + 2 + 1 bytes, so a limit of 3 leaves the third byte unused rather than halve 品.
    // A limit below the first character's width gives an empty text, as do zero and negative
    // limits.
    const Case cases[] = {
        {u"货品A", 3, u"货"},
        {u"货品A", 4, u"货品"},
        {u"货品A", 5, u"货品A"},
        {u"货品A", 50, u"货品A"},
        {u"a中", 2, u"a"},
        {u"中", 1, u""},
        {u"abc", 0, u""},
        {u"abc", -1, u""},
        {u"😀😀", 1, u"😀"},
        {u"a😀b", 2, u"a😀"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kv::gbkLeft(QString::fromUtf16(c.text), c.maxBytes), QString::fromUtf16(c.left))
            << QString::fromUtf16(c.text).toStdString() << " " << c.maxBytes;
}

TEST(PlatformTextUtil, GbkSplitKeepsCharactersWhole)
{
    struct Case { const char16_t *text; int maxBytes; QStringList pieces; };
    // Pieces are filled from the left: at 3, 文 would bring the first piece to 4 bytes, so it opens
    // the next, where a still fits. An empty text gives no pieces, not one empty piece.
    const Case cases[] = {
        {u"中文abc", 3, {QStringLiteral("中"), QStringLiteral("文a"), QStringLiteral("bc")}},
        {u"abcdef", 2, {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")}},
        {u"a中b", 2, {QStringLiteral("a"), QStringLiteral("中"), QStringLiteral("b")}},
        // A character wider than the limit still gets a piece of its own.
        {u"中文", 1, {QStringLiteral("中"), QStringLiteral("文")}},
        {u"😀😀😀", 1, {QStringLiteral("😀"), QStringLiteral("😀"), QStringLiteral("😀")}},
        {u"", 4, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kv::gbkSplit(QString::fromUtf16(c.text), c.maxBytes), c.pieces)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(PlatformTextUtil, GbkSplitPiecesRejoinAndFit)
{
    const QString text = QStringLiteral("备注：这批货𠀀共有12箱，其中3箱破损；a😀b需要退回供应商处理。");
    // Starts at 2, the width of the widest character here; at 1 a Chinese character alone would
    // fail the length check below.
    for (int maxBytes = 2; maxBytes <= 9; ++maxBytes) {
        const QStringList pieces = kv::gbkSplit(text, maxBytes);
        EXPECT_EQ(pieces.join(QString()), text) << maxBytes;
        for (const QString &piece : pieces) {
            EXPECT_LE(kv::gbkByteLength(piece), maxBytes);
            // A surrogate pair cut in two would end one piece with its high half and start the
            // next with its low half.
            EXPECT_FALSE(piece.front().isLowSurrogate()) << maxBytes;
            EXPECT_FALSE(piece.back().isHighSurrogate()) << maxBytes;
        }
    }
}

TEST(PlatformTextUtil, LeadingNumberReadsLikeVal)
{
    // Blanks, tabs and line ends are skipped even between digits. &H8000 gives 32768 - 65536 =
    // -32768, while &H10000 no longer fits 16 bits and stays positive. &O and a bare & read octal:
    // 17 is 8 + 7 = 15. D marks an exponent as E does, and an exponent without digits is ignored.
    const std::pair<const char16_t *, double> cases[] = {
        {u"  12.5kg", 12.5},
        {u"1 2 3", 123},
        {u"&H1F", 31},
        {u"&h1f", 31},
        {u"&HFFFF", -1},         // hexadecimal literals fitting 16 bits are 16-bit integers
        {u"&H8000", -32768},
        {u"&H10000", 65536},
        {u"&O17", 15},
        {u"&17", 15},
        {u"1e3", 1000},
        {u"1.5E-2", 0.015},
        {u"2D2", 200},
        {u"1e", 1},
        {u"1e+", 1},
        {u"-3", -3},
        {u"- 3", -3},
        {u"+4", 4},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"1,000", 1},
        {u".5", 0.5},
        {u"1.2.3", 1.2},
        {u"\t7\n8", 78},
        {u"12abc3", 12},
        {u"--3", 0},
        {u"1e999", 0},
    };
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(kv::leadingNumber(QString::fromUtf16(text)), value)
            << QString::fromUtf16(text).toStdString();
}

TEST(PlatformTextUtil, CheckedLeadingNumberTellsAnOverflow)
{
    struct Case
    {
        const char *text;
        // No value means overflow, while a text without a number gives 0.0, so a caller can tell
        // the two apart. &H1FFFFFFFF needs 33 bits.
        std::optional<double> checked;
    } cases[] = {
        {"12abc", 12.0}, {" 1 2 ", 12.0}, {"&H10000", 65536.0}, {"&HFFFF", -1.0}, {"", 0.0},
        {"&H1FFFFFFFF", std::nullopt}, {"1e999", std::nullopt}, {"-1e999", std::nullopt},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(kv::leadingNumberChecked(text), c.checked) << c.text;
        // The unchecked reader gives 0 for an overflow and the same value otherwise.
        EXPECT_EQ(kv::leadingNumber(text), c.checked.value_or(0.0)) << c.text;
    }
}

} // namespace
