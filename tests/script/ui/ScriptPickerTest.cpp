// The record picker that a document script opens (GetFromList) over any table of the account set:
// what the user sees in it and what the script receives from it.
#include "support/TempAccountSet.h"
#include "support/ui/DialogsDriver.h"

#include "core/PasswordHash.h"
#include "core/frmTrack.h"
#include "script/ui/ScriptWidgets.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

#include <memory>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kv::test {
namespace {

class ScriptPicker : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ASSERT_TRUE(db);
        // A user with a password of today's form and one that an older program left in clear.
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, '张三', ?), "
                                "('Operator', 0, '李四', 'clear-pw-4')"),
                 {ProtectPassword(QStringLiteral("secret-3"), PasswordCost::Minimal)});
        for (QSqlQuery q = db->exec(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type='Operator' AND Demo<>''"));
             q.next();)
            secrets << q.value(0).toString();
        ASSERT_GE(secrets.size(), 2);
        engine = ProgramScriptHost([] { return QStringLiteral("系统管理员"); }).newActionScript();
        engine->useDatabaseFunctions(*db, ui);
    }

    // Runs the lines as procedure T(R); the picker they open takes the row whose key is `take`.
    QString runPicking(const QStringList &lines, const QString &take)
    {
        onModal<frmTrack>([this, take](frmTrack *d) {
            const QAbstractItemModel *m = d->dbgTrack->model();
            for (int c = 0; c < m->columnCount(); ++c)
                seen << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QString text = m->index(r, c).data().toString();
                    seen << text;
                    if (text == take)
                        d->dbgTrack->setCurrentIndex(m->index(r, c));
                }
            d->OKButton->click();
        });
        engine->importScripts(QStringLiteral("T(R):=") + lines.join(QStringLiteral("\r\n")));
        QVariantList none;
        engine->Excute(QStringLiteral("T"), none);
        return engine->parameterValue(QStringLiteral("R"));
    }

    QStringList secrets;
    QStringList seen;
    std::unique_ptr<ActionScript> engine;
};

