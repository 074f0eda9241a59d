// The statements of the script language other than control flow: controls, variables, small
// computations and talking to the user.
#include "script/ActionScriptEngine.h"

#include "script/EvalExpression.h"

#include "platform/Format.h"
#include "platform/LegacySupport.h"
#include "platform/UserService.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace kv {

namespace {

// Takes off one enclosing pair only: quotes inside the text, or a second pair within the first,
// stay.
QString stripQuotes(const QString &text)
{
    // The size test keeps a lone quote as it is; that one character both begins and ends the text
    // and would otherwise count as a pair.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// The old run time's conversion to a 32-bit integer: halves to the even neighbour, error 6 outside.
qint32 toLong(double value)
{
    const double r = std::nearbyint(value);   // the default rounding mode rounds halves to even
    // The range is tested after rounding, so 2147483647.4 passes as 2147483647 while 2147483647.5
    // becomes 2147483648 and raises the error. The test has to come before the cast, which is
    // undefined for NaN and for values that do not fit.
    if (!std::isfinite(r) || r < double(std::numeric_limits<qint32>::min())
        || r > double(std::numeric_limits<qint32>::max()))
        throw ScriptError(6, QStringLiteral("溢出"));
    return qint32(r);
}

} // namespace

void ActionScriptEngine::doSetPara()
{
    cControl &control = m_controls.Item(field(1));
    QString value = field(3);
    // The flag is taken from the field as written, before anything is replaced, so a "&" that only
    // arrives with a variable's value does not set it.
    if (!SubstituteVariants(value, value.contains(u'&')))
        fail(ScriptText::IlegalExpression);
    m_access->setProperty(control.Control(), field(2), value);
}

void ActionScriptEngine::doGetPara()
{
    cControl &control = m_controls.Item(field(1));
    const QString text = m_access->property(control.Control(), field(2));
    AssignVariant(field(3), text, false, QString(), true);
}

// Field 1 receives the result, field 2 is the value, field 3 the formats, field 4 the text put in
// place of blanks and field 5 the mode. An empty value skips the substitution but still passes
// through the formats and is assigned.
void ActionScriptEngine::doFormat()
{
    QString value = field(2);
    if (!value.isEmpty()) {
        if (field(5).compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
            if (!SubstituteVariants(value, false) || EvalArithmetic(value).isEmpty())
                fail(ScriptText::IlegalExpression);
        } else if (!SubstituteVariants(value, true)) {
            fail(ScriptText::IlegalExpression);
        }
        value = stripQuotes(value);
    }
    QString formats = field(3);
    if (!formats.isEmpty()) {
        // Substituted as a whole before the split at the commas, so one variable can supply
        // several formats. The quotes come off around the whole list, not around each format.
        if (!SubstituteVariants(formats, true))
            fail(ScriptText::IlegalExpression);
        formats = stripQuotes(formats);
        // ApplyFormats: each format takes the output of the one before.
        for (const QString &format : formats.split(u','))
            if (!format.isEmpty())
                value = FormatValue(value, format);
    }
    // Done after the last format, so blanks a format put in are replaced as well: "  12" with "0"
    // in field 4 becomes "0012".
    if (!field(4).isEmpty())
        value.replace(u' ', field(4));
    // The formatted value is stored as it is: its references were substituted once already.
    if (!AssignVariant(field(1), value, true, QString(), true))
        fail(ScriptText::IlegalExpression);
}

// Gives an operand of doValComp or doMod as number text. Both a failed substitution and an empty
// result of the arithmetic end the statement, so neither caller has to check again.
QString ActionScriptEngine::computedOperand(QString operand)
{
    if (isNumericText(operand))
        return operand;
    if (!SubstituteVariants(operand, false))
        fail(ScriptText::IlegalExpression);
    const QString result = EvalArithmetic(operand);
    if (result.isEmpty())
        fail(ScriptText::IlegalExpression);
    return result;
}

// Stores -1, 0 or 1 in field 1 as field 2 is less than, equal to or greater than field 3. Any mode
// other than N compares the two as text.
void ActionScriptEngine::doValComp()
{
    const QString mode = field(4).isEmpty() ? QStringLiteral("N") : field(4);
    const QString compare = field(5).isEmpty() ? QStringLiteral("2") : field(5);
    QString a = field(2), b = field(3);
    int result = 0;
    if (mode.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0) {
        for (QString *operand : {&a, &b})
            if (operand->contains(u'#') && !SubstituteVariants(*operand, true))
                fail(ScriptText::IlegalExpression);
        // Field 5 matters for text only: 0 respects case, 2 ignores it, and another value raises
        // error 5.
        Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
        if (compare == QLatin1String("0"))
            sensitivity = Qt::CaseSensitive;
        else if (compare != QLatin1String("2"))
            throw ScriptError(5, QStringLiteral("无效的过程调用或参数"));
        const int c = QString::compare(a, b, sensitivity);
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        if (a.isEmpty() || b.isEmpty())
            fail(ScriptText::NeededParametre);
        a = computedOperand(a);
        b = computedOperand(b);
        // Compared as amounts of four decimals: values closer than that are equal.
        const double difference = legacy::roundHalfEven(textValue(a) - textValue(b), 4);
        // 1.00004 against 1 differs by 0.00004, which rounds to 0 and gives 0; 1.0001 against 1
        // gives 1.
        result = difference < 0 ? -1 : (difference > 0 ? 1 : 0);
    }
    if (!AssignVariant(field(1), QString::number(result), false, QString()))
        fail(QStringLiteral("Ilegal parametre!"));
}

void ActionScriptEngine::doDim()
{
    const QStringList &fields = m_state->fields;
    if (fields.size() < 3)
        fail(QStringLiteral("Ilegal 'Dim' syntax."));
    // Only the word String, in any case, selects style 1; every other type word is accepted and
    // gives 0.
    const int style = fields.at(1).compare(QLatin1String("String"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    for (int i = 2; i < fields.size(); ++i) {
        QString name = fields.at(i);
        m_variants.Add(name, QString(), style);
    }
}

void ActionScriptEngine::doSet()
{
    if (!AssignVariant(field(1), field(2), false, field(3)))
        fail(ScriptText::IlegalExpression);
}

// Both operands become whole numbers before the division, so 7.5 and 2 give 8 % 2 = 0. The
// remainder takes the sign of the dividend: -7 and 3 give -1.
void ActionScriptEngine::doMod()
{
    QString a = field(2), b = field(3);
    if (a.isEmpty() || b.isEmpty())
        fail(ScriptText::NeededParametre);
    const qint32 dividend = toLong(textValue(computedOperand(a)));
    const qint32 divisor = toLong(textValue(computedOperand(b)));
    // Tested after the rounding, so a divisor of 0.4 counts as zero too.
    if (divisor == 0)
        throw ScriptError(11, QStringLiteral("除数为零"));
    // INT_MIN % -1 overflows in C++; the remainder is 0.
    const qint32 remainder = divisor == -1 ? 0 : dividend % divisor;
    if (!AssignVariant(field(1), QString::number(remainder), false, QString()))
        fail(ScriptText::IlegalExpression);
}

void ActionScriptEngine::doLen()
{
    // Only the target is required; an empty text is measured like any other and has length 0.
    if (field(1).isEmpty())
        fail(ScriptText::NeededParametre);
    QString text = field(2), unit = field(3);
    // The quotes come off after the substitution, so an enclosing pair is not counted in the
    // length and a quoted unit still matches B.
    for (QString *argument : {&text, &unit}) {
        if (!argument->isEmpty() && argument->contains(u'#') && !SubstituteVariants(*argument, true))
            fail(ScriptText::IlegalExpression);
        *argument = stripQuotes(*argument);
    }
    // With the unit B: the bytes of the text's 16-bit form, two per unit (four for 𠮷).
    qsizetype length = characterCount(text);
    if (unit.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
        length = text.size() * 2;
    if (!AssignVariant(field(1), QString::number(length), false, QString()))
        fail(ScriptText::IlegalExpression);
}

void ActionScriptEngine::doInputBox()
{
    if (field(2).isEmpty())
        fail(ScriptText::NeededParametre);
    const QString prompt = stripQuotes(field(2));
    std::optional<QString> answer;
    if (m_ui)
        answer = m_ui->inputBox(prompt, QString(), QString());   // the program's title
    // Without a user interface there is no answer and an empty string is stored, so the script
    // cannot tell that from an empty entry.
    if (!AssignVariant(field(1), answer.value_or(QString()), false, QString(), true))
        fail(ScriptText::IlegalExpression);
}

void ActionScriptEngine::doPrompt()
{
    QString text = field(1);
    if (text.contains(u'#') && !SubstituteVariants(text, true))
        fail(ScriptText::IlegalExpression);
}

void ActionScriptEngine::doMsgBox()
{
    QString text = field(1);
    if (text.contains(u'#') && !SubstituteVariants(text, true))
        fail(ScriptText::IlegalExpression);
    text = stripQuotes(text);
    // A field 3 above zero asks a yes/no question, which counts as No when there is no user
    // interface. The answer is stored as 6 for Yes or 7 for No, and dropped when field 2 names no
    // variable.
    if (textValue(field(3)) > 0) {
        const MsgAnswer answer = m_ui ? m_ui->message(text, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes)
                                      : MsgAnswer::No;
        if (!field(2).isEmpty())
            AssignVariant(field(2), answer == MsgAnswer::Yes ? QStringLiteral("6") : QStringLiteral("7"), false,
                          QString());
        return;
    }
    message(text, int(MsgIcon::Information));
}

void ActionScriptEngine::doStop()
{
    // PAUSE comes here too: it stops the run and never the program.
    QString text = field(1);
    if (text.contains(u'#') && !SubstituteVariants(text, true))
        fail(ScriptText::IlegalExpression);
    text = stripQuotes(text);
    // The text is shown for the word STOP in capitals only. PAUSE ends the run silently, though
    // its text is still substituted above and can fail there.
    if (!text.isEmpty() && m_state->fields.at(0) == QLatin1String("STOP")) {
        // Taken off before the message so that the user does not answer it under a wait cursor.
        if (m_ui)
            m_ui->setWaitCursor(false);
        message(text, int(MsgIcon::Information));
        QCoreApplication::processEvents();
    }
    // Reached with or without a text: the stop is reported through fail, with number 1020, and not
    // by an ordinary return.
    fail(QStringLiteral("Procedure is terminate!"), 1020);
}

} // namespace kv
