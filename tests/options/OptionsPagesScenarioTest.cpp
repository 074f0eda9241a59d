// The pages 显示/报表 and 特殊处理 of 系统选项 worked through as a user does: every column set in
// every layout, the advanced settings kept over a reset, relations between processing modes, and
// modes that are in use or gone.
#include "DumpModePageFixture.h"
#include "OptionsFixture.h"

#include "core/ViewSql.h"
#include "posting/clsDumpMode.h"
#include "reports/frmAdvantage.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace kv::test {
namespace {

QStringList texts(const QListWidget *l)
{
    QStringList all;
    for (int i = 0; i < l->count(); ++i)
        all << l->item(i)->text();
    return all;
}

class TitleScenario : public OptionsFixture
{
protected:
    void openPage()
    {
        open();
        tab(2);
        ui.clear();
    }
    QListWidget *list(const char *name) { return control<QListWidget>(QString::fromLatin1(name)); }
    void select(QListWidget *l, int row)
    {
        const QRect r = l->visualItemRect(l->item(row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(l->currentRow(), row);
    }
    qint64 setNumber(const QString &key, const QString &layout)
    {
        return db().scalar("SELECT ID FROM 系统信息表 WHERE Type='Item' AND Value=? AND Demo=?", {key, layout}).toLongLong();
    }
};

TEST_F(TitleScenario, EverySetInEveryLayoutLoadsItsColumnsWithoutIdColumns)
{
    const QStringList keys = {"InItem", "OutItem", "MoveItem", "DumpItem", "GainItem",
                              "StoreItem", "SeriesItem", "CheckItem", "CompareItem"};
    const QStringList plain = {"Normal", "Good", "Position"};
    const QStringList summary = {"KindGroup", "NameGroup", "TypeGroup"};
    openPage();
    for (int set = 0; set < 9; ++set) {
        choose("cmbTabs", set);
        for (bool gather : {false, true}) {
            if (control<QCheckBox>("chkGather")->isChecked() != gather)
                click("chkGather");
            for (int view = 0; view < 3; ++view) {
                const QString layout = (gather ? summary : plain).at(view);
                SCOPED_TRACE((keys[set] + " " + layout).toStdString());
                click(QStringLiteral("optView_%1").arg(view));
                const QStringList selected = texts(list("lstSelected"));
                const QStringList available = texts(list("lstAll"));
                if (set < 7) {
                    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                    // The view offers columns for every set and layout.
                    EXPECT_FALSE(selected.isEmpty() && available.isEmpty());
                } else {
                    // The stock check's views exist only while a check runs: the failure is told,
                    // and the stored columns are listed all the same.
                    ASSERT_FALSE(ui.messages.isEmpty());
                    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
                    EXPECT_TRUE(available.isEmpty());
                }
                ui.clear();
                for (const QString &name : available) {
                    EXPECT_FALSE(name.contains("id", Qt::CaseInsensitive)) << name.toStdString();
                    EXPECT_FALSE(selected.contains(name)) << name.toStdString();
                }
                // The shown columns are the stored visible ones of that set, in their order.
                const qint64 number = setNumber(keys[set], layout);
                QStringList stored;
                QSqlQuery q = db().exec("SELECT 主题 FROM 项目信息表 WHERE ID=? AND 显示<>0 ORDER BY 序号", {number});
                while (q.next())
                    stored << q.value(0).toString();
                EXPECT_EQ(selected, stored);
            }
        }
    }
}

TEST_F(TitleScenario, UserFieldsAreOfferedUnlessTheirNameHoldsId)
{
    db().addField("入库记录表", FieldDef::text("产地", 20));
    db().addField("入库记录表", FieldDef::text("Paid_Ref", 20));
    SetSysValue("ActionEX0", "产地,,;Paid_Ref,,", db(), ui);
    LoadAccountSettings(db(), ui, ws->settings);
    RebuildRegisterQueries(0, db(), ws->settings);
    ASSERT_TRUE(db().columnNames("入库登记表").contains("Paid_Ref"));
    openPage();
    EXPECT_TRUE(texts(list("lstAll")).contains("产地")) << texts(list("lstAll")).join(',').toStdString();
    EXPECT_FALSE(texts(list("lstAll")).contains("Paid_Ref"));

    // Taken into the set and saved, it is a shown column of the set.
    list("lstSelected")->setCurrentRow(-1);
    select(list("lstAll"), int(texts(list("lstAll")).indexOf("产地")));
    click("cmdTitle_3");
    EXPECT_EQ(texts(list("lstSelected")).first(), "产地");
    click("cmdTitle_6");
    const qint64 set = setNumber("InItem", "Normal");
    QSqlQuery q = db().exec("SELECT 显示, 序号, PrnVisible FROM 项目信息表 WHERE ID=? AND 主题='产地'", {set});
    ASSERT_TRUE(q.next());
    EXPECT_NE(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toInt(), 0);
    // Reloaded, it is listed among the shown columns and no longer offered.
    click("cmdTitle_7");
    EXPECT_EQ(texts(list("lstSelected")).first(), "产地");
    EXPECT_FALSE(texts(list("lstAll")).contains("产地"));
}

TEST_F(TitleScenario, ASetWhoseViewCannotBeOpenedKeepsItsStoredColumnsThroughASave)
{
    openPage();
    choose("cmbTabs", 7);   // 当前盘库记录, while no stock check runs
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.lastMessage().contains("盘库登记表")) << ui.lastMessage().toStdString();
    const qint64 set = setNumber("CheckItem", "Normal");
    QStringList stored;
    QSqlQuery q = db().exec("SELECT 主题 FROM 项目信息表 WHERE ID=? AND 显示<>0 ORDER BY 序号", {set});
    while (q.next())
        stored << q.value(0).toString();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(texts(list("lstSelected")), stored);

    // 保存 keeps them shown; a move is stored as usual.
    select(list("lstSelected"), 0);
    click("cmdTitle_5");
    click("cmdTitle_6");
    stored.swapItemsAt(0, 1);
    QStringList now;
    q = db().exec("SELECT 主题 FROM 项目信息表 WHERE ID=? AND 显示<>0 ORDER BY 序号", {set});
    while (q.next())
        now << q.value(0).toString();
    EXPECT_EQ(now, stored);
}

TEST_F(TitleScenario, AdvancedSettingsStayPendingOverAResetAndAreStoredBySave)
{
    openPage();
    click("optTitle_1");
    const qint64 set = setNumber("InItem", "Normal");
    QString column;
    bool seen = false;
    whenModal<frmAdvantage>([&](frmAdvantage &d) {
        seen = true;
        const QRect r = d.lstField->visualItemRect(d.lstField->item(0));
        QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, r.center());
        column = d.lstField->item(0)->text();
        d.txtWidth->setFocus();
        QTest::keyClick(d.txtWidth, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.txtWidth, Qt::Key_Delete);
        QTest::keyClicks(d.txtWidth, "77");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    click("cmdTitle_8");
    ASSERT_TRUE(seen);
    ASSERT_FALSE(column.isEmpty());
    ASSERT_NE(db().scalar("SELECT PrnWidth FROM 项目信息表 WHERE ID=? AND 主题=?", {set, column}).toInt(), 77);

    // A move, then 复位: the lists are the stored ones again, the advanced settings still wait.
    const QStringList before = texts(list("lstSelected"));
    select(list("lstSelected"), 0);
    click("cmdTitle_2");
    click("cmdTitle_7");
    EXPECT_EQ(texts(list("lstSelected")), before);
    click("cmdTitle_6");
    EXPECT_EQ(db().scalar("SELECT PrnWidth FROM 项目信息表 WHERE ID=? AND 主题=?", {set, column}).toInt(), 77);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Advanced settings taken before a new quantity style was saved with 应用(&A): the quantity columns
// keep the style's format through the page's 保存, as every quantity column of the account set does.
TEST_F(TitleScenario, PendingAdvancedSettingsTakeAQuantityStyleAppliedAfterThem)
{
    openPage();
    const qint64 set = setNumber("InItem", "Normal");
    ASSERT_GT(db().scalar("SELECT count(*) FROM 项目信息表 WHERE ID=? AND 主题='数量'", {set}).toInt(), 0);
    bool seen = false;
    whenModal<frmAdvantage>([&](frmAdvantage &d) {
        seen = true;
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    click("cmdTitle_8");
    ASSERT_TRUE(seen);

    tab(4);
    pickEntry("cboDecimals", "0.000");
    click("cmdApply");
    ASSERT_EQ(ws->settings.Decimals, 3);
    ASSERT_EQ(db().scalar("SELECT 格式 FROM 项目信息表 WHERE ID=? AND 主题='数量'", {set}).toString(), "0.000");
    tab(2);
    click("cmdTitle_6");
    EXPECT_EQ(db().scalar("SELECT 格式 FROM 项目信息表 WHERE ID=? AND 主题='数量'", {set}).toString(), "0.000");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(TitleScenario, MovesWithTheButtonsFollowTheirSelectionRules)
{
    openPage();
    QListWidget *selected = list("lstSelected");
    QListWidget *all = list("lstAll");
    ASSERT_GE(selected->count(), 4);
    // Two columns taken out first, so both lists have entries.
    select(selected, 0);
    click("cmdTitle_2");
    click("cmdTitle_2");
    ASSERT_GE(all->count(), 2);
    const QStringList offered = texts(all);

    // "->" puts the offered column before the chosen one and chooses it; the offered list chooses
    // the entry now at the removed place.
    select(selected, 1);
    select(all, 0);
    click("cmdTitle_3");
    EXPECT_EQ(texts(selected).at(1), offered.at(0));
    EXPECT_EQ(selected->currentRow(), 1);
    EXPECT_EQ(all->currentItem()->text(), offered.at(1));

    // "<-" on the last shown column: the new last one is chosen, the column goes to the end of the
    // offered list and is chosen there.
    select(selected, selected->count() - 1);
    const QString last = selected->currentItem()->text();
    click("cmdTitle_2");
    EXPECT_EQ(texts(all).last(), last);
    EXPECT_EQ(all->currentItem()->text(), last);
    EXPECT_EQ(selected->currentRow(), selected->count() - 1);

    // "↓" on the last does nothing; "↓" elsewhere moves it and keeps it chosen.
    const QStringList now = texts(selected);
    click("cmdTitle_5");
    EXPECT_EQ(texts(selected), now);
    select(selected, 0);
    click("cmdTitle_5");
    EXPECT_EQ(texts(selected).at(1), now.at(0));
    EXPECT_EQ(selected->currentRow(), 1);

    // A double-click moves as the arrows do.
    const QString back = texts(selected).at(1);
    const QRect r = selected->visualItemRect(selected->item(1));
    QTest::mouseClick(selected->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(selected->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_FALSE(texts(selected).contains(back));
    EXPECT_EQ(texts(all).last(), back);

    // ">>" takes every offered column, the last one appended is chosen; "<<" gives them all back.
    const int total = selected->count() + all->count();
    click("cmdTitle_1");
    EXPECT_EQ(all->count(), 0);
    EXPECT_EQ(selected->count(), total);
    EXPECT_EQ(selected->currentRow(), total - 1);
    click("cmdTitle_0");
    EXPECT_EQ(selected->count(), 0);
    EXPECT_EQ(all->count(), total);
    EXPECT_EQ(all->currentRow(), total - 1);
    // Nothing to take: the buttons do nothing.
    click("cmdTitle_2");
    click("cmdTitle_4");
    EXPECT_EQ(selected->count(), 0);
}

class DumpModeScenario : public DumpModePageFixture
{
public:
    // Adds the mode, which the list then shows as the current one.
    void addMode(const QString &name)
    {
        DumpModePageFixture::addMode(name);
        ASSERT_EQ(list(0)->currentText(), name);
    }
    bool checked(const char *name) { return control<QAbstractButton>(QString::fromLatin1(name))->isChecked(); }
    bool enabled(const char *name) { return control(QString::fromLatin1(name))->isEnabled(); }
};

TEST_F(DumpModeScenario, NoRelationClearsAndLocksTheRelationControlsAndIsStoredSo)
{
    openPage();
    addMode("退货");
    addMode("返修");
    pick(1, "退货");
    EXPECT_TRUE(enabled("chkRal_0"));
    EXPECT_TRUE(enabled("optRalMain_1"));
    click("chkRal_0");
    click("chkRal_1");
    click("optRalMain_1");
    click("cmdSave");
    clsDumpMode m = storedMode("返修");
    EXPECT_EQ(m.RalDumpID(), storedMode("退货").DumpID);
    EXPECT_EQ(m.AmountRalatived(), 0);
    EXPECT_EQ(m.UnitRalatived(), 0);
    EXPECT_EQ(m.RalRoles, 1);

    // Shown again after another mode was chosen.
    pick(0, "退货");
    pick(0, "返修");
    EXPECT_EQ(list(1)->currentText(), "退货");
    EXPECT_TRUE(checked("chkRal_0"));
    EXPECT_TRUE(checked("chkRal_1"));
    EXPECT_TRUE(checked("optRalMain_1"));

    pick(1, "(无)");
    for (const char *box : {"chkRal_0", "chkRal_1"}) {
        EXPECT_FALSE(checked(box)) << box;
        EXPECT_FALSE(enabled(box)) << box;
    }
    EXPECT_TRUE(checked("optRalMain_0"));
    EXPECT_FALSE(enabled("optRalMain_0"));
    click("cmdSave");
    m = storedMode("返修");
    EXPECT_EQ(m.RalDumpID(), 0);
    EXPECT_EQ(m.AmountRalatived(), 1);
    EXPECT_EQ(m.UnitRalatived(), 1);
    EXPECT_EQ(m.RalRoles, 0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(DumpModeScenario, AModeInUseIsKeptAndADeletedOneLeavesItsRelatedModesWithoutRelation)
{
    openPage();
    addMode("退货");
    addMode("返修");
    addMode("赠送");
    // 返修 relates to 退货; 赠送 is used by a processing record.
    pick(0, "返修");
    pick(1, "退货");
    click("cmdSave");
    db().exec("INSERT INTO 处理记录表 (ID, 处理单号, DumpMode_ID) VALUES (1, 1, ?)", {qlonglong(storedMode("赠送").DumpID)});
    const int modes = list(0)->count();

    pick(0, "赠送");
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click("cmdDel");
    EXPECT_EQ(ui.lastMessage(), "对不起!不能删除指定处理方式,尚有记录采用该种方式.");
    EXPECT_EQ(list(0)->count(), modes);
    EXPECT_EQ(list(1)->count(), modes + 2);
    EXPECT_EQ(list(0)->currentText(), "赠送");
    EXPECT_EQ(storedMode("赠送").CurrentState(), DumpModeState::Loaded);

    // Deleting 退货 asks about 返修; the lists lose it and show the first mode that is left.
    pick(0, "退货");
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    click("cmdDel");
    EXPECT_EQ(storedMode("退货").CurrentState(), DumpModeState::NotFound);
    EXPECT_EQ(list(0)->count(), modes - 1);
    EXPECT_EQ(list(0)->findText("退货"), -1);
    EXPECT_EQ(list(1)->findText("退货"), -1);
    EXPECT_EQ(list(0)->currentIndex(), 0);
    EXPECT_EQ(control<QLineEdit>("txtDumpMode")->text(), list(0)->itemText(0));
    EXPECT_EQ(storedMode("返修").RalDumpID(), 0);
    pick(0, "返修");
    EXPECT_EQ(list(1)->currentText(), "(无)");
    EXPECT_FALSE(enabled("chkRal_0"));
}

TEST_F(DumpModeScenario, AModeAnotherWorkstationDeletedIsReportedAndDroppedBySave)
{
    openPage();
    addMode("退货");
    addMode("返修");
    db().exec("DELETE FROM 系统信息表 WHERE Type='DumpMode' AND Value='退货'");
    ui.clear();
    pick(0, "退货");
    EXPECT_EQ(ui.lastMessage(), "出现异常错误!");
    // The name box still holds the mode shown before; keeping the list's name, the save finds
    // nothing to store and reads the lists again.
    ui.clear();
    ui.answer(MsgAnswer::No);
    click("cmdSave");
    EXPECT_EQ(list(0)->findText("退货"), -1);
    EXPECT_EQ(list(1)->findText("退货"), -1);
    EXPECT_GE(list(0)->findText("返修"), 0);
    EXPECT_EQ(storedMode("退货").CurrentState(), DumpModeState::NotFound);
    // Nothing was written for the missing mode.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 系统信息表 WHERE Type='DumpMode' AND Value='退货'").toInt(), 0);
}

// Another workstation renamed the mode this page shows. Saving an attribute here keeps that name
// (the page did not change it) and shows it in both lists; only a name typed here replaces it.
TEST_F(DumpModeScenario, ANameGivenElsewhereIsKeptBySavingAnAttribute)
{
    openPage();
    addMode("退货");
    db().exec("UPDATE 系统信息表 SET Value='退货二' WHERE Type='DumpMode' AND Value='退货'");
    pick(3, "内部价格");
    ui.clear();
    click("cmdSave");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const clsDumpMode stored = storedMode("退货二");
    ASSERT_EQ(stored.CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(stored.DeelPrice(), long(PriceRule::Internal));
    EXPECT_EQ(list(0)->currentText(), "退货二");
    EXPECT_GE(list(1)->findText("退货二"), 0);
    EXPECT_EQ(list(1)->findText("退货"), -1);
    EXPECT_EQ(control<QLineEdit>("txtDumpMode")->text(), "退货二");
}

TEST_F(DumpModeScenario, ABuiltInModeTakesAnotherPriceRuleAndSettlement)
{
    openPage();
    pick(0, "盘盈入库");
    const clsDumpMode before = storedMode("盘盈入库");
    ASSERT_TRUE(before.SysRemained());
    const QString rule = before.DeelPrice() == long(PriceRule::Custom) ? "内部价格" : "自定义";
    pick(3, rule);
    click("chkCheckNeeded");
    click("cmdSave");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const clsDumpMode after = storedMode("盘盈入库");
    EXPECT_EQ(list(3)->itemText(int(after.DeelPrice())), rule);
    EXPECT_NE(after.CheckNeeded(), before.CheckNeeded());
    EXPECT_TRUE(after.SysRemained());
    EXPECT_EQ(after.Describe, "盘盈入库");
    EXPECT_EQ(after.OperDirection(), before.OperDirection());
    EXPECT_EQ(after.RalDumpID(), before.RalDumpID());
}

TEST_F(DumpModeScenario, ANameWithAnApostropheIsAddedRenamedAndFoundLikeAnyOther)
{
    openPage();
    addMode("O'Brien's");
    EXPECT_EQ(storedMode("O'Brien's").CurrentState(), DumpModeState::Loaded);
    ui.answerInput(QStringLiteral("o'brien's"));
    click("cmdAdd");
    EXPECT_EQ(ui.lastMessage(), "对不起!同名处理方式已经存在!");
    pick(0, "O'Brien's");
    type("txtDumpMode", "D'Arcy");
    ui.answer(MsgAnswer::Yes);
    click("cmdSave");
    EXPECT_EQ(list(0)->currentText(), "D'Arcy");
    EXPECT_EQ(storedMode("D'Arcy").CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(storedMode("O'Brien's").CurrentState(), DumpModeState::NotFound);
}

} // namespace
} // namespace kv::test
