// What the user does while a procedure's question is open: the field typed over and 确定 pressed
// again. Those calls wait behind the procedure that asks and run once each after it; the caller of
// the procedure that asked reads that procedure's outcome, whatever the later ones answer.
#include "ScriptFixture.h"

#include "support/ActingWhileAsked.h"

namespace kv::test {
namespace {

class ScriptMeanwhile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptEngineSetup setup;
        setup.ui = &ui;
        setup.userName = [] { return QStringLiteral("张三"); };
        engine = std::make_unique<ActionScriptEngine>(setup);
        auto functions = std::make_unique<FakeFunctions>();
        fake = functions.get();
        engine->setHostFunctions(std::move(functions));
        box.setProperty("Text", QStringLiteral("30"));
        box.engine = engine.get();
        engine->addControl(QStringLiteral("数量"), &box);
        QStringList entries;
        const std::pair<QString, QStringList> procedures[] = {
            {QStringLiteral("OnUpdate(Cancel)"),
             {"DIM;Long;Q;A", "GETPARA;数量;Text;Q", "Seen;\"update \"&#Q", "MSGBOX;\"确认入库\"&#Q&\"件吗?\";A;1",
              "IF;#A=7", "SET;Cancel;1", "ENDIF"}},
            {QStringLiteral("OnChange(Control)"), {"DIM;String;T", "GETPARA;数量;Text;T", "Seen;\"change \"&#T"}},
        };
        for (const auto &[header, lines] : procedures)
            entries << header + QStringLiteral(":=") + lines.join(QStringLiteral("\r\n"));
        engine->importScripts(entries.join(QChar(0)));
    }

    ActingWhileAsked ui{QStringLiteral("确认入库")};
    std::unique_ptr<ActionScriptEngine> engine;
    FakeFunctions *fake = nullptr;
    FakeBox box;
};

TEST_F(ScriptMeanwhile, CallsMadeWhileAQuestionIsOpenRunOnceEachAfterIt)
{
    // Asked about 30, the user types 8 over it and presses 确定 again before answering No.
    int meanwhile = 0;
    ui.meanwhile = [&] {
        if (meanwhile++ > 0)
            return;
        box.setProperty("Text", QStringLiteral("8"));
        QVariantList none;
        engine->Excute(QStringLiteral("OnUpdate"), none);
        EXPECT_TRUE(engine->running());
    };
    ui.answer(MsgAnswer::No);
    ui.answer(MsgAnswer::Yes);
    QVariantList none;
    engine->Excute(QStringLiteral("OnUpdate"), none);

    EXPECT_FALSE(engine->running());
    // The question about 30 was answered No: that caller cancels, whatever the second answer was.
    EXPECT_EQ(engine->parameterValue(QStringLiteral("Cancel")), QStringLiteral("1"));
    EXPECT_EQ(fake->seen, (QStringList{"update 30", "change 8", "update 8"}));
    QStringList asked;
    for (const auto &m : ui.messages)
        asked << m.text;
    EXPECT_EQ(asked, (QStringList{"确认入库30件吗?", "确认入库8件吗?"}));
    EXPECT_EQ(engine->Variants().Count(), 0);
    EXPECT_FALSE(ui.waitCursor);

    // The next press is a run of its own, asked once.
    ui.clear();
    fake->seen.clear();
    ui.answer(MsgAnswer::Yes);
    engine->Excute(QStringLiteral("OnUpdate"), none);
    EXPECT_EQ(engine->parameterValue(QStringLiteral("Cancel")), QString());
    EXPECT_EQ(fake->seen, QStringList{"update 8"});
    EXPECT_EQ(ui.messages.size(), 1);
}

// A procedure that fails after its question: what the user did while it was open is dropped with the
// rest of the run, and the engine takes the next press as a run of its own.
TEST_F(ScriptMeanwhile, CallsMadeWhileAFailingProcedureAsksAreDroppedWithItsRun)
{
    engine->importScripts(QStringLiteral("OnUpdate(Cancel):=DIM;Long;A\r\nMSGBOX;\"确认入库吗?\";A;1\r\nSET;Nobody;1")
                          + QChar(0) + QStringLiteral("OnChange(Control):=Seen;changed"));
    int meanwhile = 0;
    ui.meanwhile = [&] {
        if (meanwhile++ > 0)
            return;
        box.setProperty("Text", QStringLiteral("8"));
        QVariantList none;
        engine->Excute(QStringLiteral("OnUpdate"), none);
    };
    ui.answer(MsgAnswer::Yes);
    QVariantList none;
    engine->Excute(QStringLiteral("OnUpdate"), none);
    EXPECT_FALSE(engine->running());
    EXPECT_TRUE(fake->seen.isEmpty());
    QStringList shown;
    for (const auto &m : ui.messages)
        shown << m.text;
    EXPECT_EQ(shown, (QStringList{"确认入库吗?", "Undeclared varient:NOBODY",
                                  "Ilegal expression or parametre!\n\nIlegal scription:\n[SET;Nobody;1]"}));
    EXPECT_EQ(engine->parameterValue(QStringLiteral("Cancel")), QString());

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    engine->Excute(QStringLiteral("OnUpdate"), none);
    EXPECT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("确认入库吗?"));
}

} // namespace
} // namespace kv::test
