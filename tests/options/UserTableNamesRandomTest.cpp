// User tables under random names (quotes, blanks, the old dialect's operators and comment marks,
// Chinese text, control and format characters, names of the program's own objects): each name is
// refused with its reason, or the table is made under exactly that name, listed by the customization
// window's descriptors under it, read by a query of the old dialect that brackets it, and dropped
// again, with the other tables left as they were. Each random run is named by its starting number.
#include "options/CustomTableInfo.h"
#include "options/UserTables.h"
#include "query/QueryEngine.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "support/TempAccountSet.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

using namespace kv;

namespace {

class UserTableNamesRandomTest : public kv::test::TempAccountSet {};

const QStringList &pieces()
{
    static const QStringList list{
        QStringLiteral("'"), QStringLiteral("\""), QStringLiteral(" "), QStringLiteral("维修"), QStringLiteral("记录"),
        QStringLiteral("--"), QStringLiteral("/*"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("#"),
        QStringLiteral("&"), QStringLiteral("*"), QStringLiteral("?"), QStringLiteral("%"), QStringLiteral("="),
        QStringLiteral("DROP TABLE 货品信息表"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("$"),
        QStringLiteral("@"), QStringLiteral("\\"), QStringLiteral("{"), QStringLiteral("货品信息表"),
        QStringLiteral("sqlite_"), QStringLiteral("MSysKV"), QStringLiteral("rowid"), QStringLiteral("."),
        QStringLiteral("["), QStringLiteral(";"), QString(QChar(0)), QString(QChar(0x200B)), QStringLiteral("\t")};
    return list;
}

TEST_F(UserTableNamesRandomTest, ANameIsRefusedOrTheTableIsMadeListedReadAndDroppedUnderIt)
{
    const QStringList tables = db->tables();
    const QSet<QString> before(tables.cbegin(), tables.cend());
    int made = 0, refused = 0;
    for (const quint32 start : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "random run " << start);
        QRandomGenerator random(start);
        for (int round = 0; round < 25; ++round) {
            QString name;
            for (int i = 0, n = 1 + random.bounded(4); i < n; ++i)
                name += pieces().at(random.bounded(int(pieces().size())));
            SCOPED_TRACE(name.toStdString());
            try {
                CreateUserTable(*db, name);
            } catch (const DbError &e) {
                EXPECT_FALSE(e.message().isEmpty());
                ++refused;
                continue;
            }
            ++made;
            EXPECT_TRUE(db->tableExists(name));
            bool listed = false;
            for (const CustomTableInfo &t : LoadCustomTables(*db, ui))
                listed = listed || (t.tableName == name && t.userTable);
            EXPECT_TRUE(listed);
            db->exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
            QueryOutcome run = ExecuteUserQuery(*db, QStringLiteral("SELECT * FROM [%1]").arg(name), false, ui);
            ASSERT_EQ(run.kind, QueryOutcome::Rows) << ui.lastMessage().toStdString();
            int rows = 0;
            while (run.rows.next())
                ++rows;
            EXPECT_EQ(rows, 1);
            run.rows = QSqlQuery();
            DropUserTable(*db, name);
            const QStringList now = db->tables();
            const QSet<QString> after(now.cbegin(), now.cend());
            EXPECT_EQ(after, before);
        }
    }
    EXPECT_GT(made, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
