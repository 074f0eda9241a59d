#pragma once
// A band of a report: its columns with a font, a size and four margins.
#include "reports/cColumns.h"

#include <optional>

namespace kv {

class ActiveReport
{
public:
    explicit ActiveReport(PrintDevice *printer = nullptr)
        : m_columns(std::make_unique<cColumns>(printer))
    {
        if (printer)
            Font = printer->font();
    }

    cColumns &Columns() { return *m_columns; }
    void setColumns(std::unique_ptr<cColumns> columns) { m_columns = std::move(columns); }

    PrintFont Font;
    int Width = 0, Height = 0, LBorder = 0, RBorder = 0, TBorder = 0, BBorder = 0;

    // The largest line count among the columns; none without columns.
    std::optional<int> Lines() const;
    // True when every column has printed all its lines (ActiveLine past its last line).
    bool AllPrinted() const;

private:
    std::unique_ptr<cColumns> m_columns;
};

} // namespace kv
