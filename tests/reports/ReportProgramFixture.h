#pragma once
// The running program with its reports printed on the PDF printer into a file of the test's folder,
// over an account set the test fills before the program starts.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "reports/ReportPrinter.h"
#include "workspace/Workspace.h"

#include <memory>

namespace kv::test {

class ReportProgramFixture : public WorkspaceProgramFixture
{
protected:
    // A new account set in the program folder whose record view opens on March 2024 (of the record
    // kind given), without the tip of the day; the test writes its rows before the program starts.
    std::unique_ptr<Database> marchAccountSet(int goodDir)
    {
        hideDayTip();
        setSetting(QStringLiteral("TimeStep"), QStringLiteral("1"));
        setSetting(QStringLiteral("StartDate"), QStringLiteral("2024-03-01 00:00:00"));
        setSetting(QStringLiteral("GoodDir"), QString::number(goodDir));
        return CreateAccountSet(folder.filePath(QStringLiteral("storage.dat")), AccountSetPassword());
    }
    // That account set holding the wrench A01 (3 at 甲).
    std::unique_ptr<Database> marchSetWithTheWrench(int goodDir)
    {
        std::unique_ptr<Database> db = marchAccountSet(goodDir);
        if (db) {
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                    "(1, 'A01', '五金', '扳手', 'L', '把', 0)"));
            db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '甲', 3)"));
        }
        return db;
    }
    // Sends what the running program prints to the PDF file of that name (kept in pdf).
    void printInto(const QString &fileName)
    {
        pdf = folder.filePath(fileName);
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
    }

    QString pdf;
};

} // namespace kv::test
