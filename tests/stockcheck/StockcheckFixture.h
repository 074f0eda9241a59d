/*
 * Builds a complete workspace on a temporary account set for each test and removes it afterwards.
 * SetUp creates the database, loads its settings, logs a user in and fixes the clock, in that
 * order; the writers then insert straight into the tables through db(). They do not reconcile what
 * they write, so a test can make goods, stock and layers disagree at will. The writers that return
 * an id give the key of the new row, which stock() and layer() take to attach their rows to a
 * goods item.
 */
#pragma once
// A workspace on a fresh account set with the senior administrator logged in, and small writers of
// goods, stock rows, cost layers, records, kits, plans and checks.
#include "support/Rows.h"
#include "support/TextPrinting.h"
#include "support/TempAccountSet.h"
#include "core/NewAccountSet.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

class StockcheckFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(settingsDir.isValid());
        // Set before the workspace is created, because QSettings applies a new path only to
        // objects made afterwards. User-scope INI settings then stay inside the temporary folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        ws = std::make_unique<Workspace>(ui);
        ws->core.CurrentDB.replace(CreateAccountSet(dir.filePath(QStringLiteral("storage.dat")), kTestPassword));
        ASSERT_TRUE(ws->core.CurrentDB.isOpen());
        LoadAccountSettings(db(), ui, ws->settings);
        logIn(13);
        // A fixed clock, 2004-03-02 09:05:03, keeps results that use the workspace time
        // repeatable.
        ws->now = [] { return QDateTime(QDate(2004, 3, 2), QTime(9, 5, 3)); };
        // Drops whatever the setup left in the scripted user service, so a test starts with its
        // own messages only.
        ui.clear();
    }
    void TearDown() override
    {
        // The database is closed while the workspace still exists, and both are gone before the
        // temporary folders are deleted with the fixture.
        ws->core.CurrentDB.close();
        ws.reset();
    }
    void logIn(int userId)
    {
        // The ID has to be set before Load, which is given no user of its own.
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(userId);
        ws->users->CurrentUser->Load(true, false, 0);
    }

    Database &db() { return ws->core.CurrentDB.get(); }

    // Average and stock value are stored as given, without being checked against layers. A null
    // model is written as NULL, while an empty one stays an empty string.
    qint64 goods(const QString &code, double average = 0, double stockValue = 0, const QString &model = QStringLiteral("型"))
    {
        db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 平均单价, 库存总额) VALUES (?, '类', ?, ?, ?, ?)"),
                  {code, QStringLiteral("名") + code, model.isNull() ? QVariant() : QVariant(model), average, stockValue});
        return db().lastInsertRowId();
    }
    void stock(qint64 id, const QString &location, double qty)
    {
        db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"), {id, location, qty});
    }
    void layer(qint64 id, double qty, double price, const QString &time = QStringLiteral("2004-01-01 08:00:00"))
    {
        // The total is derived here, so 4 at 2 stores 8. A test that needs a total differing from
        // quantity × price must update the row itself.
        db().exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, ?)"),
                  {id, qty, price, qty * price, time});
    }
    qint64 partner(const QString &name)
    {
        db().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES (?, 1, 1)"), {name});
        return db().lastInsertRowId();
    }
    qint64 employee(const QString &name)
    {
        db().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES (?)"), {name});
        return db().lastInsertRowId();
    }
    qint64 check(const QString &date)
    {
        db().exec(QStringLiteral("INSERT INTO 盘库索引表 (盘库日期) VALUES (?)"), {date});
        return db().lastInsertRowId();
    }
    // A failed assertion leaves only this helper; the calling test carries on with the failure
    // recorded.
    void setSys(const QString &key, const QString &value) { ASSERT_TRUE(SetSysValue(key, value, db(), ui)); }
    QString sys(const QString &key) { return GetSysValue(key, QStringLiteral("<none>"), db(), ui); }

    // Every row of a query, amounts in plain decimals.
    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q = db().exec(sql, params);
        return rowTexts(q, Amounts::AsCurrency);
    }

    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    ScriptedUserService ui;
    // Declared after ui, which it is constructed with, so it is destroyed first.
    std::unique_ptr<Workspace> ws;
};

} // namespace kv::test
