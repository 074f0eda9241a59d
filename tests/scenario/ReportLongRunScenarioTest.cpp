// Reports in one long run of the program: the reports of two account sets printed over and over with
// the sets switched between them. Each shows the set open when it was asked for, and nothing of it
// stays behind: no file, no temporary view, no window, no handle.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"

#include <QDir>
#include <QDirIterator>

#include <functional>

namespace kv::test {
namespace {

class ReportLongRun : public ScenarioFixture
{
protected:
    // The reports fit their widths to what they print.
    void prepare(Database &db) override
    {
        ASSERT_TRUE(SetSysValue(QStringLiteral("AutoReport"), QStringLiteral("True"), db, ui));
        ASSERT_TRUE(SetSysValue(QStringLiteral("WrapWidth"), QStringLiteral("60"), db, ui));
    }
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }
    // Files the program left in the test's folder: spool folders of bills, parts of PDF files.
    static QStringList leftovers(const QString &path)
    {
        QStringList found;
        QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QFileInfo(it.next()).fileName();
            if (name.endsWith(QStringLiteral(".part")) || name.startsWith(QStringLiteral("bill-"))
                || name.endsWith(QStringLiteral(".tld"), Qt::CaseInsensitive))
                found << name;
        }
        return found;
    }
    // The names of the files of the test's folder the program holds open: the sets, their journals
    // and locks, the printed files.
    QStringList filesHeld() const
    {
        QStringList files;
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::NoDotAndDotDot | QDir::System | QDir::Files))
            if (fd.symLinkTarget().startsWith(folder.path()))
                files << QFileInfo(fd.symLinkTarget()).fileName();
        return files;
    }
    int temporaryViews()
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'view'")).toInt();
    }
};

// The stock report printed with widths fitted to a long name, then the set restored from the backup
// made before that goods item came: the report after the restore prints the set as restored, with
// the widths the backup holds as its starting point, and fits them to the restored rows alone.
TEST_F(ReportLongRun, AfterARestoreTheReportsPrintTheSetAsRestored)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10")));
    const auto stockReport = [&] {
        const QString pdf = printInto(QStringLiteral("stock.pdf"));
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        if (!clickEntry(QStringLiteral("mnuPrintStore")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("nothing printed: ") + ui.lastMessage();
        return pdfText(pdf);
    };
    const auto widths = [&] {
        return rows(QStringLiteral("SELECT 项目信息表.主题, 项目信息表.PrnWidth FROM 项目信息表 INNER JOIN 系统信息表 ON "
                                   "系统信息表.ID = 项目信息表.ID WHERE 系统信息表.Type = 'Item' AND 系统信息表.Demo = 'Normal' "
                                   "AND 系统信息表.Value = 'StoreItem' AND 项目信息表.PrnVisible <> 0 ORDER BY 项目信息表.rowid"));
    };
    QString text = stockReport();
    ASSERT_TRUE(text.contains(QStringLiteral("A01"))) << text.toStdString();
    const QStringList fitted = widths();
    const QString volume = folder.filePath(QStringLiteral("before"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));

    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 默认货位, ITrans_ID, OTrans_ID, "
                             "MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) VALUES "
                             "('L01', '五金', '加长型不锈钢六角法兰面螺栓', 'M8', '个', 1, '一号库', 1, 1, 1, 1, 1, 2)"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("L01"), QStringLiteral("2"), QStringLiteral("1")));
    text = stockReport();
    ASSERT_TRUE(text.contains(QStringLiteral("L01"))) << text.toStdString();
    const QStringList wider = widths();
    ASSERT_NE(wider, fitted);

    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    EXPECT_EQ(widths(), fitted);
    text = stockReport();
    EXPECT_TRUE(text.contains(QStringLiteral("A01"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("L01"))) << text.toStdString();
    EXPECT_EQ(widths(), fitted);
    EXPECT_TRUE(leftovers(folder.path()).isEmpty()) << leftovers(folder.path()).join(QLatin1Char(' ')).toStdString();
}

