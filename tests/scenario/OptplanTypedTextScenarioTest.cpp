// A shop whose clerk types through the input method: the plan named with a character beyond the
// basic plane, a quantity typed in full-width digits into the plan's grid, the plan's items sorted
// by name with a header click, the shortage asked for in full-width digits and a goods code typed
// in full-width letters into the reference window. Every figure is worked out by hand.
#include "PlanScenarioFixture.h"

#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"

#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

namespace kv::test {
namespace {

class OptplanTypedTextScenario : public PlanScenarioFixture
{
protected:
    // Replaces a box's text as an input method commits it.
    static void commit(QWidget *box, const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(box, &event);
    }
    // Types a text through the input method into a cell of the plan's grid: the commit opens the
    // cell's editor with the text, Enter writes it.
    static void commitIntoCell(frmPlans &w, int row, const QString &caption, const QString &text)
    {
        w.DBGrid->setFocus();
        w.DBGrid->setCurrentCell(row, gridColumnCaptioned(w.DBGrid, caption));
        commit(w.DBGrid, text);
        auto *editor = w.DBGrid->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor) << "no cell editor opened";
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static void clickHeader(frmPlans &w, const QString &caption)
    {
        QHeaderView *header = w.DBGrid->horizontalHeader();
        const int c = gridColumnCaptioned(w.DBGrid, caption);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
    }
};

TEST_F(OptplanTypedTextScenario, PlanShortageAndReferenceTypedThroughTheInputMethod)
{
    // The month: A01 (螺栓) 10 at 5 and 20 at 5.5, B01 (螺母) 100 at 0.35 received; A01 25 and B01
    // 30 issued. Stock: A01 5, B01 70.
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("A01"), QStringLiteral("20"), QStringLiteral("5.5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("100"), QStringLiteral("0.35"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{QStringLiteral("A01"), QStringLiteral("25"), {}, {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("30"), {}, {}}}));
    ASSERT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("5"));
    ASSERT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("70"));

    const QString planName = QStringLiteral("𠮷野家·下月");
    const QStringList detail{QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                             QStringLiteral("数量差额")};
    bool done = false;
    whenModal<frmPlans>([&](frmPlans &w) {
        ui.answerInput(planName);
        QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
        EXPECT_EQ(w.cmbPlans->currentText(), planName);
        pickNext(QStringLiteral("A01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        pickNext(QStringLiteral("B01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        // 12 bolts typed in full-width digits, 80.5 nuts with a full-width point.
        ASSERT_NO_FATAL_FAILURE(commitIntoCell(w, 0, QStringLiteral("数量"), QStringLiteral("１２")));
        ASSERT_NO_FATAL_FAILURE(commitIntoCell(w, 1, QStringLiteral("数量"), QStringLiteral("80．5")));
        const QStringList typed = shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("数量")});
        // Either read as the figures typed or refused with a word; never kept as another figure.
        if (ui.messages.isEmpty()) {
            EXPECT_EQ(typed, (QStringList{QStringLiteral("A01|12"), QStringLiteral("B01|80.5")}));
        } else {
            ui.clear();
            ASSERT_NO_FATAL_FAILURE(commitIntoCell(w, 0, QStringLiteral("数量"), QStringLiteral("12")));
            ASSERT_NO_FATAL_FAILURE(commitIntoCell(w, 1, QStringLiteral("数量"), QStringLiteral("80.5")));
        }

        // Against the current stock: 5 - 12 = -7 and 70 - 80.5 = -10.5. Sorted by name, 螺母 (luo mu)
        // comes before 螺栓 (luo shuan), though 栓 has the smaller character code.
        clickTab(w.tbsStyle, 1);
        analyse(w, w.mnuAnalyzeOnStock);
        EXPECT_EQ(shownRows(w, detail), (QStringList{QStringLiteral("A01|螺栓|12|5|-7"), QStringLiteral("B01|螺母|80.5|70|-10.5")}));
        clickTab(w.tbsStyle, 0);
        clickHeader(w, QStringLiteral("名称"));
        EXPECT_EQ(shownRows(w, {QStringLiteral("名称"), QStringLiteral("数量")}),
                  (QStringList{QStringLiteral("螺母|80.5"), QStringLiteral("螺栓|12")}));
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        done = true;
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
    ASSERT_TRUE(done);
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'Plans'")), QStringList{planName});

    // 缺货清单 of an issue of 12 bolts while 5 are kept, the quantity asked again in full-width
    // digits in the shortage window itself: 8 bolts lack 3.
    QString total;
    QStringList shortRows;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("12"));
        whenModal<frmShort>([&](frmShort &s) {
            total = s.lblInfo[1]->text();
            s.txtQuantity->setFocus();
            s.txtQuantity->selectAll();
            QTest::keyClick(s.txtQuantity, Qt::Key_Delete);
            commit(s.txtQuantity, QStringLiteral("８"));
            QTest::keyClick(s.txtQuantity, Qt::Key_Return);
            for (int r = 0; r < s.DBGrid->model()->rowCount(); ++r)
                shortRows << s.DBGrid->model()->index(r, 0).data().toString() + QLatin1Char('|')
                                 + s.DBGrid->model()->index(r, 1).data().toString();
            shortRows << s.lblInfo[1]->text();
            QTest::mouseClick(s.CancelButton, Qt::LeftButton);
        });
        w.txtGoodInf[4]->setFocus();
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_F4);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.mnuReference));
        QTest::mouseClick(w.mnuReference, Qt::LeftButton, {}, w.mnuReference->actionGeometry(w.mnuShort).center());
    };
    EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    EXPECT_EQ(total, QStringLiteral("Total:1"));
    EXPECT_EQ(shortRows, (QStringList{QStringLiteral("A01|-3"), QStringLiteral("Total:1")}));

    // The reference of the bolts with their code typed in full-width letters: the goods is found, its
    // layer left after the issue of 25 from 10 at 5 and 20 at 5.5 is 5 at 5.5.
    QStringList layers;
    QString shownCode;
    whenModal<frmRefers>([&](frmRefers &r) {
        r.txtTrack->setFocus();
        r.txtTrack->selectAll();
        QTest::keyClick(r.txtTrack, Qt::Key_Delete);
        commit(r.txtTrack, QStringLiteral("Ａ０１"));
        QTest::keyClick(r.txtTrack, Qt::Key_Return);
        clickTab(r.tbsRefers, 0);
        shownCode = r.txtTrack->text();
        clickTab(r.tbsRefers, 2);
        layers = listRows(r.lvwReport, 1);
        QTest::mouseClick(r.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuToolRefers")));
    EXPECT_TRUE(ui.messages.isEmpty() || !ui.lastMessage().contains(QStringLiteral("不存在"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(shownCode, QStringLiteral("A01"));
    ASSERT_FALSE(layers.isEmpty());
    EXPECT_EQ(layers.first(), QStringLiteral("5|5.5|27.5"));
}

} // namespace
} // namespace kv::test
