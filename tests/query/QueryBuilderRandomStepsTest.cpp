// The query builder worked as a user works it, in random order from a printed starting number: fields to show
// clicked, conditions on text, prices and moments (around month, leap-day and year ends, in the forms
// users type them) chosen, typed and joined with And or Or, a sort and a first-N limit, the statement
// run; meanwhile other workstations change the rows. Every run shows the rows a model of the goods
// gives: the builder parts the conditions at every And, each stretch holding when one of its
// conditions holds.
#include "QueryFixture.h"

#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "platform/ui/DataGrid.h"
#include "support/ui/Typing.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

using namespace kv;

namespace {

// Drives the query window with simulated clicks and keys and compares what it finds with a model
// held in memory. Each row is written both to the goods table and to a map of these structs, and
// each condition is both typed into the window and kept as a value that can judge a row. A
// statement is then run, the codes are read from the result window, and they must match the codes
// the model picks. One test builds conditions from the lists, the other joins them into a typed
// statement. All choices come from a seeded generator, so adding, removing or reordering a draw
// changes all the steps after it.
struct Row
{
    QString category;
    QString name;
    int price = 0;
    std::optional<QDateTime> visited;
};

// Holds the model and the window-driving helpers that both tests use. Several helpers contain
// ASSERT checks, which leave only the helper itself, so a test must look for a fatal failure
// afterwards or wrap the call in ASSERT_NO_FATAL_FAILURE.
class QueryBuilderRandomSteps : public kv::test::QueryFixture
{
protected:
    // The goods by 货品编码, kept equal to the table by store(). The map iterates in code order, and
    // the tests rely on that to get their expected lists already sorted; the codes K1 to K9 have
    // one digit, so text order and number order agree.
    std::map<QString, Row> rows;

