// Edge cases of the evaluators and the script language that document scripts meet in practice:
// chains of the same operator, results that cannot be read again, joined literals, ELSE with a
// condition, and echo skipping that outlives its procedure within one run.
#include "ScriptFixture.h"

#include "script/EvalExpression.h"

namespace kv::test {
namespace {

TEST(EvalArithmeticChains, SameOperatorRepeatedAndMixed)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1+2+3", "6"}, {"1-2-3", "-4"}, {"10-2-3-4", "1"}, {"10/4", "2.5"}, {"2*3/4", "1.5"},
        {"-2*-3", "6"}, {"1.5+1.5", "3"}, {"(1+2)*(3+4)", "21"}, {"-(2)", "-2"}, {"3-(2)", "1"},
        {"0.1*3", ".3"}, {"((1+2)*(3-1))/4", "1.5"}, {"2*3*4", "24"}, {"100/10/5", "2"},
        // a quotient below 1E-4 is written with an exponent and cannot be read again
        {"1/100000", ""}, {"2-1/100000", ""},
        {"1/10000", ".0001"},
        // number forms as operands
        {".5+.5", "1"}, {"5.+1", "6"}, {"1+1.5.5", "2.5"}, {"1.5.5+1", ""}, {"&O17+1", "16"}, {"&H10*2", "32"},
        {"1e3*2", "2000"}, {"2*1e3", "2000"}, {"5*+3", ""}, {"1+1,5", "2"}, {"999999999999999*1", "999999999999999"},
    };
    for (const auto &[text, expected] : cases) {
        QString expr = QString::fromUtf8(text);
        EXPECT_EQ(EvalArithmetic(expr).toStdString(), std::string(expected)) << text;
    }
}

