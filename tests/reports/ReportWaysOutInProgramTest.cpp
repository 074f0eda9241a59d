// Every way out of the print and summary commands of the main window in the running program: each
// date dialog left by 取消, Esc or its close box, the title box cancelled or left empty, a question
// answered No. Nothing is printed or moved, no temporary view stays, the pointer and the status line
// are back to normal, and the next command works.
#include "ReportProgramFixture.h"
#include "core/SysValues.h"
#include "core/frmSearch.h"
#include "query/frmDataGrid.h"
#include "reports/ui/ReportsWindows.h"
#include "support/TextPrinting.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

// Every check reads the same recorders: ui for messages, prompts, pointer and status line, pdf for
// the print target, and the workspace for the dates on view. They carry over from one command to
// the next, so each round of a test starts with ui.clear().
class ReportWaysOut : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function only returns from that function; the wrapper
        // makes it end this setup too.
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(0);
        ASSERT_TRUE(db);
        setSetting(QStringLiteral("TimeStep"), QStringLiteral("4"));
        setSetting(QStringLiteral("EndDate"), QStringLiteral("2024-04-01 00:00:00"));
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES (1, 'A01', '五金', '扳手', 'L', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        // The one row a report can print: 2 at 10 make 20, dated 7 March 2024.
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) VALUES "
                                "(1, 4, 2, 10, 20, '2024-03-07 10:00:00', '', 1, 1, 0)"));
        // Columns an A4 page holds.
        db->exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = 0 WHERE ID IN (SELECT ID FROM 系统信息表 WHERE Type = 'Item' "
                                "AND Demo = 'Normal' AND Value = 'InItem') AND 主题 NOT IN ('入库单号', '名称', '数量', '总额')"));
        // The set is filled before the program starts, so the main window opens on these rows and
        // settings.
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
        printInto(QStringLiteral("report.pdf"));
    }
    enum class Leave { Cancel, Esc, CloseBox };
    static void leave(frmSearch &d, Leave how)
    {
        switch (how) {
        case Leave::Cancel: QTest::mouseClick(d.cmdCancel, Qt::LeftButton); break;
        case Leave::Esc: QTest::keyClick(&d, Qt::Key_Escape); break;
        case Leave::CloseBox: d.close(); break;
        }
    }
    static void answer(frmSearch &d, int year, int month, int day)
    {
        d.txtSearch[0]->setText(QString::number(year));
        d.txtSearch[1]->setText(QString::number(month));
        d.txtSearch[2]->setText(QString::number(day));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    }
    // Compares with dates taken before the command. The checks don't stop at the first failure, so
    // one run shows everything a cancelled command left behind. It holds only while no earlier
    // step has printed, since an existing pdf fails it.
    void expectNothingDone(const kv::ViewDates &before)
    {
        EXPECT_EQ(workspace->view.ViewDates.start, before.start);
        EXPECT_EQ(workspace->view.ViewDates.end, before.end);
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(ui.waitCursor);
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    }
};

TEST_F(ReportWaysOut, RangeReportLeftAtEveryStepPrintsAndMovesNothing)
{
    // A copy, not a reference: a reference would follow the view and hide a move.
    const kv::ViewDates before = workspace->view.ViewDates;
    for (const Leave how : {Leave::Cancel, Leave::Esc, Leave::CloseBox}) {
        // A scoped enum has no text form, so the trace shows 0 for Cancel, 1 for Esc and 2 for
        // CloseBox.
        SCOPED_TRACE(int(how));
        // At the first date.
        ui.clear();
        bool asked = false;
        whenModal<frmSearch>([&](frmSearch &d) {
            asked = true;
            leave(d, how);
        });
        click(QStringLiteral("mnuSubPrint_4"));
        // Without this, a command that opened no dialog would pass as one that did nothing.
        ASSERT_TRUE(asked);
        // The title is asked for after both dates, so no prompt means the command ended at the
        // dialog.
        EXPECT_TRUE(ui.prompts.isEmpty());
        expectNothingDone(before);
        // At the second.
        ui.clear();
        bool second = false;
        whenModal<frmSearch>([&](frmSearch &first) {
            // Set up inside the first dialog's handler, before its OK is pressed, so that it is
            // waiting when the second dialog comes.
            whenModal<frmSearch>([&](frmSearch &d) {
                second = true;
                leave(d, how);
            });
            answer(first, 2024, 2, 1);
        });
        click(QStringLiteral("mnuSubPrint_4"));
        ASSERT_TRUE(second);
        EXPECT_TRUE(ui.prompts.isEmpty());
        expectNothingDone(before);
    }
    // The title box cancelled, or emptied.
    for (const std::optional<QString> &title : {std::optional<QString>(), std::optional<QString>(QString())}) {
        ui.clear();
        whenModal<frmSearch>([&](frmSearch &first) {
            whenModal<frmSearch>([&](frmSearch &d) { answer(d, 2024, 2, 28); });
            answer(first, 2024, 2, 1);
        });
        // An optional without a value is the box cancelled; one holding an empty string is the box
        // left empty.
        ui.answerInput(title);
        click(QStringLiteral("mnuSubPrint_4"));
        // Shows that both dates were accepted and the title box was reached. With no prompt
        // recorded, value(0) gives an empty string and the check fails without an out-of-range
        // access.
        EXPECT_EQ(ui.prompts.value(0), QStringLiteral("请输入打印报表的标题:"));
        expectNothingDone(before);
    }
    // The next report prints.
    ui.clear();
    // 1 to 31 March takes in the row of 7 March.
    whenModal<frmSearch>([&](frmSearch &first) {
        whenModal<frmSearch>([&](frmSearch &d) { answer(d, 2024, 3, 31); });
        answer(first, 2024, 3, 1);
    });
    ui.answerInput(QStringLiteral("三月"));
    click(QStringLiteral("mnuSubPrint_4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
}

TEST_F(ReportWaysOut, SummariesAndListsAnsweredNoLeaveNoViewAndTheNextOneShows)
{
    Database &db = workspace->core.CurrentDB.get();
    // A result window, should one open, is read and closed.
    QString caption;
    // Set up once for the whole test: caption stays empty through the commands answered No, and
    // the window of the final Yes fills it.
    whenModal<frmDataGrid>([&](frmDataGrid &w) {
        caption = w.windowTitle();
        w.close();
    });
    for (const char *command : {"mnuSubTotal_0", "mnuSubTotal_1", "mnuSubTotal_3", "mnuToolWarns", "mnuToolZeros"}) {
        SCOPED_TRACE(command);
        ui.clear();
        ui.answer(MsgAnswer::No);   // 执行查询吗?
        click(QString::fromUtf8(command));
        // Lets a window opened through a queued event appear before caption is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(caption.isEmpty()) << caption.toStdString();
        // The question itself counts as a message, so one means that nothing followed the No.
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_FALSE(ui.waitCursor);
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
        // SQLite lists temporary views in sqlite_temp_master, not in sqlite_master.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'qdfTmp%'")).toInt(), 0);
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuSubTotal_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000));
    // Only the ending is compared, as the caption has other words before it, such as 入库登记月.
    EXPECT_TRUE(caption.endsWith(QStringLiteral("供货单位汇总"))) << caption.toStdString();
}

} // namespace
} // namespace kv::test
