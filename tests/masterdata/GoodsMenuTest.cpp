// The goods window in the running program: 货品信息管理 of the main window's menu opens it on the
// open account set, and a user without the right to see goods finds the entry disabled.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/frmGoodMan.h"
#include "masterdata/ui/GoodsWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "support/ui/DialogsDriver.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace kv::test {
namespace {

class GoodsMenu : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        hideDayTip();
        const QString path = folder.filePath(QStringLiteral("storage.dat"));
        std::unique_ptr<Database> db = CreateAccountSet(path, AccountSetPassword());
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号) VALUES ('A01', '五金', '螺丝', 'M6')"));
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, Complex) VALUES ('K01', '套装', '工具包', '大', 1)"));
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerGoodsWindows(ws); registerPartnerKitWindows(ws); }));
    }
};

TEST_F(GoodsMenu, TheMenuEntryOpensTheGoodsWindowOnTheOpenAccountSet)
{
    QAction *entry = action(QStringLiteral("mnuInfoMan_0"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    QString title;
    QString code;
    bool canAdd = false;
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        title = w.windowTitle();
        code = w.txtNewInf[0]->text();
        canAdd = w.cmdAdd->isEnabled();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    click(QStringLiteral("mnuInfoMan_0"));
    EXPECT_EQ(title, QStringLiteral("货品信息管理 -> [全部货品]"));
    EXPECT_EQ(code, QStringLiteral("A01"));
    EXPECT_TRUE(canAdd);   // the senior administrator may maintain goods
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(GoodsMenu, TheKitCommandOpensTheKitWindowOnTheCurrentKit)
{
    QString kitShown;
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        QTreeWidgetItem *kits = w.tvwTypes->topLevelItem(1);
        QTest::mouseClick(w.tvwTypes->viewport(), Qt::LeftButton, {}, w.tvwTypes->visualItemRect(kits).center());
        whenModal<frmGGroups>([&](frmGGroups &g) {
            kitShown = g.txtCCode->text();
            QTest::keyClick(&g, Qt::Key_Escape);
        });
        QTest::mouseClick(w.cmdStock, Qt::LeftButton);   // a kit node: the menu pops up
        ASSERT_TRUE(w.mnuReference->isVisible());
        QTest::mouseClick(w.mnuReference, Qt::LeftButton, {}, w.mnuReference->actionGeometry(w.mnuComplex).center());
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    click(QStringLiteral("mnuInfoMan_0"));
    EXPECT_EQ(kitShown, QStringLiteral("K01"));
}

// The run has one last search: after a search in the main window's stock view, F3 in the goods
// window goes on with it on the same column, without asking for a text again.
TEST_F(GoodsMenu, F3InTheGoodsWindowGoesOnWithTheMainWindowsSearch)
{
    workspace->core.CurrentDB->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '仓一', 5)"));
    workspace->core.CurrentDB->exec(
        QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号) VALUES ('A02', '五金', '螺母', 'M8')"));
    click(QStringLiteral("mnuViewRefresh"));
    DataGrid *stock = program->mainWindow()->DBGrid(1);
    int nameColumn = -1;
    for (int c = 0; c < stock->columnCount(); ++c)
        if (stock->columnField(c) == QStringLiteral("名称"))
            nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    ASSERT_GE(stock->model()->rowCount(), 1);
    frmMain *main = program->mainWindow();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([main] { return QApplication::activeWindow() == main; }, 2000));
    stock->setFocus();
    QTest::mouseClick(stock->viewport(), Qt::LeftButton, {}, stock->visualRect(stock->model()->index(0, nameColumn)).center());
    ui.answerInput(QStringLiteral("*"));
    click(QStringLiteral("mnuToolFind_0"));
    ASSERT_EQ(ui.prompts.size(), 1) << ui.lastMessage().toStdString();

    QString before;
    QString after;
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        DataGrid *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
        int column = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == QStringLiteral("名称"))
                column = c;
        const QModelIndex first = grid->model()->index(0, column);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        before = w.datData->value(QStringLiteral("货品编码")).toString();
        QTest::keyClick(grid, Qt::Key_F3);
        after = w.datData->value(QStringLiteral("货品编码")).toString();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    click(QStringLiteral("mnuInfoMan_0"));
    EXPECT_EQ(before, QStringLiteral("A01"));
    EXPECT_EQ(after, QStringLiteral("A02"));
    EXPECT_EQ(ui.prompts.size(), 1);
}

// Ctrl+W pressed twice in a row: the second press reaches the program while the goods window loads,
// before it is on the screen. One goods window opens, and one Esc closes it.
TEST_F(GoodsMenu, OpeningKeyPressedTwiceOpensOneGoodsWindow)
{
    // The key goes where the user's keys go: the main window's focus.
    const auto focused = [this]() -> QWidget * {
        QWidget *f = QApplication::focusWidget();
        return f ? f : program->mainWindow();
    };
    int shown = 0;
    for (int i = 0; i < 2; ++i)
        whenModal<frmGoodMan>([&shown](frmGoodMan &w) {
            ++shown;
            QTest::keyClick(&w, Qt::Key_Escape);
        });
    bool pressedAgain = false;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (pressedAgain)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmGoodMan *>(w) && !w->isVisible()) {
                pressedAgain = true;
                QTest::keyClick(focused(), Qt::Key_W, Qt::ControlModifier);
                return;
            }
    });
    activate(program->mainWindow());
    watcher.start();
    QTest::keyClick(focused(), Qt::Key_W, Qt::ControlModifier);
    watcher.stop();
    ASSERT_TRUE(pressedAgain);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmGoodMan *>(w), nullptr);

    // Pressed once more afterwards, it opens the window again.
    whenModal<frmGoodMan>([&shown](frmGoodMan &w) {
        ++shown;
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    activate(program->mainWindow());
    QTest::keyClick(focused(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(shown, 2);
}

} // namespace
} // namespace kv::test
