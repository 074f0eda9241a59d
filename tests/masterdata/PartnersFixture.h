#pragma once
// A fresh account set with its working settings loaded, a private settings store, a user whose
// rights the test sets, and helpers that put parties, goods, kits and records in place for the
// parties window and the kit windows.
#include "support/Rows.h"
#include "support/TempAccountSet.h"
#include "support/ui/Typing.h"

#include "core/RegistrySettings.h"
#include "core/WorkingSettings.h"
#include "masterdata/PartnerKitContext.h"
#include "platform/Database.h"

#include <QInputMethodEvent>
#include <QSet>
#include <QTest>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <ostream>
#include <utility>

QT_BEGIN_NAMESPACE
// Readable failures: texts print as UTF-8.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kv::test {

class PartnersFixture : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ASSERT_TRUE(db);
        ASSERT_EQ(LoadAccountSettings(*db, ui, settings), 0);
        store = std::make_unique<RegistrySettings>(QStringLiteral("PartnersFixture-")
                                                   + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Every right, unless a test takes some away.
        for (int category = 0; category < 4; ++category)
            for (int index = 0; index < 20; ++index)
                rights.insert({category, index});
        ui.clear();
    }
    void TearDown() override
    {
        if (store) {
            for (const QString &key : store->keys(RegistrySettings::settingsSection()))
                store->remove(RegistrySettings::settingsSection(), key);
            store->sync();
        }
        store.reset();
        TempAccountSet::TearDown();
    }

    Database &data() { return *db; }

    PartnerKitContext context()
    {
        PartnerKitContext ctx{*db, ui, settings};
        ctx.hasRight = [this](int category, int index) { return rights.contains({category, index}); };
        ctx.store = store.get();
        ctx.lastSearch = &lastSearch;
        return ctx;
    }

    // --- parties ---
    qint64 addCustomer(const QString &name, bool supplier, bool customer, bool relative)
    {
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer, Relative) VALUES (?, ?, ?, ?)"),
                 {name, int(supplier), int(customer), int(relative)});
        return db->scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称=?"), {name}).toLongLong();
    }
    qint64 addEmployee(const QString &name, const QList<int> &flags)
    {
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, ITrans, OTrans, MTrans, DTrans) VALUES (?, ?, ?, ?, ?)"),
                 {name, flags.value(0), flags.value(1), flags.value(2), flags.value(3)});
        return db->scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名=?"), {name}).toLongLong();
    }
    // The role flags of a party as "101" (Null as "N"); "<none>" when the row is gone.
    QString customerFlags(const QString &name) { return flags(QStringLiteral("客户信息表"), QStringLiteral("客户名称"), name, 3); }
    QString employeeFlags(const QString &name) { return flags(QStringLiteral("雇员信息表"), QStringLiteral("姓名"), name, 4); }
    QString flags(const QString &table, const QString &nameField, const QString &name, int count)
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(table, nameField), {name});
        if (!q.next())
            return QStringLiteral("<none>");
        QString out;
        for (int i = 2; i < 2 + count; ++i)
            out += q.value(i).isNull() ? QStringLiteral("N") : QString::number(q.value(i).toInt() != 0 ? 1 : 0);
        return out;
    }

    // --- goods and kits ---
    qint64 addGoods(const QString &code, const QString &name, bool kit = false, const QVariant &innerPrice = 0,
                    const QVariant &location = QVariant(), const QString &category = QStringLiteral("五金"),
                    const QString &model = QStringLiteral("M1"))
    {
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 内部单价, 默认货位, Complex) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {code, category, name, model, QStringLiteral("个"), innerPrice, location, kit ? 1 : 0});
        return db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码=?"), {code}).toLongLong();
    }
    void addComponent(qint64 kitId, qint64 goodsId, double qty, double price)
    {
        db->exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, ?, ?)"),
                 {kitId, goodsId, qty, price});
    }
    // The rows of a query, each row's values joined by "|" (Null as "<null>", numbers plainly).
    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q = db->exec(sql, params);
        return rowTexts(q);
    }
    QStringList components(qint64 kitId)
    {
        return rows(QStringLiteral("SELECT g.货品编码, k.Qty, k.Price FROM 套件配置表 k JOIN 货品信息表 g ON g.ID=k.GID "
                                   "WHERE k.CID=? ORDER BY g.货品编码"),
                    {kitId});
    }
    // Turns on component locations, as the options dialog does.
    void enableMultiPos()
    {
        db->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
        settings.MultiPos = true;
    }

    WorkingSettings settings;
    std::unique_ptr<RegistrySettings> store;
    LastSearch lastSearch;
    QSet<std::pair<int, int>> rights;
};

} // namespace kv::test
