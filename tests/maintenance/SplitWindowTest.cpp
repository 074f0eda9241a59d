// The split window in the running program: 拆分帐套 opens it, items are added and removed with
// patterns, conditions combined, and 执行 writes the new set chosen in the save dialog.
#include "core/NewAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "maintenance/frmDevider.h"
#include "maintenance/ui/SplitWindows.h"
#include "platform/Database.h"
#include "support/ui/DialogsDriver.h"
#include "workspace/Workspace.h"
#include "SetContents.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/ShownText.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFile.h"
#include "support/RefusedWrite.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTest>

#include <tuple>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

namespace kv::test {
namespace {

class SplitWindow : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        const char *goods[][2] = {{"A1", "Apple"}, {"A2", "Apricot"}, {"B1", "Banana"}, {"C1", "Cherry"}};
        for (const auto &g : goods)
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, ?, ?, '个')"),
                     {QString::fromUtf8(g[0]), QString::fromUtf8(g[1]).left(1), QString::fromUtf8(g[1])});
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerSplitWindows(ws); }));
    }
    static void clickTab(frmDevider *w, int index)
    {
        QTest::mouseClick(w->tbsOption, Qt::LeftButton, {}, w->tbsOption->tabRect(index).center());
        QApplication::processEvents();
    }
    static void tick(frmDevider *w, int row)
    {
        QListWidgetItem *item = w->lstDivider->item(row);
        const QRect box = w->lstDivider->visualItemRect(item);
        QTest::mouseClick(w->lstDivider->viewport(), Qt::LeftButton, {}, QPoint(box.left() + box.height() / 2, box.center().y()));
    }
    // A click on the box itself, whatever width the layout gave the check box.
    static void tickBox(QCheckBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    }
    static QStringList entries(frmDevider *w)
    {
        QStringList all;
        for (int i = 0; i < w->lstDivider->count(); ++i)
            all << w->lstDivider->item(i)->text();
        return all;
    }
    // Runs the split into the file chosen in its dialog and closes the window.
    static void splitInto(frmDevider *w, const QString &target)
    {
        onModal<QFileDialog>([target](QFileDialog *d) {
            chooseInDialog(*d, target);
            static_cast<QDialog *>(d)->accept();
        });
        QTest::mouseClick(w->cmdExcute, Qt::LeftButton);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    }
    // 执行 into target in a split meant to fail: the messages shown (icon|text), whether the window
    // stayed open, and whether a file was left at target.
    std::tuple<QStringList, bool, bool> splitMeantToFail(frmDevider *w, const QString &target)
    {
        ui.clear();
        onModal<QFileDialog>([target](QFileDialog *d) {
            chooseInDialog(*d, target);
            static_cast<QDialog *>(d)->accept();
        });
        QTest::mouseClick(w->cmdExcute, Qt::LeftButton);
        QStringList shown;
        for (const auto &m : ui.messages)
            shown << QString::number(int(m.icon)) + QLatin1Char('|') + m.text;
        return {shown, w->isVisible(), QFileInfo::exists(target)};
    }
    QStringList goodsIn(const QString &path) { return goodsCodesIn(path, AccountSetPassword()); }
};

