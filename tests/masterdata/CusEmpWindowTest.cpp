// The parties window driven as a user does: tabs clicked, buttons pressed, answers typed into the
// input box and the questions, cells edited in the grid, Ctrl+Tab and Esc.
#include "PartnersFixture.h"
#include "support/ActingWhileAsked.h"
#include "ListReadCounter.h"

#include "support/ui/DialogsDriver.h"
#include "masterdata/frmCusEmp.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

class CusEmpWindow : public PartnersFixture
{
protected:
    void TearDown() override
    {
        window.reset();
        PartnersFixture::TearDown();
    }

    // The window prepared as ShowCusEmp prepares it, then shown.
    frmCusEmp &open(bool customers, int tab = 1)
    {
        window = std::make_unique<frmCusEmp>(context());
        window->sCommentSign = customers ? QStringLiteral("Customers") : QStringLiteral("Employees");
        openedTab = tab;
        window->ShowInfo(openedTab);
        activate(window.get());
        return *window;
    }
    void clickTab(int tab)
    {
        QTabBar *bar = window->tbsComments;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab - 1).center());
    }
    QStringList listed(int column = 1)
    {
        QStringList names;
        QAbstractItemModel *m = window->DBGrid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->index(r, column).data().toString();
        return names;
    }
    QString currentName()
    {
        return window->dtaData->hasCurrentRow() ? window->dtaData->value(window->mode().nameField).toString() : QString();
    }
    QString counter() { return window->lblInfo[1]->text(); }
    // Opens the editor of a cell with F2, replaces its text and presses Enter.
    void typeIntoCell(int row, int column, const QString &text)
    {
        DataGrid *grid = window->DBGrid;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        if (!editor)
            return;
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<frmCusEmp> window;
    int openedTab = 1;
};

} // namespace

TEST_F(CusEmpWindow, OpensOnTheTabAskedForWithItsCaptionsColumnsAndCounter)
{
    for (int i = 1; i <= 17; ++i)
        addCustomer(QStringLiteral("单位%1").arg(i, 2, 10, QLatin1Char('0')), i % 2 == 1, false, false);
    settings.OperModeWord = QStringLiteral("提货");
    open(true, 0);
    EXPECT_EQ(openedTab, 5);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("客户信息管理"));
    QStringList captions;
    for (int i = 0; i < window->tbsComments->count(); ++i)
        captions << window->tbsComments->tabText(i);
    EXPECT_EQ(captions, (QStringList{"供货单位", "提货单位", "相关单位", "其他单位", "所有单位"}));
    EXPECT_EQ(window->DBGrid->columnCaption(0), QStringLiteral("ID"));
    EXPECT_EQ(window->DBGrid->columns().at(0).alignment, 1);
    EXPECT_EQ(window->DBGrid->columnCaption(1), QStringLiteral("客户名称"));
    EXPECT_EQ(window->DBGrid->columnCount(), 2) << "the role flags are not shown";
    EXPECT_EQ(counter(), QStringLiteral("1/17"));

    clickTab(1);
    EXPECT_EQ(window->currentTab(), 1);
    EXPECT_EQ(counter(), QStringLiteral("1/9"));
    clickTab(2);
    EXPECT_EQ(counter(), QStringLiteral("0/0"));

    window.reset();
    open(false, 7);
    EXPECT_EQ(openedTab, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("雇员信息管理"));
    EXPECT_EQ(window->tbsComments->count(), 6);
    EXPECT_FALSE(window->cmdRefers->isEnabled()) << "no reference information for employees";
}

