// The kit configuration window in the hands of users with and without the edit right: what each may
// export, and the totals of components with fractional quantities.
#include "KitFixture.h"

#include "support/ui/DialogsDriver.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/frmNewGroups.h"
#include "platform/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace kv;
using namespace kv::test;

namespace {

class KitScenario : public KitFixture
{
protected:
    frmGGroups &open(const QString &code)
    {
        PartnerKitContext ctx = context();
        ctx.exportData = [this](const QString &connect, int verCode, Recordset *rec, const QString &title) {
            QStringList codes;
            if (rec && !rec->isEmpty())
                for (rec->moveFirst(); !rec->eof(); rec->moveNext())
                    codes << rec->value(QStringLiteral("货品编码")).toString();
            exports << QStringList{connect, QString::number(verCode), codes.join(QLatin1Char(',')), title}.join(
                QLatin1Char('|'));
        };
        return show(ctx, code);
    }

    QStringList exports;
};

TEST_F(KitScenario, TheComponentListIsExportedWithTheEditRight)
{
    addComponent(kit, a, 2, 10);
    addComponent(kit, b, 3, 5);
    open(QStringLiteral("K1"));
    ASSERT_TRUE(window->cmdExport->isEnabled());
    QTest::mouseClick(window->cmdExport, Qt::LeftButton);
    // The sheet is named after the kit: its code, then 套件配置.
    EXPECT_EQ(exports, QStringList{QStringLiteral("Excel 8.0;|0|A,B|K1套件配置")});
}

// A code typed into the code box but not browsed to shows no other kit: the sheet of the components
// shown is named after their kit, not after the text that happens to stand in the box.
TEST_F(KitScenario, TheSheetIsNamedAfterTheKitShownNotTheTextTypedInTheCodeBox)
{
    addComponent(kit, a, 2, 10);
    addGoods(QStringLiteral("K2"), QStringLiteral("礼盒"), true);
    open(QStringLiteral("K1"));
    window->txtCCode->setFocus();
    window->txtCCode->selectAll();
    QTest::keyClicks(window->txtCCode, QStringLiteral("K2"));
    ASSERT_EQ(window->txtCCode->text(), QStringLiteral("K2"));
    ASSERT_EQ(window->GroupID(), kit);
    QTest::mouseClick(window->cmdExport, Qt::LeftButton);
    EXPECT_EQ(exports, QStringList{QStringLiteral("Excel 8.0;|0|A|K1套件配置")});
}

TEST_F(KitScenario, WithoutTheEditRightNothingIsExported)
{
    addComponent(kit, a, 2, 10);
    rights.remove({3, 9});
    open(QStringLiteral("K1"));
    EXPECT_FALSE(window->cmdExport->isEnabled());
    QTest::mouseClick(window->cmdExport, Qt::LeftButton);
    EXPECT_TRUE(exports.isEmpty());
    // Totals and refresh stay for every user.
    EXPECT_TRUE(window->cmdSum->isEnabled());
    EXPECT_TRUE(window->cmdRefresh->isEnabled());
}

TEST_F(KitScenario, TotalsOfFractionalQuantitiesAndPrices)
{
    addComponent(kit, a, 1.5, 2.75);
    addComponent(kit, b, 0.25, 12.5);
    open(QStringLiteral("K1"));
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(window->cmdSum, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    // 1.5 × 2.75 + 0.25 × 12.5 = 4.125 + 3.125
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("配置项目:\t2\r\n数量合计:\t1.75\r\n金额合计:\t7.25\r\n\r\n"
                                                  "将合计金额设为默认出入库价吗?"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价, 出库单价 FROM 货品信息表 WHERE ID=?"), {kit}),
              QStringList{"7.25|7.25"});
}

// Totals past the fifteen digits a double shows keep every decimal of the amounts they sum: the
// question names the price the kit is given.
TEST_F(KitScenario, TotalsOfLargeAmountsKeepTheirLastDecimals)
{
    addComponent(kit, a, 1, 123456789012.3456);
    addComponent(kit, b, 123456789012.3456, 0.0001);
    open(QStringLiteral("K1"));
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(window->cmdSum, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    // 1 × 123456789012.3456 + 123456789012.3456 × 0.0001 = 123456789012.3456 + 12345678.90123456
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("配置项目:\t2\r\n数量合计:\t123456789013.3456\r\n"
                                                  "金额合计:\t123469134691.24683456\r\n\r\n将合计金额设为默认出入库价吗?"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价, 出库单价 FROM 货品信息表 WHERE ID=?"), {kit}),
              QStringList{"123469134691.2468|123469134691.2468"});
}

TEST_F(KitScenario, TotalsCountAQuantityStillBeingTypedInTheGrid)
{
    addComponent(kit, a, 2, 10);
    addComponent(kit, b, 3, 5);
    open(QStringLiteral("K1"));
    DataGrid *grid = window->DBGrid;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 4));   // 数量 of B
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeText(editor, QStringLiteral("4"));
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(window->cmdSum, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("配置项目:\t2\r\n数量合计:\t6\r\n金额合计:\t40\r\n\r\n"
                                                  "将合计金额设为默认出入库价吗?"));
    EXPECT_EQ(components(kit), (QStringList{"A|2|10", "B|4|5"}));
}

// 导出 and 打印 clicked while a quantity is still being typed into its cell (the tool buttons take no
// focus, so the cell stays open): the sheet and the report hold the quantity typed, as the grid and
// the account set do afterwards. The sheet held the quantity stored before the typing.
TEST_F(KitScenario, ExportAndPrintTakeAQuantityStillBeingTypedInTheGrid)
{
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "export");
        db->exec(QStringLiteral("DELETE FROM 套件配置表"));
        addComponent(kit, a, 2, 10);
        addComponent(kit, b, 3, 5);
        QStringList taken;
        PartnerKitContext ctx = context();
        const auto read = [&taken](Recordset *rec) {
            if (rec && !rec->isEmpty())
                for (rec->moveFirst(); !rec->eof(); rec->moveNext())
                    taken << rec->value(QStringLiteral("货品编码")).toString() + QLatin1Char('|')
                                 + rec->value(QStringLiteral("数量")).toString();
        };
        ctx.exportData = [&read](const QString &, int, Recordset *rec, const QString &) { read(rec); };
        ctx.printReport = [&read](QVector<PrintColumn> &, const QString &, Recordset &rec, const QString &, const QString &,
                                  const QString &, bool, short &, bool &) {
            read(&rec);
            return true;
        };
        show(ctx, QStringLiteral("K1"));
        DataGrid *grid = window->DBGrid;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 4));   // 数量 of B
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeText(editor, QStringLiteral("4"));
        ui.answer(MsgAnswer::Yes);   // 您确实要打印报表吗?
        QTest::mouseClick(print ? window->cmdPrint : window->cmdExport, Qt::LeftButton);
        EXPECT_EQ(taken, (QStringList{"A|2", "B|4"}));
        EXPECT_EQ(components(kit), (QStringList{"A|2|10", "B|4|5"}));
        window.reset();
    }
}

