/*
 * Names the rights and converts between digit strings, where a digit's position is the index of
 * its right, and the compact stored text. The catalogue fixes how many digits a category has, and
 * unpacking fills or cuts to that count. Packing reads five digits at a time as bits, lowest
 * first, and puts later chunks further left, so unpacking starts at the right end of a group.
 * Decoded rights can replace those already held or be ORed into them, and maskRights keeps what
 * two strings share.
 */
#include "users/Rights.h"

namespace kv {

namespace {

// A name's position is its index in the digit strings, so inserting or reordering names would
// shift the meaning of stored rights. Adding one also raises rightCount, and the fixed template
// strings in defaultRights must then grow with it.
const std::array<QStringList, kRightCategories> &catalogue()
{
    static const std::array<QStringList, kRightCategories> names = {
        QStringList{
            QStringLiteral("入库记录表"), QStringLiteral("出库记录表"), QStringLiteral("调拨记录表"),
            QStringLiteral("处理记录表"), QStringLiteral("利润核算表"), QStringLiteral("库存数量表"),
            QStringLiteral("入库序列表"), QStringLiteral("当前盘库表"), QStringLiteral("盘库盈亏表"),
            QStringLiteral("货品信息表"), QStringLiteral("盘库记录表"), QStringLiteral("客户信息表"),
            QStringLiteral("雇员信息表")},
        QStringList{
            QStringLiteral("入库登记操作"), QStringLiteral("出库登记操作"), QStringLiteral("调拨登记操作"),
            QStringLiteral("处理登记操作"), QStringLiteral("货品登记操作"), QStringLiteral("删除当前登记"),
            QStringLiteral("删改库存记录"), QStringLiteral("删改入库序列"), QStringLiteral("删改盘库记录"),
            QStringLiteral("删改盈亏记录"), QStringLiteral("修改记录税率"), QStringLiteral("更改用户密码"),
            QStringLiteral("初始单项货品"), QStringLiteral("用户权限管理"), QStringLiteral("货品数据统调"),
            QStringLiteral("导入外部数据")},
        QStringList{
            QStringLiteral("用户登录记录"), QStringLiteral("供货单位汇总"), QStringLiteral("提货单位汇总"),
            QStringLiteral("经办业绩汇总"), QStringLiteral("单据数值汇总"), QStringLiteral("快速库存查询"),
            QStringLiteral("库存警戒查询"), QStringLiteral("零库存量查询"), QStringLiteral("数据综合查询"),
            QStringLiteral("税费及利润统计"), QStringLiteral("综合信息查询")},
        QStringList{
            QStringLiteral("清理过期数据"), QStringLiteral("清空系统数据"), QStringLiteral("整理压缩数据"),
            QStringLiteral("内部备份数据"), QStringLiteral("外部备份数据"), QStringLiteral("内部恢复数据"),
            QStringLiteral("外部恢复数据"), QStringLiteral("导出系统数据"), QStringLiteral("系统选项配置"),
            QStringLiteral("维护货品信息"), QStringLiteral("维护盘库记录"), QStringLiteral("维护客户信息"),
            QStringLiteral("维护雇员信息"), QStringLiteral("系统数据校验"), QStringLiteral("数据结构定制"),
            QStringLiteral("帐套拆分合并")},
    };
    return names;
}

// Five digits give the values 0 to 31, exactly the 32 characters "0"-"9" and "A"-"V" that
// chunkChar and chunkValue handle.
constexpr int kChunk = 5;

QChar chunkChar(int value)
{
    return value < 10 ? QChar(u'0' + value) : QChar(u'A' + (value - 10));
}

int chunkValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'V')
        return u - u'A' + 10;
    return 0;
}

} // namespace

int rightCount(int category)
{
    if (category < 0 || category >= kRightCategories)
        return 0;
    return int(catalogue()[category].size());
}

QStringList rightCategoryNames()
{
    return {QStringLiteral("查看权限"), QStringLiteral("操作权限"), QStringLiteral("查询权限"),
            QStringLiteral("维护权限")};
}

const QStringList &rightNames(int category)
{
    static const QStringList none;
    if (category < 0 || category >= kRightCategories)
        return none;
    return catalogue()[category];
}

