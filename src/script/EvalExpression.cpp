/*
 * Evaluates arithmetic and conditions given as text, and writes numbers back as text. Arithmetic
 * works by rewriting the expression: each pass replaces one innermost parenthesis or one operation
 * by its result, until a single number is left, and an empty text means failure. A condition is
 * split at its first comparison sign, and without one its truth is that of its arithmetic value.
 * Both evaluators take their text by reference and may change it. The numeric test decides
 * throughout what counts as a number, so a change to it alters calculations and comparisons alike.
 */
#include "script/EvalExpression.h"

#include "platform/Currency.h"
#include "platform/Format.h"
#include "platform/LegacySupport.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <QCoreApplication>
#include <QList>

#include <charconv>
#include <cmath>

namespace kv {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isArithmeticSign(QChar c) { return c == u'+' || c == u'-' || c == u'*' || c == u'/'; }
bool isComparison(QChar c) { return c == u'>' || c == u'=' || c == u'<'; }

bool isRadixDigit(QChar c, int radix)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0' < radix;
    if (radix == 16)
        return (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    return false;
}

// A comparison operand that reads as a number, as the old run time converted it: commas are digit
// groups there ("1,000" is a thousand), unlike for the value of an arithmetic operand.
double numericValue(const QString &text)
{
    QString plain = halfWidthForms(text);
    plain.remove(u',');
    return textValue(plain);
}

// Removes the enclosing quotes of a comparison operand; a lone quote cannot lose two characters and
// was the old run time's "invalid procedure call" (error 5).
struct LoneQuote {};

// Strips the quotes only when they stand at both ends: "abc" becomes abc, "" becomes the empty
// text, and a text with one quote at its start stays as it is. A single quote character is its own
// start and end, which is why the length is checked.
QString withoutQuotes(const QString &operand)
{
    if (operand.isEmpty() || !operand.startsWith(u'"') || !operand.endsWith(u'"'))
        return operand;
    if (operand.size() < 2)
        throw LoneQuote{};
    return operand.mid(1, operand.size() - 2);
}

bool hasFullWidth(const QString &text)
{
    // The full-width forms of the printable ASCII characters, and the ideographic space.
    for (const QChar c : text)
        if ((c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) || c.unicode() == 0x3000)
            return true;
    return false;
}

} // namespace

// Accepts an optional sign, digits with group commas, a fraction and an exponent marked E or D, or
// a radix number after &. The whole trimmed text must fit, so 12abc is refused.
bool isNumericText(const QString &text)
{
    // The recursion ends only because halfWidthForms is expected to leave none of the characters
    // hasFullWidth looks for.
    if (hasFullWidth(text))
        return isNumericText(halfWidthForms(text));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t[0] == u'&') {
        if (n < 2)
            return false;
        // Without a letter the number is octal: &17 and &O17 are both octal, &H1F is hexadecimal,
        // and &18 fails because 8 is no octal digit. A sign before the & is not accepted.
        int radix = 8;
        i = 1;
        if (t[1] == u'H' || t[1] == u'h') {
            radix = 16;
            i = 2;
        } else if (t[1] == u'O' || t[1] == u'o') {
            i = 2;
        }
        if (i >= n)
            return false;
        for (; i < n; ++i)
            if (!isRadixDigit(t[i], radix))
                return false;
        return true;
    }
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    bool digits = false;
    // Digit groups: a comma counts only after a digit ("1,000"; not ",5").
    for (; i < n && (isDigit(t[i]) || (t[i] == u',' && digits)); ++i)
        if (isDigit(t[i]))
            digits = true;
    // Digits on one side of the point are enough: 5. and .5 both pass, while a point alone leaves
    // digits false.
    if (i < n && t[i] == u'.') {
        ++i;
        for (; i < n && isDigit(t[i]); ++i)
            digits = true;
    }
    if (!digits)
        return false;
    if (i < n && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        bool exponentDigits = false;
        for (; i < n && isDigit(t[i]); ++i)
            exponentDigits = true;
        if (!exponentDigits)
            return false;
    }
    if (i != n)
        return false;
    // A number beyond the range of a double has no value and so is no number.
    QString plain = t;
    plain.remove(u',');
    plain.replace(u'D', u'E').replace(u'd', u'e');
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok && std::isfinite(v);
}

// Tells whether text appended to this SQL would land inside a quoted literal. A doubled apostrophe
// closes the literal and opens it again, so 'it''s still ends inside. An apostrophe within a
// [bracketed] name opens nothing.
bool endsInsideSqlLiteral(const QString &sql)
{
    bool literal = false, bracket = false;
    for (const QChar c : sql) {
        if (literal) {
            if (c == u'\'')
                literal = false;
        } else if (bracket) {
            if (c == u']')
                bracket = false;
        } else if (c == u'\'') {
            literal = true;
        } else if (c == u'[') {
            bracket = true;
        }
    }
    return literal;
}

