// Master rows carried over from a database that numbered its rows at random: a kit numbered below
// zero is a kit like any other in its window, its commands offered and working on it.
#include "GoodsPicker.h"
#include "KitFixture.h"

#include "core/frmTrack.h"
#include "masterdata/frmCusEmp.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

namespace kv::test {
namespace {

class MasterRandomNumbers : public KitFixture
{
protected:
    // Gives the kit the number another database chose for it.
    void renumberKit(qint64 number)
    {
        db->exec(QStringLiteral("UPDATE 货品信息表 SET ID=? WHERE ID=?"), {number, kit});
        kit = number;
    }
};

TEST_F(MasterRandomNumbers, AKitNumberedBelowZeroIsShownWithItsCommandsAndTakesComponents)
{
    for (const qint64 number : {qint64(-1), qint64(-2147483647)}) {
        SCOPED_TRACE(number);
        db->exec(QStringLiteral("DELETE FROM 套件配置表"));
        renumberKit(number);
        addComponent(kit, a, 2, 10);
        frmGGroups &w = show(context(), QStringLiteral("K1"));
        EXPECT_EQ(w.lblInfo[1]->text().contains(QStringLiteral("套装")), true) << w.lblInfo[1]->text().toStdString();
        for (QWidget *command : std::initializer_list<QWidget *>{w.cmdDrop, w.cmdSum, w.cmdClone, w.cmdAdd, w.cmdDelete,
                                                                 w.cmdRefresh, w.cmdClear})
            EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
        pickGoods(QStringLiteral("B"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(components(kit), (QStringList{"A|2|10", "B|1|5"}));
        ui.clear();
        QTest::mouseClick(w.cmdSum, Qt::LeftButton);   // Yes, the question's default
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("配置项目:\t2\r\n数量合计:\t3\r\n金额合计:\t25\r\n\r\n将合计金额设为默认出入库价吗?"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价, 出库单价 FROM 货品信息表 WHERE ID=?"), {kit}), QStringList{"25|25"});
        ui.clear();
        window.reset();
    }
}


// The customers and employees window opened on an employee numbered below zero, as the reference
// information opens it on its party: the list stands on that employee.
TEST_F(MasterRandomNumbers, ThePartiesWindowOpensOnAnEmployeeNumberedBelowZero)
{
    addEmployee(QStringLiteral("张三"), {1, 0, 0, 0});
    addEmployee(QStringLiteral("李四"), {0, 1, 0, 0});
    db->exec(QStringLiteral("UPDATE 雇员信息表 SET Emp_ID=-20 WHERE 姓名='张三'"));
    db->exec(QStringLiteral("UPDATE 雇员信息表 SET Emp_ID=-9 WHERE 姓名='李四'"));
    QString current;
    onModal<frmCusEmp>([&](frmCusEmp *w) {
        current = w->dtaData->value(QStringLiteral("姓名")).toString();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowCusEmpWindow(context(), -9, false, true), 1);
    EXPECT_EQ(current, QStringLiteral("李四"));
}

} // namespace
} // namespace kv::test