// The head office and a branch, each with a delivery and an issue of its own this month.
class ReportTwoSetsLongRun : public ReportLongRun
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch([&](Database &db) {
            db.exec(QStringLiteral("UPDATE 客户信息表 SET 客户名称 = '江北五金' WHERE 客户名称 = '华东五金'"));
        }));
        ASSERT_NO_FATAL_FAILURE(ReportLongRun::SetUp());
    }
    // 打印月报表 for this month, the date typed into the date window; the printed text.
    QString monthReport()
    {
        const QString pdf = printInto(QStringLiteral("month.pdf"));
        const QDate today = QDate::currentDate();
        whenModal<frmSearch>([today](frmSearch &d) {
            d.txtSearch[0]->setText(QString::number(today.year()));
            d.txtSearch[1]->setText(QString::number(today.month()));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuSubPrint_1")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("nothing printed: ") + ui.lastMessage();
        return pdfText(pdf);
    }
    QString stockReport()
    {
        const QString pdf = printInto(QStringLiteral("stock.pdf"));
        ui.answer(MsgAnswer::Yes);
        if (!clickEntry(QStringLiteral("mnuPrintStore")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("nothing printed: ") + ui.lastMessage();
        return pdfText(pdf);
    }
    QString printedBy(const char *entry)
    {
        const QString pdf = printInto(QStringLiteral("bill.pdf"));
        if (!clickEntry(QString::fromLatin1(entry)) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("nothing printed: ") + ui.lastMessage();
        return pdfText(pdf);
    }
    // A summary's first data row, its result window closed.
    QString summaryRow(const char *entry)
    {
        QString row = QStringLiteral("no result window");
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        whenModal<frmDataGrid>([&row](frmDataGrid &w) {
            QAbstractItemModel *m = w.grid()->model();
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(0, c).data().toString();
            row = cells.join(QLatin1Char('|'));
            w.close();
        });
        if (!clickEntry(QString::fromLatin1(entry)))
            return QStringLiteral("no menu entry");
        return row;
    }
    int mainWindowChildren() { return int(program->mainWindow()->findChildren<QObject *>().size()); }
};

// A day of two sets: every report of the head office, then of the branch, then of the head office
// again, three times over. Each shows the set open when it is asked for, and after the first round
// nothing grows: no file is left, no temporary view, no window under the main window, no handle on a
// file printed or on the set left; the set is compacted right after its reports.
TEST_F(ReportTwoSetsLongRun, EveryReportOfTwoSetsOverAndOverShowsItsOwnSetAndLeavesNothing)
{
    const QString office = db().path();
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("7"), QStringLiteral("2.35")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("3"), QString()));

    int children = -1;
    for (int round = 0; round < 3; ++round) {
        for (const QString &set : {office, branch}) {
            SCOPED_TRACE(QStringLiteral("round %1, %2").arg(round).arg(QFileInfo(set).fileName()).toStdString());
            if (QFileInfo(db().path()).fileName() != QFileInfo(set).fileName()) {
                ASSERT_NO_FATAL_FAILURE(openSet(set));
            }
            const bool atOffice = set == office;
            const QString own = atOffice ? QStringLiteral("A01") : QStringLiteral("B01");
            const QString other = atOffice ? QStringLiteral("B01") : QStringLiteral("A01");
            const QString supplier = atOffice ? QStringLiteral("华东五金") : QStringLiteral("江北五金");
            ui.clear();
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
            ASSERT_NO_FATAL_FAILURE(showThisMonth());
            QString text = monthReport();
            EXPECT_TRUE(text.contains(own) && !text.contains(other)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("入库登记月报表"))) << text.toStdString();
            text = stockReport();
            EXPECT_TRUE(text.contains(own) && !text.contains(other)) << text.toStdString();
            ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='") + own + QLatin1Char('\'')));
            text = printedBy("mnuSubPrnBill");
            EXPECT_TRUE(text.contains(own) && text.contains(supplier)) << text.toStdString();
            text = printedBy("mnuSubPrnBills");
            EXPECT_FALSE(text.startsWith(QStringLiteral("nothing printed"))) << text.toStdString();
            EXPECT_TRUE(summaryRow("mnuSubTotal_0").startsWith(supplier)) << summaryRow("mnuSubTotal_0").toStdString();
            EXPECT_TRUE(documentBrief().startsWith(QStringLiteral("入库单号:"))) << documentBrief().toStdString();
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
            ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='") + own + QLatin1Char('\'')));
            text = printedBy("mnuSubPrnTiny");
            EXPECT_TRUE(text.contains(QStringLiteral("销售凭据"))) << text.toStdString();
            EXPECT_FALSE(summaryRow("mnuSubTotal_1").isEmpty());
            EXPECT_FALSE(summaryRow("mnuSubTotal_3").isEmpty());
            for (const ScriptedUserService::Shown &m : ui.messages)
                EXPECT_TRUE(m.icon == MsgIcon::Question) << m.text.toStdString();

            EXPECT_EQ(temporaryViews(), 0);
            EXPECT_TRUE(leftovers(folder.path()).isEmpty()) << leftovers(folder.path()).join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
            EXPECT_FALSE(ui.waitCursor);
            ui.clear();
            ui.answer(MsgAnswer::Yes);
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuCompact_0")));
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
            // Nothing printed holds the file printed into, nor a file of the set left.
            const QString left = QFileInfo(atOffice ? branch : office).fileName();
            const auto holdsOther = [&] {
                for (const QString &file : filesHeld())
                    if (file.startsWith(left) || file.endsWith(QStringLiteral(".pdf")))
                        return true;
                return false;
            };
            EXPECT_FALSE(holdsOther()) << filesHeld().join(QLatin1Char(' ')).toStdString();
        }
        QCoreApplication::processEvents();
        if (round == 0)
            children = mainWindowChildren();
        else
            EXPECT_EQ(mainWindowChildren(), children);
    }
}

} // namespace
} // namespace kv::test
