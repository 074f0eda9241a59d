// The check records window and the merge window, driven as a user does: items clicked and checked,
// buttons clicked, questions answered.
#include "StockcheckFixture.h"

#include "core/frmTrack.h"
#include "masterdata/GoodsPicker.h"
#include "stockcheck/frmCheckMan.h"
#include "support/RefusedWrite.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/ShownText.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

namespace kv::test {
namespace {

class CheckManWindow : public StockcheckFixture
{
public:
    std::unique_ptr<frmCheckMan> open(long action)
    {
        auto w = std::make_unique<frmCheckMan>(*ws);
        w->lAction = action;
        w->LoadDefault();
        activate(w.get());
        return w;
    }
    static QStringList texts(frmCheckMan *w)
    {
        QStringList out;
        for (int i = 0; i < w->lstChecks->count(); ++i)
            out << w->lstChecks->item(i)->text();
        return out;
    }
    static void select(frmCheckMan *w, int row)
    {
        QListWidgetItem *item = w->lstChecks->item(row);
        const QRect r = w->lstChecks->visualItemRect(item);
        QTest::mouseClick(w->lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    }
    // Selects the row and ticks its box with the space bar.
    static void tick(frmCheckMan *w, int row)
    {
        select(w, row);
        QTest::keyClick(w->lstChecks, Qt::Key_Space);
    }
    // Picks the row with that key text in the record picker the next modal window is.
    void pickNext(const QString &text)
    {
        onModal<frmTrack>([text](frmTrack *d) {
            for (int r = 0; r < d->dbgTrack->model()->rowCount(); ++r)
                for (int c = 0; c < d->dbgTrack->model()->columnCount(); ++c)
                    if (d->dbgTrack->model()->index(r, c).data().toString() == text)
                        d->dbgTrack->setCurrentIndex(d->dbgTrack->model()->index(r, 0));
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
        });
    }
};

TEST_F(CheckManWindow, EmptyAccountSetShowsNoChecksAndOffButtons)
{
    auto w = open(0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("盘库记录管理"));
    EXPECT_EQ(w->lstChecks->count(), 0);
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("无"));
    EXPECT_TRUE(w->cmbButton[0]->isEnabled());
    EXPECT_FALSE(w->cmbButton[1]->isEnabled());
    EXPECT_FALSE(w->cmbButton[2]->isEnabled());
    EXPECT_EQ(w->cmbButton[3]->text(), QStringLiteral("退出(&X)"));
    QTest::mouseClick(w->cmbButton[3], Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CheckManWindow, SetCurrentAndDeleteChecks)
{
    const qint64 a = check(QStringLiteral("2004-03-02 09:05:03"));
    const qint64 b = check(QStringLiteral("2004-01-15 18:30:00"));
    ws->settings.CheckID = int(a);
    auto w = open(0);
    EXPECT_EQ(texts(w.get()), (QStringList{QStringLiteral("2004年01月15日18时30分"), QStringLiteral("2004年03月02日09时05分")}));
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("2004年03月02日09时05分"));

    select(w.get(), 1);
    EXPECT_FALSE(w->cmbButton[2]->isEnabled()) << "the current check is current already";
    select(w.get(), 0);
    ASSERT_TRUE(w->cmbButton[2]->isEnabled());
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ws->settings.CheckID, a);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ui.messages.last().title, QStringLiteral("当前盘库调整确认"));
    EXPECT_EQ(ws->settings.CheckID, b);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QString::number(b));
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("2004年01月15日18时30分"));
    EXPECT_FALSE(w->cmbButton[2]->isEnabled());

    tick(w.get(), 1);
    ASSERT_TRUE(w->cmbButton[1]->isEnabled());
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
    EXPECT_EQ(ui.messages.last().title, QStringLiteral("删除确认"));
    EXPECT_EQ(texts(w.get()), QStringList{QStringLiteral("2004年01月15日18时30分")});
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 盘库索引表")), QStringList{QString::number(b)});
    EXPECT_FALSE(w->cmbButton[1]->isEnabled());
}

