// Scripts stored in the account set, run by the program's script engine in a real entry window, as
// a user meets them: typing, keys and the confirm button.
#include "EntryLineFixture.h"

#include "core/frmTrack.h"
#include "script/ui/ScriptWidgets.h"
#include "support/ui/DialogsDriver.h"

#include <QTableView>

namespace kv::test {
namespace {

// Runs real script text through the entry window. Each test stores its procedures first and opens
// the window afterwards, because OnLoad has already run by the time shown() returns. Most tests
// clear the messages just before the click under test, so that only what the click causes is
// counted.
class EntryStoredScripts : public EntryLineFixture
{
protected:
    void SetUp() override
    {
        EntryLineFixture::SetUp();
        // The name returned here is what a script reads as #USERNAME.
        scripts = ProgramScriptHost([] { return QStringLiteral("系统管理员"); });
        // In script mode the window works out no total, so a line needs one typed in or set by its
        // OnChange script.
        settings.OperMode = 2;
    }
    // Stores the procedures of stock-in as the customization window writes them.
    void store(const QStringList &entries) { setSetting(QStringLiteral("ActScript0"), entries.join(QChar(0))); }
    // Builds one stored entry: the header, ":=", then the script lines joined by CR LF. For
    // example, "OnLoad" with lines A and B becomes "OnLoad:=A", a line break, "B". store()
    // separates entries with a NUL character, so the line breaks inside an entry do not end it.
    static QString proc(const QString &header, const QStringList &lines)
    {
        return header + QStringLiteral(":=") + lines.join(QStringLiteral("\r\n"));
    }
    QString postedLines() { return value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")); }
};

TEST_F(EntryStoredScripts, OnUpdateCancelsThePosting)
{
    // With a quantity of 4, 4>3 holds, so the box is shown and Cancel becomes 1. With 3 the
    // condition fails, Cancel is left alone and the line is posted.
    store({proc("OnLoad", {"' nothing to do"}),
           proc("OnUpdate(Cancel)", {"DIM;Long;Q", "GETPARA;数量;Text;Q", "IF;#Q>3", "MSGBOX;\"每次最多3个\"",
                                     "SET;Cancel;1", "ENDIF"})});
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    typeInto(w->txtGoodInf[3], QStringLiteral("10"));
    ui.clear();
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_EQ(postedLines(), QStringLiteral("0"));
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("每次最多3个"));

