/*
 * Runs line-based scripts: a call names a script and passes values or registered controls, and
 * Excute queues it. runQueue takes the calls in order, prepareProcedure sets up parameters and
 * variables, and runLines splits each line at semicolons and hands it to a keyword handler or,
 * failing that, to CallFunction. The IF, DO and ECHO handlers work by changing m_state, which
 * lineRuns and the next line read then obey. A script failure is thrown, reported by runQueue and
 * ends the whole run. A call made during a run waits in the queue, so procedures do not nest.
 */
#include "script/ActionScriptEngine.h"

#include "script/EvalExpression.h"
#include "script/cEXExcute.h"

#include "platform/Currency.h"
#include "platform/Format.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <utility>

#include <cmath>
#include <optional>

namespace kv {

namespace {

const QString kProcedureSource = QStringLiteral("Action Script");

// The engine's name where the old component's stood, as the source of control failures.
const QString kEngineSource = QStringLiteral("StockKeeperScript");

// Ends a variable name after "#" in SubstituteVariants. Any other character, a comma included, is
// taken as part of the name.
bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'+': case u'-': case u'*': case u'/': case u'&':
    case u'>': case u'<': case u'=': case u')': case u'(':
        return true;
    default:
        return false;
    }
}

} // namespace

// m_access is built from m_setup, so m_setup must stay declared before it in the class: members
// are initialised in declaration order, not in the order written here.
ActionScriptEngine::ActionScriptEngine(ScriptEngineSetup setup)
    : m_setup(std::move(setup)),
      m_access(m_setup.controls ? m_setup.controls : std::make_shared<ControlAccess>()),
      m_ui(m_setup.ui),
      m_functionsImpl(std::make_unique<iEXExcute>())
{
}

ActionScriptEngine::~ActionScriptEngine() = default;

std::unique_ptr<ActionScript> NewScriptEngine(ScriptEngineSetup setup)
{
    return std::make_unique<ActionScriptEngine>(std::move(setup));
}

void ActionScriptEngine::importScripts(const QString &stored)
{
    m_scripts.Import(stored);
}

// The clock is passed as a call back into this engine, so a clock set later through useClock also
// reaches the functions created here.
void ActionScriptEngine::useDatabaseFunctions(Database &db, UserService &ui)
{
    m_ui = &ui;
    setHostFunctions(std::make_unique<cEXExcute>(db, ui, m_setup.pickRecord, [this] { return clock(); }));
}

void ActionScriptEngine::useClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QDateTime ActionScriptEngine::clock() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// A null implementation falls back to the plain iEXExcute. The function table is cleared before it
// is refilled, so no function of the former implementation can still be found.
void ActionScriptEngine::setHostFunctions(std::unique_ptr<iEXExcute> implementation)
{
    m_functionsImpl = implementation ? std::move(implementation) : std::make_unique<iEXExcute>();
    m_functions.Clear();
    m_functionsImpl->GetFunctions(m_functions);
}

void ActionScriptEngine::addControl(const QString &name, QObject *control, const QString &foreignName)
{
    m_controls.Add(name, control, foreignName);
}

bool ActionScriptEngine::ExistScript(const QString &name) const
{
    return m_scripts.find(name) != nullptr;
}

QString ActionScriptEngine::parameterValue(const QString &name) const
{
    return m_outcome.Item(name).Value();
}

// Copies the parameters out, because m_parametres is rebuilt for each queued procedure while the
// caller wants the values of the first one.
void ActionScriptEngine::keepOutcome()
{
    m_outcome.Clear();
    for (const auto &p : m_parametres) {
        QString name = p->Name();
        m_outcome.Add(name, p->Value(), p->sTyle());
    }
}

// Finds a control by pointer identity. The empty result for a null or unregistered control is what
// makes Excute drop a call.
QString ActionScriptEngine::GetCTLName(const QObject *control) const
{
    if (!control)
        return {};
    for (const auto &c : m_controls)
        if (c->Control() == control)
            return c->Name();
    return {};
}

