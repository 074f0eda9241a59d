// Loading the working settings of an account set: defaults, stored values, texts that do not
// convert, the stock-check guard and the one-time Currency conversion.
#include "core/SchemaHelpers.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "support/TempAccountSet.h"

namespace kv {
namespace {

// Each test stores texts under their keys, loads them into ws and compares the fields. The account
// set db and the message recorder ui come from the base class.
class CoreWorkingSettings : public test::TempAccountSet
{
protected:
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper. The test
    // itself runs on, so a failed write shows up again in the later checks.
    void set(const QString &key, const QString &value) { ASSERT_TRUE(SetSysValue(key, value, *db, ui)); }

    // Builds hooks that answer the stock-check question with the given value and note the other
    // two calls in order. They hold a pointer to the fixture and append to the same list on every
    // load, so a test that loads twice has to check calls before the second load.
    AccountSettingsHooks hooks(bool mayMaintain)
    {
        AccountSettingsHooks h;
        h.mayMaintainStockCheck = [mayMaintain] { return mayMaintain; };
        h.newUserLogin = [this] { calls.append("login"); };
        h.privateControl = [this] { calls.append("rights"); };
        return h;
    }

    WorkingSettings ws;
    QStringList calls;
};

TEST_F(CoreWorkingSettings, NewAccountSetGivesTheDefaults)
{
    // The user has no stock-check right here, yet the result is 0, because no stock check is
    // running in a new account set.
    EXPECT_EQ(LoadAccountSettings(*db, ui, ws, hooks(false)), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(ws.StockViewKind, 0);
    EXPECT_FALSE(ws.StockEditMode);
    EXPECT_EQ(ws.OperMode, 0);
    EXPECT_EQ(ws.OperModeWord, "领料");
    EXPECT_FALSE(ws.AutoBackup);
    EXPECT_FALSE(ws.AutoCompress);
    EXPECT_FALSE(ws.AffirmNeeded);
    EXPECT_EQ(ws.CostMode, 0);
    EXPECT_EQ(ws.ManTimeLimit, 30);
    EXPECT_EQ(ws.OperTimeLimit, 10);
    EXPECT_EQ(ws.CheckID, -1);
    EXPECT_TRUE(ws.AutoIME);
    EXPECT_TRUE(ws.AutoJump);
    EXPECT_TRUE(ws.AutoCapital);
    EXPECT_TRUE(ws.AutoFilt);
    EXPECT_TRUE(ws.AutoFeed);
    EXPECT_TRUE(ws.AutoFormat);
    EXPECT_TRUE(ws.AutoSize);
    EXPECT_EQ(ws.ShieldMode, 2);
    EXPECT_TRUE(ws.OperShield);
    EXPECT_TRUE(ws.CustShield);
    EXPECT_EQ(ws.TaxRate, 0);
    EXPECT_TRUE(ws.AutoUpdate[0]);
    EXPECT_TRUE(ws.AutoUpdate[1]);
    EXPECT_EQ(ws.CancelStrict, 0);
    EXPECT_TRUE(ws.AutoRoll);
    EXPECT_FALSE(ws.AlphaNo);
    EXPECT_FALSE(ws.NoneSchedule);
    EXPECT_EQ(ws.Decimals, 2);
    // QuantityFormat is not stored but derived from Decimals: two decimals give "0.00".
    EXPECT_EQ(ws.QuantityFormat, "0.00");
    EXPECT_EQ(ws.MDivider, 1);
    EXPECT_EQ(ws.WDivider, 2);
    EXPECT_EQ(ws.DDivider, 1);
    EXPECT_EQ(ws.TDivider, QTime(0, 0));
    // There are always four definitions, empty ones included, so code may index them without
    // asking for the size.
    EXPECT_EQ(ws.ActionEXDefs, QStringList(4, QString()));
    EXPECT_FALSE(ws.MultiPos);
    // Both hooks run once per load, the login before the rights.
    EXPECT_EQ(calls, (QStringList{"login", "rights"}));
}

TEST_F(CoreWorkingSettings, StoredValuesInTheirTextForms)
{
    set("OperMode", "1");
    set("AffirmNeeded", "True");
    set("AutoJump", "False");
    set("AutoIME", "0");
    set("ManTimeLimit", " 45 ");
    set("CheckID", "12");
    set("CheckDate", "2024-02-29 09:30:00");
    set("Decimals", "3");
    set("TDivider", "8:30");
    set("NoneSchedule", "-1");
    set("AutoUpdate1", "False");
    set("ActionEX1", "要料单号,型号,1;备注2,,0");
    // Loaded without hooks, so the loader has to manage with none set. The values cover the
    // accepted spellings: True and -1 are true, False and 0 are false, and blanks around a number
    // are ignored.
    ASSERT_EQ(LoadAccountSettings(*db, ui, ws), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(ws.OperModeWord, "提货");
    EXPECT_TRUE(ws.AffirmNeeded);
    EXPECT_FALSE(ws.AutoJump);
    EXPECT_FALSE(ws.AutoIME);
    EXPECT_EQ(ws.ManTimeLimit, 45);
    EXPECT_EQ(ws.CheckID, 12);
    EXPECT_EQ(ws.CheckDate, QDateTime(QDate(2024, 2, 29), QTime(9, 30)));
    EXPECT_EQ(ws.QuantityFormat, "0.000");
    EXPECT_EQ(ws.TDivider, QTime(8, 30));
    EXPECT_TRUE(ws.NoneSchedule);
    // The digit at the end of a key is the index. AutoUpdate1 changes element 1 only, and
    // ActionEX1 below fills element 1 with its text unsplit.
    EXPECT_TRUE(ws.AutoUpdate[0]);
    EXPECT_FALSE(ws.AutoUpdate[1]);
    EXPECT_EQ(ws.ActionEXDefs.value(1), "要料单号,型号,1;备注2,,0");
    EXPECT_EQ(PeriodSettingsOf(ws).TDivider, QTime(8, 30));
    EXPECT_EQ(PeriodSettingsOf(ws).WDivider, 2);

    set("Decimals", "0");
    // The second load goes into the same ws, so derived fields must be computed afresh. No
    // decimals give an empty format, not "0".
    LoadAccountSettings(*db, ui, ws);
    EXPECT_EQ(ws.QuantityFormat, "");
}

TEST_F(CoreWorkingSettings, GarbageFallsBackToTheDefaultsAndLoadingGoesOn)
{
    set("ManTimeLimit", "abc");
    set("AutoIME", "maybe");
    set("TDivider", "quarter past");
    // This row is put into the table by SQL instead of through SetSysValue, so the loader meets a
    // date text that does not convert.
    db->exec("INSERT INTO 系统信息表 (Type, Value) VALUES ('CheckDate', 'someday')");
    set("Decimals", "1");
    // A text that does not convert is no failure of the load. The result stays 0, the field gets
    // its default and the hooks still run.
    EXPECT_EQ(LoadAccountSettings(*db, ui, ws, hooks(true)), 0);
    EXPECT_EQ(ws.ManTimeLimit, 30);
    EXPECT_TRUE(ws.AutoIME);
    EXPECT_EQ(ws.TDivider, QTime(0, 0));
    EXPECT_EQ(ws.Decimals, 1);   // read after the bad ones
    EXPECT_EQ(ws.QuantityFormat, "0.0");
    EXPECT_EQ(ws.ActionEXDefs.size(), 4);
    EXPECT_EQ(calls, (QStringList{"login", "rights"}));
    // One warning for each bad text: ManTimeLimit, AutoIME, TDivider and CheckDate. The valid
    // Decimals adds none.
    ASSERT_EQ(ui.messages.size(), 4);
    for (const auto &m : ui.messages)
        EXPECT_EQ(m.icon, MsgIcon::Warning);
}

TEST_F(CoreWorkingSettings, RunningStockCheckWithoutTheRightIsRefusedOnceAndTheRestLoads)
{
    set("CheckMode", "6");
    set("CostMode", "1");
    // The result 1 reports the refusal but does not stop the load. StockViewKind still becomes 6
    // and CostMode is still read. Only StockEditMode is held back, and a caller has to look at the
    // result to know.
    EXPECT_EQ(LoadAccountSettings(*db, ui, ws, hooks(false)), 1);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), "对不起!正在盘库!当前用户无盘库权限!请以其他身份登录!");
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
    EXPECT_EQ(ws.StockViewKind, 6);
    EXPECT_FALSE(ws.StockEditMode);
    EXPECT_EQ(ws.CostMode, 1);
    EXPECT_EQ(calls, (QStringList{"login", "rights"}));

    ui.clear();
    WorkingSettings allowed;
    EXPECT_EQ(LoadAccountSettings(*db, ui, allowed, hooks(true)), 0);
    EXPECT_TRUE(allowed.StockEditMode);
    EXPECT_TRUE(ui.messages.isEmpty());

    set("CheckMode", "0");
    // Loading again into the same object must also take the edit mode away once the check is over,
    // not only grant it.
    LoadAccountSettings(*db, ui, allowed, hooks(true));
    EXPECT_FALSE(allowed.StockEditMode);
}

TEST_F(CoreWorkingSettings, CurrencizedZeroRunsTheConversionOnceAndKeepsZeroRows)
{
    // A table with a Double column stands for old data. The two rows with a quantity of 0 added
    // below must outlive the conversion.
    db->createTable("旧表", {FieldDef::longAuto("ID"), FieldDef::of("A", FieldType::Double)});
    db->exec("INSERT INTO 旧表 (A) VALUES (1.23456)");
    db->exec("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, 'A', 0)");
    db->exec("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (1, 0, 2, 0, '2024-01-01 00:00:00')");
    set("Currencized", "0");
    LoadAccountSettings(*db, ui, ws);
    // Loading itself sets the flag to 1. Since a stored 0 is what starts the conversion, later
    // loads leave the tables alone.
    EXPECT_EQ(GetSysValue("Currencized", {}, *db, ui), "1");
    EXPECT_EQ(db->field("旧表", "A")->type, FieldType::Currency);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 当前库存表").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 库存序列表").toInt(), 1);
}

