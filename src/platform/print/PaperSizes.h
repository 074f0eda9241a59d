#pragma once
// The paper-size codes of the old printer object, the Windows paper codes 1 to 118 (kept in the
// settings store as "PaperSize" and named by the print templates), and Qt's page sizes. 9 is A4;
// 256 is a size the user gave in millimetres.
#include <QList>
#include <QPageSize>
#include <QSizeF>

namespace kv {

constexpr int kPaperA4 = 9;
constexpr int kPaperUser = 256;

// The page size of a code; an unknown code gives an invalid QPageSize (the caller reports 380).
// kPaperUser gives a custom size of userSize millimetres (portrait, width × height).
QPageSize pageSizeForCode(int code, const QSizeF &userSize = {});
// The code of a page size: its own Windows paper code, kPaperUser for a size that has none.
int paperCodeFor(const QPageSize &size);
// Every code that is a size's own, in ascending order, for the printer setup's choice of paper.
QList<int> knownPaperCodes();

} // namespace kv
