#include "script/TemplateRecords.h"

#include "platform/Currency.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/LegacySupport.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "script/EvalExpression.h"
#include "script/SpoolFile.h"
#include "script/TemplateVariables.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace kv {

namespace {

QString iep() { return QStringLiteral("Ilegal expression or parametre!"); }

// A character that stands for "#" or "&" inside inserted field values, so that a value is never read
// as a variable reference or a join of literals ("A&B 公司" prints as it is). It is one the text at
// hand does not hold: a fixed one would turn the same character of a value (the Apple sign U+F8FF
// of a name typed on a Mac) into "#" when the masks are taken back.
QChar unusedCharacter(const QString &text, QChar other = QChar())
{
    // Unicode's noncharacters first, then the private use area.
    for (char16_t c = 0xFDD0; c <= 0xFDEF; ++c)
        if (QChar(c) != other && !text.contains(QChar(c)))
            return QChar(c);
    for (char16_t c = 0xF8FF; c >= 0xE000; --c)
        if (QChar(c) != other && !text.contains(QChar(c)))
            return QChar(c);
    return QChar();
}
// More references than this in one expression end it as invalid.
constexpr int kMaxReferences = 10000;

int failed(UserService &ui, const QString &text, bool quiet, int result = 0)
{
    if (!quiet) {
        ui.message(text, MsgIcon::Warning);
        QCoreApplication::processEvents();
    }
    return result;
}

// A field value as text: dates as the program writes them, everything else as Qt converts it.
QString fieldText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                       : t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A number reads as the run time writes a value: 0.5 with its leading zero (the evaluator's
    // own results are written .5, but a record's value is no computed result). A number of a
    // hundred thousand million or more, an amount or a sum of amounts, reads to its four decimals,
    // as the grids show it; 15 digits would cut its decimals.
    if (v.typeId() == QMetaType::Double)
        return storedNumberText(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// A field of the current record as text, the field named as the record reads it (the first of that
// name, letters in any case): a field taken from a table's yes/no or date field reads as the run time
// writes a Boolean or a date, whatever form the file holds.
QString recordText(const TemplateRecVar &rec, const QString &field)
{
    const QVariant stored = rec.records->value(field);
    if (stored.isNull() || rec.typedFields.isEmpty())
        return fieldText(stored);
    const QStringList names = rec.records->fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(field, Qt::CaseInsensitive) != 0)
            continue;
        switch (rec.typedFields.value(i, FieldType::Text)) {
        case FieldType::Boolean:
            return toBool(stored) ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Date:
            if (const std::optional<QDateTime> moment = legacy::parseDateText(stored.toString()))
                return fieldText(*moment);
            break;
        default:
            break;
        }
        break;
    }
    return fieldText(stored);
}

// An amount as a running total adds it and a format takes it exactly: a plain decimal of at most four places that an amount
// holds ("100000000000.0049", "-.5").
std::optional<Currency> exactAmount(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+\\.?\\d{0,4}|\\.\\d{1,4})$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    return Currency::parse(text);
}

// The value a format pattern is given: numbers as numbers, dates as dates, else the text.
QVariant formatInput(const QString &value)
{
    if (isNumericText(value)) {
        QString digits = halfWidthForms(value).trimmed();
        digits.remove(QLatin1Char(','));
        // An amount of a hundred thousand million or more has more figures than a double shows: a
        // total of 12545678901235.06 is formatted as the amount it is, not cut to ...235.1.
        if (const std::optional<Currency> amount = exactAmount(digits); amount && std::fabs(amount->toDouble()) >= 1e11)
            return QVariant::fromValue(*amount);
        return textValue(digits);
    }
    // A date, as a record gives it or as users type one, is read by the formatter itself: as written,
    // day and time, the long date of the locale included; a text format keeps it as written.
    return value;
}

// A number field of RECSPRN: a number as written, else computed.
bool numberField(TemplateVariables &vars, QString &field)
{
    return isNumericText(field) || vars.compute(field);
}

