// Window places and column widths read back from a settings file that another program, a hand edit
// or a damaged disk may have changed: random stored values (huge, negative, not numbers, with too
// many or too few parts, with "=" and ";" where they do not belong) are restored on a shown window
// and a grid, and saved again. Each random run is named by its starting number: a value is used or
// ignored, and what is saved again is well formed.
#include "CoreSettingsFixture.h"

#include "core/WindowState.h"
#include "core/ui/FormState.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class StoredSettingsRandomTest : public CoreSettingsFixture {};

const QStringList &pieces()
{
    static const QStringList list{
        QStringLiteral("0"), QStringLiteral("1500"), QStringLiteral("-2000"), QStringLiteral("30000"),
        QStringLiteral("-999999999"), QStringLiteral("-2147483648"), QStringLiteral("1e309"),
        QStringLiteral("-1e309"), QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral(""), QStringLiteral(" "),
        QStringLiteral("Normal"), QStringLiteral("Max"), QStringLiteral("Min"), QStringLiteral("="), QStringLiteral("=="),
        QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("x"), QStringLiteral("12.5"), QStringLiteral("&H7FFF"),
        QStringLiteral("1,000"), QString(QChar(0)), QString(QChar(0xD800)), QStringLiteral("\n")};
    return list;
}

QString randomValue(QRandomGenerator &random)
{
    QStringList parts;
    for (int i = 0, n = random.bounded(8); i < n; ++i) {
        QString part;
        for (int j = 0, m = 1 + random.bounded(3); j < m; ++j)
            part += pieces().at(random.bounded(int(pieces().size())));
        parts << part;
    }
    return parts.join(QLatin1Char(';'));
}

// Two numbers run together in a stored place, or a hand edit, give a window of millions of pixels:
// it opens no larger than twice the desktop, and the rest of the value stands.
TEST_F(StoredSettingsRandomTest, AWindowOpensNoLargerThanTwiceTheDesktop)
{
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    settings->setSetting(QStringLiteral("FormGood"), QStringLiteral("1500;3000;300001500;150030000;Normal"));
    QWidget w;
    FormPlacement(&w, QStringLiteral("FormGood"), true, {}, {}, true, false, settings.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), 2 * desktop);
    EXPECT_EQ(w.pos(), QPoint(100, 200));

    // A place stored on a larger desktop, or within this one, is kept as it was stored.
    for (const QSize size : {QSize(600, 400), desktop + QSize(100, 50)}) {
        settings->setSetting(QStringLiteral("FormGood"),
                             QStringLiteral("1500;3000;%1;%2;Normal").arg(size.width() * 15).arg(size.height() * 15));
        FormPlacement(&w, QStringLiteral("FormGood"), true, {}, {}, true, false, settings.get());
        EXPECT_EQ(w.size(), size);
    }
}

TEST_F(StoredSettingsRandomTest, WindowPlacesAndColumnWidthsAreUsedOrIgnored)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("x")});
    for (const quint32 start : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "random run " << start);
        QRandomGenerator random(start);
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            const QString place = randomValue(random);
            const QString widths = randomValue(random);
            SCOPED_TRACE(place.toStdString() + " | " + widths.toStdString());
            settings->setSetting(QStringLiteral("FormGood"), place);
            settings->setSetting(QStringLiteral("GoodGrid"), widths);

            QWidget w;
            w.setGeometry(20, 30, 300, 200);
            FormPlacement(&w, QStringLiteral("FormGood"), true, {}, {}, true, false, settings.get());
            EXPECT_GT(w.width(), 0);
            EXPECT_GT(w.height(), 0);
            FormPlacement(&w, QStringLiteral("FormGood"), false, {}, {}, false, false, settings.get());
            // The four measures and the state; parts after them are kept as they were.
            const QStringList saved = settings->setting(QStringLiteral("FormGood")).split(QLatin1Char(';'));
            ASSERT_GE(saved.size(), 5);
            for (int i = 0; i < 4; ++i) {
                bool ok = false;
                saved[i].toDouble(&ok);
                EXPECT_TRUE(ok || saved[i].isEmpty()) << saved[i].toStdString();
            }

            QTableView grid;
            grid.setModel(&model);
            int def = 0;
            ColumnWidths(&grid, QStringLiteral("GoodGrid"), true, def, settings.get());
            grid.show();
            for (int c = 0; c < model.columnCount(); ++c)
                EXPECT_GE(grid.columnWidth(c), 0);
            ColumnWidths(&grid, QStringLiteral("GoodGrid"), false, def, settings.get());
            for (const QString &entry : settings->setting(QStringLiteral("GoodGrid")).split(QLatin1Char(';'))) {
                const int eq = entry.lastIndexOf(QLatin1Char('='));
                ASSERT_GE(eq, 0) << entry.toStdString();
                bool ok = false;
                EXPECT_GE(entry.mid(eq + 1).toInt(&ok), 50) << entry.toStdString();
                EXPECT_TRUE(ok) << entry.toStdString();
            }
        }
    }
}

} // namespace
