#include "script/PrintTemplate.h"

#include "core/FileHelpers.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/LegacySupport.h"
#include "platform/SqlDialect.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "script/EvalExpression.h"
#include "script/SpoolFile.h"
#include "script/TemplateVariables.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace kv {

namespace {

// A failure of the run: shown once with the line, then nothing is printed.
struct TemplateFailure
{
    QString description;
};

// STOP (and PAUSE): the run ends without printing and without a failure report.
struct TemplateStop
{
};

QString iep() { return QStringLiteral("Ilegal expression or parametre!"); }
QString needed() { return QStringLiteral("Neccessary parametre needed!"); }

[[noreturn]] void fail(const QString &description) { throw TemplateFailure{description}; }

// Whether the file's bytes are UTF-8 throughout and hold a character of three bytes or more there (the
// Chinese characters are). A short text in the code page can be valid UTF-8 by chance, but only as
// characters of two bytes: 元 alone reads as an Armenian letter. Plain ASCII reads the same either way.
// Read in pieces, so that a large file that is no text at all is not held whole; the file is left at
// its start.
bool isUtf8Text(QIODevice &file)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool wide = false;
    bool valid = true;
    while (valid && !file.atEnd()) {
        const QByteArray piece = file.read(1 << 16);
        if (piece.isEmpty())
            break;
        // (The decoder works when its result is taken as a text.)
        const QString decoded = utf8.decode(piece);
        valid = !utf8.hasError();
        if (!wide)
            wide = std::any_of(decoded.begin(), decoded.end(), [](QChar c) { return c.unicode() >= 0x800; });
    }
    file.seek(0);
    return valid && wide;
}

// The template's text, to be read line by line in the code page. Templates are shipped in the code
// page, but a user who edits one saves it as the editor at hand does: in UTF-8, often with its
// signature, or in UTF-16 with its signature (the "Unicode" of the editors of the other desktop).
// Read in the code page, every Chinese label of such a template printed as garbled characters, and
// a signature made its first line an unknown command. A template with a signature is read in the
// form the signature names, one without it in UTF-8 when it is UTF-8 throughout (Chinese text in the
// code page is practically never valid UTF-8 as well); the code page's own signature is passed over.
QIODevice *templateText(QFile &file, QBuffer &converted)
{
    const QByteArray head = file.peek(4);
    if (head == QByteArray("\x84\x31\x95\x33", 4)) {
        file.seek(4);
        return &file;
    }
    std::optional<QStringConverter::Encoding> form = QStringConverter::encodingForData(head);
    if (!form && isUtf8Text(file))
        form = QStringConverter::Utf8;
    if (!form)
        return &file;
    // (The decoder passes over the signature itself.)
    QStringDecoder decoder(*form);
    const QString text = decoder.decode(file.readAll());
    converted.setData(toGb18030(text));
    converted.open(QIODevice::ReadOnly);
    file.close();
    return &converted;
}

struct DoFrame
{
    int start = 0;
    int end = 0;
    int current = 0;
    // Passes of this loop since its DO ran; an inner loop starts again at every pass of the outer.
    int passes = 0;
};

class TemplateRun
{
public:
    TemplateRun(TemplateRunContext &context, const QString &billText)
        : m_ctx(context), m_ui(*context.ui), m_vars(context.db, *context.ui), m_billText(billText)
    {
        m_reportPath = QDir(context.spoolFolder).filePath(reportSpoolName());
        m_schedulePath = QDir(context.spoolFolder).filePath(scheduleSpoolName());
    }

    TemplateOutcome run(const QString &templatePath);

private:
    bool nextLine(QString &line);
    bool runs(const QString &word);
    void execute(QStringList &parts);
    void write(const QStringList &parts, int positions);
    SpoolWriter &target() { return m_schedule.isOpen() ? m_schedule : m_report; }
    void pad(QStringList &parts, int positions)
    {
        while (parts.size() <= positions)
            parts.append(QString());
    }
    void numberArg(QString &part);
    void textArg(QString &part);
    bool condition(QStringList &parts, bool exitStyle);
    int recordset(const QString &name);
    void assignQuiet(const QString &variable, const QString &value);
    void assign(const QString &variable, const QString &value, const QString &failure = iep());
    void cleanUp();
    // Reports a failure of the run once, with the line, and cleans up: nothing is printed.
    TemplateOutcome failed(const QString &description);

