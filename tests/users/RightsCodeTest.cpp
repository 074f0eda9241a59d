// The rights catalogue and the stored rights text: packing and unpacking both ways, short, missing and
// extra groups, characters the program never writes, merging and masking.
#include "users/Rights.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

RightsDigits digits(const char *c0, const char *c1, const char *c2, const char *c3)
{
    return {QString::fromLatin1(c0), QString::fromLatin1(c1), QString::fromLatin1(c2),
            QString::fromLatin1(c3)};
}

struct CodeCase
{
    const char *what;
    RightsDigits digits;
    const char *code;
};

} // namespace

TEST(UsersRightsCatalogue, CategoriesCountsAndNames)
{
    EXPECT_EQ(rightCategoryNames(),
              (QStringList{"查看权限", "操作权限", "查询权限", "维护权限"}));
    EXPECT_EQ(rightCount(0), 13);
    EXPECT_EQ(rightCount(1), 16);
    EXPECT_EQ(rightCount(2), 11);
    EXPECT_EQ(rightCount(3), 16);
    EXPECT_EQ(rightCount(4), 0);
    EXPECT_EQ(rightCount(-1), 0);

    struct { int category, index; const char *name; } named[] = {
        {0, 0, "入库记录表"}, {0, 4, "利润核算表"}, {0, 9, "货品信息表"}, {0, 12, "雇员信息表"},
        {1, 0, "入库登记操作"}, {1, 11, "更改用户密码"}, {1, 13, "用户权限管理"}, {1, 15, "导入外部数据"},
        {2, 0, "用户登录记录"}, {2, 9, "税费及利润统计"}, {2, 10, "综合信息查询"},
        {3, 0, "清理过期数据"}, {3, 9, "维护货品信息"}, {3, 10, "维护盘库记录"}, {3, 14, "数据结构定制"},
        {3, 15, "帐套拆分合并"},
    };
    for (const auto &n : named)
        EXPECT_EQ(rightNames(n.category).at(n.index), QString::fromUtf8(n.name))
            << n.category << "/" << n.index;
    EXPECT_TRUE(rightNames(7).isEmpty());
}

TEST(UsersRightsCode, PacksAndUnpacksBothWays)
{
    const CodeCase cases[] = {
        {"new-account template",
         digits("1111011111111", "1111100000100000", "11111101100", "0011100000000000"),
         "7VF 010V 0DV 000S"},
        {"restricted template",
         digits("1111111110111", "0000000000000100", "11111111111", "0001111000000010"),
         "7FV 0800 1VV 0G3O"},
        {"every right",
         digits("1111111111111", "1111111111111111", "11111111111", "1111111111111111"),
         "7VV 1VVV 1VV 1VVV"},
        {"no right",
         digits("0000000000000", "0000000000000000", "00000000000", "0000000000000000"),
         "000 0000 000 0000"},
        {"first right of each category only",
         digits("1000000000000", "1000000000000000", "10000000000", "1000000000000000"),
         "001 0001 001 0001"},
        {"last right of each category only",
         digits("0000000000001", "0000000000000001", "00000000001", "0000000000000001"),
         "400 1000 100 1000"},
    };
    for (const CodeCase &c : cases) {
        EXPECT_EQ(packRights(c.digits), QString::fromLatin1(c.code)) << c.what;
        RightsDigits decoded;
        unpackRights(QString::fromLatin1(c.code), decoded, false);
        EXPECT_EQ(decoded, c.digits) << c.what;
    }
}

TEST(UsersRightsCode, TemplatesAreTheDocumentedDigitStrings)
{
    EXPECT_EQ(packRights(defaultRights(RightsTemplate::NewAccount)), QString("7VF 010V 0DV 000S"));
    EXPECT_EQ(packRights(defaultRights(RightsTemplate::NewAccount, true)), QString("7VV 1VVV 1VV 1VVV"));
    EXPECT_EQ(packRights(defaultRights(RightsTemplate::Restricted)), QString("7FV 0800 1VV 0G3O"));
    // The restricted template does not depend on who the account is.
    EXPECT_EQ(defaultRights(RightsTemplate::Restricted, true), defaultRights(RightsTemplate::Restricted));
}

