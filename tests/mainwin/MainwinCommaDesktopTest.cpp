// The program on a desktop whose decimal mark is a comma (German, French): the application takes the
// desktop's locale into the C library, and the program's number forms must not follow it. A line
// typed into the entry window posts, and the grids and totals show their figures with the point.
#include "MenuDriver.h"

#include "core/NewAccountSet.h"
#include "entry/frmInOut.h"
#include "entry/ui/EntryWindows.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/ApplicationSetup.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/Currency.h"
#include "platform/Format.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "support/DesktopLocale.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <optional>

using namespace kv;
using namespace kv::test;

namespace {

// The program's start on that desktop: QApplication has taken the desktop's locale, then the program
// prepares the application and opens its account set.
class MainwinCommaDesktop : public ProgramFixture
{
protected:
    void SetUp() override
    {
        desktop.emplace("de_DE.UTF-8", QLocale());
        if (!desktop->available())
            GTEST_SKIP() << "no locale with a decimal comma can be had on this machine";
        prepared = true;
        m_name = QCoreApplication::applicationName();
        m_font = QApplication::font();
        const QList<QTranslator *> before = qApp->findChildren<QTranslator *>();
        PrepareApplication(*qApp);
        for (QTranslator *t : qApp->findChildren<QTranslator *>())
            if (!before.contains(t))
                m_added << t;

        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        {
            auto db = makeAccountSet();
            ASSERT_TRUE(db);
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES (1, 'A01', '五金', '螺丝', 'M3', '个')"));
        }
        program = std::make_unique<MainProgram>(ui, folder.path());
        commands = new MainCommands(*program, ui);
        registerEntryWindows(program->workspace(), [this](frmInOut &entry) {
            if (runEntryWindow)
                runEntryWindow(entry);
        });
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }
    void TearDown() override
    {
        if (program)
            closeProgram(program.get());
        if (prepared) {
            for (QTranslator *t : m_added) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
            QApplication::setFont(m_font);
            QCoreApplication::setApplicationName(m_name);
        }
        desktop.reset();
    }

    // The shown text of a cell of the record grid's current row.
    QString shownCell(const QString &caption) const
    {
        const DataGrid *grid = program->mainWindow()->DBGrid(0);
        QAbstractItemModel *m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
                return m->index(program->mainWindow()->Data(0)->currentRow(), c).data().toString();
        return QStringLiteral("<no column %1>").arg(caption);
    }

    std::optional<DesktopLocale> desktop;
    bool prepared = false;
    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
    std::function<void(frmInOut &)> runEntryWindow;

private:
    QString m_name;
    QFont m_font;
    QList<QTranslator *> m_added;
};

} // namespace

TEST_F(MainwinCommaDesktop, TheProgramsNumberFormsKeepThePoint)
{
    struct Case
    {
        QVariant value;
        const char *pattern;
        const char *shown;
    };
    const Case cases[] = {
        {12.5, "0.00", "12.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.125, "0.0000", "0.1250"},
        {-3.75, "0.00", "-3.75"},
        {QVariant::fromValue(Currency::fromUnits(25000)), "Currency", "￥2.50"},
        {2.675, "0.00", "2.68"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatValue(c.value, QString::fromLatin1(c.pattern)), QString::fromUtf8(c.shown));
    }
}

// 4 at 2.5 typed from the keyboard, each box left with Tab as a user leaves it (the total shows
// ￥10.00), and 确定: the line is posted as typed, and the record grid and the totals show 2.50 and
// ￥10.00.
TEST_F(MainwinCommaDesktop, ALineTypedInTheEntryWindowPostsAndShowsWithThePoint)
{
    frmMain *w = program->mainWindow();
    ASSERT_NE(w, nullptr);
    QString totalShown;
    runEntryWindow = [&](frmInOut &entry) {
        const char *combos[] = {"五金", "螺丝", "M3", "仓一", "个", "张三", "华联"};
        for (int i = 0; i < 7; ++i)
            entry.cmbGoodInf[i]->setEditText(QString::fromUtf8(combos[i]));
        for (const auto &[box, text] : {std::pair{entry.txtGoodInf[1], "4"}, std::pair{entry.txtGoodInf[2], "2.5"}}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(text));
            QTest::keyClick(box, Qt::Key_Tab);
        }
        totalShown = entry.txtGoodInf[3]->text();
        QTest::mouseClick(entry.cmdCommand[2], Qt::LeftButton);
    };
    ASSERT_TRUE(clickMenuEntry(w, program->menus()->action("mnuSubOperate_0")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(totalShown, QStringLiteral("￥10.00"));

    DataSource *records = w->Data(0);
    ASSERT_EQ(records->model()->rowCount(), 1);
    EXPECT_EQ(records->value(QStringLiteral("数量")).toDouble(), 4.0);
    EXPECT_EQ(records->value(QStringLiteral("单价")).toDouble(), 2.5);
    EXPECT_EQ(records->value(QStringLiteral("总额")).toDouble(), 10.0);
    EXPECT_EQ(shownCell(QStringLiteral("单价")), QStringLiteral("2.50"));
    EXPECT_EQ(shownCell(QStringLiteral("数量")), QStringLiteral("4.00"));
    EXPECT_EQ(w->statusPanel(3)->text(), QStringLiteral("入库1次 总额:￥10.00元"));
}