// Counts a surrogate pair as one character, where size() counts its two code units.
qsizetype characterCount(const QString &text)
{
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    return count;
}

double textValue(const QString &text)
{
    if (hasFullWidth(text))
        return leadingNumber(halfWidthForms(text));
    return leadingNumber(text);
}

QString storedNumberText(double value)
{
    // Large amounts that Currency can hold are written by Currency; smaller ones, and those it
    // cannot hold, take the ordinary number text.
    if (std::isfinite(value) && std::fabs(value) >= 1e11 && Currency::holds(value))
        return Currency::fromDouble(value).toString();
    return legacy::numberText(value);
}

// Writes at most 15 significant digits without trailing zeros, so 0.1+0.2 gives .3. There is no
// zero before the point. Exponent form starts at 1E+15 and, for small values, below 0.0001, as in
// 1E-05.
QString evalNumberText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // to_chars writes the same digits whatever the desktop's locale: d.dddddddddddddde±XX
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    const std::string s(buffer, written.ptr);
    const auto ePos = s.find('e');
    // Drops the point, leaving bare digits: 1234.5 gives 12345 with exponent 3, and the point goes
    // back in after exponent + 1 = 4 digits.
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    const int exponent = std::stoi(s.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= 15 || exponent < -4) {
        text += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            text += u'.' + QString::fromStdString(digits.substr(1));
        text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        text += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
        return text;
    }
    // The value 0.05 has digit 5 and exponent -2, hence one zero after the point: .05.
    if (exponent < 0) {
        text += u'.' + QString(-exponent - 1, u'0') + QString::fromStdString(digits);
        return text;
    }
    const auto whole = std::size_t(exponent) + 1;
    if (digits.size() <= whole) {
        text += QString::fromStdString(digits) + QString(qsizetype(whole - digits.size()), u'0');
    } else {
        text += QString::fromStdString(digits.substr(0, whole)) + u'.'
                + QString::fromStdString(digits.substr(whole));
    }
    return text;
}

