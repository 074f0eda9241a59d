#pragma once
// An account set with a few goods and kits for the goods window and its rules.
#include "support/TempAccountSet.h"
#include "platform/Database.h"

namespace kv::test {

class GoodsFixture : public TempAccountSet
{
protected:
    // Adds a goods row; model may be null (an invalid QVariant). Returns its ID.
    qint64 addGoods(const QString &code, const QString &category, const QString &name, const QVariant &model,
                    bool kit = false, const QString &unit = QStringLiteral("个"))
    {
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, Complex) VALUES (?, ?, ?, ?, ?, ?)"),
                 {code, category, name, model.isValid() ? model : QVariant(QMetaType(QMetaType::QString)), unit,
                  kit ? 1 : 0});
        return db->lastInsertRowId();
    }
    QVariant goodsValue(qint64 id, const QString &field)
    {
        return db->scalar(QStringLiteral("SELECT \"%1\" FROM 货品信息表 WHERE ID = ?").arg(field), {id});
    }
    qint64 goodsId(const QString &code)
    {
        return db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = ?"), {code}).toLongLong();
    }
    qint64 goodsCount()
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toLongLong();
    }
};

} // namespace kv::test
