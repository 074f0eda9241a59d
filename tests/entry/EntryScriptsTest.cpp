// The document scripts around a posting in script mode: "OnUpdate" may cancel or change the line
// before it is posted, "AfterUpdate" follows a posting, "OnChange" follows a goods-code lookup.
#include "EntryLineFixture.h"

#include <algorithm>
#include <map>

namespace kv::test {
namespace {

// A script engine whose procedures are written in C++ by the test. A procedure sees the fields the
// window registered and sets the parameters its run leaves behind.
class ProgrammedScript : public ActionScript
{
public:
    struct Run
    {
        QString name;
        QVariantList args;
        qsizetype messagesBefore = 0;   // message boxes shown before the run
    };
    struct Program
    {
        ScriptedUserService *ui = nullptr;
        std::map<QString, std::function<void(ProgrammedScript &)>> procedures;   // names in capitals
        QList<Run> runs;

        // The runs around postings; "OnChange" and "KeyDown" follow every edit and key.
        QStringList runNames() const
        {
            QStringList names;
            for (const Run &r : runs)
                if (r.name != QLatin1String("OnChange") && r.name != QLatin1String("KeyDown"))
                    names << r.name;
            return names;
        }
    };

    explicit ProgrammedScript(Program &program) : m_program(program) {}

    void importScripts(const QString &) override {}
    void useDatabaseFunctions(Database &, UserService &) override {}
    void addControl(const QString &name, QObject *control, const QString &) override
    {
        m_controls[name.toUpper()] = control;
    }
    bool ExistScript(const QString &name) const override { return m_program.procedures.count(name.toUpper()) > 0; }
    long Excute(const QString &name, QVariantList &args) override
    {
        m_parameters.clear();
        m_program.runs << Run{name, args, m_program.ui ? m_program.ui->messages.size() : 0};
        const auto it = m_program.procedures.find(name.toUpper());
        if (it != m_program.procedures.end())
            it->second(*this);
        return 0;
    }
    QString parameterValue(const QString &name) const override
    {
        const auto it = m_parameters.find(name.toUpper());
        if (it == m_parameters.end())
            throw ScriptError(ScriptError::NotFound, QStringLiteral("无效的过程调用或参数"));
        return it->second;
    }

    void setField(const QString &name, const QString &text) { m_controls.at(name.toUpper())->setProperty("text", text); }
    void setParameter(const QString &name, const QString &value) { m_parameters[name.toUpper()] = value; }

private:
    Program &m_program;
    std::map<QString, QObject *> m_controls;
    std::map<QString, QString> m_parameters;
};

class EntryScripts : public EntryLineFixture
{
protected:
    void SetUp() override
    {
        EntryLineFixture::SetUp();
        program.ui = &ui;
        scripts = ScriptHost([this] { return std::make_unique<ProgrammedScript>(program); });
        settings.OperMode = 2;
    }

    void script(const QString &name, std::function<void(ProgrammedScript &)> body = [](ProgrammedScript &) {})
    {
        program.procedures[name.toUpper()] = std::move(body);
    }