void ActionScriptEngine::message(const QString &text, int icon) const
{
    if (m_ui)
        m_ui->message(text, MsgIcon(icon));
}

// Queues a call and, unless a run is under way, runs the queue until it is empty. Controls travel
// as their registered names, other arguments as text. The result is 0 on every path, so it tells
// nothing about success; values come back through args. A call made during a run returns at once
// with args unchanged, since its procedure has not run yet.
long ActionScriptEngine::Excute(const QString &name, QVariantList &args)
{
    if (name.isEmpty() && m_running)
        return 0;
    cProcedure call;
    call.Name = name;
    QList<bool> isControl;
    for (const QVariant &arg : std::as_const(args)) {
        QObject *object = arg.typeId() == QMetaType::QObjectStar ? arg.value<QObject *>() : nullptr;
        isControl << (object != nullptr);
        if (object) {
            const QString registered = GetCTLName(object);
            if (registered.isEmpty()) {
                // A control the window never registered: the call is dropped; a running procedure
                // is left alone.
                if (Options & 1)
                    message(QStringLiteral("Unknown Control or Object!"), int(MsgIcon::Warning));
                return 0;
            }
            call.Params << registered;
        } else {
            call.Params << arg.toString();
        }
    }
    // The queue still holds the procedure now running, so that one counts towards the bound. The
    // flag makes runLines stop the run at its next line.
    if (m_queue.size() >= kQueueBound) {
        m_queueOverflow = true;
        return 0;
    }
    m_queue.append(call);
    if (m_running)
        return 0;
    runQueue();
    // Arguments are written back only when the first procedure reached its end; a later queued one
    // may still have failed. Controls are skipped, or the object in args would be replaced by its
    // name. Item counts from 1, hence i + 1.
    if (m_firstDone) {
        for (int i = 0; i < args.size() && i < m_outcome.Count(); ++i)
            if (!isControl.at(i))
                args[i] = m_outcome.Item(i + 1).Value();
    }
    return 0;
}

// Runs queued calls until none is left or one fails. The run state lives on this stack frame and
// m_state points to it, so the handlers may be used only while this method is active. Block depth
// is checked after each procedure, so an IF or DO left open is reported instead of leaking into
// the next one.
void ActionScriptEngine::runQueue()
{
    RunState state;
    m_state = &state;
    m_running = true;
    m_queueOverflow = false;
    m_firstDone = false;
    m_outcome.Clear();
    int ran = 0;
    try {
        while (!m_queue.isEmpty()) {
            // Cleared for each procedure, so that a failure before its first line is not reported
            // with the last line of the procedure before it.
            state.lineRead = false;
            state.line.clear();
            state.fields.clear();
            // A procedure that keeps changing the field whose change started it keeps queuing itself.
            if (ran >= kQueueBound || m_queueOverflow)
                fail(QStringLiteral("过程调用次数太多: 运行已在 %1 次调用后停止!").arg(kQueueBound));
            if (m_ui)
                m_ui->setWaitCursor(true);
            // This is a copy, because calls arriving during the run are appended to m_queue and
            // may move its entries.
            const cProcedure call = m_queue.first();
            cScriptBody body;
            prepareProcedure(call, body);
            if (ran == 0)
                keepOutcome();
            // Added after prepareProcedure, which clears the variables. Style 1 marks it as text.
            QString user = QStringLiteral("USERNAME");
            m_variants.Add(user, m_setup.userName ? m_setup.userName() : QString(), 1);
            runLines(body);
            if (state.ifDepth > 0) {
                state.ifDepth = 0;
                fail(QStringLiteral("'END IF' syntax needed!"));
            }
            if (state.loopDepth > 0) {
                state.loopDepth = 0;
                state.loops.clear();
                fail(QStringLiteral("'LOOP' syntax needed!"));
            }
            // Pending events are handled while m_running is still true, so calls they cause join
            // the queue and are seen by the loop test below.
            QCoreApplication::processEvents();
            // Scripts change variables, not parameters, so the final values are copied back by
            // name. This has to come before keepOutcome and before the variables are cleared.
            for (const auto &p : m_parametres)
                if (const cVariant *v = m_variants.find(p->Name()))
                    p->setValue(v->Value());
            if (ran == 0) {
                keepOutcome();
                m_firstDone = true;
            }
            m_variants.Clear();
            if (!m_queue.isEmpty())
                m_queue.removeFirst();
            ++ran;
        }
    } catch (const ScriptError &failure) {
        reportFailure(failure, state);
    } catch (const std::exception &failure) {
        reportFailure(ScriptError(kObjectErrorBase, QString::fromLocal8Bit(failure.what())), state);
    }
    m_running = false;
    m_state = nullptr;
    if (m_ui)
        m_ui->setWaitCursor(false);
    // Reached after success and failure alike. m_running is already false, so a callback may start
    // a new run, and the list is emptied first, so that such a run does not call the same
    // callbacks again.
    for (const std::function<void()> &then : std::exchange(m_afterRun, {}))
        then();
}

