/*
 * Gives SQLite the functions of the old dialect. registerLegacyFunctions binds each scalar body
 * through guarded, which turns a thrown FunctionError into the statement's error. A body reads its
 * arguments with helpers such as textOf, numberOf and dateOf, which decide by the storage class
 * SQLite reports, and hands the answer back through a result helper or a sqlite3_result call.
 * Between rows the bodies keep nothing but the compiled LIKE pattern and the value held for First
 * and Last. A connection needs the registration before it prepares SQL that uses these names.
 */
#include "platform/SqlDialect.h"

#include "platform/Currency.h"
#include "platform/Format.h"
#include "platform/LegacySupport.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

// The functions that old-dialect SQL calls, with the old run time's rules: Null in gives Null out
// (except Nz, IIf and "&"), numbers read from texts, dates read from stored texts or date serials,
// half-to-even rounding, character (not byte) counts. A value the old run time refused ("类型不匹配",
// "溢出", "无效的过程调用") fails the statement with that text. Division by zero gives Null, so one
// bad row leaves an empty cell instead of failing a whole report.

namespace kv {

namespace {

using legacy::dateText;
using legacy::isStoredDate;
using legacy::numberText;
using legacy::roundHalfEven;

// A raised condition inside a function body; turned into sqlite3_result_error by the wrapper.
struct FunctionError
{
    QString message;
};

// Does not return, so value-returning functions such as numberOf can end in it without a return
// statement.
[[noreturn]] void typeMismatch()
{
    throw FunctionError{QStringLiteral("类型不匹配")};
}

[[noreturn]] void overflow()
{
    throw FunctionError{QStringLiteral("溢出")};
}

[[noreturn]] void invalidCall()
{
    throw FunctionError{QStringLiteral("无效的过程调用或参数")};
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Null reads as an empty text here, so a body that answers Null for Null has to test isNull first;
// concatFunction counts on the empty text.
QString textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    default: {
        // The text pointer is fetched before the byte count, since fetching it may convert the
        // value and change its length. A blob takes this branch too and is read as UTF-8.
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QString::fromUtf8(data, sqlite3_value_bytes(v));
    }
    }
}

// A number read from a text the way the old conversions did: blanks around it allowed, nothing else.
std::optional<double> parseNumberText(const QString &text)
{
    // "12.", ".5" and " -1e3 " match, while "1,234" and the empty text do not. The expression is
    // built once and shared by all calls.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

// A numeric argument: integers stay exact, texts must be numbers (or stored dates, read as serials).
struct Number
{
    // Tells which of i and d holds the value; the other stays zero, so read through value() where
    // the kind does not matter.
    bool isInt = false;
    qint64 i = 0;
    double d = 0.0;
    // An integer beyond 2^53 may lose its last digits here, so exact paths such as addNumbers look
    // at i first.
    double value() const { return isInt ? double(i) : d; }
};

// A text comes back as a double, even "5"; only an SQL integer sets isInt. Null and blobs raise
// the type mismatch, so callers that answer Null for Null test for it beforehand.
Number numberOf(sqlite3_value *v)
{
    Number n;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n.isInt = true;
        n.i = sqlite3_value_int64(v);
        return n;
    case SQLITE_FLOAT:
        n.d = sqlite3_value_double(v);
        return n;
    case SQLITE_TEXT: {
        const QString text = textOf(v);
        if (const auto parsed = parseNumberText(text)) {
            n.d = *parsed;
            return n;
        }
        // A date column holds text; as a number it is the date serial, as the old Date type was.
        if (isStoredDate(text)) {
            // Read as the stored moment it is, also one that the machine's clock skips (02:30 on the
            // morning summer time begins), which read as a local time is no time at all.
            n.d = toDateSerial(fromDbDate(text));
            return n;
        }
        typeMismatch();
    }
    default:
        typeMismatch();
    }
}

// Numbers are taken as date serials, integers included. Texts go to parseDateText, and one it
// cannot read raises the type mismatch, as do Null and blobs.
QDateTime dateOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const QDateTime time = fromDateSerial(sqlite3_value_double(v));
        if (!time.isValid())
            overflow();
        return time;
    }
    case SQLITE_TEXT:
        if (const auto date = legacy::parseDateText(textOf(v)))
            return *date;
        typeMismatch();
    default:
        typeMismatch();
    }
}

qint64 roundedInteger(double value)
{
    const double r = roundHalfEven(value, 0);
    // Tested before the cast, which is undefined for a double outside 64 bits; 9.2e18 lies just
    // under 2^63, about 9.223e18. NaN and infinity stop here too.
    if (!std::isfinite(r) || std::fabs(r) >= 9.2e18)
        overflow();
    return static_cast<qint64>(r);
}

qint64 integerOf(sqlite3_value *v)
{
    const Number n = numberOf(v);
    return n.isInt ? n.i : roundedInteger(n.d);
}

bool truthOf(sqlite3_value *v)
{
    // Null counts as false, so IIf with a Null condition takes its last argument.
    if (isNull(v))
        return false;
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        // The words a yes/no column of an imported sheet may hold, read as every other reader of
        // the account set reads them: as a number, 是 stopped the statement with a type mismatch.
        const QString text = textOf(v).trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("是"))
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("否"))
            return false;
    }
    // Texts other than the four words must read as a number or a stored date: "-1" is true, "0" is
    // false, and another word raises the type mismatch.
    return numberOf(v).value() != 0.0;
}

// --- results ---
void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 ends with this function. A null
    // QString becomes an empty text and not Null, because constData() is not a null pointer even
    // then.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultDate(sqlite3_context *ctx, const QDateTime &time)
{
    // Date arithmetic may run past the years 100 to 9999 and leave the refusal to this one place.
    if (!time.isValid() || time.date().year() < 100 || time.date().year() > 9999)
        overflow();
    resultText(ctx, dateText(time));
}

