#pragma once
// One document line as it travels from entry, the cancel command or a stock check to the posters:
// eight combo texts and five value texts (seven in goods registration), the values of the record
// table's user fields and the text of goods fields to save back.
#include <QString>
#include <QStringList>

#include "core/DocKind.h"

namespace kv {

namespace LineText {
constexpr int Category = 0;     // 类别
constexpr int Name = 1;         // 名称
constexpr int Model = 2;        // 型号
constexpr int Position = 3;     // 货位 (the source of a transfer)
constexpr int Unit = 4;         // 单位
constexpr int Handler = 5;      // 经办人
constexpr int Party = 6;        // partner, or the destination of a transfer
constexpr int DumpMode = 7;     // processing mode name
constexpr int Count = 8;
} // namespace LineText

namespace LineValue {
constexpr int OrderNo = 0;      // document number; the tax rate in goods registration
constexpr int Quantity = 1;
constexpr int Price = 2;
constexpr int Total = 3;
constexpr int Code = 4;         // 货品编码
constexpr int InnerPrice = 5;   // goods registration only
constexpr int AlertStock = 6;   // goods registration only
constexpr int Count = 5;
constexpr int RegistrationCount = 7;
} // namespace LineValue

struct GoodInfLine
{
    QStringList sTexts;
    QStringList sValues;
    QStringList sExValues;
    QString sUserText;

    // An empty line of a kind: eight texts, and five values (seven for goods registration, kind 5).
    static GoodInfLine empty(int kind)
    {
        GoodInfLine line;
        for (int i = 0; i < LineText::Count; ++i)
            line.sTexts << QString();
        const int values = kind == DocKind::GoodsRegistration ? LineValue::RegistrationCount : LineValue::Count;
        for (int i = 0; i < values; ++i)
            line.sValues << QString();
        return line;
    }
};

} // namespace kv