// The account set refuses one write of 置为当前 or 删除记录 (a full disk, a file locked by another
// program): the user is told, the set, the workstation's current check and the window stay as they
// were, and the same command done again afterwards does what it would have done.
TEST_F(CheckManWindow, SetCurrentOrDeleteRefusedBySetSaysSoAndChangesNothing)
{
    const qint64 a = check(QStringLiteral("2004-03-02 09:05:03"));
    const qint64 b = check(QStringLiteral("2004-01-15 18:30:00"));
    ws->settings.CheckID = int(a);
    setSys(QStringLiteral("CheckID"), QString::number(a));
    setSys(QStringLiteral("CheckDate"), QStringLiteral("2004-03-02 09:05:03"));
    const auto state = [this] {
        return rows(QStringLiteral("SELECT ID, 盘库日期, State FROM 盘库索引表 ORDER BY ID"))
               + rows(QStringLiteral("SELECT Type, Value FROM 系统信息表 WHERE Type IN ('CheckID', 'CheckDate') ORDER BY Type"))
               + rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name IN ('盘库登记表', '盘库盈亏表') "
                                     "ORDER BY name"));
    };
    auto w = open(0);
    const QString older = QStringLiteral("2004年01月15日18时30分");
    const QString newer = QStringLiteral("2004年03月02日09时05分");

    // Each case makes one write fail and says what the user is told.
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<RefusedWrite>()> refuse;
        QString told;
    };
    const Case cases[] = {
        // Another tool left a table under the name of the differences query: the query cannot be made.
        {"a table in the query's place",
         [this] {
             db().exec(QStringLiteral("CREATE TABLE 盘库盈亏表 (ID INTEGER)"));
             return std::unique_ptr<RefusedWrite>();
         },
         QStringLiteral("盘库盈亏表")},
        {"CheckID refused",
         [this] {
             return std::make_unique<RefusedWrite>(db(), QStringLiteral("系统信息表"), RefusedWrite::Write::Update,
                                                   QStringLiteral("NEW.Type = 'CheckID'"), QStringLiteral("磁盘已满"));
         },
         QStringLiteral("磁盘已满")},
        {"CheckDate refused",
         [this] {
             return std::make_unique<RefusedWrite>(db(), QStringLiteral("系统信息表"), RefusedWrite::Write::Update,
                                                   QStringLiteral("NEW.Type = 'CheckDate'"), QStringLiteral("磁盘已满"));
         },
         QStringLiteral("磁盘已满")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<RefusedWrite> refused = c.refuse();
        const QStringList before = state();
        select(w.get(), 0);
        ASSERT_TRUE(w->cmbButton[2]->isEnabled());
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实要将指定的盘库记录置为当前盘库记录吗?
        QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.last().text.contains(c.told)) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(ws->settings.CheckID, a);
        EXPECT_EQ(w->lblCurrent->text(), newer);
        EXPECT_TRUE(w->cmbButton[2]->isEnabled()) << "the older check is still not the current one";
        db().exec(QStringLiteral("DROP TABLE IF EXISTS 盘库盈亏表"));
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ws->settings.CheckID, b);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QString::number(b));
    EXPECT_EQ(sys(QStringLiteral("CheckDate")), QStringLiteral("2004-01-15 18:30:00"));
    EXPECT_EQ(w->lblCurrent->text(), older);

    // Both checks ticked for deletion; the second one's lines cannot be deleted.
    db().exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量) VALUES (?, 1, '一', 3)"), {a});
    db().exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量) VALUES (?, 1, '一', 4)"), {b});
    const QStringList lines = rows(QStringLiteral("SELECT ID, Date_ID, 登记数量 FROM 盘库记录表 ORDER BY ID"));
    const QStringList checks = state();
    tick(w.get(), 0);
    tick(w.get(), 1);
    {
        RefusedWrite refused(db(), QStringLiteral("盘库记录表"), RefusedWrite::Write::Delete,
                             QStringLiteral("OLD.Date_ID = %1").arg(a), QStringLiteral("磁盘已满"));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实要删除所选定的盘库记录吗?
        QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("磁盘已满"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, Date_ID, 登记数量 FROM 盘库记录表 ORDER BY ID")), lines);
        EXPECT_EQ(state(), checks);
        EXPECT_EQ(texts(w.get()), (QStringList{older, newer}));
        EXPECT_TRUE(w->cmbButton[1]->isEnabled());
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_TRUE(texts(w.get()).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT ID FROM 盘库索引表")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT ID FROM 盘库记录表")).isEmpty());
}