TEST_F(CoreWorkingSettings, MultiPosFollowsThePositionColumnOfKits)
{
    // MultiPos has no stored text behind it here. The loader finds it from the presence of the
    // Position column, which a new account set lacks.
    ASSERT_EQ(AddTableField(*db, ui, "套件配置表", "Position", FieldType::Text, -1, 0, 10), 1);
    LoadAccountSettings(*db, ui, ws);
    EXPECT_TRUE(ws.MultiPos);
}

TEST(CoreWorkingSettingKeys, EveryKeyWithItsDefaultInLoadingOrder)
{
    const auto &keys = WorkingSettingKeys();
    // The count has to be changed together with the key list. As an ASSERT it also stops the test
    // before first() is called on an empty list.
    ASSERT_EQ(keys.size(), 36);
    EXPECT_EQ(keys.first().key, "CheckMode");
    EXPECT_EQ(WorkingSettingDefault("NoneSchedule"), "False");
    // Keys are looked up without regard to letter case.
    EXPECT_EQ(WorkingSettingDefault("tdivider"), "0:00");
    EXPECT_EQ(WorkingSettingDefault("CheckDate"), "0");
    EXPECT_EQ(WorkingSettingDefault("ActionEX3"), "");
    EXPECT_EQ(OperModeWordFor(2), "提货");
    // A negative number of decimals gives the same empty format as 0.
    EXPECT_EQ(QuantityFormatFor(-1), "");
}

} // namespace
} // namespace kv