TEST_F(KitScenario, ANewKitWhoseModelHoldsACommaIsComparedWhole)
{
    // A kit of the same category and name whose model is the part before the comma.
    addGoods(QStringLiteral("K2"), QStringLiteral("套装"), true, 0, QVariant(), QStringLiteral("五金"),
             QStringLiteral("10"));
    open(QStringLiteral("K1"));
    const auto create = [&](const QString &code, const QString &model) {
        onModal<frmNewGroups>([=](frmNewGroups *d) {
            d->txtCInfo[0]->setFocus();
            typeText(d->txtCInfo[0], code);
            d->cmbCInfo[0]->setEditText(QStringLiteral("五金"));
            d->cmbCInfo[1]->setEditText(QStringLiteral("套装"));
            d->cmbCInfo[2]->setEditText(model);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
            if (d->isVisible())
                QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(window->cmdCreate, Qt::LeftButton);
    };
    create(QStringLiteral("K3"), QStringLiteral("10,20"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(window->GroupCode(), QStringLiteral("K3"));
    EXPECT_EQ(window->lblInfo[1]->text(), QStringLiteral("五金-套装-10,20"));

    // The same triple again is refused by the check, not by the database.
    create(QStringLiteral("K4"), QStringLiteral("10,20"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='K4'")), QStringList{"0"});
    EXPECT_EQ(window->GroupCode(), QStringLiteral("K3"));
}

} // namespace
