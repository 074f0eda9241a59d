// A stock-in corrected through 修改当前登记 without changing anything is the record it was, twice
// over: a user field of floating numbers keeps every digit typed, the amounts what they were.
#include "ScenarioFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class ModifyUnchangedScenario : public ScenarioFixture
{
protected:
    // Stock-in lines carry the user field 重量, a floating number, as the customization window
    // leaves it.
    void prepare(Database &db) override
    {
        db.addField(QStringLiteral("入库记录表"), FieldDef::of(s("重量"), FieldType::Double));
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX0"), s("重量,,0"), db, ui));
        WorkingSettings settings;
        LoadAccountSettings(db, ui, settings);
        RebuildRegisterQueries(0, db, settings);
    }
    // The record with its floating field to every digit it holds.
    QStringList record()
    {
        return rows(QStringLiteral("SELECT 数量, 单价, 总额, CAST(重量 AS TEXT) FROM 入库记录表"));
    }
    // 修改当前登记 of the A01 line, confirmed with nothing typed; the user-field box as it was shown.
    QString correctUnchanged()
    {
        EXPECT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
        QString shown;
        correctCurrentLine({}, [&shown](frmInOut &w) { shown = w.txtGoodInf[w.txtGoodInf.lastKey()]->text(); });
        return shown;
    }
};

TEST_F(ModifyUnchangedScenario, ARecordCorrectedWithoutChangesKeepsEveryDigit)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("2.5"), {}, {},
                                         {}, {s("1.23456")}}}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QStringList posted = record();
    ASSERT_EQ(posted, QStringList{s("3|2.5|7.5|1.23456")});

    EXPECT_EQ(correctUnchanged(), s("1.23456"));
    EXPECT_EQ(record(), posted);
    EXPECT_EQ(correctUnchanged(), s("1.23456"));
    EXPECT_EQ(record(), posted);
}

} // namespace
} // namespace kv::test
