// An input box asks about codes and names as they are stored: a prompt naming one that looks like
// markup ("<B>甲", "型号<a OR 型号>z", "A&B") shows it as written, never as formatting.
#include "platform/ui/QtUserService.h"
#include "support/ui/ShownText.h"
#include "support/ui/WhenModal.h"

#include <QInputDialog>
#include <QLabel>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(InputBoxText, ThePromptShowsCodesThatLookLikeMarkupAsWritten)
{
    const QString prompts[] = {
        QStringLiteral("请为货品编码为\"<B>甲\"的货品输入处理单价:"),
        QStringLiteral("请为货品编码为\"型号<a OR 型号>z\"的货品输入处理单价:"),
        QStringLiteral("请为货品编码为\"A&B\"的货品输入处理单价:"),
    };
    QtUserService program;
    for (const QString &prompt : prompts) {
        SCOPED_TRACE(prompt.toStdString());
        QString shown;
        whenModal<QInputDialog>([&](QInputDialog &box) {
            if (const auto *label = box.findChild<QLabel *>())
                shown = shownText(*label);
            box.reject();
        });
        EXPECT_FALSE(program.inputBox(prompt, QStringLiteral("标题"), QString()).has_value());
        EXPECT_EQ(shown, prompt);
    }
}

} // namespace
} // namespace kv::test