// A whole number from double arithmetic: exact integer when it fits, double otherwise.
void resultWhole(sqlite3_context *ctx, double value)
{
    // The limit stays below 2^63, so the cast is defined. NaN fails the comparison and goes out as
    // a double, which SQLite turns into Null.
    if (std::fabs(value) < 9.0e18)
        sqlite3_result_int64(ctx, static_cast<qint64>(value));
    else
        sqlite3_result_double(ctx, value);
}

void resultNumber(sqlite3_context *ctx, const Number &n)
{
    if (n.isInt)
        sqlite3_result_int64(ctx, n.i);
    else
        sqlite3_result_double(ctx, n.d);
}

using Body = void (*)(sqlite3_context *, int, sqlite3_value **);

// The template argument makes a plain function of each body, which is what SQLite's C interface
// takes. No C++ exception may leave it, since the frames above belong to SQLite.
template<Body body>
void guarded(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    try {
        body(ctx, argc, argv);
    } catch (const FunctionError &e) {
        const QByteArray utf8 = e.message.toUtf8();
        sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// One Null is enough. Bodies that give a Null in an optional argument a default, as midFunction
// does, test their arguments one by one instead.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

// --- LIKE ---
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite calls like(pattern, text) for "text LIKE pattern", so argv[0] is the pattern and
    // argv[1] the text, the reverse of how it is written.
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // The pattern compiled for an earlier row, which SQLite can keep while argument 0 is a
    // constant of the statement. It spares compiling the same pattern for each row.
    auto *pattern = static_cast<legacy::WildcardPattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        // SQLite's own limit on LIKE patterns, which its like() would have applied.
        const int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        if (sqlite3_value_bytes(argv[0]) > limit)
            throw FunctionError{QStringLiteral("LIKE 的模式太长(最多 %1 个字节)").arg(limit)};
        char32_t escape = 0;
        if (argc == 3) {
            // Counted in code points, so an escape character that takes two units in a QString
            // still counts as one.
            const QList<uint> chars = textOf(argv[2]).toUcs4();
            if (chars.size() != 1)
                throw FunctionError{QStringLiteral("ESCAPE 表达式必须是一个字符")};
            escape = chars[0];
        }
        QString error;
        auto compiled = legacy::WildcardPattern::compile(textOf(argv[0]), &error, escape);
        if (!compiled)
            throw FunctionError{error};
        pattern = new legacy::WildcardPattern(std::move(*compiled));
        // From here SQLite owns the pattern and calls the deleter when it drops it, so this
        // function must not delete it.
        sqlite3_set_auxdata(ctx, 0, pattern, [](void *p) { delete static_cast<legacy::WildcardPattern *>(p); });
        // SQLite may drop the cached pattern at once; read it back before use.
        pattern = static_cast<legacy::WildcardPattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            sqlite3_result_int(ctx, compiled->matches(textOf(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, pattern->matches(textOf(argv[1])) ? 1 : 0);
}

// --- operators of the old dialect ---
void concatFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Only two Nulls give Null; a single one joins as the empty text, so Null & "a" is "a".
    if (isNull(argv[0]) && isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textOf(argv[0]) + textOf(argv[1]));
}

// Looks at texts only, so a number is not taken for a date even where it would make a valid
// serial. The arithmetic functions branch on this.
bool isDateValue(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_TEXT && isStoredDate(textOf(v));
}

// kv_datelit(value, stored form, text as written): the side of a comparison that the adapter wrote
// for a text reading as a date. Against a stored date the text is that date; against anything else
// it is the text itself.
void dateLiteralFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The byte count is compared first, which spares a text of another length the conversion to
    // QString in isDateValue.
    const bool date = sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 19
                      && isDateValue(argv[0]);
    sqlite3_result_value(ctx, argv[date ? 1 : 2]);
}

// Seconds on one continuous scale, free of time zones and daylight saving.
qint64 absoluteSeconds(const QDateTime &t)
{
    // Days are Julian day numbers, so each calendar day counts 86400 seconds whatever the clock
    // did. Milliseconds are dropped.
    return t.date().toJulianDay() * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

QDateTime fromAbsoluteSeconds(qint64 seconds)
{
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    // C++ division cuts toward zero: -1 second gives day 0 and rest -1, which becomes day -1 and
    // 86399, the last second of the day before.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    return localDateTime(QDate::fromJulianDay(days), QTime(0, 0, 0).addSecs(int(rest)));
}

// A date is a count of days on the calendar, as the old run time kept it: a day is one whole, the
// 23 or 25 hours of a daylight-saving change included.
QDateTime addDays(const QDateTime &time, double days)
{
    // Rounded to a whole second, so that a fraction a double cannot hold exactly does not land one
    // second short. 1.5 days are 129600 seconds, or 36 hours.
    const qint64 seconds = std::llround(days * 86400.0);
    return fromAbsoluteSeconds(absoluteSeconds(time) + seconds);
}

double daysBetween(const QDateTime &from, const QDateTime &to)
{
    // Positive when the second moment is the later one; twelve hours give 0.5.
    return double(absoluteSeconds(to) - absoluteSeconds(from)) / 86400.0;
}

void addNumbers(sqlite3_context *ctx, const Number &a, const Number &b, bool subtract)
{
    if (a.isInt && b.isInt) {
        qint64 r = 0;
        // The built-ins report whether the exact result fits 64 bits. When it does not, control
        // falls through to double arithmetic and the answer is approximate.
        const bool overflowed = subtract ? __builtin_sub_overflow(a.i, b.i, &r) : __builtin_add_overflow(a.i, b.i, &r);
        if (!overflowed) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    sqlite3_result_double(ctx, subtract ? a.value() - b.value() : a.value() + b.value());
}

void addFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Dates are sorted out first because they are texts too: the joining of two texts further down
    // would otherwise put a date and "1" end to end.
    const bool leftDate = isDateValue(argv[0]);
    const bool rightDate = isDateValue(argv[1]);
    if (leftDate && rightDate)
        typeMismatch();
    if (leftDate || rightDate) {
        const QDateTime date = dateOf(leftDate ? argv[0] : argv[1]);
        // The other operand is a count of days: 2004-02-28 10:00 plus 1.5 is 2004-02-29 22:00.
        resultDate(ctx, addDays(date, numberOf(leftDate ? argv[1] : argv[0]).value()));
        return;
    }
    // Two texts are joined, as "+" did with two strings.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        resultText(ctx, textOf(argv[0]) + textOf(argv[1]));
        return;
    }
    // Reached with at least one operand that is not a text: "5" + 3 is 8 here, while "5" + "3" was
    // joined to "53" above.
    addNumbers(ctx, numberOf(argv[0]), numberOf(argv[1]), false);
}

void subtractFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool leftDate = isDateValue(argv[0]);
    const bool rightDate = isDateValue(argv[1]);
    if (leftDate && rightDate) {
        // The right date is the start, so a later left date gives a positive count, with the time
        // of day as its fraction.
        sqlite3_result_double(ctx, daysBetween(dateOf(argv[1]), dateOf(argv[0])));
        return;
    }
    if (leftDate) {
        resultDate(ctx, addDays(dateOf(argv[0]), -numberOf(argv[1]).value()));
        return;
    }
    // A date on the right alone arrives here and is read as its serial, so the answer is a number
    // and not a date. Two texts are subtracted as numbers, not joined.
    addNumbers(ctx, numberOf(argv[0]), numberOf(argv[1]), true);
}

void divideFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Read before the dividend: with a divisor of zero the answer is Null and the dividend is not
    // looked at, so a word there raises nothing.
    const double divisor = numberOf(argv[1]).value();
    if (divisor == 0.0) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, numberOf(argv[0]).value() / divisor);
}

void integerDivideFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Both sides are rounded before they divide: 7.5 by 2 becomes 8 by 2 and gives 4. The quotient
    // is cut toward zero, so -7 by 2 gives -3.
    const qint64 divisor = integerOf(argv[1]);
    if (divisor == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, integerOf(argv[0]) / divisor);
}

void modFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Operands are rounded as in integerDivideFunction, so 7.5 mod 2 is 0. The remainder keeps the
    // sign of the dividend: -7 mod 3 is -1.
    const qint64 divisor = integerOf(argv[1]);
    if (divisor == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, integerOf(argv[0]) % divisor);
}

void powerFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double r = std::pow(numberOf(argv[0]).value(), numberOf(argv[1]).value());
    // Zero to a negative power gives infinity and a negative base with a fractional exponent gives
    // NaN; both are refused here, as is a result too large for a double.
    if (!std::isfinite(r))
        invalidCall();
    sqlite3_result_double(ctx, r);
}

void topCountFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const double rows = numberOf(argv[0]).value();
    const double percent = numberOf(argv[1]).value();
    // Rounds a partial row up: 50 percent of 7 rows is 3.5 and gives 4. Taking 1e-9 off first
    // keeps a product that floating point left a hair above a whole number from adding a row.
    const double count = std::ceil(rows * percent / 100.0 - 1e-9);
    // A percentage past every count the engine can hold keeps every row; none is no row.
    if (std::isnan(count) || count <= 0)
        sqlite3_result_int64(ctx, 0);
    else if (count >= 9.0e18)
        sqlite3_result_int64(ctx, std::numeric_limits<qint64>::max());
    else
        sqlite3_result_int64(ctx, static_cast<qint64>(count));
}

// --- general ---
void iifFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite has computed both branches before the call, so an error in the one not chosen still
    // fails the statement.
    sqlite3_result_value(ctx, truthOf(argv[0]) ? argv[1] : argv[2]);
}

void nzFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The value goes back with its own type, so Nz of a number stays a number.
    if (!isNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        resultText(ctx, QString());   // in a query the old engine gave the empty text
}

QVariant variantOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    default: {
        const QString text = textOf(v);
        // Dates are stored as text; the formatter must see them as dates.
        if (isStoredDate(text))
            return QVariant(fromDbDate(text));   // a moment the local clock skips included
        return QVariant(text);
    }
    }
}

void formatFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A Null pattern counts as none. A Null value with a pattern still goes to FormatValue, since
    // a pattern may have a section for Null.
    const QString pattern = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
    if (isNull(argv[0]) && pattern.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, FormatValue(variantOf(argv[0]), pattern));
}

void valFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    bool overflowed = false;
    // A stored date is not recognised here as it is in numberOf: its text goes to leadingNumber
    // like that of any other.
    const double value = leadingNumber(textOf(argv[0]), &overflowed);
    if (overflowed)
        overflow();
    sqlite3_result_double(ctx, value);
}

// --- conversions ---
void clngFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 v = integerOf(argv[0]);
    // Tested after the rounding, so 2147483647.4 still passes, while 2147483647.5 goes to the even
    // 2147483648 and overflows.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        overflow();
    sqlite3_result_int64(ctx, v);
}

void cintFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 v = integerOf(argv[0]);
    // Tested after the rounding as in clngFunction: 32767.5 goes to the even 32768 and overflows,
    // while -32768.5 goes to -32768 and passes.
    if (v < -32768 || v > 32767)
        overflow();
    sqlite3_result_int64(ctx, v);
}

void ccurFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Currency::parse has the first try; a text it does not take falls to numberOf, which accepts
    // plain numbers and stored dates or raises the type mismatch.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (const auto parsed = Currency::parse(textOf(argv[0]))) {
            sqlite3_result_double(ctx, parsed->toDouble());
            return;
        }
    }
    const Number n = numberOf(argv[0]);
    if (std::fabs(n.value()) > 922337203685477.0)
        overflow();
    sqlite3_result_double(ctx, Currency::fromDouble(n.value()).toDouble());
}

// A value as an amount column holds it: four decimals, a number beyond the amounts overflows.
Currency amountOf(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        if (const auto parsed = Currency::parse(textOf(v)))
            return *parsed;
    const Number n = numberOf(v);
    // An integer is checked and converted as an integer, without passing through a double, which
    // would blur whole numbers beyond 2^53.
    if (n.isInt) {
        if (!Currency::holdsWhole(n.i))
            overflow();
        return Currency::fromInt(n.i);
    }
    if (!Currency::holds(n.d))
        overflow();
    return Currency::fromDouble(n.d);
}

// The product of two amounts (kv_curmul(a, b)) or an amount's share (kv_curmul(a, n, d), a × n ÷ d),
// taken exactly and rounded once, half to even at four decimals, as amounts are multiplied in the
// program. Taken in floating point first, a tie at the fifth decimal fell either way: 1.5 × 1.0433 is
// 1.56495, which came out as 1.56494999… and so 1.5649 (shown 1.56) instead of 1.5650 (1.57).
void currencyProductFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        const Currency a = amountOf(argv[0]);
        const Currency n = amountOf(argv[1]);
        if (argc < 3) {
            sqlite3_result_double(ctx, (a * n).toDouble());
            return;
        }
        const Currency d = amountOf(argv[2]);
        if (d.isZero()) {
            sqlite3_result_null(ctx);   // as a division by zero gives Null
            return;
        }
        sqlite3_result_double(ctx, a.mulDiv(n, d).toDouble());
    } catch (const std::overflow_error &) {
        // An overflow in the amount arithmetic gets the old message here; guarded would otherwise
        // report the exception's own text. A FunctionError from amountOf is not caught by this and
        // goes on to guarded.
        overflow();
    }
}

void cdblFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, numberOf(argv[0]).value());
}

void cstrFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textOf(argv[0]));
}

void cdateFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultDate(ctx, dateOf(argv[0]));
}

// --- text ---
QList<uint> charsOf(sqlite3_value *v)
{
    // UTF-32 gives one element for each code point, so positions and lengths also hold for
    // characters that take two units in a QString.
    return textOf(v).toUcs4();
}

void resultChars(sqlite3_context *ctx, const QList<uint> &chars, qsizetype from, qsizetype count)
{
    // Clamped to the text, so callers may pass a count past its end. The start is fixed first
    // because the limit of the count depends on it.
    from = qBound<qsizetype>(0, from, chars.size());
    count = qBound<qsizetype>(0, count, chars.size() - from);
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()) + from, count));
}

qint64 lengthArgument(sqlite3_value *v)
{
    const qint64 n = integerOf(v);
    if (n < 0)
        invalidCall();
    return n;
}

void leftFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = lengthArgument(argv[1]);
    resultChars(ctx, charsOf(argv[0]), 0, qsizetype(qMin<qint64>(n, std::numeric_limits<int>::max())));
}

void rightFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = lengthArgument(argv[1]);
    const QList<uint> chars = charsOf(argv[0]);
    // Right("abc", 2) starts at index 1; a count past the length gives the whole text.
    const qsizetype count = qsizetype(qMin<qint64>(n, chars.size()));
    resultChars(ctx, chars, chars.size() - count, count);
}

void midFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 start = integerOf(argv[1]);
    if (start < 1)
        invalidCall();
    const QList<uint> chars = charsOf(argv[0]);
    // Without a length, or with a Null one, the full length stands in and resultChars cuts it:
    // Mid("abcd", 3) asks for 4 characters from index 2 and gets "cd".
    qint64 count = chars.size();
    if (argc > 2 && !isNull(argv[2]))
        count = lengthArgument(argv[2]);
    if (start > chars.size()) {
        resultText(ctx, QString());
        return;
    }
    resultChars(ctx, chars, qsizetype(start - 1), qsizetype(qMin<qint64>(count, chars.size())));
}

void lenFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, charsOf(argv[0]).size());
}

// The old Trim removed blanks (U+0020) only.
void trimFunction(sqlite3_context *ctx, sqlite3_value *v, bool left, bool right)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textOf(v);
    qsizetype from = 0;
    qsizetype to = text.size();
    if (left) {
        // The bound against the other end lets a text of nothing but blanks shrink to the empty
        // text; the loop on the right then stops at once.
        while (from < to && text[from] == u' ')
            ++from;
    }
    if (right) {
        while (to > from && text[to - 1] == u' ')
            --to;
    }
    resultText(ctx, text.mid(from, to - from));
}

void trimBoth(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimFunction(ctx, argv[0], true, true);
}

void trimLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimFunction(ctx, argv[0], true, false);
}

void trimRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimFunction(ctx, argv[0], false, true);
}

void ucaseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textOf(argv[0]).toUpper());
}

void lcaseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textOf(argv[0]).toLower());
}

