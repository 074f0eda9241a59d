/*
 * Picks the font family a report prints with and builds the QFont for it. printerFont asks
 * installedFace for the family, which keeps the requested face when it is installed and covers
 * Simplified Chinese, and otherwise takes what firstCjkFamily finds. Answers are cached for the
 * life of the process, so fonts installed later do not change a name already looked up.
 */
#include "platform/print/PrintFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QStringList>

namespace kv {

namespace {

QString firstCjkFamily()
{
    static const QStringList preferred = {
        QStringLiteral("WenQuanYi Zen Hei"),  QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC"),   QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("AR PL UMing CN"),     QStringLiteral("Droid Sans Fallback"),
    };
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : preferred)
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    // Without a preferred family, the first one listed for Simplified Chinese serves; an empty
    // result is left for the caller to handle.
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return chinese.isEmpty() ? QString() : chinese.first();
}

} // namespace

QString installedFace(const QString &face)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(face);
    if (it != cache.constEnd())
        return *it;

    QString family;
    // Being installed is not enough: a Latin-only face is replaced too.
    if (!face.isEmpty() && QFontDatabase::families().contains(face, Qt::CaseInsensitive)
        && QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese))
        family = face;
    else
        family = firstCjkFamily();
    if (family.isEmpty())
        family = face;   // no CJK face at all: let fontconfig choose
    cache.insert(face, family);
    return family;
}

QFont printerFont(const QString &face, double pointSize, bool bold)
{
    QFont font(installedFace(face));
    // Qt takes only point sizes above zero, so 0 or -3 becomes 12.
    font.setPointSizeF(pointSize > 0 ? pointSize : 12);
    font.setBold(bold);
    // Reports are laid out by measured widths; hinting would change them between measuring and
    // printing on devices of another resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace kv