// The running total of an accumulator after one more row, as the arithmetic wrote it (sum). Amounts
// are kept to their last decimal, as the rows print them: a total that needs more than fifteen
// figures (100000000000.0049) is written whole, where fifteen figures would round it (.005) and the
// bill's total would then print a cent more than its rows.
QString exactTotal(TemplateVariables &vars, int recordsetIndex, const TemplateAccum &accum, const QString &sum)
{
    const TemplateVar *target = vars.findScalar(accum.target.toUpper());
    QString addend = accum.expression.isEmpty() ? QStringLiteral("1") : accum.expression;
    if (!target || !EvalRecordExpression(vars, recordsetIndex, addend, true))
        return sum;
    const std::optional<Currency> before = exactAmount(target->value);
    const std::optional<Currency> row = exactAmount(unquoted(addend));
    if (!before || !row)
        return sum;
    try {
        const Currency total = *before + *row;
        const std::optional<Currency> written = exactAmount(sum);
        return written && written->units() == total.units() ? sum : total.toString();
    } catch (const std::overflow_error &) {
        return sum;
    }
}

// A place or pitch of RECSPRN as the fixed-point number it is worked with: four decimals, a half
// going to the even neighbour, before any sum or product (a pitch of 25.4/6 is 4.2333, and the
// fourth row stands three such pitches down, not a rounded three times 4.23333...).
Currency fixedPoint(double value) { return Currency::fromDouble(value); }

} // namespace

int SetBillStyle(TemplateVariables &vars, QString &style, const QString &billText, const BillSettings &bill)
{
    UserService &ui = vars.ui();
    const QString billNumber = bill.number ? *bill.number : billText.split(QLatin1Char(';')).first();
    style = style.toUpper();
    if (style != QLatin1String("BILL"))
        return failed(ui, QStringLiteral("Unknown report style!"), false);

    vars.declare(QStringLiteral("NUMERIC"), QStringLiteral("AlphaNo"));
    QString name = QStringLiteral("AlphaNo");
    if (!vars.set(name, bill.alphaNo ? QStringLiteral("1") : QStringLiteral("0"), true))
        return failed(ui, iep(), false);

    vars.declare(bill.alphaNo ? QStringLiteral("STRING") : QStringLiteral("NUMERIC"), QStringLiteral("lTNO"));
    name = QStringLiteral("lTNO");
    // The number is the document's own: a "#" in it (RK#12) is no reference.
    if (!vars.set(name, billNumber, false, false, true, true))
        return failed(ui, iep(), false);

    vars.declare(QStringLiteral("NUMERIC"), QStringLiteral("SupportBatch"));
    name = QStringLiteral("SupportBatch");
    vars.set(name, bill.supportBatch ? QStringLiteral("1") : QStringLiteral("0"), true);
    return 1;
}

int PrintRecordInfo(TemplateVariables &vars, QStringList &fields, const QString &templateLine,
                    const QString &fontLine, bool quiet)
{
    UserService &ui = vars.ui();
    for (int i = 1; i <= 5; ++i) {
        QString &f = fields[i];
        if (f.contains(QLatin1Char('#')) || f.contains(QLatin1Char('&'))) {
            if (!vars.expand(f, true, true))
                return failed(ui, iep(), quiet);
            f = unquoted(f);
        }
    }
    const int k = vars.recordsetIndex(fields[2]);
    if (!k)
        return 0;
    QList<TemplatePrintInfo> &list = vars.recordset(k).printInfo;
    const QString &name = fields[3];
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const TemplatePrintInfo &e) { return e.name == name; });
    const QString action = fields[1].toUpper();
    if (action == QLatin1String("ADD")) {
        if (found != list.end())
            return failed(ui, QStringLiteral("PrnInfo[") + name + QStringLiteral("] has existed!"), quiet);
        list.append({name, fontLine, templateLine, fields[4], fields[5], fields[7]});
    } else if (action == QLatin1String("UPDATE") || action == QLatin1String("REMOVE")) {
        if (found == list.end())
            return failed(ui, QStringLiteral("PrnInfo[") + name + QStringLiteral("] does not exist yet!"), quiet);
        if (action == QLatin1String("REMOVE")) {
            list.erase(found);
        } else {
            found->fontLine = fontLine;
            found->templateLine = templateLine;
            found->formats = fields[4];
            found->fill = fields[5];
        }
    }
    return 1;
}

