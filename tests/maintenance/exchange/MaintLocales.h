#pragma once
// The program run under a locale whose decimal mark is a comma, as on a desktop set to German (group
// mark ".") or French (group mark a blank): the C library's printf and strtod, and every library that
// uses them, write and read 12,5 there, and QLocale() is that language's. The system's locale is
// taken when it has it; otherwise the locale is compiled once into a folder of the tests' own, where
// the C library finds it through LOCPATH.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>

namespace kv::test {

class CommaDecimalLocale
{
public:
    // name: "de_DE.UTF-8" or "fr_FR.UTF-8".
    explicit CommaDecimalLocale(const QString &name)
        : m_before(std::setlocale(LC_ALL, nullptr)), m_hadLocpath(qEnvironmentVariableIsSet("LOCPATH")),
          m_locpath(qgetenv("LOCPATH")), m_qtBefore(QLocale())
    {
        const QByteArray wanted = name.toLatin1();
        if (!std::setlocale(LC_ALL, wanted.constData())) {
            const QString folder = compiled(name);
            if (!folder.isEmpty()) {
                qputenv("LOCPATH", QFile::encodeName(folder));
                std::setlocale(LC_ALL, wanted.constData());
            }
        }
        const lconv *numbers = std::localeconv();
        m_active = numbers && numbers->decimal_point && numbers->decimal_point[0] == ',';
        QLocale::setDefault(QLocale(name.section(QLatin1Char('.'), 0, 0)));
    }
    ~CommaDecimalLocale()
    {
        std::setlocale(LC_ALL, m_before.constData());
        if (m_hadLocpath)
            qputenv("LOCPATH", m_locpath);
        else
            qunsetenv("LOCPATH");
        QLocale::setDefault(m_qtBefore);
    }
    CommaDecimalLocale(const CommaDecimalLocale &) = delete;
    CommaDecimalLocale &operator=(const CommaDecimalLocale &) = delete;

    // Whether the C library now writes a comma as its decimal mark.
    bool active() const { return m_active; }

private:
    // The folder that holds the compiled locale, or "" when it cannot be made here.
    static QString compiled(const QString &name)
    {
        const QString root = QDir::temp().filePath(QStringLiteral("kv-test-locales"));
        const QString target = root + QLatin1Char('/') + name;
        if (QFileInfo::exists(target + QStringLiteral("/LC_NUMERIC")))
            return root;
        QDir().mkpath(root);
        // Built aside and moved into place whole, so that tests running at once never read half a locale.
        QTemporaryDir work(root + QStringLiteral("/building-XXXXXX"));
        if (!work.isValid())
            return {};
        const QString built = work.filePath(name);
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), name.section(QLatin1Char('.'), 0, 0), QStringLiteral("-f"),
                         QStringLiteral("UTF-8"), built});
        // localedef ends with 1 for warnings while the locale is complete.
        if (!localedef.waitForFinished(300000) || !QFileInfo::exists(built + QStringLiteral("/LC_NUMERIC")))
            return {};
        QDir().rename(built, target);   // another test may have been first: its locale is the same
        return QFileInfo::exists(target + QStringLiteral("/LC_NUMERIC")) ? root : QString();
    }

    QByteArray m_before;
    bool m_hadLocpath;
    QByteArray m_locpath;
    QLocale m_qtBefore;
    bool m_active = false;
};

} // namespace kv::test
