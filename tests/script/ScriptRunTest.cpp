// Control flow, statements and failures of the script language, as small scripts: what each run
// leaves in its parameter R and which messages it shows, word for word.
#include "support/DesktopLocale.h"
#include "ScriptFixture.h"

#include <span>

namespace kv::test {
namespace {

const QString kIlegal = QStringLiteral("Ilegal expression or parametre!");

struct RunCase
{
    const char *name;
    QStringList lines;
    QString r;               // R after the run
    QStringList messages;    // every message box, in order
};

class ScriptRun : public ScriptFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ScriptRun, LeavesRAndMessages)
{
    const RunCase &c = GetParam();
    EXPECT_EQ(runT(c.lines), c.r);
    EXPECT_EQ(shown(), c.messages);
}

QString fail(const QString &text, const QString &line)
{
    return text + QStringLiteral("\n\nIlegal scription:\n[") + line + QStringLiteral("]");
}

const RunCase kControlFlow[] = {
    {"IfElse", {"IF;0", "SET;R;1", "ELSE", "SET;R;2", "ENDIF"}, "2", {}},
    {"IfTrue", {"IF;1", "SET;R;1", "ELSE", "SET;R;2", "ENDIF"}, "1", {}},
    {"MinusOneIsFalse", {"SET;R;a", "IF;-1", "SET;R;b", "ENDIF"}, "a", {}},
    {"MinusOneNotIsTrue", {"IF;-1;NOT", "SET;R;b", "ENDIF"}, "b", {}},
    {"EmptyConditionIsTrue", {"IF", "SET;R;b", "ENDIF"}, "b", {}},
    {"Comparison", {"DIM;Long;A", "SET;A;5", "IF;#A>3", "SET;R;big", "ELSEIF;#A>1", "SET;R;mid", "ENDIF"}, "big", {}},
    {"ElseIfChain", {"DIM;Long;A", "SET;A;2", "IF;#A>3", "SET;R;big", "ELSEIF;#A>1", "SET;R;mid", "ELSE", "SET;R;small", "ENDIF"}, "mid", {}},
    {"ElseIfNot", {"IF;0", "ELSEIF;0;NOT", "SET;R;x", "ENDIF"}, "x", {}},
    {"LoneQuoteInConditionIsShownAndFalse", {"SET;R;a", "IF;\"=1", "SET;R;b", "ENDIF"}, "a", {"无效的过程调用或参数"}},
    {"UndeclaredInCondition", {"IF;#A>3", "ENDIF"}, "",
     {"Varient [A] has not declared yet!", fail(kIlegal, "IF;#A>3")}},
    {"NestedElseSkippedAsWhole",
     {"IF;1", "SET;R;a", "ELSE", "IF;1", "SET;R;b", "ELSE", "SET;R;c", "ENDIF", "SET;R;d", "ENDIF"}, "a", {}},
    {"NestedIfInRunningBranch", {"IF;1", "IF;0", "SET;R;a", "ENDIF", "SET;R;b", "ENDIF"}, "b", {}},
    {"ElseIfWithoutIf", {"ELSEIF;1"}, "", {fail("'ElseIf without 'IF'!", "ELSEIF;1")}},
    {"EndIfWithoutIf", {"ENDIF"}, "", {fail("'EndIf without 'If'!", "ENDIF")}},
    {"OpenIfAtEnd", {"IF;1", "SET;R;a"}, "", {fail("'END IF' syntax needed!", "SET;R;a")}},
    {"ExitLeavesOpenBlocks", {"IF;1", "SET;R;a", "EXIT", "SET;R;b"}, "a", {}},
    {"EofLeavesOpenLoop", {"DO", "SET;R;a", "EOF", "LOOP"}, "A", {}},
    {"LoopCountsUntilExit",
     {"DIM;Long;I", "DO", "SET;I;#I+1", "EXITDO;#I-3", "LOOP", "SET;R;#I"}, "4", {}},
    {"ExitDoTakesNoComparison", {"DIM;Long;I", "DO", "EXITDO;#I>3", "LOOP"}, "", {fail(kIlegal, "EXITDO;#I>3")}},
    {"ExitDoNot", {"DIM;Long;I", "DO", "SET;I;#I+1", "EXITDO;#I-2;NOT", "LOOP", "SET;R;#I"}, "2", {}},
    {"LoopBodyIsUpperCased", {"DO", "MSGBOX;\"Done\"", "EXITDO", "LOOP"}, "", {"DONE"}},
    {"InnerExitLeavesInnerLoopOnly",
     {"DIM;Long;I;J", "DO", "SET;I;#I+1", "DO", "SET;J;#J+1", "EXITDO", "LOOP", "EXITDO;#I-2", "LOOP", "SET;R;#J"},
     "3", {}},
    {"DoWithoutLoop", {"DO", "SET;R;1"}, "", {fail("Ilegal 'DO' syntax.For example none 'LOOP' responsable.", "DO")}},
    {"LoopWithoutDo", {"LOOP"}, "", {fail("Ilegal 'Loop' syntax.None 'Do'.", "LOOP")}},
    {"ExitDoWithoutDo", {"EXITDO"}, "", {fail("Ilegal 'ExitDo' syntax.None 'Do'.", "EXITDO")}},
    // DO;1 runs as DO but does not count when the loop's end is looked for: the loops do not pair up.
    {"DoWithArgumentIsNotCounted", {"DO", "DO;1", "EXITDO", "LOOP"}, "", {fail("'LOOP' syntax needed!", "LOOP")}},
    {"EndlessLoopIsStopped", {"DIM;Long;I", "DO", "SET;I;#I+1", "LOOP"}, "",
     {fail("'DO' 循环没有结束: 已在循环 100000 次后停止!", "LOOP")}},
    {"EchoSkips", {"SET;R;a", "ECHO;ON", "SET;R;b", "ECHO;OFF", "SET;R;#R&\"c\""}, "ac", {}},
    {"EchoAloneIsOn", {"SET;R;a", "ECHO", "SET;R;b"}, "a", {}},
    {"EmptyKeywordRunsInSkippedBranch", {"IF;0", ";x", "ENDIF"}, "", {fail("Unknown function or syntax!", ";x")}},
    {"KeywordsInAnyCase", {"set;R;\"a\"", "If;1", "set;R;b", "endif"}, "b", {}},
    {"UserName", {"SET;R;#UserName"}, "张三", {}},
    {"Comments", {"  ' a comment", "", "  SET;R;x  "}, "x", {}},
};
INSTANTIATE_TEST_SUITE_P(ControlFlow, ScriptRun, ::testing::ValuesIn(kControlFlow),
                         [](const auto &info) { return std::string(info.param.name); });

const RunCase kStatements[] = {
    {"SetNeedsReference", {"DIM;Long;A", "SET;A;1+2"}, "", {fail(kIlegal, "SET;A;1+2")}},
    {"SetComputesWithReference", {"DIM;Long;A;B", "SET;B;1", "SET;A;#B+2", "SET;R;#A"}, "3", {}},
    {"SetTextLiteral", {"SET;R;\"abc\""}, "abc", {}},
    {"SetTextJoined", {"DIM;Long;A", "SET;A;5", "SET;R;\"x\"&#A&\"y\""}, "x5y", {}},
    {"SetTextJoinedWithBlanks", {"DIM;String;N", "SET;N;Bob", "SET;R;\"Hello \" & #N & \"!\""}, "Hello Bob!", {}},
    {"SetTextReferenceMustTouchAmpersand", {"DIM;String;N", "SET;R;\"a\"#N"}, "", {fail(kIlegal, "SET;R;\"a\"#N")}},
    {"SetNumericWithFormat", {"DIM;Long;A", "SET;A;3;0.00", "SET;R;#A"}, "3.00", {}},
    {"SetNumericNotNumeric", {"DIM;Long;A", "SET;A;abc"}, "", {fail(kIlegal, "SET;A;abc")}},
    {"SetUndeclared", {"SET;X;1"}, "", {"Undeclared varient:X", fail(kIlegal, "SET;X;1")}},
    {"FormatDigits", {"DIM;Long;A", "SET;A;42", "FORMAT;R;#A;00000"}, "00042", {}},
    {"FormatDecimals", {"DIM;Long;A", "SET;A;42", "FORMAT;R;#A;0.00"}, "42.00", {}},
    {"FormatFill", {"DIM;Long;A", "SET;A;42", "FORMAT;R;#A;@@@@@;*"}, "***42", {}},
    {"FormatNumericMode", {"DIM;Long;A", "SET;A;4", "FORMAT;R;#A*2;0.0;;N"}, "8.0", {}},
    {"FormatChained", {"FORMAT;R;1234.5;0.00,@@@@@@@@;_"}, "_1234.50", {}},
    // A date written as the long date of the locale is a date to the formats, as one written with
    // dashes is; a day the calendar does not have stays a text.
    {"FormatLongDate", {"FORMAT;R;2024年2月9日;yyyy-mm-dd"}, "2024-02-09", {}},
    {"FormatLongDateWithTime", {"FORMAT;R;2024年12月31日 23:59;yyyy-mm-dd hh:nn"}, "2024-12-31 23:59", {}},
    {"FormatLongDateBackAndForth", {"FORMAT;R;2024-02-29;Long Date", "FORMAT;R;#R;yyyymmdd"}, "20240229", {}},
    {"FormatNoSuchLongDate", {"FORMAT;R;2023年2月29日;yyyy-mm-dd"}, "2023年2月29日", {}},
    // A text format takes the long date as it is written, as it takes any other text.
    {"FormatLongDateAsText", {"FORMAT;R;2024-02-09;Long Date,@@@@@@@@@@@@"}, "   2024年2月9日", {}},
    {"FormatLongDateLeftAligned", {"FORMAT;R;2024年2月9日;!@@@@@@@@@@@@"}, "2024年2月9日   ", {}},
    {"FormatWrittenDateAsText", {"FORMAT;R;2024-2-9;@@@@@@@@@@"}, "  2024-2-9", {}},
    {"FormatUndeclaredIsSilent", {"FORMAT;X;1"}, "", {fail(kIlegal, "FORMAT;X;1")}},
    {"ValCompNumeric", {"DIM;Long;A;B", "SET;A;10", "SET;B;9", "VALCOMP;R;#A;#B"}, "1", {}},
    {"ValCompTextIgnoringCase", {"VALCOMP;R;abc;ABD;T;2"}, "-1", {}},
    {"ValCompTextByCode", {"VALCOMP;R;abc;ABC;T;0"}, "1", {}},
    {"ValCompAmountsCloserThanFourDecimals", {"VALCOMP;R;1.00001;1"}, "0", {}},
    {"ValCompNeedsOperands", {"VALCOMP;R;;1"}, "", {fail("Neccessary parametre needed!", "VALCOMP;R;;1")}},
    {"ValCompDatabaseRulesRefused", {"VALCOMP;R;a;b;T;1"}, "", {fail("无效的过程调用或参数", "VALCOMP;R;a;b;T;1")}},
    {"ModRemainder", {"MOD;R;7;3"}, "1", {}},
    {"ModSignOfDividend", {"MOD;R;-7;3"}, "-1", {}},
    {"ModRoundsHalfToEven", {"MOD;R;2.5;2"}, "0", {}},
    {"ModByZero", {"DIM;Long;A", "MOD;R;#A;0"}, "", {fail("除数为零", "MOD;R;#A;0")}},
    {"ModNeedsOperands", {"MOD;R;7"}, "", {fail("Neccessary parametre needed!", "MOD;R;7")}},
    {"LenChars", {"LEN;R;abc"}, "3", {}},
    {"LenBytes", {"LEN;R;abc;B"}, "6", {}},
    {"LenQuotesStripped", {"LEN;R;\"abc\""}, "3", {}},
    {"LenOfVariable", {"DIM;String;T", "SET;T;库存", "LEN;R;#T"}, "2", {}},
    {"LenNeedsVariable", {"LEN;;abc"}, "", {fail("Neccessary parametre needed!", "LEN;;abc")}},
    {"DimText", {"DIM;String;A;B", "SET;A;x", "SET;B;y", "SET;R;#A&#B"}, "xy", {}},
    {"DimNumeric", {"DIM;Long;C", "SET;R;#C"}, "0", {}},
    {"DimWithoutName", {"DIM;String"}, "", {fail("Ilegal 'Dim' syntax.", "DIM;String")}},
    {"DimTwice", {"DIM;Long;A", "DIM;String;a"}, "", {fail("此键已经与该集合的一个元素相关联", "DIM;String;a")}},
    {"MsgBoxShowsText", {"MSGBOX;Hello"}, "", {"Hello"}},
    {"MsgBoxWithVariable", {"DIM;String;N", "SET;N;Bob", "MSGBOX;\"Hi \"&#N"}, "", {"Hi Bob"}},
    {"PromptShowsNothing", {"DIM;String;N", "PROMPT;\"x\"&#N"}, "", {}},
    {"StopShowsAndEnds", {"SET;R;a", "STOP;Done", "SET;R;b"}, "", {"Done", fail("Procedure is terminate!", "STOP;Done")}},
    {"StopWithoutText", {"STOP"}, "", {fail("Procedure is terminate!", "STOP")}},
    {"PauseStopsTheRun", {"SET;R;a", "PAUSE", "SET;R;b"}, "", {fail("Procedure is terminate!", "PAUSE")}},
    {"InputBoxNeedsPrompt", {"INPUTBOX;R"}, "", {fail("Neccessary parametre needed!", "INPUTBOX;R")}},
    {"UnknownFunction", {"NOSUCH;1"}, "", {fail("Unknown function or syntax!", "NOSUCH;1")}},
    {"HostFunctionPlainVariableIsOutput", {"DIM;String;V", "SET;V;abc", "Copy;V;V", "SET;R;#V"}, "V", {}},
    {"HostFunctionReferenceIsInput", {"DIM;String;V;W", "SET;V;abc", "copy;#V;W", "SET;R;#W"}, "abc", {}},
    {"HostFunctionNumeric", {"DIM;Long;A;B", "SET;A;4", "TWICE;#A+1;B", "SET;R;#B"}, "10", {}},
    {"HostFunctionTooManyArguments", {"Seen;a;b"}, "", {fail("下标越界", "Seen;a;b")}},
    {"HostFunctionBadReference", {"Seen;#"}, "", {fail(kIlegal, "Seen;#")}},
};
INSTANTIATE_TEST_SUITE_P(Statements, ScriptRun, ::testing::ValuesIn(kStatements),
                         [](const auto &info) { return std::string(info.param.name); });

// Worked examples a document script meets: amounts with decimals, Chinese texts, numbers against
// texts, loops left from inside IF blocks and nested loops, and failures inside loops.
const RunCase kScenarios[] = {
    {"DecimalProduct", {"DIM;Double;P;Q;T", "SET;P;2.5", "SET;Q;3", "SET;T;#P*#Q", "SET;R;#T"}, "7.5", {}},
    {"DecimalSumKeepsFifteenDigits", {"DIM;Double;A;T", "SET;A;0.1", "SET;T;#A+0.2", "SET;R;#T"}, ".3", {}},
    {"ThirdKeepsFifteenDigits", {"DIM;Double;A;T", "SET;A;10", "SET;T;#A/3", "SET;R;#T"}, "3.33333333333333", {}},
    {"NegativeDecimalWithoutLeadingZero", {"DIM;Double;A;T", "SET;A;0.5", "SET;T;#A-0.75", "SET;R;#T"}, "-.25", {}},
    {"QuotientRoundedByFormat", {"DIM;Double;A", "SET;A;10", "FORMAT;R;#A/3;0.00;;N"}, "3.33", {}},
    {"SmallQuotientRoundedUpByFormat", {"DIM;Double;A", "SET;A;2", "FORMAT;R;#A/3;0.00;;N"}, "0.67", {}},
    {"TenthsSummedInALoop",
     {"DIM;Double;S;I", "DO", "SET;S;#S+0.1", "SET;I;#I+1", "EXITDO;#I-9", "LOOP", "SET;R;#S"}, "1", {}},
    {"AmountsComparedAfterComputing", {"DIM;Double;A", "SET;A;0.1", "VALCOMP;R;#A+0.2;0.3"}, "0", {}},
    {"NegativeAmountsCompared", {"VALCOMP;R;-1.5;-1.4"}, "-1", {}},
    // A division by zero is an invalid expression: a numeric assignment stores 0, a condition is
    // false, and the statements that need a value fail the run.
    {"DivisionByZeroStoresZero", {"DIM;Long;A;B", "SET;A;7", "SET;B;5", "SET;A;#B/0", "SET;R;#A"}, "0", {}},
    {"DivisionByZeroConditionIsFalse", {"DIM;Long;B", "SET;B;5", "SET;R;a", "IF;#B/0", "SET;R;b", "ENDIF"}, "a", {}},
    {"DivisionByZeroInFormat", {"DIM;Long;B", "SET;B;5", "FORMAT;R;#B/0;0.00;;N"}, "",
     {fail(kIlegal, "FORMAT;R;#B/0;0.00;;N")}},
    {"DivisionByZeroInMod", {"DIM;Long;B", "SET;B;5", "MOD;R;#B/0;2"}, "", {fail(kIlegal, "MOD;R;#B/0;2")}},
    {"DivisionByZeroInValComp", {"DIM;Long;B", "VALCOMP;R;#B/0;1"}, "", {fail(kIlegal, "VALCOMP;R;#B/0;1")}},
    {"DivisionByZeroInExitDo", {"DIM;Long;B", "DO", "EXITDO;#B/0", "LOOP"}, "", {fail(kIlegal, "EXITDO;#B/0")}},
    {"NumericAssignmentRoundedByFormat", {"DIM;Double;A;B", "SET;B;1", "SET;A;#B/3;0.00", "SET;R;#A"}, "0.33", {}},
    {"GroupedNumberAssigned", {"DIM;Double;A", "SET;A;1,000", "SET;R;#A"}, "1000", {}},
    {"ModRoundsDecimalOperands", {"MOD;R;6.5;4"}, "2", {}},
    {"ModRoundsNegativeHalfToEven", {"MOD;R;-7.5;2"}, "0", {}},
    {"ComputedDecimalCompared", {"DIM;Double;A;B", "SET;A;0.1", "SET;B;#A+0.2", "IF;#B>=0.3", "SET;R;ge", "ENDIF"}, "ge", {}},
    // A comparison computes nothing: an operand with an operator in it is a text.
    {"ArithmeticInComparisonIsText", {"DIM;Double;A", "SET;A;0.1", "SET;R;no", "IF;#A+0.2=0.3", "SET;R;yes", "ENDIF"}, "no", {}},
    {"HostFunctionDecimalArgument", {"DIM;Double;A;B", "SET;A;0.1", "TWICE;#A;B", "SET;R;#B"}, "0.2", {}},
    {"HostFunctionDivisionByZeroGivesZero", {"DIM;Double;A;B", "SET;A;5", "SET;B;9", "TWICE;#A/0;B", "SET;R;#B"}, "0", {}},
    // Chinese texts
    {"ChineseTextJoined", {"DIM;String;N", "SET;N;螺丝", "SET;R;\"货品：\"&#N&\"（个）\""}, "货品：螺丝（个）", {}},
    {"ChineseTextEquals", {"DIM;String;N", "SET;N;螺丝", "IF;#N=螺丝", "SET;R;same", "ENDIF"}, "same", {}},
    {"ChineseTextOrderedByCode", {"DIM;String;N", "SET;N;螺丝", "IF;#N<螺母", "SET;R;less", "ENDIF"}, "less", {}},
    // Numbers typed in full-width forms are the numbers they show: the price times ３ was 0.
    {"FullWidthQuantityMultiplied", {"DIM;String;S", "DIM;Double;Q", "SET;S;\"３\"", "SET;Q;2.5*#S", "SET;R;#Q"}, "7.5", {}},
    {"FullWidthDecimalAdded", {"DIM;String;S", "DIM;Double;Q", "SET;S;\"１２．５\"", "SET;Q;#S+1", "SET;R;#Q"}, "13.5", {}},
    {"FullWidthNumberIntoNumericVariable", {"DIM;Double;Q;P", "SET;Q;１２．５", "SET;P;#Q*2", "SET;R;#P"}, "25", {}},
    {"FullWidthNumbersCompared", {"VALCOMP;R;１０;9"}, "1", {}},
    {"ChineseLengthInBytes", {"DIM;String;N", "SET;N;螺丝钉", "LEN;R;#N;B"}, "6", {}},
    // A character beyond the basic plane (𠮷, 𡘙, an emoji) is one character, and four bytes of the
    // 16-bit form; the length counted it as two characters.
    {"LengthOfCharactersBeyondTheBasicPlane", {"DIM;String;N", "SET;N;吉𠮷", "LEN;R;#N"}, "2", {}},
    {"LengthOfAnEmojiName", {"LEN;R;\"😀𡘙店\""}, "3", {}},
    {"BytesOfCharactersBeyondTheBasicPlane", {"DIM;String;N", "SET;N;吉𠮷", "LEN;R;#N;B"}, "6", {}},
    {"ChineseValCompByCode", {"VALCOMP;R;螺母;螺丝;T;0"}, "1", {}},
    {"ChineseVariableNames",
     {"DIM;Double;数量;单价;总额", "SET;数量;3", "SET;单价;2.5", "SET;总额;#数量*#单价", "SET;R;#总额"}, "7.5", {}},
    {"ChineseMessage", {"DIM;Long;Q", "SET;Q;5", "MSGBOX;\"数量：\"&#Q"}, "", {"数量：5"}},
    {"ChineseKeptInUpperCasedLoop", {"DIM;String;N", "DO", "SET;N;\"库存\"", "EXITDO", "LOOP", "SET;R;#N"}, "库存", {}},
    // numbers against texts
    {"NumberTextsCompareAsNumbers", {"DIM;String;A;B", "SET;A;10", "SET;B;9", "IF;#A>#B", "SET;R;num", "ENDIF"}, "num", {}},
    {"QuotedNumbersCompareAsNumbers", {"IF;\"10\">\"9\"", "SET;R;num", "ENDIF"}, "num", {}},
    {"NumberAgainstTextComparesAsText", {"IF;10<9a", "SET;R;text", "ENDIF"}, "text", {}},
    {"DecimalWrittenTwoWaysIsEqual", {"DIM;Double;A", "SET;A;2.50", "IF;#A=2.5", "SET;R;eq", "ENDIF"}, "eq", {}},
    // loops
    {"ExitDoInsideIf", {"DIM;Long;I", "DO", "SET;I;#I+1", "IF;#I=3", "EXITDO", "ENDIF", "LOOP", "SET;R;#I"}, "3", {}},
    {"ExitDoInElseBranch",
     {"DIM;Long;I;J;T", "DO", "SET;I;#I+1", "IF;#I<3", "SET;J;#J+1", "ELSE", "EXITDO", "ENDIF", "LOOP",
      "SET;T;#I*10+#J", "SET;R;#T"},
     "32", {}},
    {"ThreeNestedLoops",
     {"DIM;Long;I;J;K;T", "DO", "SET;I;#I+1", "DO", "SET;J;#J+1", "DO", "SET;K;#K+1", "EXITDO", "LOOP", "EXITDO",
      "LOOP", "EXITDO;#I-2", "LOOP", "SET;T;#I*100+#J*10+#K", "SET;R;#T"},
     "333", {}},
    {"StopInsideLoop",
     {"DIM;Long;I", "SET;R;a", "DO", "SET;I;#I+1", "IF;#I=2", "STOP;\"第\"&#I&\"次\"", "ENDIF", "LOOP"}, "",
     {"第2次", fail("Procedure is terminate!", "STOP;\"第\"&#I&\"次\"")}},
    {"UnknownFunctionInsideLoop", {"DO", "nosuch;1", "LOOP"}, "", {fail("Unknown function or syntax!", "NOSUCH;1")}},
};
INSTANTIATE_TEST_SUITE_P(Scenarios, ScriptRun, ::testing::ValuesIn(kScenarios),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptFixture, ArgumentsBoundByPosition)
{
    load({{QStringLiteral("Two(a, b As Numeric)"), {"MSGBOX;#a&\"|\"&#b"}}});
    const std::pair<QVariantList, QString> cases[] = {
        {{}, "|0"},                             // missing arguments are empty
        {{QStringLiteral("x")}, "x|0"},
        {{QStringLiteral("螺丝"), QStringLiteral("1.5")}, "螺丝|1.5"},
        {{QStringLiteral("x"), QStringLiteral("abc")}, "x|0"},   // a numeric parameter holds only numbers
        // A value is joined as it stands: its own quote-ampersand-quote joins too.
        {{QStringLiteral("O'Brien \"&\""), 7}, "O'Brien |7"},
    };
    for (auto [args, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        ui.clear();
        engine->Excute(QStringLiteral("two"), args);
        EXPECT_EQ(shown(), QStringList{expected});
    }
}

TEST_F(ScriptFixture, QueuedCallKeepsItsOwnArgumentsAndParameters)
{
    // OnLoad changes the field twice; each change queues OnChange with the field, which runs after
    // OnLoad with its own variables; the engine's parameters left are those of the last procedure,
    // while what comes back to the caller is OnLoad's.
    load({{QStringLiteral("OnLoad(Note)"), {"DIM;String;X", "SET;X;load", "SETPARA;数量;Text;1", "SETPARA;数量;Text;2",
                                            "SET;Note;done"}},
          {QStringLiteral("OnChange(Control)"),
           {"DIM;String;X;T", "GETPARA;数量;Text;T", "MSGBOX;#Control&\"=\"&#T&\"/\"&#X"}}});
    QVariantList args{QStringLiteral("start")};
    engine->Excute(QStringLiteral("OnLoad"), args);
    EXPECT_EQ(shown(), (QStringList{"数量=2/", "数量=2/"}));
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("done"));
    EXPECT_EQ(engine->Parametres().Item(QStringLiteral("Control")).Value(), QStringLiteral("数量"));
    EXPECT_EQ(engine->parameterValue(QStringLiteral("Note")), QStringLiteral("done"));
}

TEST_F(ScriptFixture, MsgBoxAsksAndStoresTheAnswer)
{
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(runT({"DIM;Long;ANS", "MSGBOX;Go on?;ANS;1", "SET;R;#ANS"}), QStringLiteral("7"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).buttons, MsgButtons::YesNo);
    ui.clear();
    EXPECT_EQ(runT({"DIM;Long;ANS", "MSGBOX;Go on?;ANS;1", "SET;R;#ANS"}), QStringLiteral("6"));
    runT({"MSGBOX;Hello"});
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
}

TEST_F(ScriptFixture, InputBoxAssignsTheAnswer)
{
    ui.answerInput(QStringLiteral("12"));
    EXPECT_EQ(runT({"DIM;Long;N;M", "INPUTBOX;N;\"How many?\"", "SET;M;#N*2", "SET;R;#M"}), QStringLiteral("24"));
    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("How many?")});
    ui.answerInput(std::nullopt);
    EXPECT_EQ(runT({"DIM;String;N", "SET;N;x", "INPUTBOX;N;Name?", "SET;R;#N&\"|\""}), QStringLiteral("|"));
}

