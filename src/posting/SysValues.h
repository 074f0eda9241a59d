#pragma once
// The settings of the account set that the engine stores back while it posts.
#include <QString>

namespace kv {

struct PostingContext;

// Stores a setting of the account set inside the caller's transaction. Raises DbError.
void storeSysValue(PostingContext &ctx, const QString &key, const QString &value);

} // namespace kv