void ActionScriptEngine::afterRun(std::function<void()> then)
{
    if (m_running)
        m_afterRun.append(std::move(then));
    else
        then();
}

// Shows the failure and drops everything still queued. The script line is added only if one had
// been read. Events are handled before the queue is cleared, so calls they bring in are dropped
// too.
void ActionScriptEngine::reportFailure(const ScriptError &failure, const RunState &state)
{
    if (m_ui)
        m_ui->setWaitCursor(false);
    if (failure.number() == kObjectErrorBase + 1006) {
        if (Options & 1)
            message(failure.description(), int(MsgIcon::Warning));
    } else if (state.lineRead) {
        message(failure.description() + QStringLiteral("\n\n") + ScriptText::ScriptLine + QStringLiteral("\n[")
                    + state.line + QStringLiteral("]"),
                int(MsgIcon::Warning));
    } else {
        message(failure.description(), int(MsgIcon::Warning));
    }
    QCoreApplication::processEvents();
    m_variants.Clear();
    m_queue.clear();
    m_queueOverflow = false;
}

// Fills m_parametres and m_variants with the same names and arguments: the variables are what the
// script works on, the parameters what is handed back. Missing trailing arguments become empty
// text. With an unknown script or too many arguments the body is left as it came, without script
// text, and no failure is thrown.
void ActionScriptEngine::prepareProcedure(const cProcedure &call, cScriptBody &body)
{
    m_parametres.Clear();
    m_variants.Clear();
    const cScript *script = m_scripts.find(call.Name);
    if (!script)
        return;
    if (call.Params.size() > script->Parametres().Count()) {
        message(QStringLiteral("Parametres unexpected!"), int(MsgIcon::Warning));
        return;
    }
    int i = 0;
    for (const auto &p : script->Parametres()) {
        const QString argument = call.Params.value(i++);
        QString name = p->Name();
        m_parametres.Add(name, argument, p->sTyle());
        name = p->Name();
        m_variants.Add(name, argument, p->sTyle());
    }
    body.Import(script->Script(), true);
}

// Reads and runs lines until the body ends, an empty line comes or a statement ends the procedure.
// Outside loops lines come from the body, inside them from loopBuffer. For example, "if; #A>0 ;
// not" becomes the fields "IF", "#A>0" and "not"; only the first is put in upper case.
void ActionScriptEngine::runLines(cScriptBody &body)
{
    RunState &st = *m_state;
    for (;;) {
        if (m_queueOverflow)
            fail(QStringLiteral("过程调用次数太多: 运行已在 %1 次调用后停止!").arg(kQueueBound));
        if (body.EOF_() && st.loopDepth == 0)
            return;
        QString line;
        if (st.loopDepth == 0) {
            line = body.GetLine();
        } else {
            LoopRecord &loop = st.loops.last();
            // The index moves before the read, so a handler that sets current to a line makes the
            // line after it the next one.
            ++loop.current;
            line = st.loopBuffer.value(loop.current);
        }
        if (line.isEmpty())
            return;
        st.line = line;
        st.lineRead = true;
        st.fields = line.split(u';');
        for (QString &f : st.fields)
            f = f.trimmed();
        st.fields[0] = st.fields[0].toUpper();
        if (!lineRuns(st.fields[0]))
            continue;
        if (runStatement(body))
            return;
    }
}

