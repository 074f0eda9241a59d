// Text as users really put it into the query windows: pasted from a spreadsheet or a chat (tabs,
// line breaks), typed through an input method (full-width spaces, characters
// outside the basic plane). Each reaches the statement as the same words a blank-typed text gives.
#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/QueryText.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "platform/ui/DataGrid.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"
#include "QueryListPicks.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

class QueryTypedTextTest : public kv::test::QueryFixture
{
protected:
    template<class T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    void click(QWidget &w, const char *name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    void selectSource(frmQuery &w, const QString &name)
    {
        auto *list = child<QListWidget>(w, "lstTables");
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    // Types as the user does: ASCII from the keyboard, a run of other characters as the input method
    // commits it (a character outside the basic plane whole).
    static void typeRuns(QWidget *target, const QString &text)
    {
        QString run;
        const auto commit = [&] {
            if (run.isEmpty())
                return;
            QInputMethodEvent event;
            event.setCommitString(run);
            QApplication::sendEvent(target, &event);
            run.clear();
        };
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                commit();
                QTest::keyClicks(target, QString(c));
            } else {
                run += c;
            }
        }
        commit();
    }
    // Puts a text into the condition box as the user does: ASCII from the keyboard, a run of other
    // characters as the input method commits it (a character outside the basic plane whole), and a
    // text holding tabs or line breaks pasted with Ctrl+V, as it comes from a spreadsheet.
    void enter(QPlainTextEdit *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        const bool pasted = std::any_of(text.begin(), text.end(), [](QChar c) {
            return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
        });
        if (pasted) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(box->toPlainText(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            return;
        }
        typeRuns(box, text);
        ASSERT_EQ(box->toPlainText(), text);
    }
    // Clicks 运行 (the question answered Yes); the names the result window shows, in its order, and
    // its caption. Nothing when no result window showed.
    struct Shown
    {
        bool shown = false;
        QStringList names;
        QString caption;
    };
    Shown run(frmQuery &w, bool asked = true)
    {
        Shown seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<frmDataGrid *>(top); g && g->isVisible()) {
                    poll.stop();
                    seen.shown = true;
                    seen.caption = g->windowTitle();
                    DataGrid *grid = g->grid();
                    for (int c = 0; c < grid->columnCount(); ++c)
                        if (grid->columnField(c) == QStringLiteral("名称"))
                            for (int r = 0; r < grid->model()->rowCount(); ++r)
                                seen.names << grid->model()->index(r, c).data().toString();
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        poll.start(20);
        if (asked)
            ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        click(w, "cmdRunQuery");
        return seen;
    }
};

} // namespace

// The condition parts into groups at every And that stands between two conditions, whatever white
// space stands before it: "(五金 Or 电视) And 台" finds the television alone. Read without the groups,
// the database would take it as "五金 Or (电视 And 台)" and show the hammer and the pliers as well.
TEST_F(QueryTypedTextTest, AnAndBehindAnyWhiteSpacePartsTheCondition)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kv::test::useStatementMode(w, false);
    selectSource(w, QStringLiteral("货品信息表"));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    struct Case { const char *how; QString before, after; };
    const Case cases[] = {
        {"blank", QStringLiteral(" "), QStringLiteral(" ")},
        {"tab pasted", QStringLiteral("\t"), QStringLiteral(" ")},
        {"tab on both sides", QStringLiteral("\t"), QStringLiteral("\t")},
        {"line break pasted", QStringLiteral("\r\n"), QStringLiteral(" ")},
        {"full-width space", QString(QChar(0x3000)), QString(QChar(0x3000))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        enter(criteria, QStringLiteral("货品信息表.类别 = '五金' Or 货品信息表.名称 = '电视'") + c.before + QStringLiteral("And")
                            + c.after + QStringLiteral("货品信息表.单位 = '台'"));
        ui.clear();
        const Shown seen = run(w);
        ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
        EXPECT_EQ(seen.names, QStringList{QStringLiteral("电视")});
    }
    // A white space inside a quoted value is the value's own, and an And in it no And of the condition.
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('B1', '工具', ?, '台')"),
              {QStringLiteral("电钻") + QChar(0x3000) + QStringLiteral("And") + QChar(0x3000) + QStringLiteral("锯")});
    enter(criteria, QStringLiteral("货品信息表.名称 = '电钻") + QChar(0x3000) + QStringLiteral("And") + QChar(0x3000)
                        + QStringLiteral("锯' Or 货品信息表.名称 = '冰箱'"));
    const Shown seen = run(w);
    ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
    EXPECT_EQ(seen.names, (QStringList{QStringLiteral("冰箱"), QStringLiteral("电钻") + QChar(0x3000) + QStringLiteral("And")
                                                                 + QChar(0x3000) + QStringLiteral("锯")}));
}

