// A sample add-in for the tests: its objects note every property written, every method called and
// their own release in the application's "kvAddInLog" property, where the test reads them.
#include <stockkeeper/AddInInterface.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <stdexcept>

namespace {

// Appends one line to the log. An application without the property yet gives an empty list, so the
// first note starts the log. The application object must exist, which holds for every caller here,
// the destructor included.
void note(const QString &line)
{
    QStringList log = qApp->property("kvAddInLog").toStringList();
    log.append(line);
    // toStringList() handed out a copy, so the longer list has to be stored back or the new line
    // would be lost.
    qApp->setProperty("kvAddInLog", log);
}

// An invalid date gets a visible mark, so a setter called with no date logs "StartDate=(none)"
// rather than an empty value; midnight on 5 March 2024 in local time logs
// "StartDate=2024-03-05T00:00:00".
QString dateText(const QDateTime &d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); }

// The seven context properties every sample object has.
class SampleBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString DataFile READ DataFile WRITE setDataFile)
    Q_PROPERTY(QDateTime StartDate READ StartDate WRITE setStartDate)
    Q_PROPERTY(QDateTime EndDate READ EndDate WRITE setEndDate)
    Q_PROPERTY(qint32 TimeStep READ TimeStep WRITE setTimeStep)
    Q_PROPERTY(qint32 AppSum READ AppSum WRITE setAppSum)
    Q_PROPERTY(QString DynamicFilter READ DynamicFilter WRITE setDynamicFilter)
    Q_PROPERTY(QString StaticFilter READ StaticFilter WRITE setStaticFilter)

public:
    // Runs after the derived part is destroyed, so "released" is the last line an object writes.
    ~SampleBase() override { note(QStringLiteral("released")); }

    QString DataFile() const { return m_dataFile; }
    // Like the other setters, it stores and notes without comparing with the old value: writing
    // the same value twice gives two lines, and the log keeps the order of the writes.
    void setDataFile(const QString &v) { m_dataFile = v; note(QStringLiteral("DataFile=") + v); }
    QDateTime StartDate() const { return m_start; }
    void setStartDate(const QDateTime &v) { m_start = v; note(QStringLiteral("StartDate=") + dateText(v)); }
    QDateTime EndDate() const { return m_end; }
    void setEndDate(const QDateTime &v) { m_end = v; note(QStringLiteral("EndDate=") + dateText(v)); }
    qint32 TimeStep() const { return m_timeStep; }
    void setTimeStep(qint32 v) { m_timeStep = v; note(QStringLiteral("TimeStep=%1").arg(v)); }
    qint32 AppSum() const { return m_appSum; }
    void setAppSum(qint32 v) { m_appSum = v; note(QStringLiteral("AppSum=%1").arg(v)); }
    QString DynamicFilter() const { return m_dynamicFilter; }
    void setDynamicFilter(const QString &v) { m_dynamicFilter = v; note(QStringLiteral("DynamicFilter=") + v); }
    QString StaticFilter() const { return m_staticFilter; }
    void setStaticFilter(const QString &v) { m_staticFilter = v; note(QStringLiteral("StaticFilter=") + v); }

    // Shows the context it received (in the log, so a test run opens no window).
    Q_INVOKABLE void Show() { note(QStringLiteral("call:Show")); }

private:
    QString m_dataFile;
    QDateTime m_start;
    QDateTime m_end;
    // Zero both before any write and after a write of 0; only the log line "TimeStep=0" tells the
    // two apart.
    qint32 m_timeStep = 0;
    qint32 m_appSum = 0;
    QString m_dynamicFilter;
    QString m_staticFilter;
};

// Takes all nine properties.
class ShowContext : public SampleBase
{
    Q_OBJECT
    Q_PROPERTY(QString Number READ Number WRITE setNumber)
    Q_PROPERTY(qint32 AppView READ AppView WRITE setAppView)

public:
    QString Number() const { return m_number; }
    void setNumber(const QString &v) { m_number = v; note(QStringLiteral("Number=") + v); }
    qint32 AppView() const { return m_appView; }
    void setAppView(qint32 v) { m_appView = v; note(QStringLiteral("AppView=%1").arg(v)); }
    // A method that answers something: the host ignores the result.
    Q_INVOKABLE QString Summary() const
    {
        // A const method can note because the log belongs to the application, not to this object.
        // With DataFile "a.db" and Number "7" the result is "a.db|7".
        note(QStringLiteral("call:Summary"));
        return DataFile() + QLatin1Char('|') + m_number;
    }

private:
    QString m_number;
    qint32 m_appView = 0;
};

// Lacks Number.
class NoNumber : public SampleBase
{
    Q_OBJECT
    Q_PROPERTY(qint32 AppView READ AppView WRITE setAppView)

public:
    qint32 AppView() const { return m_appView; }
    // With no Number declared in this class, QObject::setProperty for that name returns false and
    // only makes a dynamic property, so no "Number=" line appears.
    void setAppView(qint32 v) { m_appView = v; note(QStringLiteral("AppView=%1").arg(v)); }

private:
    qint32 m_appView = 0;
};

// Has AppView, but of a type no number converts to.
class Refuses : public SampleBase
{
    Q_OBJECT
    Q_PROPERTY(QString Number READ Number WRITE setNumber)
    Q_PROPERTY(QObject *AppView READ AppView WRITE setAppView)

public:
    QString Number() const { return m_number; }
    void setNumber(const QString &v) { m_number = v; note(QStringLiteral("Number=") + v); }
    QObject *AppView() const { return nullptr; }
    // The pointer is dropped, not kept. A number written through the property system fails in
    // conversion before reaching this setter, so "AppView=(object)" is not logged for it.
    void setAppView(QObject *) { note(QStringLiteral("AppView=(object)")); }

private:
    QString m_number;
};

// Its method raises an error.
class Throws : public ShowContext
{
    Q_OBJECT

public:
    Q_INVOKABLE void Fail()
    {
        // Noted before the throw, so the log shows the method was entered although it never
        // returns normally.
        note(QStringLiteral("call:Fail"));
        throw std::runtime_error("样例加载项: 无法读取数据");
    }
};

// The plugin's root object: Q_INTERFACES lets qobject_cast find kv::AddInFactory on it, and moc
// needs QObject to stay the first base.
class SampleAddInFactory : public QObject, public kv::AddInFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KV_ADDIN_FACTORY_IID FILE "SampleAddIn.json")
    Q_INTERFACES(kv::AddInFactory)

public:
    // Each call makes a new object without a parent and keeps no pointer to it, so the caller must
    // delete it.
    QObject *createAddIn(const QString &className) override
    {
        // Noted before the name is matched, so a request for an unknown class is logged too.
        note(QStringLiteral("create:") + className);
        if (className == QLatin1String("KvSample.ShowContext"))
            return new ShowContext;
        if (className == QLatin1String("KvSample.NoNumber"))
            return new NoNumber;
        if (className == QLatin1String("KvSample.Refuses"))
            return new Refuses;
        if (className == QLatin1String("KvSample.Throws"))
            return new Throws;
        // The comparisons are exact, letter case included: "kvsample.throws" ends here with null.
        return nullptr;
    }
};

} // namespace

#include "SampleAddIn.moc"