// Decides from the IF, loop and ECHO state whether a line is run. ifState is 0 outside any IF, 1
// in a branch that runs, 3 while no branch has been taken yet, and 2 once one has been taken and
// the rest is passed over.
bool ActionScriptEngine::lineRuns(const QString &kw)
{
    RunState &st = *m_state;
    const bool candidate = !st.echoSkip || kw == QLatin1String("ECHO");
    // While a loop is being left, only block keywords run, which keeps ifDepth and loopDepth
    // right: an EXITDO inside an IF still needs that ENDIF counted before its LOOP is reached.
    if (st.exitLoop)
        return candidate
               && (kw == QLatin1String("IF") || kw == QLatin1String("ENDIF") || kw == QLatin1String("DO")
                   || kw == QLatin1String("LOOP"));
    if (st.ifState == 3 || st.ifState == 2) {
        if (kw == QLatin1String("IF")) {
            // An IF inside a skipped branch is only counted, never evaluated. Its ENDIF takes the
            // count back, so the ELSE or ENDIF that acts is the one belonging to the skipped IF
            // itself.
            ++st.nested;
            return false;
        }
        if (kw == QLatin1String("ELSEIF") || kw == QLatin1String("ELSE"))
            return st.ifState == 3 && st.nested == 0 && candidate;
        if (kw == QLatin1String("ENDIF")) {
            if (st.nested > 0) {
                --st.nested;
                return false;
            }
            return candidate;
        }
        return kw.isEmpty();
    }
    return candidate;
}

// A field the line does not have reads as empty text, which the handlers use as their default.
QString ActionScriptEngine::field(int n) const
{
    return m_state->fields.value(n);
}

// Always throws, so callers can go on after a check as if it had passed.
void ActionScriptEngine::fail(const QString &text, int number) const
{
    throw ScriptFailure(number, kProcedureSource, text);
}

namespace {

enum class Keyword {
    SetPara, GetPara, Format, ValComp, Dim, Set, Mod, Len, If, Else, EndIf, Do, ExitDo, Loop,
    InputBox, Prompt, MsgBox, Stop, Exit, Echo
};

// Keywords take precedence over host functions of the same name.
Keyword keywordOf(const QString &word, bool *found)
{
    static const QHash<QString, Keyword> keywords = {
        {QStringLiteral("SETPARA"), Keyword::SetPara}, {QStringLiteral("SP"), Keyword::SetPara},
        {QStringLiteral("GETPARA"), Keyword::GetPara}, {QStringLiteral("GP"), Keyword::GetPara},
        {QStringLiteral("FORMAT"), Keyword::Format},   {QStringLiteral("VALCOMP"), Keyword::ValComp},
        {QStringLiteral("DIM"), Keyword::Dim},         {QStringLiteral("SET"), Keyword::Set},
        {QStringLiteral("MOD"), Keyword::Mod},         {QStringLiteral("LEN"), Keyword::Len},
        {QStringLiteral("IF"), Keyword::If},           {QStringLiteral("ELSEIF"), Keyword::Else},
        {QStringLiteral("ELSE"), Keyword::Else},       {QStringLiteral("ENDIF"), Keyword::EndIf},
        {QStringLiteral("DO"), Keyword::Do},           {QStringLiteral("EXITDO"), Keyword::ExitDo},
        {QStringLiteral("LOOP"), Keyword::Loop},       {QStringLiteral("INPUTBOX"), Keyword::InputBox},
        {QStringLiteral("PROMPT"), Keyword::Prompt},   {QStringLiteral("MSGBOX"), Keyword::MsgBox},
        {QStringLiteral("STOP"), Keyword::Stop},       {QStringLiteral("PAUSE"), Keyword::Stop},
        {QStringLiteral("EXIT"), Keyword::Exit},       {QStringLiteral("EOF"), Keyword::Exit},
        {QStringLiteral("ECHO"), Keyword::Echo},
    };
    const auto it = keywords.constFind(word);
    *found = it != keywords.constEnd();
    return *found ? *it : Keyword::Set;
}

} // namespace

