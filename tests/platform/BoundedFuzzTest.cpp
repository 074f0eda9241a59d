// Bounded random tests of the three readers of outside text: the old-dialect adapter, the leading
// number reader and the formatter. Each starts from its corpus in tests/platform/corpus and feeds
// mutations of it (cut, repeated, spliced with the dialect's and the patterns' own tokens): the
// reader must answer or raise its own condition, never crash, hang or leak another exception.
// The run is short and fixed by its seed, so a failure is reproduced by running the test again.
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/SqlDialect.h"
#include "platform/TextUtil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

#ifndef KV_TEST_CORPUS
#error "KV_TEST_CORPUS names the folder of the corpus"
#endif

using namespace kv;

namespace {

constexpr int kMutationsPerInput = 300;

QStringList corpus(const char *target)
{
    QStringList inputs;
    QDir folder(QStringLiteral(KV_TEST_CORPUS "/") + QLatin1String(target));
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            inputs << QString::fromUtf8(file.readAll());
    }
    return inputs;
}

// Pieces that reach the readers' deeper paths: nesting, quotes, dates, wildcards, format tokens and
// characters that must be refused.
const QStringList &tokens()
{
    static const QStringList list{
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("IIf("), QStringLiteral("Not "), QStringLiteral("'"),
        QStringLiteral("\""), QStringLiteral("#"), QStringLiteral("#1/2/2024#"), QStringLiteral("["), QStringLiteral("]"),
        QStringLiteral("&"), QStringLiteral("*"), QStringLiteral("?"), QStringLiteral(" And "), QStringLiteral(" Or "),
        QStringLiteral("SELECT "), QStringLiteral(" FROM "), QStringLiteral(","), QStringLiteral("-"), QStringLiteral("+"),
        QStringLiteral("^"), QStringLiteral("\\"), QStringLiteral(";"), QStringLiteral("0"), QStringLiteral("9"),
        QStringLiteral("."), QStringLiteral("e"), QStringLiteral("E+"), QStringLiteral("&H"), QStringLiteral("%"),
        QStringLiteral("#,##0"), QStringLiteral("yyyy"), QStringLiteral("mm"), QStringLiteral("dddddd"),
        QStringLiteral("hh:nn"), QStringLiteral("AM/PM"), QStringLiteral("@"), QStringLiteral("!"), QStringLiteral("<"),
        QStringLiteral("￥"), QStringLiteral("名称"), QString(QChar(0)), QString(QChar(0xD800)), QString(QChar(0xDC00)),
        QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("1e309"), QStringLiteral("TOP 5 PERCENT ")};
    return list;
}

QString mutate(QString text, QRandomGenerator &random)
{
    const int steps = 1 + int(random.bounded(4));
    for (int s = 0; s < steps; ++s) {
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(random.bounded(quint32(text.size() + 1)));
        switch (random.bounded(5)) {
        case 0:
            text.insert(at, tokens().at(int(random.bounded(quint32(tokens().size())))));
            break;
        case 1:
            text.remove(at, qsizetype(random.bounded(8)));
            break;
        case 2: {
            // A piece repeated many times: the long and deep inputs.
            const QString piece = text.mid(at, 1 + qsizetype(random.bounded(6)));
            text.insert(at, piece.repeated(1 + int(random.bounded(3000))));
            break;
        }
        case 3:
            if (!text.isEmpty())
                text[qMin(at, text.size() - 1)] = QChar(char16_t(random.bounded(0x20, 0x7f)));
            break;
        default:
            text = text.left(at);
            break;
        }
    }
    return text.left(200000);
}

template<class Check>
void fuzz(const char *target, quint32 seed, Check check)
{
    const QStringList inputs = corpus(target);
    ASSERT_FALSE(inputs.isEmpty()) << "no corpus for " << target;
    QRandomGenerator random(seed);
    for (const QString &input : inputs) {
        check(input);
        for (int i = 0; i < kMutationsPerInput; ++i) {
            const QString mutated = mutate(input, random);
            SCOPED_TRACE(mutated.left(200).toStdString());
            check(mutated);
        }
    }
}

TEST(PlatformBoundedFuzz, AdapterAnswersOrRaisesItsOwnCondition)
{
    fuzz("adapter", 1, [](const QString &text) {
        for (auto adapt : {&adaptLegacySql, &adaptLegacyCriterion}) {
            try {
                const QString sql = adapt(text);
                EXPECT_FALSE(sql.contains(QChar(0)));
            } catch (const DbError &e) {
                EXPECT_FALSE(e.message().isEmpty());
            } catch (const std::exception &e) {
                ADD_FAILURE() << "foreign exception: " << e.what();
            }
        }
    });
}

TEST(PlatformBoundedFuzz, LeadingNumberIsAlwaysFinite)
{
    fuzz("number", 2, [](const QString &text) {
        bool overflow = false;
        const double value = leadingNumber(text, &overflow);
        EXPECT_TRUE(std::isfinite(value));
        if (overflow) {
            EXPECT_EQ(value, 0.0);
        }
        EXPECT_EQ(leadingNumber(text), value);
    });
}

TEST(PlatformBoundedFuzz, FormatterAnswersEveryPatternAndValue)
{
    fuzz("format", 3, [](const QString &text) {
        const qsizetype cut = text.indexOf(u'\n');
        const QString pattern = cut < 0 ? text : text.left(cut);
        const QString value = cut < 0 ? QStringLiteral("1234.5") : text.mid(cut + 1);
        try {
            (void)FormatValue(value, pattern);
            (void)FormatValue(QVariant(value.size() * 1.25), pattern);
            (void)FormatValue(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)), pattern);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "exception: " << e.what();
        }
    });
}

} // namespace
