// Numbers and times typed into the options dialog through an input method in its full-width mode.
#include "OptionsFixture.h"

#include "core/RegistrySettings.h"
#include "core/WorkingSettings.h"
#include "options/BillNoStyle.h"
#include "options/Options.h"
#include "options/frmUsrTBLs.h"
#include "platform/ui/DataGrid.h"
#include "options/CustomizeWindowFixture.h"
#include "platform/Database.h"
#include "support/ui/ComboClicks.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <QSqlQuery>
#include <QInputMethodEvent>
#include <QLineEdit>

namespace kv::test {
namespace {

class OptionsTypedText : public OptionsFixture
{
};

// A figure typed in full-width forms ("３０", "０８：３０", or "1５" after the mode changed halfway)
// is stored as the same figure: a time limit or a margin is not refused as no number, a wrap width
// is not taken as none and stored as the smallest width, a time is not refused.
TEST_F(OptionsTypedText, FiguresTypedInFullWidthFormsAreStoredAsTheSameFigures)
{
    struct Case
    {
        const char *what;
        int tab;
        const char *box;
        QString typed;
        const char *key;
        const char *expected;
    };
    const Case cases[] = {
        {"admin limit", 0, "txtTimeLimit_0", QStringLiteral("４５"), "ManTimeLimit", "45"},
        {"operator limit halfway", 0, "txtTimeLimit_1", QStringLiteral("1２"), "OperTimeLimit", "12"},
        {"wrap width", 4, "txtWrapWidth", QStringLiteral("３０"), "WrapWidth", "30"},
        {"wrap width halfway", 4, "txtWrapWidth", QStringLiteral("2５"), "WrapWidth", "25"},
        {"wrap width with ideographic space", 4, "txtWrapWidth", QStringLiteral("\u3000４０\u3000"), "WrapWidth", "40"},
        {"top border", 4, "txtBorder_0", QStringLiteral("２０"), "Border0", "20"},
        {"right border", 4, "txtBorder_3", QStringLiteral("７．５"), "Border3", "7.5"},
        {"divider time", 4, "txtRange", QStringLiteral("０８：３０"), "TDivider", "08:30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        LoadAccountSettings(db(), ui, ws->settings);
        open();
        tab(c.tab);
        type(QString::fromUtf8(c.box), c.typed);
        click("cmdApply");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(stored(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
        dialog.reset();
    }
    // The wrap width takes effect at once, as any other.
    EXPECT_EQ(ws->settings.WrapWidth, 40);
}

// Document numbers kept as text, typed in the input method's full-width mode (ＲＫ００１２) or
// half in it: when numbers become whole numbers again, their full-width digits are digits like the
// others, so the document keeps its number instead of becoming number 0; the same number typed in
// either width is one document, as the account set compares texts.
TEST_F(OptionsTypedText, FullWidthDigitsOfTextNumbersAreKeptWhenNumbersBecomeWholeNumbers)
{
    RegistrySettings store(ws->core.AppRegKey);
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(OptionsContext{db(), ui, ws->settings, store, &ws->view, [] {}}, true));
    ASSERT_TRUE(ws->settings.AlphaNo);
    const QStringList typed{QStringLiteral("ＲＫ００１２"), QStringLiteral("００３"), QStringLiteral("RK-0４5"), QStringLiteral("A-7"),
                            QStringLiteral("rk0012")};
    for (const QString &number : typed)
        db().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号) VALUES (1, ?)"), {number});
    ui.clear();
    open();
    tab(4);
    click("chkTNStyle");
    ui.answer(MsgAnswer::Yes);
    click("cmdApply");
    EXPECT_FALSE(ws->settings.AlphaNo) << ui.lastMessage().toStdString();
    QStringList numbers;
    QSqlQuery q = db().exec(QStringLiteral("SELECT 入库单号 FROM 入库记录表 ORDER BY rowid"));
    while (q.next())
        numbers << q.value(0).toString();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("45"), QStringLiteral("7"),
                                        QStringLiteral("12")}));
}

class OptionsTypedWidth : public CustomizeWindowFixture
{
};

