#pragma once
// The interpreter of the document-script language behind the ActionScript interface: the call
// queue, the line filter (IF blocks, loop exit, echo), DO loops with their loop buffer, variable
// substitution, assignment, the statements and host-function calls, and the one failure report
// per run. Runs never end the program: a DO loop stops after kLoopPassBound passes and a run
// after kQueueBound queued calls, each reported as the run's failure.
#include "script/ControlAccess.h"
#include "script/ScriptObjects.h"

#include <QList>

#include <functional>
#include <memory>

namespace kv {

class Database;
class UserService;

// Texts of the engine's failures, as the scripts' authors know them.
namespace ScriptText {
inline const QString IlegalExpression = QStringLiteral("Ilegal expression or parametre!");
inline const QString NeededParametre = QStringLiteral("Neccessary parametre needed!");
inline const QString UnknownFunction = QStringLiteral("Unknown function or syntax!");
inline const QString ScriptLine = QStringLiteral("Ilegal scription:");
}

// What a record picker over any table returns: the key field of the chosen row and its ID.
struct PickedRecord
{
    QString key;
    qint32 id = 0;
};
// The picker of GetFromList over the account set: (table, key field, search text, id passed in) →
// the choice; key "" and id 0 when closed without a choice, key "" and id unchanged when it failed
// (the picker reports that itself).
using RecordPicker = std::function<PickedRecord(Database &db, UserService &ui, const QString &table,
                                                const QString &field, const QString &search, qint32 id)>;

struct ScriptEngineSetup
{
    // The name of the logged-in user, read at the start of every procedure (USERNAME).
    std::function<QString()> userName;
    // How properties of registered controls are read and written; none: the meta-object base.
    std::shared_ptr<const ControlAccess> controls;
    // Where messages go before the host hands over its own (useDatabaseFunctions).
    UserService *ui = nullptr;
    // The picker GetFromList shows; none: GetFromList finds nothing.
    RecordPicker pickRecord;
};

class ActionScriptEngine : public ActionScript
{
public:
    static constexpr int kLoopPassBound = 100000;
    static constexpr int kQueueBound = 1000;

    explicit ActionScriptEngine(ScriptEngineSetup setup = {});
    ~ActionScriptEngine() override;

    // ActionScript
    void importScripts(const QString &stored) override;
    void useDatabaseFunctions(Database &db, UserService &ui) override;
    void useClock(std::function<QDateTime()> clock) override;
    void addControl(const QString &name, QObject *control, const QString &foreignName = {}) override;
    bool ExistScript(const QString &name) const override;
    long Excute(const QString &name, QVariantList &args) override;
    QString parameterValue(const QString &name) const override;
    bool running() const override { return m_running; }
    void afterRun(std::function<void()> then) override;

    // iEXExcute (Let): takes the host functions and rebuilds the catalogue from them.
    void setHostFunctions(std::unique_ptr<iEXExcute> implementation);
    void setUserService(UserService *ui) { m_ui = ui; }
    long Options = 0;          // bit 0: report controls passed to Excute that were never registered
    bool VarientExplicit = false;

    Scripts &scripts() { return m_scripts; }
    Functions &functions() { return m_functions; }
    const cVariants &Parametres() const { return m_parametres; }
    const cVariants &Variants() const { return m_variants; }
    CControls &controls() { return m_controls; }
    // The registered name of a control, "" when it is not registered.
    QString GetCTLName(const QObject *control) const;

private:
    QDateTime clock() const;
    struct LoopRecord
    {
        int start = 0, end = 0, current = 0;
        int passes = 0;
    };
    struct RunState
    {
        QString line;
        QStringList fields;
        bool lineRead = false;
        int ifDepth = 0, ifState = 0, nested = 0;
        int loopDepth = 0;
        QStringList loopBuffer;
        QList<LoopRecord> loops;
        bool exitLoop = false;
        int exitTarget = 0;
        bool echoSkip = false;
    };

    void runQueue();
    void reportFailure(const ScriptError &failure, const RunState &state);
    void prepareProcedure(const cProcedure &call, cScriptBody &body);
    // False when the procedure ended with EXIT or EOF.
    void runLines(cScriptBody &body);
    bool lineRuns(const QString &keyword);
    // True when the line was EXIT or EOF.
    bool runStatement(cScriptBody &body);

    QString field(int n) const;
    [[noreturn]] void fail(const QString &text, int number = 1000) const;
    // The value of a condition argument after IF's rules: substitution, EvalCondition, NOT.
    QString conditionValue(int conditionField, int notField);

    // sqlText: the argument is SQL text; a value joined inside one of its quoted literals has its
    // apostrophes doubled, so that it stays that literal.
    bool SubstituteVariants(QString &argument, bool textMode, bool sqlText = false);
    // data: the value is what a field holds or what the user typed, stored as it is (a text with
    // "#" in it, as 1#仓, is no reference) instead of being read as script text.
    bool AssignVariant(const QString &target, QString value, bool silent, const QString &format, bool data = false);
    bool IsVariant(const QString &text) const;
    void CallFunction();
    void CollectLoopBody(cScriptBody &body);
    int FindLoopEnd(int start) const;

    // Statements
    void doIf();
    void doElse();
    void doEndIf();
    void doDo(cScriptBody &body);
    void doLoop();
    void doExitDo();
    void doSetPara();
    void doGetPara();
    void doFormat();
    void doValComp();
    void doDim();
    void doSet();
    void doMod();
    void doLen();
    void doInputBox();
    void doPrompt();
    void doMsgBox();
    [[noreturn]] void doStop();
    // Operands of VALCOMP and MOD: a numeric text, or substituted and computed.
    QString computedOperand(QString operand);
    void message(const QString &text, int icon) const;

    ScriptEngineSetup m_setup;
    std::shared_ptr<const ControlAccess> m_access;
    UserService *m_ui = nullptr;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<iEXExcute> m_functionsImpl;
    Scripts m_scripts;
    Functions m_functions;
    cVariants m_parametres;
    cVariants m_variants;
    CControls m_controls;
    QList<cProcedure> m_queue;
    bool m_running = false;
    QList<std::function<void()>> m_afterRun;   // waiting for the run to end
    bool m_queueOverflow = false;
    RunState *m_state = nullptr;
    // The parameters of the procedure that the caller of Excute started, the first of its run: bound
    // when it starts, final when it ends normally. Calls queued behind it (the change events of the
    // fields it set) replace Parametres but not its outcome, which is what the caller reads.
    cVariants m_outcome;
    bool m_firstDone = false;
    void keepOutcome();
};

// A new engine as the program's windows use it.
std::unique_ptr<ActionScript> NewScriptEngine(ScriptEngineSetup setup);

} // namespace kv
