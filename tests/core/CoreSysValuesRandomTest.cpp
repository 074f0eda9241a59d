// Settings written in an order nobody planned: keys typed in either letter case and with an
// apostrophe, values from empty to several rows long (single-byte, two-byte and mixed text), long
// values shrunk and short ones grown, some writes made inside a caller's transaction that is then
// rolled back or committed. Each run is named by the number that drives its choices. After every
// step each key reads back what the model says, is kept in one row when it fits and otherwise in
// rows numbered 0, 1, 2, ... of at most 255 bytes each, and the rows of other keys and of the
// accounts are untouched.
#include "core/SysValues.h"
#include "platform/TextUtil.h"
#include "support/TempAccountSet.h"

#include <map>
#include <random>

namespace kv {
namespace {

class CoreSysValuesRandom : public test::TempAccountSet, public ::testing::WithParamInterface<unsigned>
{
protected:
    QStringList rowsOf(const QString &key)
    {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT \"No\", Value FROM 系统信息表 WHERE Type = ? ORDER BY \"No\", ID"),
                               {key});
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString();
        return out;
    }
    QStringList otherRows()
    {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT ID, Type, \"No\", Value, Demo FROM 系统信息表 ORDER BY ID"));
        while (q.next()) {
            const QString type = q.value(1).toString();
            if (type.startsWith(QLatin1String("RandomKey"), Qt::CaseInsensitive) || type.startsWith(u'随'))
                continue;
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(q.value(0).toString(), type, q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString());
        }
        return out;
    }
};

TEST_P(CoreSysValuesRandom, EveryKeyReadsBackWhatWasLastWrittenAndKeptInItsRows)
{
    const unsigned startNumber = GetParam();
    std::mt19937 rng(startNumber);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Keys as the program would spell them, and the same keys in other letter cases: one setting each.
    const QStringList keys = {QStringLiteral("RandomKey0"), QStringLiteral("randomkey0"), QStringLiteral("RANDOMKEY0"),
                              QStringLiteral("RandomKey'1"), QStringLiteral("随机设置"), QStringLiteral("RandomKey2")};
    auto modelKey = [](const QString &k) { return k.toLower(); };
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("中"), QStringLiteral("'"), QStringLiteral(" "),
                              QStringLiteral("€"), QStringLiteral("9"), QStringLiteral("字")};
    auto randomValue = [&]() {
        const int c = pick(100);
        const int length = c < 10 ? 0 : c < 40 ? 1 + pick(20) : c < 70 ? 100 + pick(200) : 250 + pick(500);
        QString v;
        const int kind = pick(3);
        for (int i = 0; i < length; ++i)
            v += kind == 0 ? QStringLiteral("x") : kind == 1 ? QStringLiteral("中") : pieces[pick(7)];
        return v;
    };

    const QStringList others = otherRows();
    std::map<QString, QString> model;   // by key in lower case
    std::map<QString, QString> committedModel;
    for (int step = 0; step < 300; ++step) {
        const std::string what = "start " + std::to_string(startNumber) + ", step " + std::to_string(step);
        SCOPED_TRACE(what);
        ui.clear();
        const int op = pick(100);
        if (op < 80) {
            const QString key = keys[pick(int(keys.size()))];
            const QString value = randomValue();
            ASSERT_TRUE(SetSysValue(key, value, *db, ui)) << ui.lastMessage().toStdString();
            model[modelKey(key)] = value;
        } else {
            // Writes inside a caller's transaction, which then ends either way.
            committedModel = model;
            db->beginTrans();
            const int writes = 1 + pick(3);
            for (int i = 0; i < writes; ++i) {
                const QString key = keys[pick(int(keys.size()))];
                const QString value = randomValue();
                ASSERT_TRUE(SetSysValue(key, value, *db, ui)) << ui.lastMessage().toStdString();
                model[modelKey(key)] = value;
                EXPECT_EQ(GetSysValue(key, QStringLiteral("<none>"), *db, ui), value);
            }
            if (pick(2) == 0) {
                db->rollback();
                model = committedModel;
            } else {
                db->commitTrans();
            }
            ASSERT_EQ(db->transactionDepth(), 0);
        }
        EXPECT_TRUE(ui.messages.isEmpty());

        for (const QString &key : keys) {
            const auto it = model.find(modelKey(key));
            const QString expected = it == model.end() ? QStringLiteral("<none>") : it->second;
            EXPECT_EQ(GetSysValue(key, QStringLiteral("<none>"), *db, ui), expected) << key.toStdString();
            const QStringList stored = rowsOf(key);
            if (it == model.end()) {
                EXPECT_TRUE(stored.isEmpty()) << key.toStdString();
                continue;
            }
            if (gbkByteLength(expected) <= 255) {
                ASSERT_EQ(stored.size(), 1) << key.toStdString();
                EXPECT_EQ(stored[0].section(u'|', 1), expected) << key.toStdString();
                continue;
            }
            QString joined;
            for (int i = 0; i < stored.size(); ++i) {
                EXPECT_EQ(stored[i].section(u'|', 0, 0), QString::number(i)) << key.toStdString();
                const QString piece = stored[i].section(u'|', 1);
                EXPECT_LE(gbkByteLength(piece), 255) << key.toStdString();
                // Pieces are full: the next character would not have fitted.
                if (i + 1 < stored.size()) {
                    const QString next = stored[i + 1].section(u'|', 1).left(1);
                    EXPECT_GT(gbkByteLength(piece + next), 255) << key.toStdString() << " piece " << i;
                }
                joined += piece;
            }
            EXPECT_EQ(joined, expected) << key.toStdString();
        }
        ASSERT_EQ(otherRows(), others);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CoreSysValuesRandom, ::testing::Values(7u, 77u, 777u),
                         [](const ::testing::TestParamInfo<unsigned> &info) {
                             return "Run" + std::to_string(info.param);
                         });

} // namespace
} // namespace kv
