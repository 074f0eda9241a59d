// The result window worked in an order nobody planned: sorts typed and by header clicks, filters built
// in the filter window (dates across month, leap-day and year ends, in the forms users type them,
// and values that are no date), changes made meanwhile and 刷新. From a printed starting number; after every
// step the rows shown are the model's rows, in the order of the last sort where one holds, and a
// refused step leaves rows and statement as they were.
#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

using namespace kv;
using kv::test::whenModal;

namespace {

struct Row
{
    QString category;
    int price = 0;
    std::optional<QDateTime> visited;
};

// One condition of the model: the field, the operator and the value it compares with.
struct Condition
{
    QString field;
    QString op;
    QVariant value;   // int for 入库单价, QString for 类别, QDateTime for 访问时间
};

class QueryResultRandomSteps : public kv::test::QueryFixture
{
protected:
    std::map<QString, Row> rows;        // by code
    QList<Condition> filters;           // all hold at once
    QList<std::pair<QString, bool>> order;   // the last sort, by field and descending; empty: the statement's own
    const QString statement = QStringLiteral("SELECT ID, 货品编码, 类别, 名称, 入库单价, 访问时间 FROM 货品信息表;");

    static int compare(const Condition &c, const Row &r, bool *known)
    {
        *known = true;
        if (c.field == QStringLiteral("入库单价"))
            return r.price < c.value.toInt() ? -1 : r.price > c.value.toInt();
        if (c.field == QStringLiteral("类别"))
            return r.category == c.value.toString() ? 0 : 1;
        if (!r.visited) {
            *known = false;
            return 0;
        }
        return *r.visited < c.value.toDateTime() ? -1 : *r.visited > c.value.toDateTime();
    }
    static bool holds(const Condition &c, const Row &r)
    {
        bool known = true;
        if (c.op == QLatin1String("Is"))
            return c.field == QStringLiteral("访问时间") && !r.visited;
        const int k = compare(c, r, &known);
        if (!known)
            return false;   // a comparison with Null holds for no operator
        if (c.op == QLatin1String("="))
            return k == 0;
        if (c.op == QLatin1String("<>"))
            return k != 0;
        if (c.op == QLatin1String(">"))
            return k > 0;
        if (c.op == QLatin1String(">="))
            return k >= 0;
        if (c.op == QLatin1String("<"))
            return k < 0;
        return k <= 0;
    }

    QStringList expectedCodes() const
    {
        QStringList codes;
        for (const auto &[code, r] : rows)
            if (std::all_of(filters.begin(), filters.end(), [&](const Condition &c) { return holds(c, r); }))
                codes << code;
        return codes;
    }

    // -1, 0, 1 for two rows by one sortable field; Null first, as the database puts it.
    int byField(const QString &field, const QString &a, const QString &b) const
    {
        const Row &x = rows.at(a), &y = rows.at(b);
        if (field == QStringLiteral("货品编码"))
            return a < b ? -1 : a > b;
        if (field == QStringLiteral("入库单价"))
            return x.price < y.price ? -1 : x.price > y.price;
        if (!x.visited || !y.visited)
            return x.visited.has_value() - y.visited.has_value();
        return *x.visited < *y.visited ? -1 : *x.visited > *y.visited;
    }

    QStringList shownCodes(frmDataGrid &w)
    {
        DataGrid *grid = w.grid();
        int c = -1;
        for (int i = 0; i < grid->columnCount(); ++i)
            if (grid->columnField(i) == QStringLiteral("货品编码"))
                c = i;
        QStringList codes;
        QAbstractItemModel *m = grid->model();
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r)
            codes << m->index(r, c).data().toString();
        return codes;
    }

    void checkShown(frmDataGrid &w)
    {
        const QStringList shown = shownCodes(w);
        QStringList sorted = shown;
        sorted.sort();
        ASSERT_EQ(sorted, expectedCodes()) << CurrentSQL().toStdString();
        for (int i = 1; i < shown.size() && !order.isEmpty(); ++i) {
            for (const auto &[field, descending] : order) {
                const int k = byField(field, shown.at(i - 1), shown.at(i));
                if (k == 0)
                    continue;
                EXPECT_EQ(k, descending ? 1 : -1) << shown.at(i - 1).toStdString() << " before " << shown.at(i).toStdString()
                                                  << " by " << field.toStdString();
                break;
            }
        }
    }

    void click(QWidget &w, const char *button) { QTest::mouseClick(w.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton); }

    // An entry of a list box chosen from the keyboard: Home, then Down until it is reached.
    static void chooseByKeys(QComboBox *combo, const QString &text)
    {
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < at; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
    }

