#include "script/SpoolFile.h"

#include "core/FileHelpers.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"

#include <stdexcept>

namespace kv {

namespace {

// The blanks a field is trimmed of: blanks, tabs and line ends around the ";" that a template's
// author lays out with. The ideographic blank (U+3000) is text, not layout: a label or a name set in
// by it ("　　合计") keeps it, where the trim took it off and printed the label a place to the left.
bool isLayoutBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
           || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

QString trimmedField(const QString &field)
{
    qsizetype begin = 0, end = field.size();
    while (begin < end && isLayoutBlank(field[begin]))
        ++begin;
    while (end > begin && isLayoutBlank(field[end - 1]))
        --end;
    return field.mid(begin, end - begin);
}

} // namespace

QStringList splitSpoolLine(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(';'));
    for (QString &f : fields)
        f = trimmedField(f);
    return fields;
}

QString spoolText(const QString &text)
{
    QString field = text;
    return field.replace(QLatin1Char(';'), QChar(0xFF1B));
}

bool SpoolWriter::create(const QString &path)
{
    close();
    m_file.setFileName(path);
    // Unbuffered: a line the disk refuses fails the run that writes it; through a buffer it would be
    // dropped when the file closes and a cut spool played as a whole one.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

void SpoolWriter::writeLine(const QString &line)
{
    // One instruction is one line: a line break inside a value (a remark of several lines, the
    // template's vbCrLf) would cut it and make the rest an instruction of its own, so it prints as
    // a blank.
    QString oneLine = line;
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!writeWhole(m_file, toGb18030(oneLine) + "\r\n"))
        throw std::runtime_error(
            QStringLiteral("文件写入错误: %1\n%2").arg(m_file.fileName(), m_file.errorString()).toStdString());
}

void SpoolWriter::close()
{
    if (m_file.isOpen())
        m_file.close();
}

int AppendPrintFile(SpoolWriter &out, const QString &spoolPath, UserService &ui)
{
    QFile in(spoolPath);
    if (!in.open(QIODevice::ReadOnly)) {
        ui.message(QStringLiteral("文件未找到: ") + spoolPath, MsgIcon::Warning);
        return 0;
    }
    try {
        for (QString line = ReadTextValue(in, QString()); !line.isEmpty(); line = ReadTextValue(in, QString())) {
            if (line != QStringLiteral("EndDoc"))
                out.writeLine(line);
        }
    } catch (const std::exception &e) {
        ui.message(QString::fromStdString(e.what()), MsgIcon::Warning);
        return 0;
    }
    return 1;
}

} // namespace kv
