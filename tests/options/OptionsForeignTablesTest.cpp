// User tables that another tool made in the account set, opened in the user-tables browser as a
// user does: a table without row numbers, one whose column is named like them (a change by that
// name would reach every row holding the same value), columns without types, names full of quotes, brackets and
// statement words, a text of a million characters, bytes with NUL in them, a rule of the table's
// own. Each is shown with its rows, a value typed into it is written or refused with a message in
// the program's words, and nothing else in the set changes.
#include "options/RepairTableFixture.h"
#include "options/frmUsrTBLs.h"
#include "platform/ui/DataGrid.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/GridTyping.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

struct ForeignCase
{
    const char *name;
    const char *table;        // as the other tool named it
    const char *create;       // its statement
    const char *fill;         // its rows
    int rows;
    const char *column;       // the column typed into, on the first row
    const char *typed;        // Latin keys
    bool editable;            // the rows can be changed in the browser
    const char *check;        // a statement over the table ({t}) whose one value must read "ok" afterwards
};

class OptionsForeignTables : public RepairTableFixture, public ::testing::WithParamInterface<ForeignCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RepairTableFixture::SetUp());
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(13);
        ws->users->CurrentUser->Load(true, false, 0);
        ui.clear();
    }
    // The other tool's statements, straight to the engine past the program's own layer.
    void otherTool(const QString &sql)
    {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    // Every row of every table but the one named, as text: what must not change.
    QStringList everythingElse(const QString &table)
    {
        QStringList out;
        QStringList tables;
        {
            QSqlQuery q = db().exec(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
            while (q.next()) {
                out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
                if (q.value(0).toString() != table && !q.value(1).toString().isEmpty()
                    && q.value(1).toString().startsWith(QLatin1String("CREATE TABLE")))
                    tables << q.value(0).toString();
            }
        }
        for (const QString &t : tables) {
            QSqlQuery rows = db().exec(QStringLiteral("SELECT * FROM \"%1\"").arg(QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
            while (rows.next())
                for (int i = 0; i < rows.record().count(); ++i)
                    out << t + QLatin1Char(':') + rows.value(i).toString();
        }
        return out;
    }
};

TEST_P(OptionsForeignTables, ShownAndTypedIntoOrShownAsTheyAre)
{
    const ForeignCase &c = GetParam();
    const QString table = QString::fromUtf8(c.table);
    const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    ASSERT_NO_FATAL_FAILURE(otherTool(QString::fromUtf8(c.create)));
    ASSERT_NO_FATAL_FAILURE(otherTool(QString::fromUtf8(c.fill)));
    const QStringList before = everythingElse(table);
    QStringList columns;
    {
        // The names as the engine keeps them (the driver's record would take quotes out of them).
        QSqlQuery q = db().exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (q.next())
            columns << q.value(0).toString();
    }

    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    clickComboEntry(w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs")), table);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
    QStringList shown;
    for (int i = 0; i < grid->columnCount(); ++i)
        shown << grid->columnCaption(i);
    EXPECT_EQ(shown, columns);
    EXPECT_EQ(grid->rowsModel()->rowCount(), c.rows + (c.editable ? 1 : 0)) << "the rows, and the new-row line where rows may be added";
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/%1").arg(c.rows));

    const int column = gridColumnCaptioned(grid, QString::fromUtf8(c.column));
    ASSERT_GE(column, 0);
    auto *remove = w.findChild<QPushButton *>(QStringLiteral("cmdDelete"));
    EXPECT_EQ(remove->isEnabled(), c.editable);
    if (c.editable) {
        ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(grid, 0, column, QString::fromUtf8(c.typed)));
    } else {
        // A key in a cell opens no editor, and Ctrl+D deletes nothing.
        grid->setFocus();
        grid->setCurrentCell(0, column);
        QTest::keyClick(grid, c.typed[0]);
        EXPECT_EQ(grid->viewport()->findChild<QLineEdit *>(), nullptr);
        QTest::keyClick(grid, Qt::Key_Escape);
        QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted)).toInt(), c.rows);
    EXPECT_EQ(db().scalar(QString::fromUtf8(c.check).replace(QStringLiteral("{t}"), quoted)).toString(), QStringLiteral("ok"));
    EXPECT_EQ(everythingElse(table), before);
}

// Leaving a table that can only be shown for one of the program's own gives back the editing.
TEST_F(OptionsForeignTables, AnOrdinaryTableChosenAfterOneWithoutRowNumbersIsEditableAgain)
{
    ASSERT_NO_FATAL_FAILURE(otherTool(QStringLiteral("CREATE TABLE 外来表 (编号 TEXT PRIMARY KEY, 数量 INTEGER) WITHOUT ROWID")));
    ASSERT_NO_FATAL_FAILURE(otherTool(QStringLiteral("INSERT INTO 外来表 VALUES ('A1', 5)")));
    db().exec(QStringLiteral("INSERT INTO 维修记录 (内容, 金额) VALUES ('bu', 3)"));
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
    auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
    auto *remove = w.findChild<QPushButton *>(QStringLiteral("cmdDelete"));
    clickComboEntry(list, QStringLiteral("外来表"));
    EXPECT_FALSE(remove->isEnabled());
    clickComboEntry(list, QStringLiteral("维修记录"));
    EXPECT_TRUE(remove->isEnabled());
    ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(grid, 0, gridColumnCaptioned(grid, QStringLiteral("内容")), QStringLiteral("xiche")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 内容 FROM 维修记录")).toString(), QStringLiteral("xiche"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tables, OptionsForeignTables,
    ::testing::Values(
        ForeignCase{"withoutRowNumbers", "外来表", "CREATE TABLE 外来表 (编号 TEXT PRIMARY KEY, 数量 INTEGER) WITHOUT ROWID",
                    "INSERT INTO 外来表 VALUES ('A1', 5), ('A2', 6)", 2, "数量", "7", false,
                    "SELECT CASE WHEN group_concat(编号 || '=' || 数量) = 'A1=5,A2=6' THEN 'ok' END FROM {t}"},
        ForeignCase{"aColumnNamedLikeTheRowNumbers", "影子表", "CREATE TABLE 影子表 (RowId TEXT, 名称 TEXT)",
                    "INSERT INTO 影子表 VALUES ('1', 'a'), ('1', 'b'), (NULL, 'c')", 3, "名称", "z", false,
                    "SELECT CASE WHEN group_concat(coalesce(RowId, '-') || '=' || 名称) = '1=a,1=b,-=c' THEN 'ok' END FROM {t}"},
        ForeignCase{"declaredTypesTheValuesDoNotFit", "声明表",
                    "CREATE TABLE 声明表 (ID INTEGER PRIMARY KEY, 名 VARCHAR(5), 日 DATETIME, 数 NUMERIC)",
                    "INSERT INTO 声明表 (名, 日, 数) VALUES ('abcdefghij', 'not a date', 'x1'), ('b', '2026-01-02', 3)", 2, "名", "k", true,
                    "SELECT CASE WHEN group_concat(名 || '=' || 日 || '=' || 数, '|') = 'k=not a date=x1|b=2026-01-02=3' THEN 'ok' END FROM {t}"},
        ForeignCase{"columnsWithoutTypes", "无类型表", "CREATE TABLE 无类型表 (a, b)",
                    "INSERT INTO 无类型表 VALUES (1, 'x'), (2, NULL)", 2, "b", "y", true,
                    "SELECT CASE WHEN group_concat(a || '=' || coalesce(b, '-')) = '1=y,2=-' THEN 'ok' END FROM {t}"},
        ForeignCase{"namesOfQuotesBracketsAndStatements", "引号\"表;DROP TABLE 货品信息表",
                    "CREATE TABLE \"引号\"\"表;DROP TABLE 货品信息表\" (\"字段]; --\" TEXT, \"x\"\"y\" INTEGER)",
                    "INSERT INTO \"引号\"\"表;DROP TABLE 货品信息表\" VALUES ('a', 1), ('b', 2)", 2, "x\"y", "7", true,
                    "SELECT CASE WHEN group_concat(\"字段]; --\" || '=' || \"x\"\"y\") = 'a=7,b=2' THEN 'ok' END FROM {t}"},
        ForeignCase{"aMillionCharacters", "长文本", "CREATE TABLE 长文本 (ID INTEGER PRIMARY KEY, 内容 TEXT, 备注 TEXT)",
                    "INSERT INTO 长文本 (内容, 备注) VALUES (printf('%.*c', 1000000, 'x'), 'a'), ('短', 'b')", 2, "备注", "c", true,
                    "SELECT CASE WHEN group_concat(length(内容) || '=' || 备注) = '1000000=c,1=b' THEN 'ok' END FROM {t}"},
        ForeignCase{"bytesWithNul", "二进制", "CREATE TABLE 二进制 (ID INTEGER PRIMARY KEY, 数据 BLOB, 备注 TEXT)",
                    "INSERT INTO 二进制 (数据, 备注) VALUES (x'00410042', 'a')", 1, "备注", "d", true,
                    "SELECT CASE WHEN hex(数据) = '00410042' AND 备注 = 'd' THEN 'ok' END FROM {t}"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
