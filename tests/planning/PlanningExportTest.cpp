// Exporting a plan from the plans window: the export button clicked, the workbook chosen in the file
// dialog, and the workbook read back as a spreadsheet program reads it.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "maintenance/ui/ExchangeWindows.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace kv::test {

namespace {

// A sheet of an .xlsx workbook as rows of cell texts, read by the system's Python without any
// spreadsheet package: the shared strings resolved, numbers as written. First line: the sheet names.
QStringList workbookRows(const QString &file)
{
    static const char *script = R"(
import sys, zipfile, re, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
book = ET.fromstring(z.read('xl/workbook.xml'))
names = [s.get('name') for s in book.find('m:sheets', ns)]
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
out = ['|'.join(names)]
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for row in sheet.iter('{%s}row' % ns['m']):
    cells = []
    for c in row.findall('m:c', ns):
        v = c.find('m:v', ns)
        text = '' if v is None else v.text
        if c.get('t') == 's':
            text = shared[int(text)]
        elif c.get('t') == 'inlineStr':
            text = ''.join(t.text or '' for t in c.iter('{%s}t' % ns['m']))
        cells.append(text)
    out.append('|'.join(cells))
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("!") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
}

class PlanningExport : public PlanningFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlanningFixture::SetUp());
        registerExchangeWindows(*ws);
        const qint32 plan = planWithItems();
        db().exec(QStringLiteral("UPDATE 计划项目表 SET Amount = 1000000 WHERE GID = (SELECT ID FROM 货品信息表 WHERE 货品编码 = 'B')"));
        AnalyseOnStock(db(), ws->settings.MultiPos, plan);
    }
    // Clicks 导出, chooses this workbook in the file dialog and presses Enter there.
    void exportTo(frmPlans &w, const QString &file)
    {
        whenModal<QFileDialog>([file](QFileDialog &d) {
            chooseInDialog(d, file);
            QTest::keyClick(d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        });
        QTest::mouseClick(w.cmdExport, Qt::LeftButton);
    }
};

// Each view goes to a sheet named after the plan and the view, without the key column, its
// quantities as numbers; the shortage filter narrows the detail and says so in the name.
TEST_F(PlanningExport, EachViewGoesToASheetNamedAfterThePlanAndTheView)
{
    struct Case {
        int tab;
        bool shortOnly;
        QString sheet;
        QString heading;
        QStringList rows;
    };
    const Case cases[] = {
        {0, false, QStringLiteral("2026-03-05计划项目"), QStringLiteral("货品编码|类别|名称|型号|数量"),
         {QStringLiteral("A|类|名A|型|1"), QStringLiteral("B|类|名B|型|1000000")}},
        {1, false, QStringLiteral("2026-03-05计划细目"), QStringLiteral("货品编码|类别|名称|型号|需求数量|库存数量|数量差额|计划采购"),
         {QStringLiteral("A|类|名A|型|1|10|9|0"), QStringLiteral("B|类|名B|型|1000000|0|-1000000|0")}},
        {1, true, QStringLiteral("2026-03-05计划细目(短缺)"),
         QStringLiteral("货品编码|类别|名称|型号|需求数量|库存数量|数量差额|计划采购"),
         {QStringLiteral("B|类|名B|型|1000000|0|-1000000|0")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet.toStdString());
        frmPlans w(*ws);
        activate(&w);
        ASSERT_TRUE(w.cmdExport->isEnabled());
        QTest::mouseClick(w.tbsStyle, Qt::LeftButton, {}, w.tbsStyle->tabRect(c.tab).center());
        if (c.tab == 1 && w.chkShort->isChecked() != c.shortOnly)
            QTest::mouseClick(w.chkShort, Qt::LeftButton);
        const QString file = dir.filePath(QStringLiteral("plan%1.xlsx").arg(++n));
        ui.clear();
        exportTo(w, file);
        ASSERT_TRUE(QFile::exists(file)) << ui.lastMessage().toStdString();

        const QStringList rows = workbookRows(file);
        ASSERT_GE(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rows.at(0), c.sheet);
        EXPECT_EQ(rows.at(1), c.heading);
        QStringList data = rows.mid(2);
        data.sort();
        EXPECT_EQ(data, c.rows) << rows.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace

} // namespace kv::test
