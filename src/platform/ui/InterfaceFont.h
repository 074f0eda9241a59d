#pragma once
// The interface font. The windows' layouts were drawn for the old system's 9-point Chinese face, in
// which a Chinese character is 180 twips (12 pixels at 96 dpi) wide; a Chinese face at that size
// keeps the captions inside their controls.
#include <QFont>

namespace kv {

// WenQuanYi Zen Hei or Noto Sans CJK SC (the first installed; else the default family) at 9 points.
QFont InterfaceFont();

} // namespace kv
