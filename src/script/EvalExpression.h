#pragma once
// The two evaluators that both interpreters share. They work on plain text after the interpreter
// has put the values of its variables in; stored scripts and templates depend on their exact
// results, odd ones included (8/4*2 gives 1, 1E-3 is invalid), so they rewrite the text one
// operation at a time as the old run time did instead of parsing it into a tree.
#include <QString>

namespace kv {

class UserService;


// True when the whole text reads as a number: blanks around it, an optional sign, digits with
// digit-group commas and one point, an optional exponent, or &H / &O forms. "", "-", "." are not.
bool isNumericText(const QString &text);
// The number at the start of the text (0 when there is none), read as the old Val reads it.
double textValue(const QString &text);
// A computed number as the evaluator writes it back: at most 15 significant digits, no zero before
// the point (.5, -.5), exponent form (1E+15, 1E-05) from 1E15 up and below 1E-4.
QString evalNumberText(double value);

// A number the account set gives (a field's value, a sum the database worked out) as a script or a
// template reads it: as the run time writes a number (15 figures), except that one of a hundred
// thousand million or more, which 15 figures would cut below its four decimals, reads as the amount
// it is to four decimals (a sum of 12,345,678,901,234.56 and 200,000,000,000.50 is
// 12545678901235.06, not 12545678901235.1).
QString storedNumberText(double value);

// The number of characters of a text as LEN counts them: a character beyond the basic plane (𠮷,
// an emoji), which takes two 16-bit units, is one character, as the text formats count it.
qsizetype characterCount(const QString &text);

// Whether SQL text ends inside a quoted literal: an odd number of apostrophes outside the brackets
// that name a column or a table. A value that a script or template joins there is data, and its
// apostrophes are doubled so that it stays that literal.
bool endsInsideSqlLiteral(const QString &sql);

// Computes + - * / and parentheses. Returns the result text, or "" when the expression is invalid
// (never raises, never shows anything). expr is rewritten as the evaluation goes: afterwards it
// holds the result, or after a failure the text of the pass in which the failure happened.
QString EvalArithmetic(QString &expr);
// Decides one comparison (> >= < <= <> =) or, without one, whether the arithmetic value is not 0;
// 1 or 0. Without a comparison cond becomes the arithmetic result. A run-time failure (a lone
// quote as operand) is shown through ui with the warning icon and gives 0.
int EvalCondition(QString &cond, UserService *ui);

} // namespace kv