TEST(EvalConditionEdges, EmptyOperandsAndExponents)
{
    const std::pair<const char *, int> cases[] = {
        {"a<", 0}, {"<>", 0}, {"1e3=1000", 1}, {"-1<0", 1}, {"0.5>.4", 1}, {"\"a\"=\"a\"", 1},
        {"\"a\"<\"b\"", 1}, {"abc>=abc", 1}, {"1,000=1000", 1}, {"5 > 3", 1}, {">=", 1}, {"&H10=16", 1},
        {"1E-3<1", 1}, {"-2<-1", 1}, {"螺丝=螺丝", 1},
    };
    ScriptedUserService ui;
    for (const auto &[text, expected] : cases) {
        QString cond = QString::fromUtf8(text);
        EXPECT_EQ(EvalCondition(cond, &ui), expected) << text;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

struct EdgeCase
{
    const char *name;
    QStringList lines;
    QString r;
    QStringList messages;
};

class ScriptEdge : public ScriptFixture, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ScriptEdge, LeavesRAndMessages)
{
    const EdgeCase &c = GetParam();
    EXPECT_EQ(runT(c.lines), c.r);
    EXPECT_EQ(shown(), c.messages);
}

const EdgeCase kEdges[] = {
    // an assignment joins literals only when a reference is among them; otherwise only the outer
    // quotes go
    {"LiteralsWithoutReferenceNotJoined", {"SET;R;\"a\"&\"b\""}, "a\"&\"b", {}},
    {"LiteralsJoinedAroundReference", {"DIM;String;N", "SET;R;\"a\"&\"b\"&#N"}, "ab", {}},
    // a value is put in as it is, so its own "&" stays in the text
    {"ValueWithAmpersandInserted", {"DIM;String;N", "SET;N;\"x&y\"", "SET;R;#N&\"!\""}, "x&y!", {}},
    // a numeric variable given a text that does not compute holds 0
    {"NumericFromTextReferenceIsZero", {"DIM;String;S", "DIM;Long;A", "SET;S;abc", "SET;A;#S", "SET;R;#A"}, "0", {}},
    {"ElseWithFalseCondition", {"SET;R;a", "IF;0", "ELSE;0", "SET;R;b", "ENDIF"}, "a", {}},
    {"ElseWithNotCondition", {"SET;R;a", "IF;0", "ELSE;0;not", "SET;R;b", "ENDIF"}, "b", {}},
    {"ElseIfAfterRunningBranchSkipped", {"IF;1", "SET;R;a", "ELSEIF;1", "SET;R;b", "ELSE", "SET;R;c", "ENDIF"}, "a", {}},
    {"IfComparisonWithNot", {"DIM;Long;A", "SET;A;5", "SET;R;a", "IF;#A>3;NOT", "SET;R;b", "ENDIF"}, "a", {}},
    {"EchoOffInAnyCase", {"SET;R;a", "ECHO;on", "SET;R;b", "echo;Off", "SET;R;#R&\"c\""}, "ac", {}},
    {"IfInsideEchoStillCounted", {"SET;R;a", "IF;0", "ECHO;ON", "IF;1", "ECHO;OFF", "ENDIF", "SET;R;b", "ENDIF", "SET;R;#R&\"c\""},
     "ac", {}},
    {"LoopRunsThreeTimesWithCounterReset",
     {"DIM;Long;I;J;S", "DO", "SET;I;#I+1", "SET;J;0", "DO", "SET;J;#J+1", "SET;S;#S+1", "EXITDO;#J-1", "LOOP",
      "EXITDO;#I-2", "LOOP", "SET;R;#S"},
     "6", {}},
    // lines skipped on the way out of a loop still pair their own DO and LOOP
    {"ExitPassesOverDeeperLoop",
     {"DIM;Long;I;K;T", "DO", "SET;I;#I+1", "DO", "EXITDO", "DO", "SET;K;#K+1", "LOOP", "LOOP", "EXITDO;#I-2", "LOOP",
      "SET;T;#I*10+#K", "SET;R;#T"},
     "30", {}},
    {"LoopInSkippedBranch", {"IF;0", "DO", "SET;R;x", "LOOP", "ENDIF", "SET;R;#R&\"y\""}, "y", {}},
    {"LoopInElseAfterRunningBranch", {"IF;1", "SET;R;a", "ELSE", "DO", "LOOP", "ENDIF"}, "a", {}},
    {"ModNegativeDivisor", {"MOD;R;7;-3"}, "1", {}},
    {"ModComputedOperands", {"DIM;Long;A", "SET;A;10", "MOD;R;#A+5;#A-6"}, "3", {}},
    {"ValCompEqualTexts", {"VALCOMP;R;abc;ABC;T"}, "0", {}},
    {"ValCompComputedOperands", {"DIM;Long;A", "SET;A;2", "VALCOMP;R;#A*3;5"}, "1", {}},
    {"LenEmptyText", {"LEN;R;"}, "0", {}},
    {"FormatRoundsHalfUp", {"FORMAT;R;2.5;0"}, "3", {}},
    {"FormatRoundsNegativeHalfAway", {"FORMAT;R;-2.5;0"}, "-3", {}},
    {"FormatPercent", {"FORMAT;R;0.5;Percent"}, "50.00%", {}},
    {"FormatStandard", {"FORMAT;R;1234.5;Standard"}, "1,234.50", {}},
    {"FormatDate", {"FORMAT;R;2026-3-5;yyyy-mm-dd"}, "2026-03-05", {}},
    {"FormatComputedDecimals", {"DIM;Double;P;Q", "SET;P;1.25", "SET;Q;3", "FORMAT;R;#P*#Q;0.00;;N"}, "3.75", {}},
    {"SetTextWithFormat", {"DIM;Double;A", "SET;A;2", "SET;R;#A;0.00"}, "2.00", {}},
    {"ModOutsideRange", {"MOD;R;2147483648;2"}, "", {"溢出\n\nIlegal scription:\n[MOD;R;2147483648;2]"}},
    {"ValCompLargeAmounts", {"VALCOMP;R;123456789.0001;123456789"}, "1", {}},
    {"ValCompTextQuotesKept", {"DIM;String;N", "SET;N;abc", "VALCOMP;R;#N;abc;T"}, "-1", {}},
    {"FormatTextMode", {"DIM;String;N", "SET;N;ab", "FORMAT;R;\"<\"&#N&\">\""}, "<ab>", {}},
};
INSTANTIATE_TEST_SUITE_P(Edges, ScriptEdge, ::testing::ValuesIn(kEdges),
                         [](const auto &info) { return std::string(info.param.name); });

// Echo skipping is set up once per run: a procedure that ends with it on leaves it on for the
// call queued behind it, which then runs none of its lines.
TEST_F(ScriptFixture, EchoSkippingCarriesToTheQueuedCall)
{
    load({{QStringLiteral("T(R)"), {QStringLiteral("SETPARA;数量;Text;1"), QStringLiteral("ECHO;ON")}},
          {QStringLiteral("OnChange(F,R)"), {QStringLiteral("SET;R;ran")}}});
    QVariantList none;
    engine->Excute(QStringLiteral("T"), none);
    EXPECT_EQ(box.changes, 1);
    EXPECT_EQ(engine->Parametres().Item(QStringLiteral("F")).Value(), QStringLiteral("数量"));
    EXPECT_EQ(engine->Parametres().Item(QStringLiteral("R")).Value(), QString());
    EXPECT_TRUE(shown().isEmpty());
}

// A numeric parameter given a text argument holds 0; fewer arguments leave the rest empty.
TEST_F(ScriptFixture, ParametersBoundFromTextArguments)
{
    load({{QStringLiteral("P(N As Numeric, S, R)"), {QStringLiteral("SET;R;#N&\"x\"")}}});
    QVariantList args{QStringLiteral("abc")};
    engine->Excute(QStringLiteral("P"), args);
    EXPECT_EQ(engine->parameterValue(QStringLiteral("N")), QStringLiteral("0"));
    EXPECT_EQ(engine->parameterValue(QStringLiteral("S")), QString());
    EXPECT_EQ(engine->parameterValue(QStringLiteral("R")), QStringLiteral("0x"));
    EXPECT_TRUE(shown().isEmpty());
}

} // namespace
} // namespace kv::test