// InStr([start,] text, sought [, compare]): 1-based character position, 0 when absent; the text
// comparison of the old database ignores letter case unless compare is 0 (binary).
void instrFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    qint64 start = 1;
    int first = 0;
    // Three arguments mean start, text and sought, not text, sought and compare: a compare value
    // is read only as the fourth. A Null start is an error, while a Null text gives Null.
    if (argc >= 3) {
        if (isNull(argv[0]))
            invalidCall();
        start = integerOf(argv[0]);
        if (start < 1)
            invalidCall();
        first = 1;
    }
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    if (argc == 4 && !isNull(argv[3]) && integerOf(argv[3]) == 0)
        cs = Qt::CaseSensitive;
    if (isNull(argv[first]) || isNull(argv[first + 1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QList<uint> text = charsOf(argv[first]);
    const QString sought = textOf(argv[first + 1]);
    // Comes before the test for an empty search, so InStr("", "") is 0, while an empty text sought
    // in "abc" from 2 gives 2.
    if (start > text.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    if (sought.isEmpty()) {
        sqlite3_result_int64(ctx, start);
        return;
    }
    // Positions count characters, so search in the text from the start character on.
    const QString tail = QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()) + (start - 1),
                                           text.size() - (start - 1));
    const qsizetype at = tail.indexOf(sought, 0, cs);
    if (at < 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // indexOf counts QString units, so the part before the hit is counted again in characters.
    // With a, one emoji and b, the b is at unit 3 but after 2 characters, and a start of 1 gives
    // position 3.
    sqlite3_result_int64(ctx, start + tail.left(at).toUcs4().size());
}

void spaceFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = lengthArgument(argv[0]);
    // Bounds the memory one call can take; stringFunction has the same limit.
    if (n > 1000000)
        overflow();
    resultText(ctx, QString(qsizetype(n), u' '));
}

void stringFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = lengthArgument(argv[0]);
    if (n > 1000000)
        overflow();
    char32_t c = 0;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        // Only the first character of the text counts: String(3, "ab") gives "aaa".
        const QList<uint> chars = charsOf(argv[1]);
        if (chars.isEmpty())
            invalidCall();
        c = chars[0];
    } else {
        const qint64 code = integerOf(argv[1]);
        if (code < 0 || code > 0x10FFFF)
            invalidCall();
        c = char32_t(code);
    }
    QString out;
    const QString one = QString::fromUcs4(&c, 1);
    // A character beyond the basic plane takes two units, hence the factor.
    out.reserve(qsizetype(n) * one.size());
    for (qint64 i = 0; i < n; ++i)
        out += one;
    resultText(ctx, out);
}

// --- numbers ---
void sgnFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const double v = numberOf(argv[0]).value();
    sqlite3_result_int(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
}

void absFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    Number n = numberOf(argv[0]);
    if (n.isInt) {
        // The smallest 64-bit integer has no positive counterpart, and negating it would be
        // undefined, so its magnitude goes out as a double.
        if (n.i == std::numeric_limits<qint64>::min()) {
            sqlite3_result_double(ctx, -double(n.i));
            return;
        }
        n.i = n.i < 0 ? -n.i : n.i;
    } else {
        n.d = std::fabs(n.d);
    }
    resultNumber(ctx, n);
}

// Int and Fix of a date keep it a date, the date of the whole part of its serial, as the old run
// time's did: so "Int(时间) = #2/29/2004#" finds the day's rows and "时间 >= Int(Now())" today's.
double floorOf(double value) { return std::floor(value); }
double truncOf(double value) { return std::trunc(value); }

template<double (*whole)(double)>
bool resultWholeDate(sqlite3_context *ctx, sqlite3_value *v)
{
    // With no stored date nothing has been written to the result, and the caller goes on with the
    // value as a number.
    if (!isDateValue(v))
        return false;
    // The fraction of a serial is the time of day: 2004-02-29 18:00 is 38046.75 and becomes 38046,
    // midnight of that day.
    resultDate(ctx, fromDateSerial(whole(toDateSerial(dateOf(v)))));
    return true;
}

void intFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (resultWholeDate<floorOf>(ctx, argv[0]))
        return;
    const Number n = numberOf(argv[0]);
    // An integer goes back as it is, so a large one loses no digits in a double. Fractions go
    // down: -2.5 gives -3.
    if (n.isInt)
        resultNumber(ctx, n);
    else
        resultWhole(ctx, std::floor(n.d));
}

void fixFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (resultWholeDate<truncOf>(ctx, argv[0]))
        return;
    // Cuts toward zero where intFunction goes down: -2.5 gives -2 here.
    const Number n = numberOf(argv[0]);
    if (n.isInt)
        resultNumber(ctx, n);
    else
        resultWhole(ctx, std::trunc(n.d));
}

void roundFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Number n = numberOf(argv[0]);
    const qint64 decimals = argc > 1 ? integerOf(argv[1]) : 0;
    // Checked before the integer case, so Round(5, -1) is refused although an integer needs no
    // rounding.
    if (decimals < 0 || decimals > 15)
        invalidCall();
    if (n.isInt) {
        resultNumber(ctx, n);
        return;
    }
    const double r = roundHalfEven(n.d, int(decimals));
    // Without decimals the answer leaves as an SQL integer when it fits: Round(2.5) is 2 and not
    // 2.0.
    if (decimals == 0)
        resultWhole(ctx, r);
    else
        sqlite3_result_double(ctx, r);
}

// --- dates ---
template<int (*part)(const QDateTime &)>
void datePartFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Takes whatever dateOf reads, serials included: Year(38046) is 2004.
    sqlite3_result_int(ctx, part(dateOf(argv[0])));
}

int yearOf(const QDateTime &t) { return t.date().year(); }
int monthOf(const QDateTime &t) { return t.date().month(); }
int dayOf(const QDateTime &t) { return t.date().day(); }
int hourOf(const QDateTime &t) { return t.time().hour(); }
int minuteOf(const QDateTime &t) { return t.time().minute(); }
int secondOf(const QDateTime &t) { return t.time().second(); }