    void doLoop(QStringList &parts);
    void exitDo(QStringList &parts);
    void loopEnd();
    void schedule(QStringList &parts);
    void valcomp(QStringList &parts);
    int databaseOrder(const QString &a, const QString &b);
    void mod(QStringList &parts);
    void format(QStringList &parts);

    TemplateRunContext &m_ctx;
    UserService &m_ui;
    TemplateVariables m_vars;
    QString m_billText;
    QString m_reportPath, m_schedulePath;
    QFile m_templateFile;
    QBuffer m_templateBuffer;
    // The template's lines in the code page: the file itself, or its text converted from the form
    // the editor saved it in.
    QIODevice *m_template = &m_templateFile;
    SpoolWriter m_report, m_schedule;
    QString m_line;
    bool m_echoSkip = false;
    int m_ifState = 0, m_ifDepth = 0, m_skipNesting = 0;
    QStringList m_loopLines;
    QList<DoFrame> m_frames;
    bool m_exiting = false;
    int m_exitTarget = 0;
    QString m_fontLine = QStringLiteral("Font;;;;;;");
    QString m_templateLine;
    QString m_question;
    bool m_ended = false;
};

bool TemplateRun::nextLine(QString &line)
{
    if (!m_frames.isEmpty()) {
        DoFrame &f = m_frames.last();
        ++f.current;
        if (f.current >= m_loopLines.size())
            fail(QStringLiteral("'LOOP' syntax needed!"));
        line = m_loopLines.at(f.current);
        return true;
    }
    line = ReadTextValue(*m_template, QString());
    return !line.isEmpty();
}

bool TemplateRun::runs(const QString &word)
{
    bool yes = !m_echoSkip || word == QLatin1String("ECHO");
    const bool isIf = word == QLatin1String("IF"), isEndIf = word == QLatin1String("ENDIF");
    if (m_exiting)
        return (isIf || isEndIf || word == QLatin1String("DO") || word == QLatin1String("LOOP")) && yes;
    if (m_ifState == 3 || m_ifState == 2) {
        if (isIf) {
            ++m_skipNesting;
            return false;
        }
        if (isEndIf) {
            if (m_skipNesting > 0) {
                --m_skipNesting;
                return false;
            }
            return yes;
        }
        if (word == QLatin1String("ELSE") || (m_ifState == 3 && word == QLatin1String("ELSEIF")))
            return m_skipNesting > 0 ? false : yes;
        return word.isEmpty();
    }
    return yes;
}

void TemplateRun::write(const QStringList &parts, int positions)
{
    QStringList out = parts;
    while (out.size() <= positions)
        out.append(QString());
    out[0] = out[0].toUpper();
    target().writeLine(out.join(QLatin1Char(';')));
}

void TemplateRun::numberArg(QString &part)
{
    if (!part.isEmpty() && !isNumericText(part) && !m_vars.compute(part))
        fail(iep());
}

void TemplateRun::textArg(QString &part)
{
    if (part.contains(QLatin1Char('#')) && !m_vars.expand(part, true, false))
        fail(iep());
    part = unquoted(part);
}

bool TemplateRun::condition(QStringList &parts, bool exitStyle)
{
    pad(parts, 2);
    QString cond = parts[1].isEmpty() ? QStringLiteral("1") : parts[1];
    numberArg(cond);
    double value = textValue(cond);
    if (parts[2].compare(QStringLiteral("NOT"), Qt::CaseInsensitive) == 0) {
        if (exitStyle)
            value = value == 0 ? 1 : 0;
        else
            value = value > 0 ? 0 : 1;
    }
    return value > 0;
}

int TemplateRun::recordset(const QString &name)
{
    const int k = m_vars.recordsetIndex(name);
    if (!k)
        fail(iep());
    return k;
}

void TemplateRun::assignQuiet(const QString &variable, const QString &value)
{
    QString name = variable;
    if (!m_vars.set(name, value, true))
        fail(iep());
}

void TemplateRun::assign(const QString &variable, const QString &value, const QString &failure)
{
    QString name = variable;
    if (!m_vars.set(name, value, false))
        fail(failure);
}

