#include "addins/AddIns.h"

#include "platform/TextUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cmath>
#include <limits>
#include <utility>

namespace kv {

namespace {

// The add-in list is shared with other programs (installers of add-ins), so its file must not depend
// on the organisation name of whichever program opens it.
const QString kOrganisation = QStringLiteral("StockKeeper");
const QString kLineBreak = QStringLiteral("\r\n");

constexpr int kInvalidCall = 5;
constexpr int kOutOfRange = 9;

QString invalidCallText() { return QStringLiteral("无效的过程调用或参数"); }
QString outOfRangeText() { return QStringLiteral("下标越界"); }

std::unique_ptr<QSettings> openStore()
{
    auto store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation,
                                             AddInsApplication());
    // Another program may have changed the file since this process last read it.
    store->sync();
    store->beginGroup(AddInsSection());
    return store;
}

QString storedText(const QVariant &v)
{
    // A value written by hand with unquoted commas reads back as a list.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// The stored name of a class, compared without case as the old registry compared value names.
std::optional<QString> storedKeyOf(const QSettings &store, const QString &className)
{
    const QStringList keys = store.childKeys();
    if (keys.contains(className))
        return className;
    for (const QString &key : keys)
        if (key.compare(className, Qt::CaseInsensitive) == 0)
            return key;
    return std::nullopt;
}

// A key of the section and its value before a change; an invalid value: the key was absent.
using KeptValue = std::pair<QString, QVariant>;

KeptValue keptValue(const QSettings &store, const QString &key)
{
    return {key, store.contains(key) ? store.value(key) : QVariant()};
}

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the changes made to the open section. QSettings keeps a change that the file refused
// pending in the process and writes it with the next write of the same file that succeeds, so a
// registration reported as refused would still be made (or an unregistered add-in deleted) later:
// the changed keys are put back as they were before the refusal is reported.
// A list that another tool wrote (a byte-order mark, a line QSettings cannot parse) leaves the
// store's status at FormatError from the reading, and QSettings then records no later failure:
// such a write is judged by the file itself, which a written change replaces and a refused one
// leaves as it was.
void writeOrUndo(QSettings &store, const QList<KeptValue> &before)
{
    bool changes = false;
    for (const KeptValue &kept : before)
        changes = changes
                  || (store.contains(kept.first) ? store.value(kept.first) != kept.second : kept.second.isValid());
    const QByteArray old = fileBytes(store.fileName());
    store.sync();
    const QSettings::Status status = store.status();
    if (status == QSettings::NoError)
        return;
    if (status == QSettings::FormatError
        && (!changes || (QFileInfo(store.fileName()).isFile() && fileBytes(store.fileName()) != old)))
        return;
    for (auto it = before.crbegin(); it != before.crend(); ++it) {
        if (it->second.isValid())
            store.setValue(it->first, it->second);
        else
            store.remove(it->first);
    }
    throw AddInError(kInvalidCall, QStringLiteral("不能写入加载项的登记: %1").arg(store.fileName()));
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

AddInError::AddInError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

QString AddInsApplication() { return QStringLiteral("ZELMSTOCK"); }
QString AddInsSection() { return QStringLiteral("AddIns"); }

std::optional<AddInRegistryValue> ParseAddInValue(const QString &data)
{
    const QStringList lines = data.split(kLineBreak);
    if (lines.size() < 3)
        return std::nullopt;
    const std::optional<double> number = leadingNumberChecked(lines.at(1));
    if (!number)
        return std::nullopt;
    // Whole numbers as the old conversion made them: halves to the even neighbour.
    const double whole = std::nearbyint(*number);
    if (whole < double(std::numeric_limits<qint32>::min()) || whole > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    AddInRegistryValue value;
    value.title = lines.at(0);
    value.views = qint32(whole);
    value.majorMethod = lines.at(2);
    return value;
}

QString FormatAddInValue(const QString &title, AddInViewMask views, const QString &majorMethod)
{
    return title + kLineBreak + QString::number(views) + kLineBreak + majorMethod;
}

Add_Ins::Add_Ins() { load(); }

Add_Ins::~Add_Ins() = default;

void Add_Ins::load()
{
    QList<Entry> entries;
    const auto store = openStore();
    for (const QString &className : store->childKeys()) {
        const std::optional<AddInRegistryValue> value = ParseAddInValue(storedText(store->value(className)));
        if (!value)
            continue;
        auto addIn = std::make_shared<Add_In>();
        addIn->m_className = className;
        addIn->m_title = value->title;
        addIn->m_views = value->views;
        addIn->m_majorMethod = value->majorMethod;
        entries.append({addIn, QString()});
    }
    m_entries = entries;
}

std::shared_ptr<Add_In> Add_Ins::Add(const QString &ClassName, const QString &Title, AddInViewMask Views,
                                     const QString &MajorMethod)
{
    // The class name is the value's name: a "/" or "\" would make it a sub-section of the store.
    if (ClassName.trimmed().isEmpty() || ClassName.contains(QLatin1Char('/'))
        || ClassName.contains(QLatin1Char('\\')) || holdsLineBreak(ClassName))
        throw AddInError(kInvalidCall, QStringLiteral("加载项的类名不能为空,也不能含有 /、\\ 或换行符。"));
    // Nothing escapes a line break inside the stored value: it would split the entry when read back.
    if (holdsLineBreak(Title) || holdsLineBreak(MajorMethod))
        throw AddInError(kInvalidCall, QStringLiteral("加载项的标题和方法名不能含有回车或换行符。"));

    // The list becomes what the store holds before this registration; an entry of the same class
    // read from there stays listed (without key) beside the new, keyed one until the next reload.
    load();

    {
        const auto store = openStore();
        QList<KeptValue> before;
        if (const std::optional<QString> old = storedKeyOf(*store, ClassName); old && *old != ClassName) {
            before.append(keptValue(*store, *old));
            store->remove(*old);
        }
        before.append(keptValue(*store, ClassName));
        store->setValue(ClassName, FormatAddInValue(Title, Views, MajorMethod));
        writeOrUndo(*store, before);
    }

    auto addIn = std::make_shared<Add_In>();
    addIn->m_className = ClassName;
    addIn->m_title = Title;
    addIn->m_views = Views;
    addIn->m_majorMethod = MajorMethod;
    m_entries.append({addIn, ClassName});
    return addIn;
}

int Add_Ins::positionOf(const QVariant &vntIndexKey) const
{
    const int type = vntIndexKey.userType();
    if (type == QMetaType::QString) {
        const QString key = vntIndexKey.toString();
        for (int i = 0; i < m_entries.size(); ++i)
            if (!m_entries.at(i).key.isEmpty() && m_entries.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        throw AddInError(kInvalidCall, invalidCallText());
    }
    bool ok = false;
    const double number = vntIndexKey.toDouble(&ok);
    if (!ok)
        throw AddInError(kInvalidCall, invalidCallText());
    const double position = std::nearbyint(number);
    if (position < 1 || position > double(m_entries.size()))
        throw AddInError(kOutOfRange, outOfRangeText());
    return int(position) - 1;
}

std::shared_ptr<Add_In> Add_Ins::Item(int position) const { return Item(QVariant(position)); }

std::shared_ptr<Add_In> Add_Ins::Item(const QString &key) const { return Item(QVariant(key)); }

std::shared_ptr<Add_In> Add_Ins::Item(const QVariant &vntIndexKey) const
{
    return m_entries.at(positionOf(vntIndexKey)).addIn;
}

qint32 Add_Ins::Count() const { return qint32(m_entries.size()); }

void Add_Ins::Remove(const QVariant &vntIndexKey)
{
    const int position = positionOf(vntIndexKey);
    const QString className = m_entries.at(position).addIn->ClassName();
    {
        const auto store = openStore();
        const std::optional<QString> key = storedKeyOf(*store, className);
        if (!key)
            throw AddInError(kInvalidCall, invalidCallText());
        const QList<KeptValue> before{keptValue(*store, *key)};
        store->remove(*key);
        writeOrUndo(*store, before);
    }
    m_entries.removeAt(position);
}

QList<std::shared_ptr<Add_In>> Add_Ins::NewEnum() const
{
    QList<std::shared_ptr<Add_In>> list;
    list.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        list.append(e.addIn);
    return list;
}

void Add_Ins::Clear()
{
    for (int position = Count(); position >= 1; --position)
        Remove(position);
}

AddInModel::AddInModel(QObject *parent) : QObject(parent) {}

AddInModel::~AddInModel() = default;

} // namespace kv
