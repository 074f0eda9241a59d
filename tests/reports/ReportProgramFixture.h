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