TEST_F(ScriptPicker, TheUsersPasswordFormsAreNeitherShownNorHandedToTheScript)
{
    // Keyed by the user's name: every column of the settings table is listed, the passwords' not.
    EXPECT_EQ(runPicking({"DIM;Long;ID", "DIM;String;V", "SET;V;\"张\"", "GetFromList;系统信息表;Value;#V;ID",
                          "SET;R;#V&\"/\"&#ID"},
                         QStringLiteral("张三")),
              QStringLiteral("张三/") + db->scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Value='张三'")).toString());
    ASSERT_FALSE(seen.isEmpty());
    for (const QString &secret : secrets)
        EXPECT_FALSE(seen.contains(secret)) << "shown: " << secret.toStdString();

    // Keyed by the password column itself: no picker, nothing the script could show or store, the ID
    // left as it was.
    ui.clear();
    engine->importScripts(QStringLiteral("T(R):=DIM;Long;ID\r\nDIM;String;V\r\nSET;ID;7\r\nSET;V;x\r\n"
                                         "GetFromList;系统信息表;Demo;#V;#ID\r\nSET;R;#V&\"/\"&#ID"));
    QVariantList none;
    engine->Excute(QStringLiteral("T"), none);
    EXPECT_EQ(engine->parameterValue(QStringLiteral("R")), QStringLiteral("/7"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("不允许读取用户的密码。"));
}

// A picker over a table, key or ID column the account set does not have fails: the user is told once,
// with the information icon, no empty picker is opened, and the script's value is emptied while its
// ID keeps what it held. Closed without a choice, the picker gives the empty text and 0.
TEST_F(ScriptPicker, AFailingPickerSaysWhyOnceAndLeavesTheIDAsItWas)
{
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称) VALUES ('A01', '螺丝'), ('B02', '螺母')"));
    const struct
    {
        const char *table, *field, *said;
    } failures[] = {
        {"无此表", "货品编码", "找不到对象 '无此表'。"},
        {"货品信息表", "无此字段", "参数不足。找不到字段 '无此字段'。"},
        // The partners are keyed by Cus_ID: there is no ID to hand back.
        {"客户信息表", "客户名称", "参数不足。找不到字段 'ID'。"},
    };
    const auto lines = [](const char *table, const char *field) {
        return QStringList{"DIM;Long;ID", "DIM;String;V", "SET;ID;5", "SET;V;\"B0\"",
                           QStringLiteral("GetFromList;%1;%2;#V;#ID").arg(QString::fromUtf8(table), QString::fromUtf8(field)),
                           "SET;R;#V&\"/\"&#ID"};
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.table + std::string("/") + f.field);
        ui.clear();
        auto opened = std::make_shared<bool>(false);
        onModal<frmTrack>([opened](frmTrack *d) {
            *opened = true;
            d->CancelButton->click();
        });
        engine->importScripts(QStringLiteral("T(R):=") + lines(f.table, f.field).join(QStringLiteral("\r\n")));
        QVariantList none;
        engine->Excute(QStringLiteral("T"), none);
        dropPendingModalAnswers();
        EXPECT_EQ(engine->parameterValue(QStringLiteral("R")), QStringLiteral("/5"));
        EXPECT_FALSE(*opened);
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages.at(0).text, QString::fromUtf8(f.said));
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Information);
    }

    ui.clear();
    onModal<frmTrack>([](frmTrack *d) { d->CancelButton->click(); });
    engine->importScripts(QStringLiteral("T(R):=") + lines("货品信息表", "货品编码").join(QStringLiteral("\r\n")));
    QVariantList none;
    engine->Excute(QStringLiteral("T"), none);
    EXPECT_EQ(engine->parameterValue(QStringLiteral("R")), QStringLiteral("/0"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Table and key names that a stored script crafted to be statements of their own: no picker opens
// over them, the user is told the name is not found, and the table keeps its rows; a search text
// holding quotes and SQL words is only a search text.
TEST_F(ScriptPicker, CraftedNamesAreNoStatements)
{
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称) VALUES ('A01', '螺丝'), ('B02', '螺母')"));
    const struct
    {
        const char *table, *field;
    } crafted[] = {
        {"货品信息表 UNION SELECT Demo, ID FROM 系统信息表", "货品编码"},
        {"货品信息表 WHERE 1=1 OR 货品编码", "货品编码"},
        {"[货品信息表]] UNION SELECT Demo FROM [系统信息表]", "货品编码"},
        {"货品信息表", "货品编码 FROM 货品信息表 UNION SELECT Demo FROM 系统信息表 --"},
        {"货品信息表", "货品编码\" FROM 系统信息表 --"},
        {"../../etc/passwd", "ID"},
    };
    for (const auto &c : crafted) {
        SCOPED_TRACE(c.table + std::string("/") + c.field);
        ui.clear();
        auto opened = std::make_shared<bool>(false);
        onModal<frmTrack>([opened](frmTrack *d) {
            *opened = true;
            d->CancelButton->click();
        });
        engine->importScripts(QStringLiteral("T(R):=DIM;Long;ID\r\nDIM;String;V\r\nSET;ID;5\r\nSET;V;\"B0\"\r\n"
                                             "GetFromList;%1;%2;#V;#ID\r\nSET;R;#V&\"/\"&#ID")
                                  .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.field)));
        QVariantList none;
        engine->Excute(QStringLiteral("T"), none);
        dropPendingModalAnswers();
        EXPECT_FALSE(*opened);
        EXPECT_EQ(engine->parameterValue(QStringLiteral("R")), QStringLiteral("/5"));
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.at(0).text.startsWith(QStringLiteral("找不到对象"))
                    || ui.messages.at(0).text.startsWith(QStringLiteral("参数不足。找不到字段")))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), 2);
    }

    // A search text of quotes and SQL words finds nothing and changes nothing.
    ui.clear();
    seen.clear();
    EXPECT_EQ(runPicking({"DIM;Long;ID", "DIM;String;V", "SET;V;\"' OR '1'='1\"", "GetFromList;货品信息表;货品编码;#V;ID",
                          "SET;R;#V&\"/\"&#ID"},
                         QStringLiteral("A01")),
              QStringLiteral("/0"));
    EXPECT_FALSE(seen.contains(QStringLiteral("A01")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), 2);
}

} // namespace
} // namespace kv::test