// Role flags as older builds and other tools store them (-1, the words True and False, Null): each
// party is listed on the tabs of the roles its flags give it, and on the others tab when none does.
TEST_F(CusEmpWindow, RoleFlagsWrittenByOtherToolsListEachPartyOnItsTabs)
{
    const QVariant none(QMetaType(QMetaType::Int));
    const struct
    {
        const char *name;
        QVariant supplier, customer, relative;
    } parties[] = {
        {"甲", QStringLiteral("True"), QStringLiteral("False"), none},
        {"乙", QStringLiteral("False"), -1, QStringLiteral("false")},
        {"丙", QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False")},
        {"丁", none, none, QStringLiteral("TRUE")},
    };
    for (const auto &p : parties) {
        const qint64 id = addCustomer(QString::fromUtf8(p.name), false, false, false);
        db->exec(QStringLiteral("UPDATE 客户信息表 SET Supplier=?, Customer=?, Relative=? WHERE Cus_ID=?"),
                 {p.supplier, p.customer, p.relative, id});
    }
    open(true, 1);
    const QList<QStringList> expected{{"甲"}, {"乙"}, {"丁"}, {"丙"}, {"甲", "乙", "丙", "丁"}};
    for (int tab = 1; tab <= 5; ++tab) {
        SCOPED_TRACE(tab);
        clickTab(tab);
        ASSERT_EQ(window->currentTab(), tab);
        EXPECT_EQ(listed(), expected.at(tab - 1));
    }
}

TEST_F(CusEmpWindow, AStoredColumnLayoutReplacesTheDefault)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    store->setSetting(QStringLiteral("CusCols"), QStringLiteral("客户名称,2,名称"));
    open(true);
    EXPECT_EQ(window->DBGrid->columnCaption(0), QStringLiteral("Cus_ID"));
    EXPECT_EQ(window->DBGrid->columns().at(0).alignment, 0);
    EXPECT_EQ(window->DBGrid->columnCaption(1), QStringLiteral("名称"));
    EXPECT_EQ(window->DBGrid->columns().at(1).alignment, 2);
}

// The alignments a stored layout gives, as the grid shows them: 3 is the general alignment, a number
// to the right and a text to the left.
TEST_F(CusEmpWindow, AStoredLayoutAlignsTheCellsItNames)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    store->setSetting(QStringLiteral("CusCols"), QStringLiteral("Cus_ID,3;客户名称,3"));
    open(true);
    QAbstractItemModel *m = window->DBGrid->model();
    ASSERT_EQ(m->rowCount(), 1);
    const auto horizontal = [&](int column) {
        return Qt::Alignment(m->index(0, column).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(horizontal(0), Qt::AlignRight) << "an ID is a number";
    EXPECT_EQ(horizontal(1), Qt::AlignLeft) << "a name is a text";

    window.reset();
    store->setSetting(QStringLiteral("CusCols"), QStringLiteral("Cus_ID,1;客户名称,2"));
    open(true);
    m = window->DBGrid->model();
    EXPECT_EQ(horizontal(0), Qt::AlignRight);
    EXPECT_EQ(horizontal(1), Qt::AlignHCenter);
}

// A layout another version stored may write an alignment as "1.0" or "2e0": the number it is
// aligns the column, as the same layout written "1" and "2" does.
TEST_F(CusEmpWindow, AStoredLayoutAlignsByTheNumberWhateverItsWrittenForm)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    store->setSetting(QStringLiteral("CusCols"), QStringLiteral("Cus_ID,1.0;客户名称, 2e0 "));
    open(true);
    QAbstractItemModel *m = window->DBGrid->model();
    ASSERT_EQ(m->rowCount(), 1);
    const auto horizontal = [&](int column) {
        return Qt::Alignment(m->index(0, column).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(window->DBGrid->columns().at(0).alignment, 1);
    EXPECT_EQ(horizontal(0), Qt::AlignRight);
    EXPECT_EQ(window->DBGrid->columns().at(1).alignment, 2);
    EXPECT_EQ(horizontal(1), Qt::AlignHCenter);
}

TEST_F(CusEmpWindow, CtrlTabCyclesTheTabsAndEscCloses)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    open(true, 0);
    QTest::keyClick(window->DBGrid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->currentTab(), 1);
    EXPECT_EQ(listed(), QStringList{"甲"});
    QTest::keyClick(window->cmdAdd, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->currentTab(), 2);
    EXPECT_TRUE(listed().isEmpty());

    QTest::keyClick(window->DBGrid, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->dtaData->isOpen());
}

// The next tab chosen while a name is still being typed into its cell, by Ctrl+Tab with the focus
// in the cell or by a click on the tab: the window goes to the next tab and the typed name is saved
// before the list is replaced.
TEST_F(CusEmpWindow, ChangingTabsKeepsANameStillInItsCell)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Ctrl+Tab" : "click");
        data().exec(QStringLiteral("DELETE FROM 客户信息表"));
        addCustomer(QStringLiteral("甲"), true, false, false);
        open(true, 1);
        ASSERT_EQ(listed(), QStringList{"甲"});
        ASSERT_TRUE(window->DBGrid->allowUpdate());
        DataGrid *grid = window->DBGrid;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor) << "no cell editor opened";
        editor->selectAll();
        typeText(editor, QStringLiteral("乙"));
        if (byKey)
            QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        else
            clickTab(2);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->currentTab(), 2);
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT 客户名称 FROM 客户信息表")).toString(), QStringLiteral("乙"));
        clickTab(1);
        EXPECT_EQ(listed(), QStringList{"乙"});
        window.reset();
    }
}

