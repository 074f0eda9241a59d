// Checks of column statistics and of loading the working settings, each one a fault that once
// slipped through: a Yes/No column counted wrongly, an unreadable conversion mark and a stock-check
// edit right carried over from another account set.
#include "core/StatusLine.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/Recordset.h"
#include "support/TempAccountSet.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// --- column statistics ---

class CoreAuditColumnTotal : public TempAccountSet {};

TEST_F(CoreAuditColumnTotal, AYesNoColumnCountsYesAsMinusOneWhateverItsStoredForm)
{
    database().createTable(QStringLiteral("开关表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                 FieldDef::of(QStringLiteral("启用"), FieldType::Boolean)});
    for (const QVariant &v : {QVariant(1), QVariant(0), QVariant(-1), QVariant()})
        database().exec(QStringLiteral("INSERT INTO 开关表(启用) VALUES(?)"), {v});
    Recordset rs(database(), QStringLiteral("SELECT * FROM 开关表 ORDER BY ID"));
    QString field = QStringLiteral("启用");
    ShowColTotal(ui, QString(), field, rs, FieldType::Boolean);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("[启用]\n\n统计信息\n\n记录数: \t4\n非重复记录数: \t2\n"
                                                  "最小值: \t-1.0000\n平均值: \t-0.5000\n最大值: \t0.0000\n"
                                                  "合计值: \t-2.0000"));
}

// --- loading the working settings ---

class CoreAuditWorkingSettings : public TempAccountSet {};

TEST_F(CoreAuditWorkingSettings, AnUnreadableConversionMarkIsReportedAndNothingIsConverted)
{
    ASSERT_TRUE(SetSysValue(QStringLiteral("Currencized"), QStringLiteral("done"), *db, ui));
    WorkingSettings ws;
    EXPECT_EQ(LoadAccountSettings(*db, ui, ws), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("[Currencized=done]"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(GetSysValue(QStringLiteral("Currencized"), {}, *db, ui), QStringLiteral("done"));
    EXPECT_EQ(ws.ManTimeLimit, 30);   // the loading went on
}

TEST_F(CoreAuditWorkingSettings, WithoutACurrentUserARunningCheckCannotBeEdited)
{
    ASSERT_TRUE(SetSysValue(QStringLiteral("CheckMode"), QStringLiteral("6"), *db, ui));
    WorkingSettings ws;
    ws.StockEditMode = true;   // left by the account set opened before
    EXPECT_EQ(LoadAccountSettings(*db, ui, ws), 0);
    EXPECT_EQ(ws.StockViewKind, 6);
    EXPECT_FALSE(ws.StockEditMode);
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
