// The query windows used in haste: a result window left with a cell still being typed into, by its
// own 关闭 or by the window's close box.
#include "QueryFixture.h"

#include "platform/ui/DataGrid.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/Typing.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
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
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 2));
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

} // namespace
} // namespace kv::test
