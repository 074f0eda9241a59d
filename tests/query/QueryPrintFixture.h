#pragma once
// The query window's fixture with its prints sent to a PDF file in the test's folder, on a fixed day.
#include "QueryFixture.h"

#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"

namespace kv::test {

class QueryPrintFixture : public QueryFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(QueryFixture::SetUp());
        ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
        pdf = dir.filePath(QStringLiteral("result.pdf"));
        printers.current.outputFile = pdf;
        ws->services().provide<CurrentPrinter>([this]() -> PrinterState & { return printers; });
        ws->now = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); };
    }

    PrinterState printers;
    QString pdf;
    const QString goodsSql = QStringLiteral("SELECT 货品编码, 类别, 名称, 入库单价 AS 单价 FROM 货品信息表 ORDER BY 货品编码;");
};

} // namespace kv::test