void TemplateRun::doLoop(QStringList &)
{
    if (m_frames.isEmpty()) {
        if (!ReadTplDoBlock(*m_template, m_loopLines))
            fail(QStringLiteral("Ilegal 'DO' syntax.For example none 'LOOP' responsable."));
        m_frames.append({0, int(m_loopLines.size()) - 1, 0, 0});
        return;
    }
    const int start = m_frames.last().current;
    const int end = FindTplLoopEnd(m_loopLines, start, m_ui);
    if (!end)
        fail(QStringLiteral("Ilegal 'DO' syntax.For example none 'LOOP' responsable."));
    m_frames.append({start, end, start, 0});
}

void TemplateRun::exitDo(QStringList &parts)
{
    if (m_frames.isEmpty())
        fail(QStringLiteral("Ilegal 'ExitDo' syntax.None 'Do'."));
    if (condition(parts, true)) {
        m_exiting = true;
        m_exitTarget = int(m_frames.size()) - 1;
    }
}

void TemplateRun::loopEnd()
{
    if (m_frames.isEmpty())
        fail(QStringLiteral("Ilegal 'Loop' syntax.None 'Do'."));
    if (!m_exiting) {
        // A loop whose EXITDO is never reached would run for ever; the bound makes it a failure.
        if (++m_frames.last().passes > m_ctx.maxLoopPasses)
            fail(QStringLiteral("循环次数太多(超过 %1 次)! 没有执行到 'ExitDo'?")
                     .arg(m_ctx.maxLoopPasses));
        m_frames.last().current = m_frames.last().start;
        return;
    }
    const DoFrame left = m_frames.takeLast();
    if (!m_frames.isEmpty())
        m_frames.last().current = left.end;
    if (m_frames.size() == m_exitTarget)
        m_exiting = false;
}

void TemplateRun::schedule(QStringList &parts)
{
    pad(parts, 1);
    const QString word = parts[1].isEmpty() ? QStringLiteral("ON") : parts[1].toUpper();
    if (word == QLatin1String("ON")) {
        if (m_schedule.isOpen())
            fail(QStringLiteral("'Schedule;On syntax conflicit!"));
        QFile::remove(m_schedulePath);
        if (!m_schedule.create(m_schedulePath))
            fail(QStringLiteral("路径/文件访问错误: ") + m_schedulePath);
    } else if (word == QLatin1String("OFF")) {
        if (!m_schedule.isOpen())
            fail(QStringLiteral("'Schedule;Off' syntax without 'Schedule;On'!"));
        m_schedule.close();
    } else if (word == QLatin1String("PRINT")) {
        if (m_schedule.isOpen())
            fail(QStringLiteral("'Schedule;Print' syntax before 'Schedule;off'!"));
        if (!QFile::exists(m_schedulePath))
            fail(QStringLiteral("None schedule scription available!"));
        if (!AppendPrintFile(m_report, m_schedulePath, m_ui))
            fail(QStringLiteral("Schedule print error!"));
    }
}

// The account set's own order of two texts, as its lists and queries sort them (letter case ignored,
// Chinese by its pinyin), whatever the language the computer runs in: a template that decides by it
// decides as the sorted list the user sees.
int TemplateRun::databaseOrder(const QString &a, const QString &b)
{
    return compareStoredText(a, b);
}

