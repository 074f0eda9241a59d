// User tables that another tool made, changed in the customization window as a user does: a field
// retyped and a field added. The rows keep their values, the table keeps what the other tool gave
// it, and nothing else in the set changes; a change that cannot be made is refused in words.
#include "options/CustomizeWindowFixture.h"

#include "core/WorkingSettings.h"
#include "support/ui/ComboClicks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <sqlite3.h>

namespace kv::test {
namespace {

struct CustomizeForeignCase
{
    const char *name;
    const char *table;
    const char *create;
    const char *fill;
    const char *field;     // retyped to 文本型 of width 20
    const char *check;     // over the table ({t}): "ok" afterwards
    bool retyped;          // the change goes through; else it is refused with a warning and the table stays
};

class OptionsForeignTablesCustomize : public CustomizeWindowFixture,
                                      public ::testing::WithParamInterface<CustomizeForeignCase>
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

TEST_P(OptionsForeignTablesCustomize, ARetypedFieldKeepsTheRows)
{
    const CustomizeForeignCase &k = GetParam();
    ASSERT_NO_FATAL_FAILURE(otherTool(QString::fromUtf8(k.create)));
    ASSERT_NO_FATAL_FAILURE(otherTool(QString::fromUtf8(k.fill)));
    LoadAccountSettings(db(), ui, ws->settings);
    ui.clear();
    const QString table = QString::fromUtf8(k.table);
    openWindow();
    clickComboEntry(c<QComboBox>(QStringLiteral("cboTables")), table);
    selectField(QString::fromUtf8(k.field));
    clickComboEntry(c<QComboBox>(QStringLiteral("cboStyle")), QStringLiteral("文本型"));
    auto *width = c<QLineEdit>(QStringLiteral("txtValue"));
    QTest::mouseDClick(width, Qt::LeftButton);
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("20"));
    const QString sqlBefore = db().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table}).toString();
    for (int i = 0; i < 3; ++i)
        ui.answer(MsgAnswer::Yes);   // save, and every question on the way
    QTest::mouseClick(c<QPushButton>(QStringLiteral("cmdExcute")), Qt::LeftButton);
    ASSERT_FALSE(ui.messages.isEmpty());
    if (k.retyped) {
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Question) << ui.lastMessage().toStdString();
        EXPECT_EQ(db().field(table, QString::fromUtf8(k.field))->type, FieldType::Text);
    } else {
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning) << ui.lastMessage().toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table}).toString(), sqlBefore);
    }
    const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    EXPECT_EQ(db().scalar(QString::fromUtf8(k.check).replace(QStringLiteral("{t}"), quoted)).toString(), QStringLiteral("ok"));
}

INSTANTIATE_TEST_SUITE_P(Tables, OptionsForeignTablesCustomize,
    ::testing::Values(
        CustomizeForeignCase{"withoutRowNumbers", "外来表", "CREATE TABLE 外来表 (编号 TEXT PRIMARY KEY, 数量 INTEGER) WITHOUT ROWID",
                             "INSERT INTO 外来表 VALUES ('A1', 5), ('A2', 6)", "数量",
                             "SELECT CASE WHEN group_concat(编号 || '=' || 数量) = 'A1=5,A2=6' THEN 'ok' END FROM {t}", false},
        CustomizeForeignCase{"aColumnNamedLikeTheRowNumbers", "影子表", "CREATE TABLE 影子表 (RowId TEXT, 名称 INTEGER)",
                             "INSERT INTO 影子表 VALUES ('9', 1), ('9', 2), (NULL, 3)", "名称",
                             "SELECT CASE WHEN group_concat(coalesce(RowId, '-') || '=' || 名称) = '9=1,9=2,-=3' THEN 'ok' END FROM {t}", true},
        CustomizeForeignCase{"columnsWithoutTypes", "无类型表", "CREATE TABLE 无类型表 (a, b)",
                             "INSERT INTO 无类型表 VALUES (1, 'x'), (2, 5)", "b",
                             "SELECT CASE WHEN group_concat(a || '=' || b) = '1=x,2=5' AND typeof(max(b)) = 'text' THEN 'ok' END FROM {t}", true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
