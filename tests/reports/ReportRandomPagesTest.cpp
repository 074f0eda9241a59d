// Reports drawn from a starting number (records of random lengths with line breaks, one to three columns of
// random widths, grouping or none, a closing text or none) printed on the recording printer. Whatever
// the mix of panels, cut rows, group headings and closing text, each column prints every character
// of its values once and in record order, the closing text likewise, every group gets its heading
// before its records, the pages are numbered 1 to the last, and nothing crosses the foot line. The
// starting number is printed; REPORT_RANDOM_START runs another one.
#include "ReportFixture.h"
#include "support/RandomStart.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>

namespace kv::test {
namespace {

// A4 with 15 mm margins: L 15; in portrait W 180 and the foot line F at 276, in landscape W 267
// and F at 189.
constexpr double kLeft = 15;

class ReportRandomPages : public ReportFixture
{
protected:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    QString randomText(const QStringList &alphabet, int maxLength, bool breaks)
    {
        QString text;
        for (int n = pick(maxLength + 1); n > 0; --n)
            text += breaks && pick(12) == 0 ? QStringLiteral("\r\n") : alphabet.at(pick(int(alphabet.size())));
        return text;
    }
    static QString unbroken(QString text) { return text.remove(QStringLiteral("\r\n")); }

    // The printed items in reading order: page, panel, then down the panel.
    struct Placed
    {
        int page, panel;
        RecordingDevice::Item item;
    };
    static std::vector<Placed> inReadingOrder(const RecordingDevice &printer, double panelWidth)
    {
        std::vector<Placed> out;
        for (const auto &t : printer.texts())
            out.push_back({t.page, int((t.x - kLeft) / panelWidth), t});
        std::stable_sort(out.begin(), out.end(), [](const Placed &a, const Placed &b) {
            if (a.page != b.page)
                return a.page < b.page;
            if (a.panel != b.panel)
                return a.panel < b.panel;
            return a.item.y < b.item.y;
        });
        return out;
    }

