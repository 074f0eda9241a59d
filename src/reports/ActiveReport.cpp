/*
 * Works out a report band's length and completion from its columns.
 */
#include "reports/ActiveReport.h"

namespace kv {

std::optional<int> ActiveReport::Lines() const
{
    if (m_columns->Count() == 0)
        return std::nullopt;
    int most = 0;
    for (const auto &c : *m_columns)
        most = std::max(most, c->Count());
    return most;
}

bool ActiveReport::AllPrinted() const
{
    // With 3 lines, ActiveLine 3 is still pending and 4 is done; no columns gives true.
    for (const auto &c : *m_columns)
        if (c->ActiveLine() <= c->Count())
            return false;
    return true;
}

} // namespace kv