    // A stock-in line of 4 × A01 ready to be confirmed.
    std::unique_ptr<frmInOut> filledLine()
    {
        auto w = shown(0);
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("4"));
        // In script mode the total is the script's affair ("OnChange"), so the line brings its own.
        typeInto(w->txtGoodInf[3], QStringLiteral("10"));
        program.runs.clear();
        ui.clear();
        return w;
    }
    QString postedLines() { return value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")); }

    ProgrammedScript::Program program;
};

TEST_F(EntryScripts, OnUpdateSettingCancelStopsBothButtons)
{
    script(QStringLiteral("OnUpdate"), [](ProgrammedScript &s) { s.setParameter(QStringLiteral("Cancel"), QStringLiteral("1")); });
    script(QStringLiteral("AfterUpdate"));
    auto w = filledLine();
    for (int button : {1, 2}) {
        QTest::mouseClick(w->cmdCommand[button], Qt::LeftButton);
        EXPECT_EQ(postedLines(), QStringLiteral("0")) << button;
        EXPECT_TRUE(w->isVisible()) << button;
        EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01")) << button;
    }
    EXPECT_EQ(program.runNames(), (QStringList{"OnUpdate", "OnUpdate"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Only a Cancel whose value is above 0 stops the posting (a script's True is -1 and does not).
TEST_F(EntryScripts, OnUpdateCancelsOnlyAboveZero)
{
    int expected = 0;
    for (const auto &[cancel, stops] : {std::pair{"0", false}, std::pair{"-1", false}, std::pair{"0.5", true},
                                        std::pair{"2", true}}) {
        SCOPED_TRACE(cancel);
        script(QStringLiteral("OnUpdate"), [cancel = QString::fromLatin1(cancel)](ProgrammedScript &s) {
            s.setParameter(QStringLiteral("Cancel"), cancel);
        });
        auto w = filledLine();
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        if (!stops)
            ++expected;
        EXPECT_EQ(postedLines(), QString::number(expected));
        EXPECT_EQ(w->isVisible(), stops);
    }
}

TEST_F(EntryScripts, OnUpdateWithoutACancelParameterNeverCancels)
{
    script(QStringLiteral("onupdate"));
    auto w = filledLine();
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_EQ(postedLines(), QStringLiteral("1"));
    EXPECT_FALSE(w->isVisible());
    // "AfterUpdate" is called without asking first; the engine runs nothing for a missing script.
    EXPECT_EQ(program.runNames(), (QStringList{"OnUpdate", "AfterUpdate"}));
}

// 下一项 checks first and runs the script after a failed check too; 确定 runs the script first.
TEST_F(EntryScripts, TheTwoPostingButtonsOrderCheckAndScriptDifferently)
{
    script(QStringLiteral("OnUpdate"));
    const QString emptyField = QStringLiteral("请完整填写信息.所有待填写区域不能为空.");
    for (int button : {1, 2}) {
        auto w = filledLine();
        w->txtGoodInf[1]->clear();
        QTest::mouseClick(w->cmdCommand[button], Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1) << button;
        EXPECT_EQ(ui.messages[0].text, emptyField);
        ASSERT_EQ(program.runNames(), QStringList{"OnUpdate"}) << button;
        const auto onUpdate = std::find_if(program.runs.cbegin(), program.runs.cend(),
                                           [](const auto &run) { return run.name == QLatin1String("OnUpdate"); });
        EXPECT_EQ(onUpdate->messagesBefore, button == 1 ? 1 : 0) << button;
        EXPECT_EQ(postedLines(), QStringLiteral("0"));
    }
}

TEST_F(EntryScripts, WhatTheScriptLeavesInTheFieldsIsCheckedAndPosted)
{
    script(QStringLiteral("OnUpdate"), [](ProgrammedScript &s) { s.setField(QStringLiteral("数量"), QStringLiteral("9")); });
    for (int button : {1, 2}) {
        auto w = filledLine();
        QTest::mouseClick(w->cmdCommand[button], Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 数量=9")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 数量=4")), QStringLiteral("0"));

    // A text the check refuses is not posted, whichever button was pressed.
    script(QStringLiteral("OnUpdate"), [](ProgrammedScript &s) { s.setField(QStringLiteral("数量"), QStringLiteral("很多")); });
    for (int button : {1, 2}) {
        auto w = filledLine();
        QTest::mouseClick(w->cmdCommand[button], Qt::LeftButton);
        ASSERT_FALSE(ui.messages.isEmpty()) << button;
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您输入的某项信息不合法(无法转换成数字),请更正后重试!"));
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(postedLines(), QStringLiteral("2"));
}

// A zero price and total are asked about once: an "OnUpdate" that leaves the fields as they were
// does not bring the questions of the check back before 下一项 posts.
TEST_F(EntryScripts, AnUntouchedLineIsAskedAboutOnceUnderNext)
{
    script(QStringLiteral("OnUpdate"));
    auto w = filledLine();
    typeInto(w->txtGoodInf[2], QStringLiteral("0"));
    typeInto(w->txtGoodInf[3], QStringLiteral("0"));
    w->cmbGoodInf[3]->setFocus();
    ui.clear();
    for (int i = 0; i < 4; ++i)
        ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    QStringList asked;
    for (const auto &m : ui.messages)
        asked << m.text;
    EXPECT_EQ(asked, (QStringList{QStringLiteral("[￥0.00]转换值为零,确认无误吗?"),
                                  QStringLiteral("[￥0.00]转换值为零,确认无误吗?")}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 数量=4 AND 单价=0")), QStringLiteral("1"));
}

TEST_F(EntryScripts, AfterUpdateFollowsOnlyASuccessfulPosting)
{
    script(QStringLiteral("AfterUpdate"), [](ProgrammedScript &s) { s.setField(QStringLiteral("货品编码"), QStringLiteral("X")); });
    auto w = filledLine();
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_EQ(postedLines(), QStringLiteral("1"));
    EXPECT_EQ(program.runNames(), QStringList{"AfterUpdate"});
    // The next line is prepared after the script: its change is cleared with the line.
    EXPECT_TRUE(w->txtGoodInf[4]->text().isEmpty());

    // A stock-out the stock cannot cover fails in the engine: no "AfterUpdate".
    auto out = shown(1);
    typeCode(*out, QStringLiteral("A01"));
    typeInto(out->txtGoodInf[1], QStringLiteral("100"));
    out->txtGoodInf[2]->setText(QStringLiteral("3"));
    out->cmbGoodInf[5]->setEditText(QStringLiteral("张三"));
    out->cmbGoodInf[6]->setEditText(QStringLiteral("甲厂"));
    program.runs.clear();
    ui.clear();
    QTest::mouseClick(out->cmdCommand[2], Qt::LeftButton);
    EXPECT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringLiteral("0"));
    EXPECT_TRUE(out->isVisible());
    EXPECT_FALSE(program.runNames().contains(QStringLiteral("AfterUpdate"))) << program.runNames().join(',').toStdString();
}

TEST_F(EntryScripts, RegistrationConfirmsWithoutOnUpdate)
{
    script(QStringLiteral("OnUpdate"), [](ProgrammedScript &s) { s.setParameter(QStringLiteral("Cancel"), QStringLiteral("1")); });
    auto w = shown(5);
    typeCode(*w, QStringLiteral("R01"));
    w->cmbGoodInf[0]->setEditText(QStringLiteral("电料"));
    w->cmbGoodInf[1]->setEditText(QStringLiteral("电线"));
    w->cmbGoodInf[2]->setEditText(QStringLiteral("1.5平方"));
    w->cmbGoodInf[3]->setEditText(QStringLiteral("C区"));
    w->cmbGoodInf[4]->setEditText(QStringLiteral("卷"));
    w->txtGoodInf[1]->setText(QStringLiteral("1"));
    w->txtGoodInf[2]->setText(QStringLiteral("50"));
    w->txtGoodInf[3]->setText(QStringLiteral("50"));
    program.runs.clear();
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='R01'")), QStringLiteral("1"));
    EXPECT_EQ(program.runNames(), QStringList{"AfterUpdate"});
}

TEST_F(EntryScripts, OnChangeFollowsAGoodsCodeLookupWithTheCodeBox)
{
    frmInOut *window = nullptr;
    QStringList namesSeen;
    script(QStringLiteral("OnChange"), [&](ProgrammedScript &) {
        if (window)
            namesSeen << window->cmbGoodInf[1]->currentText();
    });
    auto w = shown(1);
    window = w.get();
    program.runs.clear();
    typeCode(*w, QStringLiteral("A01"));

    // Typing in a value box runs "OnChange" with that box; the lookup ends with a run for the code box,
    // after the goods chain has filled the line.
    qsizetype codeRuns = 0;
    for (const auto &run : std::as_const(program.runs)) {
        if (run.name != QLatin1String("OnChange"))
            continue;
        ASSERT_EQ(run.args.size(), 1);
        if (run.args[0].value<QObject *>() == w->txtGoodInf[4])
            ++codeRuns;
    }
    EXPECT_EQ(codeRuns, 1);
    const auto &last = program.runs.last();
    EXPECT_EQ(last.name, QStringLiteral("OnChange"));
    EXPECT_EQ(last.args.value(0).value<QObject *>(), w->txtGoodInf[4]);
    ASSERT_FALSE(namesSeen.isEmpty());
    EXPECT_EQ(namesSeen.last(), QStringLiteral("螺丝"));
    // No automatic total in script mode.
    EXPECT_TRUE(w->txtGoodInf[3]->text().isEmpty());
}

TEST_F(EntryScripts, OutsideScriptModeNoScriptRunsAroundThePosting)
{
    script(QStringLiteral("OnUpdate"), [](ProgrammedScript &s) { s.setParameter(QStringLiteral("Cancel"), QStringLiteral("1")); });
    script(QStringLiteral("AfterUpdate"));
    settings.OperMode = 1;
    auto w = filledLine();
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_EQ(postedLines(), QStringLiteral("1"));
    EXPECT_TRUE(program.runs.isEmpty());
}

} // namespace
} // namespace kv::test
