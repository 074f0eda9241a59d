/*
 * Builds a list of columns and answers for them by position or all together. The list owns each
 * column as a separate heap object, and both Item and Remove go through one range check.
 */
#include "reports/cColumns.h"

#include "reports/ReportError.h"

namespace kv {

cColumn &cColumns::Add(const QString &caption, const QString &dataField, int alignment,
                       const QString &dataFormat, int defaultWidth, bool wordWrap, const QString &tag)
{
    auto column = std::make_unique<cColumn>(m_printer);
    column->setCaption(caption);
    // setCaption has already filled the still empty DataField, so an empty argument must not
    // overwrite it.
    if (!dataField.isEmpty())
        column->setDataField(dataField);
    column->setAlignment(alignment);
    column->setDataFormat(dataFormat);
    column->setWidth(defaultWidth);
    column->setWordWrap(wordWrap);
    column->Tag = tag;
    m_columns.push_back(std::move(column));
    return *m_columns.back();
}

cColumn &cColumns::Item(int index)
{
    if (index < 1 || index > Count())
        throw ReportError(ReportErr::SubscriptOutOfRange, QStringLiteral("下标越界"));
    return *m_columns[index - 1];
}

const cColumn &cColumns::Item(int index) const
{
    return const_cast<cColumns *>(this)->Item(index);
}

void cColumns::Remove(int index)
{
    // Called only for its range check, before an iterator is formed from the index.
    Item(index);
    m_columns.erase(m_columns.begin() + (index - 1));
}

double cColumns::TextHeight(int fromLine, int toLine)
{
    int most = 0;
    for (const auto &c : m_columns)
        most = std::max(most, c->Count());
    if (fromLine <= 0)
        fromLine = 1;
    if (toLine <= 0)
        toLine = most;
    if (most == 0 || fromLine > most)
        return 0;
    if (toLine > most)
        toLine = most;
    // Runs after the limits above: with a longest column of 5 lines, 2..9 has become 2..5, and a
    // reversed 4..2 turns into 2..4 here.
    if (toLine < fromLine)
        std::swap(fromLine, toLine);
    double tallest = 0;
    for (const auto &c : m_columns)
        tallest = std::max(tallest, c->TextHeight(fromLine, toLine));
    return tallest;
}

} // namespace kv