// Returns the result as text, or an empty text on failure, and leaves the rewritten expression in
// expr. For 2+3*4 the first pass makes 2+12 and the second returns 14.
QString EvalArithmetic(QString &expr)
{
    QString text;
    text.reserve(expr.size());
    for (const QChar c : std::as_const(expr))
        if (c != u' ' && c != u'\r' && c != u'\n')
            text += c;
    expr = text;
    if (text.isEmpty())
        return {};

    struct Operator
    {
        QChar kind;
        qsizetype pos;
        qsizetype operandStart;   // where its left operand begins
    };
    QList<Operator> operators;
    QList<qsizetype> opens, closes;
    for (;;) {
        // A minus after an operand is a subtraction: it becomes "+-" so the sign travels with the
        // operand; two minus signs then cancel.
        QString rewritten;
        rewritten.reserve(text.size() + 8);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // 5-3 becomes 5+-3, and 5--3 becomes 5+--3 and then 5+3. In 2*-3 the minus follows a
            // sign, so no plus is added.
            if (text[i] == u'-' && i > 0 && !isArithmeticSign(text[i - 1]))
                rewritten += u'+';
            rewritten += text[i];
        }
        text.clear();
        for (qsizetype i = 0; i < rewritten.size(); ++i) {
            if (rewritten[i] == u'-' && i + 1 < rewritten.size() && rewritten[i + 1] == u'-') {
                ++i;
                continue;
            }
            text += rewritten[i];
        }
        expr = text;

        operators.clear();
        opens.clear();
        closes.clear();
        QString operand;
        qsizetype operandStart = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Minus is no operator here: it joins the operand as its sign. Each operator needs a
            // complete number on its left, otherwise the expression fails.
            if (c == u'+' || c == u'*' || c == u'/') {
                if (!isNumericText(operand))
                    return {};
                operators.append({c, i, operandStart});
                operand.clear();
                operandStart = i + 1;
            } else if (c == u'(') {
                if (i > 0 && text[i - 1] == u')')
                    return {};
                opens.append(i);
            } else if (c == u')') {
                if (i > 0 && text[i - 1] == u'(')
                    return {};
                closes.append(i);
            } else {
                operand += c;
            }
        }
        if (opens.size() != closes.size())
            return {};
        // With equal counts, this holds exactly when no parenthesis closes before it is opened.
        for (qsizetype k = 0; k < opens.size(); ++k)
            if (opens[k] > closes[k])
                return {};

        if (!opens.isEmpty()) {
            // Nothing opens after the last opening parenthesis, so the first closing one behind it
            // is its partner and the inner text holds no further parentheses.
            const qsizetype open = opens.last();
            qsizetype close = -1;
            for (const qsizetype c : std::as_const(closes))
                if (c > open) {
                    close = c;
                    break;
                }
            if (close < 0)
                return {};
            QString inner = text.mid(open + 1, close - open - 1);
            const QString result = EvalArithmetic(inner);
            if (result.isEmpty())
                return {};
            // The next pass has to run the sign rewriting again, since a negative result can meet
            // a minus: 4-(2-5) becomes 4+--3, then 4+3, which is 7.
            text = text.left(open) + result + text.mid(close + 1);
            continue;
        }

        // Multiplications go first, then divisions, then additions, each kind from the left. A
        // division followed by a multiplication is therefore not worked from left to right: 8/4*2
        // becomes 8/8, which is 1.
        qsizetype chosen = -1;
        for (const QChar kind : {QChar(u'*'), QChar(u'/'), QChar(u'+')}) {
            for (qsizetype k = 0; k < operators.size() && chosen < 0; ++k)
                if (operators[k].kind == kind)
                    chosen = k;
            if (chosen >= 0)
                break;
        }
        if (chosen < 0)
            return isNumericText(text) ? text : QString();

        const Operator &op = operators[chosen];
        const qsizetype end = chosen + 1 < operators.size() ? operators[chosen + 1].pos : text.size();
        const double left = textValue(text.mid(op.operandStart, op.pos - op.operandStart));
        const double right = textValue(text.mid(op.pos + 1, end - op.pos - 1));
        double result = 0;
        if (op.kind == u'*') {
            result = left * right;
        } else if (op.kind == u'/') {
            // Division by zero, like the overflow tested below, ends as an empty text and raises
            // nothing.
            if (right == 0)
                return {};
            result = left / right;
        } else {
            result = left + right;
        }
        if (!std::isfinite(result))
            return {};
        // Intermediate results pass through the 15-digit text, so their rounding carries on:
        // 1/3+1/3 adds .333333333333333 twice and gives .666666666666666.
        text = text.left(op.operandStart) + evalNumberText(result) + text.mid(end);
        // Another pass would take the plus in a result such as 1E+15 for an operator and fail on
        // its left operand 1E.
        if (op.kind == u'+' && operators.size() == 1) {
            // The last addition is returned as written, exponent form included.
            expr = text;
            return isNumericText(text) ? text : QString();
        }
    }
}

// Returns 1 for true and 0 for false. Only a condition without a comparison sign changes cond.
int EvalCondition(QString &cond, UserService *ui)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < cond.size(); ++i)
        if (isComparison(cond[i])) {
            at = i;
            break;
        }
    if (at < 0) {
        const QString result = EvalArithmetic(cond);
        // The caller finds the computed value in cond, or an empty text when the arithmetic
        // failed.
        cond = result;
        return textValue(result) != 0 ? 1 : 0;
    }
    QString op(cond[at]);
    if (at + 1 < cond.size() && isComparison(cond[at + 1]))
        op += cond[at + 1];
    QString left = cond.left(at);
    QString right = cond.mid(at + op.size());
    try {
        for (QString *operand : {&left, &right}) {
            // Quotes do not force a text comparison: "10" loses them here, reads as a number
            // below, and so "10">9 is true.
            if (isNumericText(*operand))
                *operand = FormatValue(numericValue(*operand), QStringLiteral("General Number"));
            else
                *operand = withoutQuotes(*operand);
        }
    } catch (const LoneQuote &) {
        // The message needs a ui, but the condition counts as false with or without one.
        if (ui)
            ui->message(QStringLiteral("无效的过程调用或参数"), MsgIcon::Warning);
        QCoreApplication::processEvents();
        return 0;
    }
    int order = 0;
    if (isNumericText(left) && isNumericText(right)) {
        const double a = numericValue(left), b = numericValue(right);
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        // One operand that is no number makes both compare as text by character code, so 10<9a is
        // true because 1 sorts before 9.
        const int c = QString::compare(left, right, Qt::CaseSensitive);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (op == QLatin1String(">"))
        return order > 0;
    if (op == QLatin1String(">="))
        return order >= 0;
    if (op == QLatin1String("<"))
        return order < 0;
    if (op == QLatin1String("<="))
        return order <= 0;
    if (op == QLatin1String("<>"))
        return order != 0;
    if (op == QLatin1String("="))
        return order == 0;
    // Any other pair of signs, such as => or ==, matches no operator and counts as false.
    return 0;
}

} // namespace kv