// The window by its keys alone: the list has the focus on opening and the arrow keys select a check,
// Space ticks it, Tab walks the list and the four buttons in their order, the access keys press them,
// Enter presses none of them, and Esc closes the window without asking for a new check.
TEST_F(CheckManWindow, UsedByTheKeyboardAlone)
{
    const qint64 a = check(QStringLiteral("2004-01-15 18:30:00"));
    const qint64 b = check(QStringLiteral("2004-03-02 09:05:03"));
    ws->settings.CheckID = int(b);
    setSys(QStringLiteral("CheckID"), QString::number(b));
    auto w = open(0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(QApplication::focusWidget(), w->lstChecks);
    // The list has the focus and no check is selected: 置为当前 is off until one is.
    EXPECT_EQ(w->lstChecks->currentItem(), nullptr);
    EXPECT_TRUE(w->lstChecks->selectedItems().isEmpty());
    EXPECT_FALSE(w->cmbButton[2]->isEnabled());
    ui.answer(MsgAnswer::Yes);
    QTest::keyClick(w->lstChecks, Qt::Key_C, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(ws->settings.CheckID, b);
    ui.clear();

    const QStringList walked = tabWalk(4);
    // 删除记录 is off until a check is ticked and 置为当前 until one is selected: both are skipped.
    EXPECT_EQ(walked, (QStringList{QStringLiteral("lstChecks"), QStringLiteral("cmbButton_0"), QStringLiteral("cmbButton_3"),
                                   QStringLiteral("lstChecks"), QStringLiteral("cmbButton_0")}));
    w->lstChecks->setFocus();

    // Home selects the first check (not the current one): 置为当前 comes on; Enter presses nothing.
    QTest::keyClick(w->lstChecks, Qt::Key_Home);
    ASSERT_EQ(w->lstChecks->currentRow(), 0);
    EXPECT_TRUE(w->cmbButton[2]->isEnabled());
    QTest::keyClick(w->lstChecks, Qt::Key_Return);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(w->isVisible());

    ui.answer(MsgAnswer::Yes);   // 您确实要将指定的盘库记录置为当前盘库记录吗?
    QTest::keyClick(w->lstChecks, Qt::Key_C, Qt::AltModifier);
    // An access key presses its button as a click does, showing the press before it acts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ws->settings.CheckID == a; }, 2000));
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("2004年01月15日18时30分"));

    QTest::keyClick(w->lstChecks, Qt::Key_End);
    QTest::keyClick(w->lstChecks, Qt::Key_Space);
    ASSERT_TRUE(w->cmbButton[1]->isEnabled());
    ui.answer(MsgAnswer::Yes);   // 您确实要删除所选定的盘库记录吗?
    QTest::keyClick(w->lstChecks, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->lstChecks->count() == 1; }, 2000));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 盘库索引表")), QStringList{QString::number(a)});

    ui.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->CreatNewCheck);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Checks are told apart by their keys, not by their texts: two made within one minute read alike.
