// The messages of the document scripts as a user meets them: a stock-in window opens under an opening
// script that fails in one of the ways its author can get wrong, the user reads what the script says,
// and then types and posts a line in the same window, which the failed script has left usable.
#include "ScenarioFixture.h"

#include "script/ui/ScriptWidgets.h"
#include "users/clsPrivate.h"

namespace kv::test {
namespace {

// Stores a small script as the stock-in window's OnLoad procedure, opens the window and compares
// the messages with a table, one script after another. The check inside the window runs through
// entryAction, which must be set before clickEntry and has done its work by the time that call
// returns. The database is kept from case to case, so the booked rows add up and a line lost or
// posted twice shows in the totals.
class ScriptMessagesScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override { runUserScripts(db); }
    void registerMoreWindows(Workspace &ws) override
    {
        useProgramScripts(ws);
    }
};

QString lineReport(const QString &text, const QString &line)
{
    return text + QStringLiteral("\n\nIlegal scription:\n[") + line + QLatin1Char(']');
}

TEST_F(ScriptMessagesScenario, AFailingOpeningScriptSaysWhatWentWrongOnceAndLeavesTheWindowUsable)
{
    const QString iep = QStringLiteral("Ilegal expression or parametre!");
    // Messages are listed in the order shown. An unclosed IF is reported after its body has run,
    // so "in" comes first and the report quotes the last line; an unclosed DO is reported without
    // its body running, so x is absent. A missing record does not stop the script: V stays empty
    // and the next line shows [].
    const struct
    {
        const char *body;
        QStringList said;
    } cases[] = {
        {"MSGBOX;\"Hello\"", {"Hello"}},
        {"SET;A;abc", {"Undeclared varient:A", lineReport(iep, "SET;A;abc")}},
        {"DIM;Numeric;A\r\nSET;A;abc", {lineReport(iep, "SET;A;abc")}},
        {"DIM;Numeric;A\r\nSET;A;1+2", {lineReport(iep, "SET;A;1+2")}},
        {"IF;#B>3\r\nENDIF", {"Varient [B] has not declared yet!", lineReport(iep, "IF;#B>3")}},
        {"IF;1\r\nMSGBOX;in", {"in", lineReport("'END IF' syntax needed!", "MSGBOX;in")}},
        {"ENDIF", {lineReport("'EndIf without 'If'!", "ENDIF")}},
        {"ELSE", {lineReport("'ElseIf without 'IF'!", "ELSE")}},
        {"DO\r\nMSGBOX;x", {lineReport("Ilegal 'DO' syntax.For example none 'LOOP' responsable.", "DO")}},
        {"LOOP", {lineReport("Ilegal 'Loop' syntax.None 'Do'.", "LOOP")}},
        {"EXITDO", {lineReport("Ilegal 'ExitDo' syntax.None 'Do'.", "EXITDO")}},
        {"DIM;String", {lineReport("Ilegal 'Dim' syntax.", "DIM;String")}},
        {"DIM;Numeric;A\r\nMOD;A;7", {lineReport("Neccessary parametre needed!", "MOD;A;7")}},
        {"DIM;Numeric;R\r\nVALCOMP;R;;1", {lineReport("Neccessary parametre needed!", "VALCOMP;R;;1")}},
        {"LEN;;abc", {lineReport("Neccessary parametre needed!", "LEN;;abc")}},
        {"INPUTBOX;X", {lineReport("Neccessary parametre needed!", "INPUTBOX;X")}},
        {"STOP;Done\r\nMSGBOX;after", {"Done", lineReport("Procedure is terminate!", "STOP;Done")}},
        {"Foo;1", {lineReport("Unknown function or syntax!", "Foo;1")}},
        {"DIM;String;V\r\nGetTBLValue;货品信息表;名称;货品编码='ZZZ';V\r\nMSGBOX;\"[\"&#V&\"]\"",
         {"指定条件记录不存在!", "[]"}},
        {"DIM;String;V\r\nGetTBLValue;货品信息表;名称;货品编码='B01';V\r\nMSGBOX;#V", {"螺母"}},
    };
    int posted = 0;
    for (const auto &c : cases) {
        const QString body = QString::fromUtf8(c.body);
        SCOPED_TRACE(body.toStdString());
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"), QStringLiteral("OnLoad:=") + body, db(), ui));
        ui.clear();
        QStringList said;
        // Starts false, so a case whose window action never ran fails.
        bool usable = false;
        entryAction = [&](frmInOut &w) {
            // Copied before anything is typed, so that said holds the opening script's messages
            // alone.
            for (const auto &m : ui.messages)
                said << m.text;
            typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"));
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            usable = !w.isVisible();
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
        // The action holds references to said and usable, which end with this pass of the loop.
        entryAction = {};
        EXPECT_EQ(said, c.said);
        EXPECT_TRUE(usable) << ui.lastMessage().toStdString();
        // The count is taken after posting: equal sizes mean that typing and posting added no
        // message.
        EXPECT_EQ(int(ui.messages.size()), int(c.said.size())) << ui.lastMessage().toStdString();
        ++posted;
        // Each case adds 2 pieces at 5, total 10; after the third the row reads 3|6|30.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(数量), SUM(总额) FROM 入库记录表")),
                  QStringList{QStringLiteral("%1|%2|%3").arg(posted).arg(2 * posted).arg(10 * posted)});
    }
}

} // namespace
} // namespace kv::test
