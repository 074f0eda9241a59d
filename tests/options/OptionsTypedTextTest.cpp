// Numbers and times typed into the options dialog through an input method in its full-width mode.
#include "OptionsFixture.h"

#include "core/WorkingSettings.h"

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

} // namespace
} // namespace kv::test