// A deleted current check stays the current one until another is chosen, and choosing a check that
// another workstation has deleted meanwhile leaves this workstation without a current check while
// the account set keeps its own.
TEST_F(CheckManWindow, ChecksOfOneMinuteTheCurrentOneDeletedAndOneDeletedElsewhere)
{
    const qint64 a = check(QStringLiteral("2004-03-02 09:05:03"));
    const qint64 b = check(QStringLiteral("2004-03-02 09:05:40"));
    const qint64 c = check(QStringLiteral("2004-01-15 18:30:00"));
    ws->settings.CheckID = int(a);
    setSys(QStringLiteral("CheckID"), QString::number(a));
    const QString minute = QStringLiteral("2004年03月02日09时05分");
    auto w = open(0);
    EXPECT_EQ(texts(w.get()), (QStringList{QStringLiteral("2004年01月15日18时30分"), minute, minute}));

    select(w.get(), 1);
    EXPECT_FALSE(w->cmbButton[2]->isEnabled()) << "the first of the two is the current check";
    select(w.get(), 2);
    ASSERT_TRUE(w->cmbButton[2]->isEnabled()) << "the second of the two is another check";
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ws->settings.CheckID, b);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QString::number(b));

    // The current check deleted: it stays current, by its text too.
    tick(w.get(), 2);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
    EXPECT_EQ(texts(w.get()), (QStringList{QStringLiteral("2004年01月15日18时30分"), minute}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 盘库索引表 ORDER BY ID")), (QStringList{QString::number(a), QString::number(c)}));
    EXPECT_EQ(w->lblCurrent->text(), minute);
    EXPECT_EQ(ws->settings.CheckID, b);
    select(w.get(), 1);
    EXPECT_TRUE(w->cmbButton[2]->isEnabled());

    // Another workstation deletes the oldest check; choosing it here finds it gone.
    db().exec(QStringLiteral("DELETE FROM 盘库索引表 WHERE ID = ?"), {c});
    select(w.get(), 0);
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ws->settings.CheckID, -1);
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("2004年01月15日18时30分"));
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QString::number(b));
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
}

TEST_F(CheckManWindow, RunningCheckRefusesNewSetCurrentAndItsDeletion)
{
    const qint64 a = check(QStringLiteral("2004-03-02 09:05:03"));
    check(QStringLiteral("2004-01-15 18:30:00"));
    ws->settings.CheckID = int(a);
    setSys(QStringLiteral("CheckMode"), QStringLiteral("6"));
    setSys(QStringLiteral("CheckID"), QString::number(a));
    auto w = open(0);
    ui.clear();

    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!正在盘库,不能创建新的盘库记录!"));
    EXPECT_FALSE(w->CreatNewCheck);
    EXPECT_TRUE(w->isVisible());

    select(w.get(), 0);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他用户正在盘库,不能更改当前盘库记录!"));
    EXPECT_EQ(ws->settings.CheckID, a);

    tick(w.get(), 1);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!正在进行的盘库记录不能删除!"));
    EXPECT_EQ(w->lstChecks->count(), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), QStringList{QStringLiteral("2")});
}

