#pragma once
// Text reports and logs set a heading between two rules as wide as the heading looks on screen.
#include <QString>

class QIODevice;

namespace kv {

// How wide a text shows in a fixed-width font: a tab moves to the next multiple of 8, a character
// outside ASCII counts 2.
int RuledTextWidth(const QString &text);

// The lines (each ending in CR LF) of a text between two rules: the rule is the fill repeated once
// per column of the text, with the lead before it when it is not empty (an empty fill gives an empty
// line); the text follows the lead. noLower and noUpper leave out the rule below or above.
QString RuledBlock(const QString &text, const QString &fill, const QString &lead = {}, bool noLower = false,
                   bool noUpper = false);

// Writes RuledBlock into an open text file in the Chinese code page (GB18030). 1 after writing, 0
// when the file refused it.
int WriteRuledLine(const QString &text, QIODevice &file, const QString &fill, const QString &lead = {},
                   bool noLower = false, bool noUpper = false);

} // namespace kv