// The window closed by its title bar's close box while a name is still being typed into its cell:
// the typed name is saved before the list is closed.
TEST_F(CusEmpWindow, ClosingKeepsANameStillInItsCell)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    open(true, 1);
    DataGrid *grid = window->DBGrid;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_TRUE(editor) << "no cell editor opened";
    editor->selectAll();
    typeText(editor, QStringLiteral("乙"));
    window->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT 客户名称 FROM 客户信息表")).toString(), QStringLiteral("乙"));
}

TEST_F(CusEmpWindow, AddingOnTheSuppliersTab)
{
    addCustomer(QStringLiteral("老供应商"), true, false, false);
    addCustomer(QStringLiteral("收货方"), false, true, false);
    open(true);

    // A receiving unit becomes a supplier too; the reloaded list shows it current, silently.
    ui.answerInput(QStringLiteral("  收货方 "));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(ui.prompts, QStringList{"请输入新的客户名称:"});
    EXPECT_EQ(customerFlags(QStringLiteral("收货方")), QStringLiteral("110"));
    EXPECT_EQ(listed(), (QStringList{"老供应商", "收货方"}));
    EXPECT_EQ(currentName(), QStringLiteral("收货方"));
    EXPECT_TRUE(ui.messages.isEmpty());

    // An existing supplier: said so, with that supplier current.
    ui.answerInput(QStringLiteral("老供应商"));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!您指定的客户已经存在!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(currentName(), QStringLiteral("老供应商"));

    // A new name joins the list without moving the current row; blanks and Cancel do nothing.
    ui.clear();
    ui.answerInput(QStringLiteral("新单位"));
    ui.answerInput(QStringLiteral("   "));
    ui.answerInput(std::nullopt);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(customerFlags(QStringLiteral("新单位")), QStringLiteral("100"));
    EXPECT_EQ(listed(), (QStringList{"老供应商", "收货方", "新单位"}));
    EXPECT_EQ(currentName(), QStringLiteral("老供应商"));
    EXPECT_EQ(counter(), QStringLiteral("1/3"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), 3);
}

TEST_F(CusEmpWindow, AddingOnTheOthersTabClearsEveryRole)
{
    addCustomer(QStringLiteral("老供应商"), true, false, false);
    open(true, 4);
    ui.answerInput(QStringLiteral("老供应商"));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(customerFlags(QStringLiteral("老供应商")), QStringLiteral("000"));
    EXPECT_EQ(listed(), QStringList{"老供应商"});
    clickTab(1);
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(CusEmpWindow, DeletingAsksThenClearsTheRoleOrDeletesTheRow)
{
    addCustomer(QStringLiteral("相关甲"), true, false, true);
    addCustomer(QStringLiteral("相关乙"), false, false, true);
    open(true, 3);

    ui.answer(MsgAnswer::No);
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确实要删除指定的客户信息吗?\r\n[相关甲]"));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(customerFlags(QStringLiteral("相关甲")), QStringLiteral("101"));

    ui.clear();
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);   // Yes is the default answer
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(customerFlags(QStringLiteral("相关甲")), QStringLiteral("100"));
    EXPECT_EQ(listed(), QStringList{"相关乙"});
    EXPECT_EQ(currentName(), QStringLiteral("相关乙"));
    clickTab(1);
    EXPECT_EQ(listed(), QStringList{"相关甲"});
}

TEST_F(CusEmpWindow, DeletingTheLastRowOfTheAllTabMakesTheNewLastRowCurrent)
{
    addCustomer(QStringLiteral("一"), false, false, false);
    addCustomer(QStringLiteral("二"), false, false, false);
    addCustomer(QStringLiteral("三"), false, false, false);
    open(true, 0);
    window->dtaData->moveLast();
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{"一", "二"}));
    EXPECT_EQ(currentName(), QStringLiteral("二"));
    EXPECT_EQ(counter(), QStringLiteral("2/2"));

    window->dtaData->moveFirst();
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);
    EXPECT_EQ(currentName(), QStringLiteral("二"));
}