TEST_F(CheckManWindow, NewCheckConfirmedClosesTheWindow)
{
    auto w = open(0);
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    EXPECT_FALSE(w->CreatNewCheck);
    EXPECT_TRUE(w->isVisible());
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("您确实要创建新的盘库登记记录吗?"));
    EXPECT_TRUE(w->CreatNewCheck);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CheckManWindow, WithoutTheMaintenanceRightNothingChanges)
{
    check(QStringLiteral("2004-03-02 09:05:03"));
    check(QStringLiteral("2004-01-15 18:30:00"));
    ws->users->CurrentUser.reset();
    auto w = open(0);
    EXPECT_FALSE(w->cmbButton[0]->isEnabled());
    tick(w.get(), 0);
    EXPECT_EQ(w->lstChecks->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(w->cmbButton[1]->isEnabled());
    EXPECT_FALSE(w->cmbButton[2]->isEnabled());
}

TEST_F(CheckManWindow, MergeGoodsCollectedWithThePicker)
{
    const qint64 target = goods(QStringLiteral("T01"));
    const qint64 dup = goods(QStringLiteral("D01"));
    stock(target, QStringLiteral("A"), 5);
    stock(dup, QStringLiteral("A"), 3);
    stock(dup, QStringLiteral("B"), 2);
    auto w = open(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("合并货品编码"));
    EXPECT_EQ(w->Label1[1]->text(), QStringLiteral("合并为:"));
    EXPECT_EQ(w->cmbButton[0]->text(), QStringLiteral("新增项目(&N)"));

    pickNext(QStringLiteral("D01"));
    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    EXPECT_FALSE(w->cmbButton[2]->isEnabled()) << "one item";
    pickNext(QStringLiteral("T01"));
    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    EXPECT_EQ(texts(w.get()), (QStringList{QStringLiteral("D01"), QStringLiteral("T01")}));
    pickNext(QStringLiteral("T01"));
    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您指定的项目已存在!"));
    EXPECT_EQ(w->lstChecks->count(), 2);

    // The target is the selected item, even when it is ticked.
    tick(w.get(), 1);
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("T01"));
    ASSERT_TRUE(w->cmbButton[2]->isEnabled());
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, QStringLiteral("您确实要将列表中所有货品编码合并吗?\n合并为:[T01]"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!货品编码合并成功!"));
    EXPECT_EQ(texts(w.get()), QStringList{QStringLiteral("T01")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=? ORDER BY 货位"), {target}),
              (QStringList{QStringLiteral("A|8"), QStringLiteral("B|2")}));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 货品信息表 WHERE ID=?"), {dup}).isEmpty());
}

// The account set refuses one write of a goods merge, at each step in turn: the user gets the
// database's description and no success, the list and the set stay as they were, and the merge done
// again afterwards gives what it would have given the first time.
TEST_F(CheckManWindow, AMergeRefusedAtAnyStepChangesNothingAndMergesAfterwards)
{
    const qint64 target = goods(QStringLiteral("T01"), 2, 10);
    const qint64 dup = goods(QStringLiteral("D01"), 3, 15);
    stock(target, QStringLiteral("A"), 5);
    layer(target, 5, 2);
    stock(dup, QStringLiteral("A"), 3);
    stock(dup, QStringLiteral("B"), 2);
    layer(dup, 5, 3);
    const auto state = [this] {
        return rows(QStringLiteral("SELECT ID, 货品编码, 平均单价, 库存总额 FROM 货品信息表 ORDER BY ID"))
               + rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY rowid"))
               + rows(QStringLiteral("SELECT ID, 数量, 单价, 总额 FROM 库存序列表 ORDER BY rowid"));
    };
    const QStringList before = state();
    auto w = open(1);
    pickNext(QStringLiteral("D01"));
    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    pickNext(QStringLiteral("T01"));
    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    select(w.get(), 1);
    ASSERT_TRUE(w->cmbButton[2]->isEnabled());

    struct Refusal
    {
        const char *table;
        RefusedWrite::Write write;
    };
    const Refusal refusals[] = {
        {"当前库存表", RefusedWrite::Write::Update}, {"当前库存表", RefusedWrite::Write::Delete},
        {"库存序列表", RefusedWrite::Write::Update}, {"货品信息表", RefusedWrite::Write::Delete},
        {"货品信息表", RefusedWrite::Write::Update},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.table);
        RefusedWrite refused(db(), QString::fromUtf8(r.table), r.write, QString(), QStringLiteral("磁盘已满"));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实要将列表中所有货品编码合并吗?
        QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("磁盘已满"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(texts(w.get()), (QStringList{QStringLiteral("D01"), QStringLiteral("T01")}));
        EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("T01"));
    }

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!货品编码合并成功!"));
    EXPECT_EQ(texts(w.get()), QStringList{QStringLiteral("T01")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=? ORDER BY 货位"), {target}),
              (QStringList{QStringLiteral("A|8"), QStringLiteral("B|2")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价, 库存总额 FROM 货品信息表 WHERE ID=?"), {target}),
              QStringList{QStringLiteral("2.5|25")});
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 货品信息表 WHERE ID=?"), {dup}).isEmpty());
}

// The item to merge into is named as stored, also where its code looks like markup.
// The merge window by its keys: items are added by Alt+N, the list taking the focus picks no target,
// so Alt+C asks for one; the arrow keys pick the target, which 合并为 shows and the question names.
TEST_F(CheckManWindow, MergeTargetPickedByTheKeyboard)
{
    goods(QStringLiteral("T01"));
    goods(QStringLiteral("D01"));
    auto w = open(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (const char *code : {"D01", "T01"}) {
        pickNext(QString::fromLatin1(code));
        activate(w.get());   // active again after the picker
        QTest::keyClick(w.get(), Qt::Key_N, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return texts(w.get()).contains(QString::fromLatin1(code)); }, 2000));
    }
    activate(w.get());
    w->lstChecks->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("无"));
    EXPECT_EQ(w->lstChecks->currentItem(), nullptr);
    ui.clear();
    QTest::keyClick(w->lstChecks, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }, 2000));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!请指定合并目标货品编码!"));

    QTest::keyClick(w->lstChecks, Qt::Key_Down);   // the first key picks the first item
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("D01"));
    QTest::keyClick(w->lstChecks, Qt::Key_End);
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("T01"));
    ui.clear();
    ui.answer(MsgAnswer::No);
    QTest::keyClick(w->lstChecks, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }, 2000));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实要将列表中所有货品编码合并吗?\n合并为:[T01]"));
    EXPECT_EQ(texts(w.get()), (QStringList{QStringLiteral("D01"), QStringLiteral("T01")}));
}

