// A brief report written over an earlier one on a disk that fills up part-way: the earlier report
// stays whole where the user keeps it, and nothing half-written is left beside it.
#include "planning/PlanningFixture.h"
#include "planning/frmRefers.h"
#include "support/FileSizeLimit.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace kv::test {
namespace {

struct ReplacedCase
{
    const char *name;
    bool throughLink;     // the chosen name is a link to the report in another folder
    qint64 room;          // bytes a file may grow to while the report is written; 0: no limit
    bool replaced;        // the new report is in place afterwards
};

class PlanningReplacedReport : public PlanningFixture, public ::testing::WithParamInterface<ReplacedCase>
{
protected:
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // The report of goods A001 on a fresh name, as the window writes it: what a replaced one must hold.
    QByteArray freshReport(frmRefers &w, const QString &path)
    {
        onModal<QFileDialog>([path](QFileDialog *d) {
            chooseInDialog(*d, path);
            static_cast<QDialog *>(d)->accept();
        });
        ui.answer(MsgAnswer::No);   // not now
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        return read(path);
    }
};

TEST_P(PlanningReplacedReport, AReportThatCannotBeWrittenWholeLeavesTheEarlierOne)
{
    const ReplacedCase &c = GetParam();
    goods(QStringLiteral("A001"));
    frmRefers w(*ws);
    w.sGoods = QStringLiteral("A001");
    w.ShowInfo(true, QString(), 0, 0);
    w.JudgeGroupOrNot(QStringLiteral("A001"), true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    QDir base(dir.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("reports")) && base.mkpath(QStringLiteral("kept")));
    const QByteArray expected = freshReport(w, base.filePath(QStringLiteral("fresh.txt")));
    ASSERT_GT(expected.size(), 400);
    ui.clear();

    // Last week's report: longer than any room given, so that no cut of the new one could pass for it.
    const QByteArray earlier = QByteArray("货品信息简报 上周\r\n").repeated(60);
    const QString real = base.filePath(c.throughLink ? QStringLiteral("kept/简报.txt") : QStringLiteral("reports/简报.txt"));
    const QString chosen = base.filePath(QStringLiteral("reports/简报.txt"));
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(earlier), earlier.size());
    }
    if (c.throughLink) {
        ASSERT_TRUE(QFile::link(real, chosen));
    }

    onModal<QFileDialog>([chosen](QFileDialog *d) {
        chooseInDialog(*d, chosen);
        static_cast<QDialog *>(d)->accept();
    });
    ui.answer(MsgAnswer::Yes);   // replace it
    ui.answer(MsgAnswer::No);    // not now
    {
        std::unique_ptr<FileSizeLimit> full;
        if (c.room > 0) {
            full = std::make_unique<FileSizeLimit>(c.room);
            ASSERT_TRUE(full->ok());
        }
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    }

    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("指定文件已经存在,是否覆盖?\n\n") + QDir::toNativeSeparators(chosen));
    EXPECT_EQ(ui.lastMessage().startsWith(QStringLiteral("已经顺利生成数据简报")), c.replaced) << ui.lastMessage().toStdString();
    if (!c.replaced) {
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("large")) || ui.lastMessage().contains(QStringLiteral("space")))
            << "the message names the refusal: " << ui.lastMessage().toStdString();
    }
    EXPECT_EQ(read(real), c.replaced ? expected : earlier);
    EXPECT_EQ(QFileInfo(chosen).isSymLink(), c.throughLink) << "the link still leads to the kept report";
    // Nothing else was left in either folder: no half report under another name.
    EXPECT_EQ(QDir(base.filePath(QStringLiteral("reports"))).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{QStringLiteral("简报.txt")});
    EXPECT_EQ(QDir(base.filePath(QStringLiteral("kept"))).entryList(QDir::Files | QDir::Hidden).size(), c.throughLink ? 1 : 0);
    EXPECT_FALSE(w.bReporting);
}

INSTANTIATE_TEST_SUITE_P(Disks, PlanningReplacedReport,
                         ::testing::Values(ReplacedCase{"fullBeforeTheFirstByte", false, 1, false},
                                           ReplacedCase{"fullAfterTheTitle", false, 100, false},
                                           ReplacedCase{"fullNearTheEnd", false, 400, false},
                                           ReplacedCase{"roomEnough", false, 0, true},
                                           ReplacedCase{"linkFullAfterTheTitle", true, 100, false},
                                           ReplacedCase{"linkRoomEnough", true, 0, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The name of the open account set, or of the journal beside it, typed as the report's: refused
// with the dialog asked again, the set left byte for byte as it was.
class PlanningReportOverTheSet : public PlanningFixture, public ::testing::WithParamInterface<const char *> {};

TEST_P(PlanningReportOverTheSet, TheOpenSetIsNeverReplacedByAReport)
{
    goods(QStringLiteral("A001"));
    frmRefers w(*ws);
    w.sGoods = QStringLiteral("A001");
    w.ShowInfo(true, QString(), 0, 0);
    w.JudgeGroupOrNot(QStringLiteral("A001"), true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString chosen = db().path() + QString::fromUtf8(GetParam());
    {
        QFile side(chosen);   // the journal is there while the set is written to; here it stands for it
        if (!side.exists()) {
            ASSERT_TRUE(side.open(QIODevice::WriteOnly));
        }
    }
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    const QByteArray before = read(chosen);
    int dialogs = 0;
    std::function<void(QFileDialog *)> choose = [&](QFileDialog *d) {
        if (dialogs++ == 0) {
            chooseInDialog(*d, chosen);
            onModal<QFileDialog>(choose);
            static_cast<QDialog *>(d)->accept();
        } else {
            d->reject();   // asked again: the user gives up
        }
    };
    onModal<QFileDialog>(choose);
    ui.answer(MsgAnswer::Yes);   // should a replace be asked, yes
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);

    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("对不起!不能覆盖正在使用的帐套!"));
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_EQ(read(chosen), before);
    QString report;
    EXPECT_TRUE(db().integrityCheck(&report)) << report.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 货品编码 FROM 货品信息表")).toString(), QStringLiteral("A001"));
}

INSTANTIATE_TEST_SUITE_P(Files, PlanningReportOverTheSet, ::testing::Values("", "-wal", "-journal"),
                         [](const auto &info) {
                             const std::string s = info.param;
                             return s.empty() ? std::string("theSet") : s.substr(1);
                         });

} // namespace
} // namespace kv::test
