// The running program driven through a few hundred steps in an order nobody planned: documents posted
// through the posting engine the entry window calls and, for a share of them, typed into the entry
// window (stock-ins of one or two lines, stock-outs); transfers, and stock-outs and moves larger than
// the stock; quantities that are no number; stock queries; the clock moving on across month, year and
// leap-day ends, and once set back; the period, kind, summary, stock-view and refresh commands clicked
// in the menus, the user-defined period among them, with dates typed into the date dialogs (a start
// after the end too) or the dialog cancelled; the record grid sorted by a clicked header; the program
// closed and started again. After every step what the main window shows is held against a model the
// test keeps itself: the record view's rows, order, title and totals of the period as worked out by
// hand, the stock of every goods at every location, the cost layers of every goods and the layer
// view's totals, and the number the entry window proposes. The order comes from a printed starting number; a
// failure is replayed from it.
#include "MenuDriver.h"

#include "core/frmSearch.h"
#include "entry/EntryContext.h"
#include "entry/frmInOut.h"
#include "entry/ui/EntryWindows.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "posting/PostDocument.h"
#include "posting/PostingState.h"
#include "workspace/Workspace.h"
#include "support/TextPrinting.h"
#include "support/ui/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <random>

using namespace kv;
using namespace kv::test;

namespace {

struct Goods
{
    const char *code, *category, *name, *model;
};
// Two goods share a name (and differ in model), so the three summary levels group differently.
const Goods kGoods[] = {{"X1", "五金", "螺丝", "M3"}, {"X2", "五金", "螺母", "M3"}, {"X3", "电器", "开关", "K1"},
                        {"X4", "五金", "螺丝", "M4"}};
// Prices whose totals have at most two decimals, so the panels' two decimals show them exactly.
const char *const kPrices[] = {"2", "2.5", "0.25", "7.1"};
const char *const kLocations[] = {"W1", "W2"};

// One posted line as the test remembers it.
struct Posted
{
    int kind;     // 0 stock-in, 1 stock-out
    int goods;    // index into kGoods
    qint64 cents; // the line's total
    QDateTime time;
};

// Whole cents as the currency format shows them: ￥1,234.50.
QString money(qint64 cents)
{
    QString whole = QString::number(cents / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return QStringLiteral("￥%1.%2").arg(whole).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

qint64 centsOf(const char *price, int quantity)
{
    return qRound64(QString::fromUtf8(price).toDouble() * 100) * quantity;
}

// One run: the starting number of its order and the costing method of the account set (0 first in first out,
// 1 last in first out).
struct Run
{
    unsigned startNumber;
    int costMode;
};

// The running program on a set of four goods, a handler and a partner, with the costing method given,
// on the test's clock.
class MainwinProgramRun : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        {
            auto db = makeAccountSet();
            ASSERT_TRUE(db);
            for (int i = 0; i < 4; ++i)
                db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES (?, ?, ?, ?, ?, '个')"),
                         {i + 1, QString::fromUtf8(kGoods[i].code), QString::fromUtf8(kGoods[i].category),
                          QString::fromUtf8(kGoods[i].name), QString::fromUtf8(kGoods[i].model)});
            db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, 'Li')"));
            db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称, Supplier, Customer) VALUES (1, 'Hua', 1, 1)"));
            db->exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='CostMode'"));
            db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('CostMode', 0, ?)"),
                     {QString::number(costMode)});
        }
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }
    void TearDown() override { closeProgram(program.get()); }

    // Starts the program on the set and logs in.
    void startProgram()
    {
        program = std::make_unique<MainProgram>(ui, folder.path());
        program->workspace().now = [this] { return now; };
        commands = new MainCommands(*program, ui);
        registerEntryWindows(program->workspace(), [this](frmInOut &entry) {
            if (runEntryWindow)
                runEntryWindow(entry);
        });
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
        window = program->mainWindow();
        ui.clear();
    }
    // Closes the program as the user does (the question answered yes) and starts it again.
    void restartProgram()
    {
        closeProgram(program.get());
        window = nullptr;
        program.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }

    Workspace &workspace() { return program->workspace(); }
    Database &data() { return workspace().core.CurrentDB.get(); }
    void click(const QString &name)
    {
        ASSERT_TRUE(clickMenuEntry(window, program->menus()->action(name))) << name.toStdString();
    }

    // The line's eight texts and five values as the entry window hands them over.
    static void lineOf(int goods, const QString &location, int number, int quantity, const char *price,
                       QStringList &texts, QStringList &values)
    {
        const Goods &g = kGoods[goods];
        texts = {QString::fromUtf8(g.category), QString::fromUtf8(g.name), QString::fromUtf8(g.model), location,
                 QStringLiteral("个"), QStringLiteral("Li"), QStringLiteral("Hua"), QString()};
        values = {QString::number(number), QString::number(quantity), QString::fromUtf8(price),
                  QString::number(double(centsOf(price, quantity)) / 100, 'f', 2), QString::fromUtf8(g.code)};
    }

    // Posts through the engine as the entry window does; the result code.
    int postByEngine(int kind, QStringList texts, QStringList values, QString &lastCode)
    {
        EntryContext ctx = workspace().entryContext();
        workspace().posting.EntryMode = kind;
        PostingContext posting = ctx.postingContext();
        PostingHosts hosts;
        hosts.views = ctx.views;
        hosts.lastUseTime = ctx.lastUseTime;
        const PostOutcome outcome = PostDocument(posting, hosts, texts, values, lastCode);
        if (outcome.result == 0 && outcome.posted.kind >= 0 && ctx.recordsChanged)
            ctx.recordsChanged(outcome.posted.kind, outcome.posted.rowKey);
        return outcome.result;
    }

    // Types the lines of one stock-in document into the entry window of 入库登记: each line's goods
    // fields, quantity and price; 下一项 between the lines, the clock a second on; 确定 after the last.
    // The numbers the window showed for each line.
    QStringList typeDocument(const QList<std::tuple<int, QString, int, QString>> &lines)
    {
        QStringList numbers;
        runEntryWindow = [&](frmInOut &entry) {
            for (int l = 0; l < lines.size(); ++l) {
                const auto &[g, location, quantity, price] = lines.at(l);
                const QStringList texts{QString::fromUtf8(kGoods[g].category), QString::fromUtf8(kGoods[g].name),
                                        QString::fromUtf8(kGoods[g].model), location, QStringLiteral("个"),
                                        QStringLiteral("Li"), QStringLiteral("Hua")};
                for (int i = 0; i < 7; ++i)
                    entry.cmbGoodInf[i]->setEditText(texts.at(i));
                retypeBox(entry.txtGoodInf[1], QString::number(quantity));
                retypeBox(entry.txtGoodInf[2], price);
                numbers << entry.txtGoodInf[0]->text();
                const bool last = l + 1 == lines.size();
                QTest::mouseClick(entry.cmdCommand[last ? 2 : 1], Qt::LeftButton);
                if (!last)
                    now = now.addSecs(1);
            }
            if (entry.isVisible())
                QTest::mouseClick(entry.cmdCommand[3], Qt::LeftButton);
        };
        click(QStringLiteral("mnuSubOperate_0"));
        runEntryWindow = nullptr;
        return numbers;
    }
    // The goods codes the record view shows, in order.
    QStringList shownCodes()
    {
        QueryTableModel *records = window->Data(0)->model();
        records->fetchAll();
        QStringList codes;
        for (int row = 0; row < records->rowCount(); ++row)
            codes << records->value(row, QStringLiteral("货品编码")).toString();
        return codes;
    }

    int costMode = 0;
    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
    frmMain *window = nullptr;
    QDateTime now = QDateTime(QDate(2027, 12, 30), QTime(9, 0));
    std::function<void(frmInOut &)> runEntryWindow;
};

