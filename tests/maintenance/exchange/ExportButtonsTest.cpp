// The export buttons of the windows that hand their grid to the export: the kit window, the query
// result window and the plans window, each opened from its menu entry in the running program, its
// export button clicked, the file dialog and the title answered, and the workbook read back.
#include "ExchangeFiles.h"
#include "mainwin/ProgramFixture.h"

#include "core/frmTrack.h"
#include "users/clsPrivate.h"
#include "maintenance/ui/ExchangeWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "planning/Plans.h"
#include "planning/ui/PlanningWindows.h"
#include "query/ui/QueryWindows.h"
#include "support/ui/DialogsDriver.h"
#include "workspace/Workspace.h"
#include "support/ui/FileDialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QTableView>
#include <QTest>

namespace kv::test {
namespace {

// Seeds one account set, starts the program on it and runs one scenario per window. Control is
// inverted: opening a window or clicking a button may enter a nested event loop, so whoever must
// answer it is set up first. A timer from whenWindow finds the window, and its callback prepares
// it, exports, closes it and sets a flag. The test body waits for that flag before it reads the
// zip members of the workbook. The seeded codes and prices reappear as the expected cell texts.
class ExportButtons : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        {
            // The inner scope lets go of this handle before the program starts on the seeded set.
            auto db = makeAccountSet();
            ASSERT_TRUE(db);
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, Complex) VALUES "
                                    "('K1', '五金', '工具套装', 'M1', 1), ('A01', '五金', '活动扳手', 'L', 0), "
                                    "('B02', '五金', '十字螺丝刀', 'S', 0)"));
            // Two A01 at 7.5 make up K1; the price is what the kit case later finds as the number
            // cell <v>7.5</v>.
            db->exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, a.ID, 2, 7.5 FROM 货品信息表 k, "
                                    "货品信息表 a WHERE k.货品编码 = 'K1' AND a.货品编码 = 'A01'"));
            const qint32 plan = CreatePlan(*db, QStringLiteral("2026-03-05计划"));
            AddPlanItem(*db, plan, db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'B02'")).toInt());
        }
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
            registerExchangeWindows(ws);
            registerPartnerKitWindows(ws);
            registerQueryWindows(ws);
            registerPlanningWindows(ws);
        }));
    }
    // Runs act on the first visible top-level window of that class (modal or not) once it is up.
    static void whenWindow(const char *className, std::function<void(QWidget &)> act)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, className, act] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && qstrcmp(top->metaObject()->className(), className) == 0) {
                    // Stopped before act runs, because act opens dialogs whose event loops would
                    // otherwise let the timer fire again and start act twice. Deletion is deferred
                    // since this lambda, and the act it holds, belong to the timer's connection.
                    poll->stop();
                    poll->deleteLater();
                    act(*top);
                    // Leaves the list at once: act may have closed windows that it still names.
                    return;
                }
        });
        poll->start(10);
    }
    static void clickButton(QWidget &w, const char *name)
    {
        auto *button = w.findChild<QAbstractButton *>(QLatin1String(name));
        // A failed ASSERT leaves only this function, so the caller still goes on to its next
        // click.
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

// The kit window shows a kit once the user picks it from the goods picker.
void pickKit(QWidget &w)
{
    // Set up before the click on cmdTrack, which does not return while a modal picker is open.
    onModal<frmTrack>([](frmTrack *d) {
        QAbstractItemModel *m = d->dbgTrack->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == QStringLiteral("K1")) {
                    d->dbgTrack->setCurrentIndex(m->index(r, c));
                    QTest::mouseClick(d->OKButton, Qt::LeftButton);
                    return;
                }
        // Without a K1 cell the picker is dismissed, so the click that opened it can return.
        d->reject();
    });
    QTest::mouseClick(w.findChild<QAbstractButton *>(QStringLiteral("cmdTrack")), Qt::LeftButton);
}

TEST_F(ExportButtons, EachWindowWritesItsGridToTheChosenWorkbook)
{
    const struct
    {
        const char *entry;
        const char *window;
        std::function<void(QWidget &)> prepare;
        std::optional<QString> titleAnswer;   // when the export asks for the sheet's title
        // The name expected in the workbook: the plan seeded as 2026-03-05计划 gives 2026-03-05计划项目,
        // while the login records take the title answered.
        QString sheet;
        QStringList contents;
    } cases[] = {
        {"mnuInfoMan_5", "kv::frmGGroups", pickKit, std::nullopt, QStringLiteral("K1套件配置"),
         {QStringLiteral("A01"), QStringLiteral("活动扳手"), QStringLiteral("<v>7.5</v>")}},
        {"mnuShowLogons", "kv::frmDataGrid", {}, QStringLiteral("登录记录"), QStringLiteral("登录记录"),
         {QStringLiteral("用户名"), QStringLiteral("开始时间"), workspace->currentUser()->Name}},
        {"mnuInfoMan_6", "kv::frmPlans", {}, std::nullopt, QStringLiteral("2026-03-05计划项目"),
         {QStringLiteral("B02"), QStringLiteral("十字螺丝刀")}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // A new name for each case, export0.xlsx to export2.xlsx, so an earlier workbook cannot
        // satisfy the checks of a later one.
        const QString path = folder.filePath(QStringLiteral("export%1.xlsx").arg(n++));
        ui.clear();
        bool done = false;
        whenWindow(c.window, [&](QWidget &w) {
            if (c.prepare)
                c.prepare(w);
            whenModal<QFileDialog>([path](QFileDialog &d) {
                chooseInDialog(d, path);
                // Invoked by name because QFileDialog::accept is protected.
                QMetaObject::invokeMethod(&d, "accept");
            });
            if (c.titleAnswer)
                ui.answerInput(*c.titleAnswer);
            clickButton(w, "cmdExport");
            clickButton(w, "cmdClose");
            done = true;
        });
        ui.answer(MsgAnswer::Yes);   // the login records ask whether to show every user's
        ASSERT_TRUE(action(QLatin1String(c.entry))->isEnabled());
        click(QLatin1String(c.entry));
        // The click may return before the callback has finished, so the flag decides, for at most
        // ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        EXPECT_TRUE(ui.lastMessage() == QStringLiteral("恭喜您!数据导出操作成功!")) << ui.lastMessage().toStdString();
        ASSERT_TRUE(QFile::exists(path));
        const QString book = zipMember(path, QStringLiteral("xl/workbook.xml"));
        EXPECT_TRUE(book.contains(QStringLiteral("name=\"") + c.sheet + QLatin1Char('"'))) << book.toStdString();
        // Cell text may stand in the sheet or in the shared strings, so both are searched as one.
        const QString sheet = zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"))
                              + zipMember(path, QStringLiteral("xl/sharedStrings.xml"));
        for (const QString &text : c.contents)
            EXPECT_TRUE(sheet.contains(text)) << text.toStdString() << "\n" << sheet.toStdString();
        EXPECT_FALSE(sheet.contains(QStringLiteral(">ID<"))) << "the key column is left out";
    }
}

} // namespace
} // namespace kv::test
