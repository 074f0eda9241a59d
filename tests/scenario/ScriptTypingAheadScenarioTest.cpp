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
        };
        const QString stored = QStringLiteral("KeyDown(Control,KeyCode,Shift):=") + keyDown.join(QStringLiteral("\r\n"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"), stored, db, ui));
    }

    // Keys the user pressed that wait among the window's messages, as keys typed while the
    // program is busy do.
    static void typeWaiting(QWidget *box, const QString &text)
    {
        for (const QChar c : text) {
            const int key = c.unicode();
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
    }
};

// | typed ahead into | keys    | the box reads |
// | 数量 (empty)      | 1 2 3   | 123           |
// | 单价 (empty)      | 4 0 5 6 | 4056          |
TEST_F(ScriptTypingAheadScenario, KeysTypedAheadOfTheKeyScriptKeepTheirOrder)
{
    ASSERT_EQ(workspace->settings.OperMode, 2);
    struct Case
    {
        int box;
        QString keys;
    };
    const QList<Case> cases{{1, QStringLiteral("123")}, {2, QStringLiteral("4056")}};
    QStringList shown;
    entryAction = [&](frmInOut &w) {
        for (const Case &c : cases) {
            QLineEdit *box = w.txtGoodInf[c.box];
            box->setFocus();
            box->clear();
            typeWaiting(box, c.keys);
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
        EXPECT_EQ(shown.at(i), cases.at(i).keys) << "box " << cases.at(i).box;
    // One procedure per key, in the order pressed.
    QStringList pressed;
    for (const Case &c : cases)
        for (const QChar ch : c.keys)
            pressed << QString::number(ch.unicode());   // a digit's key code is its character code
    EXPECT_EQ(rows(QStringLiteral("SELECT 键 FROM 按键表 ORDER BY ID")), pressed);
}

} // namespace
} // namespace kv::test
