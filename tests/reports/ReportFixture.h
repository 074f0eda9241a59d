#pragma once
// An account set with a table of report rows and a recording printer: prints what a report command
// would, and reads the pages back.
#include "core/SysValues.h"
#include "platform/Recordset.h"
#include "platform/print/RecordingDevice.h"
#include "reports/PrintReport.h"
#include "support/TempAccountSet.h"

namespace kv::test {

// A column of a report as the print commands build it.
inline PrintColumn reportColumn(const QString &field, float width, short alignment = 0,
                                const QString &format = {})
{
    PrintColumn c;
    c.DataField = field;
    c.Width = width;
    c.Alignment = alignment;
    c.DataFormat = format;
    return c;
}

class ReportFixture : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        database().exec(QStringLiteral(
            "CREATE TABLE 报表测试 (编号 INTEGER, 名称 TEXT, 说明 TEXT, 金额 REAL, 分组 TEXT)"));
    }

    void addRow(int no, const QString &name, const QString &note = {}, const QVariant &amount = 1.5,
                const QString &group = {})
    {
        database().exec(QStringLiteral("INSERT INTO 报表测试 VALUES (?, ?, ?, ?, ?)"),
                        {no, name, note, amount, group});
    }
    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            addRow(i, QStringLiteral("货品") + QString::number(i));
    }

    Recordset records()
    {
        return Recordset(database(), QStringLiteral("SELECT * FROM 报表测试 ORDER BY 编号"));
    }

    static PrintColumn col(const QString &field, float width, short alignment = 0,
                           const QString &format = {})
    {
        return reportColumn(field, width, alignment, format);
    }

    // Prints with the recording printer; returns whether the report was printed.
    bool print(QVector<PrintColumn> &columns, bool autoWidths = false, const QString &closing = {},
               const QString &group = {})
    {
        Recordset rs = records();
        ReportEnv env{database(), ui, printer, QStringLiteral("张三"), wrapWidth};
        return PrintReport(env, columns, QStringLiteral("库存报表"), rs, QStringLiteral("2024年1月"),
                           closing, group, autoWidths, panels, landscape);
    }

    RecordingDevice printer;
    int wrapWidth = 60;
    short panels = -1;
    bool landscape = false;
};

} // namespace kv::test
