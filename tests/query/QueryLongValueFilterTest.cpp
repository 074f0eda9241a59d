// A note longer than a one-line box holds by default (32,767 characters, a text another tool stored
// whole): picked from the filter's value list, the filter finds its row, not a row cut short of it.
#include "QueryFixture.h"

#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/QueryEngine.h"
#include "platform/ui/DataGrid.h"
#include "QueryListPicks.h"
#include "support/ui/WhenModal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace kv::test {

TEST_F(QueryFixture, QueryLongValueIsFilteredWhole)
{
    const QString note = QString(40000, QLatin1Char('y'));
    db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 备注) VALUES (1, 1, 'short')"));
    db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 备注) VALUES (1, 2, ?)"), {note});
    provideFilterServices(*ws);
    ui.answer(MsgAnswer::Yes);
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 出库单号, 备注 FROM 出库记录表;"), {}, false, false);
    ASSERT_TRUE(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    int picked = -1;
    whenModal<frmFilter>([&](frmFilter &f) {
        kv::test::pickInList(f.findChild<QComboBox *>(QStringLiteral("cboField")), QStringLiteral("备注"));
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
        auto *values = f.findChild<QComboBox *>(QStringLiteral("cboValue"));
        // The list's first value is "short"; the arrow key moves on to the note.
        values->setFocus();
        QTest::keyClick(values, Qt::Key_Down);
        picked = int(values->currentText().size());
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    ui.clear();
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
    EXPECT_EQ(picked, 40000);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().left(200).toStdString();
    ASSERT_EQ(w->grid()->model()->rowCount(), 1);
    EXPECT_EQ(w->grid()->model()->index(0, 0).data().toInt(), 2);
}

} // namespace kv::test