TEST_F(CusEmpWindow, ARefusedDeletionShowsTheTableAndTheNumber)
{
    const qint64 id = addCustomer(QStringLiteral("供货商"), true, false, false);
    data().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 数量, Sup_ID) VALUES (1, 1, ?)"), {id});
    open(true, 5);
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].text,
              QStringLiteral("禁止删除.指定信息尚与与下列数据表关联:\r\n[入库记录表]\r\n\r\n[错误1000]"));
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(customerFlags(QStringLiteral("供货商")), QStringLiteral("100"));
    EXPECT_EQ(listed(), QStringList{"供货商"});
}

TEST_F(CusEmpWindow, ARoleGivenElsewhereMeanwhileStopsTheDeletion)
{
    addEmployee(QStringLiteral("张三"), {0, 0, 0, 0});
    open(false, 5);
    EXPECT_EQ(listed(), QStringList{"张三"});
    // Another workstation gives him a role after the list was read.
    data().exec(QStringLiteral("UPDATE 雇员信息表 SET MTrans=1"));
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("指定记录不存在!可能已经被其他用户删除!\r\n\r\n[错误1002]"));
    EXPECT_EQ(employeeFlags(QStringLiteral("张三")), QStringLiteral("0010"));

    // A row deleted meanwhile is reported the same way before any question.
    ui.clear();
    data().exec(QStringLiteral("DELETE FROM 雇员信息表"));
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定记录不存在!可能已经被其他用户删除!\r\n\r\n[错误1002]"));
}

