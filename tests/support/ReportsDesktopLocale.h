#pragma once
// A desktop whose language writes numbers with a decimal comma, for the time of one scope: the C
// library's locale (which the toolkit takes from LANG when the program starts, and printf, strtod
// and their kin follow) and the toolkit's default locale both become that language. A machine that
// lacks the language's locale data gets it built into a private folder with localedef, as the
// system's own locale generator would; where that cannot be done either, ok() is false and the
// test that needs it is skipped.
#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <memory>
#include <string>

namespace kv::test {

class ReportsDesktopLocale
{
public:
    // name: the C library's locale, such as "de_DE.UTF-8"; language: the toolkit's.
    ReportsDesktopLocale(const char *name, QLocale::Language language, QLocale::Country country)
        : m_savedQt(QLocale()), m_hadLocPath(qEnvironmentVariableIsSet("LOCPATH")), m_oldLocPath(qgetenv("LOCPATH"))
    {
        const char *current = std::setlocale(LC_ALL, nullptr);
        m_savedC = current ? current : "C";
        if (!std::setlocale(LC_ALL, name))
            build(name);
        const std::lconv *conventions = std::localeconv();
        m_ok = conventions && conventions->decimal_point && conventions->decimal_point[0] == ',';
        QLocale::setDefault(QLocale(language, country));
    }
    ~ReportsDesktopLocale()
    {
        std::setlocale(LC_ALL, m_savedC.c_str());
        if (m_hadLocPath)
            qputenv("LOCPATH", m_oldLocPath);
        else
            qunsetenv("LOCPATH");
        QLocale::setDefault(m_savedQt);
    }
    ReportsDesktopLocale(const ReportsDesktopLocale &) = delete;
    ReportsDesktopLocale &operator=(const ReportsDesktopLocale &) = delete;

    bool ok() const { return m_ok; }

private:
    void build(const char *name)
    {
        const QString full = QString::fromLatin1(name);
        const QString source = full.section(QLatin1Char('.'), 0, 0);
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid())
            return;
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), source, QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                      m_folder->filePath(full)});
        if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit)
            return;
        qputenv("LOCPATH", QFile::encodeName(m_folder->path()));
        std::setlocale(LC_ALL, name);
    }

    QLocale m_savedQt;
    std::string m_savedC;
    bool m_hadLocPath;
    QByteArray m_oldLocPath;
    std::unique_ptr<QTemporaryDir> m_folder;
    bool m_ok = false;
};

} // namespace kv::test
