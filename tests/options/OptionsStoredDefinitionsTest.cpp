// User fields another tool made in the stock-in records and wrote into their definition, with names
// full of quotes, brackets and statement words, one holding the semicolon that divides the
// definition's items: the customization window shows them all; Apply names the field whose name the
// definition cannot carry and changes nothing; once it is renamed there, Apply keeps every value and
// the register query reads each field under its own name.
#include "options/CustomizeWindowFixture.h"

#include "core/SchemaViews.h"
#include "core/SysValues.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "support/ui/ComboClicks.h"

#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace kv::test {
namespace {

class OptionsStoredDefinitions : public CustomizeWindowFixture
{
protected:
    void otherTool(const QString &sql)
    {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
};

TEST_F(OptionsStoredDefinitions, CraftedFieldNamesAreReadAsNamesOnly)
{
    const QStringList names{QStringLiteral("a\"b"), QStringLiteral("c]d"), QStringLiteral("e' OR 1=1 --"),
                            QStringLiteral("f) FROM 货品信息表; DROP TABLE 货品信息表; --"), QStringLiteral("g`h")};
    for (const QString &n : names)
        ASSERT_NO_FATAL_FAILURE(otherTool(QStringLiteral("ALTER TABLE 入库记录表 ADD COLUMN \"%1\" TEXT")
                                              .arg(QString(n).replace(QLatin1Char('"'), QStringLiteral("\"\"")))));
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号) VALUES (1, 'A', '类', '名', '型')"));
    db().exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (7, '张三')"));
    db().exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (9, '甲公司')"));
    QString columns, marks;
    QVariantList values;
    for (int i = 0; i < names.size(); ++i) {
        columns += QStringLiteral(", \"%1\"").arg(QString(names[i]).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
        marks += QStringLiteral(", ?");
        values << QStringLiteral("v%1").arg(i);
    }
    db().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 时间, 经办人ID, Sup_ID%1) VALUES (1, 1, 1, '2026-01-02 00:00:00', 7, 9%2)")
                  .arg(columns, marks),
              values);
    QStringList items;
    for (const QString &n : names)
        items << n + QStringLiteral(",,0");
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX0"), items.join(QLatin1Char(';')), db(), ui));
    LoadAccountSettings(db(), ui, ws->settings);
    ui.clear();

    const QString definition = items.join(QLatin1Char(';'));
    const QString viewBefore =
        db().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {RegisterQueryName(0)}).toString();

    openWindow();
    clickComboEntry(c<QComboBox>(QStringLiteral("cboTables")), QStringLiteral("入库记录表"));
    for (const QString &n : names)
        EXPECT_TRUE(fields().contains(n)) << n.toStdString();

    // The name the definition cannot carry is named; nothing is changed.
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(c<QPushButton>(QStringLiteral("cmdExcute")), Qt::LeftButton);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("名称[%1]中不能有分号(;)或逗号(,)。").arg(names[3]));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX0"), QString(), db(), ui), definition);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {RegisterQueryName(0)}).toString(),
              viewBefore);

    // Renamed in the window, the field and every other one go into the definition and the register.
    ui.clear();
    selectField(names[3]);
    ui.answerInput(QStringLiteral("f2"));
    QTest::mouseClick(c<QPushButton>(QStringLiteral("cmdRename")), Qt::LeftButton);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(c<QPushButton>(QStringLiteral("cmdExcute")), Qt::LeftButton);
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Question) << ui.lastMessage().toStdString();
    QStringList renamed = items;
    renamed[3] = QStringLiteral("f2,,0");
    EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX0"), QString(), db(), ui), renamed.join(QLatin1Char(';')));
    EXPECT_TRUE(db().tableExists(QStringLiteral("货品信息表")));
    QStringList shownNames = names;
    shownNames[3] = QStringLiteral("f2");
    for (int i = 0; i < shownNames.size(); ++i) {
        const QString column = QString(shownNames[i]).replace(QLatin1Char('"'), QStringLiteral("\"\""));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE 入库单号 = 1").arg(column, RegisterQueryName(0)))
                      .toString(),
                  QStringLiteral("v%1").arg(i))
            << shownNames[i].toStdString();
    }
}

} // namespace
} // namespace kv::test