// 1 for the first day of the week (Sunday unless firstDay says otherwise, 1 = Sunday ... 7 = Saturday).
int weekdayOf(const QDate &date, int firstDay)
{
    const int sunday0 = date.dayOfWeek() % 7;   // Sunday 0 ... Saturday 6
    // Adding 7 lifts a negative remainder: for a Sunday with firstDay 2, (0 - 1) % 7 is -1,
    // becomes 6 and gives 7, the last day of a week that starts on Monday.
    return ((sunday0 - (firstDay - 1)) % 7 + 7) % 7 + 1;
}

int firstDayArgument(int argc, sqlite3_value **argv, int index)
{
    if (argc <= index || isNull(argv[index]))
        return 1;
    const qint64 day = integerOf(argv[index]);
    if (day < 0 || day > 7)
        invalidCall();
    return day == 0 ? 1 : int(day);   // 0 meant the system's setting: Sunday here
}

void weekdayFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, weekdayOf(dateOf(argv[0]).date(), firstDayArgument(argc, argv, 1)));
}

QDateTime currentTime()
{
    // Read once, so that hour, minute and second come from the same moment; the milliseconds are
    // left out.
    const QDateTime now = QDateTime::currentDateTime();
    return localDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void nowFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultDate(ctx, currentTime());
}

void dateFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultDate(ctx, localDateTime(QDate::currentDate(), QTime(0, 0, 0)));
}

void timeFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    // 1899-12-30 is day zero of the serials, so read as a number the answer is the bare fraction
    // of the day.
    resultDate(ctx, QDateTime(QDate(1899, 12, 30), currentTime().time()));
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Division cuts toward zero, so a remainder with operands of unlike sign moves the quotient
    // down: -1 by 60 is first 0, then -1. Otherwise the units on both sides of zero would fall
    // together.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString intervalOf(sqlite3_value *v)
{
    // A Null interval is an error and not a Null answer. Blanks around the name and its letter
    // case do not matter.
    if (isNull(v))
        invalidCall();
    return textOf(v).trimmed().toLower();
}

void dateAddFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString interval = intervalOf(argv[0]);
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    // The amount is cut and not rounded, so DateAdd("d", 1.9, d) adds one day.
    const double amount = std::trunc(numberOf(argv[1]).value());
    if (std::fabs(amount) > 1.0e9)
        overflow();
    const qint64 n = qint64(amount);
    const QDateTime date = dateOf(argv[2]);
    // Years, quarters and months go through the calendar and stop at the last day of a shorter
    // month: one month after 2004-01-31 is 2004-02-29. "y", "d" and "w" all add single days.
    // Hours, minutes and seconds run on the continuous scale of absoluteSeconds.
    QDateTime result;
    if (interval == QLatin1String("yyyy"))
        result = localDateTime(date.date().addYears(int(n)), date.time());
    else if (interval == QLatin1String("q"))
        result = localDateTime(date.date().addMonths(int(n * 3)), date.time());
    else if (interval == QLatin1String("m"))
        result = localDateTime(date.date().addMonths(int(n)), date.time());
    else if (interval == QLatin1String("y") || interval == QLatin1String("d") || interval == QLatin1String("w"))
        result = localDateTime(date.date().addDays(n), date.time());
    else if (interval == QLatin1String("ww"))
        result = localDateTime(date.date().addDays(n * 7), date.time());
    else if (interval == QLatin1String("h"))
        result = fromAbsoluteSeconds(absoluteSeconds(date) + n * 3600);
    else if (interval == QLatin1String("n"))
        result = fromAbsoluteSeconds(absoluteSeconds(date) + n * 60);
    else if (interval == QLatin1String("s"))
        result = fromAbsoluteSeconds(absoluteSeconds(date) + n);
    else
        invalidCall();
    resultDate(ctx, result);
}

// Counts the boundaries of the interval crossed between the two moments, as the old DateDiff did.
void dateDiffFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const QString interval = intervalOf(argv[0]);
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime a = dateOf(argv[1]);
    const QDateTime b = dateOf(argv[2]);
    const QDate da = a.date();
    const QDate db = b.date();
    qint64 result = 0;
    if (interval == QLatin1String("yyyy")) {
        // Compares the year numbers only: 2003-12-31 to 2004-01-01 is 1, though a single day lies
        // between.
        result = db.year() - da.year();
    } else if (interval == QLatin1String("q")) {
        // Numbers the quarters without a break: 2003-12-31 gives 2003 * 4 + 3 = 8015 and
        // 2004-01-01 gives 8016, one apart.
        result = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
    } else if (interval == QLatin1String("m")) {
        result = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
    } else if (interval == QLatin1String("y") || interval == QLatin1String("d")) {
        result = da.daysTo(db);
    } else if (interval == QLatin1String("w")) {
        // Counts whole spans of seven days from the first date, so a Saturday and the Sunday after
        // it give 0, where "ww" gives 1.
        result = da.daysTo(db) / 7;
    } else if (interval == QLatin1String("ww")) {
        const int firstDay = firstDayArgument(argc, argv, 3);
        // Steps back to the first day of the week. With Sunday first, Saturday 2004-02-28 goes
        // back six days to the 22nd, Sunday the 29th stays, and the 7 days between are one
        // boundary.
        const QDate weekA = da.addDays(1 - weekdayOf(da, firstDay));
        const QDate weekB = db.addDays(1 - weekdayOf(db, firstDay));
        result = weekA.daysTo(weekB) / 7;
    } else if (interval == QLatin1String("h")) {
        // Each moment is brought down to its hour before the subtraction, so 10:59 to 11:01 counts
        // 1 and not 0.
        result = floorDiv(absoluteSeconds(b), 3600) - floorDiv(absoluteSeconds(a), 3600);
    } else if (interval == QLatin1String("n")) {
        result = floorDiv(absoluteSeconds(b), 60) - floorDiv(absoluteSeconds(a), 60);
    } else if (interval == QLatin1String("s")) {
        result = absoluteSeconds(b) - absoluteSeconds(a);
    } else {
        invalidCall();
    }
    sqlite3_result_int64(ctx, result);
}

