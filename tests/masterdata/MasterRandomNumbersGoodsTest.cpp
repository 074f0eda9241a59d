// The goods window opened on a goods item numbered below zero, as a database that numbered its rows
// at random stores it and the reference information opens the window on its goods: the list stands
// on that item and its editors show it.
#include "GoodsWindowFixture.h"

#include "masterdata/frmGoodMan.h"
#include "support/ui/WhenModal.h"

#include <QLineEdit>
#include <QTest>

namespace kv::test {
namespace {

class MasterRandomNumbersGoods : public GoodsWindowFixture
{
};

TEST_F(MasterRandomNumbersGoods, TheGoodsWindowOpensOnAGoodsItemNumberedBelowZero)
{
    addSampleGoods();
    db->exec(QStringLiteral("UPDATE 货品信息表 SET ID=-4 WHERE 货品编码='B01'"));
    QString shownCode;
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        shownCode = w.txtNewInf[0]->text();
        QTest::keyClick(&w, Qt::Key_Escape);
    }, 10);
    EXPECT_EQ(frmGoodMan::ShowModal(context(), -4, nullptr), 1);
    EXPECT_EQ(shownCode, QStringLiteral("B01"));
}

} // namespace
} // namespace kv::test