// A condition box holding white space alone (Enter pressed in it, an empty cell pasted, a space of
// the input method) holds no condition: in builder mode every row is shown, in direct-SQL mode the
// statement is missing and the user is told so; neither reaches the database as a broken statement.
TEST_F(QueryTypedTextTest, WhiteSpaceAloneIsNoCondition)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    const QString blanks[] = {QStringLiteral("\n"), QStringLiteral("\t"), QString(QChar(0x3000)), QStringLiteral(" \r\n \t")};
    for (const QString &typed : blanks) {
        SCOPED_TRACE(typed.toUtf8().toPercentEncoding().toStdString());
        kv::test::useStatementMode(w, false);
        selectSource(w, QStringLiteral("货品信息表"));
        enter(criteria, typed);
        ui.clear();
        const Shown all = run(w);
        EXPECT_TRUE(all.shown) << ui.lastMessage().toStdString();
        EXPECT_EQ(all.names.size(), 4);
        EXPECT_EQ(all.caption, QStringLiteral("SELECT 货品信息表.* FROM 货品信息表;"));

        kv::test::useStatementMode(w, true);
        enter(criteria, typed);
        ui.clear();
        const Shown none = run(w, false);
        EXPECT_FALSE(none.shown);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.first().text, QStringLiteral("直接SQL方式,表达式不能为空!"));
        EXPECT_EQ(ui.messages.size(), 1);
    }
}

// The result window is captioned with the statement while it is at most 50 characters long, and with
// "SQL 语句" beyond. A character outside the basic plane (𠮷, an emoji) is one character, as the user
// counts it: a statement of 50 of them keeps its caption. The statement finds the goods whose names
// hold such characters, and the grid shows them whole.
TEST_F(QueryTypedTextTest, TheCaptionCountsCharactersOutsideTheBasicPlaneAsOne)
{
    const QString yoshi = QString::fromUtf8("𠮷");
    const QString noodles = QString::fromUtf8("🍜");
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('B1', '食品', ?, '碗')"),
              {yoshi + QStringLiteral("野家") + noodles});
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    kv::test::useStatementMode(w, true);
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    // 34 characters before the value, 2 after it (the closing quote and the ";" the window adds)
    const QString head = QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 名称 <> '");
    ASSERT_EQ(head.size(), 34);
    const QStringList everyName{QStringLiteral("电视"), QStringLiteral("锤子"), QStringLiteral("冰箱"), QStringLiteral("钳子"),
                                yoshi + QStringLiteral("野家") + noodles};
    struct Case { QString value; bool whole; };
    const Case cases[] = {
        {yoshi.repeated(14), true},
        {yoshi.repeated(15), false},
        {noodles.repeated(13) + QStringLiteral("x"), true},
        {noodles.repeated(14) + QStringLiteral("x"), false},
        {QString(QChar(0x5B57)).repeated(14), true},
        {QString(QChar(0x5B57)).repeated(15), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        enter(criteria, head + c.value + QLatin1Char('\''));
        const Shown seen = run(w);
        ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
        EXPECT_EQ(seen.caption, c.whole ? head + c.value + QStringLiteral("';") : QStringLiteral("SQL 语句"));
        QStringList names = seen.names;
        names.sort();
        QStringList expected = everyName;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
    enter(criteria, QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 名称 = '") + yoshi + QStringLiteral("野家") + noodles + QLatin1Char('\''));
    const Shown one = run(w);
    ASSERT_TRUE(one.shown) << ui.lastMessage().toStdString();
    EXPECT_EQ(one.names, QStringList{yoshi + QStringLiteral("野家") + noodles});
}