// The week of the year a day falls in, counted from the week the year's first week starts in:
// 1 the week holding 1 January, 2 the first week with four days of the year, 3 the first whole week.
// A day before the year's first week belongs to the last week of the year before.
int weekOfYear(const QDate &day, int firstDay, int firstWeek)
{
    const auto firstWeekStart = [firstDay, firstWeek](int year) {
        const QDate jan1(year, 1, 1);
        const QDate start = jan1.addDays(1 - weekdayOf(jan1, firstDay));
        // With Monday first, 1 January 2021, a Friday, has its week start on 28 December. 7 - 4
        // leaves 3 days in the new year, too few for rule 2, so the count starts on 4 January.
        const qint64 daysInYear = 7 - start.daysTo(jan1);
        if ((firstWeek == 2 && daysInYear < 4) || (firstWeek == 3 && daysInYear < 7))
            return start.addDays(7);
        return start;
    };
    QDate start = firstWeekStart(day.year());
    // Under the same settings 2021-01-01 lies before 4 January and counts from the start for 2020,
    // which is 2019-12-30: 368 days by 7 is 52, so week 53.
    if (day < start)
        start = firstWeekStart(day.year() - 1);
    return int(start.daysTo(day) / 7) + 1;
}

void datePartNamedFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const QString interval = intervalOf(argv[0]);
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime t = dateOf(argv[1]);
    // Read whatever the interval is, so a first day outside 0 to 7 is refused even for "yyyy",
    // which does not use it.
    const int firstDay = firstDayArgument(argc, argv, 2);
    int firstWeek = 1;
    if (argc > 3 && !isNull(argv[3])) {
        const qint64 week = integerOf(argv[3]);
        if (week < 0 || week > 3)
            invalidCall();
        firstWeek = week == 0 ? 1 : int(week);   // 0 meant the system's setting: the week of 1 January
    }
    int result = 0;
    if (interval == QLatin1String("yyyy"))
        result = t.date().year();
    else if (interval == QLatin1String("q"))
        result = (t.date().month() - 1) / 3 + 1;
    else if (interval == QLatin1String("m"))
        result = t.date().month();
    else if (interval == QLatin1String("y"))
        result = t.date().dayOfYear();
    else if (interval == QLatin1String("d"))
        result = t.date().day();
    else if (interval == QLatin1String("w"))
        result = weekdayOf(t.date(), firstDay);
    else if (interval == QLatin1String("ww"))
        result = weekOfYear(t.date(), firstDay, firstWeek);
    else if (interval == QLatin1String("h"))
        result = t.time().hour();
    else if (interval == QLatin1String("n"))
        result = t.time().minute();
    else if (interval == QLatin1String("s"))
        result = t.time().second();
    else
        invalidCall();
    sqlite3_result_int(ctx, result);
}

void dateValueFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultDate(ctx, localDateTime(dateOf(argv[0]).date(), QTime(0, 0, 0)));
}

void dateSerialFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 year = integerOf(argv[0]);
    const qint64 month = integerOf(argv[1]);
    const qint64 day = integerOf(argv[2]);
    // Short years get a century: 0 to 29 mean 2000 to 2029, and 30 to 99 mean 1930 to 1999. A
    // negative year matches neither branch and overflows below.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // The limits on month and day are wide because both may carry over, yet they keep the casts
    // and the date arithmetic in range. resultDate then tests the year that comes out.
    if (year < 100 || year > 9999 || std::llabs(month) > 120000 || std::llabs(day) > 4000000)
        overflow();
    // Months and days past their range carry over, as DateSerial(2024, 13, 0) is 2024-12-31.
    const QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    resultDate(ctx, localDateTime(date, QTime(0, 0, 0)));
}

void timeSerialFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 hours = integerOf(argv[0]);
    const qint64 minutes = integerOf(argv[1]);
    const qint64 seconds = integerOf(argv[2]);
    // Each limit is the same span, 3600000000 seconds or about 114 years, so the total stays far
    // inside 64 bits.
    if (std::llabs(hours) > 1000000 || std::llabs(minutes) > 60000000 || std::llabs(seconds) > 3600000000LL)
        overflow();
    const qint64 total = hours * 3600 + minutes * 60 + seconds;
    // Hours past 24 move the day on: TimeSerial(25, 0, 0) is 1899-12-31 01:00.
    resultDate(ctx, fromAbsoluteSeconds(QDate(1899, 12, 30).toJulianDay() * 86400 + total));
}

// --- aggregates First and Last ---
struct Kept
{
    // An owned copy, since the argument SQLite passes is valid only during the step call.
    sqlite3_value *value;
    // Set by the first row even when its value is Null, so First gives that Null and not the first
    // value after it.
    bool seen;
};

template<bool last>
void keepStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite hands out zeroed memory on a group's first row and the same block afterwards, so
    // value starts null and seen false. A null pointer means memory ran out.
    auto *kept = static_cast<Kept *>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!kept)
        return;
    if (kept->seen && !last)
        return;
    // Only Last gets here with a copy in hand, and it has to free that one before taking the next.
    if (kept->value)
        sqlite3_value_free(kept->value);
    kept->value = sqlite3_value_dup(argv[0]);
    kept->seen = true;
}

