// A value written into a field is held by that field or refused: a whole number beyond the range of
// its field, and a text longer than its field in bytes of the Chinese code page, end the line with
// its message and leave nothing; a value at the very limit is stored as typed. A yes/no field reads
// its text as the rest of the account set does.
#include "DispatcherFixture.h"
#include "core/SysValues.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class FieldLimits : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addScrewInStock();   // 10 at 一号库 in one layer of 10 at 2
        const QString table = QStringLiteral("出库记录表");
        db->addField(table, FieldDef::of(s("件数"), FieldType::Integer));
        db->addField(table, FieldDef::of(s("箱数"), FieldType::Byte));
        db->addField(table, FieldDef::of(s("流水"), FieldType::Long));
        db->addField(table, FieldDef::text(s("批号"), 20));
        settings.ActionEXDefs = QStringList{QString(), s("件数,,0;箱数,,0;流水,,0;批号,,0"), QString(), QString()};
        views->show(1);
    }

    long screw = 0;
};

struct LimitCase
{
    const char *pieces;   // Integer
    const char *boxes;    // Byte
    const char *serial;   // Long
    const char *lot;      // Text of 20 bytes
    PostResult result;
    const char *stored;   // 件数|箱数|流水|批号
};

TEST_F(FieldLimits, UserFieldsHoldTheirRangeOrRefuseTheLine)
{
    const LimitCase cases[] = {
        {"32767", "255", "2147483647", "一二三四五六七八九十", PostResult::Done, "32767|255|2147483647|一二三四五六七八九十"},
        {"-32768", "0", "-2147483648", "ABCDEFGHIJKLMNOPQRST", PostResult::Done, "-32768|0|-2147483648|ABCDEFGHIJKLMNOPQRST"},
        {"32768", "1", "1", "x", PostResult::Failed, nullptr},
        {"-32769", "1", "1", "x", PostResult::Failed, nullptr},
        // Half to the even whole number: 32767.5 is 32768, one beyond the field.
        {"32767.5", "1", "1", "x", PostResult::Failed, nullptr},
        {"32766.5", "1", "1", "x", PostResult::Done, "32766|1|1|x"},
        {"1", "256", "1", "x", PostResult::Failed, nullptr},
        {"1", "1", "2147483648", "x", PostResult::Failed, nullptr},
        {"1", "1", "1", "一二三四五六七八九十a", PostResult::ValueTooLong, nullptr},
    };
    int stored = 0;
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(std::string(c.pieces) + "/" + c.boxes + "/" + c.serial + "/" + c.lot);
        ui.clear();
        GoodInfLine l = line(s("螺丝"), s("一号库"), s("1"), {}, {}, s("车间"), s("2001"));
        l.sExValues = {s(c.pieces), s(c.boxes), s(c.serial), s(c.lot)};
        EXPECT_EQ(post(1, l), code(c.result));
        if (c.result == PostResult::Done) {
            ++stored;
            EXPECT_TRUE(ui.messages.isEmpty());
            EXPECT_EQ(value(QStringLiteral("SELECT 件数, 箱数, 流水, 批号 FROM 出库记录表 ORDER BY rowid DESC")),
                      s(c.stored));
        } else {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.lastMessage(), postResultMessage(c.result));
        }
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QString::number(stored));
        EXPECT_EQ(positions(screw), QStringList{s("一号库|") + QString::number(10 - stored)});
    }
}

TEST_F(FieldLimits, ASinglePrecisionFieldHoldsUpToItsLargestNumber)
{
    db->addField(QStringLiteral("入库记录表"), FieldDef::of(s("体积"), FieldType::Single));
    settings.ActionEXDefs = QStringList{s("体积,,0"), QString(), QString(), QString()};
    views->show(0);
    struct Case { const char *typed; PostResult result; };
    const Case cases[] = {
        {"3.4e38", PostResult::Done}, {"-3.4e38", PostResult::Done}, {"3.5e38", PostResult::Failed},
        {"-1e39", PostResult::Failed},
    };
    int stored = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        GoodInfLine l = line(s("螺丝"), s("一号库"), s("1"), s("2"), s("2"), s("五金厂"), s("1001"));
        l.sExValues = {s(c.typed)};
        EXPECT_EQ(post(0, l), code(c.result));
        stored += c.result == PostResult::Done ? 1 : 0;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QString::number(stored));
    }
}

