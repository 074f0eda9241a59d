// Looking one record up by ID, code or name; the grids' find command; key state; references.
#include "FindRecordFixture.h"

#include "core/RecordLookups.h"
#include "platform/Recordset.h"

#include <QRegularExpression>

namespace kv::test {
namespace {

class CoreRecordLookups : public CoreDataFixture
{
protected:
    void SetUp() override
    {
        CoreDataFixture::SetUp();
        screw = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3"));
        quote = addGoods(QStringLiteral("O'B-1"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M4"));
    }
    QVariant get(int info, const QVariant &key, int act, const QString &fields = {}, bool silent = false)
    {
        GetInfoRequest r{info, key, act, fields, silent};
        const QVariant v = GetInfo(r, *db, ui);
        lastFields = r.FieldList;
        return v;
    }
    qlonglong screw = 0, quote = 0;
    QString lastFields;
};

TEST_F(CoreRecordLookups, GetInfoTranslatesBothWays)
{
    EXPECT_EQ(get(0, screw, 0).toString(), QStringLiteral("A01"));
    EXPECT_EQ(get(0, QStringLiteral("O'B-1"), 2).toLongLong(), quote);
    EXPECT_EQ(get(0, QStringLiteral("a01"), 2).toLongLong(), screw);   // codes compare without case
    EXPECT_EQ(get(1, partner, 0).toString(), QStringLiteral("华联"));
    EXPECT_EQ(get(2, QStringLiteral("张三"), 2).toLongLong(), employee);

    EXPECT_EQ(get(0, screw, 1, QStringLiteral("名称;型号")).toString(), QStringLiteral("螺丝;M3"));
    EXPECT_EQ(lastFields, QStringLiteral("名称,型号"));
    // A Null adds nothing after its ";".
    EXPECT_EQ(get(0, QStringLiteral("A01"), 3, QStringLiteral("名称;默认货位,[型号]")).toString(), QStringLiteral("螺丝;;M3"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Amounts come in the digits a user reads them in, every decimal they hold and no exponent form:
// a script or add-in reading 入库单价 of 100000 as "1e+05" would take another figure.
TEST_F(CoreRecordLookups, GetInfoGivesAmountsInPlainDigits)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 100000, 出库单价 = 0.0001, 警戒库存 = 1234567.8912 WHERE ID = ?"),
             {screw});
    EXPECT_EQ(get(0, screw, 1, QStringLiteral("入库单价;出库单价;警戒库存")).toString(),
              QStringLiteral("100000;0.0001;1234567.8912"));
}

TEST_F(CoreRecordLookups, GetInfoFailures)
{
    struct Case { int info; QVariant key; int act; const char *fields; const char *message; };
    const Case cases[] = {
        {3, 1, 0, "", "Unknown Infomation Style!"},
        {0, 1, 4, "", "Unknown ActStyle!"},
        {0, 1, 1, "", "Ilegal Field Names to GetInfo!"},
        {0, 9999, 0, "", "None Record!"},
        {0, QStringLiteral("nobody"), 2, "", "None Record!"},
        // The key is a value, never part of the statement.
        {0, QStringLiteral("x' OR '1'='1"), 2, "", "None Record!"},
    };
    for (const Case &c : cases) {
        ui.clear();
        EXPECT_EQ(get(c.info, c.key, c.act, QString::fromUtf8(c.fields)), QVariant(QString()));
        ASSERT_EQ(ui.messages.size(), 1) << c.message;
        EXPECT_EQ(ui.messages.at(0).text, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    }
    // An ID that is no number does not match every row.
    ui.clear();
    EXPECT_EQ(get(0, QStringLiteral("1 OR 1=1"), 0), QVariant(QString()));
    EXPECT_EQ(ui.messages.size(), 1);
    // A column the table lacks is the engine's error; the field list keeps its new form.
    ui.clear();
    EXPECT_EQ(get(0, screw, 1, QStringLiteral("名称;价格) FROM 货品信息表 --")), QVariant(QString()));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(lastFields, QStringLiteral("名称,价格) FROM 货品信息表 --"));
    // Silent requests show nothing.
    ui.clear();
    EXPECT_EQ(get(0, 9999, 0, {}, true), QVariant(QString()));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreRecordLookups, IsKeyDownReadsTheHighBit)
{
    FakeKeyboard keyboard;
    keyboard.keys[kVkControl] = 0x81;   // held and toggled
    keyboard.keys[kVkShift] = 0x01;     // toggled only
    keyboard.keys[65] = 0x80;
    EXPECT_TRUE(IsKeyDown(kVkControl, keyboard));
    EXPECT_FALSE(IsKeyDown(kVkShift, keyboard));
    EXPECT_TRUE(IsKeyDown(65, keyboard));
    EXPECT_FALSE(IsKeyDown(66, keyboard));
    EXPECT_FALSE(IsKeyDown(300, keyboard));
    keyboard.broken = true;
    EXPECT_FALSE(IsKeyDown(kVkControl, keyboard));
}

TEST_F(CoreRecordLookups, RecordExists)
{
    addStockIn(7, 1, 1, 1, QStringLiteral("2003-12-01 08:00:00"));
    EXPECT_EQ(RecordExists(*db, ui, QStringLiteral("入库记录表"), QStringLiteral("ID"), 7), 1);
    EXPECT_EQ(RecordExists(*db, ui, QStringLiteral("入库记录表"), QStringLiteral("ID"), 8), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(RecordExists(*db, ui, QStringLiteral("入库记录表"), QStringLiteral("没有"), 7), 0);
    EXPECT_EQ(RecordExists(*db, ui, QStringLiteral("没有的表"), QStringLiteral("ID"), 7), 0);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
}

// --- FindRecord ---

TEST_F(CoreFindRecord, WildcardSearchAndFindAgain)
{
    records->moveTo(1);
    findUi.answerInput(QStringLiteral("  A*  "));
    find(false, QStringLiteral("货品编码"), QStringLiteral("编码"), QStringLiteral("货品"));
    ASSERT_EQ(findUi.prompts.size(), 1);
    EXPECT_EQ(findUi.prompts.at(0), QStringLiteral("您可以通过单击某列改变您要搜索的列\n\n现在请输入搜索内容(可以使用通配符):"));
    EXPECT_EQ(current(), QStringLiteral("A01"));
    EXPECT_EQ(last.column, QStringLiteral("[货品编码]"));
    EXPECT_EQ(last.text, QStringLiteral("A*"));

    find(true);
    EXPECT_EQ(current(), QStringLiteral("A02"));
    find(true);
    EXPECT_EQ(current(), QStringLiteral("A03"));
    // At the last match: start again from the beginning?
    findUi.answer(MsgAnswer::No);
    find(true);
    EXPECT_EQ(findUi.lastMessage(), QStringLiteral("对不起!找不到匹配的记录!从开始处重新查找吗?"));
    EXPECT_EQ(current(), QStringLiteral("A03"));
    findUi.answer(MsgAnswer::Yes);
    find(true);
    EXPECT_EQ(current(), QStringLiteral("A01"));
    EXPECT_EQ(findUi.prompts.size(), 1);   // find-again never asks for the text
}

// A code typed in the Chinese input mode, with full-width letters and digits, finds the code the
// goods window shows in half-width, as looking it up by the same text does.
TEST_F(CoreFindRecord, ACodeTypedInFullWidthIsFound)
{
    struct Case
    {
        const char *typed;
        const char *found;
    };
    const Case cases[] = {{"Ｃ０１", "C01"}, {"ａ０２", "A02"}, {"Ａ0#", "A01"}, {"*０3", "A03"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        records->moveTo(1);
        last = {};
        findUi.answerInput(QString::fromUtf8(c.typed));
        find(false, QStringLiteral("货品编码"));
        EXPECT_EQ(current(), QString::fromUtf8(c.found));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 货品编码 = ?"), {QString::fromUtf8(c.typed)})
                      .toInt(),
                  QString::fromUtf8(c.typed).contains(QRegularExpression(QStringLiteral("[*#]"))) ? 0 : 1);
    }
    // Find-again goes on to the next code of the same pattern.
    records->moveTo(1);
    last = {};
    findUi.answerInput(QStringLiteral("ａ*"));
    find(false, QStringLiteral("货品编码"));
    EXPECT_EQ(current(), QStringLiteral("A01"));
    find(true);
    EXPECT_EQ(current(), QStringLiteral("A02"));
}

TEST_F(CoreFindRecord, TitleAndDefaultOfTheInputBox)
{
    records->moveTo(3);
    // With no answer scripted the box returns its default: the current row's value, found again.
    find(false, QStringLiteral("货品编码"), QStringLiteral("编码"), QStringLiteral("货品"));
    EXPECT_EQ(current(), QStringLiteral("C01"));
    EXPECT_EQ(last.text, QStringLiteral("C01"));
    EXPECT_EQ(findUi.titles, (QStringList{"货品-搜索[编码]"}));
    EXPECT_EQ(findUi.defaults, (QStringList{"C01"}));
    findUi.answerInput(std::nullopt);   // cancelled
    find(false);
    EXPECT_EQ(current(), QStringLiteral("C01"));
    EXPECT_EQ(findUi.prompts.size(), 2);
    // Without a caption the title names the column searched; the last text is offered again.
    EXPECT_EQ(findUi.titles.last(), QStringLiteral("搜索[货品编码]"));
    EXPECT_EQ(findUi.defaults.last(), QStringLiteral("C01"));
}

TEST_F(CoreFindRecord, BackwardWithCtrlHeld)
{
    keyboard.keys[kVkControl] = 0x80;
    findUi.answerInput(QStringLiteral("A*"));
    find(false);
    EXPECT_EQ(current(), QStringLiteral("A03"));
    find(true);
    EXPECT_EQ(current(), QStringLiteral("A02"));
    keyboard.keys[kVkControl] = 0;
    find(true);
    EXPECT_EQ(current(), QStringLiteral("A03"));
    backward = true;
    find(true);
    EXPECT_EQ(current(), QStringLiteral("A02"));
}

TEST_F(CoreFindRecord, NumbersAndTexts)
{
    findUi.answerInput(QStringLiteral("abc"));
    find(false, QStringLiteral("入库单价"));
    EXPECT_EQ(findUi.lastMessage(), QStringLiteral("对不起!您输入的搜索关键字(数字)不合法!"));
    EXPECT_EQ(current(), QStringLiteral("A01"));

    findUi.answerInput(QStringLiteral("12.5"));
    find(false, QStringLiteral("入库单价"));
    EXPECT_EQ(current(), QStringLiteral("C01"));

    records->moveTo(3);
    findUi.answerInput(QStringLiteral("0"));
    find(false, QStringLiteral("入库单价"));
    EXPECT_EQ(current(), QStringLiteral("A01"));

    // An apostrophe in the search text is a character like any other.
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='O''Brien' WHERE 货品编码='A02'"));
    open(QStringLiteral("SELECT * FROM 货品信息表 ORDER BY ID"));
    findUi.answerInput(QStringLiteral("o'b*"));
    find(false, QStringLiteral("名称"));
    EXPECT_EQ(current(), QStringLiteral("A02"));
}

// 备注 of the stock-out and processing records is a memo: its notes are searched as texts, not
// refused as numbers that are not numbers.
TEST_F(CoreFindRecord, AMemoColumnIsSearchedAsText)
{
    const qlonglong goods = addGoods(QStringLiteral("M01"), QStringLiteral("五金"), QStringLiteral("螺钉"));
    addStockOut(goods, 1, 1, 10, 4, QStringLiteral("2024-03-01 10:00:00"));
    addStockOut(goods, 2, 2, 20, 8, QStringLiteral("2024-03-02 10:00:00"));
    db->exec(QStringLiteral("UPDATE 出库记录表 SET 备注='4,2,8' WHERE 出库单号=2"));
    open(QStringLiteral("SELECT * FROM 出库登记表 ORDER BY 出库单号"));
    ASSERT_EQ(target->fieldType(QStringLiteral("备注")), FieldType::Memo);

    findUi.answerInput(QStringLiteral("*,2,*"));
    find(false, QStringLiteral("备注"));
    EXPECT_TRUE(findUi.messages.isEmpty()) << findUi.lastMessage().toStdString();
    EXPECT_EQ(records->text(QStringLiteral("出库单号")), QStringLiteral("2"));
    EXPECT_EQ(last.text, QStringLiteral("*,2,*"));
}

// A date searched as a number never matched: its leading number (the year) is no date. The time of
// a record is found by its written form.
TEST_F(CoreFindRecord, ADateColumnIsSearchedByItsWrittenForm)
{
    const qlonglong goods = addGoods(QStringLiteral("M01"), QStringLiteral("五金"), QStringLiteral("螺钉"));
    addStockOut(goods, 1, 1, 10, 4, QStringLiteral("2024-03-01 10:00:00"));
    addStockOut(goods, 2, 2, 20, 8, QStringLiteral("2024-03-02 09:30:00"));
    addStockOut(goods, 3, 3, 30, 12, QStringLiteral("2024-03-02 16:00:00"));
    open(QStringLiteral("SELECT * FROM 出库登记表 ORDER BY 出库单号"));
    ASSERT_EQ(target->fieldType(QStringLiteral("时间")), FieldType::Date);

    findUi.answerInput(QStringLiteral("2024-03-02*"));
    find(false, QStringLiteral("时间"));
    EXPECT_TRUE(findUi.messages.isEmpty()) << findUi.lastMessage().toStdString();
    EXPECT_EQ(records->text(QStringLiteral("出库单号")), QStringLiteral("2"));
    find(true, QStringLiteral("时间"));
    EXPECT_EQ(records->text(QStringLiteral("出库单号")), QStringLiteral("3"));

    // A whole time as the grid shows it.
    findUi.answerInput(QStringLiteral("2024-03-01 10:00:00"));
    find(false, QStringLiteral("时间"));
    EXPECT_TRUE(findUi.messages.isEmpty()) << findUi.lastMessage().toStdString();
    EXPECT_EQ(records->text(QStringLiteral("出库单号")), QStringLiteral("1"));
}

TEST_F(CoreFindRecord, NothingToFind)
{
    findUi.answerInput(QStringLiteral("Z*"));
    find(false);
    EXPECT_EQ(findUi.lastMessage(), QStringLiteral("对不起!找不到匹配的记录!\n[Z*]"));
    EXPECT_EQ(findUi.messages.last().icon, MsgIcon::Information);

    open(QStringLiteral("SELECT * FROM 货品信息表 WHERE ID < 0"));
    findUi.clear();
    find(false);
    EXPECT_EQ(findUi.lastMessage(), QStringLiteral("对不起!数据表为空,无可供查找的记录."));
    EXPECT_TRUE(findUi.prompts.isEmpty());
}

TEST_F(CoreFindRecord, AnotherColumnAsksAgain)
{
    findUi.answerInput(QStringLiteral("A0*"));
    find(false);
    find(true, QStringLiteral("名称"));   // another column: a new search, asked for
    EXPECT_EQ(findUi.prompts.size(), 2);
    EXPECT_EQ(last.column, QStringLiteral("[名称]"));
    // A column the result lacks is the engine's error, shown as a warning.
    findUi.clear();
    findUi.answerInput(QStringLiteral("x"));
    find(false, QStringLiteral("没有的列"));
    ASSERT_FALSE(findUi.messages.isEmpty());
    EXPECT_EQ(findUi.messages.last().icon, MsgIcon::Warning);
}

} // namespace
// A text that no row holds is reported as not found wherever the grid stands and whichever way the
// search runs: offering to start again from the beginning ran the same search again, and a user
// who kept answering yes was asked for ever.
TEST_F(CoreFindRecord, ATextNoRowHoldsIsNotFoundFromAnyRow)
{
    struct Case
    {
        int row;
        bool backward;
    };
    for (const Case c : {Case{0, false}, Case{3, false}, Case{4, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.backward ? " backward" : " forward"));
        last = {};
        backward = c.backward;
        findUi.clear();
        records->moveTo(c.row);
        const QString before = current();
        findUi.answerInput(QStringLiteral("Z*"));
        findUi.answer(MsgAnswer::No);   // should the start-again question come
        find(false);
        ASSERT_EQ(findUi.messages.size(), 1);
        EXPECT_EQ(findUi.messages.at(0).text, QStringLiteral("对不起!找不到匹配的记录!\n[Z*]"));
        EXPECT_EQ(findUi.messages.at(0).icon, MsgIcon::Information);
        EXPECT_EQ(current(), before);
    }
}

} // namespace kv::test