TEST(UsersRightsCode, SingleGroups)
{
    EXPECT_EQ(packRightsGroup("10110"), QString("D"));
    EXPECT_EQ(unpackRightsGroup("D", 5), QString("10110"));
    // A category of 15 rights read as one of 16: the missing right is off, every other keeps its place.
    EXPECT_EQ(packRightsGroup("101100000000011"), QString("O0D"));
    EXPECT_EQ(unpackRightsGroup("O0D", 16), QString("1011000000000110"));
    // An empty group: every right off.
    EXPECT_EQ(unpackRightsGroup("", 11), QString("00000000000"));
    // A group longer than the category: the extra chunks (written first) are ignored.
    EXPECT_EQ(unpackRightsGroup("V1VVV", 16), QString("1111111111111111"));
    EXPECT_EQ(unpackRightsGroup("V1VVV", 13), QString("1111111111111"));
}

TEST(UsersRightsCode, CharactersNeverWrittenWithholdTheirRights)
{
    // Only "0"-"9" and "A"-"V" are written; anything else decodes as 0 and never grants a right.
    struct { const char *group; const char *digits; } cases[] = {
        {"7vF", "1111000000111"},   // lower case is not the program's form
        {"7WF", "1111000000111"},   // beyond "V"
        {"7?F", "1111000000111"},
        {"7 F", "1111000000111"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unpackRightsGroup(QString::fromLatin1(c.group), 13), QString::fromLatin1(c.digits))
            << c.group;
}

TEST(UsersRightsCode, MissingAndExtraGroups)
{
    RightsDigits d;
    unpackRights("7VF 010V", d, false);
    EXPECT_EQ(d[0], QString("1111011111111"));
    EXPECT_EQ(d[1], QString("1111100000100000"));
    EXPECT_EQ(d[2], QString("00000000000"));
    EXPECT_EQ(d[3], QString("0000000000000000"));

    unpackRights("7VF 010V 0DV 000S 1VVV VVVV", d, false);
    EXPECT_EQ(d, defaultRights(RightsTemplate::NewAccount));

    unpackRights("", d, false);
    EXPECT_EQ(d, digits("0000000000000", "0000000000000000", "00000000000", "0000000000000000"));

    // Groups are separated by exactly one space: two spaces leave an empty group in between, which
    // holds no right, and the following groups keep their own categories' places.
    unpackRights("7VF  0DV 000S", d, false);
    EXPECT_EQ(d[0], QString("1111011111111"));
    EXPECT_EQ(d[1], QString("0000000000000000"));
    EXPECT_EQ(d[2], QString("11111101100"));
    EXPECT_EQ(d[3], QString("0011100000000000"));
}

TEST(UsersRightsCode, MergeOrsEveryCategory)
{
    RightsDigits d = digits("1000000000000", "0000000000000000", "00000000000", "0000000000000001");
    unpackRights("001 0001 001 1001", d, true);   // the first right of each category, the last of 3
    EXPECT_EQ(d, digits("1000000000000", "1000000000000000", "10000000000", "1000000000000001"));

    // A short text adds nothing to the categories it does not reach.
    unpackRights("400", d, true);
    EXPECT_EQ(d, digits("1000000000001", "1000000000000000", "10000000000", "1000000000000001"));
}

TEST(UsersRightsCode, MaskKeepsTheLengthOfTheFirst)
{
    EXPECT_EQ(maskRights("1111", "1010"), QString("1010"));
    EXPECT_EQ(maskRights("1111", "11"), QString("1100"));
    EXPECT_EQ(maskRights("11", "1111"), QString("11"));
    EXPECT_EQ(maskRights("", "1111"), QString(""));

    // Every right ANDed with the restricted template gives the template.
    const RightsDigits all = defaultRights(RightsTemplate::NewAccount, true);
    const RightsDigits restricted = defaultRights(RightsTemplate::Restricted);
    for (int c = 0; c < kRightCategories; ++c)
        EXPECT_EQ(maskRights(all[c], restricted[c]), restricted[c]) << c;
    // Neither 货品信息表 (0/9) nor 维护货品信息 (3/9) survives it.
    EXPECT_EQ(maskRights(all[0], restricted[0]).at(9), u'0');
    EXPECT_EQ(maskRights(all[3], restricted[3]).at(9), u'0');
}
