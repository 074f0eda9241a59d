#pragma once
// The kinds of document. The record view's kind (GoodDir) and the entry window's mode (EntryMode)
// take these values; the four record kinds index the record tables, the register views and the
// settings whose key ends in a kind digit, so their values are stored and must not change.
namespace kv {

enum DocKind : int {
    StockIn = 0,           // 入库
    StockOut = 1,          // 出库
    Transfer = 2,          // 调拨
    Processing = 3,        // 处理
    ProfitView = 4,        // 利润核算: a record view only, never entered
    GoodsRegistration = 5, // 货品登记: an entry mode only
    StockQuery = 6,        // 库存查询: an entry mode only
};

// Kinds that have a record table of their own (stock-in to processing).
inline bool isRecordKind(long kind) { return kind >= DocKind::StockIn && kind <= DocKind::Processing; }

} // namespace kv
