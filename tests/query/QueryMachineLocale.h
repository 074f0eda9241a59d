#pragma once
// Runs part of a test as the program runs on a desktop set up for another language: the C library's
// numbers (LC_ALL, which the application object takes from LANG at start-up) and Qt's default locale
// are both switched, and both put back afterwards. A machine without the locale installed gets it
// made from the system's locale sources into a private folder (LOCPATH); where even that cannot be
// done, active() is false and the caller skips.
#include <QByteArray>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

#include <clocale>
#include <map>
#include <memory>
#include <string>

namespace kv::test {

class QueryMachineLocale
{
public:
    // name as LANG gives it ("de_DE.UTF-8"); qt the matching Qt locale.
    QueryMachineLocale(const char *name, const QLocale &qt)
        : m_qtBefore(QLocale()), m_hadPath(qEnvironmentVariableIsSet("LOCPATH")), m_pathBefore(qgetenv("LOCPATH"))
    {
        if (!madePaths().isEmpty())
            qputenv("LOCPATH", madePaths());
        const char *before = std::setlocale(LC_ALL, nullptr);
        m_before = before ? before : "C";
        m_active = std::setlocale(LC_ALL, name) != nullptr || (made(name) && std::setlocale(LC_ALL, name) != nullptr);
        if (!m_active) {
            std::setlocale(LC_ALL, m_before.c_str());
            return;
        }
        QLocale::setDefault(qt);
    }
    ~QueryMachineLocale()
    {
        // The machine's locales are found where they were before: the one the run started with, and
        // those of the programs the rest of the run starts.
        if (m_hadPath)
            qputenv("LOCPATH", m_pathBefore);
        else
            qunsetenv("LOCPATH");
        std::setlocale(LC_ALL, m_before.c_str());
        QLocale::setDefault(m_qtBefore);
    }
    QueryMachineLocale(const QueryMachineLocale &) = delete;
    QueryMachineLocale &operator=(const QueryMachineLocale &) = delete;

    bool active() const { return m_active; }

private:
    // Makes the locale from /usr/share/i18n into a folder of this test run and adds the folder to
    // LOCPATH. Each locale has a folder of its own: the C library remembers a locale it did not find
    // in a folder, and would not look there again once it is made.
    static bool made(const char *name)
    {
        static QTemporaryDir folder;
        static std::map<std::string, bool> done;
        if (!folder.isValid())
            return false;
        const auto known = done.find(name);
        if (known != done.end())
            return known->second;
        const QString full = QString::fromLatin1(name);
        const QString language = full.section(QLatin1Char('.'), 0, 0);
        const QString charmap = full.section(QLatin1Char('.'), 1);
        const QString own = folder.filePath(language);
        QDir().mkpath(own);
        const QString target = own + QLatin1Char('/') + full;
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), language, QStringLiteral("-f"), charmap.isEmpty() ? QStringLiteral("UTF-8") : charmap,
                           target});
        const bool ok = QDir(target).exists();
        if (ok) {
            QByteArray &paths = madePaths();
            paths += (paths.isEmpty() ? QByteArray() : QByteArray(":")) + QFile::encodeName(own);
            qputenv("LOCPATH", paths);
        }
        done[name] = ok;
        return ok;
    }

    // The folders of the locales made so far, as LOCPATH lists them.
    static QByteArray &madePaths()
    {
        static QByteArray paths;
        return paths;
    }

    QLocale m_qtBefore;
    bool m_hadPath;
    QByteArray m_pathBefore;
    std::string m_before;
    bool m_active = false;
};

} // namespace kv::test
