// Random input for the evaluators and the script reader, from fixed seeds so that a failure repeats:
// nothing crashes, an evaluation gives "" or a number text, and the engine stays usable.
#include "ScriptFixture.h"

#include "script/EvalExpression.h"

#include <random>

namespace kv::test {
namespace {

// The length is drawn once, from 0 to maxLength inclusive, so empty text is among the inputs. A
// character listed twice in the alphabet is picked twice as often. The alphabet must not be empty,
// since the index range would then run from 0 to -1.
QString randomText(std::mt19937 &rng, const QString &alphabet, int maxLength)
{
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    QString text;
    for (int n = length(rng); n > 0; --n)
        text += alphabet.at(pick(rng));
    return text;
}

TEST(EvaluatorFuzz, RandomExpressions)
{
    std::mt19937 rng(20261214);
    const QString alphabet = QStringLiteral("0123456789.+-*/()   E&Ho,a#\"<>=\r\n");
    ScriptedUserService ui;
    for (int i = 0; i < 30000; ++i) {
        const QString original = randomText(rng, alphabet, 24);
        // EvalArithmetic writes into its argument: after a success expr itself holds the result.
        // The condition below therefore gets its own copy of the original text.
        QString expr = original;
        const QString result = EvalArithmetic(expr);
        if (!result.isEmpty()) {
            ASSERT_TRUE(isNumericText(result)) << original.toStdString() << " -> " << result.toStdString();
            ASSERT_EQ(expr, result) << original.toStdString();
        }
        QString cond = original;
        const int decided = EvalCondition(cond, &ui);
        ASSERT_TRUE(decided == 0 || decided == 1) << original.toStdString();
    }
}

TEST(EvaluatorFuzz, DeepAndLongExpressions)
{
    QString nested = QString(2000, u'(') + QStringLiteral("1+2") + QString(2000, u')');
    EXPECT_EQ(EvalArithmetic(nested), QStringLiteral("3"));
    QString sum = QStringLiteral("1");
    // Each round adds 1*2-1 = 1, so 500 rounds on top of 1 give 501. Working strictly left to
    // right would already give 3 instead of 2 after the first round.
    for (int i = 0; i < 500; ++i)
        sum += QStringLiteral("+1*2-1");
    EXPECT_EQ(EvalArithmetic(sum), QStringLiteral("501"));
}

class ScriptFuzz : public ScriptFixture {};

TEST_F(ScriptFuzz, RandomScriptsEndCleanly)
{
    std::mt19937 rng(1214);
    const QStringList keywords = {"IF", "ELSEIF", "ELSE", "ENDIF", "DO", "EXITDO", "LOOP", "EXIT", "ECHO", "SET",
                                  "DIM", "FORMAT", "VALCOMP", "MOD", "LEN", "MSGBOX", "PROMPT", "SETPARA", "GETPARA",
                                  "STOP", "PAUSE", "Copy", "Twice", "Seen", "", "xyz"};
    const QString argAlphabet = QStringLiteral("0123456789+-*/()#ABRN\"&<>= ,.@");
    std::uniform_int_distribution<int> keyword(0, int(keywords.size()) - 1);
    std::uniform_int_distribution<int> fieldCount(0, 4);
    std::uniform_int_distribution<int> lineCount(0, 12);
    for (int i = 0; i < 1500; ++i) {
        // A, B and N are declared and R is the parameter, so the letters in argAlphabet can form
        // references that resolve, such as #A. The alphabet has no semicolon, so those in a line
        // come only from the join.
        QStringList lines{"DIM;Long;A;B", "DIM;String;N"};
        for (int n = lineCount(rng); n > 0; --n) {
            QStringList fields{keywords.at(keyword(rng))};
            for (int f = fieldCount(rng); f > 0; --f)
                fields << randomText(rng, argAlphabet, 8);
            lines << fields.join(u';');
        }
        // Raw entries too: separators, headers and bodies of any shape.
        const QString stored = QStringLiteral("T(R):=") + lines.join(QStringLiteral("\r\n")) + QChar(0)
                               + randomText(rng, QStringLiteral("(),:=aA \r\n;"), 16);
        try {
            engine->importScripts(stored);
        } catch (const ScriptError &) {
            // a bad header is reported by the caller
        }
        // T has one parameter but gets two arguments, so each call also covers a surplus one.
        QVariantList args{QStringLiteral("x"), 3};
        engine->Excute(QStringLiteral("T"), args);
        // However the run ended, none of its variables may remain for the next round.
        ASSERT_TRUE(engine->Variants().Count() == 0) << lines.join(u'|').toStdString();
        ui.clear();
    }
    // Still usable afterwards.
    EXPECT_EQ(runT({"SET;R;ok"}), QStringLiteral("ok"));
}

} // namespace
} // namespace kv::test