// A text field's width typed in full-width forms is that width: the field is made as wide as the
// user asked, not left at the width it had with nothing said.
TEST_F(OptionsTypedWidth, TextWidthTypedInFullWidthFormsIsApplied)
{
    struct Case
    {
        QString typed;
        int size;
    };
    // Each wider than the one before: a narrower width asks first whether texts may be cut.
    const Case cases[] = {{QStringLiteral("３０"), 30}, {QStringLiteral("4２"), 42}, {QStringLiteral("\u3000５０"), 50}};
    ASSERT_NO_FATAL_FAILURE(openWindow());
    auto *tables = c<QComboBox>(QStringLiteral("cboTables"));
    clickComboEntry(tables, QStringLiteral("维修登记"));
    ASSERT_EQ(tables->currentText(), QStringLiteral("维修登记"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ui.clear();
        selectField(QStringLiteral("内容"));
        auto *box = this->c<QLineEdit>(QStringLiteral("txtValue"));
        ASSERT_TRUE(box->isEnabled());
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QInputMethodEvent commit;
        commit.setCommitString(c.typed);
        QApplication::sendEvent(box, &commit);
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(this->c<QAbstractButton>(QStringLiteral("cmdExcute")), Qt::LeftButton);
        ASSERT_TRUE(db().field(QStringLiteral("维修记录"), QStringLiteral("内容")).has_value());
        EXPECT_EQ(db().field(QStringLiteral("维修记录"), QStringLiteral("内容"))->size, c.size) << ui.lastMessage().toStdString() << " / " << ui.messages.size() << " box:" << box->text().toStdString();
    }
}

// A text field made narrower cuts its texts between characters, never inside one: each text keeps
// the longest run of whole characters from its start that fits the new width as the account set
// measures it, and no half of a character beyond the basic plane is left behind.
TEST_F(OptionsTypedWidth, NarrowerTextFieldCutsBetweenCharacters)
{
    const QStringList stored{QStringLiteral("𠮷野家牛丼"), QStringLiteral("换轮胎"), QStringLiteral("A𡘙B"), QStringLiteral("😀😀😀😀😀😀"),
                             QStringLiteral("野𠮷𠮷𠮷𠮷𠮷")};
    for (const QString &text : stored)
        db().exec(QStringLiteral("INSERT INTO 维修记录(内容) VALUES(?)"), {text});
    ASSERT_NO_FATAL_FAILURE(openWindow());
    auto *tables = c<QComboBox>(QStringLiteral("cboTables"));
    clickComboEntry(tables, QStringLiteral("维修登记"));
    selectField(QStringLiteral("内容"));
    auto *box = c<QLineEdit>(QStringLiteral("txtValue"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("5"));
    ui.answer(MsgAnswer::Yes);   // apply
    ui.answer(MsgAnswer::Yes);   // narrower: cut
    ui.answer(MsgAnswer::Yes);   // these rows are cut
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdExcute")), Qt::LeftButton);
    ASSERT_EQ(db().field(QStringLiteral("维修记录"), QStringLiteral("内容"))->size, 5) << ui.lastMessage().toStdString();
    QSqlQuery q = db().exec(QStringLiteral("SELECT 内容 FROM 维修记录 ORDER BY rowid"));
    for (const QString &original : stored) {
        SCOPED_TRACE(original.toStdString());
        ASSERT_TRUE(q.next());
        const QString kept = q.value(0).toString();
        EXPECT_TRUE(original.startsWith(kept)) << kept.toStdString();
        EXPECT_FALSE(kept.isEmpty());
        EXPECT_FALSE(kept.back().isHighSurrogate()) << "half a character kept";
        const auto bytes = [this](const QString &text) { return db().scalar(QStringLiteral("SELECT gbklen(?)"), {text}).toInt(); };
        EXPECT_LE(bytes(kept), 5);
        if (kept.size() < original.size()) {
            const qsizetype next = original.at(kept.size()).isHighSurrogate() ? 2 : 1;
            EXPECT_GT(bytes(original.left(kept.size() + next)), 5) << "a whole character more would have fitted";
        }
    }
}

// User tables named as users type names: Chinese beyond the basic plane, full-width letters,
// quotes, wildcard and path characters. Each is made under its name, listed, browsed with its row,
// and dropped, and no other table is touched.
TEST_F(OptionsTypedWidth, UserTablesNamedAsTypedAreMadeBrowsedAndDropped)
{
    const QString names[] = {QStringLiteral("𠮷野家账"), QStringLiteral("Ｔａｂｌｅ１"), QStringLiteral("a'b\"c"),
                             QStringLiteral("50%_表"), QStringLiteral("表\\反/斜"), QStringLiteral("😀表"),
                             QStringLiteral("客户 资料"), QStringLiteral("*?#")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(openWindow());
        auto *tables = c<QComboBox>(QStringLiteral("cboTables"));
        ui.answerInput(name);
        QTest::mouseClick(c<QToolButton>(QStringLiteral("cmdCreate")), Qt::LeftButton);
        ASSERT_TRUE(db().tableExists(name)) << ui.lastMessage().toStdString();
        EXPECT_EQ(tables->currentText(), name);
        db().exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        w.reset();

        {
            frmUsrTBLs browser(*ws);
            browser.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
            auto *list = browser.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive), 0);
            clickComboEntry(list, name);
            EXPECT_EQ(browser.windowTitle(), QStringLiteral("用户数据表—[") + name + QLatin1Char(']'));
            EXPECT_EQ(browser.findChild<QLabel *>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/1"));
        }

        ASSERT_NO_FATAL_FAILURE(openWindow());
        tables = c<QComboBox>(QStringLiteral("cboTables"));
        clickComboEntry(tables, name);
        ASSERT_EQ(tables->currentText(), name);
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(c<QToolButton>(QStringLiteral("cmdDrop")), Qt::LeftButton);
        EXPECT_FALSE(db().tableExists(name)) << ui.lastMessage().toStdString();
        EXPECT_TRUE(db().tableExists(QStringLiteral("维修记录")));
        w.reset();
    }
}

} // namespace
} // namespace kv::test
