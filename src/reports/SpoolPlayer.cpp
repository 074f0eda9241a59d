#include "reports/SpoolPlayer.h"

#include "core/FileHelpers.h"
#include "platform/UserService.h"
#include "platform/print/PaperSizes.h"
#include "platform/print/PrintDevice.h"
#include "script/EvalExpression.h"
#include "script/SpoolFile.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <stdexcept>

namespace kv {

namespace {

// A failure of one instruction; the player shows it with the line and throws the document away.
struct PlayError : std::runtime_error
{
    explicit PlayError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

QString typeMismatch() { return QStringLiteral("类型不匹配"); }

// The number at the start of the field, 0 when there is none.
double lenient(const QString &field) { return textValue(field); }

// The field as a number; anything else, the empty field included, is a failure.
double strict(const QString &field)
{
    if (!isNumericText(field))
        throw PlayError(typeMismatch());
    QString digits = field.trimmed();
    digits.remove(QLatin1Char(','));
    return textValue(digits);
}

// The nearest whole number, halves to the even neighbour.
double whole(double value) { return std::nearbyint(value); }

int wholeInt(double value)
{
    const double w = whole(value);
    if (!(w >= -2147483648.0 && w <= 2147483647.0))
        throw PlayError(QStringLiteral("溢出"));
    return int(w);
}

// A font switch given as True/False or a number (0 is off).
bool switchValue(const QString &field)
{
    if (field.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (field.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    return strict(field) != 0;
}

constexpr double kMmPerTwip = 25.4 / 1440.0;

// The most lines or boxes one LINE instruction repeats; as many as a template's loop may pass.
constexpr int kMaxLineRepeats = 100000;

class Player
{
public:
    Player(PrintDevice &device, UserService &ui) : m_device(device), m_ui(ui) {}

    // false when the playing stops (a failure or the user quitting).
    bool play(const QStringList &f, const QString &line)
    {
        const QString word = f.at(0).toUpper();
        if (word == QLatin1String("PAPERSIZE"))
            paper(f);
        else if (word == QLatin1String("NEWPAGE")) {
            resume();
            m_device.newPage();
            m_open = true;
        } else if (word == QLatin1String("ENDDOC")) {
            if (m_device.writesFile()) {
                // A file would be replaced by the next document of this run: the document ends
                // at a page break, and the file is written once the whole spool has played.
                m_ended = m_ended || m_open;
            } else {
                m_device.endDoc();
            }
            m_open = false;
        } else if (word == QLatin1String("POSITION")) {
            m_ox = float(lenient(spoolField(f, 1)));
            m_oy = float(lenient(spoolField(f, 2)));
        } else if (word == QLatin1String("DRAWWIDTH"))
            m_device.setLineWidth(wholeInt(strict(spoolField(f, 1))));
        else if (word == QLatin1String("ORIENTATION"))
            m_device.setOrientation(wholeInt(lenient(spoolField(f, 1))));
        else if (word == QLatin1String("FONT"))
            font(f);
        else if (word == QLatin1String("LINE") || word == QLatin1String("LINES"))
            lines(f);
        else if (word == QLatin1String("STRING") || word == QLatin1String("STRINGS"))
            text(f);
        else {
            const QString question = QStringLiteral("Sorry! Ilegal scription detected. Ignore it or quit?\n\n[")
                                     + line + QLatin1Char(']');
            return m_ui.askYesNo(question, false);
        }
        return true;
    }

    void finish()
    {
        const bool drawn = m_open || m_ended;
        m_open = m_ended = false;
        if (drawn)
            m_device.endDoc();
    }

    // Throws away the document being drawn. Documents of this run that ended in a file before it
    // are kept when nothing of the next one has been drawn yet.
    void cancel()
    {
        const bool keep = m_ended && !m_open;
        m_open = m_ended = false;
        if (keep) {
            try {
                m_device.endDoc();
                return;
            } catch (const std::exception &) {
                // The file could not be written: nothing of it is left.
            }
        }
        m_device.abortDoc();
    }

private:
    // Drawing after a document ended in a file goes on a page of its own.
    void resume()
    {
        if (!m_ended)
            return;
        m_device.newPage();
        m_ended = false;
    }

    void paper(const QStringList &f)
    {
        auto field = [&](int i) {
            const QString v = spoolField(f, i);
            return v.isEmpty() ? QStringLiteral("0") : v;
        };
        const double code = lenient(field(1));
        QSizeF mm;
        if (code > 0) {
            const QPageSize size = pageSizeForCode(wholeInt(code));
            if (!size.isValid())
                throw PrintDeviceError(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
            mm = size.size(QPageSize::Millimeter);
        } else {
            mm = QSizeF(wholeInt(lenient(field(2))) * kMmPerTwip, wholeInt(lenient(field(3))) * kMmPerTwip);
        }
        m_device.setPaperSize(mm);
    }

    void font(const QStringList &f)
    {
        PrintFont font = m_device.font();
        if (const QString v = spoolField(f, 1); !v.isEmpty())
            font.name = v;
        if (const QString v = spoolField(f, 2); !v.isEmpty()) {
            const double size = strict(v);
            if (!(size > 0 && size <= 2160))
                throw PrintDeviceError(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
            font.size = size;
        }
        if (const QString v = spoolField(f, 3); !v.isEmpty())
            font.underline = switchValue(v);
        if (const QString v = spoolField(f, 4); !v.isEmpty())
            font.italic = switchValue(v);
        if (const QString v = spoolField(f, 5); !v.isEmpty())
            font.bold = switchValue(v);
        m_device.setFont(font);
    }

    void lines(const QStringList &f)
    {
        auto field = [&](int i, const char *dflt) {
            const QString v = spoolField(f, i);
            return v.isEmpty() ? QString::fromLatin1(dflt) : v;
        };
        const double x1 = strict(spoolField(f, 1)), y1 = strict(spoolField(f, 2));
        const double x2 = strict(spoolField(f, 3)), y2 = strict(spoolField(f, 4));
        const QString kind = field(5, "1");
        const double dx = strict(field(6, "0")), dy = strict(field(7, "0"));
        // A count no sheet could hold (a template made elsewhere, a field that took a wrong value)
        // would keep drawing for hours and fill the memory with lines, and one beyond the precision
        // of a number for ever: it is refused as a template's endless loop is.
        const double last = whole(strict(field(8, "1")) - 1);
        if (!(last < kMaxLineRepeats))
            throw PlayError(QStringLiteral("重复次数太多(超过 %1 次)!").arg(kMaxLineRepeats));
        for (int i = 0; i <= last; ++i) {
            resume();
            const float ax = float(m_ox + x1 + dx * i), ay = float(m_oy + y1 + dy * i);
            const float bx = float(m_ox + x2 + dx * i), by = float(m_oy + y2 + dy * i);
            if (kind == QLatin1String("B")) {
                m_device.drawLine(ax, ay, bx, ay);
                m_device.drawLine(bx, ay, bx, by);
                m_device.drawLine(bx, by, ax, by);
                m_device.drawLine(ax, by, ax, ay);
            } else {
                m_device.drawLine(ax, ay, bx, by);
            }
            m_open = true;
            QCoreApplication::processEvents();
        }
    }

    void text(const QStringList &f)
    {
        const QString text = spoolField(f, 3);
        const QString dxField = spoolField(f, 5), dyField = spoolField(f, 6);
        QString chunkField = spoolField(f, 7);
        if (chunkField.isEmpty())
            chunkField = !dxField.isEmpty() || !dyField.isEmpty() ? QStringLiteral("1")
                                                                  : QString::number(text.size());
        // A chunk of 0 or less could never advance: the text is printed once, whole.
        int chunk = wholeInt(lenient(chunkField));
        if (chunk <= 0)
            chunk = qMax<qsizetype>(1, text.size());
        double x = lenient(spoolField(f, 1)), y = lenient(spoolField(f, 2));
        const double align = lenient(spoolField(f, 4));
        const double dx = lenient(dxField), dy = lenient(dyField);
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype end = pieceEnd(text, i, chunk);
            const QString piece = text.mid(i, end - i);
            i = end;
            const double w = m_device.textWidth(piece);
            if (align == 0)
                place(x, y);
            else if (align == 1)
                place(x - w, y);
            else if (align == 2)
                place(x - w / 2, y);
            resume();
            m_device.drawText(m_cx, m_cy, piece);
            m_open = true;
            // The line end after the piece: back to the left edge, one text line down.
            m_cy += m_device.textHeight(piece);
            m_cx = 0;
            x += dx;
            y += dy;
            QCoreApplication::processEvents();
        }
    }

    // Where the piece of `chunk` characters that begins at `from` ends. A character beyond the basic
    // plane is two units of the text and one character of the piece: a name printed upright, one
    // character a line, printed each half of it apart as a broken character.
    static qsizetype pieceEnd(const QString &text, qsizetype from, int chunk)
    {
        qsizetype end = from;
        for (int n = 0; n < chunk && end < text.size(); ++n)
            end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
        return end;
    }

    void place(double x, double y)
    {
        m_cx = x + m_ox;
        m_cy = y + m_oy;
    }

    PrintDevice &m_device;
    UserService &m_ui;
    float m_ox = 0, m_oy = 0;
    double m_cx = 0, m_cy = 0;   // the current position
    bool m_open = false;         // something was drawn since the document began
    bool m_ended = false;        // a document ended in a file that is not written yet
};

} // namespace

void PlayPrintFile(QString &path, PrintDevice &device, UserService &ui)
{
    path = path.trimmed();
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return;
    QString line;
    Player player(device, ui);
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw PlayError(QStringLiteral("路径/文件访问错误: ") + path);
        device.setLineWidth(1);
        for (line = ReadTextValue(file, QString()); !line.isEmpty(); line = ReadTextValue(file, QString())) {
            if (!player.play(splitSpoolLine(line), line)) {
                file.close();
                player.cancel();
                return;
            }
        }
        line.clear();
        player.finish();
    } catch (const std::exception &e) {
        const QString what = dynamic_cast<const PrintDeviceError *>(&e)
                                 ? static_cast<const PrintDeviceError &>(e).message()
                                 : QString::fromStdString(e.what());
        ui.message(what + QStringLiteral("\nScription:[") + line + QLatin1Char(']'), MsgIcon::Warning);
        file.close();
        player.cancel();
    }
}

} // namespace kv