// Returns true when the procedure is to end, false to go on with the next line.
bool ActionScriptEngine::runStatement(cScriptBody &body)
{
    RunState &st = *m_state;
    bool statement = false;
    const Keyword kw = keywordOf(st.fields.at(0), &statement);
    if (!statement) {
        CallFunction();
        return false;
    }
    switch (kw) {
    case Keyword::SetPara: doSetPara(); break;
    case Keyword::GetPara: doGetPara(); break;
    case Keyword::Format: doFormat(); break;
    case Keyword::ValComp: doValComp(); break;
    case Keyword::Dim: doDim(); break;
    case Keyword::Set: doSet(); break;
    case Keyword::Mod: doMod(); break;
    case Keyword::Len: doLen(); break;
    case Keyword::If: doIf(); break;
    case Keyword::Else: doElse(); break;
    case Keyword::EndIf: doEndIf(); break;
    case Keyword::Do: doDo(body); break;
    case Keyword::ExitDo: doExitDo(); break;
    case Keyword::Loop: doLoop(); break;
    case Keyword::InputBox: doInputBox(); break;
    case Keyword::Prompt: doPrompt(); break;
    case Keyword::MsgBox: doMsgBox(); break;
    case Keyword::Stop: doStop();
    case Keyword::Exit:
        // STOP runs on into this case. The depths are cleared because leaving from inside an IF or
        // DO is allowed; otherwise runQueue would report a missing END IF or LOOP.
        st.ifDepth = 0;
        st.ifState = 0;
        st.nested = 0;
        st.loopDepth = 0;
        st.loops.clear();
        return true;
    case Keyword::Echo: {
        const QString arg = field(1).isEmpty() ? QStringLiteral("ON") : field(1);
        // ON, or no word at all, makes lineRuns skip every line except ECHO until an ECHO with
        // another word comes.
        st.echoSkip = arg.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
        break;
    }
    }
    return false;
}

// --- control flow ---

QString ActionScriptEngine::conditionValue(int conditionField, int notField)
{
    QString condition = field(conditionField);
    if (condition.isEmpty())
        condition = QStringLiteral("1");
    if (!isNumericText(condition)) {
        if (!SubstituteVariants(condition, false))
            fail(ScriptText::IlegalExpression);
        condition = QString::number(EvalCondition(condition, m_ui));
    }
    if (field(notField).compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0)
        condition = textValue(condition) > 0 ? QStringLiteral("0") : QStringLiteral("1");
    return condition;
}

void ActionScriptEngine::doIf()
{
    RunState &st = *m_state;
    const QString condition = conditionValue(1, 2);
    ++st.ifDepth;
    st.ifState = textValue(condition) > 0 ? 1 : 3;
}

// From state 1 the running branch has ended, so the rest is skipped as state 2. From state 3 this
// branch's own condition decides, and if it fails state 3 stays for the next ELSEIF or ELSE.
void ActionScriptEngine::doElse()
{
    RunState &st = *m_state;
    switch (st.ifState) {
    case 1:
        st.ifState = 2;
        break;
    case 3:
        if (textValue(conditionValue(1, 2)) > 0)
            st.ifState = 1;
        break;
    case 2:
        break;
    default:
        fail(QStringLiteral("'ElseIf without 'IF'!"));
    }
}

