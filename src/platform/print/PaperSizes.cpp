#include "platform/print/PaperSizes.h"

namespace kv {

namespace {

// The old print drivers' codes run from 1 to 118; Qt knows the sheet of every one of them but Folio.
constexpr int kLastPaperCode = 118;
constexpr int kPaperFolio = 14;

// The rotated sheets (77, A4 Rotated, is 297 × 210 mm): Qt knows them by their upright paper only.
bool isRotatedCode(int code)
{
    return (code >= 75 && code <= 87) || code == 89 || code == 92 || (code >= 106 && code <= kLastPaperCode);
}

} // namespace

QPageSize pageSizeForCode(int code, const QSizeF &userSize)
{
    if (code == kPaperUser) {
        if (userSize.width() <= 0 || userSize.height() <= 0)
            return QPageSize();
        return QPageSize(userSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    if (code == kPaperFolio)
        return QPageSize(QPageSize::Folio);
    if (code < 1 || code > kLastPaperCode)
        return QPageSize();
    const QPageSize::PageSizeId id = QPageSize::id(code);
    if (id == QPageSize::Custom)
        return QPageSize();
    if (isRotatedCode(code))
        return QPageSize(QPageSize::size(id, QPageSize::Millimeter).transposed(), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageSize(id);
}

int paperCodeFor(const QPageSize &size)
{
    if (!size.isValid() || size.id() == QPageSize::Custom)
        return kPaperUser;
    if (size.id() == QPageSize::Folio)
        return kPaperFolio;
    // A size has one code of its own; a code that only names another's sheet (17, 11 × 17 in, is
    // Tabloid's 3) is not given back.
    const int code = QPageSize::windowsId(size.id());
    return code >= 1 && code <= kLastPaperCode ? code : kPaperUser;
}

QList<int> knownPaperCodes()
{
    QList<int> codes;
    for (int code = 1; code <= kLastPaperCode; ++code)
        if (pageSizeForCode(code).isValid() && paperCodeFor(pageSizeForCode(code)) == code)
            codes.append(code);
    return codes;
}

} // namespace kv
