#pragma once
// The paper-size codes of the old printer object (kept in the settings store as "PaperSize") and
// Qt's page sizes. 9 is A4; 256 is a size the user gave in millimetres.
#include <QList>
#include <QPageSize>
#include <QSizeF>

namespace kv {

constexpr int kPaperA4 = 9;
constexpr int kPaperUser = 256;

// The page size of a code; an unknown code gives an invalid QPageSize (the caller reports 380).
// kPaperUser gives a custom size of userSize millimetres (portrait, width × height).
QPageSize pageSizeForCode(int code, const QSizeF &userSize = {});
// The code of a page size: its entry in the table, kPaperUser for any other size.
int paperCodeFor(const QPageSize &size);
// Every code of the table, in ascending order, for the printer setup's choice of paper.
QList<int> knownPaperCodes();

} // namespace kv