int AccumRecordInfo(TemplateVariables &vars, QStringList &fields, bool quiet)
{
    UserService &ui = vars.ui();
    const int k = vars.recordsetIndex(fields[2]);
    if (!k)
        return 0;
    if (fields[4].startsWith(QLatin1Char('#')))
        fields[4].remove(0, 1);
    QList<TemplateAccum> &list = vars.recordset(k).accums;
    const QString &name = fields[3];
    const auto found = std::find_if(list.begin(), list.end(), [&](const TemplateAccum &a) { return a.name == name; });
    const QString action = fields[1].toUpper();
    if (action == QLatin1String("ADD")) {
        if (found != list.end())
            return failed(ui, QStringLiteral("Accumulate define [") + name + QStringLiteral("] has existed!"), quiet);
        list.append({name, fields[4], fields[5]});
    } else if (action == QLatin1String("UPDATE") || action == QLatin1String("REMOVE")) {
        if (found == list.end())
            return failed(ui, QStringLiteral("Accumulate define [") + name + QStringLiteral("] does not exist yet!"),
                          quiet);
        if (action == QLatin1String("REMOVE")) {
            list.erase(found);
        } else {
            found->target = fields[4];
            found->expression = fields[5];
        }
    }
    return 1;
}

int EvalRecordExpression(TemplateVariables &vars, int recordsetIndex, QString &text, bool quiet)
{
    UserService &ui = vars.ui();
    const QString given = text;
    auto fail = [&](const QString &description) {
        return failed(ui, description + QLatin1Char('[') + given + QLatin1Char(']'), quiet);
    };
    const bool arithmetic = text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-'))
                            || text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('/'));
    QString work = text;
    QChar hashMask, ampMask;
    QList<std::pair<qsizetype, qsizetype>> inserted;   // where each value stands: start, length
    TemplateRecVar &rec = vars.recordset(recordsetIndex);
    try {
        int references = 0;
        // The search goes on after each inserted value: a value holding "[...]" (螺栓[M8], a
        // supplier's 华东五金[上海]) is printed as it is, not read as a reference to a field.
        qsizetype from = 0;
        for (qsizetype open = work.indexOf(QLatin1Char('[')); open >= 0; open = work.indexOf(QLatin1Char('['), from)) {
            const qsizetype close = work.indexOf(QLatin1Char(']'), open);
            if (close < 0)
                return fail(iep() + QStringLiteral("\"[\" without \"].\""));
            if (++references > kMaxReferences || work.size() > 1000000)
                return fail(iep());
            if (!rec.records)
                throw DbError(91, QStringLiteral("对象变量或 With 块变量未设置"));
            const QString field = work.mid(open + 1, close - open - 1);
            const QString value = recordText(rec, field);
            work.replace(open, close - open + 1, value);
            inserted.append({open, value.size()});
            from = open + value.size();
        }
    } catch (const DbError &e) {
        return fail(e.message());
    }
    hashMask = unusedCharacter(work);
    ampMask = unusedCharacter(work, hashMask);
    for (const auto &[start, length] : std::as_const(inserted))
        for (qsizetype i = start; i < start + length; ++i) {
            if (work.at(i) == QLatin1Char('#'))
                work[i] = hashMask;
            else if (work.at(i) == QLatin1Char('&'))
                work[i] = ampMask;
        }
    if (arithmetic) {
        if (!vars.compute(work))
            return fail(iep());
    } else {
        const QString before = work;
        if (!vars.expand(work, true, false))
            return fail(iep());
        // Every caller takes off the quotes that enclose the result, which are the expansion's. A
        // value that begins and ends the text with quotes of its own (a name typed as "老字号")
        // keeps them: it is enclosed once more, so that it does not print as the name without them.
        const auto ofValue = [&](qsizetype at) {
            return std::any_of(inserted.cbegin(), inserted.cend(),
                               [at](const auto &v) { return at >= v.first && at < v.first + v.second; });
        };
        if (work == before && work.size() >= 2 && work.startsWith(QLatin1Char('"'))
            && work.endsWith(QLatin1Char('"')) && ofValue(0) && ofValue(work.size() - 1))
            work = QLatin1Char('"') + work + QLatin1Char('"');
    }
    work.replace(hashMask, QLatin1Char('#'));
    work.replace(ampMask, QLatin1Char('&'));
    text = work;
    return 1;
}

