// The refusals of the query window reached as a user reaches them: each shows its one message when
// 运行, 显示 or 保存查询 is clicked, asks nothing after it, runs and saves nothing, and leaves what the
// user typed for correction; the case just beside it goes through.
#include "QueryFixture.h"
#include "QueryListPicks.h"

#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "support/ui/Typing.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kv::test {
namespace {

// Every input goes through simulated mouse and key events on named child widgets, so the windows'
// own handlers do the checking. The tests read back three things: the messages recorded in ui, the
// text left in the boxes and the database.
class QueryRefusals : public QueryFixture
{
protected:
    // The lookup is by object name and type together, and findChild gives null if either does not
    // match. Callers use the result unchecked, so renaming a widget in a window breaks these tests
    // at the first use.
    template<class T> static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    static void selectSource(frmQuery &w, const QString &name)
    {
        // Exactly one entry may carry the name. A failed ASSERT leaves only this helper, not the
        // calling test. The click goes to the viewport because item rectangles are measured in its
        // coordinates.
        auto *list = child<QListWidget>(w, "lstTables");
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    static void typeOver(QWidget *box, const QString &text)
    {
        box->setFocus();
        // Selecting all and deleting before typing means an empty text leaves the box empty, where
        // typing alone would keep the old content. The same keys work for one-line and multi-line
        // boxes.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }
    static void choose(QComboBox *c, const QString &text)
    {
        pickInList(c, text);
    }
    // Whether the box has the focus and holds the text, all of it chosen, so that typing replaces it.
    static ::testing::AssertionResult chosenForCorrection(QWidget *box, const QString &text)
    {
        // The box must be a line edit, an editable combo box or a plain text edit, since whatever
        // yields no line is read as plain text. A combo box is judged by its inner line edit.
        auto *line = qobject_cast<QLineEdit *>(box);
        if (auto *combo = qobject_cast<QComboBox *>(box))
            line = combo->lineEdit();
        auto *plain = qobject_cast<QPlainTextEdit *>(box);
        const QString held = line ? line->text() : plain->toPlainText();
        // A text cursor returns line breaks as paragraph separators while toPlainText returns
        // newlines, so for a plain text box this comparison suits one-line texts.
        const QString chosen = line ? line->selectedText() : plain->textCursor().selectedText();
        // An editable list box takes the focus for the line it edits.
        if (QApplication::focusWidget() != box && QApplication::focusWidget() != line)
            return ::testing::AssertionFailure() << "the focus is on "
                                                 << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                                 : std::string("nothing"));
        // Both must match: text that is held but only partly chosen would be mixed with the next
        // typing. For an empty text both are empty, and the focus is then the only real condition.
        if (held != text || chosen != text)
            return ::testing::AssertionFailure() << "holds '" << held.toStdString() << "', chosen '" << chosen.toStdString() << "'";
        return ::testing::AssertionSuccess();
    }
    // A saved query is stored as a view, so the number of views shows whether a save took place.
    int savedQueries() { return db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'view'")).toInt(); }
    // Clicks the button; whether a result window showed (it is closed at once).
    bool clickSeeingResult(frmQuery &w, const char *button)
    {
        bool shown = false;
        // The flag is read as soon as the click returns, so a result window counts only if it
        // appears while the click is still being handled. The timer must therefore run beforehand:
        // its callback fires from the event loop that runs meanwhile, and closing the window there
        // lets the click finish.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The visibility check passes over result windows that exist but are hidden, which
            // would otherwise be taken for a new result.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<frmDataGrid *>(top); g && g->isVisible()) {
                    shown = true;
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        poll.start(20);
        QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
        return shown;
    }
};

// Eight cases meet three buttons, giving 24 runs, each with a new window. Five cases are refused
// and three go through, so a rule that holds for one button but not for another shows up.
TEST_F(QueryRefusals, EachRefusalShowsItsOneMessageAndRunsOrSavesNothing)
{
    struct Case
    {
        const char *what;
        bool direct;
        const char *typed;   // the condition, or the statement in direct-SQL mode
        const char *top;     // N
        // Whether N is a share in percent. It decides how N is judged: 2.5 is refused as a count
        // and accepted as a share.
        bool percent;
        const char *refusal; // empty: the case goes through
    };
    const Case cases[] = {
        {"an empty statement", true, "", "", false, "直接SQL方式,表达式不能为空!"},
        {"a statement of blanks", true, "   ", "", false, "直接SQL方式,表达式不能为空!"},
        {"a typed statement", true, "SELECT 名称 FROM 货品信息表", "", false, ""},
        {"N that is no number", false, "", "十", false, "最多显示的记录数 N 必须是整数!"},
        {"N below zero", false, "", "-2", false, "最多显示的记录数 N 必须是整数!"},
        {"N with decimals as a count", false, "", "2.5", false, "最多显示的记录数 N 必须是整数!"},
        {"N with decimals as a share", false, "", "2.5", true, ""},
        {"a whole N", false, "", "2", false, ""},
    };
    const char *buttons[] = {"cmdRunQuery", "cmdShowSQL", "cmdSaveQDF"};
    for (const Case &c : cases) {
        for (const char *button : buttons) {
            SCOPED_TRACE(std::string(c.what) + " / " + button);
            frmQuery w(*ws);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            auto *mode = child<QCheckBox>(w, "chkSQLMode");
            // A click flips the box, so it is clicked only when its state differs from the wanted
            // one. The state at opening is not assumed.
            if (mode->isChecked() != c.direct)
                QTest::mouseClick(mode, Qt::LeftButton);
            // Only a built query needs a source chosen; a typed statement names its own table.
            if (!c.direct)
                selectSource(w, QStringLiteral("货品信息表"));
            auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
            auto *top = child<QLineEdit>(w, "txtTopNValue");
            typeOver(criteria, QString::fromUtf8(c.typed));
            typeOver(top, QString::fromUtf8(c.top));
            if (child<QCheckBox>(w, "chkTopPercent")->isChecked() != c.percent)
                QTest::mouseClick(child<QCheckBox>(w, "chkTopPercent"), Qt::LeftButton);
            // The count and the cleared messages are taken after all typing, so what is checked
            // below comes from the button alone.
            const int before = savedQueries();
            ui.clear();
            const bool refused = *c.refusal != 0;
            const bool save = QLatin1String(button) == QLatin1String("cmdSaveQDF");
            // Answers are prepared only for cases that should go through, and before the click,
            // because the questions come up while it is handled. cmdShowSQL needs none, as it only
            // shows a message.
            if (!refused) {
                if (save)
                    ui.answerInput(QStringLiteral("清单"));   // 输入查询定义名称:
                else if (QLatin1String(button) == QLatin1String("cmdRunQuery"))
                    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
            }
            const bool result = clickSeeingResult(w, button);
            if (refused) {
                // Questions are recorded as messages too, so a count of one also proves that no
                // run was asked about after the refusal.
                ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
                EXPECT_EQ(ui.messages.first().text, QString::fromUtf8(c.refusal));
                EXPECT_FALSE(result);
                EXPECT_EQ(savedQueries(), before);
                // What was typed stays for correction.
                EXPECT_EQ(criteria->toPlainText(), QString::fromUtf8(c.typed));
                EXPECT_EQ(top->text(), QString::fromUtf8(c.top));
            } else if (save) {
                // The prompt for a name is not counted among the messages, so a successful save
                // leaves none.
                EXPECT_EQ(ui.messages.size(), 0) << ui.lastMessage().toStdString();
                EXPECT_EQ(savedQueries(), before + 1);
                // Each case that goes through saves under this same name, so the view must go
                // before the next one.
                db().exec(QStringLiteral("DROP VIEW 清单"));
            } else if (QLatin1String(button) == QLatin1String("cmdRunQuery")) {
                EXPECT_TRUE(result) << ui.lastMessage().toStdString();
            } else {
                ASSERT_EQ(ui.messages.size(), 1);
                // Here the one message is the statement itself, not a refusal.
                EXPECT_TRUE(ui.messages.first().text.startsWith(QStringLiteral("SELECT ")));
            }
            if (mode->isChecked())
                QTest::mouseClick(mode, Qt::LeftButton);
        }
    }
}

// A value or a limit the window refuses stays where it was typed, with the focus and chosen, whether
// the refused command was clicked or keyed: what the user types next replaces it, and the command
// then goes through.
TEST_F(QueryRefusals, ARefusedValueStaysChosenInItsBoxForCorrection)
{
    {
        SCOPED_TRACE("the filter of a result");
        // One filter window serves all three cases. The block ends its life before the query
        // window opens, so the two do not compete for the focus.
        frmFilter f(*ws);
        f.ShowInfo(QStringLiteral("SELECT 名称, 入库单价, 访问时间 FROM 货品信息表;"), QStringLiteral("综合查询数据表"), 0);
        f.show();
        // QApplication::focusWidget gives null unless a window of the application is active, so
        // the focus checks need activation and not just a visible window.
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        auto *value = child<QComboBox>(f, "cboValue");
        auto *ok = child<QPushButton>(f, "cmdOK");
        // The field decides the check and the written form: a price must be a number and is
        // written bare, while a date is turned round, 2003-12-01 becoming #12-01-2003 00:00:00#.
        const struct
        {
            const char *field, *typed, *refusal, *corrected, *condition;
        } cases[] = {
            {"入库单价", "", "对不起!指定字段过滤值不能为空!", "10", "[入库单价] = 10"},
            {"入库单价", "十元", "对不起!过滤值不是有效的数字: 十元", "12.5", "[入库单价] = 12.5"},
            {"访问时间", "明天", "对不起!过滤值不是有效的日期: 明天", "2003-12-01", "[访问时间] = #12-01-2003 00:00:00#"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            // An accepted value closes the filter, so it has to be shown and activated again for
            // the next case.
            f.show();
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            ASSERT_NO_FATAL_FAILURE(choose(child<QComboBox>(f, "cboField"), QString::fromUtf8(c.field)));
            typeOver(value->lineEdit(), QString::fromUtf8(c.typed));
            ui.clear();
            QTest::mouseClick(ok, Qt::LeftButton);
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.lastMessage(), QString::fromUtf8(c.refusal));
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(chosenForCorrection(value, QString::fromUtf8(c.typed)));
            // The correction goes to whatever has the focus, without clearing first. With 十元 still
            // chosen, typing 12.5 leaves 12.5; without the selection the old characters would
            // remain and the condition would not match.
            typeText(QApplication::focusWidget(), QString::fromUtf8(c.corrected));
            // The refused attempt was clicked and this one is keyed, so both ways of confirming
            // are covered.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(f.isVisible()) << ui.lastMessage().toStdString();
            EXPECT_EQ(f.sFiltExpress, QString::fromUtf8(c.condition));
        }
    }

    SCOPED_TRACE("the query window");
    // The three refusals below share this one window, so each part must leave it ready for the
    // next.
    frmQuery w(*ws);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *mode = child<QCheckBox>(w, "chkSQLMode");
    if (mode->isChecked())
        QTest::mouseClick(mode, Qt::LeftButton);
    selectSource(w, QStringLiteral("货品信息表"));

    // A limit that is no number, then 2.
    auto *top = child<QLineEdit>(w, "txtTopNValue");
    typeOver(top, QStringLiteral("两"));
    ui.clear();
    EXPECT_FALSE(clickSeeingResult(w, "cmdRunQuery"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("最多显示的记录数 N 必须是整数!"));
    EXPECT_TRUE(chosenForCorrection(top, QStringLiteral("两")));
    // Typing over the chosen 两 must give 2 alone, which is confirmed once the run has gone
    // through.
    typeText(QApplication::focusWidget(), QStringLiteral("2"));
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    EXPECT_TRUE(clickSeeingResult(w, "cmdRunQuery")) << ui.lastMessage().toStdString();
    EXPECT_EQ(top->text(), QStringLiteral("2"));
    // The result window was shown in between, so the query window is made active again before
    // focus is checked.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    typeOver(top, QString());

    // A date condition on a value that is no date, then the date.
    auto *value = child<QComboBox>(w, "cboValue");
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    ASSERT_NO_FATAL_FAILURE(choose(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.访问时间")));
    typeOver(value->lineEdit(), QStringLiteral("下周"));
    ui.clear();
    QTest::mouseClick(child<QPushButton>(w, "cmdAnd"), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!过滤值不是有效的日期: 下周"));
    // A refused value must add nothing to the condition, not even a joining word.
    EXPECT_EQ(criteria->toPlainText(), QString());
    EXPECT_TRUE(chosenForCorrection(value, QStringLiteral("下周")));
    typeText(QApplication::focusWidget(), QStringLiteral("2003-12-01"));
    QTest::mouseClick(child<QPushButton>(w, "cmdAnd"), Qt::LeftButton);
    // The first condition added to an empty box stands alone, with no AND before it.
    EXPECT_EQ(criteria->toPlainText(), QStringLiteral("货品信息表.访问时间 = #12-01-2003 00:00:00#"));

    // An empty statement in direct-SQL mode, then one typed.
    QTest::mouseClick(mode, Qt::LeftButton);
    // The box still holds the date condition from the step above and must be emptied to bring
    // about the refusal.
    typeOver(criteria, QString());
    ui.clear();
    EXPECT_FALSE(clickSeeingResult(w, "cmdRunQuery"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("直接SQL方式,表达式不能为空!"));
    // An empty box has nothing to choose, so the focus alone is checked.
    EXPECT_EQ(QApplication::focusWidget(), criteria);
    typeText(QApplication::focusWidget(), QStringLiteral("SELECT 名称 FROM 货品信息表"));
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    EXPECT_TRUE(clickSeeingResult(w, "cmdRunQuery")) << ui.lastMessage().toStdString();
    QTest::mouseClick(mode, Qt::LeftButton);
}

// A statement that would change data, typed by a user who may not change data by statement, is
// refused at once: no "执行查询吗?" is asked for a run that never comes, nothing changes, and the
// statement stays typed. A statement that only reads is asked and shown as before, and the senior
// administrator is asked and runs the change.
TEST_F(QueryRefusals, AChangeByAUserWithoutTheRightIsRefusedBeforeTheQuestion)
{
    frmQuery w(*ws);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *mode = child<QCheckBox>(w, "chkSQLMode");
    if (!mode->isChecked())
        QTest::mouseClick(mode, Qt::LeftButton);
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    // Codes and units are joined into one string, so a changed unit shows in a single comparison.
    const auto goods = [this] {
        return db().scalar(QStringLiteral("SELECT group_concat(货品编码 || 单位, ',') FROM 货品信息表")).toString();
    };
    const QString before = goods();
    const char *changes[] = {
        "UPDATE 货品信息表 SET 单位 = '件'",
        "DELETE * FROM 货品信息表 WHERE 货品编码 = 'A4'",
        "INSERT INTO 货品信息表 (货品编码, 名称) VALUES ('A9', '电扇')",
    };
    for (const char *typed : changes) {
        SCOPED_TRACE(typed);
        typeOver(criteria, QString::fromUtf8(typed));
        ui.clear();
        EXPECT_FALSE(clickSeeingResult(w, "cmdRunQuery"));
        // No answer was prepared, and the single message is the refusal, so the question was not
        // asked first.
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("您没有修改数据的权限,只能执行查询语句!"));
        EXPECT_EQ(goods(), before);
        EXPECT_EQ(criteria->toPlainText(), QString::fromUtf8(typed));
    }

    typeOver(criteria, QStringLiteral("SELECT 货品编码 FROM 货品信息表"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    EXPECT_TRUE(clickSeeingResult(w, "cmdRunQuery"));
    // More messages may follow the question, so only the first is fixed.
    ASSERT_GE(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("执行查询吗?"));

    // The account is replaced while the window stays open. The same window that refused the change
    // must now run it, so the right has to be looked up at the click and not kept from opening.
    ws->users->CurrentUser = ws->users->newAccount();
    ws->users->CurrentUser->setID(13);
    ws->users->CurrentUser->Load(true, false, 0);
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    typeOver(criteria, QString::fromUtf8(changes[0]));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    // A change opens no result window; it is reported by a second message after the question.
    EXPECT_FALSE(clickSeeingResult(w, "cmdRunQuery"));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("执行查询吗?"));
    // Distinct units are joined by commas, so 件 alone means that no other unit is left in the
    // table.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(DISTINCT 单位) FROM 货品信息表")).toString(), QStringLiteral("件"));
    QTest::mouseClick(mode, Qt::LeftButton);
}

} // namespace
} // namespace kv::test