// Goods whose names differ from others only by white space at their ends, as imports and pastes leave
// them (a full-width space, a tab), or hold a line break. Each is its own record.
TEST_F(QueryTypedTextTest, AValuePickedInTheFilterFindsItsOwnRowsWhateverWhiteSpaceItEndsIn)
{
    const QString ideographic(QChar(0x3000));
    const QStringList padded{QStringLiteral("电视") + ideographic, ideographic + QStringLiteral("冰箱"),
                             QStringLiteral("锤子\t"), QStringLiteral("冰柜\n二号")};
    int n = 0;
    for (const QString &name : padded)
        db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, '杂货', ?, '个')"),
                  {QStringLiteral("C%1").arg(++n), name});
    const QString goods = QStringLiteral("SELECT ID, 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码;");
    provideFilterServices(*ws);
    // every name, each picked from the listed values
    QStringList all{QStringLiteral("电视"), QStringLiteral("锤子"), QStringLiteral("冰箱"), QStringLiteral("钳子")};
    all += padded;
    for (const QString &name : all) {
        SCOPED_TRACE(QString(name).replace(ideographic, QStringLiteral("<U+3000>")).replace(QLatin1Char('\t'), QStringLiteral("<TAB>"))
                         .replace(QLatin1Char('\n'), QStringLiteral("<LF>")).toStdString());
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        auto w = PrepareQueryWindow(*ws, goods, QStringLiteral("货品"), false, false);
        ASSERT_TRUE(w);
        w->show();
        QString built;
        kv::test::whenModal<frmFilter>([&](frmFilter &f) {
            kv::test::pickInList(f.findChild<QComboBox *>(QStringLiteral("cboField")), QStringLiteral("名称"));
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
            kv::test::pickInList(f.findChild<QComboBox *>(QStringLiteral("cboValue")), name);
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            built = f.sFiltExpress;
            if (f.isVisible())
                QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
        EXPECT_EQ(built, QStringLiteral("[名称] = '") + name + QLatin1Char('\''));
        DataGrid *grid = w->grid();
        QStringList shown;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == QStringLiteral("名称"))
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    shown << grid->model()->index(r, c).data().toString();
        EXPECT_EQ(shown, QStringList{name});
        w->close();
    }
}

