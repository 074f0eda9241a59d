// Saved queries, statements that change the goods and the user who runs them, in an order nobody planned:
// a few hundred random steps from a printed starting number, most through the query engine, some through
// the query window as a user works it. After every step the account set is held against a model the test
// keeps itself: the goods as the statements left them, the user queries by name and what each reads,
// nothing left by a refused step, no temporary view left behind, and the window opening in the mode it
// was last left in. Moments are typed into statements around month, leap-day and year ends, and the
// account set is closed and opened again between steps.
#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "support/GrantedRights.h"
#include "support/ui/Typing.h"
#include "platform/ui/DataGrid.h"
#include "users/Rights.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <map>
#include <set>

using namespace kv;

namespace {

// What a saved query reads: the goods dearer than n, the goods of one category, the categories with
// their counts, the goods another saved query reads but A1, or the goods last visited in month n of
// 2004 (0 the December before, 12 the December of it).
struct Definition
{
    enum Kind { Dearer, OfCategory, Counted, OverQuery, VisitedInMonth } kind = Dearer;
    int n = 0;
    QString text;   // the category, or the name of the query read
};

struct Goods
{
    QString category;
    int price = 0;
    std::optional<QDateTime> visited;
};

class QueryRandomSteps : public kv::test::QueryFixture
{
protected:
    // The model.
    std::map<QString, Goods> goods;          // by code
    std::map<QString, std::pair<QString, Definition>> queries;   // by name in upper case: name as saved, what it reads
    bool mayChange = true;
    bool directMode = false;
    qint64 clerkID = 0;
    int nextCode = 1;

