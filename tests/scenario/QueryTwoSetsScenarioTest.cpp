// One long run of the program over two account sets: the head office's (A) with its sales, and a
// branch's (B) with a third goods and none sold. The query window, its saved queries, the result
// window and the tax and profit totals are used in A, then in B opened from the file menu, then in A
// again, three times over. What belongs to one set (its saved queries, its choice to start the totals
// at once, its figures, a query window left open on it) never shows in or acts on the other, coming
// back shows the set as it is now, and nothing of the commands stays behind: no temporary view, no
// window, no connection, no file in the temporary folder, and a compact right afterwards goes through.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>

namespace kv::test {
namespace {

class QueryTwoSetsScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override { sellFromTheSet(db); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch([&](Database &db) {
            sellFromTheSet(db);
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) "
                                    "VALUES ('C01', '五金', '垫圈', '个', 1)"));
        }));
        ASSERT_NO_FATAL_FAILURE(ScenarioFixture::SetUp());
    }

    static QStringList tableEntries(frmQuery &q)
    {
        QStringList texts;
        auto *list = q.findChild<QListWidget *>(QStringLiteral("lstTables"));
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    // Types a whole statement into the query window in direct-SQL mode, over what it holds.
    static void typeStatement(frmQuery &q, const QString &statement)
    {
        auto *mode = q.findChild<QCheckBox *>(QStringLiteral("chkSQLMode"));
        if (!mode->isChecked())
            QTest::mouseClick(mode, Qt::LeftButton);
        auto *text = q.findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Delete);
        typeText(text, statement);
    }
    // 运行 with 执行查询吗? answered yes: the rows the result window shows, or none when it did not open.
    std::optional<QStringList> runShown(frmQuery &q)
    {
        std::optional<QStringList> shown;
        whenModal<frmDataGrid>([&shown](frmDataGrid &w) {
            shown = resultRows(w);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(q.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        return shown;
    }
    struct Totals
    {
        bool opened = false;
        bool ticked = false;
        QString atOpen;   // what the totals column showed once the window was up
        QString counted;  // after 开始
    };
    // 税费及利润统计 from the menu: what it shows when it opens, and after 开始; the start-at-once box
    // is set as asked (unchanged when tick is empty) before the window is closed.
    Totals totalsWindow(std::optional<bool> tick = {})
    {
        Totals t;
        whenModal<frmTotalMan>([&t, tick](frmTotalMan &w) {
            t.opened = true;
            auto *box = w.findChild<QCheckBox *>(QStringLiteral("chkDoRight"));
            auto *shown = w.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"));
            auto *start = w.findChild<QPushButton *>(QStringLiteral("cmdStart"));
            // A set that starts at once counts in the background and shows its totals when they are
            // up (开始 waits for them), however long a loaded machine takes; one that does not shows
            // nothing by itself.
            if (box->isChecked())
                EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->text().isEmpty() && start->isEnabled(); }, 30000));
            else
                QTest::qWait(100);
            t.ticked = box->isChecked();
            t.atOpen = shown->text();
            QTest::mouseClick(start, Qt::LeftButton);
            t.counted = shown->text();
            if (tick && box->isChecked() != *tick)
                QTest::mouseClick(box, Qt::LeftButton);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuTotal")));
        return t;
    }
    int tempViews()
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='view'")).toInt();
    }
    static QStringList tempFiles()
    {
        return QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(QueryTwoSetsScenario, EachSetShowsItsOwnQueriesAndTotalsAndNothingStaysBehind)
{
    // Head office: 10 螺栓 in at 5, 4 sold at 8.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("8")));

    // The head office wants its totals at once, and keeps a stock list of its goods.
    const Totals first = totalsWindow(true);
    ASSERT_TRUE(first.opened);
    EXPECT_FALSE(first.ticked);
    EXPECT_TRUE(first.atOpen.isEmpty());
    ASSERT_TRUE(first.counted.contains(QStringLiteral("20.00"))) << first.counted.toStdString();   // 4 × 5 bought
    ASSERT_TRUE(first.counted.contains(QStringLiteral("32.00"))) << first.counted.toStdString();   // 4 × 8 sold
    const QString headTotals = first.counted;
    {
        QPointer<frmQuery> q = openQueryWindow();
        ASSERT_TRUE(q);
        typeStatement(*q, QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码"));
        ui.answerInput(QStringLiteral("甲清单"));
        QTest::mouseClick(q->findChild<QPushButton *>(QStringLiteral("cmdSaveQDF")), Qt::LeftButton);
        ASSERT_TRUE(tableEntries(*q).contains(QStringLiteral("甲清单"))) << ui.lastMessage().toStdString();
        q->close();
    }
    const QStringList headGoods{QStringLiteral("A01|螺栓"), QStringLiteral("B01|螺母")};
    const QStringList branchGoods{QStringLiteral("A01|螺栓"), QStringLiteral("B01|螺母"), QStringLiteral("C01|垫圈")};

    // The temporary folder is the program's own for this run: nothing another program puts there
    // counts.
    const QString privateTemp = QDir(folder.path()).filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(privateTemp));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", privateTemp.toLocal8Bit());
    const auto restoreTemp = qScopeGuard([oldTemp] {
        if (oldTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemp);
    });
    ASSERT_EQ(QDir(QDir::tempPath()).canonicalPath(), QDir(privateTemp).canonicalPath());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int children = int(window()->children().size());
    const int tops = int(QApplication::topLevelWidgets().size());
    const int connections = int(QSqlDatabase::connectionNames().size());
    const QStringList temporary = tempFiles();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A query window left open on the head office goes with it.
        QPointer<frmQuery> left = openQueryWindow();
        ASSERT_TRUE(left);
        ASSERT_NO_FATAL_FAILURE(clickItem(left->findChild<QListWidget *>(QStringLiteral("lstTables")), QStringLiteral("甲清单")));

        ui.clear();
        ASSERT_NO_FATAL_FAILURE(openSet(branch));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!left || !left->isVisible()) << "the head office's query window stays open on the branch";

        // The branch: its own goods, no 甲清单, totals of nothing and not started at once.
        {
            QPointer<frmQuery> q = openQueryWindow();
            ASSERT_TRUE(q);
            EXPECT_FALSE(tableEntries(*q).contains(QStringLiteral("甲清单")));
            typeStatement(*q, QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码"));
            EXPECT_EQ(runShown(*q), branchGoods) << ui.lastMessage().toStdString();
            q->close();
        }
        const Totals there = totalsWindow();
        ASSERT_TRUE(there.opened);
        EXPECT_FALSE(there.ticked) << "the head office's choice to start at once acts on the branch";
        EXPECT_TRUE(there.atOpen.isEmpty()) << there.atOpen.toStdString();
        EXPECT_EQ(there.counted.count(QStringLiteral("0.00")), 5) << there.counted.toStdString();
        EXPECT_EQ(tempViews(), 0);

        // Back to the head office: its saved list reads its goods, its totals are up at once.
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(openSet(headOffice()));
        {
            QPointer<frmQuery> q = openQueryWindow();
            ASSERT_TRUE(q);
            ASSERT_TRUE(tableEntries(*q).contains(QStringLiteral("甲清单")));
            ASSERT_NO_FATAL_FAILURE(clickItem(q->findChild<QListWidget *>(QStringLiteral("lstTables")), QStringLiteral("甲清单")));
            auto *mode = q->findChild<QCheckBox *>(QStringLiteral("chkSQLMode"));
            if (mode->isChecked())
                QTest::mouseClick(mode, Qt::LeftButton);
            EXPECT_EQ(runShown(*q), headGoods) << ui.lastMessage().toStdString();
            q->close();
        }
        const Totals back = totalsWindow();
        ASSERT_TRUE(back.opened);
        EXPECT_TRUE(back.ticked);
        EXPECT_EQ(back.atOpen, headTotals);
        EXPECT_EQ(back.counted, headTotals);
        EXPECT_EQ(tempViews(), 0);
    }

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(int(window()->children().size()), children);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), tops);
    EXPECT_EQ(int(QSqlDatabase::connectionNames().size()), connections);
    EXPECT_EQ(tempFiles(), temporary);

    // Nothing holds the file: the set compacts at once.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCompact_0")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
}

} // namespace
} // namespace kv::test