QString defaultRights(int category, RightsTemplate which, bool seniorAdministrator)
{
    static const std::array<QString, kRightCategories> newAccount = {
        QStringLiteral("1111011111111"), QStringLiteral("1111100000100000"),
        QStringLiteral("11111101100"), QStringLiteral("0011100000000000")};
    static const std::array<QString, kRightCategories> restricted = {
        QStringLiteral("1111111110111"), QStringLiteral("0000000000000100"),
        QStringLiteral("11111111111"), QStringLiteral("0001111000000010")};
    if (category < 0 || category >= kRightCategories)
        return {};
    // Tested before the administrator flag, so seniorAdministrator changes nothing for the
    // restricted template.
    if (which == RightsTemplate::Restricted)
        return restricted[category];
    if (seniorAdministrator)
        return QString(rightCount(category), u'1');
    return newAccount[category];
}

RightsDigits defaultRights(RightsTemplate which, bool seniorAdministrator)
{
    RightsDigits digits;
    for (int c = 0; c < kRightCategories; ++c)
        digits[c] = defaultRights(c, which, seniorAdministrator);
    return digits;
}

// "1111100000100000" splits into 11111 = 31 = V, 00000 = 0, 10000 = 1 and a lone 0 = 0; each chunk
// goes in front of the earlier ones, giving "010V". A short last chunk packs as if filled up with
// zeros.
QString packRightsGroup(const QString &digits)
{
    QString group;
    for (int start = 0; start < digits.size(); start += kChunk) {
        int value = 0;
        for (int k = 0; k < kChunk && start + k < digits.size(); ++k) {
            if (digits.at(start + k) == u'1')
                value |= 1 << k;
        }
        group.prepend(chunkChar(value));
    }
    return group;
}

// The first chunk sits at the right end, so the walk goes backwards. "010V" with rightCount 16
// gives V = 11111, 0 = 00000, 1 = 10000, 0 = 00000, which is 20 digits, cut to 16.
QString unpackRightsGroup(const QString &group, int rightCount)
{
    QString digits;
    digits.reserve(group.size() * kChunk);
    for (qsizetype i = group.size() - 1; i >= 0 && digits.size() < rightCount; --i) {
        const int value = chunkValue(group.at(i));
        for (int k = 0; k < kChunk; ++k)
            digits.append((value >> k) & 1 ? u'1' : u'0');
    }
    if (digits.size() > rightCount)
        digits.truncate(rightCount);
    while (digits.size() < rightCount)
        digits.append(u'0');
    return digits;
}

// An empty digit string gives an empty group but keeps its separator, so the later groups stay in
// their places.
QString packRights(const RightsDigits &digits)
{
    QStringList groups;
    for (int c = 0; c < kRightCategories; ++c)
        groups << packRightsGroup(digits[c]);
    return groups.join(u' ');
}

void unpackRights(const QString &code, RightsDigits &digits, bool merge)
{
    // Empty parts are kept: a doubled space yields an empty group, read as all off, and moves the
    // later groups one category along.
    const QStringList groups = code.split(u' ');
    for (int c = 0; c < kRightCategories; ++c) {
        const int n = rightCount(c);
        const bool present = c < groups.size();
        const QString decoded = unpackRightsGroup(present ? groups.at(c) : QString(), n);
        if (!merge) {
            digits[c] = decoded;
            continue;
        }
        QString merged = digits[c];
        // Digits held so far may be shorter than the category; padding makes each index below n
        // valid for the loop that follows.
        if (merged.size() < n)
            merged.append(QString(n - merged.size(), u'0'));
        // Merging only switches rights on: where 1 is held and 0 decoded, the 1 stays.
        for (int i = 0; i < n; ++i) {
            if (decoded.at(i) == u'1')
                merged[i] = u'1';
        }
        digits[c] = merged;
    }
}

// "1101" with "101" gives "1000": only the first place is 1 in both, and the fourth is missing in
// b.
QString maskRights(const QString &a, const QString &b)
{
    QString result(a.size(), u'0');
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) == u'1' && i < b.size() && b.at(i) == u'1')
            result[i] = u'1';
    }
    return result;
}

} // namespace kv