    // The cancelled window still holds its line, so only quantity and total are retyped: 3 × 2.5 =
    // 7.5.
    typeInto(w->txtGoodInf[1], QStringLiteral("3"));
    typeInto(w->txtGoodInf[3], QStringLiteral("7.5"));
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_EQ(postedLines(), QStringLiteral("1"));
}

TEST_F(EntryStoredScripts, FailingOnUpdateShowsItsFailureAndPostingGoesAhead)
{
    // Cancel is already 1 when the second line fails on an undeclared name. The posting still goes
    // through, so a Cancel left by a run that broke off must not count.
    store({proc("OnUpdate(Cancel)", {"SET;Cancel;1", "SET;Nobody;1"})});
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    typeInto(w->txtGoodInf[3], QStringLiteral("5"));
    ui.clear();
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("Undeclared varient:NOBODY"));
    EXPECT_EQ(ui.messages.at(1).text,
              QStringLiteral("Ilegal expression or parametre!\n\nIlegal scription:\n[SET;Nobody;1]"));
    EXPECT_EQ(postedLines(), QStringLiteral("1"));
}

TEST_F(EntryStoredScripts, OnChangeFillsThePriceFromTheAccountSet)
{
    // The guard limits the work to runs for the quantity box; the run that ends the code lookup
    // falls through. The concatenation builds the condition 货品编码='A01', which finds the price 2.5,
    // and T becomes 4 × 2.5 = 10.
    store({proc("OnChange(Control)",
                {"IF;#Control=数量", "DIM;String;C", "DIM;Long;Q;P;T", "GETPARA;货品编码;Text;C", "GETPARA;数量;Text;Q",
                 "GetTBLValue;货品信息表;入库单价;\"货品编码='\"&#C&\"'\";P", "SETPARA;单价;Text;#P", "SET;T;#Q*#P",
                 "SETPARA;总额;Text;#T", "ENDIF"})});
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    // P is declared under DIM;Long, yet its fraction has to survive: a whole-number variable would
    // spoil both price and total.
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("2.5"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("10"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT 总额 FROM 入库记录表")), QStringLiteral("10"));
}

TEST_F(EntryStoredScripts, KeyDownSwallowsAKey)
{
    // Scripts see Windows virtual key codes, not Qt's: 88 is X and 13 is Enter, whose Qt value is
    // far larger. Setting KeyCode to 0 drops the key. X is dropped in whichever box has the focus,
    // Enter only in the quantity box.
    store({proc("KeyDown(Control,KeyCode,Shift)", {"IF;#KeyCode=88", "SET;KeyCode;0", "ENDIF",
                                                   "IF;#Control=数量", "IF;#KeyCode=13", "SET;KeyCode;0", "ENDIF", "ENDIF"})});
    auto w = shown(0);
    QLineEdit *quantity = w->txtGoodInf[1];
    quantity->setFocus();
    QTest::keyClicks(quantity, QStringLiteral("1x2"));
    EXPECT_EQ(quantity->text(), QStringLiteral("12"));
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(EntryStoredScripts, EndlessLoopIsStoppedWithItsMessage)
{
    // The loop has no exit, so only the engine's limit ends it. That abandons the whole procedure:
    // the box after LOOP must not appear, hence exactly one message below.
    store({proc("OnLoad", {"DIM;Long;I", "DO", "SET;I;#I+1", "LOOP", "MSGBOX;never"})});
    auto w = shown(0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text,
              QStringLiteral("'DO' 循环没有结束: 已在循环 100000 次后停止!\n\nIlegal scription:\n[LOOP]"));
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    // The window is still usable.
    typeCode(*w, QStringLiteral("A01"));
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺丝"));
}

TEST_F(EntryStoredScripts, OnLoadKnowsTheUserAndTheFields)
{
    store({proc("OnLoad", {"SETPARA;数量;Text;1", "MSGBOX;#USERNAME"})});
    auto w = shown(0);
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("1"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("系统管理员"));
}

// F9 in the price box opens the record picker of the goods names; the row chosen gives its ID, and
// the script reads that goods' price from the account set into the box.
TEST_F(EntryStoredScripts, APickerOpenedFromAKeyFillsThePriceOfTheGoodsChosen)
{
    // A second goods makes the choice matter: the price must come from the picked row, 0.35, and
    // not from A01 with its 2.5.
    addGoods(QStringLiteral("B02"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M4"));
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=0.35 WHERE 货品编码='B02'"));
    // The picker leaves the chosen name in V and the record's ID in I. The price is then looked up
    // by that ID, and the closing box shows V so the test can check the name too.
    store({proc("KeyDown(Control,KeyCode,Shift)",
                {"IF;#KeyCode=120", "DIM;String;V;P", "DIM;Long;I", "GetFromList;货品信息表;名称;#V;I",
                 "GetTBLValue;货品信息表;入库单价;\"ID=\"&#I;P", "SETPARA;单价;Text;#P", "MSGBOX;#V", "ENDIF"})});
    auto w = shown(0);
    QString title;
    // Stays -1 if the picker never opens, which tells that apart from an empty list.
    int rows = -1;
    // Registered before the key press because the picker is modal: the script waits inside
    // keyClick until the dialog is closed.
    onModal<frmTrack>([&](frmTrack *d) {
        title = d->windowTitle();
        rows = d->dbgTrack->model()->rowCount();
        // Searches each cell for the name, so the test does not depend on the column order or the
        // sorting of the list.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < d->dbgTrack->model()->columnCount(); ++c)
                if (d->dbgTrack->model()->index(r, c).data().toString() == QStringLiteral("螺母"))
                    d->dbgTrack->setCurrentIndex(d->dbgTrack->model()->index(r, c));
        d->OKButton->click();
    });
    w->txtGoodInf[2]->setFocus();
    QTest::keyClick(w->txtGoodInf[2], Qt::Key_F9);
    EXPECT_EQ(title, QStringLiteral("辅助名称选择"));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("0.35"));
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("螺母"));
}

} // namespace
} // namespace kv::test
