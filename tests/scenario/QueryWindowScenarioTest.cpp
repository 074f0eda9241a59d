// A query window left open beside the main window while the account set under it is compacted,
// backed up or restored (each closes the file for a while): the window goes with the set it was
// built on, nothing of its temporary views stays behind, and the next query window works on the set
// as it is now.
#include "ScenarioFixture.h"

#include "query/frmDataGrid.h"
#include "query/frmQuery.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kv::test {
namespace {

class QueryWindowScenario : public ScenarioFixture
{
protected:
    // Opens a query window from the menu and chooses the source, as the user clicks it.
    QPointer<frmQuery> openOn(const QString &source)
    {
        QPointer<frmQuery> query = openQueryWindow();
        if (!query)
            return query;
        auto *tables = query->findChild<QListWidget *>(QStringLiteral("lstTables"));
        const auto items = tables->findItems(source, Qt::MatchExactly);
        if (!items.isEmpty())
            QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, tables->visualItemRect(items.first()).center());
        return query;
    }
};

TEST_F(QueryWindowScenario, AQueryWindowLeftOpenGoesWithTheSetItWasBuiltOn)
{
    const struct
    {
        const char *command;
        const char *done;
    } cases[] = {{"mnuCompact_0", "恭喜!数据库整理压缩顺利完成!"},
                 {"mnuBackup_0", "恭喜!数据库备份顺利完成!"},
                 {"mnuRestore_0", "恭喜!数据库恢复顺利完成!"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        QPointer<frmQuery> query = openOn(QStringLiteral("货品信息表"));
        ASSERT_TRUE(query);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QString::fromLatin1(c.command)));
        EXPECT_EQ(ui.lastMessage(), QString::fromUtf8(c.done));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!query || !query->isVisible()) << "the window of the set closed stays open";

        // The next window lists the set as it is now and runs its statement.
        QPointer<frmQuery> next = openOn(QStringLiteral("货品信息表"));
        ASSERT_TRUE(next);
        int rows = -1;
        bool shown = false;
        auto *watch = new QTimer(next);
        QObject::connect(watch, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *w = qobject_cast<frmDataGrid *>(top); w && w->isVisible() && !shown) {
                    shown = true;
                    rows = int(w->source()->recordCount());
                    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        watch->start(20);
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(next->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        watch->stop();
        EXPECT_TRUE(shown) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows, 2);
        const QVariant left = workspace->core.CurrentDB->scalar(
            QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'qdf_Tmp%'"));
        EXPECT_EQ(left.toInt(), 0);
        next->close();
    }
}

} // namespace
} // namespace kv::test
