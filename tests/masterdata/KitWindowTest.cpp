// The kit configuration window driven as a user does: the picker answered row by row, buttons
// clicked, questions answered, the location pop-up chosen from, and a new kit made in its dialog.
#include "GoodsPicker.h"
#include "PartnersFixture.h"
#include "support/ActingWhileAsked.h"

#include "support/ui/DialogsDriver.h"
#include "support/ui/ShownText.h"
#include "core/frmTrack.h"
#include "masterdata/GoodsRules.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/frmNewGroups.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QToolButton>

using namespace kv;
using namespace kv::test;

namespace {

class KitWindow : public PartnersFixture
{
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        kit = addGoods(QStringLiteral("K1"), QStringLiteral("套装"), true);
        a = addGoods(QStringLiteral("A"), QStringLiteral("甲"), false, 10, QStringLiteral("A-1"));
        b = addGoods(QStringLiteral("B"), QStringLiteral("乙"), false, 5);
    }
    void TearDown() override
    {
        window.reset();
        PartnersFixture::TearDown();
    }

    frmGGroups &open(const QString &code = {})
    {
        window = std::make_unique<frmGGroups>(context());
        if (!code.isEmpty())
            window->setGroupCode(code);
        activate(window.get());
        return *window;
    }
    QStringList shown()
    {
        QStringList out;
        QAbstractItemModel *m = window->DBGrid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QString enabled()
    {
        QString out;
        for (QWidget *w : std::initializer_list<QWidget *>{window->cmdCreate, window->cmdDrop, window->cmdSum,
                                                           window->cmdClone, window->cmdPrint, window->cmdExport,
                                                           window->cmdAdd, window->cmdDelete, window->cmdRefresh,
                                                           window->cmdClear, window->cmdTrack, window->cmdClose})
            out += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }

    qint64 kit = 0, a = 0, b = 0;
    std::unique_ptr<frmGGroups> window;
};

} // namespace

TEST_F(KitWindow, OpenedWithoutAKit)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("套件配置"));
    EXPECT_EQ(window->lblInfo[1]->text(), QStringLiteral("N/A"));
    EXPECT_EQ(window->GroupID(), 0);
    EXPECT_EQ(window->DBGrid->model()->rowCount(), 0);
    // create, drop, sum, clone, print, export, add, delete, refresh, clear, browse, close
    EXPECT_EQ(enabled(), QStringLiteral("100000000011"));
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_EQ(window->DBGrid->columnCount(), 6) << "no location column while components have no locations";
}

TEST_F(KitWindow, AKitThatDoesNotExistBeepsAndKeepsTheCode)
{
    open(QStringLiteral("k1"));
    EXPECT_EQ(window->GroupID(), kit);
    EXPECT_EQ(window->txtCCode->text(), QStringLiteral("K1"));
    EXPECT_EQ(window->lblInfo[1]->text(), QStringLiteral("五金-套装-M1"));
    EXPECT_EQ(ui.beeps, 0);
    window->setGroupCode(QStringLiteral("无此套件"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(window->GroupID(), 0);
    EXPECT_EQ(window->txtCCode->text(), QStringLiteral("K1"));
    EXPECT_EQ(window->lblInfo[1]->text(), QStringLiteral("N/A"));
    window->setGroupID(kit);
    EXPECT_EQ(ui.beeps, 1);
    window->setGroupID(kit + 1000);
    EXPECT_EQ(ui.beeps, 2);
}

TEST_F(KitWindow, BrowsingPicksAKit)
{
    open();
    window->txtCCode->setText(QStringLiteral("K"));
    pickGoods(QStringLiteral("K1"));
    QTest::mouseClick(window->cmdTrack, Qt::LeftButton);
    EXPECT_EQ(window->GroupCode(), QStringLiteral("K1"));
    EXPECT_EQ(enabled(), QStringLiteral("110100101111"));
}

TEST_F(KitWindow, AddingComponentsAndRefusingADuplicate)
{
    open(QStringLiteral("K1"));
    pickGoods(QStringLiteral("A"));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    pickGoods(QStringLiteral("B"));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"A|五金|甲|M1|1|10", "B|五金|乙|M1|1|5"}));
    EXPECT_EQ(window->datData->currentRow(), 1);
    EXPECT_TRUE(ui.messages.isEmpty());

    pickGoods(QStringLiteral("A"));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!配置表中已经存在指定货品!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(window->datData->currentRow(), 0);
    EXPECT_EQ(components(kit), (QStringList{"A|1|10", "B|1|5"}));

    // A kit is not offered as a component.
    ui.clear();
    pickGoods(QStringLiteral("K1"));
    QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(components(kit).size(), 2);
}