void TemplateRun::valcomp(QStringList &parts)
{
    pad(parts, 5);
    QString a = parts[2], b = parts[3];
    const QString mode = parts[4].isEmpty() ? QStringLiteral("N") : parts[4];
    const QString compare = parts[5].isEmpty() ? QStringLiteral("2") : parts[5];
    int sign = 0;
    if (mode == QLatin1String("N")) {
        if (a.isEmpty() || b.isEmpty())
            fail(needed());
        numberArg(a);
        numberArg(b);
        // Compared as amounts of four decimals, rounded as an amount is (a half to the even
        // neighbour): 0.00005 against 0 is equal, as it is for the document scripts.
        const double diff = legacy::roundHalfEven(textValue(a) - textValue(b), 4);
        sign = diff < 0 ? -1 : diff > 0 ? 1 : 0;
    } else {
        if (a.contains(QLatin1Char('#')) && !m_vars.expand(a, true, false))
            fail(iep());
        if (b.contains(QLatin1Char('#')) && !m_vars.expand(b, true, false))
            fail(iep());
        int c = 0;
        if (compare == QLatin1String("0"))
            c = a.compare(b, Qt::CaseSensitive);
        else if (compare == QLatin1String("2"))
            c = a.compare(b, Qt::CaseInsensitive);
        else if (compare == QLatin1String("1"))
            c = databaseOrder(a, b);
        else
            throw std::runtime_error("无效的过程调用或参数");
        sign = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    assign(parts[1], QString::number(sign), QStringLiteral("Ilegal parametre!"));
}

void TemplateRun::mod(QStringList &parts)
{
    pad(parts, 3);
    if (parts[2].isEmpty() || parts[3].isEmpty())
        fail(needed());
    numberArg(parts[2]);
    numberArg(parts[3]);
    const double a = std::nearbyint(textValue(parts[2])), b = std::nearbyint(textValue(parts[3]));
    if (std::fabs(a) > 9e15 || std::fabs(b) > 9e15)
        throw std::runtime_error("溢出");
    if (b == 0)
        throw std::runtime_error("除数为零");
    const qint64 ia = qint64(a), ib = qint64(b);
    assign(parts[1], QString::number(ib == -1 ? 0 : ia % ib));
}

void TemplateRun::format(QStringList &parts)
{
    pad(parts, 5);
    QString value = parts[2], formats = parts[3];
    if (!value.isEmpty()) {
        if (parts[5].compare(QStringLiteral("N"), Qt::CaseInsensitive) != 0) {
            if (!m_vars.expand(value, true, false))
                fail(iep());
        } else if (!m_vars.compute(value)) {
            fail(iep());
        }
    }
    if (!formats.isEmpty() && !m_vars.expand(formats, true, false))
        fail(iep());
    value = unquoted(value);
    formats = unquoted(formats);
    if (!ApplyFormatChain(value, formats, false, m_vars))
        fail(iep());
    if (!parts[4].isEmpty())
        value.replace(QLatin1Char(' '), parts[4]);
    // The formatted value is stored as it is: its references were expanded once already.
    QString name = parts[1];
    if (!m_vars.set(name, value, true, false, false, true))
        fail(iep());
}

void TemplateRun::execute(QStringList &parts)
{
    const QString word = parts[0];
    if (word == QLatin1String("PAPERSIZE") || word == QLatin1String("POSITION")) {
        const int n = word == QLatin1String("PAPERSIZE") ? 3 : 2;
        pad(parts, n);
        for (int i = 1; i <= n; ++i) {
            if (parts[i].isEmpty())
                parts[i] = QStringLiteral("0");
            numberArg(parts[i]);
        }
        write(parts, n);
    } else if (word == QLatin1String("DRAWWIDTH") || word == QLatin1String("ORIENTATION")) {
        pad(parts, 1);
        if (parts[1].isEmpty())
            parts[1] = QStringLiteral("1");
        numberArg(parts[1]);
        write(parts, 1);
    } else if (word == QLatin1String("FONT")) {
        pad(parts, 6);
        textArg(parts[1]);
        for (int i = 2; i <= 5; ++i)
            numberArg(parts[i]);
        write(parts, 6);
        QStringList font = m_fontLine.split(QLatin1Char(';'));
        for (int i = 1; i <= 5; ++i)
            if (!parts[i].isEmpty())
                font[i] = parts[i];
        m_fontLine = font.join(QLatin1Char(';'));
    } else if (word == QLatin1String("STRING") || word == QLatin1String("STRINGS")
               || word == QLatin1String("PRNTEMPLET")) {
        pad(parts, 7);
        for (int i : {1, 2, 4, 5, 6, 7})
            numberArg(parts[i]);
        textArg(parts[3]);
        parts[3] = spoolText(parts[3]);
        if (word == QLatin1String("PRNTEMPLET")) {
            QStringList line = parts;
            line[0] = QStringLiteral("STRINGS");
            m_templateLine = line.join(QLatin1Char(';'));
        } else {
            write(parts, 7);
        }
    } else if (word == QLatin1String("LINE") || word == QLatin1String("LINES")) {
        pad(parts, 8);
        for (int i : {1, 2, 3, 4, 6, 7, 8})
            numberArg(parts[i]);
        if (parts[5].contains(QLatin1Char('#')) && !m_vars.expand(parts[5], true, false))
            fail(iep());
        write(parts, 8);
    } else if (word == QLatin1String("NEWPAGE") || word == QLatin1String("ENDDOC")) {
        target().writeLine(m_line);
    } else if (word == QLatin1String("RECSPRN")) {
        pad(parts, 6);
        QString font = m_fontLine;
        if (PrintRecordRows(m_vars, parts, font, target()) < 0)
            fail(iep());
    } else if (word == QLatin1String("PRNINFO")) {
        pad(parts, 7);
        if (m_templateLine.isEmpty())
            fail(QStringLiteral("Before 'PrnInfo','PrnTemplet' syntax needed!"));
        if (!PrintRecordInfo(m_vars, parts, m_templateLine, m_fontLine, false))
            fail(iep());
    } else if (word == QLatin1String("ACCUMINFO")) {
        pad(parts, 5);
        if (parts[5].isEmpty())
            parts[5] = QStringLiteral("1");
        if (!AccumRecordInfo(m_vars, parts, false))
            fail(iep());
    } else if (word == QLatin1String("RECVALUE")) {
        pad(parts, 3);
        const int k = recordset(parts[2]);
        QString value = parts[3];
        if (EvalRecordExpression(m_vars, k, value, false) < 1)
            fail(iep());
        // The value is the record's data: a "#" in a name is no reference to expand.
        QString name = parts[1];
        if (!m_vars.set(name, unquoted(value), true, false, false, true))
            fail(iep());
    } else if (word == QLatin1String("RECEOF") || word == QLatin1String("RECBOF")) {
        pad(parts, 2);
        TemplateRecVar &rec = m_vars.recordset(recordset(parts[2]));
        if (!rec.records)
            throw std::runtime_error("对象变量或 With 块变量未设置");
        const bool at = word == QLatin1String("RECEOF") ? rec.records->eof() : rec.records->bof();
        assignQuiet(parts[1], at ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (word == QLatin1String("RECCTL")) {
        pad(parts, 3);
        TemplateRecVar &rec = m_vars.recordset(recordset(parts[1]));
        if (!rec.records)
            throw std::runtime_error("对象变量或 With 块变量未设置");
        Recordset &rs = *rec.records;
        const QString action = parts[2].toUpper();
        if (action == QLatin1String("MOVEFIRST"))
            rs.moveFirst();
        else if (action == QLatin1String("MOVELAST"))
            rs.moveLast();
        else if (action == QLatin1String("MOVENEXT"))
            rs.moveNext();
        else if (action == QLatin1String("MOVEPREVIOUS"))
            rs.movePrevious();
        else if (action == QLatin1String("MOVE")) {
            const QString arg = parts[3].isEmpty() ? QStringLiteral("0") : parts[3];
            if (!isNumericText(arg))
                throw std::runtime_error("类型不匹配");
            // Moving past either end leaves the recordset there (eof/bof), as a step by step
            // move does; a move from there on is the recordset's own failure.
            const double by = std::nearbyint(textValue(arg));
            const int steps = int(std::min(std::fabs(by), double(rs.count()) + 1));
            for (int i = 0; i < steps; ++i) {
                if (by > 0)
                    rs.moveNext();
                else
                    rs.movePrevious();
                if (rs.eof() || rs.bof())
                    break;
            }
        } else if (action == QLatin1String("GETPOS")) {
            // No current record, past the last row as much as before the first, has the position
            // -1, as the database engine gives it: a template asks it whether rows are left.
            assignQuiet(parts[3], QString::number(rs.eof() || rs.bof() ? -1 : rs.position()));
        }
    } else if (word == QLatin1String("STYLE")) {
        pad(parts, 1);
        if (parts[1].isEmpty())
            parts[1] = QStringLiteral("BILL");
        if (SetBillStyle(m_vars, parts[1], m_billText, m_ctx.bill) <= 0)
            fail(iep());
    } else if (word == QLatin1String("DIM")) {
        pad(parts, 2);
        QStringList names;
        for (int i = 2; i < parts.size(); ++i)
            if (!parts[i].isEmpty())
                names.append(parts[i]);
        if (names.isEmpty())
            fail(QStringLiteral("Ilegal 'Dim' syntax."));
        for (const QString &name : names)
            if (!m_vars.declare(parts[1], name))
                fail(QString());
    } else if (word == QLatin1String("SET")) {
        pad(parts, 2);
        assign(parts[1], parts[2]);
    } else if (word == QLatin1String("FORMAT")) {
        format(parts);
    } else if (word == QLatin1String("VALCOMP")) {
        valcomp(parts);
    } else if (word == QLatin1String("MOD")) {
        mod(parts);
    } else if (word == QLatin1String("LEN") || word == QLatin1String("TEXTSIZE")) {
        pad(parts, 3);
        if (parts[1].isEmpty())
            fail(needed());
        textArg(parts[2]);
        textArg(parts[3]);
        const QString twice = word == QLatin1String("LEN") ? QStringLiteral("B") : QStringLiteral("H");
        // A character beyond the basic plane is one character, and two two-byte units.
        const qsizetype n = parts[3].compare(twice, Qt::CaseInsensitive) == 0 ? parts[2].size() * 2
                                                                             : characterCount(parts[2]);
        assign(parts[1], QString::number(n));
    } else if (word == QLatin1String("INPUTBOX")) {
        pad(parts, 2);
        if (parts[2].isEmpty())
            fail(needed());
        if (m_vars.recordsetIndex(parts[1], true))
            fail(iep());
        const QString answer = m_ui.inputBox(unquoted(parts[2]), QString(), QString()).value_or(QString());
        QString name = parts[1];
        // The answer is what the user typed: a "#" in it (1#仓) is no reference.
        if (!m_vars.set(name, answer, false, false, true, true))
            fail(iep());
    } else if (word == QLatin1String("PROMPT")) {
        pad(parts, 1);
        textArg(parts[1]);
        m_question = parts[1];
    } else if (word == QLatin1String("SCHEDULE")) {
        schedule(parts);
    } else if (word == QLatin1String("IF")) {
        ++m_ifDepth;
        m_ifState = condition(parts, false) ? 1 : 3;
    } else if (word == QLatin1String("ELSEIF") || word == QLatin1String("ELSE")) {
        if (m_ifState == 0)
            fail(QStringLiteral("'ElseIf without 'IF'!"));
        if (m_ifState == 1)
            m_ifState = 2;
        else if (m_ifState == 3 && condition(parts, false))
            m_ifState = 1;
    } else if (word == QLatin1String("ENDIF")) {
        if (m_ifDepth == 0)
            fail(QStringLiteral("'EndIf without 'If'!"));
        --m_ifDepth;
        m_ifState = m_ifDepth == 0 ? 0 : 1;
    } else if (word == QLatin1String("DO")) {
        doLoop(parts);
    } else if (word == QLatin1String("EXITDO")) {
        exitDo(parts);
    } else if (word == QLatin1String("LOOP")) {
        loopEnd();
    } else if (word == QLatin1String("ECHO")) {
        pad(parts, 1);
        const QString w = parts[1].isEmpty() ? QStringLiteral("ON") : parts[1];
        m_echoSkip = w.compare(QStringLiteral("ON"), Qt::CaseInsensitive) == 0;
    } else if (word == QLatin1String("STOP")) {
        pad(parts, 1);
        textArg(parts[1]);
        if (!parts[1].isEmpty()) {
            m_ui.setWaitCursor(false);
            m_ui.message(parts[1], MsgIcon::Information);
        }
        throw TemplateStop{};
    } else if (word == QLatin1String("PAUSE")) {
        // Ends this template like STOP; it never ends the program.
        throw TemplateStop{};
    } else if (word == QLatin1String("EOF")) {
        m_ended = true;
    } else {
        fail(QStringLiteral("Unknown function or syntax!"));
    }
}

TemplateOutcome TemplateRun::failed(const QString &description)
{
    m_ui.setWaitCursor(false);
    QString text = description;
    if (!m_line.isEmpty())
        text += QStringLiteral("\n\nIlegal scription:\n[") + m_line + QLatin1Char(']');
    m_ui.message(text, MsgIcon::Warning);
    QCoreApplication::processEvents();
    cleanUp();
    return TemplateOutcome::Failed;
}

void TemplateRun::cleanUp()
{
    m_templateFile.close();
    m_templateBuffer.close();
    m_report.close();
    m_schedule.close();
    m_vars.clear();
    QFile::remove(m_reportPath);
    QFile::remove(m_schedulePath);
}

TemplateOutcome TemplateRun::run(const QString &templatePath)
{
    if (!QFile::exists(templatePath))
        return TemplateOutcome::Missing;
    m_ui.setWaitCursor(true);
    m_templateFile.setFileName(templatePath);
    QFile::remove(m_reportPath);
    QFile::remove(m_schedulePath);
    try {
        // Only a file is a template: a device of that name never ends and a pipe waits for a writer,
        // so reading either would never finish.
        if (!QFileInfo(templatePath).isFile() || !m_templateFile.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("路径/文件访问错误: %1").arg(templatePath).toStdString());
        m_template = templateText(m_templateFile, m_templateBuffer);
        if (!m_report.create(m_reportPath))
            throw std::runtime_error(QStringLiteral("路径/文件访问错误: %1").arg(m_reportPath).toStdString());

        m_vars.clear();
        // The program's own values, stored as they are: a user name with "#" in it is no reference.
        const auto predefine = [&](const QString &type, const QString &name, const QString &value) {
            m_vars.declare(type, name);
            QString n = name;
            m_vars.set(n, value, true, false, false, true);
        };
        m_vars.declare(QStringLiteral("NUMERIC"), QStringLiteral("bSchedule"));
        if (!m_ctx.noneSchedule) {
            QString n = QStringLiteral("bSchedule");
            m_vars.set(n, QStringLiteral("1"), true);
        }
        predefine(QStringLiteral("STRING"), QStringLiteral("vbCrLf"), QStringLiteral("\r\n"));
        predefine(QStringLiteral("STRING"), QStringLiteral("UserName"), m_ctx.userName);
        predefine(QStringLiteral("STRING"), QStringLiteral("sQFormat"), m_ctx.quantityFormat);
        predefine(QStringLiteral("STRING"), QStringLiteral("sAFormat"), QStringLiteral("Currency"));

        while (!m_ended) {
            if (m_template->atEnd() && m_frames.isEmpty())
                break;
            QString line;
            if (!nextLine(line))
                break;
            m_line = line;
            QStringList parts = splitSpoolLine(line);
            parts[0] = parts[0].toUpper();
            if (!runs(parts[0]))
                continue;
            execute(parts);
        }
        m_line.clear();
        if (m_schedule.isOpen()) {
            m_schedule.close();
            fail(QStringLiteral("Schedule/Off syntax needed!"));
        }
        if (m_ifDepth > 0)
            fail(QStringLiteral("'END IF' syntax needed!"));
        if (!m_frames.isEmpty())
            fail(QStringLiteral("'LOOP' syntax needed!"));
    } catch (const TemplateStop &) {
        QCoreApplication::processEvents();
        cleanUp();
        m_ui.setWaitCursor(false);
        return TemplateOutcome::Stopped;
    } catch (const TemplateFailure &f) {
        return failed(f.description);
    } catch (const std::exception &e) {
        return failed(dynamic_cast<const DbError *>(&e) ? static_cast<const DbError &>(e).message()
                                                        : QString::fromStdString(e.what()));
    }

    QCoreApplication::processEvents();
    m_templateFile.close();
    m_templateBuffer.close();
    m_report.close();
    m_vars.clear();
    m_ui.setWaitCursor(false);
    TemplateOutcome outcome = TemplateOutcome::Printed;
    if (!m_question.isEmpty() && !m_ui.askYesNo(m_question, false))
        outcome = TemplateOutcome::Declined;
    if (outcome == TemplateOutcome::Printed) {
        m_ui.setWaitCursor(true);
        try {
            if (m_ctx.play)
                m_ctx.play(m_reportPath);
        } catch (...) {
            QFile::remove(m_reportPath);
            QFile::remove(m_schedulePath);
            m_ui.setWaitCursor(false);
            throw;
        }
        m_ui.setWaitCursor(false);
    }
    QFile::remove(m_reportPath);
    QFile::remove(m_schedulePath);
    return outcome;
}

} // namespace

TemplateOutcome RunPrintTemplate(const QString &templatePath, const QString &billText, TemplateRunContext &context)
{
    TemplateRun run(context, billText);
    return run.run(templatePath);
}

QString billTemplateName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("Import.tld");
    case 1: return QStringLiteral("Export.tld");
    case 2: return QStringLiteral("BTrans.tld");
    case 3: return QStringLiteral("DTrans.tld");
    default: return QString();
    }
}

QString billRecordTable(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("入库记录表");
    case 1: return QStringLiteral("出库记录表");
    case 2: return QStringLiteral("调拨记录表");
    case 3: return QStringLiteral("处理记录表");
    default: return QString();
    }
}

} // namespace kv