// The target ticked and removed from the list: no other item becomes the target in its place, so
// 合并项目 asks for one instead of merging into an item the user never picked.
TEST_F(CheckManWindow, RemovingTheTargetLeavesNoTarget)
{
    goods(QStringLiteral("T01"));
    goods(QStringLiteral("D01"));
    goods(QStringLiteral("D02"));
    auto w = open(1);
    for (const char *code : {"T01", "D01", "D02"}) {
        pickNext(QString::fromLatin1(code));
        QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    }
    ASSERT_EQ(texts(w.get()), (QStringList{QStringLiteral("T01"), QStringLiteral("D01"), QStringLiteral("D02")}));
    tick(w.get(), 1);
    ASSERT_EQ(w->lblCurrent->text(), QStringLiteral("D01"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实要删除所选定项目吗?
    QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
    ASSERT_EQ(texts(w.get()), (QStringList{QStringLiteral("T01"), QStringLiteral("D02")}));
    EXPECT_EQ(w->lstChecks->currentItem(), nullptr);
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("无"));

    ui.clear();
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!请指定合并目标货品编码!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{QStringLiteral("D01"), QStringLiteral("D02"), QStringLiteral("T01")}));

    // An item ticked while another is the target leaves the target as it was.
    select(w.get(), 0);
    tick(w.get(), 1);
    select(w.get(), 0);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
    ASSERT_EQ(texts(w.get()), QStringList{QStringLiteral("T01")});
    EXPECT_EQ(w->lblCurrent->text(), QStringLiteral("T01"));
}

// Deleting the selected check selects no other one: 置为当前 stays off until the user picks a check.
TEST_F(CheckManWindow, DeletingTheSelectedCheckSelectsNoOther)
{
    check(QStringLiteral("2004-02-29 23:59:59"));
    check(QStringLiteral("2004-03-01 08:00:00"));
    check(QStringLiteral("2004-03-02 09:05:03"));
    auto w = open(0);
    ASSERT_EQ(w->lstChecks->count(), 3);
    EXPECT_EQ(texts(w.get()).first(), QStringLiteral("2004年02月29日23时59分"));
    tick(w.get(), 1);
    ASSERT_TRUE(w->cmbButton[2]->isEnabled());
    ui.answer(MsgAnswer::Yes);   // 您确实要删除所选定的盘库记录吗?
    QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
    ASSERT_EQ(w->lstChecks->count(), 2);
    EXPECT_EQ(w->lstChecks->currentItem(), nullptr);
    EXPECT_FALSE(w->cmbButton[2]->isEnabled());
}

TEST_F(CheckManWindow, TheMergeTargetShowsACodeThatLooksLikeMarkupAsStored)
{
    const QString code = QStringLiteral("<B>T01");
    goods(code);
    auto w = open(1);
    pickNext(code);
    QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    ASSERT_EQ(texts(w.get()), QStringList{code});
    select(w.get(), 0);
    EXPECT_EQ(shownText(*w->lblCurrent), code);
}