TEST_F(KitWindow, TotalsAskToBecomeTheDefaultPrices)
{
    addComponent(kit, a, 2, 10);
    addComponent(kit, b, 3, 5);
    open(QStringLiteral("K1"));
    QTest::mouseClick(window->cmdSum, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("配置项目:\t2\r\n数量合计:\t5\r\n金额合计:\t35\r\n\r\n将合计金额设为默认出入库价吗?"));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价, 出库单价 FROM 货品信息表 WHERE ID=?"), {kit}), QStringList{"35|35"});
}

// A total beyond what a price holds is refused when it is to become the kit's price; the prices the
// kit had stay, rather than the largest amount being stored in their place.
TEST_F(KitWindow, ATotalNoPriceCanHoldIsRefusedAndThePricesStay)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=7, 出库单价=8 WHERE ID=?"), {kit});
    addComponent(kit, a, 1000, 900000000000000.0);
    open(QStringLiteral("K1"));
    QTest::mouseClick(window->cmdSum, Qt::LeftButton);   // Yes, the question's default
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("配置项目:\t1\r\n"))) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("溢出"))) << ui.messages[1].text.toStdString();
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价, 出库单价 FROM 货品信息表 WHERE ID=?"), {kit}), QStringList{"7|8"});
}

TEST_F(KitWindow, WithoutTheEditRightTotalsAreOnlyShown)
{
    addComponent(kit, a, 2, 10);
    rights.remove({3, 9});
    open(QStringLiteral("K1"));
    EXPECT_EQ(enabled(), QStringLiteral("001000001011"));
    QTest::mouseClick(window->cmdSum, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("配置项目:\t1\r\n数量合计:\t2\r\n金额合计:\t20"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE ID=?"), {kit}), QStringList{"0"});
    EXPECT_EQ(window->DBGrid->marqueeStyle(), DataGrid::Marquee::DottedCellBorder);
}

TEST_F(KitWindow, CloningAsksForEachComponentBothKitsHave)
{
    const qint64 source = addGoods(QStringLiteral("K2"), QStringLiteral("套装二"), true);
    addComponent(kit, a, 1, 1);
    addComponent(kit, b, 1, 1);
    addComponent(source, a, 2, 20);
    addComponent(source, b, 3, 30);
    open(QStringLiteral("K1"));
    ui.answer(MsgAnswer::No);
    ui.answer(MsgAnswer::Yes);
    pickGoods(QStringLiteral("K2"));
    QTest::mouseClick(window->cmdClone, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("套件中已经存在货品[A]，是否替代现有配置？"));
    EXPECT_EQ(components(kit), (QStringList{"A|1|1", "B|3|30"}));
    EXPECT_EQ(shown(), (QStringList{"A|五金|甲|M1|1|1", "B|五金|乙|M1|3|30"}));

    ui.clear();
    pickGoods(QStringLiteral("K1"));
    QTest::mouseClick(window->cmdClone, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起，套件克隆自身无意义！"));
}

TEST_F(KitWindow, DeletingAComponentAndClearingTheKit)
{
    addComponent(kit, a, 1, 1);
    addComponent(kit, b, 1, 1);
    open(QStringLiteral("K1"));
    window->datData->moveLast();
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("确实要删除编码为B的配置项目吗?"));
    EXPECT_EQ(components(kit).size(), 2);
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(components(kit), QStringList{"A|1|1"});
    EXPECT_EQ(window->datData->currentRow(), 0);

    QTest::mouseClick(window->cmdClear, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实要清除编码为K1的套件的所有配置内容吗?"));
    EXPECT_TRUE(components(kit).isEmpty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(window->cmdDelete->isEnabled());
    EXPECT_FALSE(window->cmdSum->isEnabled());
}

// While the deletion question is open, another workstation takes B out of K1 and adds A to the kit
// K2; the new row takes the key of the row the grid shows. Yes must not delete K2's component.
TEST_F(KitWindow, AComponentReplacedElsewhereWhileAskedIsNotDeleted)
{
    ActingWhileAsked asking(QStringLiteral("确实要删除编码为"));
    const qint64 other = addGoods(QStringLiteral("K2"), QStringLiteral("礼盒"), true);
    addComponent(kit, a, 1, 1);
    addComponent(kit, b, 1, 1);
    asking.meanwhile = [&] {
        const QVariant key = data().scalar(QStringLiteral("SELECT rowid FROM 套件配置表 WHERE CID=? AND GID=?"), {kit, b});
        data().exec(QStringLiteral("DELETE FROM 套件配置表 WHERE rowid=?"), {key});
        addComponent(other, a, 1, 1);
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT rowid FROM 套件配置表 WHERE CID=?"), {other}), key);
    };
    PartnerKitContext ctx = context();
    PartnerKitContext askingCtx{ctx.db, asking, ctx.settings, ctx.hasRight, ctx.store, ctx.lastSearch};
    window = std::make_unique<frmGGroups>(askingCtx);
    window->setGroupCode(QStringLiteral("K1"));
    activate(window.get());
    window->datData->moveLast();
    asking.answer(MsgAnswer::Yes);
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(components(other), QStringList{"A|1|1"});
    EXPECT_EQ(components(kit), QStringList{"A|1|1"});
    ASSERT_EQ(asking.messages.size(), 2);
    EXPECT_EQ(asking.messages[1].text, QStringLiteral("记录已被删除。"));
    EXPECT_EQ(asking.messages[1].icon, MsgIcon::Warning);
}

TEST_F(KitWindow, DeletingTheKit)
{
    addComponent(kit, a, 1, 1);
    data().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 数量) VALUES (?, 1)"), {kit});
    open(QStringLiteral("K1"));
    QTest::mouseClick(window->cmdDrop, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("不能删除指定套件信息.原因是下列数据表尚与之关联:\r\n[出库记录表]"));
    EXPECT_EQ(ui.statusHistory.first(), QStringLiteral("正在搜索登记表,请稍候..."));
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));

    // A search that cannot run refuses the deletion as well.
    ui.clear();
    data().exec(QStringLiteral("DELETE FROM 出库记录表"));
    data().dropTable(QStringLiteral("库存序列表"));
    QTest::mouseClick(window->cmdDrop, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(components(kit).size(), 1);
    EXPECT_EQ(window->GroupID(), kit);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));

    ui.clear();
    data().createTable(QStringLiteral("库存序列表"), {FieldDef::of(QStringLiteral("ID"), FieldType::Long)});
    QTest::mouseClick(window->cmdDrop, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确实想删除指定的套件信息吗?\r\n\r\n[K1]"));
    EXPECT_TRUE(components(kit).isEmpty());
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE ID=?"), {kit}).toInt(), 0);
    EXPECT_EQ(window->GroupID(), 0);
    EXPECT_TRUE(window->txtCCode->text().isEmpty());
    EXPECT_EQ(window->lblInfo[1]->text(), QStringLiteral("N/A"));
}

// The kit is a goods row like any other: a purchase plan or a stock check that names it keeps it here as
// it does in the goods window, rather than being left naming a goods item that no longer exists.
TEST_F(KitWindow, AKitNamedByAPlanOrAStockCheckIsKept)
{
    struct Case
    {
        const char *table;
        const char *insert;
    };
    const Case cases[] = {
        {"计划项目表", "INSERT INTO 计划项目表 (ID, GID, Amount) VALUES (1, ?, 2)"},
        {"盘库记录表", "INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位) VALUES (1, ?, '一号库')"},
    };
    addComponent(kit, a, 1, 1);
    open(QStringLiteral("K1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        data().exec(QString::fromUtf8(c.insert), {kit});
        ui.clear();
        QTest::mouseClick(window->cmdDrop, Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("不能删除指定套件信息.原因是下列数据表尚与之关联:\r\n[%1]")
                                           .arg(QString::fromUtf8(c.table)));
        EXPECT_EQ(components(kit).size(), 1);
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE ID=?"), {kit}).toInt(), 1);
        EXPECT_EQ(window->GroupID(), kit);
        data().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(c.table)));
    }
}