void ActionScriptEngine::doEndIf()
{
    RunState &st = *m_state;
    if (st.ifDepth < 1)
        fail(QStringLiteral("'EndIf without 'If'!"));
    --st.ifDepth;
    // An inner IF is executed only within a running branch, so closing it returns to state 1.
    st.ifState = st.ifDepth == 0 ? 0 : 1;
}

// Copies the outermost loop into loopBuffer up to its matching LOOP, because the body is read
// forwards only and passes must be repeated. The DO already read is put back as entry 0. Inner
// loops are copied along with it, so the body then stands after the whole block.
void ActionScriptEngine::CollectLoopBody(cScriptBody &body)
{
    RunState &st = *m_state;
    st.loopBuffer = QStringList{QStringLiteral("DO")};
    int open = 1;
    while (!body.EOF_()) {
        const QString line = body.GetLine().toUpper();
        st.loopBuffer << line;
        if (line == QLatin1String("DO")) {
            ++open;
        } else if (line == QLatin1String("LOOP")) {
            if (--open == 0)
                return;
        }
    }
    fail(QStringLiteral("Ilegal 'DO' syntax.For example none 'LOOP' responsable."));
}

int ActionScriptEngine::FindLoopEnd(int start) const
{
    const QStringList &buffer = m_state->loopBuffer;
    int open = 1;
    for (int i = start + 1; i < buffer.size(); ++i) {
        if (buffer.at(i) == QLatin1String("DO"))
            ++open;
        else if (buffer.at(i) == QLatin1String("LOOP") && --open == 0)
            return i;
    }
    return -1;
}

// The outermost DO fills the buffer; an inner one only marks its range in it. With the buffer DO,
// DO, X, LOOP, LOOP the outer record spans 0 to 4 and the inner one 1 to 3.
void ActionScriptEngine::doDo(cScriptBody &body)
{
    RunState &st = *m_state;
    ++st.loopDepth;
    if (st.loopDepth == 1) {
        st.loops.clear();
        CollectLoopBody(body);
        st.loops.append({0, int(st.loopBuffer.size()) - 1, 0, 0});
        return;
    }
    const int start = st.loops.last().current;
    const int end = FindLoopEnd(start);
    if (end < 0)
        fail(QStringLiteral("Ilegal 'DO' syntax.For example none 'LOOP' responsable."));
    st.loops.append({start, end, start, 0});
}

// Starts the next pass by going back to the DO entry, or closes the loop if it is being left.
// Passes are counted in the loop's record, so an inner loop counts from zero each time it is
// entered.
void ActionScriptEngine::doLoop()
{
    RunState &st = *m_state;
    if (st.loopDepth < 1)
        fail(QStringLiteral("Ilegal 'Loop' syntax.None 'Do'."));
    if (!st.exitLoop) {
        LoopRecord &loop = st.loops.last();
        // A loop its script never leaves would hold the program: it is stopped as a failure.
        if (++loop.passes >= kLoopPassBound)
            fail(QStringLiteral("'DO' 循环没有结束: 已在循环 %1 次后停止!").arg(kLoopPassBound));
        loop.current = loop.start;
        return;
    }
    const LoopRecord closed = st.loops.takeLast();
    --st.loopDepth;
    // The outer loop goes on after the inner LOOP. In the buffer above, current becomes 3 and the
    // next line read is 4.
    if (st.loopDepth > 0)
        st.loops.last().current = closed.end;
    if (st.loopDepth <= st.exitTarget)
        st.exitLoop = false;
}

