#pragma once
// The spool files of the bill printer: the template interpreter writes drawing instructions into
// them, one per line ("STRING;10;20;入库单", "LINE;10;30;200;30"), and the player draws them on the
// printer once the whole template has run. Lines are written in GB18030 and ended by CR LF; they are
// read back as template lines are (trimmed, blank lines and "'" comments skipped).
#include <QFile>
#include <QString>
#include <QStringList>

namespace kv {

class UserService;

// The report spool, played at the end of a run, and the spool of the last schedule section.
inline QString reportSpoolName() { return QStringLiteral("Report.tld"); }
inline QString scheduleSpoolName() { return QStringLiteral("Schedule.tld"); }

// An instruction or template line split at every ";", each field trimmed of its blanks, tabs and line
// ends (an ideographic blank is text and stays). There is no quoting.
QStringList splitSpoolLine(const QString &line);
// A printed text as one field of a spool line: a ";" in it (a goods name "螺丝;M6") would end the
// field and shift the rest into the alignment and spacing fields, so it is written as the
// full-width "；".
QString spoolText(const QString &text);
// Fields read beyond the end of a line count as empty.
inline QString spoolField(const QStringList &fields, int index)
{
    return index < fields.size() ? fields.at(index) : QString();
}

// A spool file open for writing; created empty (an older file of that name is replaced).
class SpoolWriter
{
public:
    SpoolWriter() = default;
    ~SpoolWriter() { close(); }
    SpoolWriter(const SpoolWriter &) = delete;
    SpoolWriter &operator=(const SpoolWriter &) = delete;

    // False when the file cannot be created.
    bool create(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    // Raises std::runtime_error when the line cannot be written (a full disk). Line breaks inside
    // the line are written as blanks.
    void writeLine(const QString &line);
    void close();
    QString path() const { return m_file.fileName(); }

private:
    QFile m_file;
};

// Copies the instruction lines of the spool at spoolPath into out, leaving out a line that reads
// exactly "EndDoc" so that the copied part does not end the document early. 1 when done; 0 after a
// failure, which is shown with the warning icon (lines written before it stay).
int AppendPrintFile(SpoolWriter &out, const QString &spoolPath, UserService &ui);

} // namespace kv