// Another workstation posts a stock-out of the kit while the deletion question is open: the kit and
// its components stay, and the refusal names the table.
TEST_F(KitWindow, AKitPostedWhileTheQuestionIsOpenIsKept)
{
    ActingWhileAsked asking(QStringLiteral("您确实想删除指定的套件信息吗?"));
    asking.meanwhile = [this] { data().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 数量) VALUES (?, 1)"), {kit}); };
    addComponent(kit, a, 1, 1);
    PartnerKitContext ctx = context();
    PartnerKitContext askingCtx{ctx.db, asking, ctx.settings, ctx.hasRight, ctx.store, ctx.lastSearch};
    window = std::make_unique<frmGGroups>(askingCtx);
    window->setGroupCode(QStringLiteral("K1"));
    activate(window.get());
    QTest::mouseClick(window->cmdDrop, Qt::LeftButton);
    ASSERT_EQ(asking.messages.size(), 2);
    EXPECT_EQ(asking.messages[1].text, QStringLiteral("不能删除指定套件信息.原因是下列数据表尚与之关联:\r\n[出库记录表]"));
    EXPECT_EQ(components(kit).size(), 1);
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE ID=?"), {kit}).toInt(), 1);
    EXPECT_EQ(window->GroupID(), kit);
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(KitWindow, TheLocationPopUpWritesIntoTheCell)
{
    enableMultiPos();
    data().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'A-1-2', 1)"), {a});
    data().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price, Position) VALUES (?, ?, 1, 1, '待定')"), {kit, a});
    open(QStringLiteral("K1"));
    ASSERT_EQ(window->DBGrid->columnCount(), 7);
    EXPECT_EQ(window->DBGrid->columns().at(4).alignment, 1) << "numbers stand right";
    EXPECT_EQ(window->DBGrid->columnCaption(6), QStringLiteral("默认货位"));
    ASSERT_EQ(window->mnuSubPos.size(), 2);
    EXPECT_EQ(window->mnuSubPos[1]->text(), QStringLiteral("1-A-1-2"));

    DataGrid *grid = window->DBGrid;
    grid->setCurrentIndex(grid->model()->index(0, 6));
    const QRect cell = grid->visualRect(grid->model()->index(0, 6));
    // The button stands at the right end of the cell.
    QSignalSpy buttons(grid, &DataGrid::buttonClick);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(buttons.count(), 1);
    ASSERT_TRUE(window->mnuPos->isVisible());
    QTest::keyClick(window->mnuPos, Qt::Key_Down);
    QTest::keyClick(window->mnuPos, Qt::Key_Down);
    QTest::keyClick(window->mnuPos, Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("SELECT Position FROM 套件配置表 WHERE CID=?"), {kit}), QStringList{"A-1-2"});
    EXPECT_EQ(grid->model()->index(0, 6).data().toString(), QStringLiteral("A-1-2"));

    // 0-待定 gives 待定.
    window->mnuSubPos[0]->trigger();
    EXPECT_EQ(rows(QStringLiteral("SELECT Position FROM 套件配置表 WHERE CID=?"), {kit}), QStringList{"待定"});
}

