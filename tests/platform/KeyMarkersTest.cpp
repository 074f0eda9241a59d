// Row keys bound as markers: lists of like length share one statement text, and the padding adds no key.
#include "platform/KeyMarkers.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(PlatformKeyMarkers, CountRoundsUpToAPowerOfTwoRepeatingTheLastKey)
{
    // The nine keys run from 11 to 19, so from + count never goes past index 8 in the cases below.
    const QVector<qint64> keys{11, 12, 13, 14, 15, 16, 17, 18, 19};
    struct Case
    {
        qsizetype from, count;
        QString markers;
        QVariantList values;
    };
    // From 4, count 5 takes 15 to 19; the next power of two is 8, so 19 is bound three more times.
    const Case cases[] = {
        {0, 1, QStringLiteral("?"), {11}},
        {0, 2, QStringLiteral("?, ?"), {11, 12}},
        {0, 3, QStringLiteral("?, ?, ?, ?"), {11, 12, 13, 13}},
        {4, 5, QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?"), {15, 16, 17, 18, 19, 19, 19, 19}},
        {8, 1, QStringLiteral("?"), {19}},
    };
    for (const Case &c : cases) {
        const KeyMarkers bound = keyMarkers(keys, c.from, c.count);
        EXPECT_EQ(bound.markers, c.markers) << c.from << "+" << c.count;
        // Both lists are brought to qint64 first, so only the numbers are compared.
        QVariantList values;
        for (const QVariant &v : bound.values)
            values << v.toLongLong();
        QVariantList expected;
        for (const QVariant &v : c.values)
            expected << qint64(v.toInt());
        EXPECT_EQ(values, expected) << c.from << "+" << c.count;
    }
    // Without a range all nine keys are bound, and 9 rounds up to 16.
    EXPECT_EQ(keyMarkers(keys).values.size(), 16);
}

} // namespace
} // namespace kv::test
