// One long run of the program: the entry windows opened and closed again and again, documents
// posted, the views refreshed, and another account set opened and left over and over. Each round
// leaves behind what the first one did and nothing more: no connection to a set, no window, no
// object under the main window, and each set shows its own documents when it comes back.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"

#include <QDir>
#include <QSqlDatabase>

namespace kv::test {
namespace {

class MainwinLongRun : public ScenarioFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch());
        ASSERT_NO_FATAL_FAILURE(ScenarioFixture::SetUp());
    }
    struct Held
    {
        qsizetype connections = 0;
        qsizetype objects = 0;
        qsizetype windows = 0;
        bool operator==(const Held &) const = default;
    };
    Held held()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Held h;
        h.connections = QSqlDatabase::connectionNames().size();
        h.objects = window()->findChildren<QObject *>().size();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMenu *>(w))
                ++h.windows;
        return h;
    }
    // One round: a delivery and an issue posted at the head office, the issue and query windows
    // opened and closed, the views refreshed, the branch opened with a delivery of its own, and the
    // head office opened again from the recent list.
    void round(int n)
    {
        ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("5")));
        ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1"), QString()));
        entryAction = [](frmInOut &) {};
        for (const char *command : {"mnuSubOperate_1", "mnuSubOperate_2", "mnuSubOperate_3", "mnuSubQuery"})
            ASSERT_TRUE(clickEntry(QString::fromLatin1(command))) << command;
        entryAction = {};
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewRefresh")));
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QString::number(n)) << "round " << n;

        answerFileDialog(branch);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileAOpen")));
        ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("branch.KVD"));
        EXPECT_EQ(stockOf(QStringLiteral("A01")), n == 1 ? QString() : QString::number(n - 1)) << "round " << n;
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("4")));
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QString::number(n)) << "round " << n;
        EXPECT_EQ(column(records(), QStringLiteral("数量")).size(), n) << "the branch shows its own deliveries";

        ASSERT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().contains(QStringLiteral("storage.dat")));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
        ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QString::number(n)) << "round " << n;
        EXPECT_EQ(column(records(), QStringLiteral("数量")).size(), n) << "the head office shows its own deliveries";
    }
};

TEST_F(MainwinLongRun, EveryRoundLeavesNoMoreBehindThanTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(round(1));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const Held afterFirst = held();
    for (int n = 2; n <= 5; ++n) {
        ASSERT_NO_FATAL_FAILURE(round(n));
        const Held now = held();
        EXPECT_EQ(now.connections, afterFirst.connections) << "round " << n;
        EXPECT_EQ(now.objects, afterFirst.objects) << "round " << n;
        EXPECT_EQ(now.windows, afterFirst.windows) << "round " << n;
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(数量) FROM 入库记录表")), QStringList{"5|10"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(数量) FROM 出库记录表")), QStringList{"5|5"});
}

} // namespace
} // namespace kv::test
