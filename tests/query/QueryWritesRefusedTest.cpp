// Saving and deleting a query write the account set more than once (the old query let go, the new one
// made, the list of saved statements kept with them). Each of those writes refused by the database in
// turn, as a full disk refuses it: the user is told, the queries and the window's list are exactly as
// before, and the same command given again once the writes go through does what it would have done.
#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmQuery.h"
#include "platform/DatabaseSupport.h"
#include "support/RefusedWrite.h"
#include "support/ui/Typing.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

class QueryWritesRefused : public QueryFixture
{
protected:
    template<class T> static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    static void click(QWidget &w, const char *button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }
    static void selectSource(frmQuery &w, const QString &name)
    {
        auto *list = child<QListWidget>(w, "lstTables");
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    static void typeStatement(frmQuery &w, const QString &statement)
    {
        useStatementMode(w, true);
        auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
        criteria->setFocus();
        QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_Delete);
        typeText(criteria, statement);
    }
    // Every saved query with its statement, as the account set keeps them.
    QStringList stored()
    {
        QStringList out;
        for (const QString &view : db().views())
            out << view + QStringLiteral(" := ") + db().viewSql(view);
        out.sort();
        return out;
    }
    static QStringList listed(frmQuery &w)
    {
        QStringList out;
        auto *list = child<QListWidget>(w, "lstTables");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

TEST_F(QueryWritesRefused, ASaveOrDeletionRefusedAtAnyStepIsToldAndChangesNothingUntilDoneAgain)
{
    const QString electric = QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 类别 = '电器'");
    const QString tools = QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 类别 = '五金'");
    enum class Command { Save, Delete };
    struct Case
    {
        const char *what;
        Command command;
        const char *name;                  // saved under, or deleted
        RefusedWrite::Write refused;       // on the list of saved statements
    };
    const Case cases[] = {
        {"a new query, its making refused", Command::Save, "五金清单", RefusedWrite::Write::Insert},
        {"a query replaced, letting the old one go refused", Command::Save, "电器清单", RefusedWrite::Write::Delete},
        {"a query replaced, making the new one refused", Command::Save, "电器清单", RefusedWrite::Write::Insert},
        {"a query deleted, its deletion refused", Command::Delete, "电器清单", RefusedWrite::Write::Delete},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromUtf8(c.name);
        for (const QString &view : db().views())
            db().dropView(view);
        ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("电器清单"), electric, ui));
        frmQuery w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QStringList before = stored();
        const QStringList listBefore = listed(w);

        const auto give = [&] {
            ui.clear();
            if (c.command == Command::Save) {
                typeStatement(w, tools);
                ui.answerInput(name);          // 输入查询定义名称:
                if (db().viewExists(name))
                    ui.answer(MsgAnswer::Yes); // 同名表已经存在,删除吗?
                click(w, "cmdSaveQDF");
            } else {
                useStatementMode(w, false);
                selectSource(w, name);
                ui.answer(MsgAnswer::Yes);     // 确实要删除自定义查询'…'吗?
                click(w, "CmdQueryDel");
            }
        };
        {
            RefusedWrite refusal(db(), detail::kViewsTable, c.refused);
            give();
            // Told, with the database's reason, after any question asked on the way.
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning) << ui.lastMessage().toStdString();
            EXPECT_TRUE(ui.lastMessage().contains(QLatin1String("disk full"))) << ui.lastMessage().toStdString();
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(listed(w), listBefore);
        }
        give();
        EXPECT_TRUE(ui.messages.isEmpty() || ui.messages.last().icon == MsgIcon::Question) << ui.lastMessage().toStdString();
        if (c.command == Command::Delete) {
            EXPECT_FALSE(db().viewExists(name));
            EXPECT_TRUE(child<QListWidget>(w, "lstTables")->findItems(name, Qt::MatchExactly).isEmpty());
        } else {
            ASSERT_TRUE(db().viewExists(name));
            // The statement typed, not the one it replaced.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name)).toInt(), 2);
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE 名称 IN ('锤子', '钳子')").arg(name)).toInt(), 2);
            EXPECT_EQ(child<QListWidget>(w, "lstTables")->findItems(name, Qt::MatchExactly).size(), 1);
        }
        // The list names exactly the queries kept, the three tables first.
        QStringList queries = listed(w).mid(3);
        queries.sort();
        QStringList views = db().views();
        views.sort();
        EXPECT_EQ(queries, views);
    }
}

// A typed statement that changes several rows, one of which the database refuses halfway (or whose
// writer lock it refuses before any row): told as failed with the reason, never as run; no row is
// changed; run again once the writes go through, every row is changed once.
TEST_F(QueryWritesRefused, AChangeByStatementRefusedHalfwayChangesNoRowAndCountsOnceWhenRunAgain)
{
    // The senior administrator may change data by statement.
    ws->users->CurrentUser = ws->users->newAccount();
    ws->users->CurrentUser->setID(13);
    ws->users->CurrentUser->Load(true, false, 0);
    struct Case
    {
        const char *what;
        const char *table;
        const char *when;
    };
    const Case cases[] = {
        {"the third row refused", "货品信息表", "NEW.货品编码 = 'A3'"},
        {"the writer lock refused", "系统信息表", ""},
    };
    const auto prices = [&] {
        return db().scalar(QStringLiteral("SELECT group_concat(入库单价, ',') FROM (SELECT 入库单价 FROM 货品信息表 ORDER BY 货品编码)"))
            .toString();
    };
    double expected = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        frmQuery w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        typeStatement(w, QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 入库单价 * 2"));
        const QString before = prices();
        {
            RefusedWrite refusal(db(), QString::fromUtf8(c.table), RefusedWrite::Write::Update, QString::fromUtf8(c.when));
            ui.clear();
            ui.answer(MsgAnswer::Yes);   // 执行查询吗?
            click(w, "cmdRunQuery");
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_EQ(ui.messages.first().text, QStringLiteral("执行查询吗?"));
            EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("发生错误:"))) << ui.lastMessage().toStdString();
            EXPECT_TRUE(ui.lastMessage().contains(QLatin1String("disk full"))) << ui.lastMessage().toStdString();
            for (const auto &m : ui.messages)
                EXPECT_FALSE(m.text.startsWith(QStringLiteral("查询已执行"))) << m.text.toStdString();
            EXPECT_EQ(prices(), before);
        }
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(w, "cmdRunQuery");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("查询已执行,受影响的记录数: 4"));
        expected *= 2;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 入库单价 = ?"), {expected}).toInt(), 4)
            << prices().toStdString();
    }
}

} // namespace
} // namespace kv::test