class MainwinRandomOrder : public MainwinProgramRun, public ::testing::WithParamInterface<Run>
{
protected:
    void SetUp() override
    {
        costMode = GetParam().costMode;
        MainwinProgramRun::SetUp();
    }
};

// The dates typed into the date dialogs one command asks, in the boxes the period kind leaves open,
// or 取消 for the first of them.
struct DateAnswers
{
    QList<QDateTime> dates;
    int open;
    bool cancelled;
};

void answerDates(std::shared_ptr<const DateAnswers> answers, int d)
{
    whenModal<frmSearch>([answers, d](frmSearch &dialog) {
        if (answers->cancelled) {
            QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
            return;
        }
        const QDateTime t = answers->dates.at(d);
        const QStringList boxes{QString::number(t.date().year()), QString::number(t.date().month()),
                                QString::number(t.date().day()), t.toString(QStringLiteral("HH:mm"))};
        for (int b = 0; b < answers->open; ++b) {
            dialog.txtSearch[b]->setFocus();
            dialog.txtSearch[b]->selectAll();
            QTest::keyClicks(dialog.txtSearch[b], boxes.at(b));
        }
        if (d + 1 < answers->dates.size())
            answerDates(answers, d + 1);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
}

// What the test keeps of the program: the lines, the stock, the last numbers and the view state.
struct Model
{
    QList<Posted> lines;
    // The cost layers of each goods in the order they came in: quantity and unit price in cents. A
    // stock-out takes them oldest first, or newest first under the other method.
    std::map<int, std::deque<std::pair<int, qint64>>> layers;
    bool newestFirst = false;
    std::map<std::pair<int, QString>, int> stock;   // (goods, location) -> quantity
    int lastNumber[3] = {0, 0, 0};
    int stockKind = 0;     // the stock view: 0 the stock, 1 the cost layers
    int kind = 0;          // the record view's kind
    int step = 1;          // period kind 0 year .. 3 day
    QDateTime start;
    bool all = false;
    int summary = 0;
    int weekStart = 1;     // the old run time's weekday the week begins on, 1 Sunday .. 7 Saturday

    static int vbWeekday(const QDate &d) { return d.dayOfWeek() % 7 + 1; }
    // Period starts with the year and month beginning on the 1st and the day at midnight.
    QDateTime periodStart(int k, const QDateTime &t) const
    {
        const QDate d = t.date();
        switch (k) {
        case 4: return t;
        case 0: return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
        case 1: return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
        case 2: return QDateTime(d.addDays(-((vbWeekday(d) - weekStart + 7) % 7)), QTime(0, 0));
        default: return QDateTime(d, QTime(0, 0));
        }
    }
    static QDateTime moved(int k, const QDateTime &t, int n)
    {
        switch (k) {
        case 4: return t;
        case 0: return QDateTime(t.date().addYears(n), t.time());
        case 1: return QDateTime(t.date().addMonths(n), t.time());
        case 2: return QDateTime(t.date().addDays(7 * n), t.time());
        default: return QDateTime(t.date().addDays(n), t.time());
        }
    }
    QDateTime userEnd;     // the end of a user-defined period (step 4)
    QDateTime end() const { return step == 4 ? userEnd : moved(step, start, 1); }
    bool shows(const Posted &p) const
    {
        // A line posted at the first moment of the next period belongs to that period only.
        return p.kind == kind && (all || (p.time >= start && p.time < end()));
    }

    QString title(const QDateTime &present) const
    {
        static const char *const bases[] = {"记录", "类别汇总表", "名称汇总表", "型号汇总表"};
        static const char *const kinds[] = {"入库登记", "出库登记", "调拨登记"};
        const QString t = QString::fromUtf8(kinds[kind]) + QString::fromUtf8(bases[summary]);
        if (all)
            return QStringLiteral("全部") + t;
        if (step == 4) {
            const QString form = QStringLiteral("yyyy年M月d日H:mm");
            return start.toString(form) + QStringLiteral("至") + userEnd.toString(form) + t;
        }
        const QDateTime s = periodStart(step, present);
        int n = 0;
        switch (step) {
        case 0: n = start.date().year() - s.date().year(); break;
        case 1: n = 12 * (start.date().year() - s.date().year()) + start.date().month() - s.date().month(); break;
        case 2: n = int(s.date().daysTo(start.date()) / 7); break;
        default: n = int(s.date().daysTo(start.date())); break;
        }
        if (step == 3) {
            if (n >= -1 && n <= 1)
                return QString::fromUtf8(n < 0 ? "昨天" : n == 0 ? "今天" : "明天") + t;
            return start.toString(QStringLiteral("yyyy年MM月dd日")) + t;
        }
        static const char *const units[] = {"年", "月", "周"};
        if (n >= -1 && n <= 1)
            return QString::fromUtf8(n < 0 ? "上" : n == 0 ? "本" : "下") + QString::fromUtf8(units[step]) + t;
        switch (step) {
        case 0: return start.toString(QStringLiteral("yyyy年")) + t;
        case 1: return start.toString(QStringLiteral("yyyy年M月")) + t;
        default:
            return start.toString(QStringLiteral("yyyy年M月d日")) + QStringLiteral("至")
                   + start.addDays(6).toString(QStringLiteral("yyyy年M月d日")) + t;
        }
    }

    // The rows the record view shows and their money.
    std::pair<int, qint64> recordTotals() const
    {
        QSet<QString> groups;
        int rows = 0;
        qint64 cents = 0;
        for (const Posted &p : lines)
            if (shows(p)) {
                ++rows;
                cents += p.cents;
                const Goods &g = kGoods[p.goods];
                const QString cat = QString::fromUtf8(g.category), name = QString::fromUtf8(g.name);
                groups << (summary == 1 ? cat : summary == 2 ? cat + u'|' + name : cat + u'|' + name + u'|' + QString::fromUtf8(g.model));
            }
        return {summary == 0 ? rows : int(groups.size()), cents};
    }
    // Takes quantity of goods out of its layers; the cost in cents.
    qint64 takeOut(int goods, int quantity)
    {
        qint64 cost = 0;
        std::deque<std::pair<int, qint64>> &l = layers[goods];
        while (quantity > 0 && !l.empty()) {
            std::pair<int, qint64> &layer = newestFirst ? l.back() : l.front();
            const int taken = std::min(quantity, layer.first);
            cost += taken * layer.second;
            quantity -= taken;
            layer.first -= taken;
            if (layer.first == 0) {
                if (newestFirst)
                    l.pop_back();
                else
                    l.pop_front();
            }
        }
        return cost;
    }

    QString recordPanel() const
    {
        const auto [n, cents] = recordTotals();
        static const char *const words[] = {"入库", "出库", "调拨"};
        const QString counted = QString::fromUtf8(words[kind]) + QString::number(n) + (summary == 0 ? QStringLiteral("次") : QStringLiteral("类"));
        // Transfers carry no money.
        return kind == 2 ? counted : counted + QStringLiteral(" 总额:") + money(cents) + QStringLiteral("元");
    }
    // The stock view of the cost layers: how many layers hold stock (goods or groups in summary) and
    // what they are worth.
    QString layerPanel() const
    {
        QSet<QString> groups;
        int n = 0;
        qint64 cents = 0;
        for (const auto &[goods, list] : layers)
            for (const auto &[quantity, price] : list) {
                ++n;
                cents += quantity * price;
                const Goods &g = kGoods[goods];
                const QString cat = QString::fromUtf8(g.category), name = QString::fromUtf8(g.name);
                groups << (summary == 1 ? cat : summary == 2 ? cat + u'|' + name : cat + u'|' + name + u'|' + QString::fromUtf8(g.model));
            }
        if (summary == 0)
            return QStringLiteral("入库序列%1项 总额:").arg(n) + money(cents) + QStringLiteral("元");
        return QStringLiteral("入库货品%1种 总额:").arg(groups.size()) + money(cents) + QStringLiteral("元");
    }
};

} // namespace

TEST_P(MainwinRandomOrder, ManyStepsInRandomOrderKeepViewsStockAndNumbersTrue)
{
    const unsigned startNumber = GetParam().startNumber;
    std::cout << "[ random order start " << startNumber << ", cost method " << GetParam().costMode << " ]" << std::endl;
    std::mt19937 rng(startNumber);
    const auto pick = [&rng](unsigned n) { return int(rng() % n); };

    Model model;
    model.newestFirst = GetParam().costMode == 1;
    model.weekStart = workspace().settings.WDivider;
    ASSERT_EQ(workspace().settings.MDivider, 1);
    ASSERT_EQ(workspace().settings.DDivider, 1);
    // The program starts on the current period of its stored kind; the month is chosen as a user does.
    if (workspace().view.TimeStep == 1)
        click(QStringLiteral("mnuTimeRange_0"));
    click(QStringLiteral("mnuTimeRange_1"));
    click(QStringLiteral("mnuSubSearch_3"));
    model.start = model.periodStart(1, now);
    const QDateTime firstClock = now;
    // The title is worked out when the record view loads; the clock moving on does not retitle it.
    QDateTime loadedAt = now;
    // The record view sorted by a column header the user clicked: its field and direction (+1 up, -1
    // down, 0 not known yet: every value the same). Other column sets (another kind, a summary) end it.
    QString sortedBy;
    int sortDirection = 0;

    QStringList trail;   // the steps so far, shown with a failure
    for (int stepNo = 0; stepNo < 260; ++stepNo) {
        const int op = pick(100);
        QString did;
        if (op < 34) {
            // A stock-in through the engine.
            const int g = pick(4), quantity = 1 + pick(5);
            const QString location = QString::fromUtf8(kLocations[pick(2)]);
            const char *price = kPrices[pick(4)];
            QStringList texts, values;
            lineOf(g, location, model.lastNumber[0] + 1, quantity, price, texts, values);
            QString last = QString::number(model.lastNumber[0]);
            did = QStringLiteral("in %1 %2x%3@%4").arg(QString::fromUtf8(kGoods[g].code), location).arg(quantity).arg(QString::fromUtf8(price));
            ASSERT_EQ(postByEngine(0, texts, values, last), 0) << did.toStdString() << ui.lastMessage().toStdString();
            ++model.lastNumber[0];
            model.lines << Posted{0, g, centsOf(price, quantity), now};
            model.stock[{g, location}] += quantity;
            model.layers[g].push_back({quantity, centsOf(price, 1)});
        } else if (op < 50) {
            // A stock-out through the engine; one in four asks for more than the location holds.
            const int g = pick(4);
            const QString location = QString::fromUtf8(kLocations[pick(2)]);
            const int held = model.stock.count({g, location}) ? model.stock[{g, location}] : 0;
            const bool tooMuch = held == 0 || pick(4) == 0;
            const int quantity = tooMuch ? held + 1 + pick(3) : 1 + pick(unsigned(held));
            const char *price = kPrices[pick(4)];
            QStringList texts, values;
            lineOf(g, location, model.lastNumber[1] + 1, quantity, price, texts, values);
            QString last = QString::number(model.lastNumber[1]);
            did = QStringLiteral("out %1 %2x%3@%4").arg(QString::fromUtf8(kGoods[g].code), location).arg(quantity).arg(QString::fromUtf8(price));
            ui.clear();
            const int result = postByEngine(1, texts, values, last);
            if (tooMuch) {
                ASSERT_NE(result, 0) << did.toStdString();
                ASSERT_FALSE(ui.messages.isEmpty()) << did.toStdString();
            } else {
                ASSERT_EQ(result, 0) << did.toStdString() << ui.lastMessage().toStdString();
                ++model.lastNumber[1];
                // Without a sales price of its own the line goes out at the cost of the layers it takes.
                model.lines << Posted{1, g, model.takeOut(g, quantity), now};
                model.stock[{g, location}] -= quantity;
            }
        } else if (op < 56) {
            // A transfer through the engine to the other location; one in four moves more than lies there.
            const int g = pick(4), from = pick(2);
            const QString location = QString::fromUtf8(kLocations[from]), destination = QString::fromUtf8(kLocations[1 - from]);
            const int held = model.stock.count({g, location}) ? model.stock[{g, location}] : 0;
            const bool tooMuch = held == 0 || pick(4) == 0;
            const int quantity = tooMuch ? held + 1 + pick(3) : 1 + pick(unsigned(held));
            QStringList texts, values;
            lineOf(g, location, model.lastNumber[2] + 1, quantity, "0", texts, values);
            texts[6] = destination;
            QString last = QString::number(model.lastNumber[2]);
            did = QStringLiteral("move %1 %2>%3 x%4").arg(QString::fromUtf8(kGoods[g].code), location, destination).arg(quantity);
            ui.clear();
            const int result = postByEngine(2, texts, values, last);
            if (tooMuch) {
                ASSERT_NE(result, 0) << did.toStdString();
                ASSERT_FALSE(ui.messages.isEmpty()) << did.toStdString();
            } else {
                ASSERT_EQ(result, 0) << did.toStdString() << ui.lastMessage().toStdString();
                ++model.lastNumber[2];
                model.lines << Posted{2, g, 0, now};
                model.stock[{g, location}] -= quantity;
                model.stock[{g, destination}] += quantity;
            }
        } else if (op < 62) {
            // A stock-in typed into the entry window; one in four has a quantity that is no number. One
            // in three of the others is a document of two lines, the first posted with 下一项 and the
            // second a second later (past midnight when the first was the last second of a day).
            const bool garbled = pick(4) == 0;
            const bool twoLines = !garbled && pick(3) == 0;
            // One in five goes to an older document: its number typed over the proposal.
            const int older = !garbled && model.lastNumber[0] > 1 && pick(5) == 0 ? 1 + pick(unsigned(model.lastNumber[0] - 1)) : 0;
            struct Typed
            {
                int g, quantity;
                QString location;
                const char *price;
            };
            QList<Typed> typed;
            for (int l = 0; l < (twoLines ? 2 : 1); ++l) {
                const int g = pick(4), quantity = 1 + pick(5);
                typed << Typed{g, quantity, QString::fromUtf8(kLocations[pick(2)]), kPrices[pick(4)]};
            }
            did = QStringLiteral("typed in");
            for (const Typed &t : typed)
                did += QStringLiteral(" %1 %2x%3@%4").arg(QString::fromUtf8(kGoods[t.g].code), t.location).arg(t.quantity)
                           .arg(QString::fromUtf8(t.price));
            if (garbled)
                did += QStringLiteral(" garbled");
            if (older)
                did += QStringLiteral(" to document %1").arg(older);
            QString proposed, numberForSecond;
            QList<QDateTime> times;
            runEntryWindow = [&](frmInOut &entry) {
                proposed = entry.txtGoodInf[0]->text();
                if (older) {
                    entry.txtGoodInf[0]->setFocus();
                    entry.txtGoodInf[0]->selectAll();
                    QTest::keyClicks(entry.txtGoodInf[0], QString::number(older));
                    QTest::keyClick(entry.txtGoodInf[0], Qt::Key_Tab);
                }
                for (int l = 0; l < typed.size(); ++l) {
                    const Typed &t = typed.at(l);
                    const QStringList texts{QString::fromUtf8(kGoods[t.g].category), QString::fromUtf8(kGoods[t.g].name),
                                            QString::fromUtf8(kGoods[t.g].model), t.location, QStringLiteral("个"),
                                            QStringLiteral("Li"), QStringLiteral("Hua")};
                    for (int i = 0; i < 7; ++i)
                        entry.cmbGoodInf[i]->setEditText(texts.at(i));
                    retypeBox(entry.txtGoodInf[1], garbled ? QStringLiteral("1x") : QString::number(t.quantity));
                    retypeBox(entry.txtGoodInf[2], QString::fromUtf8(t.price));
                    times << now;
                    if (l + 1 < typed.size()) {
                        QTest::mouseClick(entry.cmdCommand[1], Qt::LeftButton);   // 下一项
                        numberForSecond = entry.txtGoodInf[0]->text();
                        now = now.addSecs(1);
                    } else {
                        QTest::mouseClick(entry.cmdCommand[2], Qt::LeftButton);   // 确定
                    }
                }
                if (entry.isVisible())
                    QTest::mouseClick(entry.cmdCommand[3], Qt::LeftButton);
            };
            ui.clear();
            const QDateTime openedAt = now;
            click(QStringLiteral("mnuSubOperate_0"));
            runEntryWindow = nullptr;
            // The launcher brings the record view to stock-in records out of summary mode.
            if (model.kind != 0 || model.summary != 0) {
                loadedAt = openedAt;
                sortedBy.clear();
            }
            model.kind = 0;
            model.summary = 0;
            ASSERT_EQ(proposed.toInt(), model.lastNumber[0] + 1) << did.toStdString() << " proposed " << proposed.toStdString();
            if (twoLines && !older) {
                // The second line belongs to the same document.
                ASSERT_EQ(numberForSecond, proposed) << did.toStdString();
            }
            if (garbled) {
                ASSERT_FALSE(ui.messages.isEmpty()) << did.toStdString();
            } else {
                ASSERT_TRUE(ui.messages.isEmpty()) << did.toStdString() << ui.lastMessage().toStdString();
                if (!older)
                    ++model.lastNumber[0];
                for (int l = 0; l < typed.size(); ++l) {
                    const Typed &t = typed.at(l);
                    model.lines << Posted{0, t.g, centsOf(t.price, t.quantity), times.at(l)};
                    model.stock[{t.g, t.location}] += t.quantity;
                    model.layers[t.g].push_back({t.quantity, centsOf(t.price, 1)});
                }
            }
        } else if (op < 70) {
            // The clock moves on: an hour, a day, to the last second of the month or to the first of the next.
            switch (pick(4)) {
            case 0: now = now.addSecs(3600); break;
            case 1: now = now.addDays(1 + pick(3)); break;
            case 2: {
                const QDate d = now.date();
                now = QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), QTime(23, 59, 59));
                break;
            }
            default: {
                const QDate d = now.date().addMonths(1);
                now = QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
                break;
            }
            }
            did = QStringLiteral("clock ") + now.toString(Qt::ISODate);
        } else if (op < 72) {
            // The clock set back before the program started: the posting is refused and leaves nothing.
            const QDateTime kept = now;
            now = firstClock.addDays(-1);
            QStringList texts, values;
            lineOf(0, QStringLiteral("W1"), model.lastNumber[0] + 1, 1, "2", texts, values);
            QString last = QString::number(model.lastNumber[0]);
            ui.clear();
            ui.answer(MsgAnswer::Cancel);
            did = QStringLiteral("in with the clock set back");
            ASSERT_NE(postByEngine(0, texts, values, last), 0) << did.toStdString();
            now = kept;
        } else if (op < 76) {
            // 快速库存查询 of a goods by its code: the stock at the location it shows, or at every
            // location while the views are summed.
            const int g = pick(4);
            did = QStringLiteral("stock query ") + QString::fromUtf8(kGoods[g].code);
            QString location, quantity;
            runEntryWindow = [&](frmInOut &entry) {
                // The menu the command came from is closing; the query window takes the keyboard.
                entry.show();
                for (int wait = 0; wait < 100 && QApplication::activeWindow() != &entry; ++wait) {
                    entry.activateWindow();
                    QTest::qWait(10);
                }
                entry.txtGoodInf[4]->setFocus();
                QTest::keyClicks(entry.txtGoodInf[4], QString::fromUtf8(kGoods[g].code));
                QTest::keyClick(entry.txtGoodInf[4], Qt::Key_Return);
                // The first Return may take the code from the completion list; the second looks it up.
                if (entry.cmbGoodInf[0]->currentText().isEmpty())
                    QTest::keyClick(entry.txtGoodInf[4], Qt::Key_Return);
                location = entry.cmbGoodInf[3]->currentText();
                quantity = entry.txtGoodInf[1]->text();
                QTest::mouseClick(entry.cmdCommand[3], Qt::LeftButton);
            };
            ui.clear();
            click(QStringLiteral("mnuSubQuery"));
            runEntryWindow = nullptr;
            ASSERT_TRUE(ui.messages.isEmpty()) << did.toStdString() << ui.lastMessage().toStdString();
            int expected = 0;
            for (const auto &[at, held] : model.stock)
                if (at.first == g && (model.summary > 0 || at.second == location))
                    expected += held;
            if (model.summary > 0) {
                ASSERT_EQ(location.toStdString(), "全部") << did.toStdString();
            }
            // Asked where the goods lies, while it lies anywhere.
            if (model.summary == 0 && expected == 0) {
                for (const auto &[at, held] : model.stock)
                    ASSERT_FALSE(at.first == g && held != 0) << did.toStdString() << " at " << location.toStdString();
            }
            ASSERT_FALSE(quantity.isEmpty()) << did.toStdString();
            ASSERT_EQ(quantity.toDouble(), expected) << did.toStdString() << " at " << location.toStdString();
        } else if (op < 80) {
            // A stock-out typed into the entry window: the goods by its code, the location and the
            // quantity typed; the price is the system's (自动) and the line goes out at its layers' cost.
            const int g = pick(4);
            const QString location = QString::fromUtf8(kLocations[pick(2)]);
            const int held = model.stock.count({g, location}) ? model.stock[{g, location}] : 0;
            if (held == 0)
                continue;
            const int quantity = 1 + pick(unsigned(held));
            did = QStringLiteral("typed out %1 %2x%3").arg(QString::fromUtf8(kGoods[g].code), location).arg(quantity);
            QString proposed, price;
            runEntryWindow = [&](frmInOut &entry) {
                entry.show();
                for (int wait = 0; wait < 100 && QApplication::activeWindow() != &entry; ++wait) {
                    entry.activateWindow();
                    QTest::qWait(10);
                }
                proposed = entry.txtGoodInf[0]->text();
                const auto type = [](QWidget *box, const QString &text) {
                    box->setFocus();
                    if (auto *edit = qobject_cast<QLineEdit *>(box))
                        edit->selectAll();
                    else if (auto *combo = qobject_cast<QComboBox *>(box))
                        combo->lineEdit()->selectAll();
                    QTest::keyClicks(box, text);
                    QTest::keyClick(box, Qt::Key_Return);
                };
                type(entry.txtGoodInf[4], QString::fromUtf8(kGoods[g].code));
                if (entry.cmbGoodInf[0]->currentText().isEmpty())
                    QTest::keyClick(entry.txtGoodInf[4], Qt::Key_Return);
                type(entry.cmbGoodInf[3], location);
                type(entry.cmbGoodInf[5], QStringLiteral("Li"));
                type(entry.cmbGoodInf[6], QStringLiteral("Hua"));
                type(entry.txtGoodInf[1], QString::number(quantity));
                price = entry.txtGoodInf[2]->text();
                QTest::mouseClick(entry.cmdCommand[2], Qt::LeftButton);
                if (entry.isVisible())
                    QTest::mouseClick(entry.cmdCommand[3], Qt::LeftButton);
            };
            ui.clear();
            const QDateTime openedAt = now;
            click(QStringLiteral("mnuSubOperate_1"));
            runEntryWindow = nullptr;
            if (model.kind != 1 || model.summary != 0) {
                loadedAt = openedAt;
                sortedBy.clear();
            }
            model.kind = 1;
            model.summary = 0;
            ASSERT_EQ(proposed.toInt(), model.lastNumber[1] + 1) << did.toStdString() << " proposed " << proposed.toStdString();
            ASSERT_EQ(price.toStdString(), "自动") << did.toStdString();
            ASSERT_TRUE(ui.messages.isEmpty()) << did.toStdString() << ui.lastMessage().toStdString();
            ++model.lastNumber[1];
            model.lines << Posted{1, g, model.takeOut(g, quantity), now};
            model.stock[{g, location}] -= quantity;
        } else if (op < 83) {
            // Seldom (a start takes a while): the program closed and started again: the period, the record kind and the all-periods
            // switch come back; the summary, the sort and the stock view's kind do not.
            if (pick(2) == 0)
                continue;
            did = QStringLiteral("restart");
            ASSERT_NO_FATAL_FAILURE(restartProgram());
            // The counts of both views come as soon as the window is up.
            ASSERT_TRUE(QTest::qWaitFor([this] { return !window->statusPanel(3)->text().isEmpty() && !window->statusPanel(4)->text().isEmpty(); }, 5000));
            loadedAt = now;
            sortedBy.clear();
            model.summary = 0;
            model.stockKind = 0;
        } else if (op < 85) {
            // A click on a header of the record grid: the same column again turns the order round.
            if (model.summary != 0)
                continue;
            static const char *const fields[] = {"数量", "总额", "货品编码", "时间"};
            const QString field = QString::fromUtf8(fields[pick(4)]);
            if (model.kind == 2 && field == QStringLiteral("总额"))
                continue;   // transfers carry no money
            DataGrid *grid = window->DBGrid(0);
            int column = -1;
            for (int c = 0; c < grid->queryModel()->columnCount(); ++c)
                if (grid->queryModel()->column(c).field == field)
                    column = c;
            ASSERT_GE(column, 0) << field.toStdString();
            did = QStringLiteral("header ") + field;
            grid->scrollTo(grid->model()->index(0, column));
            QHeaderView *header = grid->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            loadedAt = now;
            const int before = sortedBy == field ? sortDirection : 0;
            sortedBy = field;
            sortDirection = 0;
            QueryTableModel *records = window->Data(0)->model();
            records->fetchAll();
            for (int row = 1; row < records->rowCount() && sortDirection == 0; ++row) {
                const QVariant a = records->value(row - 1, field), b = records->value(row, field);
                const bool numeric = field == QStringLiteral("数量") || field == QStringLiteral("总额");
                const int cmp = numeric ? (a.toDouble() < b.toDouble() ? 1 : a.toDouble() > b.toDouble() ? -1 : 0)
                                        : (a.toString() < b.toString() ? 1 : a.toString() > b.toString() ? -1 : 0);
                sortDirection = cmp;
            }
            if (before != 0 && sortDirection != 0) {
                ASSERT_EQ(sortDirection, -before) << did.toStdString();
            }
        } else {
            // A view command from the menus.
            static const char *const commands[] = {"mnuSubSearch_0", "mnuSubSearch_1", "mnuSubSearch_3", "mnuTimeRange_0",
                                                   "mnuTimeRange_1", "mnuTimeRange_2", "mnuTimeRange_3", "mnuViewAll",
                                                   "mnuDir_0",       "mnuDir_1",       "mnuSubSum_0",    "mnuSubSum_1",
                                                   "mnuSubSum_2",    "mnuNoneSum",     "mnuViewRefresh", "mnuDir_2",
                                                   "mnuCheck_0",     "mnuCheck_1",     "mnuSubSearch_2", "mnuTimeRange_4"};
            const QString c = QString::fromUtf8(commands[pick(20)]);
            // Period commands are disabled while every period shows.
            if (model.all && (c.startsWith(QStringLiteral("mnuSubSearch")) || c.startsWith(QStringLiteral("mnuTimeRange"))))
                continue;
            did = c;
            const int i = c.back().digitValue();
            // The dates the period commands ask for: under a user-defined period every command but
            // 快速检索 asks one, 快速检索 asks the start and then the end; under the other kinds only
            // 快速检索 asks, for a date moved to the start of its period. One answer in six is 取消.
            QList<QDateTime> asked;
            const int dialogs = !c.startsWith(QStringLiteral("mnuSubSearch_")) ? 0
                                : model.step == 4 ? (i == 2 ? 2 : 1)
                                                  : (i == 2 ? 1 : 0);
            const bool cancelled = dialogs > 0 && pick(6) == 0;
            for (int d = 0; d < dialogs; ++d)
                asked << QDateTime(QDate(2027, 12, 1).addDays(pick(130)),
                                   QTime(model.step == 4 ? pick(24) : 0, model.step == 4 ? 15 * pick(4) : 0));
            for (const QDateTime &t : asked)
                did += u' ' + t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            if (cancelled)
                did += QStringLiteral(" 取消");
            if (dialogs > 0) {
                // Only the boxes the period kind leaves open are typed.
                const int open = model.step == 4 ? 4 : model.step == 0 ? 1 : model.step == 1 ? 2 : 3;
                answerDates(std::make_shared<const DateAnswers>(DateAnswers{asked, open, cancelled}), 0);
            }
            click(c);
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << did.toStdString();
            if (cancelled) {
                trail << did;
                continue;
            }
            // A date typed in the boxes of the kind: the finer boxes keep what the dialog showed,
            // and the date moves to the start of its period.
            const auto entered = [&](int d) {
                const QDateTime t = asked.at(d);
                return model.step == 4 ? t : model.periodStart(model.step, QDateTime(t.date(), QTime(0, 0)));
            };
            const bool reloads = c.startsWith(QStringLiteral("mnuSubSearch_")) || c == QStringLiteral("mnuViewAll")
                                 || c == QStringLiteral("mnuViewRefresh")
                                 || (c.startsWith(QStringLiteral("mnuTimeRange_")) && i != model.step)
                                 || (c.startsWith(QStringLiteral("mnuDir_")) && i != model.kind)
                                 || (c.startsWith(QStringLiteral("mnuSubSum_")) && i + 1 != model.summary)
                                 || (c == QStringLiteral("mnuNoneSum") && model.summary != 0);
            if (reloads)
                loadedAt = now;
            if (c.startsWith(QStringLiteral("mnuSubSearch_")) && model.step == 4) {
                const QDateTime oldStart = model.start, oldEnd = model.userEnd;
                switch (i) {
                case 0: model.userEnd = oldStart; model.start = entered(0); break;
                case 1: model.start = oldEnd; model.userEnd = entered(0).addDays(1); break;
                case 2: model.start = entered(0); model.userEnd = entered(1); break;
                default: model.start = entered(0); model.userEnd = now; break;
                }
                if (model.start > model.userEnd)
                    std::swap(model.start, model.userEnd);
            } else if (c.startsWith(QStringLiteral("mnuSubSearch_")))
                model.start = i == 0 ? Model::moved(model.step, model.start, -1)
                              : i == 1 ? Model::moved(model.step, model.start, 1)
                              : i == 2 ? entered(0)
                                       : model.periodStart(model.step, now);
            else if (c.startsWith(QStringLiteral("mnuTimeRange_")) && i != model.step) {
                // The user-defined period takes the start and end of the period it leaves.
                if (i == 4)
                    model.userEnd = model.end();
                model.start = model.periodStart(i, model.start);
                model.step = i;
            } else if (c == QStringLiteral("mnuViewAll"))
                model.all = !model.all;
            else if (c.startsWith(QStringLiteral("mnuDir_"))) {
                if (model.kind != i)
                    sortedBy.clear();
                model.kind = i;
            }
            else if (c.startsWith(QStringLiteral("mnuCheck_")))
                model.stockKind = i;
            else if (c.startsWith(QStringLiteral("mnuSubSum_"))) {
                sortedBy.clear();
                model.summary = i + 1;
            } else if (c == QStringLiteral("mnuNoneSum")) {
                if (model.summary != 0)
                    sortedBy.clear();
                model.summary = 0;
            }
        }
        trail << did;
        SCOPED_TRACE(QStringLiteral("start %1, step %2 (%3); the last steps: %4")
                         .arg(startNumber).arg(stepNo).arg(did, trail.mid(std::max(0, int(trail.size()) - 8)).join(QStringLiteral(", ")))
                         .toStdString());

        // The record view: its title, rows and totals as worked out by hand.
        // A posting that reads the record view again titles it anew.
        if (window->lblTitle(0)->text() != model.title(loadedAt) && window->lblTitle(0)->text() == model.title(now))
            loadedAt = now;
        ASSERT_EQ(window->lblTitle(0)->text().toStdString(), model.title(loadedAt).toStdString());
        QueryTableModel *records = window->Data(0)->model();
        records->fetchAll();
        ASSERT_EQ(records->rowCount(), model.recordTotals().first);
        ASSERT_EQ(window->statusPanel(3)->text().toStdString(), model.recordPanel().toStdString());
        // Rows the postings added since the click keep the order the user chose.
        if (!sortedBy.isEmpty()) {
            const bool numeric = sortedBy == QStringLiteral("数量") || sortedBy == QStringLiteral("总额");
            for (int row = 1; row < records->rowCount(); ++row) {
                const QVariant a = records->value(row - 1, sortedBy), b = records->value(row, sortedBy);
                const int cmp = numeric ? (a.toDouble() < b.toDouble() ? 1 : a.toDouble() > b.toDouble() ? -1 : 0)
                                        : (a.toString() < b.toString() ? 1 : a.toString() > b.toString() ? -1 : 0);
                if (cmp != 0 && sortDirection == 0)
                    sortDirection = cmp;
                ASSERT_TRUE(cmp == 0 || cmp == sortDirection)
                    << sortedBy.toStdString() << " row " << row << ": " << a.toString().toStdString() << " then " << b.toString().toStdString();
            }
        }

        // The stock of every goods at every location, in the stock view and in the cost layers.
        QueryTableModel *stock = window->Data(1)->model();
        stock->fetchAll();
        std::map<std::pair<int, QString>, int> shown;
        for (int row = 0; model.summary == 0 && model.stockKind == 0 && row < stock->rowCount(); ++row) {
            const QString code = stock->value(row, QStringLiteral("货品编码")).toString();
            int g = 0;
            while (g < 4 && QString::fromUtf8(kGoods[g].code) != code)
                ++g;
            ASSERT_LT(g, 4) << code.toStdString();
            shown[{g, stock->value(row, QStringLiteral("货位")).toString()}] += stock->value(row, QStringLiteral("数量")).toInt();
        }
        std::map<int, int> perGoods;
        for (const auto &[at, quantity] : model.stock) {
            perGoods[at.first] += quantity;
            if (model.summary == 0 && model.stockKind == 0) {
                ASSERT_EQ(shown.count(at) ? shown[at] : 0, quantity) << kGoods[at.first].code << ' ' << at.second.toStdString();
            }
        }
        for (const auto &[at, quantity] : shown)
            ASSERT_EQ(model.stock.count(at) ? model.stock.at(at) : 0, quantity) << kGoods[at.first].code;
        for (int g = 0; g < 4; ++g) {
            const double layered = data().scalar(QStringLiteral("SELECT COALESCE(SUM(数量), 0) FROM 库存序列表 WHERE ID=?"), {g + 1}).toDouble();
            const double held = data().scalar(QStringLiteral("SELECT COALESCE(SUM(数量), 0) FROM 当前库存表 WHERE ID=?"), {g + 1}).toDouble();
            ASSERT_EQ(held, perGoods[g]) << kGoods[g].code;
            ASSERT_EQ(layered, perGoods[g]) << kGoods[g].code;
            QStringList stored, kept;
            QSqlQuery q = data().exec(QStringLiteral("SELECT 数量, 单价 FROM 库存序列表 WHERE ID=? AND 数量<>0 ORDER BY 时标, rowid"), {g + 1});
            while (q.next())
                stored << QStringLiteral("%1@%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
            for (const auto &[quantity, cents] : model.layers[g])
                kept << QStringLiteral("%1@%2").arg(double(quantity)).arg(double(cents) / 100);
            ASSERT_EQ(stored.join(u' ').toStdString(), kept.join(u' ').toStdString()) << kGoods[g].code;
        }
        if (model.stockKind == 1) {
            ASSERT_EQ(window->statusPanel(4)->text().toStdString(), model.layerPanel().toStdString());
        }
        // Every number posted once, without gaps.
        for (int k = 0; k < 3; ++k) {
            static const char *const tables[] = {"入库记录表", "出库记录表", "调拨记录表"};
            static const char *const columns[] = {"入库单号", "出库单号", "调拨单号"};
            const QString table = QString::fromUtf8(tables[k]), column = QString::fromUtf8(columns[k]);
            ASSERT_EQ(data().scalar(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(column, table)).toInt(), model.lastNumber[k]);
            ASSERT_EQ(data().scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(column, table)).toInt(), model.lastNumber[k]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, MainwinRandomOrder,
                         ::testing::Values(Run{20271230u, 0}, Run{20280229u, 1}, Run{7u, 0}),
                         [](const ::testing::TestParamInfo<Run> &info) {
                             return "Start" + std::to_string(info.param.startNumber) + (info.param.costMode ? "Lifo" : "Fifo");
                         });

// A document of two lines typed over midnight at the end of January: its first line is January's, its
// second February's, both under the one number; each month, and the year, shows its own lines and
// totals, and the next document takes the next number.
TEST_F(MainwinProgramRun, ADocumentTypedOverMidnightAtAMonthsEndFallsInBothMonthsUnderOneNumber)
{
    now = QDateTime(QDate(2028, 1, 31), QTime(23, 59, 59));
    if (workspace().view.TimeStep == 1)
        click(QStringLiteral("mnuTimeRange_0"));
    click(QStringLiteral("mnuTimeRange_1"));
    click(QStringLiteral("mnuSubSearch_3"));   // 返回本月
    ASSERT_EQ(window->lblTitle(0)->text().toStdString(), "本月入库登记记录");

    const QStringList numbers = typeDocument({{0, QStringLiteral("W1"), 3, QStringLiteral("2")},
                                              {1, QStringLiteral("W1"), 2, QStringLiteral("2.5")}});
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers.at(0).toInt(), 1);
    EXPECT_EQ(numbers.at(1), numbers.at(0));
    EXPECT_EQ(now, QDateTime(QDate(2028, 2, 1), QTime(0, 0)));
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT group_concat(时间 || '|' || 入库单号, ',') FROM 入库记录表")).toString().toStdString(),
              "2028-01-31 23:59:59|1,2028-02-01 00:00:00|1");

    // January, as loaded before midnight: the first line only.
    EXPECT_EQ(shownCodes(), QStringList{QStringLiteral("X1")});
    EXPECT_EQ(window->statusPanel(3)->text().toStdString(), "入库1次 总额:￥6.00元");

    struct Look
    {
        const char *command, *title;
        QStringList codes;
        const char *panel;
    };
    const Look looks[] = {
        {"mnuSubSearch_1", "本月入库登记记录", {"X2"}, "入库1次 总额:￥5.00元"},          // 下一月: February is this month now
        {"mnuSubSearch_0", "上月入库登记记录", {"X1"}, "入库1次 总额:￥6.00元"},          // 上一月
        {"mnuTimeRange_3", "2028年01月01日入库登记记录", {}, "入库0次 总额:￥0.00元"},    // the day the month began
        {"mnuSubSearch_3", "今天入库登记记录", {"X2"}, "入库1次 总额:￥5.00元"},          // 返回当天: 1 February
        {"mnuSubSearch_0", "昨天入库登记记录", {"X1"}, "入库1次 总额:￥6.00元"},          // 前一天: 31 January
        {"mnuTimeRange_0", "本年入库登记记录", {"X1", "X2"}, "入库2次 总额:￥11.00元"},
        // The week of 1 January (from Monday 27 December), then back to the week of 31 January.
        {"mnuTimeRange_2", "2027年12月27日至2028年1月2日入库登记记录", {}, "入库0次 总额:￥0.00元"},
        {"mnuSubSearch_3", "本周入库登记记录", {"X1", "X2"}, "入库2次 总额:￥11.00元"},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.command);
        click(QString::fromUtf8(look.command));
        EXPECT_EQ(window->lblTitle(0)->text().toStdString(), look.title);
        EXPECT_EQ(shownCodes(), look.codes);
        EXPECT_EQ(window->statusPanel(3)->text().toStdString(), look.panel);
    }

    // The next document takes the next number.
    const QStringList next = typeDocument({{2, QStringLiteral("W2"), 1, QStringLiteral("7.1")}});
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next.at(0).toInt(), 2);
}

