#include "platform/SqlDialect.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <memory>
#include <sqlite3.h>

namespace kv {

namespace {

// Letters, digits and blanks compare under ICU's zh_CN rules exactly as their lower-cased bytes do
// (blank < digits < letters, case ignored), so those texts skip ICU. Punctuation is ordered
// differently by ICU and goes the slow way, keeping one total order for the B-tree indexes.
bool isFastAscii(const unsigned char *s, int n)
{
    for (int i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || c == ' ';
        if (!ok)
            return false;
    }
    return true;
}

int compareFastAscii(const unsigned char *a, int na, const unsigned char *b, int nb)
{
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int compareText(void *arg, int na, const void *a, int nb, const void *b)
{
    const auto *sa = static_cast<const unsigned char *>(a);
    const auto *sb = static_cast<const unsigned char *>(b);
    if (isFastAscii(sa, na) && isFastAscii(sb, nb))
        return compareFastAscii(sa, na, sb, nb);
    auto *collator = static_cast<QCollator *>(arg);
    const QString ta = QString::fromUtf8(static_cast<const char *>(a), na);
    const QString tb = QString::fromUtf8(static_cast<const char *>(b), nb);
    const int r = collator->compare(ta, tb);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QCollator *newCollator()
{
    auto *collator = new QCollator(QLocale(QLocale::Chinese, QLocale::China));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    collator->setNumericMode(false);
    collator->setIgnorePunctuation(false);
    return collator;
}

void destroyCollator(void *arg)
{
    delete static_cast<QCollator *>(arg);
}

} // namespace

void registerTextCollation(sqlite3 *db)
{
    // One collator per connection: a connection is used by one thread at a time, a QCollator is not
    // safe to share between threads.
    sqlite3_create_collation_v2(db, "KVTEXT", SQLITE_UTF8, newCollator(), compareText, destroyCollator);
}

int compareStoredText(const QString &a, const QString &b)
{
    // The same steps as compareText on the texts' own characters: letters, digits and blanks alone
    // by their lower-case codes, anything else by the collator.
    const auto fast = [](const QString &t) {
        for (const QChar c : t)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u' '))
                return false;
        return true;
    };
    if (fast(a) && fast(b)) {
        const QByteArray la = a.toLatin1(), lb = b.toLatin1();
        return compareFastAscii(reinterpret_cast<const unsigned char *>(la.constData()), int(la.size()),
                                reinterpret_cast<const unsigned char *>(lb.constData()), int(lb.size()));
    }
    // The same collator per thread as per connection, for the same reason.
    thread_local std::unique_ptr<QCollator> collator(newCollator());
    const int r = collator->compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace kv
