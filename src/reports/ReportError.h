#pragma once
// A failure of report printing with the number, source and text of the old printing code, which
// PrintReport shows after "发生错误: " and which column-setting windows may show themselves.
#include <QString>
#include <stdexcept>

namespace kv {

class ReportError : public std::runtime_error
{
public:
    ReportError(int number, const QString &description, const QString &source = QStringLiteral("Report"))
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description),
          m_source(source) {}
    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

namespace ReportErr {
constexpr int ObjectErrorBase = -2147221504;
constexpr int ColumnTooThin = ObjectErrorBase + 1080;   // "Colum is thin even for a charactor!"
constexpr int General = 1000;                           // the report's own refusals
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int SubscriptOutOfRange = 9;
constexpr int Overflow = 6;                              // "溢出": a total beyond the largest amount
} // namespace ReportErr

// Margins that are negative or leave no room for the table on the paper: printing would put the
// rows beside or below the sheet, or never reach the next one.
inline QString marginsLeaveNoPageText()
{
    return QStringLiteral("对不起!页边距设置不当(不能为负数,也不能大得纸上放不下报表),无法生成报表。");
}

} // namespace kv