    void SetUp() override
    {
        QueryFixture::SetUp();
        goods = {{"A1", {"电器", 10, {}}}, {"A2", {"五金", 10, {}}}, {"A3", {"电器", 10, {}}}, {"A4", {"五金", 10, {}}}};
        // A clerk who may query but not change data by statement (数据结构定制 withheld).
        QString lastGroup(rightCount(3), u'1');
        lastGroup[14] = u'0';
        db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Lin', 'pw1')"));
        clerkID = db().lastInsertRowId();
        db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Demo) VALUES ('UPrivate', ?, ?)"),
                  {clerkID, packRights({QString(rightCount(0), u'1'), QString(rightCount(1), u'1'),
                                        QString(rightCount(2), u'1'), lastGroup})});
        logIn(true);
    }

    void logIn(bool administrator)
    {
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(administrator ? 13 : clerkID);
        ws->users->CurrentUser->Load(true, false, 0);
        mayChange = administrator;
    }

    static QString statementOf(const Definition &d)
    {
        switch (d.kind) {
        case Definition::Dearer:
            return QStringLiteral("SELECT 货品编码, 入库单价 FROM 货品信息表 WHERE 入库单价 > %1").arg(d.n);
        case Definition::OfCategory:
            return QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 WHERE 类别 = '%1'").arg(d.text);
        case Definition::Counted:
            return QStringLiteral("SELECT 类别, Count(*) AS 笔数 FROM 货品信息表 GROUP BY 类别");
        case Definition::OverQuery:
            return QStringLiteral("SELECT 货品编码 FROM [%1] WHERE 货品编码 <> 'A1'").arg(d.text);
        case Definition::VisitedInMonth:
            return QStringLiteral("SELECT 货品编码, 访问时间 FROM 货品信息表 WHERE 访问时间 >= DateSerial(2004, %1, 1) "
                                  "And 访问时间 < DateSerial(2004, %1 + 1, 1)")
                .arg(d.n);
        }
        return {};
    }

    const std::pair<QString, Definition> *queryNamed(const QString &name) const
    {
        const auto it = queries.find(name.toUpper());
        return it == queries.end() ? nullptr : &it->second;
    }

    // What a query reads by the model, sorted; nothing when it cannot be read (a query it reads is
    // gone, or has no 货品编码).
    std::optional<QStringList> rowsOf(const Definition &d, int depth = 0) const
    {
        QStringList rows;
        switch (d.kind) {
        case Definition::Dearer:
            for (const auto &[code, g] : goods)
                if (g.price > d.n)
                    rows << code;
            break;
        case Definition::OfCategory:
            for (const auto &[code, g] : goods)
                if (g.category == d.text)
                    rows << code;
            break;
        case Definition::VisitedInMonth: {
            const QDate first = QDate(2004, 1, 1).addMonths(d.n - 1);
            for (const auto &[code, g] : goods)
                if (g.visited && g.visited->date() >= first && g.visited->date() < first.addMonths(1))
                    rows << code;
            break;
        }
        case Definition::Counted: {
            std::map<QString, int> counts;
            for (const auto &[code, g] : goods)
                ++counts[g.category];
            for (const auto &[category, count] : counts)
                rows << category + QLatin1Char('=') + QString::number(count);
            break;
        }
        case Definition::OverQuery: {
            const auto *read = queryNamed(d.text);
            if (!read || read->second.kind == Definition::Counted || depth > 10)
                return std::nullopt;
            const std::optional<QStringList> under = rowsOf(read->second, depth + 1);
            if (!under)
                return std::nullopt;
            for (const QString &code : *under)
                if (code != QLatin1String("A1"))
                    rows << code;
            break;
        }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Whether saving d under name would make a query read itself.
    bool readsItself(const QString &name, const Definition &d) const
    {
        QString at = d.kind == Definition::OverQuery ? d.text : QString();
        for (int i = 0; !at.isEmpty() && i < 20; ++i) {
            if (at.toUpper() == name.toUpper())
                return true;
            const auto *read = queryNamed(at);
            at = read && read->second.kind == Definition::OverQuery ? read->second.text : QString();
        }
        return false;
    }

    // What the account set reads for a query, sorted, as rowsOf gives it.
    std::optional<QStringList> storedRowsOf(const QString &name, const Definition &d)
    {
        ScriptedUserService quiet;
        QueryOutcome run = ExecuteUserQuery(db(), QStringLiteral("SELECT * FROM [%1]").arg(name), false, quiet);
        if (run.kind != QueryOutcome::Rows)
            return std::nullopt;
        QStringList rows;
        while (run.rows.next())
            rows << (d.kind == Definition::Counted ? run.rows.value(0).toString() + QLatin1Char('=') + run.rows.value(1).toString()
                                                   : run.rows.value(0).toString());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void checkInvariants()
    {
        // The goods are as the statements left them.
        std::map<QString, Goods> stored;
        QSqlQuery q = db().exec(QStringLiteral("SELECT 货品编码, 类别, 入库单价, 访问时间 FROM 货品信息表"));
        while (q.next())
            stored[q.value(0).toString()] = {
                q.value(1).toString(), int(q.value(2).toDouble()),
                q.value(3).isNull() ? std::nullopt
                                    : std::optional<QDateTime>(QDateTime::fromString(q.value(3).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")))};
        ASSERT_EQ(stored.size(), goods.size());
        for (const auto &[code, g] : goods) {
            ASSERT_TRUE(stored.count(code)) << code.toStdString();
            EXPECT_EQ(stored[code].category, g.category) << code.toStdString();
            EXPECT_EQ(stored[code].price, g.price) << code.toStdString();
            EXPECT_EQ(stored[code].visited, g.visited) << code.toStdString();
        }
        // The user queries are the model's, each once, under the name it was last saved by.
        const QStringList builtIn = BuiltInQueryNames();
        QStringList users;
        for (const QString &view : db().views())
            if (!builtIn.contains(view, Qt::CaseInsensitive))
                users << view;
        QStringList modelled;
        for (const auto &[upper, q] : queries)
            modelled << q.first;
        users.sort();
        modelled.sort();
        ASSERT_EQ(users, modelled);
        // The query window's list holds them too.
        QStringList listed;
        for (const TableListEntry &e : LoadTableList(db(), true, false, QStringLiteral("货品信息表;客户信息表;雇员信息表"),
                                                     ws->settings, ui))
            if (e.data == kUserQuery)
                listed << e.text;
        listed.sort();
        EXPECT_EQ(listed, modelled);
        // Each reads what the model says, or cannot be read where the model says so.
        for (const auto &[upper, q] : queries) {
            SCOPED_TRACE(q.first.toStdString());
            const std::optional<QStringList> expected = rowsOf(q.second);
            const std::optional<QStringList> read = storedRowsOf(q.first, q.second);
            ASSERT_EQ(read.has_value(), expected.has_value());
            if (expected) {
                EXPECT_EQ(*read, *expected);
            }
        }
        // No temporary view of a run stays on the connection.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'view'")).toInt(), 0);
    }

    // --- steps through the engine ---

    void saveQuery(const QString &name, const Definition &d, bool agree)
    {
        const auto *old = queryNamed(name);
        const bool mayName = !name.trimmed().isEmpty() && !name.contains(QLatin1Char('.'))
                             && name != QStringLiteral("货品信息表")
                             && !BuiltInQueryNames().contains(name, Qt::CaseInsensitive)
                             && !IsReservedQueryName(name);
        bool compiles = true;
        if (d.kind == Definition::OverQuery) {
            const auto *read = queryNamed(d.text);
            compiles = read && read->second.kind != Definition::Counted && rowsOf(read->second).has_value();
        }
        const bool saved = mayName && compiles && (!old || agree) && !readsItself(name, d);
        if (old)
            ui.answer(agree ? MsgAnswer::Yes : MsgAnswer::No);
        ui.clear();
        EXPECT_EQ(SaveUserQuery(db(), name, statementOf(d), ui), saved) << ui.lastMessage().toStdString();
        if (saved) {
            queries.erase(name.toUpper());
            queries[name.toUpper()] = {name, d};
        }
    }

    void deleteQuery(const QString &name, bool agree)
    {
        const auto *old = queryNamed(name);
        ui.answer(agree ? MsgAnswer::Yes : MsgAnswer::No);
        ui.clear();
        const bool deleted = DeleteUserQuery(db(), name, ui);
        EXPECT_EQ(deleted, old && agree) << ui.lastMessage().toStdString();
        if (deleted)
            queries.erase(name.toUpper());
    }

    // A statement changing the goods; mended is what it does to the model when it runs.
    void change(const QString &statement, int affected, const std::function<void()> &mended, bool valid = true)
    {
        ui.clear();
        const QueryOutcome outcome = ExecuteUserQuery(db(), statement, mayChange, ui);
        if (!valid) {
            EXPECT_EQ(outcome.kind, QueryOutcome::Failed) << ui.lastMessage().toStdString();
            return;
        }
        if (!mayChange) {
            EXPECT_EQ(outcome.kind, QueryOutcome::Refused) << ui.lastMessage().toStdString();
            return;
        }
        ASSERT_EQ(outcome.kind, QueryOutcome::Changed) << ui.lastMessage().toStdString();
        EXPECT_EQ(outcome.affected, affected);
        mended();
    }

    // --- steps through the query window ---

    std::unique_ptr<frmQuery> openWindow()
    {
        auto w = std::make_unique<frmQuery>(*ws);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_EQ(w->findChild<QCheckBox *>(QStringLiteral("chkSQLMode"))->isChecked(), directMode)
            << "the window opens in the mode it was last left in";
        return w;
    }
    void setMode(frmQuery &w, bool typed)
    {
        kv::test::useStatementMode(w, typed);
        directMode = typed;
    }
    bool clickSource(frmQuery &w, const QString &name)
    {
        auto *list = w.findChild<QListWidget *>(QStringLiteral("lstTables"));
        const auto items = list->findItems(name, Qt::MatchExactly);
        if (items.size() != 1)
            return false;
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        return list->currentItem() == items.first();
    }
    void click(frmQuery &w, const char *name)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    }
    void typeStatement(frmQuery &w, const QString &statement)
    {
        auto *criteria = w.findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"));
        criteria->setFocus();
        QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_Delete);
        kv::test::typeText(criteria, statement);
        ASSERT_EQ(criteria->toPlainText(), statement);
    }
    // Clicks 运行(&R); the first column of the rows the result window shows, sorted (the window is
    // closed by its 关闭 button), or nothing when none showed.
    std::optional<QStringList> runShowing(frmQuery &w, bool counted)
    {
        std::optional<QStringList> rows;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<frmDataGrid *>(top); g && g->isVisible()) {
                    poll.stop();
                    QAbstractItemModel *m = g->grid()->model();
                    while (m->canFetchMore({}))
                        m->fetchMore({});
                    QStringList seen;
                    for (int r = 0; r < m->rowCount(); ++r)
                        seen << (counted ? m->index(r, 0).data().toString() + QLatin1Char('=') + m->index(r, 1).data().toString()
                                         : m->index(r, 0).data().toString());
                    std::sort(seen.begin(), seen.end());
                    rows = seen;
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        poll.start(20);
        click(w, "cmdRunQuery");
        return rows;
    }
};

} // namespace

TEST_F(QueryRandomSteps, SavedQueriesChangesAndUsersInAnyOrderKeepWhatTheModelSays)
{
    const QStringList names{QStringLiteral("贵货"), QStringLiteral("电器 清单"), QStringLiteral("Abc"), QStringLiteral("ABC"),
                            QStringLiteral("q_1"), QStringLiteral("货品信息表"), QStringLiteral("入库登记表"),
                            QStringLiteral("qdf_Tmp2"), QStringLiteral("a.b"), QStringLiteral(" ")};
    const QStringList categories{QStringLiteral("电器"), QStringLiteral("五金"), QStringLiteral("杂货")};
    const QList<std::pair<QString, QDateTime>> moments{
        {QStringLiteral("2/29/2004"), QDateTime(QDate(2004, 2, 29), QTime(0, 0))},
        {QStringLiteral("2004-02-29 23:59:59"), QDateTime(QDate(2004, 2, 29), QTime(23, 59, 59))},
        {QStringLiteral("3/1/2004"), QDateTime(QDate(2004, 3, 1), QTime(0, 0))},
        {QStringLiteral("12/31/2003 23:59:59"), QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59))},
        {QStringLiteral("2004-01-01"), QDateTime(QDate(2004, 1, 1), QTime(0, 0))},
        {QStringLiteral("12/1/2003"), QDateTime(QDate(2003, 12, 1), QTime(0, 0))},
        {QStringLiteral("2004-12-31 23:59:59"), QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59))},
        {QStringLiteral("1/1/2005"), QDateTime(QDate(2005, 1, 1), QTime(0, 0))},
        {QStringLiteral("2/29/2000"), QDateTime(QDate(2000, 2, 29), QTime(0, 0))},
        {QStringLiteral("2004-1-31 12:00"), QDateTime(QDate(2004, 1, 31), QTime(12, 0))}};
    for (const quint32 startNumber : {20261218u, 7u, 1001u}) {
        std::cout << "random steps from starting number " << startNumber << std::endl;
        SCOPED_TRACE(::testing::Message() << "start " << startNumber);
        QRandomGenerator random(startNumber);
        const auto pick = [&](const QStringList &from) { return from.at(int(random.bounded(quint32(from.size())))); };
        const auto someCode = [&] {
            QStringList codes{QStringLiteral("Z9")};   // one the goods never hold
            for (const auto &[code, g] : goods)
                codes << code;
            return pick(codes);
        };
        const auto someDefinition = [&] {
            Definition d;
            d.kind = Definition::Kind(random.bounded(5));
            // The months the typed moments fall in, mostly, and now and then another.
            static const int months[] = {0, 1, 2, 3, 12, 12, 2, 1};
            d.n = d.kind != Definition::VisitedInMonth ? int(random.bounded(5, 21))
                  : random.bounded(4) == 0            ? int(random.bounded(0, 13))
                                                      : months[random.bounded(quint32(std::size(months)))];
            d.text = pick(categories);
            if (d.kind == Definition::OverQuery) {
                // Mostly a query that is there, sometimes one that is not (or no longer).
                QStringList saved;
                for (const auto &[upper, q] : queries)
                    saved << q.first;
                d.text = saved.isEmpty() || random.bounded(4) == 0 ? pick(names.mid(0, 5)) : pick(saved);
            }
            return d;
        };
        for (int step = 0; step < 100; ++step) {
            SCOPED_TRACE(::testing::Message() << "step " << step);
            const quint32 what = random.bounded(15);
            switch (what) {
            case 0:
            case 1:
                saveQuery(pick(names), someDefinition(), random.bounded(4) != 0);
                break;
            case 2:
                deleteQuery(pick(names.mid(0, 5)), random.bounded(4) != 0);
                break;
            case 3: {
                const QString code = someCode();
                const int price = int(random.bounded(5, 21));
                const bool held = goods.count(code) > 0;
                change(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = %1 WHERE 货品编码 = '%2'").arg(price).arg(code), held ? 1 : 0,
                       [&, code, price] {
                           if (goods.count(code))
                               goods[code].price = price;
                       });
                break;
            }
            case 4: {
                const QString category = pick(categories);
                const QString old = pick(categories);
                int count = 0;
                for (const auto &[code, g] : goods)
                    count += g.category == old;
                change(QStringLiteral("UPDATE 货品信息表 SET 类别 = '%1' WHERE 类别 = '%2'").arg(category, old), count, [&, category, old] {
                    for (auto &[code, g] : goods)
                        if (g.category == old)
                            g.category = category;
                });
                break;
            }
            case 5: {
                const QString code = QStringLiteral("B%1").arg(nextCode);
                const QString category = pick(categories);
                const int price = int(random.bounded(5, 21));
                change(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES ('%1', '%2', '新%1', '个', %3)")
                           .arg(code, category)
                           .arg(price),
                       1, [&, code, category, price] {
                           goods[code] = {category, price, {}};
                           ++nextCode;
                       });
                break;
            }
            case 6: {
                const QString code = someCode();
                const bool held = goods.count(code) > 0;
                change(QStringLiteral("DELETE * FROM 货品信息表 WHERE 货品编码 = '%1'").arg(code), held ? 1 : 0,
                       [&, code] { goods.erase(code); });
                break;
            }
            case 7:
                // A statement the database cannot run: refused or failed, it changes nothing.
                change(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = WHERE 货品编码 = 'A2'"), 0, [] {}, false);
                break;
            case 8:
                logIn(random.bounded(3) != 0);
                break;
            case 9: {
                // The window: a saved query chosen in the list and run shows what the model reads.
                if (queries.empty())
                    break;
                std::vector<std::pair<QString, Definition>> all;
                for (const auto &[upper, q] : queries)
                    all.push_back(q);
                const auto &[name, d] = all.at(random.bounded(quint32(all.size())));
                auto w = openWindow();
                setMode(*w, false);
                const std::optional<QStringList> expected = rowsOf(d);
                if (!expected)
                    ui.answer(MsgAnswer::Ok);   // the query it reads is gone: its fields cannot be listed
                ASSERT_TRUE(clickSource(*w, name)) << name.toStdString();
                ui.answer(MsgAnswer::Yes);   // 执行查询吗?
                const std::optional<QStringList> shown = runShowing(*w, d.kind == Definition::Counted);
                ASSERT_EQ(shown.has_value(), expected.has_value()) << name.toStdString() << ": " << ui.lastMessage().toStdString();
                if (expected) {
                    EXPECT_EQ(*shown, *expected) << name.toStdString();
                }
                break;
            }
            case 10: {
                // The window: a statement typed in direct mode and saved under a name.
                const QString name = pick(names.mid(0, 5));
                const Definition d = someDefinition();
                auto w = openWindow();
                setMode(*w, true);
                typeStatement(*w, statementOf(d));
                const auto *old = queryNamed(name);
                bool compiles = true;
                if (d.kind == Definition::OverQuery) {
                    const auto *read = queryNamed(d.text);
                    compiles = read && read->second.kind != Definition::Counted && rowsOf(read->second).has_value();
                }
                const bool agree = random.bounded(4) != 0;
                const bool saved = compiles && (!old || agree) && !readsItself(name, d);
                ui.answerInput(name);
                if (old && compiles)
                    ui.answer(agree ? MsgAnswer::Yes : MsgAnswer::No);
                click(*w, "cmdSaveQDF");
                if (saved) {
                    queries.erase(name.toUpper());
                    queries[name.toUpper()] = {name, d};
                }
                auto *list = w->findChild<QListWidget *>(QStringLiteral("lstTables"));
                EXPECT_EQ(list->findItems(name, Qt::MatchFixedString).size(), queryNamed(name) ? 1 : 0)
                    << "the window lists the query once, as long as it is there";
                if (random.bounded(2) == 0)
                    setMode(*w, false);
                break;
            }
            case 11: {
                // The window: a user query chosen and deleted with 删除查询(&D).
                if (queries.empty())
                    break;
                std::vector<QString> all;
                for (const auto &[upper, q] : queries)
                    all.push_back(q.first);
                const QString name = all.at(random.bounded(quint32(all.size())));
                auto w = openWindow();
                setMode(*w, false);
                if (!rowsOf(queries[name.toUpper()].second))
                    ui.answer(MsgAnswer::Ok);
                ASSERT_TRUE(clickSource(*w, name));
                ASSERT_TRUE(w->findChild<QPushButton *>(QStringLiteral("CmdQueryDel"))->isEnabled());
                const bool agree = random.bounded(3) != 0;
                ui.answer(agree ? MsgAnswer::Yes : MsgAnswer::No);
                click(*w, "CmdQueryDel");
                if (agree)
                    queries.erase(name.toUpper());
                EXPECT_EQ(w->findChild<QListWidget *>(QStringLiteral("lstTables"))->findItems(name, Qt::MatchExactly).size(),
                          agree ? 0 : 1);
                break;
            }
            case 12: {
                // The window: a change typed in direct mode and run, by whoever is logged in.
                const QString code = someCode();
                const int price = int(random.bounded(5, 21));
                auto w = openWindow();
                setMode(*w, true);
                typeStatement(*w, QStringLiteral("UPDATE 货品信息表 SET 入库单价 = %1 WHERE 货品编码 = '%2'").arg(price).arg(code));
                ui.clear();
                if (mayChange)
                    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
                EXPECT_FALSE(runShowing(*w, false).has_value());
                if (mayChange) {
                    EXPECT_EQ(ui.lastMessage(), QStringLiteral("查询已执行,受影响的记录数: %1").arg(goods.count(code) ? 1 : 0));
                    if (goods.count(code))
                        goods[code].price = price;
                } else {
                    EXPECT_TRUE(std::none_of(ui.messages.begin(), ui.messages.end(),
                                             [](const ScriptedUserService::Shown &s) { return s.text == QStringLiteral("执行查询吗?"); }))
                        << "the clerk is refused before being asked";
                }
                break;
            }
            case 13: {
                // A moment typed into a statement as users write dates, around month, leap-day and
                // year ends.
                const QString code = someCode();
                const auto &[typed, moment] = moments.at(int(random.bounded(quint32(moments.size()))));
                const bool held = goods.count(code) > 0;
                change(QStringLiteral("UPDATE 货品信息表 SET 访问时间 = #%1# WHERE 货品编码 = '%2'").arg(typed, code), held ? 1 : 0,
                       [&, code, moment = moment] {
                           if (goods.count(code))
                               goods[code].visited = moment;
                       });
                break;
            }
            case 14: {
                // The account set closed and opened again: what was saved reads the same.
                ws->core.CurrentDB.close();
                OpenOptions options;
                options.password = kv::test::kTestPassword;
                ws->core.CurrentDB.replace(Database::open(path, options));
                logIn(mayChange);
                break;
            }
            }
            checkInvariants();
            if (HasFatalFailure() || HasNonfatalFailure())
                break;
        }
        // The next starting number starts from the fixture's goods, with no saved query of the last one.
        for (const auto &[upper, q] : std::map(queries)) {
            ui.answer(MsgAnswer::Yes);
            ASSERT_TRUE(DeleteUserQuery(db(), q.first, ui));
        }
        queries.clear();
        logIn(true);
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES "
                                 "('A1', '电器', '电视', '台', 10), ('A2', '五金', '锤子', '把', 10), "
                                 "('A3', '电器', '冰箱', '台', 10), ('A4', '五金', '钳子', '把', 10)"));
        goods = {{"A1", {"电器", 10, {}}}, {"A2", {"五金", 10, {}}}, {"A3", {"电器", 10, {}}}, {"A4", {"五金", 10, {}}}};
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
}