    // 过滤: in the filter window the field and the operator are chosen in their lists, the value
    // typed and 确定 clicked. A value the window refuses leaves it open: 关闭 then.
    void filterBy(frmDataGrid &w, const QString &field, const QString &op, const QString &value, bool refused)
    {
        whenModal<frmFilter>([=](frmFilter &f) {
            chooseByKeys(f.findChild<QComboBox *>(QStringLiteral("cboField")), field);
            chooseByKeys(f.findChild<QComboBox *>(QStringLiteral("cboOperator")), op);
            QLineEdit *edit = f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit();
            edit->setFocus();
            kv::test::typeText(edit, value);
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            EXPECT_EQ(f.isVisible(), refused) << "a refused value leaves the window open for correction, a taken one closes it";
            if (f.isVisible())
                QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        click(w, "cmdFilter");
    }
};

} // namespace

TEST_F(QueryResultRandomSteps, SortsFiltersAndChangesInAnyOrderShowTheModelsRows)
{
    // Moments around the ends of a month, of February in a leap year and of a year.
    const QList<QDateTime> moments{
        QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2004, 1, 1), QTime(0, 0)),
        QDateTime(QDate(2004, 2, 28), QTime(23, 59, 59)),  QDateTime(QDate(2004, 2, 29), QTime(0, 0)),
        QDateTime(QDate(2004, 2, 29), QTime(12, 0)),       QDateTime(QDate(2004, 3, 1), QTime(0, 0)),
        QDateTime(QDate(2000, 2, 29), QTime(0, 0)),        QDateTime(QDate(2004, 1, 31), QTime(23, 59, 59))};
    // How users type a moment: the forms of a whole day take only midnight, those without seconds
    // only a whole minute.
    struct Form
    {
        const char *format;
        bool day;
        bool minute;
    };
    const Form forms[] = {{"yyyy-MM-dd", true, false},        {"yyyy-M-d", true, false},
                          {"yyyy/M/d", true, false},          {"yyyy年M月d日", true, false},
                          {"M-d-yyyy", true, false},          {"yyyy-MM-dd HH:mm:ss", false, false},
                          {"yyyy/M/d H:mm", false, true},     {"yyyy-M-d H:m:s", false, false},
                          {"yyyy年M月d日 HH:mm:ss", false, false}};
    const char *noDates[] = {"2003-02-29", "2004-02-30", "2004-13-01", "2100-02-29", "明天"};
    const QStringList categories{QStringLiteral("电器"), QStringLiteral("五金"), QStringLiteral("杂货")};
    const QStringList operators{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
                                QStringLiteral("<"), QStringLiteral("<=")};
    const QStringList sortable{QStringLiteral("货品编码"), QStringLiteral("入库单价"), QStringLiteral("访问时间")};

    for (const quint32 startNumber : {20261218u, 29u, 2004u}) {
        std::cout << "random steps from starting number " << startNumber << std::endl;
        SCOPED_TRACE(::testing::Message() << "start " << startNumber);
        QRandomGenerator random(startNumber);
        const auto pick = [&](const QStringList &from) { return from.at(int(random.bounded(quint32(from.size())))); };
        const auto someMoment = [&]() -> std::optional<QDateTime> {
            if (random.bounded(5) == 0)
                return std::nullopt;
            return moments.at(int(random.bounded(quint32(moments.size()))));
        };

        // The goods, each with a price, a category and a moment (or none).
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        rows.clear();
        for (int i = 1; i <= 8; ++i) {
            const QString code = QStringLiteral("C%1").arg(i);
            const Row r{pick(categories), int(random.bounded(5, 16)), someMoment()};
            db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价, 访问时间) VALUES (?, ?, ?, '个', ?, ?)"),
                      {code, r.category, code, r.price,
                       r.visited ? QVariant(r.visited->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant()});
            rows[code] = r;
        }
        filters.clear();
        order.clear();
        provideFilterServices(*ws);
        auto w = PrepareQueryWindow(*ws, statement, {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        checkShown(*w);

        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(::testing::Message() << "step " << step);
            ui.clear();
            const QString before = CurrentSQL();
            switch (random.bounded(7)) {
            case 0: {
                // A sort typed into the sort box: one or two columns, each either way.
                QList<std::pair<QString, bool>> wanted;
                QStringList typed;
                const int n = int(random.bounded(1, 3));
                for (int i = 0; i < n; ++i) {
                    const QString field = pick(sortable);
                    const bool descending = random.bounded(2) == 0;
                    wanted.append({field, descending});
                    typed << field + (descending ? QStringLiteral(" desc") : random.bounded(2) ? QStringLiteral(" ASC") : QString());
                }
                ui.answerInput(typed.join(QStringLiteral(" , ")));
                click(*w, "cmdSort");
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                order = wanted;
                EXPECT_EQ(CurrentSQL(), before) << "a sort leaves the statement";
                break;
            }
            case 1: {
                // A click on a column's header.
                const QString field = pick(sortable);
                DataGrid *grid = w->grid();
                int c = -1;
                for (int i = 0; i < grid->columnCount(); ++i)
                    if (grid->columnField(i) == field)
                        c = i;
                ASSERT_GE(c, 0);
                QHeaderView *header = grid->horizontalHeader();
                grid->scrollTo(grid->model()->index(0, c));
                const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
                const QString list = w->lastSortList();
                ASSERT_TRUE(list.contains(field)) << list.toStdString();
                order = {{field, list.endsWith(QLatin1String("DESC"))}};
                break;
            }
            case 2:
            case 3: {
                // A filter on a moment, typed in one of the forms users write, or a value that is no date.
                const QString op = pick(operators);
                if (random.bounded(6) == 0) {
                    const QString typed = QString::fromUtf8(noDates[random.bounded(quint32(std::size(noDates)))]);
                    filterBy(*w, QStringLiteral("访问时间"), op, typed, true);
                    EXPECT_FALSE(ui.messages.isEmpty()) << "the value " << typed.toStdString() << " is taken as a date";
                    EXPECT_EQ(CurrentSQL(), before) << "a refused filter leaves the statement";
                    break;
                }
                const Form &form = forms[random.bounded(quint32(std::size(forms)))];
                QDateTime at = moments.at(int(random.bounded(quint32(moments.size()))));
                if (form.day)
                    at.setTime(QTime(0, 0));
                else if (form.minute)
                    at.setTime(QTime(at.time().hour(), at.time().minute()));
                filterBy(*w, QStringLiteral("访问时间"), op, at.toString(QString::fromUtf8(form.format)), false);
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                filters.append({QStringLiteral("访问时间"), op, at});
                order.clear();
                break;
            }
            case 4: {
                // A filter on the price or the category.
                if (random.bounded(2) == 0) {
                    const QString op = pick(operators);
                    const int price = int(random.bounded(5, 16));
                    filterBy(*w, QStringLiteral("入库单价"), op, QString::number(price), false);
                    filters.append({QStringLiteral("入库单价"), op, price});
                } else {
                    const QString op = random.bounded(2) ? QStringLiteral("=") : QStringLiteral("<>");
                    const QString category = pick(categories);
                    filterBy(*w, QStringLiteral("类别"), op, category, false);
                    filters.append({QStringLiteral("类别"), op, category});
                }
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                order.clear();
                break;
            }
            case 5: {
                // Rows that have no moment, picked by "Is".
                // A moment must still be typed, though "Is" does not compare with it.
                filterBy(*w, QStringLiteral("访问时间"), QStringLiteral("Is"), QStringLiteral("2004-02-29"), false);
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                filters.append({QStringLiteral("访问时间"), QStringLiteral("Is"), QVariant()});
                order.clear();
                checkShown(*w);
                // Once the rows without a moment are all that is left, start again from every row.
                w.reset();
                filters.clear();
                order.clear();
                w = PrepareQueryWindow(*ws, statement, {}, true, false);
                ASSERT_TRUE(w);
                w->show();
                break;
            }
            case 6: {
                // Another workstation moves a row's moment or price; 刷新 shows it.
                const QString code = QStringLiteral("C%1").arg(random.bounded(1, 9));
                Row &r = rows[code];
                r.visited = someMoment();
                r.price = int(random.bounded(5, 16));
                db().exec(QStringLiteral("UPDATE 货品信息表 SET 访问时间 = ?, 入库单价 = ? WHERE 货品编码 = ?"),
                          {r.visited ? QVariant(r.visited->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant(),
                           r.price, code});
                click(*w, "cmdRefresh");
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                break;
            }
            }
            checkShown(*w);
            // Too few rows left to show anything: start again from every row.
            if (expectedCodes().size() < 2) {
                w.reset();
                filters.clear();
                order.clear();
                w = PrepareQueryWindow(*ws, statement, {}, true, false);
                ASSERT_TRUE(w);
                w->show();
                checkShown(*w);
            }
            if (HasFatalFailure() || HasNonfatalFailure())
                break;
        }
        w.reset();
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
}
