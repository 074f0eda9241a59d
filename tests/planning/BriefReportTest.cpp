// The brief report's file, byte for byte: GB18030, CR LF after every line, rules as wide as their
// text in double-byte columns, spacer rows as empty lines, the blank row before a total kept.
#include "planning/Refers.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace kv::test {

namespace {

// The expected file, written independently of the program's encoder.
const QByteArray kGolden = QByteArray::fromHex(
    "3b2a2a2a2a2a2a2a2a2a2a2a2a0d0a3bbbf5c6b7d0c5cfa2bcf2b1a80d0a3b2a2a2a2a2a2a2a2a2a2a2a2a0d0a0d0a3bc8d5c6da3a0932303033"
    "2d31322d30312031343a30350d0a0d0a3b2d2d2d2d2d2d2d2d2d2d2d2d2d0d0a3b413030312dcfeacfb8d7cac1cf0d0a3b2d2d2d2d2d2d2d2d2d"
    "2d2d2d2d0d0a0d0a2020bbf5c6b7b1e0c2eb3a2020202020202020202009413030310d0a0d0a3b2d2d2d2d2d2d2d2d2d2d2d2d2d0d0a3b413030"
    "312dbfe2b4e6d7b4bff60d0a3b2d2d2d2d2d2d2d2d2d2d2d2d2d0d0a0d0abbf5cebb09cafdc1bf09b9c0bcdb0d0a0d0a4c310934094e2f410d0a"
    "0d0ac8abb2bf0934094e2f410d0a0d0ab1b8d7a23a09b2cebfbcccd7bcfec5e4d6c309200d0a0d0a3bcfeec4bfcafd3a320d0a0d0a3b2d2d2d2d"
    "2d2d2d2d2d2d2d0d0a3bbcd72db9a9bbf5bfcdbba70d0a3b2d2d2d2d2d2d2d2d2d2d2d0d0a0d0abfcdbba7c3fbb3c609bacfbcc6b9a9bbf5c1bf"
    "0d0a0d0abcd709330d0a09200d0abacfbcc63a09330d0a0d0a3bcfeec4bfcafd3a310d0a0d0a3b2d2d2d2d2d2d2d2d0d0a3bbcf2b1a8bde1caf8"
    "0d0a3b2d2d2d2d2d2d2d2d0d0a");

TEST(BriefReport, FileMatchesTheGoldenBytes)
{
    BriefReport report;
    report.title = QStringLiteral("货品信息简报");
    report.written = QDateTime(QDate(2003, 12, 1), QTime(14, 5, 59));
    BriefSection detail;
    detail.heading = QStringLiteral("A001-详细资料");
    detail.detail = true;
    detail.detailText = QStringLiteral("\r\n  ") + QStringLiteral("货品编码:").leftJustified(15) + QStringLiteral("\tA001");
    report.sections.push_back(detail);

    // A kit's stock tab: spacer rows become empty lines; the item count keeps the earlier tab's.
    BriefSection kits;
    kits.heading = QStringLiteral("A001-库存状况");
    kits.headers = {QStringLiteral("货位"), QStringLiteral("数量"), QStringLiteral("估价")};
    KitAvailability availability;
    availability.locations.emplace_back(QStringLiteral("L1"), Currency::fromInt(4));
    availability.all = Currency::fromInt(4);
    kits.rows = KitAvailabilityRows(availability);
    kits.countLabel = QStringLiteral("项目数:2");
    report.sections.push_back(kits);

    BriefSection list;
    list.heading = QStringLiteral("甲-供货客户");
    list.headers = {QStringLiteral("客户名称"), QStringLiteral("合计供货量")};
    list.rows = {{QStringLiteral("甲"), QStringLiteral("3")}, {QString(), QStringLiteral(" ")}, {QStringLiteral("合计:"), QStringLiteral("3")}};
    list.countLabel = QStringLiteral("项目数:1");
    report.sections.push_back(list);

    const QByteArray bytes = BriefReportBytes(report);
    EXPECT_EQ(bytes, kGolden) << bytes.toHex().toStdString();
}

// Names and notes another tool stored with control characters: the file stays text (no NUL or other
// control byte), each such character reads as a blank, and every line still ends with CR LF.
TEST(BriefReport, ControlCharactersOfStoredTextsReadAsBlanks)
{
    const QChar nul(0);
    BriefReport report;
    report.title = QStringLiteral("货品信息简报");
    report.written = QDateTime(QDate(2003, 12, 1), QTime(14, 5));
    BriefSection detail;
    detail.heading = QStringLiteral("A") + nul + QStringLiteral("1-详细资料");
    detail.detail = true;
    detail.detailText = QStringLiteral("备注:\t甲") + QChar(7) + QStringLiteral("乙\r\n下一行") + QChar(0x0C);
    report.sections.push_back(detail);
    BriefSection list;
    list.heading = QStringLiteral("A1-供货客户");
    list.headers = {QStringLiteral("客户名称"), QStringLiteral("合计供货量")};
    list.rows = {{QStringLiteral("螺") + nul + QStringLiteral("丝") + QChar(0x7F), QStringLiteral("3")}};
    list.countLabel = QStringLiteral("项目数:1");
    report.sections.push_back(list);

    const QByteArray bytes = BriefReportBytes(report);
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        EXPECT_TRUE(b >= 0x20 || b == '\t' || b == '\r' || b == '\n') << "byte " << int(b) << " at " << i;
        EXPECT_NE(b, 0x7F) << "at " << i;
    }
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral(";A 1-详细资料\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("备注:\t甲 乙\r\n下一行 \r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n螺 丝 \t3\r\n"))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\r')), text.count(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
}

} // namespace

} // namespace kv::test
