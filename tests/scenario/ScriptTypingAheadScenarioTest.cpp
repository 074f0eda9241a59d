// A stock-out typed by someone faster than the user's key scripts: every key of the line's fields
// runs the KeyDown procedure, and the keys typed meanwhile wait among the window's messages. They
// are typed in the order in which they were pressed, and each runs its own procedure.
#include "ScriptEntryFixture.h"

#include <QKeyEvent>

namespace kv::test {
namespace {

class ScriptTypingAheadScenario : public ScriptEntryFixture
{
protected:
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::StockOut});
        // The key script notes every key it is run for in a table of the user's.
        db.exec(QStringLiteral("CREATE TABLE 按键表 (ID INTEGER PRIMARY KEY, 键 INTEGER)"));
        const QStringList keyDown{
            QStringLiteral("' every key of the line is noted"),
            QStringLiteral("ExcuteSQL;\"INSERT INTO 按键表 (键) VALUES (\"&#KeyCode&\")\""),
            QStringLiteral("' the letter A is not taken in these fields"),
            QStringLiteral("IF;#KeyCode=65"),
            QStringLiteral("SET;KeyCode;0"),
            QStringLiteral("ENDIF"),
        };
        const QString stored = QStringLiteral("KeyDown(Control,KeyCode,Shift):=") + keyDown.join(QStringLiteral("\r\n"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"), stored, db, ui));
    }

    // Keys the user pressed that wait among the window's messages, as keys typed while the
    // program is busy do.
    static void typeWaiting(QWidget *box, const QString &text)
    {
        for (const QChar c : text) {
            const int key = c == QLatin1Char('\t') ? int(Qt::Key_Tab) : int(c.toUpper().unicode());
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
    }
};

// | typed ahead into | keys    | the box reads |
// | 数量 (empty)      | 1 2 3   | 123           |
// | 单价 (empty)      | 4 0 5 6 | 4056          |
// | 数量 (empty)      | 1 a 2   | 12 (the key script holds the a back) |
TEST_F(ScriptTypingAheadScenario, KeysTypedAheadOfTheKeyScriptKeepTheirOrder)
{
    ASSERT_EQ(workspace->settings.OperMode, 2);
    struct Case
    {
        int box;
        QString keys, shown;
    };
    const QList<Case> cases{{1, QStringLiteral("123"), QStringLiteral("123")},
                            {2, QStringLiteral("4056"), QStringLiteral("4056")},
                            {1, QStringLiteral("1a2"), QStringLiteral("12")}};
    QStringList shown;
    entryAction = [&](frmInOut &w) {
        for (const Case &c : cases) {
            QLineEdit *box = w.txtGoodInf[c.box];
            box->setFocus();
            box->clear();
            // The first key is being handled while the others wait behind it.
            typeWaiting(box, c.keys.mid(1));
            QTest::keyClick(box, Qt::Key(c.keys.at(0).unicode()), Qt::NoModifier);
            QTest::qWait(50);
            QCoreApplication::processEvents();
            shown << box->text();
        }
        cancelEntry(w);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    ASSERT_EQ(shown.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(shown.at(i).toStdString(), cases.at(i).shown.toStdString()) << "keys " << cases.at(i).keys.toStdString();
    // One procedure per key, in the order pressed.
    QStringList pressed;
    for (const Case &c : cases)
        for (const QChar ch : c.keys)
            pressed << QString::number(ch.toUpper().unicode());   // a digit's or letter's key code is its character code
    EXPECT_EQ(rows(QStringLiteral("SELECT 键 FROM 按键表 ORDER BY ID")), pressed);
}

// 1, Tab, 5 typed quickly into the quantity box: the Tab waits with the keys behind it, and the 5
// goes where the Tab took the keyboard, the price box.
TEST_F(ScriptTypingAheadScenario, KeysTypedAheadFollowATabTypedBeforeThem)
{
    QString quantity, price;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), {});
        QLineEdit *box = w.txtGoodInf[1];
        box->setFocus();
        box->selectAll();
        w.txtGoodInf[2]->clear();
        typeWaiting(box, QStringLiteral("\t5"));
        QTest::keyClick(box, Qt::Key_1);
        QTest::qWait(50);
        QCoreApplication::processEvents();
        quantity = w.txtGoodInf[1]->text();
        price = w.txtGoodInf[2]->text();
        cancelEntry(w);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    EXPECT_EQ(quantity.toStdString(), "1.00");   // formatted as the box is left
    EXPECT_EQ(price.toStdString(), "5");
}

// A long run of keys that keep arriving while the key script runs (a key held down, or a long
// text typed without a pause while each key's script takes its time): every key is its own call,
// none of them queued by a script, so the guard against a script that keeps calling itself does
// not stop them. 600 keys, 600 notes, no message.
TEST_F(ScriptTypingAheadScenario, AKeyHeldDownIsNoRunawayScript)
{
    const int keys = 600;
    QString shown;
    entryAction = [&](frmInOut &w) {
        QLineEdit *box = w.txtGoodInf[1];
        box->setFocus();
        box->clear();
        // The first key is being handled while the repeats wait behind it.
        for (int i = 1; i < keys; ++i) {
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier,
                                                           QStringLiteral("1"), true));
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier,
                                                           QStringLiteral("1"), true));
        }
        QTest::keyClick(box, Qt::Key_1);
        QTest::qWait(50);
        QCoreApplication::processEvents();
        shown = box->text();
        cancelEntry(w);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(shown, QString(keys, QLatin1Char('1')));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 按键表 WHERE 键 = 49")), QStringList{QString::number(keys)});
}

} // namespace
} // namespace kv::test
