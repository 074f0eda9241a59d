// Numbers and times typed into the options dialog through an input method in its full-width mode.
#include "OptionsFixture.h"

#include "core/WorkingSettings.h"
#include "options/CustomizeWindowFixture.h"
#include "platform/Database.h"
#include "support/ui/ComboClicks.h"

#include <QAbstractButton>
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

} // namespace
} // namespace kv::test
