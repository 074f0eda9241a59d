#pragma once
// The detailed settings of the columns of one column set, as the column settings dialog edits them:
// per column the alignment, width, number format and (for printed reports) word wrap, in the display
// style (项目信息表.显示, 宽度, 序号) or the report style (PrnVisible, PrnWidth, PrnOrder, PrnWrap).
#include "reports/cColumns.h"

#include <memory>

namespace kv {

class Database;
class UserService;

// Adds the Boolean field PrnWrap to 项目信息表 when an older account set lacks it; false after a
// failure (shown by AddTableField).
bool EnsurePrintWrapField(Database &db, UserService &ui);

// The columns of set itemId in the style's order: Caption = 主题, DataFormat = 格式 (none for Null or
// "Null"), Alignment = 对齐, Width = the style's width, WordWrap = PrnWrap, Tag = the style's
// visibility as "-1" or "0". report: the report style. Raises DbError.
std::unique_ptr<cColumns> LoadColumnSettings(Database &db, qint64 itemId, bool report);

// The first column of `own` with exactly the caption of each column of `caller` takes its alignment,
// format, width and word wrap.
void TakeCallerSettings(cColumns &own, const cColumns &caller);

// Deletes the rows of the set with that caption (bound as a parameter). Raises DbError.
void DeleteColumnDefinition(Database &db, qint64 itemId, const QString &caption);

// Writes the alignment, format, width and (report style) word wrap of each column into the set's
// row of that caption, in one transaction. Raises DbError.
void SaveColumnSettings(Database &db, qint64 itemId, bool report, const cColumns &columns);

} // namespace kv
