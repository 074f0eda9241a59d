#pragma once
// The key picture of the login and password dialogs.
#include <QPixmap>

namespace kv {

QPixmap keyPicture(int size = 32);

} // namespace kv