// What a field holds or the user types is data: a "#" in it (1#仓, warehouse number one) and its
// quotes are kept as they are, not read as a reference to a variable.
TEST_F(ScriptFixture, FieldTextsAndAnswersAreKeptAsTheyAre)
{
    box.engine = nullptr;
    box.setProperty("Text", QStringLiteral("1#仓 \"东\""));
    EXPECT_EQ(runT({"DIM;String;T", "GETPARA;数量;Text;T", "SET;R;#T&\"|\""}), QStringLiteral("1#仓 \"东\"|"));
    ui.answerInput(QStringLiteral("2#库"));
    EXPECT_EQ(runT({"DIM;String;T", "INPUTBOX;T;仓库?", "SET;R;#T"}), QStringLiteral("2#库"));
    ui.answerInput(QStringLiteral("3#库"));
    EXPECT_EQ(runT({"DIM;String;T", "INPUTBOX;T;仓库?", "FORMAT;R;#T;!@@@@@@"}), QStringLiteral("3#库   "));
    ui.answerInput(QStringLiteral("1,234.50"));
    EXPECT_EQ(runT({"DIM;Double;N", "INPUTBOX;N;数量?", "SET;R;#N"}), QStringLiteral("1234.5"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(ScriptFixture, FailureMessageOfTheExample)
{
    runT({"DIM;Long;A", "SET;A;abc"});
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text,
              QStringLiteral("Ilegal expression or parametre!\n\nIlegal scription:\n[SET;A;abc]"));
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    EXPECT_FALSE(ui.waitCursor);
}

TEST_F(ScriptFixture, ControlsByPropertyName)
{
    box.engine = nullptr;
    box.setProperty("Text", QStringLiteral("5"));
    EXPECT_EQ(runT({"DIM;Long;Q", "GETPARA;数量;text;Q", "SET;R;#Q"}), QStringLiteral("5"));
    EXPECT_EQ(runT({"DIM;Long;Q;P", "SET;Q;5", "SET;P;3", "SETPARA;数量;Text;#Q*#P"}), QString());
    EXPECT_EQ(box.property("Text").toString(), QStringLiteral("5*3"));
    runT({"SP;数量;Text;\"a\"&\"b\""});
    EXPECT_EQ(box.property("Text").toString(), QStringLiteral("\"ab\""));
    // A numeric variable keeps its value when the control holds no number.
    EXPECT_EQ(runT({"DIM;Long;Q", "SET;Q;7", "GP;数量;Text;Q", "SET;R;#Q"}), QStringLiteral("7"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(ScriptFixture, UnregisteredControlNameEndsTheRun)
{
    EXPECT_EQ(runT({"SET;R;a", "GETPARA;单价;Text;R", "SET;R;b"}), QString());
    EXPECT_EQ(shown(), QStringList{failure(QStringLiteral("无效的过程调用或参数"), QStringLiteral("GETPARA;单价;Text;R"))});
}

TEST_F(ScriptFixture, UnknownPropertyEndsTheRun)
{
    runT({"SETPARA;数量;NoSuchThing;1"});
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.at(0).text.endsWith(QStringLiteral("[SETPARA;数量;NoSuchThing;1]")));
}

TEST_F(ScriptFixture, ChangeRaisedBySetParaRunsAfterTheProcedure)
{
    load({{QStringLiteral("OnLoad"), {"SETPARA;数量;Text;7", "MSGBOX;after set"}},
          {QStringLiteral("OnChange(Control)"), {"MSGBOX;\"change of \"&#Control"}}});
    QVariantList none;
    engine->Excute(QStringLiteral("OnLoad"), none);
    EXPECT_EQ(shown(), (QStringList{"after set", "change of 数量"}));
}

TEST_F(ScriptFixture, SelfChangingOnChangeIsStoppedByTheQueueBound)
{
    load({{QStringLiteral("OnChange(Control)"), {"DIM;Long;N;M", "GETPARA;数量;Text;N", "SET;M;#N+1", "SETPARA;数量;Text;#M"}}});
    QVariantList args{QVariant::fromValue<QObject *>(&box)};
    engine->Excute(QStringLiteral("OnChange"), args);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("过程调用次数太多: 运行已在 1000 次调用后停止!"));
    EXPECT_EQ(box.property("Text").toString(), QStringLiteral("1000"));
    // The engine is ready for the next call.
    ui.clear();
    load({{QStringLiteral("OnLoad"), {"MSGBOX;ok"}}});
    QVariantList none;
    engine->Excute(QStringLiteral("OnLoad"), none);
    EXPECT_EQ(shown(), QStringList{"ok"});
}

TEST_F(ScriptFixture, StopDiscardsQueuedCalls)
{
    load({{QStringLiteral("OnLoad"), {"SETPARA;数量;Text;7", "STOP;Done"}},
          {QStringLiteral("OnChange(Control)"), {"MSGBOX;changed"}}});
    QVariantList none;
    engine->Excute(QStringLiteral("OnLoad"), none);
    EXPECT_EQ(shown(), (QStringList{"Done", failure("Procedure is terminate!", "STOP;Done")}));
}

// OnUpdate that corrects a field and cancels the posting: setting the field queues OnChange, which
// runs after OnUpdate; the window still reads OnUpdate's Cancel, whether OnChange is loaded, runs
// or fails.
TEST_F(ScriptFixture, CancelOfOnUpdateSurvivesTheChangeItCauses)
{
    const QStringList onUpdate{"DIM;Long;Q", "GETPARA;数量;Text;Q", "IF;#Q>100", "SETPARA;数量;Text;100",
                               "SET;Cancel;1", "ENDIF"};
    const std::pair<const char *, QStringList> onChanges[] = {
        {"no OnChange", {}},
        {"OnChange runs", {"DIM;Long;X", "SET;X;1"}},
        {"OnChange fails", {"SET;Undeclared;1"}},
    };
    for (const auto &[name, onChange] : onChanges) {
        SCOPED_TRACE(name);
        if (onChange.isEmpty())
            load({{QStringLiteral("OnUpdate(Cancel)"), onUpdate}});
        else
            load({{QStringLiteral("OnUpdate(Cancel)"), onUpdate}, {QStringLiteral("OnChange(Control)"), onChange}});
        box.setProperty("Text", QStringLiteral("250"));
        box.changes = 0;
        QVariantList none;
        engine->Excute(QStringLiteral("OnUpdate"), none);
        EXPECT_EQ(box.changes, 1);
        EXPECT_EQ(box.property("Text").toString(), QStringLiteral("100"));
        EXPECT_EQ(engine->parameterValue(QStringLiteral("Cancel")), QStringLiteral("1"));

        // A quantity within the bound is posted.
        engine->Excute(QStringLiteral("OnUpdate"), none);
        EXPECT_EQ(engine->parameterValue(QStringLiteral("Cancel")), QString());
    }
}

TEST_F(ScriptFixture, ProcedureCalls)
{
    load({{QStringLiteral("OnUpdate(Cancel)"), {"SET;Cancel;1"}},
          {QStringLiteral("One(a)"), {"MSGBOX;#a"}},
          {QStringLiteral("Bad(Cancel)"), {"SET;Cancel;1", "SET;X;1"}},
          {QStringLiteral("KeyDown(Control,KeyCode,Shift)"), {"IF;#KeyCode=13", "SET;KeyCode;0", "ENDIF"}},
          {QStringLiteral("Who(UserName)"), {"MSGBOX;never"}}});
    QVariantList none;
    engine->Excute(QStringLiteral("OnUpdate"), none);
    EXPECT_EQ(engine->parameterValue(QStringLiteral("Cancel")), QStringLiteral("1"));
    EXPECT_EQ(engine->parameterValue(QStringLiteral("#cancel")), QStringLiteral("1"));

    // A failure leaves the values bound at the start.
    engine->Excute(QStringLiteral("Bad"), none);
    EXPECT_EQ(engine->parameterValue(QStringLiteral("Cancel")), QString());

    ui.clear();
    QVariantList two{QStringLiteral("x"), QStringLiteral("y")};
    engine->Excute(QStringLiteral("One"), two);
    EXPECT_EQ(shown(), QStringList{"Parametres unexpected!"});

    ui.clear();
    QVariantList number{13};
    engine->Excute(QStringLiteral("One"), number);
    EXPECT_EQ(shown(), QStringList{"13"});

    // Arguments the procedure changes come back to the caller.
    QVariantList keys{QVariant::fromValue<QObject *>(&box), 13, 0};
    engine->Excute(QStringLiteral("keydown"), keys);
    EXPECT_EQ(keys.at(1).toString(), QStringLiteral("0"));
    EXPECT_EQ(keys.at(0).value<QObject *>(), &box);

    // A procedure that is not loaded does nothing and leaves no parameters.
    ui.clear();
    engine->Excute(QStringLiteral("Missing"), none);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_THROW(engine->parameterValue(QStringLiteral("Cancel")), ScriptError);

    // A parameter named UserName collides with the user's variable before the first line.
    engine->Excute(QStringLiteral("Who"), none);
    EXPECT_EQ(shown(), QStringList{"此键已经与该集合的一个元素相关联"});

    // A control that was never registered: nothing runs, nothing is shown.
    ui.clear();
    QObject stranger;
    QVariantList unknown{QVariant::fromValue<QObject *>(&stranger)};
    engine->Excute(QStringLiteral("One"), unknown);
    EXPECT_TRUE(ui.messages.isEmpty());
    engine->Options = 1;
    engine->Excute(QStringLiteral("One"), unknown);
    EXPECT_EQ(shown(), QStringList{"Unknown Control or Object!"});
}

// Every case above again on desktops set up for other languages: a script's numbers are written with
// a point and must read, compare and format as they do on a Chinese desktop. On a German or French
// one IF;#A>#B with 10 and 9 took the ELSE branch.
class ScriptOnEveryDesktop : public ScriptFixture {};

TEST_F(ScriptOnEveryDesktop, RunsEveryCaseAlike)
{
    const char *desktops[] = {"en_US.UTF-8", "zh_CN.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    QStringList unavailable;
    for (const char *desktop : desktops) {
        DesktopLocale locale(desktop);
        if (!locale.available()) {
            unavailable << QString::fromLatin1(desktop);
            continue;
        }
        for (const std::span<const RunCase> table : {std::span<const RunCase>(kControlFlow), std::span<const RunCase>(kStatements),
                                                      std::span<const RunCase>(kScenarios)}) {
            for (const RunCase &c : table) {
                ui.clear();
                SetUp();
                EXPECT_EQ(runT(c.lines), c.r) << desktop << ": " << c.name;
                EXPECT_EQ(shown(), c.messages) << desktop << ": " << c.name;
            }
        }
    }
    if (!unavailable.isEmpty())
        GTEST_SKIP() << "not installed and not compiled: " << unavailable.join(u' ').toStdString();
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A stored script whose lines another tool wrote with other line ends: line feeds alone (a tool or
// an editor of this desktop), carriage returns alone, or a mix. Each line is still one statement, as
// the customization window's own text with CR LF: the procedure computes the same R, where the
// whole body was read as one line and left R without its value.
TEST_F(ScriptFixture, LinesEndedAsOtherToolsEndThemRunOneByOne)
{
    const QStringList lines{"' 数量的两倍", "DIM;Long;I", "SET;I;5", "", "IF;#I>3", "SET;R;#I*2", "ENDIF"};
    struct Case
    {
        const char *name;
        QString end;
    };
    const Case cases[] = {
        {"CR LF", QStringLiteral("\r\n")},
        {"LF", QStringLiteral("\n")},
        {"CR", QStringLiteral("\r")},
        {"LF CR", QStringLiteral("\n\r")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        engine->importScripts(QStringLiteral("T(R As Numeric):=") + lines.join(c.end) + QChar(0)
                              + QStringLiteral("U(R):=SET;R;\"a\"") + c.end + QStringLiteral("SET;R;#R&\"b\""));
        QVariantList none;
        engine->Excute(QStringLiteral("T"), none);
        EXPECT_EQ(engine->parameterValue(QStringLiteral("R")), QStringLiteral("10"));
        engine->Excute(QStringLiteral("U"), none);
        EXPECT_EQ(engine->parameterValue(QStringLiteral("R")), QStringLiteral("ab"));
        EXPECT_EQ(shown(), QStringList{});
    }
}

} // namespace
} // namespace kv::test
