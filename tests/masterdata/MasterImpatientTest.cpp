// The master-data windows driven by an impatient user: a button double-clicked as the window system
// hands the clicks on (the second one arrives whenever the window next lets events run), and a
// dialog's buttons pressed twice. The work is done once, nothing is left half done, and the window
// stays usable.
#include "PartnersFixture.h"

#include "core/ui/QueuedDoubleClick.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/GridTyping.h"
#include "support/ui/RowClicks.h"
#include "support/ui/Typing.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/frmNewGroups.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace kv;
using namespace kv::test;

namespace {

class MasterImpatient : public PartnersFixture
{
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        kit = addGoods(QStringLiteral("K1"), QStringLiteral("套装"), true);
    }
    void TearDown() override
    {
        window.reset();
        PartnersFixture::TearDown();
    }
    frmGGroups &openKits()
    {
        window = std::make_unique<frmGGroups>(context());
        activate(window.get());
        return *window;
    }
    int kitsCoded(const QString &code)
    {
        return data().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码=?"), {code}).toInt();
    }
    // Lets the queued clicks and whatever they start run out.
    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(10);
            QApplication::processEvents();
        }
    }

    qint64 kit = 0;
    std::unique_ptr<frmGGroups> window;
};

// 新建套件 double-clicked: the dialog loads its lists and is placed before it shows, and the second
// click arrives meanwhile. One dialog comes up; the kit typed into it is made once and shown.
TEST_F(MasterImpatient, NewKitDoubleClickedOpensOneDialog)
{
    openKits();
    int dialogs = 0;
    onModal<frmNewGroups>([&](frmNewGroups *d) {
        ++dialogs;
        retypeBox(d->txtCInfo[0], QStringLiteral("K9"));
        retypeBox(d->cmbCInfo[2]->lineEdit(), QStringLiteral("M9"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        // Any second dialog is answered by its Cancel, so the test ends either way.
        onModal<frmNewGroups>([&](frmNewGroups *again) {
            ++dialogs;
            QTest::mouseClick(again->cmdCancel, Qt::LeftButton);
        });
    });
    doubleClickQueued(window->cmdCreate);
    settle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(kitsCoded(QStringLiteral("K9")), 1);
    EXPECT_EQ(window->GroupCode(), QStringLiteral("K9"));
    EXPECT_EQ(window->fNewGroup, nullptr);
}

// 确定 of the new-kit dialog double-clicked: the kit is written and shown in the kit window while the
// dialog is still up, and the second click arrives then. The kit is made once, and the user is not
// told that the code he just used clashes with an existing kit: his own.
TEST_F(MasterImpatient, NewKitOkDoubleClickedMakesOneKitWithoutAClash)
{
    openKits();
    onModal<frmNewGroups>([&](frmNewGroups *d) {
        retypeBox(d->txtCInfo[0], QStringLiteral("K9"));
        retypeBox(d->cmbCInfo[2]->lineEdit(), QStringLiteral("M9"));
        doubleClickQueued(d->cmdOK);
    });
    QTest::mouseClick(window->cmdCreate, Qt::LeftButton);
    settle();
    EXPECT_EQ(kitsCoded(QStringLiteral("K9")), 1);
    EXPECT_EQ(window->GroupCode(), QStringLiteral("K9"));
    EXPECT_EQ(ui.lastMessage(), QString()) << "no message after a kit made once";
    EXPECT_EQ(ui.messages.size(), 0) << (ui.messages.isEmpty() ? QString() : ui.messages.first().text).toStdString();
}

// A quantity typed into a component's cell and the window closed at once by its close box, the
// cell still open: what the cell holds is the kit's quantity, as when the user had left the row.
TEST_F(MasterImpatient, KitWindowClosedByItsCloseBoxKeepsTheCellBeingTyped)
{
    const qint64 a = addGoods(QStringLiteral("A"), QStringLiteral("甲"), false, 10);
    addComponent(kit, a, 2, 10);
    window = std::make_unique<frmGGroups>(context());
    window->setGroupCode(QStringLiteral("K1"));
    activate(window.get());
    DataGrid *grid = window->DBGrid;
    const int quantity = gridColumnCaptioned(grid, QStringLiteral("数量"));
    ASSERT_GE(quantity, 0);
    grid->setFocus();
    clickRow(grid, 0, quantity);
    QTest::keyClick(grid, '7');
    ASSERT_TRUE(grid->viewport()->findChild<QLineEdit *>()) << "no cell editor opened";
    window->close();
    settle();
    window->Unload();
    EXPECT_EQ(components(kit), QStringList{"A|7|10"});
}

} // namespace