// The deletion question is open while another workstation gives the row a role (on the others tab)
// or deletes it: the rule is applied to the row as it is once the user has answered, so a row that
// has just been given a role is kept, and one already gone is said to be gone.
TEST_F(CusEmpWindow, WhatAnotherWorkstationDoesWhileAskedDecidesTheDeletion)
{
    struct Case
    {
        const char *what;
        const char *meanwhile;
        const char *flagsAfter;
    };
    const Case cases[] = {
        {"a role given", "UPDATE 雇员信息表 SET MTrans=1", "0010"},
        {"the row deleted", "DELETE FROM 雇员信息表", "<none>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        data().exec(QStringLiteral("DELETE FROM 雇员信息表"));
        addEmployee(QStringLiteral("张三"), {0, 0, 0, 0});
        addEmployee(QStringLiteral("李四"), {0, 0, 0, 0});
        ActingWhileAsked asking(QStringLiteral("您确实要删除指定的雇员信息吗?"));
        asking.meanwhile = [this, &c] {
            data().exec(QString::fromUtf8(c.meanwhile) + QStringLiteral(" WHERE 姓名='张三'"));
        };
        PartnerKitContext ctx = context();
        window = std::make_unique<frmCusEmp>(
            PartnerKitContext{ctx.db, asking, ctx.settings, ctx.hasRight, ctx.store, ctx.lastSearch});
        window->sCommentSign = QStringLiteral("Employees");
        int tab = 5;
        window->ShowInfo(tab);
        activate(window.get());
        ASSERT_EQ(currentName(), QStringLiteral("张三"));
        asking.answer(MsgAnswer::Yes);
        QTest::mouseClick(window->cmdDel, Qt::LeftButton);
        ASSERT_EQ(asking.messages.size(), 2);
        EXPECT_EQ(asking.messages[1].text, QStringLiteral("指定记录不存在!可能已经被其他用户删除!\r\n\r\n[错误1002]"));
        EXPECT_EQ(employeeFlags(QStringLiteral("张三")), QString::fromUtf8(c.flagsAfter));
        EXPECT_EQ(employeeFlags(QStringLiteral("李四")), QStringLiteral("0000"));
        window.reset();
    }
}

TEST_F(CusEmpWindow, CellsAreEditedInPlaceButNotTheIdNorIntoADuplicateName)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    addCustomer(QStringLiteral("乙"), true, false, false);
    open(true);

    typeIntoCell(0, 0, QStringLiteral("99"));
    EXPECT_GE(ui.beeps, 1);
    EXPECT_EQ(listed(0).first(), QString::number(data().scalar(QStringLiteral("SELECT MIN(Cus_ID) FROM 客户信息表")).toInt()));

    typeIntoCell(1, 1, QStringLiteral("甲"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!您指定的客户已经存在!"));
    EXPECT_EQ(customerFlags(QStringLiteral("乙")), QStringLiteral("100"));
    EXPECT_EQ(listed(), (QStringList{"甲", "乙"}));

    ui.clear();
    typeIntoCell(1, 1, QStringLiteral("丙'号"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(listed(), (QStringList{"甲", "丙'号"}));
    EXPECT_EQ(customerFlags(QStringLiteral("丙'号")), QStringLiteral("100"));
    // Its own name again is no clash.
    typeIntoCell(1, 1, QStringLiteral("丙'号"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CusEmpWindow, WithoutTheMaintenanceRightNothingChanges)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    rights.remove({3, 11});
    open(true);
    EXPECT_FALSE(window->cmdAdd->isEnabled());
    EXPECT_FALSE(window->cmdDel->isEnabled());
    typeIntoCell(0, 1, QStringLiteral("乙"));
    EXPECT_EQ(listed(), QStringList{"甲"});
    EXPECT_EQ(window->DBGrid->marqueeStyle(), DataGrid::Marquee::FloatingEditor);
}

TEST_F(CusEmpWindow, SearchFindsARowOfTheCurrentColumn)
{
    for (const char *name : {"北京店", "上海店", "广州店"})
        addCustomer(QString::fromUtf8(name), false, false, false);
    open(true, 0);
    window->DBGrid->setCurrentIndex(window->DBGrid->model()->index(0, 1));
    ui.answerInput(QStringLiteral("上*"));
    QTest::mouseClick(window->cmdFind, Qt::LeftButton);
    for (const auto &m : ui.messages) ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(listed(), (QStringList{"北京店", "上海店", "广州店"}));
    EXPECT_EQ(currentName(), QStringLiteral("上海店"));
    EXPECT_EQ(counter(), QStringLiteral("2/3"));
}

TEST_F(CusEmpWindow, ReferenceInformationOfTheCurrentCustomer)
{
    const qint64 id = addCustomer(QStringLiteral("甲"), true, false, false);
    QVariant customer;
    QString disabled;
    int info = -1, tab = -1;
    auto ctx = context();
    window = std::make_unique<frmCusEmp>(ctx);
    // Without the window to open, 参考 stays disabled.
    window->sCommentSign = QStringLiteral("Customers");
    int first = 1;
    window->ShowInfo(first);
    activate(window.get());
    EXPECT_FALSE(window->cmdRefers->isEnabled());
    window.reset();

    ctx.showRefers = [&](const QVariant &, const QVariant &c, const QString &d, bool byName, int i, int t) {
        customer = c;
        disabled = d;
        info = i;
        tab = t;
        EXPECT_FALSE(byName);
    };
    window = std::make_unique<frmCusEmp>(ctx);
    window->sCommentSign = QStringLiteral("Customers");
    first = 1;
    window->ShowInfo(first);
    activate(window.get());
    ASSERT_TRUE(window->cmdRefers->isEnabled());
    QTest::mouseClick(window->cmdRefers, Qt::LeftButton);
    EXPECT_EQ(customer.toString(), QString::number(id));
    EXPECT_EQ(disabled, QStringLiteral("Customer"));
    EXPECT_EQ(info, 1);
    EXPECT_EQ(tab, 4);
}

TEST_F(CusEmpWindow, TheLauncherOpensOnARowAndKeepsTheLayout)
{
    addEmployee(QStringLiteral("张三"), {1, 0, 0, 0});
    const qint64 id = addEmployee(QStringLiteral("李四"), {0, 1, 0, 0});
    QString current;
    int tab = 0;
    onModal<frmCusEmp>([&](frmCusEmp *w) {
        tab = w->currentTab();
        current = w->dtaData->value(QStringLiteral("姓名")).toString();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowCusEmpWindow(context(), id, false, true), 1);
    EXPECT_EQ(tab, 6);
    EXPECT_EQ(current, QStringLiteral("李四"));
    EXPECT_TRUE(store->setting(QStringLiteral("GridCusEmp")).contains(QStringLiteral("姓名=")));
    EXPECT_FALSE(store->setting(QStringLiteral("FormCusEmp")).isEmpty());
}

// A name longer than the name column (51 Chinese characters, 102 bytes of the code page against
// 100) is refused with the database's words and its number, whether added or typed into a cell: no
// row holds it and the list shows only what is stored. Fifty characters fill the column.
TEST_F(CusEmpWindow, ANameLongerThanItsColumnIsRefusedAndNotListed)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    open(true);
    const QString tooLong(51, QChar(0x4E59));   // 乙

    ui.answerInput(tooLong);
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("字段 '客户名称' 太小"))) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.endsWith(QStringLiteral("\r\n\r\n[错误3163]"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), 1);
    EXPECT_EQ(listed(), QStringList{"甲"});
    EXPECT_EQ(counter(), QStringLiteral("1/1"));

    ui.clear();
    typeIntoCell(0, 1, tooLong);
    EXPECT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(customerFlags(QStringLiteral("甲")), QStringLiteral("100"));
    EXPECT_EQ(listed(), QStringList{"甲"});

    ui.clear();
    const QString longest = tooLong.left(50);
    ui.answerInput(longest);
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(customerFlags(longest), QStringLiteral("100"));
    EXPECT_EQ(listed(), (QStringList{"甲", longest}));
}

// Names are the same name as the database compares text: another letter case, blanks around it or
// quotes inside it never make a second row; a name that matches another only as a pattern is new.
TEST_F(CusEmpWindow, AddingFindsTheStoredNameAsTheDatabaseComparesIt)
{
    addCustomer(QStringLiteral("ABC'五金[总店]"), false, true, false);
    addCustomer(QStringLiteral("X1*"), true, false, false);
    open(true);

    ui.answerInput(QStringLiteral(" abc'五金[总店]  "));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(customerFlags(QStringLiteral("ABC'五金[总店]")), QStringLiteral("110"));
    EXPECT_EQ(currentName(), QStringLiteral("ABC'五金[总店]"));

    ui.answerInput(QStringLiteral("X1?"));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(customerFlags(QStringLiteral("X1?")), QStringLiteral("100"));
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), 3);
}

// A name typed through the input method's full-width mode, or pasted from a spreadsheet cell with its
// tab and line break, or followed by a full-width blank, names the customer already stored: on the
// suppliers' tab the receiving unit becomes a supplier too and no second row appears.
TEST_F(CusEmpWindow, ANameTypedInFullWidthFormsOrPastedFromACellFindsTheStoredName)
{
    const struct
    {
        const char *stored, *typed;
    } cases[] = {
        {"ABC五金", "ＡＢＣ五金"},
        {"收货方", "\t收货方\r\n"},
        {"东方商行", "东方商行\u3000"},
    };
    for (const auto &c : cases)
        addCustomer(QString::fromUtf8(c.stored), false, true, false);
    open(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ui.clear();
        ui.answerInput(QString::fromUtf8(c.typed));
        QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(customerFlags(QString::fromUtf8(c.stored)), QStringLiteral("110"));
        EXPECT_EQ(currentName(), QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), 3);
}

// Walking down a long list row by row: the counter comes from the list read when the tab was opened,
// not from counting the whole list again at every row, which made the walk grow with the square of
// the list's length. Adding and deleting change the count shown.
TEST_F(CusEmpWindow, WalkingALongListDoesNotCountItAtEveryRow)
{
    const int parties = 600;
    data().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO 客户信息表 (客户名称, Supplier, Customer, Relative) "
                               "SELECT printf('单位%04d', i), 1, 0, 0 FROM n")
                    .arg(parties));
    open(true, 1);
    window->DBGrid->setFocus();
    window->DBGrid->setCurrentIndex(window->DBGrid->model()->index(0, 1));
    const int moves = 50;
    {
        ListReadCounter counter(data(), QStringLiteral("客户信息表"), parties);
        for (int i = 0; i < moves; ++i)
            QTest::keyClick(window->DBGrid, Qt::Key_Down);
        EXPECT_LE(counter.wholeListReads(), 1);
    }
    EXPECT_EQ(counter(), QStringLiteral("%1/%2").arg(moves + 1).arg(parties));

    ui.answerInput(QStringLiteral("新单位"));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_TRUE(counter().endsWith(QStringLiteral("/%1").arg(parties + 1))) << counter().toStdString();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);
    EXPECT_TRUE(counter().endsWith(QStringLiteral("/%1").arg(parties))) << counter().toStdString();
}