// A location holding an "&" (R&D) is listed as it is, marks no access key of the pop-up, and chosen
// from it is written as it is.
TEST_F(KitWindow, TheLocationPopUpShowsAndWritesALocationWithAnAmpersandAsItIs)
{
    enableMultiPos();
    data().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'R&D', 1)"), {a});
    data().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price, Position) VALUES (?, ?, 1, 1, '待定')"), {kit, a});
    open(QStringLiteral("K1"));
    ASSERT_EQ(window->mnuSubPos.size(), 2);
    EXPECT_EQ(shownCaption(window->mnuSubPos[1]->text()), QStringLiteral("1-R&D"));

    DataGrid *grid = window->DBGrid;
    grid->setCurrentIndex(grid->model()->index(0, 6));
    const QRect cell = grid->visualRect(grid->model()->index(0, 6));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->mnuPos->isVisible());
    QTest::keyClick(window->mnuPos, Qt::Key_Down);
    QTest::keyClick(window->mnuPos, Qt::Key_Down);
    QTest::keyClick(window->mnuPos, Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("SELECT Position FROM 套件配置表 WHERE CID=?"), {kit}), QStringList{"R&D"});
}

TEST_F(KitWindow, QuantitiesAndPricesAreEditedInTheGridButNotTheGoods)
{
    addComponent(kit, a, 1, 1);
    open(QStringLiteral("K1"));
    DataGrid *grid = window->DBGrid;
    grid->setFocus();
    auto type = [&](int column, const QString &text) {
        grid->setCurrentIndex(grid->model()->index(0, column));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        if (!editor)
            return false;
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    EXPECT_FALSE(type(0, QStringLiteral("Z")));
    EXPECT_EQ(grid->marqueeStyle(), DataGrid::Marquee::DottedCellBorder);
    EXPECT_TRUE(type(4, QStringLiteral("2")));
    EXPECT_EQ(grid->marqueeStyle(), DataGrid::Marquee::FloatingEditor);
    EXPECT_TRUE(type(5, QStringLiteral("10")));
    EXPECT_EQ(components(kit), QStringList{"A|2|10"});
}

TEST_F(KitWindow, ANewKitIsMadeInItsDialogAndShown)
{
    open();
    onModal<frmNewGroups>([](frmNewGroups *d) {
        EXPECT_EQ(d->cmbCInfo[0]->currentText(), QStringLiteral("五金"));
        EXPECT_EQ(d->cmbCInfo[1]->currentText(), QStringLiteral("套装"));
        d->txtCInfo[0]->setText(QStringLiteral("K9"));
        d->cmbCInfo[2]->setEditText(QStringLiteral("M9"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(window->cmdCreate, Qt::LeftButton);
    EXPECT_EQ(window->GroupCode(), QStringLiteral("K9"));
    EXPECT_GT(window->GroupID(), 0);
    EXPECT_EQ(window->lblInfo[1]->text(), QStringLiteral("五金-套装-M9"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(window->fNewGroup, nullptr);
}

TEST_F(KitWindow, TheLauncherShowsTheKitAndKeepsThePlacement)
{
    QString code;
    onModal<frmGGroups>([&](frmGGroups *w) {
        code = w->txtCCode->text();
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    ShowGGroupsWindow(context(), kit, QString());
    EXPECT_EQ(code, QStringLiteral("K1"));
    EXPECT_TRUE(store->setting(QStringLiteral("FormComplex")).endsWith(QStringLiteral("Normal")));
    EXPECT_TRUE(store->setting(QStringLiteral("ComplexGrid")).contains(QStringLiteral("货品编码=")));
}

// Another workstation deletes the kit shown (the goods window removes its components with it). A
// component added or copied afterwards would be stored for a kit that no longer exists: no window
// shows it, and the goods it names could never be deleted again. The window says the kit is gone
// and shows no kit.
TEST_F(KitWindow, AKitDeletedElsewhereTakesNoComponents)
{
    const qint64 source = addGoods(QStringLiteral("K2"), QStringLiteral("套装二"), true);
    addComponent(source, a, 2, 20);
    const auto deleteKitElsewhere = [this] {
        data().exec(QStringLiteral("DELETE FROM 套件配置表 WHERE CID=?"), {kit});
        data().exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID=?"), {kit});
    };
    const auto orphans = [this] {
        return data().scalar(QStringLiteral("SELECT COUNT(*) FROM 套件配置表 WHERE CID=?"), {kit}).toInt();
    };
    struct Case
    {
        const char *command;
        QAbstractButton *(*button)(frmGGroups &);
        const char *picked;
    } cases[] = {{"添加货品", [](frmGGroups &w) -> QAbstractButton * { return w.cmdAdd; }, "A"},
                   {"克隆套件", [](frmGGroups &w) -> QAbstractButton * { return w.cmdClone; }, "K2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        data().exec(QStringLiteral("INSERT OR IGNORE INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) "
                                   "VALUES (?, 'K1', '五金', '套装', 'M1', '个', 1)"),
                    {kit});
        addComponent(kit, b, 1, 5);
        open(QStringLiteral("K1"));
        ASSERT_EQ(window->GroupID(), kit);
        deleteKitElsewhere();
        ui.clear();
        pickGoods(QString::fromUtf8(c.picked));
        QTest::mouseClick(c.button(*window), Qt::LeftButton);
        EXPECT_EQ(orphans(), 0);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!找不到指定货品:K1"));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        EXPECT_EQ(window->GroupID(), 0);
        EXPECT_EQ(window->lblInfo[1]->text(), QStringLiteral("N/A"));
        EXPECT_TRUE(shown().isEmpty());
        EXPECT_FALSE(window->cmdAdd->isEnabled());
    }
}

// 统计信息 on a kit deleted at another workstation: no totals of nothing and no question whose Yes
// would write a price nowhere; the window says the kit is gone.
TEST_F(KitWindow, TotalsOfAKitDeletedElsewhereAreNotOffered)
{
    addComponent(kit, a, 2, 10);
    open(QStringLiteral("K1"));
    data().exec(QStringLiteral("DELETE FROM 套件配置表 WHERE CID=?"), {kit});
    data().exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID=?"), {kit});
    ASSERT_TRUE(window->cmdSum->isEnabled());
    QTest::mouseClick(window->cmdSum, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!找不到指定货品:K1"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(window->GroupID(), 0);
    EXPECT_FALSE(window->cmdSum->isEnabled());
}

// The totals' question is open while another workstation deletes the kit: Yes cannot set its prices
// anywhere, and that is said as for a kit found gone before the question, not passed over as if the
// prices had been set.
TEST_F(KitWindow, TotalsOfAKitDeletedWhileAskedSetNoPriceAndSayItIsGone)
{
    ActingWhileAsked asking(QStringLiteral("配置项目:"));
    asking.meanwhile = [this] {
        data().exec(QStringLiteral("DELETE FROM 套件配置表 WHERE CID=?"), {kit});
        data().exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID=?"), {kit});
    };
    addComponent(kit, a, 2, 10);
    PartnerKitContext ctx = context();
    PartnerKitContext askingCtx{ctx.db, asking, ctx.settings, ctx.hasRight, ctx.store, ctx.lastSearch};
    window = std::make_unique<frmGGroups>(askingCtx);
    window->setGroupCode(QStringLiteral("K1"));
    activate(window.get());
    asking.answer(MsgAnswer::Yes);
    QTest::mouseClick(window->cmdSum, Qt::LeftButton);
    ASSERT_EQ(asking.messages.size(), 2);
    EXPECT_EQ(asking.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(asking.messages[1].text, QStringLiteral("对不起!找不到指定货品:K1"));
    EXPECT_EQ(asking.messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(window->GroupID(), 0);
    EXPECT_FALSE(window->cmdSum->isEnabled());
}

// Account sets written by other tools and imported from spreadsheets hold the kit mark as Null, -1 or
// the words True/False and 是/否. The goods window files such a goods item under 全部货品 or 全部套件
// by how it reads the mark; the kit window's pickers offer it by the same reading: a plain goods item
// as a component, a kit to browse to and to clone from.
TEST_F(KitWindow, APickerOffersAGoodsItemByItsKitMarkAsTheGoodsWindowFilesIt)
{
    struct Case
    {
        const char *stored;   // SQL literal written into Complex
        bool kit;
    } cases[] = {{"NULL", false},   {"0", false},         {"1", true},        {"-1", true},
                 {"'True'", true},  {"'False'", false},   {"' true '", true}, {"' false '", false},
                 {"'是'", true},    {"'否'", false}};
    const qint64 odd = addGoods(QStringLiteral("X"), QStringLiteral("异"));
    const auto offered = [this](QAbstractButton *button) {
        QStringList codes;
        onModal<frmTrack>([&codes](frmTrack *d) {
            QAbstractItemModel *m = d->dbgTrack->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    codes << m->index(r, c).data().toString();
            d->CancelButton->click();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return codes;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        data().exec(QStringLiteral("UPDATE 货品信息表 SET Complex=%1 WHERE ID=?").arg(QString::fromUtf8(c.stored)), {odd});
        const QStringList underKits =
            rows(QStringLiteral("SELECT 货品编码 FROM 货品信息表%1 ORDER BY 货品编码")
                     .arg(GoodsNodeCondition(GoodsNode{true, {}}).text));
        ASSERT_EQ(underKits.contains(QStringLiteral("X")), c.kit) << "the goods window's reading";
        open(QStringLiteral("K1"));
        ui.clear();
        const QStringList components = offered(window->cmdAdd);
        const QStringList clones = offered(window->cmdClone);
        // Browsing searches from the code box's text: emptied, it offers every kit.
        window->txtCCode->setFocus();
        window->txtCCode->selectAll();
        QTest::keyClick(window->txtCCode, Qt::Key_Backspace);
        const QStringList browsed = offered(window->cmdTrack);
        EXPECT_EQ(components.contains(QStringLiteral("X")), !c.kit) << components.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(clones.contains(QStringLiteral("X")), c.kit) << clones.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(browsed.contains(QStringLiteral("X")), c.kit) << browsed.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(ui.messages.isEmpty());
        window.reset();
    }
}

// A quantity still being typed into its cell when a button is pressed by its access key (the key
// leaves the focus in the cell) is written before the button reads the components again or the
// window closes.
TEST_F(KitWindow, AButtonPressedByItsKeyWritesTheQuantityStillBeingTyped)
{
    struct Case
    {
        Qt::Key key;
        QPushButton *frmGGroups::*button;
        QStringList components;   // of K1 afterwards
    };
    const Case cases[] = {
        {Qt::Key_R, &frmGGroups::cmdRefresh, {"A|7|10"}},
        {Qt::Key_A, &frmGGroups::cmdAdd, {"A|7|10", "B|1|5"}},
        {Qt::Key_X, &frmGGroups::cmdClose, {"A|7|10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        db->exec(QStringLiteral("DELETE FROM 套件配置表"));
        addComponent(kit, a, 1, 10);
        if (c.key == Qt::Key_A)
            pickGoods(QStringLiteral("B"));
        open(QStringLiteral("K1"));
        DataGrid *grid = window->DBGrid;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 4));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeText(editor, QStringLiteral("7"));
        QPushButton *pressed = (*window).*(c.button);
        QTest::keyClick(editor, c.key, Qt::AltModifier);
        // The key presses its button as a click does, the button going down and up again.
        ASSERT_TRUE(pressed->isDown());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pressed->isDown(); }, 2000));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(components(kit), c.components);
        window.reset();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A clone copies the source kit's components in the source kit's own order, the order its grid shows
// and a posting expands it in, and asks about the components both kits hold in that order too; the
// source's components were added here in another order than their goods were registered in.
TEST_F(KitWindow, CloningCopiesAndAsksInTheSourceKitsOrder)
{
    const qint64 c = addGoods(QStringLiteral("C"), QStringLiteral("丙"), false, 7);
    const qint64 source = addGoods(QStringLiteral("K2"), QStringLiteral("套装二"), true);
    addComponent(source, c, 3, 30);
    addComponent(source, b, 2, 20);
    addComponent(source, a, 1, 10);
    const qint64 other = addGoods(QStringLiteral("K3"), QStringLiteral("套装三"), true);
    addComponent(other, c, 6, 6);
    addComponent(other, b, 5, 5);

    // Into an empty kit: every component, in the source's order.
    open(QStringLiteral("K1"));
    pickGoods(QStringLiteral("K2"));
    QTest::mouseClick(window->cmdClone, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(shown(), (QStringList{"C|五金|丙|M1|3|30", "B|五金|乙|M1|2|20", "A|五金|甲|M1|1|10"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码 FROM 套件配置表 k JOIN 货品信息表 g ON g.ID=k.GID "
                                  "WHERE k.CID=? ORDER BY k.rowid"),
                   {kit}),
              (QStringList{"C", "B", "A"}));

    // Onto a kit holding all three: the questions come in the source's order (C, then B), and each
    // answer goes to the component it names.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    pickGoods(QStringLiteral("K3"));
    QTest::mouseClick(window->cmdClone, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("套件中已经存在货品[C]，是否替代现有配置？"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("套件中已经存在货品[B]，是否替代现有配置？"));
    EXPECT_EQ(shown(), (QStringList{"C|五金|丙|M1|6|6", "B|五金|乙|M1|2|20", "A|五金|甲|M1|1|10"}));
}

// The location pop-up lists the stock's locations in the account set's text order (Chinese by pinyin),
// each once whatever its case, not in the order the stock rows happen to be stored in.
TEST_F(KitWindow, TheLocationPopUpListsTheLocationsInOrder)
{
    enableMultiPos();
    const struct
    {
        qint64 goods;
        const char *location;
    } stock[] = {
        {a, "仓一"}, {a, "仓三"}, {b, "仓二"}, {b, "仓一"}, {a, "b-2"}, {b, "B-2"}, {a, "a-1"},
    };
    for (const auto &s : stock)
        data().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, 1)"),
                    {s.goods, QString::fromUtf8(s.location)});
    data().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price, Position) VALUES (?, ?, 1, 1, '待定')"), {kit, a});
    open(QStringLiteral("K1"));
    QStringList chinese, latin;
    for (int n = 1; n < window->mnuSubPos.size(); ++n) {
        const QString text = window->mnuSubPos[n]->text();
        (text.contains(QStringLiteral("仓")) ? chinese : latin) << text;
    }
    // er (二) < san (三) < yi (一); the numbers follow the menu's order whichever script comes first.
    ASSERT_EQ(chinese.size(), 3);
    ASSERT_EQ(latin.size(), 2);
    const int firstChinese = chinese[0].section(QLatin1Char('-'), 0, 0).toInt();
    const int firstLatin = latin[0].section(QLatin1Char('-'), 0, 0).toInt();
    EXPECT_EQ(chinese, (QStringList{QStringLiteral("%1-仓二").arg(firstChinese), QStringLiteral("%1-仓三").arg(firstChinese + 1),
                                    QStringLiteral("%1-仓一").arg(firstChinese + 2)}));
    ASSERT_EQ(latin.size(), 2);
    EXPECT_EQ(latin[0].section(QLatin1Char('-'), 1).toLower(), QStringLiteral("a-1"));
    EXPECT_EQ(latin[1].section(QLatin1Char('-'), 1).toLower(), QStringLiteral("b-2"));
    EXPECT_EQ(latin[1].section(QLatin1Char('-'), 0, 0).toInt(), firstLatin + 1);
}