int ApplyFormatChain(QString &value, const QString &formats, bool quiet, TemplateVariables &vars)
{
    if (formats.isEmpty())
        return 1;
    QString result = value;
    try {
        for (const QString &pattern : formats.split(QLatin1Char(',')))
            result = FormatValue(formatInput(result), pattern);
    } catch (const std::exception &e) {
        return failed(vars.ui(), QString::fromStdString(e.what()), quiet);
    }
    value = result;
    return 1;
}

int PrintRecordRows(TemplateVariables &vars, QStringList &fields, QString &fontLine, SpoolWriter &spool)
{
    UserService &ui = vars.ui();
    for (int i : {1, 2, 4, 5, 6})
        if (!numberField(vars, fields[i]))
            return failed(ui, iep(), false, -1);
    const Currency x = fixedPoint(textValue(fields[1])), y = fixedPoint(textValue(fields[2]));
    const Currency dx = fixedPoint(textValue(fields[5])), dy = fixedPoint(textValue(fields[6]));
    const double lastRow = std::nearbyint(textValue(fields[4])) - 1;
    const int k = vars.recordsetIndex(fields[3]);
    if (!k)
        return -1;
    TemplateRecVar &rec = vars.recordset(k);
    // A recordset variable that was never given its query has no rows to pass over: printing from
    // it is the template's fault, not an empty bill.
    if (!rec.records)
        return failed(ui, QStringLiteral("对象变量或 With 块变量未设置"), false, -1);
    int w = 0;
    try {
        while (!rec.records->eof() && w <= lastRow) {
            for (const TemplateAccum &a : std::as_const(rec.accums)) {
                QString expression = QLatin1Char('#') + a.target + QLatin1Char('+')
                                     + (a.expression.isEmpty() ? QStringLiteral("1") : a.expression);
                if (!EvalRecordExpression(vars, k, expression, false))
                    return failed(ui, iep(), false, -1);
                QString target = a.target;
                if (!vars.set(target, exactTotal(vars, k, a, unquoted(expression)), false))
                    return failed(ui, iep(), false, -1);
            }
            for (const TemplatePrintInfo &entry : std::as_const(rec.printInfo)) {
                if (entry.fontLine != fontLine) {
                    spool.writeLine(entry.fontLine);
                    fontLine = entry.fontLine;
                }
                QStringList line = splitSpoolLine(entry.templateLine);
                while (line.size() < 4)
                    line.append(QString());
                QString value = line[3];
                if (!entry.prefix.isEmpty())
                    value = entry.prefix + QLatin1Char('+') + value;
                if (!EvalRecordExpression(vars, k, value, false))
                    return failed(ui, iep(), false, -1);
                value = unquoted(value);
                if (!ApplyFormatChain(value, entry.formats, false, vars))
                    return failed(ui, iep(), false, -1);
                if (!entry.fill.isEmpty())
                    value.replace(QLatin1Char(' '), entry.fill);
                line[1] = (x + fixedPoint(textValue(line[1])) + dx * w).toString();
                line[2] = (y + fixedPoint(textValue(line[2])) + dy * w).toString();
                line[3] = spoolText(value);
                spool.writeLine(line.join(QLatin1Char(';')));
            }
            rec.records->moveNext();
            ++w;
        }
    } catch (const DbError &e) {
        return failed(ui, e.message(), false, -1);
    } catch (const std::exception &e) {
        return failed(ui, QString::fromStdString(e.what()), false, -1);
    }
    return w;
}

} // namespace kv
