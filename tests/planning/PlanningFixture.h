#pragma once
// A workspace on a fresh account set with the senior administrator logged in, and small writers of
// goods, kits, stock, partners, records and a plan.
#include "support/TempAccountSet.h"
#include "support/ActingWhileAsked.h"
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "planning/Plans.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kv::test {

class PlanningFixture : public ::testing::Test
{
    static int countStep(void *steps)
    {
        ++*static_cast<qint64 *>(steps);
        return 0;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(settingsDir.isValid());
        ws = std::make_unique<Workspace>(ui);
        ws->core.CurrentDB.replace(CreateAccountSet(dir.filePath(QStringLiteral("storage.dat")), kTestPassword));
        ASSERT_TRUE(ws->core.CurrentDB.isOpen());
        LoadAccountSettings(db(), ui, ws->settings);
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(13);
        ws->users->CurrentUser->Load(true, false, 0);
        // Each test has a settings store of its own (tests run in parallel), starting from the
        // windows' defaults.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        ws->now = [] { return QDateTime(QDate(2003, 12, 1), QTime(14, 5)); };
        ui.clear();
    }
    void TearDown() override
    {
        ws->core.CurrentDB.close();
        ws.reset();
    }

    Database &db() { return ws->core.CurrentDB.get(); }

    qint32 goods(const QString &code, bool kit = false, double averagePrice = 0)
    {
        db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, Complex, 平均单价) VALUES (?, '类', ?, '型', ?, ?)"),
                  {code, QStringLiteral("名") + code, kit ? 1 : 0, averagePrice});
        return qint32(db().lastInsertRowId());
    }
    void component(qint32 kit, qint32 part, double qty)
    {
        db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, ?, 0)"), {kit, part, qty});
    }
    void stock(qint32 id, const QString &location, double qty)
    {
        db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"), {id, location, qty});
    }
    // Kit K of A (×1) and B (×2), with 10 of A and 4 of B in stock at L1: three K lack 2 of B.
    struct KitOfTwo
    {
        qint32 kit = 0;
        qint32 a = 0;
        qint32 b = 0;
    };
    KitOfTwo kitShortOfB()
    {
        const qint32 kit = goods(QStringLiteral("K"), true);
        const qint32 a = goods(QStringLiteral("A"));
        const qint32 b = goods(QStringLiteral("B"));
        component(kit, a, 1);
        component(kit, b, 2);
        stock(a, QStringLiteral("L1"), 10);
        stock(b, QStringLiteral("L1"), 4);
        return {kit, a, b};
    }
    // A plan named "2026-03-05计划" with goods A (stock 10) and B (no stock), each needed once.
    qint32 planWithItems()
    {
        const qint32 plan = CreatePlan(db(), QStringLiteral("2026-03-05计划"));
        const qint32 a = goods(QStringLiteral("A"));
        const qint32 b = goods(QStringLiteral("B"));
        stock(a, QStringLiteral("L1"), 10);
        AddPlanItem(db(), plan, a);
        AddPlanItem(db(), plan, b);
        return plan;
    }
    qint32 partner(const QString &name)
    {
        db().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES (?, 1, 1)"), {name});
        return qint32(db().lastInsertRowId());
    }
    void stockIn(qint32 id, qint32 supplier, double qty, double price, const QString &time)
    {
        db().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) VALUES (?, 1, ?, ?, ?, ?, '默认', 0, ?)"),
                  {id, qty, price, qty * price, time, supplier});
    }
    void stockOut(qint32 id, qint32 customer, double qty, double price, const QString &time)
    {
        db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID) VALUES (?, 1, ?, ?, ?, ?, '默认', 0, ?)"),
                  {id, qty, price, qty * price, time, customer});
    }

    // The work the engine does for run, counted in hundreds of its virtual-machine steps.
    qint64 engineSteps(const std::function<void()> &run)
    {
        qint64 steps = 0;
        sqlite3_progress_handler(db().handle(), 100, &countStep, &steps);
        run();
        sqlite3_progress_handler(db().handle(), 0, nullptr, nullptr);
        return steps;
    }

    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    // Answers as scripted; a test may also act while a question of its choice is open.
    ActingWhileAsked ui{QString()};
    std::unique_ptr<Workspace> ws;
};

} // namespace kv::test
