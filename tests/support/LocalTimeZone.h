#pragma once
// Runs a test under another local time zone, as a user's machine may be set up: sets TZ for the
// lifetime of the object and puts back what was there before.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace kv::test {

class LocalTimeZone
{
public:
    explicit LocalTimeZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone &) = delete;
    LocalTimeZone &operator=(const LocalTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace kv::test