TEST_F(CheckManWindow, MergeOnlyForTheSeniorAdministratorAndNotDuringACheck)
{
    partner(QStringLiteral("甲"));
    partner(QStringLiteral("乙"));
    logIn(1);
    auto w = open(3);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("合并客户信息"));
    for (const char *name : {"甲", "乙"}) {
        pickNext(QString::fromUtf8(name));
        QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    }
    ASSERT_EQ(w->lstChecks->count(), 2);
    EXPECT_FALSE(w->cmbButton[2]->isEnabled());

    logIn(13);
    select(w.get(), 0);
    ASSERT_TRUE(w->cmbButton[2]->isEnabled());
    setSys(QStringLiteral("CheckMode"), QStringLiteral("6"));
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他用户正在盘库,不能更改当前盘库记录!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")), QStringList{QStringLiteral("2")});

    // Removing the ticked items only changes the list.
    tick(w.get(), 1);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[1], Qt::LeftButton);
    EXPECT_EQ(texts(w.get()), QStringList{QStringLiteral("甲")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")), QStringList{QStringLiteral("2")});
}

// A kit collected with an ordinary goods item: the merge is refused with its reason, the list stays
// as it was and nothing in the account set changes.
TEST_F(CheckManWindow, AKitCollectedWithAnOrdinaryItemIsNotMerged)
{
    const qint64 kit = goods(QStringLiteral("K01"));
    const qint64 part = goods(QStringLiteral("P01"));
    const qint64 item = goods(QStringLiteral("T01"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex=1 WHERE ID=?"), {kit});
    db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, 1, 0)"), {kit, part});
    stock(item, QStringLiteral("A"), 5);
    auto w = open(1);
    for (const char *code : {"T01", "K01"}) {
        pickGoods(QString::fromUtf8(code));
        QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    }
    ASSERT_EQ(texts(w.get()), (QStringList{QStringLiteral("T01"), QStringLiteral("K01")}));
    select(w.get(), 1);
    ASSERT_TRUE(w->cmbButton[2]->isEnabled());
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!套件与普通货品不能合并!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(texts(w.get()), (QStringList{QStringLiteral("T01"), QStringLiteral("K01")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码 FROM 货品信息表 ORDER BY ID")),
              (QStringList{QStringLiteral("K01"), QStringLiteral("P01"), QStringLiteral("T01")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表")), QStringList{QStringLiteral("%1|A|5").arg(item)});
}

// A click with Ctrl takes the selection off the item clicked: the list then shows no check to make
// current and no target to merge into, so 置为当前 is off and 合并项目 asks for a target instead of
// using the item that was selected before.
TEST_F(CheckManWindow, AnItemNoLongerSelectedIsNoCheckAndNoTarget)
{
    check(QStringLiteral("2004-01-15 18:30:00"));
    const qint64 current = check(QStringLiteral("2004-03-02 09:05:03"));
    ws->settings.CheckID = int(current);
    setSys(QStringLiteral("CheckID"), QString::number(current));
    goods(QStringLiteral("T01"));
    const qint64 duplicate = goods(QStringLiteral("D01"));
    const auto unselect = [](frmCheckMan *w, int row) {
        const QRect r = w->lstChecks->visualItemRect(w->lstChecks->item(row));
        QTest::mouseClick(w->lstChecks->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(r.right() - 5, r.center().y()));
    };

    auto checks = open(0);
    select(checks.get(), 0);
    ASSERT_TRUE(checks->cmbButton[2]->isEnabled());
    unselect(checks.get(), 0);
    ASSERT_TRUE(checks->lstChecks->selectedItems().isEmpty());
    EXPECT_FALSE(checks->cmbButton[2]->isEnabled());
    ui.answer(MsgAnswer::Yes);
    QTest::keyClick(checks->lstChecks, Qt::Key_C, Qt::AltModifier);
    // A button its key presses goes down before it clicks; one that is off does not.
    EXPECT_FALSE(checks->cmbButton[2]->isDown());
    QApplication::processEvents();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(ws->settings.CheckID, current);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QString::number(current));
    checks.reset();
    ui.clear();

    auto merge = open(1);
    for (const char *code : {"T01", "D01"}) {
        pickNext(QString::fromLatin1(code));
        QTest::mouseClick(merge->cmbButton[0], Qt::LeftButton);
    }
    select(merge.get(), 0);
    ASSERT_EQ(merge->lblCurrent->text(), QStringLiteral("T01"));
    unselect(merge.get(), 0);
    ASSERT_TRUE(merge->lstChecks->selectedItems().isEmpty());
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(merge->cmbButton[2], Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!请指定合并目标货品编码!"));
    EXPECT_FALSE(rows(QStringLiteral("SELECT ID FROM 货品信息表 WHERE ID=?"), {duplicate}).isEmpty());
    EXPECT_EQ(texts(merge.get()), (QStringList{QStringLiteral("T01"), QStringLiteral("D01")}));
}

} // namespace
} // namespace kv::test