    template<class T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    void click(QWidget &w, const char *name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    // Goes to the first entry with Home and then presses Down once for each position, so the combo
    // box gets real key events instead of an index set from code. The final check catches a list
    // in which a key press was skipped or went elsewhere.
    static void chooseByKeys(QComboBox *combo, const QString &text)
    {
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < at; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
    }
    void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        // An item scrolled out of sight has a rectangle outside the viewport, and a click at its
        // centre would miss it, so it is brought into view first.
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    // A condition added as the user adds it: its field and operator chosen by keys, its value typed over
    // the last one, and joined to those before it by And or by Or.
    void addCondition(frmQuery &w, const QString &field, const QString &op, const QString &typed, bool withAnd)
    {
        chooseByKeys(child<QComboBox>(w, "cboField"), field);
        chooseByKeys(child<QComboBox>(w, "cboOperator"), op);
        QLineEdit *value = child<QComboBox>(w, "cboValue")->lineEdit();
        value->setFocus();
        value->selectAll();
        QTest::keyClick(value, Qt::Key_Delete);
        kv::test::typeText(value, typed);
        // Messages left from earlier steps are dropped, so that the check after the click sees
        // only what this join reported, such as a value it refused.
        ui.clear();
        click(w, withAnd ? "cmdAnd" : "cmdOr");
        ASSERT_TRUE(ui.messages.isEmpty()) << typed.toStdString() << ": " << ui.lastMessage().toStdString();
    }
    // Writes one row to the table and to the model together; changing only one of them would make
    // the two disagree. It is an UPDATE, so the code must have been inserted before, otherwise the
    // model would hold a row that the table lacks. A row without a moment is stored as Null.
    void store(const QString &code, const Row &r)
    {
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 类别 = ?, 名称 = ?, 入库单价 = ?, 访问时间 = ? WHERE 货品编码 = ?"),
                  {r.category, r.name, r.price,
                   r.visited ? QVariant(r.visited->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant(), code});
        rows[code] = r;
    }
    // Clicks 运行(&R) (asked first, Yes answered); the rows' codes in the order shown, or nothing
    // when no result window came.
    std::optional<QStringList> run(frmQuery &w)
    {
        // Stays without a value until a result window has been read. A result with no rows gives
        // an empty list instead, so the caller can tell "nothing found" from "no window came".
        std::optional<QStringList> codes;
        // The click below may not return while the result window is open, so the window is read
        // and closed from a timer, which still fires in a nested event loop. The timer is local
        // and ends with the function.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<frmDataGrid *>(top); g && g->isVisible()) {
                    // Stopped first, so that no later tick reads the same window again while it is
                    // being handled and closed.
                    poll.stop();
                    DataGrid *grid = g->grid();
                    // The column's place depends on which fields were clicked, so it is looked up
                    // by field name. If it were not shown, c would stay -1 and each code would
                    // read as an empty text.
                    int c = -1;
                    for (int i = 0; i < grid->columnCount(); ++i)
                        if (grid->columnField(i) == QStringLiteral("货品编码"))
                            c = i;
                    QAbstractItemModel *m = grid->model();
                    // Rows not yet fetched are missing from rowCount(), so the model is told to
                    // fetch until it has no more.
                    while (m->canFetchMore({}))
                        m->fetchMore({});
                    QStringList seen;
                    for (int r = 0; r < m->rowCount(); ++r)
                        seen << m->index(r, c).data().toString();
                    codes = seen;
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        poll.start(20);
        // The answer is set before the click, because the question comes up while the click is
        // being handled.
        ui.answer(MsgAnswer::Yes);
        click(w, "cmdRunQuery");
        return codes;
    }
};

// One condition the model evaluates.
struct Condition
{
    QString field;   // 类别, 名称, 入库单价, 访问时间
    QString op;
    QVariant value;
    // Reduces the comparison to k, which is -1, 0 or 1 for a row value below, equal to or above
    // the condition's value, and then lets the operator judge k. A price of 7 against 10 gives k =
    // -1, so <, <= and <> hold and the other three do not.
    bool holds(const Row &r) const
    {
        int k = 0;
        if (field == QStringLiteral("类别")) {
            k = r.category == value.toString() ? 0 : 1;
        } else if (field == QStringLiteral("名称")) {   // Like 'prefix*'
            // Returns before the operator is looked at, since names are only ever compared by
            // Like. Case is ignored: the prefix TV finds both "Tv box" and "tvb".
            return r.name.startsWith(value.toString(), Qt::CaseInsensitive);
        } else if (field == QStringLiteral("入库单价")) {
            k = r.price < value.toInt() ? -1 : r.price > value.toInt();
        } else {
            // A row without a moment meets no condition on it, not even <>, because in SQL a
            // comparison with Null is never true.
            if (!r.visited)
                return false;
            k = *r.visited < value.toDateTime() ? -1 : *r.visited > value.toDateTime();
        }
        if (op == QStringLiteral("="))
            return k == 0;
        if (op == QStringLiteral("<>"))
            return k != 0;
        if (op == QStringLiteral(">"))
            return k > 0;
        if (op == QStringLiteral(">="))
            return k >= 0;
        if (op == QStringLiteral("<"))
            return k < 0;
        // Only <= is left here; a new operator needs a branch of its own above, or it would be
        // judged as <=.
        return k <= 0;
    }
};

} // namespace

TEST_F(QueryBuilderRandomSteps, ConditionsSortsAndLimitsBuiltInAnyOrderFindTheModelsRows)
{
    // Several moments are neighbours one second apart, such as 2003-12-31 23:59:59 and 2004-01-01
    // 00:00:00, so a bound that is wrong by a second, or a date read as the wrong day, changes
    // which rows are found.
    const QList<QDateTime> moments{
        QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2004, 1, 1), QTime(0, 0)),
        QDateTime(QDate(2004, 2, 28), QTime(23, 59, 59)),  QDateTime(QDate(2004, 2, 29), QTime(0, 0)),
        QDateTime(QDate(2004, 2, 29), QTime(18, 30)),      QDateTime(QDate(2004, 3, 1), QTime(0, 0)),
        QDateTime(QDate(2000, 2, 29), QTime(0, 0)),        QDateTime(QDate(2004, 1, 31), QTime(23, 59, 59))};
    // A way of typing a moment, with what it leaves out: day means that no time is typed, minute
    // that no seconds are. The model's value has to lose the same parts.
    struct Form
    {
        const char *format;
        bool day;
        bool minute;
    };
    const Form forms[] = {{"yyyy-MM-dd", true, false},          {"yyyy/M/d", true, false},
                          {"yyyy年M月d日", true, false},        {"M-d-yyyy", true, false},
                          {"yyyy-MM-dd HH:mm:ss", false, false}, {"yyyy/M/d H:mm", false, true},
                          {"yyyy年M月d日 H:mm", false, true}};
    const QStringList categories{QStringLiteral("电器"), QStringLiteral("五金"), QStringLiteral("杂货")};
    const QStringList names{QStringLiteral("电视"), QStringLiteral("电扇"), QStringLiteral("锤子"), QStringLiteral("Tv box"),
                            QStringLiteral("tvb")};
    const QStringList prefixes{QStringLiteral("电"), QStringLiteral("TV"), QStringLiteral("锤"), QStringLiteral("t")};
    const QStringList operators{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
                                QStringLiteral("<"), QStringLiteral("<=")};
    const QString table = QStringLiteral("货品信息表");
    const auto qualified = [&](const char *field) { return table + QLatin1Char('.') + QString::fromUtf8(field); };

    // Fixed starting numbers make each run repeatable; the number is printed so that a failing run
    // can be found again.
    for (const quint32 startNumber : {20261218u, 229u, 31u}) {
        std::cout << "random steps from starting number " << startNumber << std::endl;
        SCOPED_TRACE(::testing::Message() << "start " << startNumber);
        QRandomGenerator random(startNumber);
        const auto pick = [&](const QStringList &from) { return from.at(int(random.bounded(quint32(from.size())))); };
        const auto someRow = [&] {
            // The values in braces are drawn from left to right, so the sequence is the same on
            // each run. Prices are 5 to 15, the upper bound being excluded, and about one row in
            // five has no moment.
            return Row{pick(categories), pick(names), int(random.bounded(5, 16)),
                       random.bounded(5) == 0 ? std::nullopt
                                              : std::optional<QDateTime>(moments.at(int(random.bounded(quint32(moments.size())))))};
        };
        // Table and model are emptied together, so that both start each run with the same nine
        // rows.
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        rows.clear();
        for (int i = 1; i <= 9; ++i) {
            const QString code = QStringLiteral("K%1").arg(i);
            db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 单位) VALUES (?, '个')"), {code});
            store(code, someRow());
        }

        for (int build = 0; build < 15; ++build) {
            SCOPED_TRACE(::testing::Message() << "statement " << build);
            // Another workstation changes a row or two meanwhile.
            for (quint32 n = random.bounded(3); n > 0; --n)
                store(QStringLiteral("K%1").arg(random.bounded(1, 10)), someRow());

            frmQuery w(*ws);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            kv::test::useStatementMode(w, false);
            clickItem(child<QListWidget>(w, "lstTables"), table);

            // The fields to show: none (all of them), or the code and some others.
            auto *shown = child<QListWidget>(w, "lstShowFields");
            // One time in three no field is clicked. Otherwise the code is clicked before the
            // optional fields, because run() recognises the rows by that column.
            if (random.bounded(3) != 0) {
                clickItem(shown, qualified("货品编码"));
                for (const char *other : {"名称", "入库单价", "访问时间"})
                    if (random.bounded(2) == 0)
                        clickItem(shown, qualified(other));
            }

            // The conditions, each chosen, typed and joined.
            QList<QList<Condition>> stretches;
            QStringList typedConditions;
            const int count = int(random.bounded(1, 5));
            for (int i = 0; i < count; ++i) {
                Condition c;
                QString typed;
                switch (random.bounded(4)) {
                case 0:
                    c = {QStringLiteral("类别"), random.bounded(2) ? QStringLiteral("=") : QStringLiteral("<>"), pick(categories)};
                    typed = c.value.toString();
                    break;
                case 1:
                    c = {QStringLiteral("名称"), QStringLiteral("Like"), pick(prefixes)};
                    // The pattern typed ends in the wildcard, while the condition keeps the bare
                    // prefix that holds() compares with.
                    typed = c.value.toString() + QLatin1Char('*');
                    break;
                case 2:
                    c = {QStringLiteral("入库单价"), pick(operators), int(random.bounded(5, 16))};
                    typed = QString::number(c.value.toInt());
                    break;
                default: {
                    const Form &form = forms[random.bounded(quint32(std::size(forms)))];
                    QDateTime at = moments.at(int(random.bounded(quint32(moments.size()))));
                    // The value is cut to what the typed form can say. 2004-02-29 18:30 typed as
                    // 2004/2/29 means midnight, so a row visited at 18:30 meets > but not =.
                    // 2003-12-31 23:59:59 typed with minutes only is compared as 23:59:00.
                    if (form.day)
                        at.setTime(QTime(0, 0));
                    else if (form.minute)
                        at.setTime(QTime(at.time().hour(), at.time().minute()));
                    c = {QStringLiteral("访问时间"), pick(operators), at};
                    typed = at.toString(QString::fromUtf8(form.format));
                    break;
                }
                }
                const bool withAnd = random.bounded(2) == 0;
                ASSERT_NO_FATAL_FAILURE(addCondition(w, table + QLatin1Char('.') + c.field, c.op, typed, withAnd));
                // And opens a new stretch and Or adds to the last one; the first condition opens a
                // stretch whichever button was clicked. So c1, then c2 with And, then c3 with Or
                // is kept as c1 And (c2 Or c3).
                if (stretches.isEmpty() || withAnd)
                    stretches.append(QList<Condition>());
                stretches.last().append(c);
                typedConditions << (withAnd ? QStringLiteral("And ") : QStringLiteral("Or ")) + c.field + c.op + typed;
            }
            SCOPED_TRACE(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText().toStdString());

            // A sort, by the code (which limits well to the first N) or by the price or the moment.
            QString sortField;
            bool descending = false;
            int limit = 0;
            if (random.bounded(3) != 0) {
                // The code is listed twice, which gives it half of the draws, because only a sort
                // by code can go on to test a limit.
                sortField = pick({QStringLiteral("货品编码"), QStringLiteral("货品编码"), QStringLiteral("入库单价"),
                                  QStringLiteral("访问时间")});
                chooseByKeys(child<QComboBox>(w, "cboOrderByField"), table + QLatin1Char('.') + sortField);
                descending = random.bounded(2) == 0;
                QTest::mouseClick(child<QRadioButton>(w, descending ? "optOrder_1" : "optOrder_0"), Qt::LeftButton);
                // A limit of 1 to 5 is set only with this sort. Codes are unique, so the first N
                // rows are certain; with equal prices or moments the statement could rightly
                // return any of the tied rows.
                if (sortField == QStringLiteral("货品编码") && random.bounded(2) == 0) {
                    limit = int(random.bounded(1, 6));
                    auto *top = child<QLineEdit>(w, "txtTopNValue");
                    top->setFocus();
                    QTest::keyClicks(top, QString::number(limit));
                }
            }

            // What the model finds.
            QStringList expected;
            // A row is expected when each stretch has at least one condition that holds. At least
            // one condition was added, so stretches is not empty here. The map delivers the codes
            // in ascending order.
            for (const auto &[code, r] : rows)
                if (std::all_of(stretches.begin(), stretches.end(), [&](const QList<Condition> &s) {
                        return std::any_of(s.begin(), s.end(), [&](const Condition &c) { return c.holds(r); });
                    }))
                    expected << code;
            // The order is reversed before the cut, since the limit counts from the top of the
            // sorted rows: with all nine rows found, a descending sort and a limit of 2, K9 and K8
            // remain, not K2 and K1.
            if (sortField == QStringLiteral("货品编码") && descending)
                std::reverse(expected.begin(), expected.end());
            if (limit > 0 && expected.size() > limit)
                expected = expected.mid(0, limit);

            const std::optional<QStringList> found = run(w);
            ASSERT_TRUE(found.has_value()) << ui.lastMessage().toStdString();
            if (sortField == QStringLiteral("货品编码")) {
                EXPECT_EQ(*found, expected);
            } else {
                // Without a sort by code the order of the codes is open, so they are sorted and
                // compared as a set. The loop below then checks the order by price or moment
                // between neighbours, and does nothing when no sort was chosen.
                QStringList sorted = *found;
                sorted.sort();
                EXPECT_EQ(sorted, expected);
                for (int i = 1; i < found->size() && !sortField.isEmpty(); ++i) {
                    const Row &a = rows[found->at(i - 1)], &b = rows[found->at(i)];
                    // Compares two neighbouring rows as -1, 0 or 1. A missing moment counts as
                    // lower than any other: a without and b with one gives 0 - 1 = -1, which is
                    // right for an ascending sort, and two missing ones are equal.
                    const int k = sortField == QStringLiteral("入库单价")
                                      ? (a.price < b.price ? -1 : a.price > b.price)
                                      : (!a.visited || !b.visited ? int(a.visited.has_value()) - int(b.visited.has_value())
                                                                  : (*a.visited < *b.visited ? -1 : *a.visited > *b.visited));
                    EXPECT_TRUE(k == 0 || k == (descending ? 1 : -1))
                        << found->at(i - 1).toStdString() << " before " << found->at(i).toStdString();
                }
            }
            // A run must leave no temporary view behind on this connection, whatever conditions,
            // sort or limit the statement had.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'view'")).toInt(), 0);
            // Failed EXPECT checks and ASSERT failures inside helpers do not end the test by
            // themselves. Stopping here keeps the first failing statement from being buried under
            // those that follow.
            if (HasFatalFailure() || HasNonfatalFailure())
                return;
        }
    }
}