// Lines added later to older documents, their numbers typed over the proposal (plain or in the
// seven-digit form), and one under a number beyond the last: each time the next new document gets
// a number of its own, never the one after an older document's, which is in use.
TEST_F(MainwinProgramRun, ALineAddedToAnOlderDocumentLeavesTheNextNumberFree)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(typeDocument({{i, QStringLiteral("W1"), 1, QStringLiteral("2")}}).value(0).toInt(), i + 1);
    struct Case
    {
        const char *typed;
        int next;   // the number the following new document is proposed
    };
    for (const Case &c : {Case{"1", 4}, Case{"0000002", 5}, Case{"9", 10}}) {
        SCOPED_TRACE(c.typed);
        runEntryWindow = [&](frmInOut &entry) {
            entry.txtGoodInf[0]->setFocus();
            entry.txtGoodInf[0]->selectAll();
            QTest::keyClicks(entry.txtGoodInf[0], QString::fromUtf8(c.typed));
            QTest::keyClick(entry.txtGoodInf[0], Qt::Key_Tab);
            const QStringList texts{QString::fromUtf8(kGoods[3].category), QString::fromUtf8(kGoods[3].name),
                                    QString::fromUtf8(kGoods[3].model), QStringLiteral("W1"), QStringLiteral("个"),
                                    QStringLiteral("Li"), QStringLiteral("Hua")};
            for (int i = 0; i < 7; ++i)
                entry.cmbGoodInf[i]->setEditText(texts.at(i));
            retypeBox(entry.txtGoodInf[1], QStringLiteral("2"));
            retypeBox(entry.txtGoodInf[2], QStringLiteral("2.5"));
            QTest::mouseClick(entry.cmdCommand[2], Qt::LeftButton);
            if (entry.isVisible())
                QTest::mouseClick(entry.cmdCommand[3], Qt::LeftButton);
        };
        click(QStringLiteral("mnuSubOperate_0"));
        runEntryWindow = nullptr;
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        const QStringList next = typeDocument({{0, QStringLiteral("W2"), 1, QStringLiteral("7.1")}});
        ASSERT_EQ(next.size(), 1);
        EXPECT_EQ(next.at(0).toInt(), c.next);
    }
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT group_concat(入库单号, ',') FROM (SELECT 入库单号 FROM 入库记录表 ORDER BY rowid)"))
                  .toString().toStdString(),
              "1,2,3,1,4,2,5,9,10");
}
