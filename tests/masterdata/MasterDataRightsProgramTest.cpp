// A user who may look at goods, customers and employees but maintain only the employees (a right
// its group lends) logs in through 更换当前用户 and works the master-data windows from the menu:
// every button, key and in-grid edit that would change goods, customers or kits does nothing, while
// the employees window offers its commands.
#include "core/SchemaSeed.h"
#include "mainwin/ProgramFixture.h"
#include "masterdata/frmCusEmp.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/frmGoodMan.h"
#include "masterdata/ui/GoodsWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "platform/ui/DataGrid.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kv::test {
namespace {

class MasterDataRightsProgram : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        {
            std::unique_ptr<Database> db = makeAccountSet();
            ASSERT_TRUE(db);
            db->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES ('华强公司', 1)"));
            db->exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, OTrans) VALUES ('张三', 1)"));
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('G1', '五金', '螺丝', 'M3', '个')"));
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, Complex) VALUES ('K1', '五金', '套装', 'M1', 1)"));
            // Qian sees goods, customers and employees; the group 人事 lends 维护雇员信息 alone.
            const RightsDigits own{granted(0, {0, 9, 11, 12}), granted(1, {}), granted(2, {}), granted(3, {})};
            const RightsDigits group{granted(0, {}), granted(1, {}), granted(2, {}), granted(3, {12})};
            qian = addRow(*db, QStringLiteral("Operator"), 0, QStringLiteral("Qian"), QStringLiteral("q1"));
            const int staff = addRow(*db, QStringLiteral("Group"), 0, QStringLiteral("人事"), QString());
            addRow(*db, QStringLiteral("UPrivate"), qian, QVariant(), packRights(own));
            addRow(*db, QStringLiteral("GPrivate"), staff, QVariant(), packRights(group));
            addRow(*db, QStringLiteral("GRelation"), qian, QString::number(staff), QVariant());
        }
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
            registerGoodsWindows(ws);
            registerPartnerKitWindows(ws);
        }));
        whenModal<frmLogin>([](frmLogin &d) {
            d.txtUserName->setText(QStringLiteral("Qian"));
            d.txtPassword->setText(QStringLiteral("q1"));
            d.cmdOK->click();
        });
        click(QStringLiteral("mnuChangeUser"));
        ASSERT_TRUE(workspace->currentUser());
        ASSERT_EQ(workspace->currentUser()->ID(), qian);
        ui.clear();
    }
    int addRow(Database &db, const QString &type, int no, const QVariant &value, const QVariant &demo)
    {
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"),
                {type, no, value, demo});
        return int(db.lastInsertRowId());
    }
    QString table(const QString &sql)
    {
        QStringList out;
        Database &db = program->core.CurrentDB.get();
        db.forEachRow(sql, {}, [&out](const QVariantList &row) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
            return true;
        });
        return out.join(QLatin1Char(';'));
    }
    // A key typed into a cell of the second column and the Del key on its row: with no right to
    // change the rows, no cell editor opens and no row goes.
    static bool gridRefusesEdits(DataGrid *grid)
    {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, 'x');
        const bool editorOpened = grid->viewport()->findChild<QLineEdit *>() != nullptr;
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Delete);
        return !editorOpened;
    }

    int qian = 0;
};

TEST_F(MasterDataRightsProgram, GoodsCustomersAndKitsStayAsTheyWereWhileEmployeesMayBeMaintained)
{
    const QString goods = table(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号, 单位 FROM 货品信息表 ORDER BY ID"));
    const QString customers = table(QStringLiteral("SELECT * FROM 客户信息表"));
    const QString kits = table(QStringLiteral("SELECT * FROM 套件配置表"));

    // The goods window: 增加, 删除, 替代 and 更改 refused; F4, Ctrl+N, Ctrl+D, F6, F2 and Ctrl+S do nothing.
    bool goodsButtons = true, goodsGrid = false, goodsEditors = true;
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        goodsButtons = w.cmdAdd->isEnabled() || w.cmdDelete->isEnabled() || w.cmdReplace->isEnabled()
                       || w.cmdChange->isEnabled();
        goodsEditors = w.txtNewInf[0]->isEnabled();
        goodsGrid = gridRefusesEdits(w.DBGrid);
        for (const auto &[key, modifiers] : std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_F4, {}}, {Qt::Key_N, Qt::ControlModifier}, {Qt::Key_D, Qt::ControlModifier},
                 {Qt::Key_F6, {}}, {Qt::Key_F2, {}}, {Qt::Key_S, Qt::ControlModifier}})
            QTest::keyClick(w.DBGrid, key, modifiers);
        QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    });
    click(QStringLiteral("mnuInfoMan_0"));
    EXPECT_FALSE(goodsButtons);
    EXPECT_FALSE(goodsEditors);
    EXPECT_TRUE(goodsGrid);

    // The customers window: 添加 and 删除 off, the grid takes no edit.
    bool customerButtons = true, customerGrid = false;
    whenModal<frmCusEmp>([&](frmCusEmp &w) {
        customerButtons = w.cmdAdd->isEnabled() || w.cmdDel->isEnabled();
        customerGrid = gridRefusesEdits(w.DBGrid);
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuInfoMan_2"));
    EXPECT_FALSE(customerButtons);
    EXPECT_TRUE(customerGrid);

    // The employees window: the group's right opens 添加 and 删除 and the grid's cells.
    bool employeeButtons = false, employeeGridRefuses = true;
    whenModal<frmCusEmp>([&](frmCusEmp &w) {
        employeeButtons = w.cmdAdd->isEnabled() && w.cmdDel->isEnabled();
        employeeGridRefuses = !w.DBGrid->allowUpdate();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuInfoMan_3"));
    EXPECT_TRUE(employeeButtons);
    EXPECT_FALSE(employeeGridRefuses);

    // The kit window on the kit: every command that changes it is off.
    bool kitCommands = true;
    whenModal<frmGGroups>([&](frmGGroups &w) {
        kitCommands = w.cmdCreate->isEnabled() || w.cmdAdd->isEnabled() || w.DBGrid->allowUpdate();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    workspace->services().get<ShowGGroups>()(0, QStringLiteral("K1"));
    EXPECT_FALSE(kitCommands);

    EXPECT_EQ(table(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号, 单位 FROM 货品信息表 ORDER BY ID")), goods);
    EXPECT_EQ(table(QStringLiteral("SELECT * FROM 客户信息表")), customers);
    EXPECT_EQ(table(QStringLiteral("SELECT * FROM 套件配置表")), kits);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

} // namespace
} // namespace kv::test