void ActionScriptEngine::doExitDo()
{
    RunState &st = *m_state;
    QString condition = field(1).isEmpty() ? QStringLiteral("1") : field(1);
    if (st.loopDepth < 1)
        fail(QStringLiteral("Ilegal 'ExitDo' syntax.None 'Do'."));
    if (!isNumericText(condition)) {
        if (!SubstituteVariants(condition, false))
            fail(ScriptText::IlegalExpression);
        condition = EvalArithmetic(condition);
        if (condition.isEmpty())
            fail(ScriptText::IlegalExpression);
    }
    if (field(2).compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0)
        condition = textValue(condition) == 0 ? QStringLiteral("1") : QStringLiteral("0");
    if (textValue(condition) > 0) {
        st.exitLoop = true;
        // Leaving ends once the depth has dropped to this value. With EXITDO at depth 2 the target
        // is 1: an inner DO met on the way goes to 3 and back to 2, and skipping continues until
        // the loop's own LOOP.
        st.exitTarget = st.loopDepth - 1;
    }
}

// --- substitution, assignment, host functions ---

bool ActionScriptEngine::SubstituteVariants(QString &argument, bool textMode, bool sqlText)
{
    if (textMode && !argument.contains(u'#') && !argument.contains(u'&'))
        return true;
    QString result;
    qsizetype i = 0;
    const qsizetype n = argument.size();
    while (i < n) {
        const QChar c = argument[i];
        if (c != u'#') {
            result += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && !isDelimiter(argument[j]))
            ++j;
        const QString name = argument.mid(i + 1, j - i - 1).toUpper();
        if (name.isEmpty())
            return false;
        const cVariant *v = m_variants.find(name);
        if (!v) {
            message(QStringLiteral("Varient [") + name + QStringLiteral("] has not declared yet!"), int(MsgIcon::None));
            QCoreApplication::processEvents();
            return false;
        }
        if (!textMode) {
            result += v->Value();
            i = j;
            continue;
        }
        // A reference joins the literals around it through "&", blanks allowed around that "&".
        while (result.endsWith(u' '))
            result.chop(1);
        // Something already stands before the reference, so it must end in "&"; a literal directly
        // followed by #N is refused.
        if (!result.isEmpty()) {
            if (!result.endsWith(u'&'))
                return false;
            result.chop(1);
            while (result.endsWith(u' '))
                result.chop(1);
            result += u'&';
        }
        qsizetype k = j;
        while (k < n && argument[k] == u' ')
            ++k;
        // A value joined into a quoted literal of the script's SQL is data: a typed
        // x' OR '1'='1 made a statement meant for one row change them all, and a name such as
        // O'Brien made it fail.
        QString value = v->Value();
        if (sqlText && endsInsideSqlLiteral(result))
            value.replace(u'\'', QStringLiteral("''"));
        result += u'"' + value + u'"';
        if (k < n) {
            if (argument[k] != u'&')
                return false;
            result += u'&';
            ++k;
            while (k < n && argument[k] == u' ')
                ++k;
        }
        i = k;
    }
    // Merges neighbouring quoted pieces into one, so that stripQuotes can later take off a single
    // outer pair.
    if (textMode)
        result.remove(QStringLiteral("\"&\""));
    argument = result;
    return true;
}