// In direct-SQL mode each condition chosen and joined goes into the typed statement before its
// ORDER BY, the new condition first and the statement's earlier condition kept whole in parentheses
// of its own: after c1, c2 joined with Or and c3 with And the statement finds c3 And (c2 Or (c1)).
TEST_F(QueryBuilderRandomSteps, ConditionsJoinedIntoATypedStatementFindTheModelsRows)
{
    const QList<QDateTime> moments{
        QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2004, 1, 1), QTime(0, 0)),
        QDateTime(QDate(2004, 2, 28), QTime(23, 59, 59)),  QDateTime(QDate(2004, 2, 29), QTime(0, 0)),
        QDateTime(QDate(2004, 3, 1), QTime(0, 0)),         QDateTime(QDate(2000, 2, 29), QTime(0, 0))};
    const QStringList categories{QStringLiteral("电器"), QStringLiteral("五金"), QStringLiteral("杂货")};
    const QStringList operators{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
                                QStringLiteral("<"), QStringLiteral("<=")};
    const QString table = QStringLiteral("货品信息表");
    // The statement selects neither 类别 nor 入库单价, although conditions on both may be joined to it,
    // so the conditions have to work on fields that are not shown.
    const QString typedStatement = QStringLiteral("SELECT 货品编码, 访问时间 FROM 货品信息表 ORDER BY 货品编码 DESC;");

    for (const quint32 startNumber : {20261218u, 1231u}) {
        std::cout << "random steps from starting number " << startNumber << std::endl;
        SCOPED_TRACE(::testing::Message() << "start " << startNumber);
        QRandomGenerator random(startNumber);
        const auto pick = [&](const QStringList &from) { return from.at(int(random.bounded(quint32(from.size())))); };
        const auto someRow = [&] {
            // The name is the same in all rows because no condition in this test looks at it.
            return Row{pick(categories), QStringLiteral("货"), int(random.bounded(5, 16)),
                       random.bounded(5) == 0 ? std::nullopt
                                              : std::optional<QDateTime>(moments.at(int(random.bounded(quint32(moments.size())))))};
        };
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        rows.clear();
        for (int i = 1; i <= 9; ++i) {
            const QString code = QStringLiteral("K%1").arg(i);
            db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 单位) VALUES (?, '个')"), {code});
            store(code, someRow());
        }
        for (int build = 0; build < 10; ++build) {
            SCOPED_TRACE(::testing::Message() << "statement " << build);
            store(QStringLiteral("K%1").arg(random.bounded(1, 10)), someRow());
            frmQuery w(*ws);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            clickItem(child<QListWidget>(w, "lstTables"), table);
            kv::test::useStatementMode(w, true);
            auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
            criteria->setFocus();
            // Whatever text the box holds is selected and deleted first, so that the typed
            // statement stands there alone.
            QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(criteria, Qt::Key_Delete);
            kv::test::typeText(criteria, typedStatement);

            // The model's condition, built as the statement grows: new Join (old).
            std::function<bool(const Row &)> holds;
            const int count = int(random.bounded(1, 5));
            for (int i = 0; i < count; ++i) {
                Condition c;
                QString typed;
                switch (random.bounded(3)) {
                case 0:
                    c = {QStringLiteral("类别"), random.bounded(2) ? QStringLiteral("=") : QStringLiteral("<>"), pick(categories)};
                    typed = c.value.toString();
                    break;
                case 1:
                    c = {QStringLiteral("入库单价"), pick(operators), int(random.bounded(5, 16))};
                    typed = QString::number(c.value.toInt());
                    break;
                default: {
                    const QDateTime at = moments.at(int(random.bounded(quint32(moments.size()))));
                    c = {QStringLiteral("访问时间"), pick(operators), at};
                    // Date and time are typed in full here, so the model's value needs no cutting.
                    typed = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                }
                }
                const bool withAnd = random.bounded(2) == 0;
                ASSERT_NO_FATAL_FAILURE(addCondition(w, table + QLatin1Char('.') + c.field, c.op, typed, withAnd));
                // The typed statement has no condition yet, so the first one stands alone and its
                // And or Or has no effect on the model.
                if (!holds) {
                    holds = [c](const Row &r) { return c.holds(r); };
                } else {
                    const std::function<bool(const Row &)> old = holds;
                    // The earlier function is captured as a copy; a lambda that called holds
                    // itself would call itself without end. The nesting differs from the builder's
                    // stretches: 类别 = 五金, then 入库单价 > 10 with And, then 入库单价 = 5 with Or finds a
                    // row of 电器 at 5 here, while in the other mode the first condition would still
                    // exclude it.
                    holds = [c, old, withAnd](const Row &r) { return withAnd ? c.holds(r) && old(r) : c.holds(r) || old(r); };
                }
            }
            SCOPED_TRACE(criteria->toPlainText().toStdString());
            QStringList expected;
            for (const auto &[code, r] : rows)
                if (holds(r))
                    expected.prepend(code);   // ORDER BY 货品编码 DESC
            const std::optional<QStringList> found = run(w);
            ASSERT_TRUE(found.has_value()) << ui.lastMessage().toStdString();
            // The order is compared as well, which is possible because the statement sorts by the
            // unique code; joining conditions must therefore leave its ORDER BY working.
            EXPECT_EQ(*found, expected);
            // Done before the failure check, so that the mode is switched back even when the rows
            // did not match and the test ends there.
            kv::test::useStatementMode(w, false);
            if (HasFatalFailure() || HasNonfatalFailure())
                return;
        }
    }
}
