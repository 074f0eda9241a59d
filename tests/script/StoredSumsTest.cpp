// Sums of amounts that the account set works out, read by a script's GetTBLValue and by a template's
// record value: a sum of a hundred thousand million or more reads to its four decimals, as the
// amounts it adds do, not cut to fifteen figures.
#include "support/TempAccountSet.h"

#include "script/ActionScriptEngine.h"
#include "script/PrintTemplate.h"
#include "script/cEXExcute.h"

#include "core/FileHelpers.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "platform/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kv::test {
namespace {

class StoredSums : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES "
                                "(1, 5, 1, 1, 12345678901234.56, '2026-03-01 00:00:00'), "
                                "(1, 5, 2, 1, 200000000000.5, '2026-03-01 00:00:00'), "
                                "(1, 6, 1, 1, 100000000000.0025, '2026-03-01 00:00:00'), "
                                "(1, 6, 1, 1, 100000000000.0024, '2026-03-01 00:00:00'), "
                                "(1, 7, 1, 1, 0.1, '2026-03-01 00:00:00'), (1, 7, 1, 1, 0.2, '2026-03-01 00:00:00'), "
                                "(1, 8, 1, 1, -12345678901234.56, '2026-03-01 00:00:00')"));
    }
    // GetTBLValue of the expression over the rows of one document, through a script variable.
    QString scriptRead(const QString &field, int bill)
    {
        ScriptEngineSetup setup;
        setup.ui = &ui;
        ActionScriptEngine engine(setup);
        engine.useDatabaseFunctions(*db, ui);
        engine.importScripts(QStringLiteral("T(R):=GetTBLValue;入库记录表;%1;入库单号=%2;R").arg(field).arg(bill));
        QVariantList none;
        engine.Excute(QStringLiteral("T"), none);
        return engine.parameterValue(QStringLiteral("R"));
    }
    // The same value as a template's record value prints it.
    QString templateRead(const QString &field, int bill)
    {
        QTemporaryDir dir;
        ScriptedUserService templateUi;
        TemplateRunContext context;
        context.db = db.get();
        context.ui = &templateUi;
        context.spoolFolder = dir.path();
        QStringList spool;
        context.play = [&spool](const QString &path) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                for (QString line = ReadTextValue(f, QString()); !line.isEmpty(); line = ReadTextValue(f, QString()))
                    spool.append(line);
        };
        QFile f(dir.filePath(QStringLiteral("t.tld")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toGb18030(QStringLiteral("Dim;String;V\nDim;Recordset;rs\n"
                                         "Set;rs;\"SELECT %1 AS S FROM 入库记录表 WHERE 入库单号=%2\"\n"
                                         "RecValue;V;rs;[S]\nString;0;0;#V\n")
                              .arg(field)
                              .arg(bill)));
        f.close();
        RunPrintTemplate(f.fileName(), QString(), context);
        EXPECT_TRUE(templateUi.messages.isEmpty());
        return spool.value(0).section(QLatin1Char(';'), 3, 3);
    }
};

TEST_F(StoredSums, LargeSumsReadToTheirDecimals)
{
    const struct
    {
        const char *field;
        int bill;
        const char *value;
    } cases[] = {
        // 12,345,678,901,234.56 + 200,000,000,000.50
        {"Sum(总额)", 5, "12545678901235.06"},
        // 100,000,000,000.0025 + 100,000,000,000.0024
        {"Sum(总额)", 6, "200000000000.0049"},
        {"Sum(总额)", 8, "-12345678901234.56"},
        {"Max(总额)", 5, "12345678901234.56"},
        // smaller numbers as before: fifteen figures
        {"Sum(总额)", 7, "0.3"},
        {"Sum(总额)/3", 7, "0.1"},
        {"Sum(总额)*1000", 5, "1.25456789012351E+16"},
    };
    for (const auto &c : cases) {
        const QString field = QString::fromUtf8(c.field);
        EXPECT_EQ(scriptRead(field, c.bill).toStdString(), c.value) << c.field << " " << c.bill;
        EXPECT_EQ(templateRead(field, c.bill).toStdString(), c.value) << c.field << " " << c.bill;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
} // namespace kv::test