TEST_F(FieldLimits, AYesNoFieldTakesEveryNumberButZeroForYes)
{
    db->addField(QStringLiteral("入库记录表"), FieldDef::of(s("急件"), FieldType::Boolean));
    settings.ActionEXDefs = QStringList{s("急件,,0"), QString(), QString(), QString()};
    views->show(0);
    struct Case { const char *typed; PostResult result; const char *stored; };
    const Case cases[] = {
        {"0.4", PostResult::Done, "1"},   {"-0.5", PostResult::Done, "1"}, {"0", PostResult::Done, "0"},
        {"-1", PostResult::Done, "1"},    {"True", PostResult::Done, "1"}, {"false", PostResult::Done, "0"},
        {"是", PostResult::Done, "1"},     {"否", PostResult::Done, "0"},    {"1e30", PostResult::Done, "1"},
        {"也许", PostResult::Failed, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        GoodInfLine l = line(s("螺丝"), s("一号库"), s("1"), s("2"), s("2"), s("五金厂"), s("1001"));
        l.sExValues = {s(c.typed)};
        ASSERT_EQ(post(0, l), code(c.result)) << ui.lastMessage().toStdString();
        if (c.stored) {
            EXPECT_EQ(value(QStringLiteral("SELECT 急件 FROM 入库记录表 ORDER BY rowid DESC")), s(c.stored));
        }
    }
}

TEST_F(FieldLimits, ARegisteredTaxRateBeyondItsFieldRegistersNothing)
{
    // A new goods item, and opening stock of the goods in stock at a new position.
    auto registration = [](const char *name, const char *position, const char *rate) {
        GoodInfLine l = GoodInfLine::empty(5);
        l.sTexts = {QStringLiteral("五金"), s(name), QStringLiteral("M1"), s(position), s("个"), QString(), QString(),
                    QString()};
        l.sValues = {s(rate), QStringLiteral("4"), QStringLiteral("2.5"), QStringLiteral("10"), QString(),
                     QStringLiteral("0"), QStringLiteral("0")};
        return l;
    };
    struct Case { const char *name; const char *position; const char *rate; PostResult result; const char *stored; };
    const Case cases[] = {
        {"垫圈", "一号库", "32768", PostResult::Failed, nullptr},
        {"垫圈", "一号库", "-32769", PostResult::Failed, nullptr},
        {"垫圈", "一号库", "1e10", PostResult::Failed, nullptr},
        {"螺丝", "二号库", "40000", PostResult::Failed, nullptr},
        {"垫圈", "一号库", "32767", PostResult::Done, "32767"},
        // Half to the even whole number: -32768.5 is -32768, the last the field holds.
        {"螺丝", "二号库", "-32768.5", PostResult::Done, "-32768"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.rate);
        const QStringList before = dump();
        settings.TaxRate = 170;
        EXPECT_EQ(post(5, registration(c.name, c.position, c.rate)), code(c.result));
        if (c.stored) {
            EXPECT_EQ(value(QStringLiteral("SELECT 增值税率 FROM 货品信息表 WHERE 名称=?"), {s(c.name)}), s(c.stored));
        } else {
            EXPECT_EQ(dump(), before);
            EXPECT_EQ(settings.TaxRate, 170);
        }
    }
}

// The rate a new goods item is registered with is proposed for the next one as the goods holds it.
// Formerly the proposal was read by the number at the start of the text: "1,000" proposed 1.
TEST_F(FieldLimits, ARegisteredTaxRateIsProposedAsTheGoodsHoldsIt)
{
    struct Case { const char *name; const char *code; const char *rate; const char *held; };
    const Case cases[] = {
        {"垫圈", "T1", "1,000", "1000"},
        {"垫片", "T2", "17.5", "18"},
        {"弹簧", "T3", " 130 ", "130"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        GoodInfLine l = GoodInfLine::empty(5);
        l.sTexts = {QStringLiteral("五金"), s(c.name), QStringLiteral("M1"), s("一号库"), s("个"), QString(), QString(),
                    QString()};
        l.sValues = {s(c.rate), QStringLiteral("4"), QStringLiteral("2.5"), QStringLiteral("10"), s(c.code),
                     QStringLiteral("0"), QStringLiteral("0")};
        settings.TaxRate = 170;
        ASSERT_EQ(post(5, l), 0) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT 增值税率 FROM 货品信息表 WHERE 名称=?"), {s(c.name)}), s(c.held));
        EXPECT_EQ(QString::number(settings.TaxRate), s(c.held));
        EXPECT_EQ(GetSysValue(QStringLiteral("TaxRate"), QString(), *db, ui), s(c.held));
    }
}

TEST_F(FieldLimits, ASavedBackTaxRateBeyondItsFieldLeavesTheGoodsAsTheyWere)
{
    GoodInfLine l = line(s("螺丝"), s("一号库"), s("1"), {}, {}, s("车间"), s("2001"));
    l.sExValues = {s("1"), s("1"), s("1"), s("x")};
    l.sUserText = s("增值税率\t40000");
    EXPECT_EQ(post(1, l), code(PostResult::Failed));
    EXPECT_EQ(goods(screw, "增值税率, 库存总额"), QStringLiteral("0|20"));
    l.sUserText = s("增值税率\t170");
    ASSERT_EQ(post(1, l), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(goods(screw, "增值税率, 库存总额"), QStringLiteral("170|18"));
}

} // namespace
} // namespace kv::test
