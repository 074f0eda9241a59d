// The query windows used in haste: a result window left with a cell still being typed into, by its
// own 关闭 or by the window's close box; 保存查询 pressed twice, and two query windows saving under one
// name.
#include "QueryFixture.h"

#include "platform/ui/DataGrid.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/RowClicks.h"
#include "support/ui/Typing.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace kv::test {
namespace {

class QueryImpatient : public QueryFixture
{
protected:
    void logInAdministrator()
    {
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(13);
        ws->users->CurrentUser->Load(true, false, 0);
    }
    QString nameOf(const QString &code)
    {
        return db().scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码 = ?"), {code}).toString();
    }
    const QString goodsSql = QStringLiteral("SELECT 货品编码, 类别, 名称 FROM 货品信息表 ORDER BY 货品编码;");
};

// A name typed over in the result and the window left before the cell was: the change is asked
// about as any other, and kept or dropped as answered, whichever way the window is left.
TEST_F(QueryImpatient, AWindowLeftWhileACellIsTypedIntoAsksAboutTheChange)
{
    logInAdministrator();
    enum class Leave { CloseButton, CloseBox };
    struct Case { Leave leave; MsgAnswer answer; const char *stored; };
    const Case cases[] = {
        {Leave::CloseButton, MsgAnswer::Yes, "彩电"}, {Leave::CloseButton, MsgAnswer::No, "电视"},
        {Leave::CloseBox, MsgAnswer::Yes, "彩电"},    {Leave::CloseBox, MsgAnswer::No, "电视"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.leave == Leave::CloseButton ? "关闭 " : "close box ")
                     + (c.answer == MsgAnswer::Yes ? "是" : "否"));
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = '电视' WHERE 货品编码 = 'A1'"));
        auto w = PrepareQueryWindow(*ws, goodsSql, {}, true, false);
        ASSERT_TRUE(w && w->editable());
        w->show();
        activate(w.get());
        DataGrid *grid = w->grid();
        kv::test::clickRow(grid, 0, 2);
        ASSERT_EQ(grid->currentIndex(), grid->model()->index(0, 2));
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeText(editor, QStringLiteral("彩电"));
        ui.clear();
        ui.answer(c.answer);
        if (c.leave == Leave::CloseButton)
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        else
            w->close();
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("提交改变吗?"));
        EXPECT_EQ(nameOf(QStringLiteral("A1")), QString::fromUtf8(c.stored));
    }
}

// Two query windows open side by side save under one name: the second is asked before it replaces
// the first one's query, 否 keeps the first one's, 是 takes its own; 保存查询 pressed twice in one
// window asks the second time too. Each list names the query once.
TEST_F(QueryImpatient, TwoWindowsSavingUnderOneNameNeitherLosesTheOthersQuerySilently)
{
    const auto clickItem = [](QListWidget *list, const QString &text) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    };
    const auto prepared = [&](const QString &field) {
        auto w = std::make_unique<frmQuery>(*ws);
        w->show();
        clickItem(w->findChild<QListWidget *>(QStringLiteral("lstTables")), QStringLiteral("货品信息表"));
        clickItem(w->findChild<QListWidget *>(QStringLiteral("lstShowFields")), QStringLiteral("货品信息表.") + field);
        return w;
    };
    const auto save = [&](frmQuery &w, std::optional<MsgAnswer> replace) {
        ui.clear();
        ui.answerInput(QStringLiteral("清单"));
        if (replace)
            ui.answer(*replace);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdSaveQDF")), Qt::LeftButton);
    };
    const auto savedColumns = [&] {
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM 清单 LIMIT 0"));
        QStringList names;
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i);
        return names;
    };
    const auto entries = [](frmQuery &w) {
        return w.findChild<QListWidget *>(QStringLiteral("lstTables"))->findItems(QStringLiteral("清单"), Qt::MatchExactly).size();
    };
    auto first = prepared(QStringLiteral("名称"));
    auto second = prepared(QStringLiteral("类别"));

    save(*first, std::nullopt);
    EXPECT_TRUE(ui.messages.isEmpty()) << "nothing to replace: " << ui.lastMessage().toStdString();
    ASSERT_EQ(savedColumns(), QStringList{QStringLiteral("名称")});

    struct Case { MsgAnswer answer; const char *kept; };
    const Case cases[] = {{MsgAnswer::No, "名称"}, {MsgAnswer::Yes, "类别"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kept);
        save(*second, c.answer);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("同名表已经存在,删除吗?(清单)"));
        EXPECT_EQ(savedColumns(), QStringList{QString::fromUtf8(c.kept)});
    }
    EXPECT_EQ(entries(*first), 1);
    EXPECT_EQ(entries(*second), 1);

    // Pressed twice (the two clicks of a double click on the button): each saving asks, and only the
    // one agreed to replaces.
    ui.clear();
    ui.answerInput(QStringLiteral("清单"));
    ui.answerInput(QStringLiteral("清单"));
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    for (int press = 0; press < 2; ++press)
        QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("cmdSaveQDF")), Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
    EXPECT_EQ(savedColumns(), QStringList{QStringLiteral("名称")});
    EXPECT_EQ(entries(*first), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name = '清单'")).toInt(), 1);
}

} // namespace
} // namespace kv::test