// A statement pasted with a note on one of its lines ("-- 只要电器") keeps the lines after the note:
// the note ends where its line ends, also once the window has joined the lines into one. Run on, it
// would swallow the condition below it, show every row, and change or delete every row of the table.
TEST_F(QueryTypedTextTest, ANoteOnOneLineOfAStatementEndsWithItsLine)
{
    ws->users->CurrentUser = ws->users->newAccount();
    ws->users->CurrentUser->setID(13);
    ws->users->CurrentUser->Load(true, false, 0);
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    kv::test::useStatementMode(w, true);
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    struct Case { QString typed; QStringList names; };
    const Case cases[] = {
        {QStringLiteral("SELECT 名称 FROM 货品信息表 -- 只要电器\r\nWHERE 类别 = '电器'\r\nORDER BY 名称"),
         {QStringLiteral("冰箱"), QStringLiteral("电视")}},
        {QStringLiteral("SELECT 名称 FROM 货品信息表\n-- 五金不要\nWHERE 类别 <> '五金' -- it's\nORDER BY 名称 DESC"),
         {QStringLiteral("电视"), QStringLiteral("冰箱")}},
        {QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 名称 = '--' -- 没有\nOR 单位 = '把'\nORDER BY 名称"),
         {QStringLiteral("锤子"), QStringLiteral("钳子")}},
        {QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 单位 = '台' ORDER BY 名称 -- 按名称"), {QStringLiteral("冰箱"), QStringLiteral("电视")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        enter(criteria, c.typed);
        ui.clear();
        const Shown seen = run(w);
        ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
        EXPECT_EQ(seen.names, c.names);
    }
    // a condition built in builder mode with a note on one line, or one between /* and */ holding a
    // quote and an And of its own: the groups stay those of the condition's And
    kv::test::useStatementMode(w, false);
    selectSource(w, QStringLiteral("货品信息表"));
    const Case conditions[] = {
        {QStringLiteral("货品信息表.类别 = '电器' -- it's (家电) and more\nOr 货品信息表.类别 = '五金' And 货品信息表.单位 = '台'"),
         {QStringLiteral("电视"), QStringLiteral("冰箱")}},
        {QStringLiteral("货品信息表.单位 = '把' -- 按把"), {QStringLiteral("锤子"), QStringLiteral("钳子")}},
        {QStringLiteral("货品信息表.类别 = '五金' /* it's And */ Or 货品信息表.名称 = '电视' And 货品信息表.单位 = '台'"),
         {QStringLiteral("电视")}},
    };
    for (const Case &c : conditions) {
        SCOPED_TRACE(c.typed.toStdString());
        enter(criteria, c.typed);
        const Shown seen = run(w);
        ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
        QStringList found = seen.names, wanted = c.names;   // the builder's statement sets no order
        found.sort();
        wanted.sort();
        EXPECT_EQ(found, wanted);
    }
    kv::test::useStatementMode(w, true);
    // a change: only the rows its condition names
    enter(criteria, QStringLiteral("DELETE FROM 货品信息表 -- 清除五金\nWHERE 类别 = '五金'"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    click(w, "cmdRunQuery");
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("查询已执行,受影响的记录数: 2"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(名称) FROM (SELECT 名称 FROM 货品信息表 ORDER BY 货品编码)")).toString(),
              QStringLiteral("电视,冰箱"));
    kv::test::useStatementMode(w, false);
}

// A line break inside a quoted value is part of the value: a model number kept on two lines is found
// by its value picked from the list or typed, and one written by a statement is stored as typed.
// Joined into a blank like the statement's own lines, the value would find no row and write another.
TEST_F(QueryTypedTextTest, ALineBreakInsideAQuotedValueIsTheValuesOwn)
{
    ws->users->CurrentUser = ws->users->newAccount();
    ws->users->CurrentUser->setID(13);
    ws->users->CurrentUser->Load(true, false, 0);
    const QString twoLines = QStringLiteral("KF-25\nB");
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('A5', '电器', '空调', ?, '台')"), {twoLines});
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('A6', '电器', '风扇', 'KF-25 B', '台')"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kv::test::useStatementMode(w, false);
    selectSource(w, QStringLiteral("货品信息表"));
    kv::test::pickInList(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.型号"));
    click(w, "cmdGetValues");
    kv::test::pickInList(child<QComboBox>(w, "cboValue"), twoLines);
    click(w, "cmdAnd");
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    EXPECT_EQ(criteria->toPlainText(), QStringLiteral("货品信息表.型号 = 'KF-25\nB'"));
    const Shown picked = run(w);
    ASSERT_TRUE(picked.shown) << ui.lastMessage().toStdString();
    EXPECT_EQ(picked.names, QStringList{QStringLiteral("空调")});

    kv::test::useStatementMode(w, true);
    enter(criteria, QStringLiteral("SELECT 名称 FROM 货品信息表\r\nWHERE 型号 = 'KF-25\r\nB'\r\nOR 型号 = 'KF-25 B'\r\nORDER BY 名称"));
    const Shown typed = run(w);
    ASSERT_TRUE(typed.shown) << ui.lastMessage().toStdString();
    EXPECT_EQ(typed.names, (QStringList{QStringLiteral("风扇"), QStringLiteral("空调")}));

    enter(criteria, QStringLiteral("UPDATE 货品信息表\nSET 型号 = 'L1\nL2'\nWHERE 货品编码 = 'A1'"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    click(w, "cmdRunQuery");
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("查询已执行,受影响的记录数: 1"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 型号 FROM 货品信息表 WHERE 货品编码 = 'A1'")).toString(), QStringLiteral("L1\nL2"));
    kv::test::useStatementMode(w, false);
}

// A full-width space typed after a value through the input method: a text keeps it (it is part of the
// text), a number or a date lets it go as it lets a blank go, and is taken as typed before it.
TEST_F(QueryTypedTextTest, AFullWidthSpaceAfterANumberOrADateIsLetGo)
{
    const QString ideographic(QChar(0x3000));
    struct Case { const char *field; QString typed; QString condition; };
    const Case cases[] = {
        {"入库单价", QStringLiteral("10") + ideographic, QStringLiteral("[入库单价] = 10")},
        {"入库单价", ideographic + QStringLiteral("10 ") + ideographic, QStringLiteral("[入库单价] = 10")},
        {"访问时间", QStringLiteral("2003-12-01") + ideographic, QStringLiteral("[访问时间] = #12-01-2003 00:00:00#")},
        {"名称", QStringLiteral("电视") + ideographic, QStringLiteral("[名称] = '电视") + ideographic + QLatin1Char('\'')},
        {"名称", QStringLiteral(" 电视 "), QStringLiteral("[名称] = '电视'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        frmFilter f(*ws);
        f.ShowInfo(QStringLiteral("SELECT ID, 货品编码, 名称, 入库单价, 访问时间 FROM 货品信息表;"), QStringLiteral("综合查询数据表"), 0);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        kv::test::pickInList(f.findChild<QComboBox *>(QStringLiteral("cboField")), QString::fromUtf8(c.field));
        QLineEdit *edit = f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit();
        edit->setFocus();
        typeRuns(edit, c.typed);
        ASSERT_EQ(edit->text(), c.typed);
        ui.clear();
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(f.sFiltExpress, c.condition);
    }
}

// In the query builder a date typed with a full-width space after it is the date; a text keeps it.
TEST_F(QueryTypedTextTest, TheBuilderTakesADateTypedWithAFullWidthSpaceAfterIt)
{
    const QString ideographic(QChar(0x3000));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kv::test::useStatementMode(w, false);
    selectSource(w, QStringLiteral("货品信息表"));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    struct Case { const char *field; QString typed; QString condition; };
    const Case cases[] = {
        {"访问时间", QStringLiteral("2003-12-01") + ideographic, QStringLiteral("货品信息表.访问时间 = #12-01-2003 00:00:00#")},
        {"名称", QStringLiteral("电视") + ideographic, QStringLiteral("货品信息表.名称 = '电视") + ideographic + QLatin1Char('\'')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        criteria->clear();
        kv::test::pickInList(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.") + QString::fromUtf8(c.field));
        QLineEdit *edit = child<QComboBox>(w, "cboValue")->lineEdit();
        edit->setFocus();
        edit->clear();
        typeRuns(edit, c.typed);
        ASSERT_EQ(edit->text(), c.typed);
        ui.clear();
        click(w, "cmdAnd");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(criteria->toPlainText(), c.condition);
    }
}

// A query saved under a name typed through the input method, with characters outside the basic plane
// and a full-width space in it, is listed under that name in a new window, offers its fields, lists the
// values of a field holding such characters in pinyin order, takes a condition on one and finds its
// row, and leaves no temporary view behind.
TEST_F(QueryTypedTextTest, AQueryNamedWithCharactersOutsideTheBasicPlaneIsChosenAndRunAgain)
{
    const QString yoshi = QString::fromUtf8("𠮷");
    const QString name = yoshi + QStringLiteral("野家") + QChar(0x3000) + QString::fromUtf8("🍜报表");
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('B1', '食品', ?, '碗')"),
              {yoshi + QStringLiteral("野家牛丼")});
    {
        frmQuery w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        kv::test::useStatementMode(w, true);
        enter(child<QPlainTextEdit>(w, "txtCriteria"), QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 WHERE 单位 <> '把'"));
        ui.answerInput(name);
        click(w, "cmdSaveQDF");
        ASSERT_TRUE(db().viewExists(name)) << ui.lastMessage().toStdString();
        kv::test::useStatementMode(w, false);
    }
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, name);
    auto *fields = child<QComboBox>(w, "cboField");
    const QString field = QLatin1Char('[') + name + QStringLiteral("].名称");
    ASSERT_GE(fields->findText(field), 0) << fields->itemText(0).toStdString();
    kv::test::pickInList(fields, field);
    click(w, "cmdGetValues");
    auto *values = child<QComboBox>(w, "cboValue");
    QStringList listed;
    for (int i = 0; i < values->count(); ++i)
        listed << values->itemText(i);
    // pinyin order, the name beginning with 𠮷 (jí) among them
    EXPECT_EQ(listed, (QStringList{QStringLiteral("冰箱"), QStringLiteral("电视"), yoshi + QStringLiteral("野家牛丼")}));
    kv::test::pickInList(values, yoshi + QStringLiteral("野家牛丼"));
    click(w, "cmdAnd");
    const Shown seen = run(w);
    ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
    EXPECT_EQ(seen.names, QStringList{yoshi + QStringLiteral("野家牛丼")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")).toInt(), 0);
}

// A statement whose last line is a note ("-- 全部货品") is sorted and filtered in its result window
// like any other: the sort and the condition are added after the note's line, not into the note,
// where they would silently change nothing.
TEST_F(QueryTypedTextTest, ASortOrFilterAddedToAStatementEndingInANoteTakesEffect)
{
    provideFilterServices(*ws);
    struct Case { const char *typed; };
    const Case cases[] = {
        {"SELECT 货品编码, 名称 FROM 货品信息表 -- 全部货品"},
        {"SELECT 货品编码, 名称 FROM 货品信息表 WHERE 单位 <> '碗' -- 全部货品"},
        {"SELECT 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码 -- 按编码"},
        {"SELECT TOP 10 货品编码, 名称 FROM 货品信息表 -- 前十"},
        {"SELECT 货品编码, 名称 FROM 货品信息表 GROUP BY 货品编码, 名称 -- 分组"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        frmQuery q(*ws);
        q.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&q));
        kv::test::useStatementMode(q, true);
        enter(child<QPlainTextEdit>(q, "txtCriteria"), QString::fromUtf8(c.typed));
        QStringList sorted, filtered;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<frmDataGrid *>(top); g && g->isVisible()) {
                    poll.stop();
                    const auto names = [g] {
                        QStringList out;
                        for (int c = 0; c < g->grid()->columnCount(); ++c)
                            if (g->grid()->columnField(c) == QStringLiteral("名称"))
                                for (int r = 0; r < g->grid()->model()->rowCount(); ++r)
                                    out << g->grid()->model()->index(r, c).data().toString();
                        return out;
                    };
                    ui.answerInput(QStringLiteral("名称 DESC"));
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdSort")), Qt::LeftButton);
                    sorted = names();
                    // the field first listed (货品编码) and the operator first listed (=), as the window opens
                    kv::test::whenModal<frmFilter>([](frmFilter &f) {
                        typeRuns(f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit(), QStringLiteral("A3"));
                        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
                    });
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
                    filtered = names();
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        poll.start(20);
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        click(q, "cmdRunQuery");
        // 钳子 (qián), 电视 (diàn), 锤子 (chuí), 冰箱 (bīng)
        EXPECT_EQ(sorted, (QStringList{QStringLiteral("钳子"), QStringLiteral("电视"), QStringLiteral("锤子"), QStringLiteral("冰箱")}))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(filtered, QStringList{QStringLiteral("冰箱")})
            << ui.lastMessage().toStdString();
        kv::test::useStatementMode(q, false);
    }
}

// Numbers, dates and yes/no words typed in full-width forms, as an input method in full-width mode
// gives them, are read as the same in half-width ones; a text keeps its full-width forms, and what
// reads as no value of its type is still refused.
TEST(QueryTypedTextLiterals, FullWidthNumbersDatesAndYesNoAreRead)
{
    struct Case { FieldType type; const char *typed; const char *literal; };
    const Case cases[] = {
        {FieldType::Double, "１０", "10"},
        {FieldType::Double, "－３．５", "-3.5"},
        {FieldType::Currency, "１２３４．５６", "1234.56"},
        {FieldType::Long, "１０　", "10"},
        {FieldType::Date, "２００３－１２－０１", "#12-01-2003 00:00:00#"},
        {FieldType::Date, "２００３／１２／０１　０８：３０", "#12-01-2003 08:30:00#"},
        {FieldType::Boolean, "Ｔｒｕｅ", "True"},
        {FieldType::Text, "ＡＢＣ１２３", "'ＡＢＣ１２３'"},
        {FieldType::Double, "１０　ＯＲ　１＝１", ""},
        {FieldType::Double, "１，０００", ""},
        {FieldType::Date, "２００３－１３－０１", ""},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(FilterLiteral(c.type, QString::fromUtf8(c.typed), &error), QString::fromUtf8(c.literal)) << c.typed;
        EXPECT_EQ(error.isEmpty(), *c.literal != 0) << c.typed;
        if (!error.isEmpty()) {
            EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.typed))) << "the refusal names the value as typed";
        }
    }
}

// A price typed as １０ in the query builder and in the data filter is ten: the condition finds the
// goods priced 10, where taken as typed the database would look for a column named １０.
TEST_F(QueryTypedTextTest, APriceTypedInFullWidthDigitsIsReadAsTheNumber)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kv::test::useStatementMode(w, false);
    selectSource(w, QStringLiteral("货品信息表"));
    kv::test::pickInList(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.入库单价"));
    QLineEdit *edit = child<QComboBox>(w, "cboValue")->lineEdit();
    edit->setFocus();
    typeRuns(edit, QStringLiteral("１０"));
    click(w, "cmdAnd");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(), QStringLiteral("货品信息表.入库单价 = 10"));
    const Shown seen = run(w);
    ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
    EXPECT_EQ(seen.names.size(), 4);

    frmFilter f(*ws);
    f.ShowInfo(QStringLiteral("SELECT ID, 货品编码, 名称, 入库单价 FROM 货品信息表;"), QStringLiteral("综合查询数据表"), 0);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    kv::test::pickInList(f.findChild<QComboBox *>(QStringLiteral("cboField")), QStringLiteral("入库单价"));
    QLineEdit *value = f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit();
    value->setFocus();
    typeRuns(value, QStringLiteral("１０"));
    ui.clear();
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(f.sFiltExpress, QStringLiteral("[入库单价] = 10"));
}

// A value listed from the rows that is nothing but a full-width space (a model number an import left
// so) is a value: picked, it lets And be pressed and its condition finds its own row. Blanks alone
// are no value.
TEST_F(QueryTypedTextTest, AValueOfAFullWidthSpaceAloneIsAValue)
{
    const QString ideographic(QChar(0x3000));
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('A5', '电器', '空调', ?, '台')"), {ideographic});
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kv::test::useStatementMode(w, false);
    selectSource(w, QStringLiteral("货品信息表"));
    kv::test::pickInList(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.型号"));
    click(w, "cmdGetValues");
    QLineEdit *edit = child<QComboBox>(w, "cboValue")->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("  "));
    EXPECT_FALSE(child<QPushButton>(w, "cmdAnd")->isEnabled()) << "blanks alone";
    kv::test::pickInList(child<QComboBox>(w, "cboValue"), ideographic);
    ASSERT_TRUE(child<QPushButton>(w, "cmdAnd")->isEnabled());
    click(w, "cmdAnd");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(), QStringLiteral("货品信息表.型号 = '") + ideographic + QLatin1Char('\''));
    const Shown seen = run(w);
    ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
    EXPECT_EQ(seen.names, QStringList{QStringLiteral("空调")});
}

// The number of first rows typed in full-width digits is the same number; anything else in full-width
// forms is still refused, and never becomes part of the statement.
TEST(QueryTypedTextLiterals, TheNumberOfFirstRowsTypedInFullWidthDigits)
{
    struct Case { const char *top; bool percent; const char *sql; };
    const Case cases[] = {
        {"１０", false, "SELECT TOP 10 t.a FROM t;"},
        {"１２．５", true, "SELECT TOP 12.5 PERCENT t.a FROM t;"},
        {"　５　", false, "SELECT TOP 5 t.a FROM t;"},
        {"１０；ＤＥＬＥＴＥ　ＦＲＯＭ　ｔ", false, nullptr},
        {"－３", false, nullptr},
        {"１．５", false, nullptr},
    };
    for (const Case &c : cases) {
        QueryForm f;
        f.tables = {QStringLiteral("t")};
        f.listedFields = {QStringLiteral("t.a")};
        f.selectedFields = {QStringLiteral("t.a")};
        f.topN = QString::fromUtf8(c.top);
        f.topPercent = c.percent;
        const BuiltSql built = BuildSQL(f);
        EXPECT_EQ(built.sql, c.sql ? QString::fromUtf8(c.sql) : QString()) << c.top;
        EXPECT_EQ(built.error.isEmpty(), c.sql != nullptr) << c.top;
    }
}

// "Is" with Null or Not Null typed in full-width forms, or followed by a full-width space, tests for
// the empty value as the half-width words do: quoted as a text, the word would be compared with and
// the statement refused.
TEST_F(QueryTypedTextTest, NullTypedInFullWidthFormsIsTheEmptyValue)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('M1', '电器', '空调', 'KF-25', '台')"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kv::test::useStatementMode(w, false);
    selectSource(w, QStringLiteral("货品信息表"));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    struct Case { QString typed; const char *condition; QStringList names; };
    const Case cases[] = {
        {QStringLiteral("Ｎｕｌｌ"), "货品信息表.型号 Is Null", {QStringLiteral("冰箱"), QStringLiteral("电视"), QStringLiteral("锤子"), QStringLiteral("钳子")}},
        {QStringLiteral("Null") + QChar(0x3000), "货品信息表.型号 Is Null", {QStringLiteral("冰箱"), QStringLiteral("电视"), QStringLiteral("锤子"), QStringLiteral("钳子")}},
        {QStringLiteral("ｎｏｔ") + QChar(0x3000) + QStringLiteral("ｎｕｌｌ"), "货品信息表.型号 Is not null", {QStringLiteral("空调")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        criteria->clear();
        kv::test::pickInList(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.型号"));
        kv::test::pickInList(child<QComboBox>(w, "cboOperator"), QStringLiteral("Is"));
        QLineEdit *edit = child<QComboBox>(w, "cboValue")->lineEdit();
        edit->setFocus();
        edit->clear();
        typeRuns(edit, c.typed);
        click(w, "cmdAnd");
        EXPECT_EQ(criteria->toPlainText(), QString::fromUtf8(c.condition));
        const Shown seen = run(w);
        ASSERT_TRUE(seen.shown) << ui.lastMessage().toStdString();
        QStringList found = seen.names, wanted = c.names;
        found.sort();
        wanted.sort();
        EXPECT_EQ(found, wanted);
    }
}
