// Scripts read and write window controls by the old property names; a Text set by a script raises
// the same change signals as typing.
#include "script/ui/ScriptWidgets.h"

#include "platform/ScriptedUserService.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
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

// Geometry in twips as the windows lay their controls out: 1440 to the inch at the screen's logical
// dpi. On a screen of 144 dpi (Qt's own scaling off) a field the window placed 1500 twips from the
// left read 2250, and a width of 2400 twips made it 160 pixels where the window makes 240: a script
// that lines a field up with the window's layout put it in the wrong place. Each screen is a run of
// this program of its own, since a screen's dpi is read when the program starts.
TEST_F(ScriptWidgets, GeometryIsInTheWindowsTwipsOnEveryScreen)
{
    struct Screen
    {
        int dpi;
        int leftPx;     // 1500 twips
        int widthPx;    // 2400 twips
        int movedPx;    // 1500 + 2400 = 3900 twips
    };
    const Screen screens[] = {{96, 100, 160, 260}, {120, 125, 200, 325}, {144, 150, 240, 390}, {192, 200, 320, 520}};
    const QByteArray asked = qgetenv("KV_SCRIPT_SCREEN_DPI");
    const int dpi = asked.isEmpty() ? box->logicalDpiX() : asked.toInt();
    ASSERT_EQ(box->logicalDpiX(), dpi);
    ASSERT_EQ(box->logicalDpiY(), dpi);
    for (const Screen &screen : screens) {
        if (screen.dpi != dpi)
            continue;
        box->setGeometry(screen.leftPx, screen.leftPx, screen.widthPx, screen.widthPx);
        EXPECT_EQ(run({"GETPARA;数量;Left;R"}), QStringLiteral("1500"));
        EXPECT_EQ(run({"GETPARA;数量;Height;R"}), QStringLiteral("2400"));
        box->setGeometry(0, 0, 10, 10);
        run({"SETPARA;数量;Left;1500", "SETPARA;数量;Top;1500", "SETPARA;数量;Width;2400", "SETPARA;数量;Height;2400"});
        EXPECT_EQ(box->geometry(), QRect(screen.leftPx, screen.leftPx, screen.widthPx, screen.widthPx));
        run({"DIM;Long;L;W", "GETPARA;数量;Left;L", "GETPARA;数量;Width;W", "SET;L;#L+#W", "SETPARA;数量;Left;#L"});
        EXPECT_EQ(box->x(), screen.movedPx);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        // A size no screen has is an overflow that ends the run; the field stays as it was.
        run({"SETPARA;数量;Width;1E300"});
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.at(0).text.startsWith(QStringLiteral("溢出\n\n"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(box->width(), screen.widthPx);
    }
    if (!asked.isEmpty())
        return;

    // The other screens, each in a run of its own.
    for (const Screen &screen : screens) {
        if (screen.dpi == dpi)
            continue;
        SCOPED_TRACE(screen.dpi);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(screen.dpi));
        env.insert(QStringLiteral("KV_SCRIPT_SCREEN_DPI"), QString::number(screen.dpi));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ScriptWidgets.GeometryIsInTheWindowsTwipsOnEveryScreen")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

} // namespace
} // namespace kv