namespace {
QString stripQuotes(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// A value as a numeric variable takes it: its general number form. An amount of a hundred thousand
// million or more, written with at most four decimals ("12,345,678,901,234.56", "￥-100,000,000,000.0049"
// as the windows show amounts), keeps its last decimals: fifteen figures would make the first
// ...234.6, and a script that reads an amount and writes it back would change it by four cents.
QString generalNumber(const QString &typed)
{
    // A number typed in full-width forms is kept as the number it is.
    const QString value = halfWidthForms(typed);
    const QString general = FormatValue(value, QStringLiteral("General Number"));
    QString plain = value.trimmed();
    plain.remove(u',');
    // The minus may stand before or after the currency sign: "-￥5" and "￥-5" both leave "5" with
    // negative set.
    bool negative = plain.startsWith(u'-');
    if (negative)
        plain.remove(0, 1);
    if (plain.startsWith(QChar(0xFFE5)))
        plain.remove(0, 1);
    if (!negative && plain.startsWith(u'-')) {
        negative = true;
        plain.remove(0, 1);
    }
    static const QRegularExpression amountText(QStringLiteral("^\\d+(\\.\\d{1,4})?$"));
    if (!amountText.match(plain).hasMatch())
        return general;
    const std::optional<Currency> amount = Currency::parse(negative ? u'-' + plain : plain);
    // Below this limit an amount has at most 11 whole digits and 4 decimals, fifteen figures in
    // all, so the general form loses nothing.
    if (!amount || std::fabs(amount->toDouble()) < 1e11)
        return general;
    return amount->toString();
}
} // namespace

// Stores a value in a declared variable by its style and returns false, leaving the old value,
// when it cannot. With data set the value is taken literally: a "#" in it is no reference and
// quotes stay. Without it, text is joined and unquoted, and a number with references is
// calculated. An empty number becomes 0. silent suppresses only the message about an undeclared
// name.
bool ActionScriptEngine::AssignVariant(const QString &target, QString value, bool silent, const QString &format,
                                       bool data)
{
    const QString name = (target.startsWith(u'#') ? target.mid(1) : target).toUpper();
    if (name.isEmpty())
        return false;
    cVariant *v = m_variants.find(name);
    if (!v) {
        if (m_ui)
            m_ui->setWaitCursor(false);
        if (!silent)
            message(QStringLiteral("Undeclared varient:") + name, int(MsgIcon::None));
        QCoreApplication::processEvents();
        return false;
    }
    if (v->sTyle() == 1) {
        if (!data) {
            if (value.contains(u'#') && !SubstituteVariants(value, true))
                return false;
            value = stripQuotes(value);
        }
    } else if (value.contains(u'#') && !data) {
        if (!SubstituteVariants(value, false))
            return false;
        value = EvalArithmetic(value);
    } else {
        value = generalNumber(value);
        if (value.isEmpty())
            value = QStringLiteral("0");
        if (!isNumericText(value))
            return false;
    }
    // The format comes last, after calculation, so what is stored is the formatted text.
    if (!format.isEmpty())
        value = FormatValue(value, format);
    v->setValue(value);
    return true;
}

bool ActionScriptEngine::IsVariant(const QString &text) const
{
    QString name = text.trimmed();
    if (name.startsWith(u'#'))
        name = name.mid(1);
    return !name.isEmpty() && m_variants.find(name) != nullptr;
}

// Runs a host function named by the first field. Field i belongs to parameter i, as field 0 is the
// function name. Arguments with references are substituted by parameter style, and parameters the
// function takes as SQL text get their quotes doubled where needed.
void ActionScriptEngine::CallFunction()
{
    const QStringList written = m_state->fields;
    cFunction *function = m_functions.find(written.at(0));
    if (!function)
        fail(ScriptText::UnknownFunction);
    cVariants &parameters = function->Parametres();
    // The function object is kept between calls, so its parameters are reset first; otherwise
    // arguments left out would keep the values of the previous call.
    for (const auto &p : parameters)
        p->setValue(p->sTyle() == 1 ? QString() : QStringLiteral("0"));
    for (int i = 1; i < written.size(); ++i) {
        cVariant &parameter = parameters.Item(i);
        QString argument = written.at(i);
        if (argument.contains(u'#') || IsVariant(argument)) {
            if (!SubstituteVariants(argument, parameter.sTyle() == 1, m_functionsImpl->TakesSqlText(*function, i)))
                throw ScriptFailure(kObjectErrorBase + 1005, QStringLiteral("Action Script"), ScriptText::IlegalExpression);
            if (parameter.sTyle() == 1)
                argument = stripQuotes(argument);
            else
                EvalArithmetic(argument);
        }
        parameter.setValue(argument);
    }
    m_functionsImpl->Excute(*function);
    // Functions return results through their parameters. Only a field that is a variable by itself
    // receives one; an expression such as #A+1 is read but not written.
    for (int i = 1; i < written.size(); ++i)
        if (IsVariant(written.at(i)))
            m_variants.Item(written.at(i).trimmed()).setValue(parameters.Item(i).Value());
}

} // namespace kv
