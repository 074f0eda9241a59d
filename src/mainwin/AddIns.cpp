#include "mainwin/AddIns.h"

#include <QSettings>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <limits>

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

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// "&H" and "&O" numbers: 16-bit when they fit 16 bits, else 32-bit; beyond 32 bits they overflow.
std::optional<double> radixNumber(const QString &digits, int radix)
{
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0 || digit >= radix)
            break;
        value = value * std::uint64_t(radix) + std::uint64_t(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (value <= 0xFFFFull)
        return double(std::int16_t(std::uint16_t(value)));
    return double(std::int32_t(std::uint32_t(value)));
}

// The number a text begins with, read as the old Val read it (blanks anywhere skipped, a sign, a
// decimal point, an exponent, "&H"/"&O"); 0 when it begins with none; nullopt when it overflows.
std::optional<double> leadingNumber(const QString &text)
{
    QString compact;
    for (const QChar c : text)
        if (!isBlank(c))
            compact.append(c);
    if (compact.startsWith(u'&')) {
        const QString rest = compact.mid(1);
        if (rest.startsWith(u'H', Qt::CaseInsensitive))
            return radixNumber(rest.mid(1), 16);
        if (rest.startsWith(u'O', Qt::CaseInsensitive))
            return radixNumber(rest.mid(1), 8);
        return radixNumber(rest, 8);
    }
    QByteArray number;
    qsizetype i = 0;
    const qsizetype n = compact.size();
    if (i < n && (compact[i] == u'+' || compact[i] == u'-')) {
        if (compact[i] == u'-')
            number.append('-');
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = compact[i];
        if (c >= u'0' && c <= u'9') {
            number.append(char(c.unicode()));
            anyDigit = true;
        } else if (c == u'.' && !seenPoint) {
            number.append('.');
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (i < n && (compact[i] == u'e' || compact[i] == u'E' || compact[i] == u'd' || compact[i] == u'D')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < n && (compact[j] == u'+' || compact[j] == u'-'))
            exponent.append(char(compact[j++].unicode()));
        bool anyExponentDigit = false;
        for (; j < n && compact[j] >= u'0' && compact[j] <= u'9'; ++j) {
            exponent.append(char(compact[j].unicode()));
            anyExponentDigit = true;
        }
        if (anyExponentDigit)
            number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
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
    const std::optional<double> number = leadingNumber(lines.at(1));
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
        if (const std::optional<QString> old = storedKeyOf(*store, ClassName); old && *old != ClassName)
            store->remove(*old);
        store->setValue(ClassName, FormatAddInValue(Title, Views, MajorMethod));
        store->endGroup();
        store->sync();
        if (store->status() != QSettings::NoError)
            throw AddInError(kInvalidCall, QStringLiteral("不能写入加载项的登记: %1").arg(store->fileName()));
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
        store->remove(*key);
        store->endGroup();
        store->sync();
        if (store->status() != QSettings::NoError)
            throw AddInError(kInvalidCall, QStringLiteral("不能写入加载项的登记: %1").arg(store->fileName()));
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
