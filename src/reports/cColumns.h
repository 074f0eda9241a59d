#pragma once
// An ordered list of report columns, addressed from 1.
#include "reports/cColumn.h"

#include <memory>
#include <vector>

namespace kv {

class cColumns
{
public:
    explicit cColumns(PrintDevice *printer = nullptr) : m_printer(printer) {}

    // A new column at the end: caption, then the field (an empty one leaves the caption), the
    // alignment, the format, the width, the wrap flag and the tag, in that order.
    cColumn &Add(const QString &caption, const QString &dataField = {}, int alignment = 0,
                 const QString &dataFormat = {}, int defaultWidth = 0, bool wordWrap = false,
                 const QString &tag = {});
    cColumn &Item(int index);             // 1-based; ReportError(9) outside 1..Count
    const cColumn &Item(int index) const;
    int Count() const { return int(m_columns.size()); }
    void Remove(int index);
    // The height of the tallest column over the line range (bounded by the longest column).
    double TextHeight(int fromLine = 1, int toLine = 0);

    auto begin() { return m_columns.begin(); }
    auto end() { return m_columns.end(); }

private:
    PrintDevice *m_printer;
    std::vector<std::unique_ptr<cColumn>> m_columns;
};

} // namespace kv
