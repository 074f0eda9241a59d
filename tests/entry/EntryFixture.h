/*
 * Builds the surroundings an entry window needs and hands them over as one EntryContext. SetUp
 * moves the fresh database into current, points accounts at it, loads the settings and then the
 * administrator; each step relies on the one before. Tests then adjust settings, posting or the
 * tables and call open, since a window gets its context when it is created. TearDown releases
 * these in reverse.
 */
#pragma once
// A fresh account set with the working settings loaded from it, a posting state, the senior
// administrator as current user, and helpers that put goods, stock, partners and settings in place
// and open an entry window in a mode.
#include "support/TempAccountSet.h"

#include "core/CurrentDB.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "entry/EntryContext.h"
#include "entry/frmInOut.h"
#include "platform/FieldDef.h"
#include "platform/ScriptedUserService.h"
#include "posting/PostingState.h"
#include "script/ScriptHost.h"
#include "users/clsPrivate.h"
#include "support/TextPrinting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <ostream>

namespace kv::test {

class EntryFixture : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ASSERT_TRUE(db);
        // The database belongs to current from here on, so tests reach it through data() and no
        // longer through db.
        current.replace(std::move(db));
        accounts.db = &current;
        accounts.ui = &ui;
        accounts.passwordCost = PasswordCost::Minimal;
        ASSERT_EQ(LoadAccountSettings(data(), ui, settings), 0);
        admin = std::make_unique<clsPrivate>(accounts);
        admin->setID(kSeniorAdministratorID);
        admin->Load(true, false, 0);
        // Tests compare the full message list, so anything reported while loading must not remain
        // in it.
        ui.clear();
    }
    void TearDown() override
    {
        // The administrator was built on accounts, which points at current, so it goes before the
        // database is closed.
        admin.reset();
        current.close();
        TempAccountSet::TearDown();
    }

    Database &data() { return current.get(); }

    // Built anew on each call and owns neither the administrator nor the scripts. A test that
    // needs loadRecordInfo sets it before opening the window.
    EntryContext context()
    {
        EntryContext ctx{data(), ui, settings, posting};
        ctx.CurrentUser = admin.get();
        ctx.scripts = &scripts;
        ctx.LoadRecordInfo = loadRecordInfo;
        return ctx;
    }

    // An entry window of mode, created and loaded as its opener does.
    std::unique_ptr<frmInOut> open(int mode)
    {
        // Set first, so that the mode is in place when the constructor and Load run.
        posting.EntryMode = mode;
        auto w = std::make_unique<frmInOut>(context());
        w->Load();
        return w;
    }

    long addGoods(const QString &code, const QString &category, const QString &name, const QVariant &model,
                  const QString &unit = QStringLiteral("个"))
    {
        data().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES (?, ?, ?, ?, ?)"),
                    {code, category, name, model, unit});
        return long(data().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码=?"), {code}).toLongLong());
    }
    void addStock(long goodsId, const QString &position, double quantity = 1)
    {
        data().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"),
                    {qlonglong(goodsId), position, quantity});
    }
    void addEmployee(const QString &name, const QString &role)
    {
        // A column name cannot be bound as a parameter, so role goes into the SQL text: ITrans
        // gives (姓名, ITrans) VALUES (?, 1). The name itself is bound.
        data().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, %1) VALUES (?, 1)").arg(role), {name});
    }
    void addPartner(const QString &name, const QString &role)
    {
        data().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, %1) VALUES (?, 1)").arg(role), {name});
    }
    void setSetting(const QString &key, const QString &value) { ASSERT_TRUE(SetSysValue(key, value, data(), ui)); }
    // Gives a record table's number column the text form that numbers which may carry letters take.
    void numbersAsTexts(const QString &table, const QString &column)
    {
        // Each field is paired with its own quoted name as source, in the same order, so the rows
        // keep their values and only the chosen column changes its type.
        QList<FieldDef> fields = data().fields(table);
        QStringList sources;
        for (FieldDef &f : fields) {
            sources << u'"' + f.name + u'"';
            if (f.name == column)
                f = FieldDef::text(f.name, 12);
        }
        data().restructureTable(table, fields, sources);
    }

    static QStringList items(const QComboBox *combo)
    {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    }

    CurrentDB current;
    AccountContext accounts;
    WorkingSettings settings;
    PostingState posting;
    std::unique_ptr<clsPrivate> admin;
    ScriptHost scripts;
    std::function<bool(GoodInfLine &)> loadRecordInfo;
};

} // namespace kv::test