void keepFinal(sqlite3_context *ctx)
{
    // Size 0 asks for the block without creating one, so a group that had no rows gets a null
    // pointer and answers Null.
    auto *kept = static_cast<Kept *>(sqlite3_aggregate_context(ctx, 0));
    if (!kept || !kept->value) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_value(ctx, kept->value);
    // SQLite frees the block but not what it points to, so the copy is freed here, after
    // sqlite3_result_value has taken its own.
    sqlite3_value_free(kept->value);
    kept->value = nullptr;
}

struct Registration
{
    const char *name;
    // The exact number of arguments; a function with optional ones has a row for each count it
    // takes.
    int args;
    Body body;
    // False for the clock functions, whose answer changes between calls: SQLite may compute a
    // deterministic call with constant arguments just once for a statement.
    bool deterministic;
};

} // namespace

void registerLegacyFunctions(sqlite3 *db)
{
    // Some of these names are SQLite's own. The same name and argument count replaces the built-in
    // on this connection, so the LIKE operator runs likeFunction and abs runs absFunction.
    static const Registration functions[] = {
        {"like", 2, guarded<likeFunction>, true},
        {"like", 3, guarded<likeFunction>, true},
        {"kv_concat", 2, guarded<concatFunction>, true},
        {"kv_add", 2, guarded<addFunction>, true},
        {"kv_sub", 2, guarded<subtractFunction>, true},
        {"kv_div", 2, guarded<divideFunction>, true},
        {"kv_intdiv", 2, guarded<integerDivideFunction>, true},
        {"kv_mod", 2, guarded<modFunction>, true},
        {"kv_pow", 2, guarded<powerFunction>, true},
        {"kv_topcount", 2, guarded<topCountFunction>, true},
        {"kv_datelit", 3, guarded<dateLiteralFunction>, true},
        {"iif", 3, guarded<iifFunction>, true},
        {"nz", 1, guarded<nzFunction>, true},
        {"nz", 2, guarded<nzFunction>, true},
        {"format", 1, guarded<formatFunction>, true},
        {"format", 2, guarded<formatFunction>, true},
        {"val", 1, guarded<valFunction>, true},
        {"clng", 1, guarded<clngFunction>, true},
        {"cint", 1, guarded<cintFunction>, true},
        {"ccur", 1, guarded<ccurFunction>, true},
        {"kv_curmul", 2, guarded<currencyProductFunction>, true},
        {"kv_curmul", 3, guarded<currencyProductFunction>, true},
        {"cdbl", 1, guarded<cdblFunction>, true},
        {"cstr", 1, guarded<cstrFunction>, true},
        {"cdate", 1, guarded<cdateFunction>, true},
        {"left", 2, guarded<leftFunction>, true},
        {"right", 2, guarded<rightFunction>, true},
        {"mid", 2, guarded<midFunction>, true},
        {"mid", 3, guarded<midFunction>, true},
        {"len", 1, guarded<lenFunction>, true},
        {"trim", 1, guarded<trimBoth>, true},
        {"ltrim", 1, guarded<trimLeft>, true},
        {"rtrim", 1, guarded<trimRight>, true},
        {"ucase", 1, guarded<ucaseFunction>, true},
        {"lcase", 1, guarded<lcaseFunction>, true},
        {"instr", 2, guarded<instrFunction>, true},
        {"instr", 3, guarded<instrFunction>, true},
        {"instr", 4, guarded<instrFunction>, true},
        {"space", 1, guarded<spaceFunction>, true},
        {"string", 2, guarded<stringFunction>, true},
        {"sgn", 1, guarded<sgnFunction>, true},
        {"abs", 1, guarded<absFunction>, true},
        {"int", 1, guarded<intFunction>, true},
        {"fix", 1, guarded<fixFunction>, true},
        {"round", 1, guarded<roundFunction>, true},
        {"round", 2, guarded<roundFunction>, true},
        {"year", 1, guarded<datePartFunction<yearOf>>, true},
        {"month", 1, guarded<datePartFunction<monthOf>>, true},
        {"day", 1, guarded<datePartFunction<dayOf>>, true},
        {"hour", 1, guarded<datePartFunction<hourOf>>, true},
        {"minute", 1, guarded<datePartFunction<minuteOf>>, true},
        {"second", 1, guarded<datePartFunction<secondOf>>, true},
        {"weekday", 1, guarded<weekdayFunction>, true},
        {"weekday", 2, guarded<weekdayFunction>, true},
        {"now", 0, guarded<nowFunction>, false},
        {"date", 0, guarded<dateFunction>, false},
        {"time", 0, guarded<timeFunction>, false},
        {"dateadd", 3, guarded<dateAddFunction>, true},
        {"datediff", 3, guarded<dateDiffFunction>, true},
        {"datediff", 4, guarded<dateDiffFunction>, true},
        {"datepart", 2, guarded<datePartNamedFunction>, true},
        {"datepart", 3, guarded<datePartNamedFunction>, true},
        {"datepart", 4, guarded<datePartNamedFunction>, true},
        {"datevalue", 1, guarded<dateValueFunction>, true},
        {"dateserial", 3, guarded<dateSerialFunction>, true},
        {"timeserial", 3, guarded<timeSerialFunction>, true},
    };
    for (const Registration &f : functions) {
        // SQLITE_INNOCUOUS lets views and triggers call the function even on a connection set not
        // to trust its schema.
        const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.body, nullptr, nullptr, nullptr);
    }
    const int aggregateFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    // Which row is first or last follows from the order in which SQLite feeds the rows to
    // keepStep; nothing here sorts them.
    sqlite3_create_function_v2(db, "first", 1, aggregateFlags, nullptr, nullptr, keepStep<false>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "last", 1, aggregateFlags, nullptr, nullptr, keepStep<true>, keepFinal, nullptr);
}

} // namespace kv
