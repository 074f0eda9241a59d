// Scripts read and write window controls by the old property names; a Text set by a script raises
// the same change signals as typing.
#include "script/ui/ScriptWidgets.h"

#include "platform/ScriptedUserService.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace kv {
namespace {

class ScriptWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptEngineSetup setup;
        setup.ui = &ui;
        setup.controls = std::make_shared<WidgetControlAccess>();
        engine = std::make_unique<ActionScriptEngine>(setup);
        box = new QLineEdit(&window);
        box->setGeometry(10, 20, 100, 24);
        engine->addControl(QStringLiteral("数量"), box);
    }
    QString run(const QStringList &lines)
    {
        engine->importScripts(QStringLiteral("T(R):=") + lines.join(QStringLiteral("\r\n")));
        QVariantList none;
        engine->Excute(QStringLiteral("T"), none);
        return engine->parameterValue(QStringLiteral("R"));
    }

    ScriptedUserService ui;
    std::unique_ptr<ActionScriptEngine> engine;
    QWidget window;
    QLineEdit *box = nullptr;
};

TEST_F(ScriptWidgets, OldPropertyNames)
{
    run({"SETPARA;数量;enabled;False", "SETPARA;数量;LOCKED;-1", "SETPARA;数量;MaxLength;8",
         "SETPARA;数量;ToolTipText;\"数量\"&\"!\"", "SETPARA;数量;Tag;memo"});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->maxLength(), 8);
    EXPECT_EQ(box->toolTip(), QStringLiteral("\"数量!\""));
    EXPECT_EQ(run({"GETPARA;数量;Enabled;R"}), QStringLiteral("False"));
    EXPECT_EQ(run({"GETPARA;数量;Locked;R"}), QStringLiteral("True"));
    EXPECT_EQ(run({"GETPARA;数量;tag;R"}), QStringLiteral("memo"));

    // Twips: 15 to the pixel.
    EXPECT_EQ(run({"GETPARA;数量;Left;R"}), QStringLiteral("150"));
    EXPECT_EQ(run({"GETPARA;数量;Width;R"}), QStringLiteral("1500"));
    run({"SETPARA;数量;Top;600", "SETPARA;数量;Height;450"});
    EXPECT_EQ(box->y(), 40);
    EXPECT_EQ(box->height(), 30);

    // Colours as the old number 0x00BBGGRR.
    run({"SETPARA;数量;ForeColor;255"});
    EXPECT_EQ(box->palette().color(box->foregroundRole()), QColor(255, 0, 0));
    EXPECT_EQ(run({"GETPARA;数量;ForeColor;R"}), QStringLiteral("255"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(ScriptWidgets, TextIsSetAsIfTyped)
{
    QSignalSpy changed(box, &QLineEdit::textChanged);
    QSignalSpy edited(box, &QLineEdit::textEdited);
    run({"SETPARA;数量;Text;12"});
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(run({"GETPARA;数量;TEXT;R"}), QStringLiteral("12"));
}

TEST_F(ScriptWidgets, PropertyFailuresEndTheRun)
{
    run({"SETPARA;数量;Enabled;maybe"});
    run({"SETPARA;数量;Left;far"});
    run({"SETPARA;数量;Colour;1"});
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_TRUE(ui.messages.at(0).text.startsWith(QStringLiteral("类型不匹配\n\n")));
    EXPECT_TRUE(ui.messages.at(1).text.startsWith(QStringLiteral("类型不匹配\n\n")));
    EXPECT_TRUE(ui.messages.at(2).text.startsWith(QStringLiteral("对象不支持该属性或方法\n\n")));
    EXPECT_TRUE(box->isEnabled());
}

} // namespace
} // namespace kv
