#pragma once
// A fresh account set held by a CurrentDB, and account objects on it that report to the scripted user
// service. Passwords are hashed at the tests' low cost, except the seeded senior administrator's.
#include "support/TempAccountSet.h"

#include "core/CurrentDB.h"
#include "core/SchemaSeed.h"
#include "users/UsersState.h"

#include <QSqlQuery>

namespace kv::test {

class UsersFixture : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ASSERT_TRUE(db);
        current.replace(std::move(db));
        context.db = &current;
        context.ui = &ui;
        context.passwordCost = PasswordCost::Minimal;
        context.isCurrentVersion = [this] { return currentVersion; };
    }
    void TearDown() override
    {
        current.close();
        TempAccountSet::TearDown();
    }

    Database &data() { return current.get(); }
    std::unique_ptr<clsPrivate> account() { return std::make_unique<clsPrivate>(context); }

    // A new account of the given kind (0 user, 1 group), with a password for a user when given.
    int create(const QString &name, int type = 0, const QString &password = {})
    {
        auto a = account();
        a->Name = name;
        a->setPrvType(type);
        a->Create();
        EXPECT_EQ(a->CurrentState(), PrivateState::Done) << name.toStdString();
        if (!password.isEmpty())
            a->NewPWD(password);
        return a->ID();
    }
    std::unique_ptr<clsPrivate> loaded(int id, bool combined = false)
    {
        auto a = account();
        a->setID(id);
        a->setCombined(combined);
        a->Load(true, false, 0);
        return a;
    }
    QVariant sysValue(const QString &column, int id)
    {
        return data().scalar(QStringLiteral("SELECT \"%1\" FROM 系统信息表 WHERE ID=?").arg(column), {id});
    }
    QString rightsRow(const QString &type, int ownerId)
    {
        return data().scalar(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type=? AND \"No\"=?"),
                             {type, ownerId}).toString();
    }
    int countRows(const QString &where, const QVariantList &params = {})
    {
        return data().scalar(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE ") + where, params)
            .toInt();
    }
    void setRights(const QString &type, int ownerId, const QString &code)
    {
        data().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type=? AND \"No\"=?"), {type, ownerId});
        data().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Demo) VALUES (?, ?, ?)"),
                    {type, ownerId, code});
    }
    void link(int userId, int groupId)
    {
        data().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", \"Value\") VALUES ('GRelation', ?, ?)"),
                    {userId, QString::number(groupId)});
    }

    CurrentDB current;
    AccountContext context;
    bool currentVersion = true;
};

} // namespace kv::test
