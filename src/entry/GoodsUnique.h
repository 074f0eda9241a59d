#pragma once
// The goods uniqueness check that master data runs before it stores goods: no two goods records may
// share a goods code, nor a category, name and model.
#include <QString>

namespace kv {

class Database;
class UserService;

// The key groups checked, in order, in the notation of the keys text.
inline const QString kGoodsUniqueFields = QStringLiteral("货品编码;类别,名称,型号");

// sKeys: the goods code, ";", then category, name and model separated by ",". bExisting: the keys
// belong to the stored goods lGoodsID, which may keep them. Returns 1 when no group clashes with
// another goods of 货品信息表, else 0 after showing why (warning icon) unless bSilent. Writes nothing.
int CheckGoodsUnique(Database &db, UserService &ui, const QString &sKeys, bool bExisting, long lGoodsID,
                     bool bSilent);

// The key values of one goods record, each compared whole: a "," or ";" typed into a code, category,
// name or model is part of the value, which the keys text cannot tell from a separator.
struct GoodsKeyValues
{
    QString code;
    QString category;
    QString name;
    QString model;
};
int CheckGoodsUnique(Database &db, UserService &ui, const GoodsKeyValues &keys, bool bExisting, long lGoodsID,
                     bool bSilent);

} // namespace kv
