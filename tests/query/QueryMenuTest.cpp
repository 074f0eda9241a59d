// The query road in the running program: the filter commands of the main window open the filter
// window on its views, and 用户登录记录 shows the login records in a result window.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "query/frmDataGrid.h"
#include "FilterDriver.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "query/ui/QueryWindows.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kv::test {
namespace {

class QueryMenu : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerQueryWindows(ws); }));
    }
    // Runs `act` on the first visible window of type W once it is up.
    template<class W> void whenShown(std::function<void(W &)> act)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *w = qobject_cast<W *>(top); w && w->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    act(*w);
                    return;
                }
        });
        poll->start(20);
    }
};

TEST_F(QueryMenu, FilterCommandSetsTheRecordViewFilter)
{
    QAction *entry = action(QStringLiteral("mnuSubFilter_0"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    bool seen = false;
    whenShown<frmFilter>([&](frmFilter &w) {
        seen = true;
        filterBy(w, QStringLiteral("名称"), QStringLiteral("M6"));
    });
    click(QStringLiteral("mnuSubFilter_0"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(workspace->view.ViewFilter[0], QStringLiteral("[名称] = 'M6'"));
}

TEST_F(QueryMenu, FilterEntriesAreNamedAsTheViewsAreTitled)
{
    QStringList entries;
    whenShown<frmFilter>([&](frmFilter &w) {
        auto *tables = w.findChild<QComboBox *>(QStringLiteral("cboTables"));
        for (int i = 0; i < tables->count(); ++i)
            entries << tables->itemText(i);
        w.reject();
    });
    click(QStringLiteral("mnuSubFilter_1"));
    QStringList titles;
    for (int i : {0, 1})
        titles << program->mainWindow()->findChild<QLabel *>(QStringLiteral("lblTitle_%1").arg(i))->text().remove(QStringLiteral("(过滤)"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(titles.at(0).isEmpty());
    EXPECT_EQ(entries, titles);
}

TEST_F(QueryMenu, LoginRecordsOpenInAResultWindow)
{
    QAction *entry = action(QStringLiteral("mnuShowLogons"));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->isEnabled());
    QString title;
    whenShown<frmDataGrid>([&](frmDataGrid &w) {
        title = w.windowTitle();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuShowLogons"));
    EXPECT_EQ(title, QStringLiteral("用户登录记录"));
}

TEST_F(QueryMenu, QueryAndTotalsCommandsOpenTheirWindows)
{
    ASSERT_TRUE(action(QStringLiteral("mnuQuery"))->isEnabled());
    click(QStringLiteral("mnuQuery"));
    frmQuery *query = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<frmQuery *>(top); w && w->isVisible())
            query = w;
    ASSERT_TRUE(query) << "the query window stays open beside the main window";
    query->close();

    ASSERT_TRUE(action(QStringLiteral("mnuTotal"))->isEnabled());
    bool seen = false;
    whenShown<frmTotalMan>([&](frmTotalMan &w) {
        seen = true;
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuTotal"));
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace kv::test