    std::mt19937 rng;
};

TEST_F(ReportRandomPages, EveryCharacterPrintsOnceInOrderWhateverThePanelsCutsGroupsAndClosingText)
{
    const unsigned startNumber = randomStart("REPORT_RANDOM_START", 9103u);
    rng = std::mt19937(startNumber);
    const QStringList cellLetters{"甲", "乙", "丙", "a", "b", "W", "7", "-"};
    const QStringList closingLetters{"终", "结", "z", "q"};
    const QStringList groups{"G1", "g1", "G2", "H3", ""};

    for (int report = 0; report < 40 && !HasFailure(); ++report) {
        database().exec(QStringLiteral("DELETE FROM 报表测试"));
        printer = RecordingDevice();
        landscape = false;
        const int records = 1 + pick(60);
        const bool grouped = pick(2) == 0;
        const QString closing = pick(2) == 0 ? randomText(closingLetters, 150, true) : QString();
        QStringList names, notes, groupOf;
        for (int i = 1; i <= records; ++i) {
            names << randomText(cellLetters, 40, false);
            notes << randomText(cellLetters, 60, true);
            groupOf << groups.at(pick(int(groups.size())));
            addRow(i, names.last(), notes.last(), 1, groupOf.last());
        }
        // One to three columns, each at least 15 mm so that a character always fits, or fitted by
        // the printer with a random wrap width; any alignment.
        const bool autoWidths = pick(3) == 0;
        wrapWidth = 20 + pick(60);
        QVector<PrintColumn> cols;
        QList<QStringList> values;
        if (pick(3) != 0) {
            cols << col(QStringLiteral("名称"), 15 + pick(110));
            values << names;
        }
        if (cols.isEmpty() || pick(2) == 0) {
            cols << col(QStringLiteral("说明"), 15 + pick(110));
            values << notes;
        }
        if (pick(3) == 0) {
            QStringList numbers;
            for (int i = 1; i <= records; ++i)
                numbers << QString::number(i);
            cols.prepend(col(QStringLiteral("编号"), 15 + pick(10)));
            values.prepend(numbers);
        }
        for (PrintColumn &c : cols)
            c.Alignment = short(pick(3));
        const std::string what = "start " + std::to_string(startNumber) + ", report " + std::to_string(report) + ": "
                                 + std::to_string(records) + " records, widths "
                                 + [&] {
                                       std::string w;
                                       for (const PrintColumn &c : cols)
                                           w += std::to_string(int(c.Width)) + " ";
                                       return w;
                                   }()
                                 + (grouped ? "grouped" : "") + (closing.isEmpty() ? "" : " closing")
                                 + (autoWidths ? " fitted, wrap " + std::to_string(wrapWidth) : "");
        SCOPED_TRACE(what);

        ui.clear();
        if (!print(cols, autoWidths, closing, grouped ? QStringLiteral("分组") : QString())) {
            // Only a table too wide for the landscape sheet is refused, and then nothing is left.
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("发生错误: 对不起!您选的列数太多或某些字段太长了,无法自动生成报表。"));
            EXPECT_EQ(printer.ended, 0);
            continue;
        }
        const double width = landscape ? 267 : 180, foot = landscape ? 189 : 276;
        double panelWidth = 0;
        std::vector<double> starts;
        for (const PrintColumn &c : cols) {
            starts.push_back(panelWidth);
            panelWidth += c.Width;
        }
        if (autoWidths)
            EXPECT_NEAR(panelWidth * panels, width, 1e-3);
        else
            EXPECT_EQ(panels, short(int(width) / int(panelWidth)));

        const std::vector<Placed> placed = inReadingOrder(printer, panelWidth);
        QStringList cellsPrinted(cols.size());
        QString closingPrinted;
        QStringList headings;
        QList<int> pageNumbers;
        for (const Placed &p : placed) {
            const RecordingDevice::Item &t = p.item;
            if (t.font.size == 12 && !t.font.bold) {
                // A cell: its column by where it stands in its panel.
                const double within = t.x - kLeft - p.panel * panelWidth;
                int c = int(cols.size()) - 1;
                while (c > 0 && within < starts[c])
                    --c;
                cellsPrinted[c] += t.text;
            } else if (t.font.size == 12 && t.text.startsWith(QStringLiteral("第 "))) {
                pageNumbers << t.text.mid(2, t.text.size() - 4).toInt();
                EXPECT_EQ(pageNumbers.last(), t.page);
            } else if (t.font.size == 12 && groups.contains(t.text) && grouped) {
                headings << t.text.toLower();
            } else if (t.font.size == 12 && !t.text.isEmpty() && closingLetters.contains(t.text.left(1))) {
                closingPrinted += t.text;
            }
            // Nothing but the operator's line goes below the foot line.
            if (!t.text.startsWith(QStringLiteral("操作员:"))) {
                EXPECT_LE(t.y + RecordingDevice::lineHeight(t.font.size), foot + 1e-6) << t.text.toStdString() << " on page " << t.page;
            }
        }
        for (int c = 0; c < cols.size(); ++c)
            EXPECT_EQ(cellsPrinted[c], unbroken(values[c].join(QString()))) << cols[c].DataField.toStdString();
        EXPECT_EQ(closingPrinted, unbroken(closing));
        QList<int> expectedPages;
        for (int page = 1; page <= printer.pages; ++page)
            expectedPages << page;
        EXPECT_EQ(pageNumbers, expectedPages);
        if (grouped) {
            // Each change of the group value (case aside) brings its heading; a heading repeated at
            // the top of a page repeats the group just headed.
            QStringList changes;
            QString last;
            bool first = true;
            for (const QString &g : groupOf) {
                if (first || g.compare(last, Qt::CaseInsensitive) != 0) {
                    if (!g.isEmpty())
                        changes << g.toLower();
                    last = g;
                    first = false;
                }
            }
            QStringList collapsed;
            for (const QString &h : headings)
                if (collapsed.isEmpty() || collapsed.last() != h)
                    collapsed << h;
            QStringList changesCollapsed;
            for (const QString &h : changes)
                if (changesCollapsed.isEmpty() || changesCollapsed.last() != h)
                    changesCollapsed << h;
            EXPECT_EQ(collapsed, changesCollapsed);
        }
    }
}

} // namespace
} // namespace kv::test
