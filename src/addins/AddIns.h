#pragma once
// The registered add-ins: the per-user list under application "ZELMSTOCK", section "AddIns", one
// value per add-in class (title, views mask and method name, one a line), and the classes through
// which the program and other programs read, register and unregister them. This header is also
// installed with the add-in library (libkv_addinapi) so that installers of add-ins can use it; it
// needs nothing but Qt Core.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>

#if defined(KV_ADDINAPI_LIBRARY)
#define KV_ADDINAPI Q_DECL_EXPORT
#else
#define KV_ADDINAPI Q_DECL_IMPORT
#endif

namespace kv {

// The views an add-in is offered in; an AddInViewMask adds up any of them.
enum eAddInViews : qint32 {
    aivIn = 1,        // record view: stock-in records
    aivOut = 2,       // record view: stock-out records
    aivMove = 4,      // record view: transfer records
    aivDump = 8,      // record view: processing records
    aivGain = 16,     // record view: the profit view
    aivCompact = 32,  // the record view is summarised (only in what an add-in receives)
    aivStock = 64,    // stock view: stock quantities
    aivSeries = 128,  // stock view: stock layers
    aivDetail = 256,  // stock view: the current stock-check records
    aivCompare = 512, // stock view: the stock-check differences
};
using AddInViewMask = qint32;

enum eSumModes : qint32 { smSumOnly = 0, smNoSumOnly = 1, smBoth = 2 };

// A failure of the add-in list, as the automation client saw it: the old run time's error number
// and its description.
class KV_ADDINAPI AddInError : public std::runtime_error
{
public:
    AddInError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Where the list lives: application "ZELMSTOCK", section "AddIns" of the per-user settings store.
KV_ADDINAPI QString AddInsApplication();
KV_ADDINAPI QString AddInsSection();

// One registry value read back. nullopt when the value is skipped: fewer than three lines, or a
// second line whose number does not fit a 32-bit integer. Lines after the third are ignored; a
// second line that begins with no number gives views 0.
struct AddInRegistryValue
{
    QString title;
    AddInViewMask views = 0;
    QString majorMethod;
};
KV_ADDINAPI std::optional<AddInRegistryValue> ParseAddInValue(const QString &data);
// The value data written for an add-in: title, CR LF, the decimal views, CR LF, method name.
KV_ADDINAPI QString FormatAddInValue(const QString &title, AddInViewMask views, const QString &majorMethod);

class Add_Ins;

// One registered add-in. Only Add_Ins sets its class name, title, views and method; Sum is kept
// with the entry and used by nobody.
class KV_ADDINAPI Add_In
{
public:
    QString ClassName() const { return m_className; }
    QString Title() const { return m_title; }
    AddInViewMask Views() const { return m_views; }
    QString MajorMethod() const { return m_majorMethod; }
    eSumModes Sum() const { return m_sum; }
    void setSum(eSumModes sum) { m_sum = sum; }

private:
    friend class Add_Ins;
    QString m_className;
    QString m_title;
    AddInViewMask m_views = 0;
    QString m_majorMethod;
    eSumModes m_sum = smSumOnly;
};

// The list of registered add-ins, loaded from the settings store when it is created. Positions count
// from 1. Entries are shared: an entry a caller holds stays valid when the list reloads or drops it.
class KV_ADDINAPI Add_Ins
{
public:
    // Reads the registered add-ins; values that cannot be read are skipped.
    Add_Ins();
    ~Add_Ins();
    Add_Ins(const Add_Ins &) = delete;
    Add_Ins &operator=(const Add_Ins &) = delete;

    // Registers an add-in: reloads the list from the store, appends the new entry keyed by its class
    // name and writes its value (replacing the stored value of the same class, compared without case).
    // An entry of that class read back by the reload stays listed, without key, until the next reload.
    // Raises AddInError (5) for an empty class name, one holding "/", "\" or a line break, and for a
    // title or method name holding CR or LF; nothing is written then.
    std::shared_ptr<Add_In> Add(const QString &ClassName, const QString &Title, AddInViewMask Views,
                                const QString &MajorMethod);
    // By position 1..Count (else AddInError 9) or, for a text, by the key that Add gave (compared
    // without case; else AddInError 5). Entries loaded from the store carry no key.
    std::shared_ptr<Add_In> Item(int position) const;
    std::shared_ptr<Add_In> Item(const QString &key) const;
    // A number selects by position, a text by key.
    std::shared_ptr<Add_In> Item(const QVariant &vntIndexKey) const;
    qint32 Count() const;
    // Unregisters the selected entry: deletes its value from the store, then drops it from the list.
    // Raises AddInError as Item does, and AddInError (5) when the stored value is already gone (the
    // entry then stays in the list).
    void Remove(const QVariant &vntIndexKey);
    // The entries in list order.
    QList<std::shared_ptr<Add_In>> NewEnum() const;
    // Removes every entry through Remove, from the last to the first.
    void Clear();

private:
    struct Entry
    {
        std::shared_ptr<Add_In> addIn;
        QString key;
    };
    void load();
    int positionOf(const QVariant &vntIndexKey) const;

    QList<Entry> m_entries;
};

// The context holder published for add-in writers: the names and types of the context properties
// an add-in object receives (it receives Number, a text, as well). Each property keeps what was
// written last.
class KV_ADDINAPI AddInModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 AppView READ AppView WRITE setAppView)
    Q_PROPERTY(QString StaticFilter READ StaticFilter WRITE setStaticFilter)
    Q_PROPERTY(QString DynamicFilter READ DynamicFilter WRITE setDynamicFilter)
    Q_PROPERTY(qint32 AppSum READ AppSum WRITE setAppSum)
    Q_PROPERTY(qint32 TimeStep READ TimeStep WRITE setTimeStep)
    Q_PROPERTY(QDateTime EndDate READ EndDate WRITE setEndDate)
    Q_PROPERTY(QDateTime StartDate READ StartDate WRITE setStartDate)
    Q_PROPERTY(QString DataFile READ DataFile WRITE setDataFile)

public:
    explicit AddInModel(QObject *parent = nullptr);
    ~AddInModel() override;

    qint32 AppView() const { return m_appView; }
    void setAppView(qint32 v) { m_appView = v; }
    QString StaticFilter() const { return m_staticFilter; }
    void setStaticFilter(const QString &v) { m_staticFilter = v; }
    QString DynamicFilter() const { return m_dynamicFilter; }
    void setDynamicFilter(const QString &v) { m_dynamicFilter = v; }
    qint32 AppSum() const { return m_appSum; }
    void setAppSum(qint32 v) { m_appSum = v; }
    qint32 TimeStep() const { return m_timeStep; }
    void setTimeStep(qint32 v) { m_timeStep = v; }
    QDateTime EndDate() const { return m_endDate; }
    void setEndDate(const QDateTime &v) { m_endDate = v; }
    QDateTime StartDate() const { return m_startDate; }
    void setStartDate(const QDateTime &v) { m_startDate = v; }
    QString DataFile() const { return m_dataFile; }
    void setDataFile(const QString &v) { m_dataFile = v; }

private:
    qint32 m_appView = 0;
    QString m_staticFilter;
    QString m_dynamicFilter;
    qint32 m_appSum = smSumOnly;
    qint32 m_timeStep = 0;
    QDateTime m_endDate;
    QDateTime m_startDate;
    QString m_dataFile;
};

} // namespace kv
