#pragma once
// The best width of a grid column from the data it shows, so that most values fit without giving a
// few long values the whole width. Lengths in twips.
#include <QList>

namespace kv {

// The content width of a text column from the measured width of every value (a Null measured as
// the empty text): the average (the sum divided by the number of rows, remainder dropped, plus 1)
// plus 0.6 of the distance from the average to the widest, rounded half to even. 0 for no rows.
int TextContentWidth(const QList<int> &valueWidths);

// The column width for a content width and the width of its title ("[" field "]"): a content
// narrower than the title less 180 becomes the title less 120, then at least 360; plus 100.
int BestColumnWidth(int contentWidth, int titleWidth);

} // namespace kv
