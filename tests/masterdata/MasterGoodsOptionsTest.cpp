// The goods window with the input options changed together: capitals on or off, Enter moving on or
// not, and saves confirmed or not. Each case edits a code and adds a row whose code differs from a
// stored one only in letter case; the texts stored, the questions asked, where Enter leaves the
// focus and the clash are worked out by hand for the case's options. Then the impatient user: a key
// pressed twice, a command or the close box while a cell is still being typed.
#include "GoodsWindowFixture.h"

namespace kv::test {
namespace {

class MasterGoodsOptions : public GoodsWindowFixture
{
protected:
    // The stored goods codes, in the order the rows were made.
    QStringList codes()
    {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码 FROM 货品信息表 ORDER BY ID"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_F(MasterGoodsOptions, InputOptionsTogether)
{
    struct Case
    {
        const char *label;
        bool capitals, jump, affirm;
        QString stored;            // the edited code as stored
        QString focusAfterEnter;   // the field whose editor has the focus after Enter in 货品编码
    };
    const Case cases[] = {
        {"capitals, jump, confirm", true, true, true, QStringLiteral("A09"), QStringLiteral("类别")},
        {"capitals, no jump, no confirm", true, false, false, QStringLiteral("A09"), QStringLiteral("货品编码")},
        {"small letters, jump, no confirm", false, true, false, QStringLiteral("a09"), QStringLiteral("类别")},
        {"small letters, no jump, confirm", false, false, true, QStringLiteral("a09"), QStringLiteral("货品编码")},
    };
    const QString affirm = QStringLiteral("您确实想提交对货品信息的改变吗?");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
        addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M6"));
        autoCapital = c.capitals;
        affirmNeeded = c.affirm;
        GoodsWindowContext ctx = context();
        ctx.AutoJump = c.jump;
        window.reset();
        frmGoodMan &w = open(ctx);
        ui.clear();
        ASSERT_EQ(editor(QStringLiteral("货品编码"))->text(), QStringLiteral("A01"));

        // The first row's code typed anew and left with Enter, then saved with F2.
        retype(editor(QStringLiteral("货品编码")), QStringLiteral("a09"));
        EXPECT_EQ(editor(QStringLiteral("货品编码"))->text(), c.stored);
        QTest::keyClick(editor(QStringLiteral("货品编码")), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), editor(c.focusAfterEnter));
        EXPECT_EQ(codes(), (QStringList{"A01", "A02"})) << "Enter saves nothing";
        if (c.affirm)
            ui.answer(MsgAnswer::Yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QStringList asked;
        for (const auto &m : ui.messages)
            asked << m.text;
        EXPECT_EQ(asked, c.affirm ? QStringList{affirm} : QStringList{});
        EXPECT_EQ(codes(), (QStringList{c.stored, "A02"}));

        // A new row whose code is a stored one in other letters clashes with it, capitals or not;
        // a new row is saved without the question.
        ui.clear();
        click(button(QStringLiteral("cmdAdd")));
        retype(editor(QStringLiteral("货品编码")), QStringLiteral("a02"));
        retype(editor(QStringLiteral("型号")), QStringLiteral("M8"));
        click(button(QStringLiteral("cmdChange")));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[货品编码]"));
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(w.bNewRecord);
        EXPECT_EQ(codes(), (QStringList{c.stored, "A02"}));
    }
}

// A unit being typed into a cell of the list, its editor still open, and F6 (替代) pressed for the
// column: the replacement comes after the typing, so every row of the list takes the new value; the
// typed one does not come back over its row when the list is read again.
TEST_F(MasterGoodsOptions, ReplaceWhileACellIsStillBeingTypedGivesEveryRowTheNewValue)
{
    addSampleGoods();
    open();
    clickCell(1, QStringLiteral("单位"));
    QTest::keyClick(grid(), Qt::Key_X);
    auto *cell = grid()->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(cell) << "no cell editor opened";
    ui.answerInput(QStringLiteral("BOX"));
    QTest::keyClick(cell, Qt::Key_F6);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList units;
    QSqlQuery q = db->exec(QStringLiteral("SELECT 单位 FROM 货品信息表 WHERE Complex=0 ORDER BY 货品编码"));
    while (q.next())
        units << q.value(0).toString();
    EXPECT_EQ(units, (QStringList{"BOX", "BOX", "BOX"})) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.prompts.size(), 1);
}

// A unit typed into a cell of the list and the window closed at once by its close box, the cell
// still open: the row keeps the unit typed, as when the user had left the row.
TEST_F(MasterGoodsOptions, ClosedByItsCloseBoxTheGoodsWindowKeepsTheCellBeingTyped)
{
    addSampleGoods();
    frmGoodMan &w = open();
    clickCell(1, QStringLiteral("单位"));
    QTest::keyClick(grid(), Qt::Key_X);
    ASSERT_TRUE(grid()->viewport()->findChild<QLineEdit *>()) << "no cell editor opened";
    w.close();
    QApplication::processEvents();
    w.Unload();
    QStringList units;
    QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码, 单位 FROM 货品信息表 WHERE Complex=0 ORDER BY 货品编码"));
    while (q.next())
        units << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    // Typed into the grid, the letter is kept as typed: capitals are the editors' rule, not the grid's.
    EXPECT_EQ(units, (QStringList{"A01|个", "A02|x", "B01|个"}));
}

// A new row typed and F2 pressed twice before the window gets to the first: one row is made, and the
// second F2 finds nothing left to save.
TEST_F(MasterGoodsOptions, F2PressedTwiceOnANewRowMakesItOnce)
{
    addSampleGoods();
    open();
    click(button(QStringLiteral("cmdAdd")));
    retype(editor(QStringLiteral("货品编码")), QStringLiteral("C01"));
    retype(editor(QStringLiteral("型号")), QStringLiteral("M9"));
    ui.clear();
    QWidget *at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::postEvent(at, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
        QCoreApplication::postEvent(at, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier));
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(codes(), (QStringList{"A01", "A02", "B01", "K01", "C01"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

} // namespace
} // namespace kv::test
