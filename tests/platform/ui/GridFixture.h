#pragma once
// A small account set for the grid tests: one goods table of n rows and a view over it that carries
// the hidden row key, so rows shown through the view are written through the table.
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kv::test {

class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        OpenOptions options;
        options.lockWait = std::chrono::milliseconds(300);
        db = Database::create(dir.filePath(QStringLiteral("grid.dat")), QStringLiteral("MORDWIX"), options);
        db->createTable(QStringLiteral("货品表"),
                        {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("名称"), 20),
                         FieldDef::of(QStringLiteral("数量"), FieldType::Double),
                         FieldDef::of(QStringLiteral("金额"), FieldType::Currency),
                         FieldDef::of(QStringLiteral("时间"), FieldType::Date)});
        db->createView(QStringLiteral("货品视图"),
                       QStringLiteral("SELECT ID, 名称, 数量, 金额, 时间 FROM 货品表"),
                       QStringLiteral("货品表"));
    }
    void TearDown() override { db.reset(); }

    // Rows named "N0001".. with 数量 = i and 金额 = i / 10, i from 1.
    void addRows(int n)
    {
        db->beginTrans();
        for (int i = 1; i <= n; ++i)
            db->exec(QStringLiteral("INSERT INTO 货品表 (名称, 数量, 金额, 时间) VALUES (?, ?, ?, ?)"),
                     {QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), double(i), i / 10.0,
                      QStringLiteral("2024-01-%1 08:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
        db->commitTrans();
    }

    void addRow(const QString &name, double qty, double amount)
    {
        db->exec(QStringLiteral("INSERT INTO 货品表 (名称, 数量, 金额) VALUES (?, ?, ?)"), {name, qty, amount});
    }

    QVariant stored(const QString &column, const QString &name)
    {
        return db->scalar(QStringLiteral("SELECT \"%1\" FROM 货品表 WHERE 名称 = ?").arg(column), {name});
    }

    static inline const QString kView = QStringLiteral("SELECT * FROM 货品视图");

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    ScriptedUserService ui;
};

} // namespace kv::test