TEST_F(SplitWindow, CategoriesChosenByPatternMakeTheNewSet)
{
    ASSERT_TRUE(action(QStringLiteral("mnuFileSplit"))->isEnabled());
    const QString target = folder.filePath(QStringLiteral("part.KVD"));
    QStringList listed, afterRemove;
    QString added, nothingAdded;
    onModal<frmDevider>([&](frmDevider *w) {
        EXPECT_EQ(w->cmdExcute->text(), QStringLiteral("执行(&R)")) << "编辑 keeps Alt+E";
        ui.answerInput(QStringLiteral("a*"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        added = ui.lastMessage();
        listed = entries(w);
        ui.answerInput(QStringLiteral("A"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        nothingAdded = ui.lastMessage();
        ui.answerInput(QStringLiteral("B"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        ui.answerInput(QStringLiteral("b"));
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        afterRemove = entries(w);

        splitInto(w, target);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(added, QStringLiteral("新增下列项目:\n\nA."));
    EXPECT_EQ(listed, QStringList{QStringLiteral("A")});
    EXPECT_EQ(nothingAdded, QStringLiteral("对不起,没有符合要求的项目或条件被添加!"));
    EXPECT_EQ(afterRemove, QStringList{QStringLiteral("A")});
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
    EXPECT_EQ(goodsIn(target), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(workspace->core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
}

// "*" takes every category out again, and the report names each one removed.
TEST_F(SplitWindow, RemovingWithAStarTakesEveryChosenCategoryAndNamesThem)
{
    QStringList listed, afterRemove;
    QString removed;
    onModal<frmDevider>([&](frmDevider *w) {
        ui.answerInput(QStringLiteral("*"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        listed = entries(w);
        ui.answerInput(QStringLiteral("*"));
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        removed = ui.lastMessage();
        afterRemove = entries(w);
        ui.answerInput(QStringLiteral("*"));
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(removed, QStringLiteral("已经删除下列项目:\n\nA;B;C."));
    EXPECT_TRUE(afterRemove.isEmpty());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,没有符合条件的项目可以删除!"));
}

TEST_F(SplitWindow, ConditionsAreCombinedAndTheOpenSetIsNoTarget)
{
    QStringList combined;
    QString refusal;
    onModal<frmDevider>([&](frmDevider *w) {
        clickTab(w, 2);
        EXPECT_TRUE(w->cmdCombine->isVisible());
        EXPECT_FALSE(w->chkOption->isVisible());
        workspace->services().provide<AskFilter>([](const QString &, const QString &) { return QStringLiteral("名称 LIKE 'A*'"); });
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        workspace->services().provide<AskFilter>([](const QString &, const QString &) { return QStringLiteral("货品编码 <> 'A2'"); });
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        tick(w, 0);
        QTest::mouseClick(w->cmdCombine, Qt::LeftButton);
        refusal = ui.lastMessage();
        tick(w, 1);
        QTest::mouseClick(w->cmdCombine, Qt::LeftButton);
        combined = entries(w);

        // the open set's own file is refused and stays as it is
        const QString open = folder.filePath(QStringLiteral("storage.dat"));
        onModal<QFileDialog>([open](QFileDialog *d) {
            chooseInDialog(*d, open);
            static_cast<QDialog *>(d)->accept();
        });
        ui.answer(MsgAnswer::Yes);   // overwrite
        QTest::mouseClick(w->cmdExcute, Qt::LeftButton);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(refusal, QStringLiteral("请先选择要合并的项目!"));
    ASSERT_EQ(combined.size(), 1);
    // the two conditions are listed by pinyin (货 huo before 名 ming), ticked and joined in that order
    EXPECT_EQ(combined.first(), QStringLiteral("(货品编码 <> 'A2') AND (名称 LIKE 'A*')"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!拆分的目标不能是当前打开的帐套!"));
    EXPECT_EQ(workspace->core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
}

// 执行 with nothing chosen asks whether a copy of the whole set is wanted: No asks for no file and
// makes none, Yes makes the copy. A condition that is there but unticked is still chosen: it is
// kept by 删除 with a word, and one ticked alone is no pair for 合并.
TEST_F(SplitWindow, NothingChosenAsksForACopyAndAnUntickedConditionStays)
{
    const QString target = folder.filePath(QStringLiteral("copy.KVD"));
    bool dialogAfterNo = false;
    QList<ScriptedUserService::Shown> afterNo, emptyDelete, untickedDelete, loneCombine;
    QStringList kept, afterDelete;
    onModal<frmDevider>([&](frmDevider *w) {
        // A file dialog that comes up is noted and cancelled, while 执行 is at work only.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&dialogAfterNo] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialogAfterNo = true;
                d->reject();
            }
        });
        watch.start();
        ui.clear();
        ui.answer(MsgAnswer::No);
        QTest::mouseClick(w->cmdExcute, Qt::LeftButton);
        watch.stop();
        afterNo = ui.messages;
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    ASSERT_EQ(afterNo.size(), 1);
    EXPECT_EQ(afterNo[0].text, QStringLiteral("对不起!您没有指定任何拆分限制条件.\n要制作当前帐套的副本吗?"));
    EXPECT_EQ(afterNo[0].icon, MsgIcon::Question);
    EXPECT_EQ(afterNo[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(dialogAfterNo);
    EXPECT_FALSE(QFileInfo::exists(target));

    onModal<frmDevider>([&](frmDevider *w) {
        ui.answer(MsgAnswer::Yes);
        splitInto(w, target);
    });
    ui.clear();
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
    EXPECT_EQ(goodsIn(target), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"),
                                            QStringLiteral("C1")}));

    onModal<frmDevider>([&](frmDevider *w) {
        clickTab(w, 2);
        ui.clear();
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        emptyDelete = ui.messages;
        workspace->services().provide<AskFilter>([](const QString &, const QString &) { return QStringLiteral("名称 LIKE 'A*'"); });
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        ui.clear();
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        untickedDelete = ui.messages;
        kept = entries(w);
        tick(w, 0);
        ui.clear();
        QTest::mouseClick(w->cmdCombine, Qt::LeftButton);
        loneCombine = ui.messages;
        ui.clear();
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        afterDelete = entries(w);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_TRUE(emptyDelete.isEmpty());
    ASSERT_EQ(untickedDelete.size(), 1);
    EXPECT_EQ(untickedDelete[0].text, QStringLiteral("对不起,请先选择要删除的项目."));
    EXPECT_EQ(untickedDelete[0].icon, MsgIcon::None);
    EXPECT_EQ(kept, QStringList{QStringLiteral("名称 LIKE 'A*'")});
    EXPECT_TRUE(loneCombine.isEmpty());
    EXPECT_TRUE(afterDelete.isEmpty());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("已经删除下列项目:\n\n\n名称 LIKE 'A*'."));
}

// A file already at the chosen place is replaced only when the user says so: Enter at the question
// (its default button) keeps the file as it was, and so does No.
TEST_F(SplitWindow, AnExistingTargetIsReplacedOnlyWhenTheUserSaysYes)
{
    struct Case
    {
        const char *name;
        std::optional<MsgAnswer> answer;   // none: Enter
        bool replaced;
    };
    const Case cases[] = {{"enter", std::nullopt, false}, {"no", MsgAnswer::No, false}, {"yes", MsgAnswer::Yes, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder.filePath(QStringLiteral("taken-%1.KVD").arg(QLatin1String(c.name)));
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        ui.clear();
        onModal<frmDevider>([&](frmDevider *w) {
            ui.answerInput(QStringLiteral("A"));
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            if (c.answer)
                ui.answer(*c.answer);
            splitInto(w, target);
        });
        click(QStringLiteral("mnuFileSplit"));
        const auto asked = std::find_if(ui.messages.cbegin(), ui.messages.cend(), [](const auto &m) {
            return m.text == QStringLiteral("指定的文件已经存在.是否覆盖?");
        });
        ASSERT_NE(asked, ui.messages.cend());
        EXPECT_EQ(asked->icon, MsgIcon::Question);
        if (c.replaced) {
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
            EXPECT_EQ(goodsIn(target), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        } else {
            EXPECT_NE(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("kept"));
        }
    }
}

// The three options keep what the user ticked: the next window shows them, and so does the window
// of the program started again.
TEST_F(SplitWindow, OptionsTickedAreThereInTheNextWindowAndAfterARestart)
{
    struct Seen
    {
        bool showChosen = false, reverse = false, remain = false;
        QStringList listed;   // tab 1
    };
    const auto openWindow = [this](const std::function<void(frmDevider *)> &act) {
        Seen seen;
        onModal<frmDevider>([&](frmDevider *w) {
            seen.showChosen = w->chkOption->isChecked();
            seen.reverse = w->chkReverse->isChecked();
            seen.remain = w->chkRemain->isChecked();
            seen.listed = entries(w);
            if (act)
                act(w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        click(QStringLiteral("mnuFileSplit"));
        return seen;
    };
    const Seen first = openWindow([](frmDevider *w) {
        QCheckBox *showChosen = w->chkOption;
        QTest::mouseClick(showChosen, Qt::LeftButton, {}, QPoint(showChosen->height() / 2, showChosen->height() / 2));
        EXPECT_FALSE(showChosen->isChecked());
        tickBox(w->chkReverse);
        clickTab(w, 2);
        tickBox(w->chkRemain);
    });
    EXPECT_TRUE(first.showChosen);
    EXPECT_FALSE(first.reverse);
    EXPECT_FALSE(first.remain);
    EXPECT_TRUE(first.listed.isEmpty());

    const QStringList everyCategory{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const Seen next = openWindow({});
    EXPECT_FALSE(next.showChosen);
    EXPECT_TRUE(next.reverse);
    EXPECT_TRUE(next.remain);
    EXPECT_EQ(next.listed, everyCategory);

    closeProgram(program.get());
    program.reset();
    workspace.reset();
    ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerSplitWindows(ws); }));
    const Seen restarted = openWindow({});
    EXPECT_FALSE(restarted.showChosen);
    EXPECT_TRUE(restarted.reverse);
    EXPECT_TRUE(restarted.remain);
    EXPECT_EQ(restarted.listed, everyCategory);
}

// A 显示选中项目 that the settings store holds as no choice (edited by hand, left by another program)
// opens as when nothing is stored: the chosen items only. Only a stored 0 lists every category.
TEST_F(SplitWindow, AShowChosenSettingThatIsNoChoiceOpensAsTheDefault)
{
    struct Case
    {
        const char *stored;   // nullptr: not stored
        bool ticked;
    };
    const Case cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {" 0 ", false}, {"7", true}, {"abc", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        {
            RegistrySettings store;
            if (c.stored)
                store.setSetting(QStringLiteral("DevidShow"), QString::fromLatin1(c.stored));
            else
                store.remove(RegistrySettings::settingsSection(), QStringLiteral("DevidShow"));
            store.sync();
        }
        bool ticked = !c.ticked;
        int listed = -1;
        onModal<frmDevider>([&](frmDevider *w) {
            ticked = w->chkOption->isChecked();
            listed = w->lstDivider->count();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        click(QStringLiteral("mnuFileSplit"));
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(listed, c.ticked ? 0 : 3) << "the categories A, B and C";
    }
}

TEST_F(SplitWindow, ReversedWithTheGoodsKeptLeavesOutOnlyTheRowsOfTheChoice)
{
    Database &open = workspace->core.CurrentDB.get();
    open.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, 'L', 1 FROM 货品信息表"));
    const QString target = folder.filePath(QStringLiteral("rest.KVD"));
    onModal<frmDevider>([&](frmDevider *w) {
        ui.answerInput(QStringLiteral("A"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        tickBox(w->chkReverse);
        clickTab(w, 2);
        tickBox(w->chkRemain);
        splitInto(w, target);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
    EXPECT_EQ(goodsIn(target), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("C1")}));
    EXPECT_EQ(columnIn(target, AccountSetPassword(),
                       QStringLiteral("SELECT g.货品编码 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID ORDER BY 1")),
              (QStringList{QStringLiteral("B1"), QStringLiteral("C1")}));
    EXPECT_EQ(open.scalar(QStringLiteral("SELECT count(*) FROM 当前库存表")).toInt(), 4);
}

// A condition edited into one the database cannot run (a field the goods do not have): the split
// says why and that the thinning failed, leaves no new set, and the window stays open on its
// conditions; corrected with 编辑, the same window splits.
TEST_F(SplitWindow, AConditionTheDatabaseRefusesFailsTheSplitAndTheWindowStaysUsable)
{
    const QString target = folder.filePath(QStringLiteral("part.KVD"));
    QStringList failure, kept;
    bool openAfterFailure = false, targetAfterFailure = true;
    onModal<frmDevider>([&](frmDevider *w) {
        clickTab(w, 2);
        workspace->services().provide<AskFilter>([](const QString &, const QString &) { return QStringLiteral("名称 LIKE 'A*'"); });
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        w->lstDivider->setCurrentRow(0);
        ui.answerInput(QStringLiteral("没有的字段 = 1"));
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        std::tie(failure, openAfterFailure, targetAfterFailure) = splitMeantToFail(w, target);
        kept = entries(w);
        ui.answerInput(QStringLiteral("名称 LIKE 'A*'"));
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        splitInto(w, target);
    });
    click(QStringLiteral("mnuFileSplit"));
    ASSERT_EQ(failure.size(), 2) << failure.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failure[0].startsWith(QString::number(int(MsgIcon::Warning)) + QLatin1Char('|'))) << failure[0].toStdString();
    EXPECT_TRUE(failure[0].contains(QStringLiteral("没有的字段"))) << failure[0].toStdString();
    EXPECT_EQ(failure[1], QString::number(int(MsgIcon::Information)) + QStringLiteral("|数据表清理失败!"));
    EXPECT_TRUE(openAfterFailure);
    EXPECT_FALSE(targetAfterFailure);
    EXPECT_EQ(kept, QStringList{QStringLiteral("没有的字段 = 1")});
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
    EXPECT_EQ(goodsIn(target), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(workspace->core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
}

// Each step of thinning the copy that the database refuses fails the split the same way: the
// engine's words, then "数据表清理失败!", no new set, the open set as it was and the window open;
// the same split done again once the writes go through makes the set it would have made. The goods
// kept without their stock in the new set (保留冗余货品) are written too, their stock value going with
// the stock, and that write counts as a step of the thinning like the deletions.
TEST_F(SplitWindow, EveryStepOfThinningTheDatabaseRefusesFailsTheSplitAlike)
{
    Database &open = workspace->core.CurrentDB.get();
    // B1 and C1 hold stock, worth what they hold; only the goods of category A are kept.
    open.exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额 = 30 WHERE 货品编码 IN ('B1', 'C1')"));
    open.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, 'L', 3 FROM 货品信息表 "
                             "WHERE 货品编码 IN ('B1', 'C1')"));
    open.exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) SELECT ID, 3, 10, 30, "
                             "'2024-01-02 00:00:00' FROM 货品信息表 WHERE 货品编码 IN ('B1', 'C1')"));
    const auto contents = [&open] {
        QStringList rows;
        for (const QString &table : {QStringLiteral("货品信息表"), QStringLiteral("当前库存表"), QStringLiteral("库存序列表")}) {
            QSqlQuery q = open.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
            while (q.next()) {
                QStringList row{table};
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                rows << row.join(QLatin1Char('|'));
            }
        }
        return rows;
    };
    const QStringList before = contents();
    const struct
    {
        const char *table;
        RefusedWrite::Write write;
        bool keepGoods;   // 保留冗余货品
    } steps[] = {
        {"当前库存表", RefusedWrite::Write::Delete, false},
        {"库存序列表", RefusedWrite::Write::Delete, false},
        {"货品信息表", RefusedWrite::Write::Delete, false},
        {"当前库存表", RefusedWrite::Write::Delete, true},
        {"货品信息表", RefusedWrite::Write::Update, true},
    };
    const QString target = folder.filePath(QStringLiteral("part.KVD"));
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.table) + (step.write == RefusedWrite::Write::Update ? " update" : " delete")
                     + (step.keepGoods ? ", goods kept" : ""));
        QFile::remove(target);
        QStringList failure;
        bool openAfterFailure = false, targetAfterFailure = true;
        RefusedWrite refused(open, QString::fromUtf8(step.table), step.write);
        onModal<frmDevider>([&](frmDevider *w) {
            ui.answerInput(QStringLiteral("A"));
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            clickTab(w, 2);
            if (w->chkRemain->isChecked() != step.keepGoods)
                QTest::mouseClick(w->chkRemain, Qt::LeftButton, {},
                                  QPoint(w->chkRemain->height() / 2, w->chkRemain->height() / 2));
            EXPECT_EQ(w->chkRemain->isChecked(), step.keepGoods);
            std::tie(failure, openAfterFailure, targetAfterFailure) = splitMeantToFail(w, target);
            refused.lift();
            splitInto(w, target);
        });
        click(QStringLiteral("mnuFileSplit"));
        ASSERT_EQ(failure.size(), 2) << failure.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(failure[0], QString::number(int(MsgIcon::Warning)) + QStringLiteral("|disk full"));
        EXPECT_EQ(failure[1], QString::number(int(MsgIcon::Information)) + QStringLiteral("|数据表清理失败!"));
        EXPECT_TRUE(openAfterFailure);
        EXPECT_FALSE(targetAfterFailure);
        EXPECT_EQ(contents(), before) << "the open set is as it was";
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
        const QStringList kept = step.keepGoods ? QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"),
                                                              QStringLiteral("C1")}
                                                : QStringList{QStringLiteral("A1"), QStringLiteral("A2")};
        EXPECT_EQ(goodsIn(target), kept);
        EXPECT_EQ(columnIn(target, AccountSetPassword(), QStringLiteral("SELECT count(*) FROM 当前库存表")),
                  QStringList{QStringLiteral("0")});
        EXPECT_EQ(columnIn(target, AccountSetPassword(), QStringLiteral("SELECT sum(库存总额) FROM 货品信息表")),
                  QStringList{QStringLiteral("0")})
            << "the goods kept without their stock hold no stock value";
        EXPECT_EQ(columnIn(target, AccountSetPassword(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' "
                                                                        "AND name LIKE 'refused_write_%'")),
                  QStringList{QStringLiteral("0")});
    }
}

// A new set that cannot be written where the user chose it, in a folder nobody may write to or on
// a disk that fills up: the split says so in words the user reads, leaves no file there, and the
// window stays open with the open set as it was.
TEST_F(SplitWindow, ATargetThatCannotBeWrittenIsNamedAndLeavesNoFile)
{
    const QString locked = folder.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const struct
    {
        const char *name;
        QString target;
        bool fullDisk;
    } cases[] = {
        {"a folder nobody may write to", QDir(locked).filePath(QStringLiteral("part.KVD")), false},
        {"a disk that fills up", folder.filePath(QStringLiteral("part.KVD")), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        bool openAfter = false;
        bool skipped = false;
        onModal<frmDevider>([&](frmDevider *w) {
            clickTab(w, 1);
            ui.answerInput(QStringLiteral("A1"));
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            ui.clear();
            std::optional<ImmutableFile> noWriting;
            std::optional<FileSizeLimit> full;
            if (c.fullDisk)
                full.emplace(16 * 1024);
            else
                noWriting.emplace(locked);
            if (!(c.fullDisk ? full->ok() : noWriting->ok())) {
                skipped = true;
                QTest::mouseClick(w->cmdClose, Qt::LeftButton);
                return;
            }
            onModal<QFileDialog>([&c](QFileDialog *d) {
                chooseInDialog(*d, c.target);
                static_cast<QDialog *>(d)->accept();
            });
            QTest::mouseClick(w->cmdExcute, Qt::LeftButton);
            full.reset();
            noWriting.reset();
            for (const auto &m : ui.messages)
                shown << QString::number(int(m.icon)) + QLatin1Char('|') + m.text;
            openAfter = w->isVisible();
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileSplit"));
        if (skipped)
            continue;
        EXPECT_EQ(shown, QStringList{QString::number(int(MsgIcon::Information)) + QStringLiteral("|不能写入文件: ")
                                     + QDir::toNativeSeparators(c.target)});
        EXPECT_TRUE(openAfter);
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_EQ(QDir(QFileInfo(c.target).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
                  QStringList{});
        EXPECT_EQ(workspace->core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
    }
}

// An input box answered with blanks only is no answer: adding and removing items end without a
// word, and 编辑 keeps the condition it was asked about. The edit took the blanks for the condition,
// and the split then failed on a condition of nothing.
TEST_F(SplitWindow, InputBoxesAnsweredWithBlanksOnlyChangeNothing)
{
    const QString target = folder.filePath(QStringLiteral("part.KVD"));
    QStringList categories, conditions;
    QStringList said;
    onModal<frmDevider>([&](frmDevider *w) {
        ui.answerInput(QStringLiteral("A"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        ui.clear();
        for (QPushButton *button : {w->cmdAdd, w->cmdDel}) {
            ui.answerInput(QStringLiteral("   "));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        categories = entries(w);
        said = QStringList{ui.lastMessage()};
        QTest::mouseClick(w->cmdClear, Qt::LeftButton);
        clickTab(w, 2);
        workspace->services().provide<AskFilter>([](const QString &, const QString &) { return QStringLiteral("名称 LIKE 'A*'"); });
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        w->lstDivider->setCurrentRow(0);
        ui.clear();
        ui.answerInput(QStringLiteral("  \t "));
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        conditions = entries(w);
        said << ui.lastMessage();
        splitInto(w, target);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(categories, QStringList{QStringLiteral("A")});
    EXPECT_EQ(conditions, QStringList{QStringLiteral("名称 LIKE 'A*'")});
    EXPECT_EQ(said, (QStringList{QString(), QString()}));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
    EXPECT_EQ(goodsIn(target), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
}

TEST_F(SplitWindow, TabsChosenWithTheKeyboardListTheirOwnItems)
{
    QStringList codes, categories, codesAgain;
    QString shownCount;
    onModal<frmDevider>([&](frmDevider *w) {
        ui.answerInput(QStringLiteral("A"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        // to the codes with the arrow key: the list is the codes' (none chosen yet)
        w->tbsOption->setFocus();
        QTest::keyClick(w->tbsOption, Qt::Key_Right);
        QApplication::processEvents();
        codes = entries(w);
        shownCount = w->lblInfo[1]->text();
        ui.answerInput(QStringLiteral("B*"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        QTest::keyClick(w->tbsOption, Qt::Key_Left);
        QApplication::processEvents();
        categories = entries(w);
        QTest::keyClick(w->tbsOption, Qt::Key_Right);
        QApplication::processEvents();
        codesAgain = entries(w);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(codes, QStringList());
    EXPECT_EQ(shownCount, QStringLiteral("0"));
    EXPECT_EQ(categories, QStringList{QStringLiteral("A")});
    EXPECT_EQ(codesAgain, QStringList{QStringLiteral("B1")});
}

// The window's keys as the user presses them: Alt and the underlined letter of each button, on the
// tab that shows it, and Esc to leave.
TEST_F(SplitWindow, EachButtonAnswersItsKey)
{
    QStringList added, afterClear;
    int messagesBeforeCombine = -1, messagesAfterCombine = -1;
    bool closed = false;
    onModal<frmDevider>([&](frmDevider *w) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->lstDivider->setFocus();
        // A button's key presses it as a click does, the moment after the key: each step waits for
        // what the button does.
        const auto press = [w](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); };
        const auto promptsReach = [this](int n) { return QTest::qWaitFor([&] { return ui.prompts.size() == n; }, 3000); };
        ui.answerInput(QStringLiteral("A"));
        press(Qt::Key_A);                                            // 添加(&A)
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->lstDivider->count() == 1; }, 3000));
        added = entries(w);
        ui.answerInput(std::nullopt);
        press(Qt::Key_D);                                            // 删除(&D), answered with Cancel
        EXPECT_TRUE(promptsReach(2));
        press(Qt::Key_C);                                            // 清除(&C)
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->lstDivider->count() == 0; }, 3000));
        afterClear = entries(w);
        clickTab(w, 2);
        workspace->services().provide<AskFilter>([](const QString &, const QString &) { return QStringLiteral("名称 LIKE 'A*'"); });
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        w->lstDivider->setCurrentRow(0);
        w->lstDivider->setFocus();
        ui.answerInput(std::nullopt);
        press(Qt::Key_E);                                            // 编辑(&E), answered with Cancel
        EXPECT_TRUE(promptsReach(3));
        messagesBeforeCombine = int(ui.messages.size());
        press(Qt::Key_J);                                            // 合并(&J): one entry, nothing to say
        EXPECT_TRUE(w->cmdCombine->isDown());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->cmdCombine->isDown(); }, 3000));
        messagesAfterCombine = int(ui.messages.size());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);   // 关闭(&X)
        closed = !w->isVisible();
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(added, QStringList{QStringLiteral("A")});
    EXPECT_TRUE(afterClear.isEmpty());
    EXPECT_EQ(ui.prompts, (QStringList{QStringLiteral("请输入新项目名(可以采用统配符):"), QStringLiteral("请输入要删除的项目名(可以采用统配符):"),
                                       QStringLiteral("请编辑当前的条件:")}));
    EXPECT_EQ(messagesAfterCombine, messagesBeforeCombine);
    EXPECT_TRUE(closed);
}

// The pointer over an entry shows its whole text as the list's tip; over the list where no entry
// is, the tip is empty again.
TEST_F(SplitWindow, TheTipNamesTheEntryUnderThePointer)
{
    QString overFirst, overSecond, belowThem;
    onModal<frmDevider>([&](frmDevider *w) {
        ui.answerInput(QStringLiteral("*"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        QWidget *viewport = w->lstDivider->viewport();
        const QRect first = w->lstDivider->visualItemRect(w->lstDivider->item(0));
        const QRect second = w->lstDivider->visualItemRect(w->lstDivider->item(1));
        const int last = w->lstDivider->count() - 1;
        const QPoint below(first.center().x(), w->lstDivider->visualItemRect(w->lstDivider->item(last)).bottom() + 20);
        EXPECT_LT(below.y(), viewport->height());
        // The pointer moves with no button held, as the window system reports it (the offscreen
        // platform moves no pointer of its own).
        const auto moveTo = [viewport](const QPoint &at) {
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        };
        moveTo(first.center());
        overFirst = w->lstDivider->toolTip();
        moveTo(second.center());
        overSecond = w->lstDivider->toolTip();
        moveTo(below);
        belowThem = w->lstDivider->toolTip();
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(overFirst, QStringLiteral("A"));
    EXPECT_EQ(overSecond, QStringLiteral("B"));
    EXPECT_EQ(belowThem, QString());
}

// A category that looks like markup is named in the tip as it is stored.
TEST_F(SplitWindow, TheTipShowsACategoryThatLooksLikeMarkupAsStored)
{
    const QString category = QStringLiteral("<B>五金");
    workspace->core.CurrentDB->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('D1', ?, '螺丝', '个')"),
                                    {category});
    QString over;
    onModal<frmDevider>([&](frmDevider *w) {
        ui.answerInput(QStringLiteral("<*"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        QWidget *viewport = w->lstDivider->viewport();
        ASSERT_EQ(entries(w), QStringList{category});
        const QPoint at = w->lstDivider->visualItemRect(w->lstDivider->item(0)).center();
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        over = w->lstDivider->toolTip();
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(shownTip(over), category);
}

// The chosen categories are sorted as the set sorts text, Chinese by pinyin and letters without
// regard to case, on a desktop in any language: the list of every category and the list of the
// chosen ones show them in the same order.
TEST_F(SplitWindow, ChosenCategoriesAreSortedAsTheSetSortsThem)
{
    for (const char *category : {"张", "李", "王", "阿"})
        workspace->core.CurrentDB->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, ?, '货', '个')"),
                                        {QStringLiteral("Z") + QString::fromUtf8(category), QString::fromUtf8(category)});
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList chosen, every;
    onModal<frmDevider>([&](frmDevider *w) {
        ui.answerInput(QStringLiteral("张*"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        ui.answerInput(QStringLiteral("*"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        chosen = entries(w);
        QCheckBox *showChosen = w->chkOption;
        QTest::mouseClick(showChosen, Qt::LeftButton, {}, QPoint(showChosen->height() / 2, showChosen->height() / 2));
        every = entries(w);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    QLocale::setDefault(before);
    const QStringList pinyin{QStringLiteral("阿"), QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("张"),
                             QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    EXPECT_EQ(every, pinyin);
    EXPECT_EQ(chosen, pinyin);
}

// Categories and codes as people type and paste them (a quote, an ampersand, a number sign, brackets,
// LIKE's own wildcards, full-width letters, a character beyond the basic plane, blanks at the ends)
// are chosen in the list and split as they stand: the new set holds exactly their goods.
TEST_F(SplitWindow, CategoriesAndCodesOfAnyTextSplitAsTheyStand)
{
    const QStringList awkward{QStringLiteral("五金&工具"), QStringLiteral("#1号"), QStringLiteral("包装!"),
                              QStringLiteral("说\"明"), QStringLiteral("[旧]"), QStringLiteral("50%"),
                              QStringLiteral("a_b"), QStringLiteral("𠮷野家"), QStringLiteral("O'Neil"),
                              QStringLiteral("ＡＢＣ"), QStringLiteral(" 前后 "), QStringLiteral("x|y;z,w")};
    int n = 0;
    for (const QString &text : awkward) {
        ++n;
        // Goods Kn carry the text as their category, goods Vn as their code.
        workspace->core.CurrentDB->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, ?, '货', '个')"),
                                        {QStringLiteral("K%1").arg(n, 2, 10, QLatin1Char('0')), text});
        workspace->core.CurrentDB->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, 'V', ?, '个')"),
                                        {text, QStringLiteral("货%1").arg(n)});
    }
    struct Case { int tab; const char *prefix; };
    for (const Case c : {Case{0, "K"}, Case{1, ""}}) {
        SCOPED_TRACE(c.tab);
        const QString target = folder.filePath(QStringLiteral("part%1.KVD").arg(c.tab));
        QStringList listed;
        onModal<frmDevider>([&](frmDevider *w) {
            clickTab(w, c.tab);
            if (w->chkOption->isChecked()) {
                QCheckBox *showChosen = w->chkOption;
                QTest::mouseClick(showChosen, Qt::LeftButton, {}, QPoint(showChosen->height() / 2, showChosen->height() / 2));
            }
            listed = entries(w);
            for (const QString &text : awkward) {
                const int row = int(listed.indexOf(text));
                ASSERT_GE(row, 0) << text.toStdString();
                tick(w, row);
            }
            splitInto(w, target);
        });
        click(QStringLiteral("mnuFileSplit"));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
        QStringList expected;
        if (c.tab == 0) {
            for (int i = 1; i <= n; ++i)
                expected << QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
        } else {
            expected = awkward;
        }
        QStringList kept = goodsIn(target);
        std::sort(kept.begin(), kept.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
    }
}

// SQL's own wildcards typed into a pattern are the characters themselves: "50%" adds the category
// 50% and not 500, "a_b" adds a_b and not axb, and removing "a_b" leaves axb chosen.
TEST_F(SplitWindow, PercentAndUnderscoreInAPatternAreThemselves)
{
    for (const char *category : {"50%", "500", "a_b", "axb"})
        workspace->core.CurrentDB->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, ?, '货', '个')"),
                                        {QStringLiteral("P") + QString::fromUtf8(category), QString::fromUtf8(category)});
    QStringList reports, chosen;
    onModal<frmDevider>([&](frmDevider *w) {
        for (const char *pattern : {"50%", "a_b", "axb"}) {
            ui.answerInput(QString::fromUtf8(pattern));
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            reports << ui.lastMessage();
        }
        ui.answerInput(QStringLiteral("a_b"));
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        reports << ui.lastMessage();
        chosen = entries(w);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    EXPECT_EQ(reports, (QStringList{QStringLiteral("新增下列项目:\n\n50%."), QStringLiteral("新增下列项目:\n\na_b."),
                                    QStringLiteral("新增下列项目:\n\naxb."), QStringLiteral("已经删除下列项目:\n\na_b.")}));
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("50%"), QStringLiteral("axb")}));
}

} // namespace
} // namespace kv::test
