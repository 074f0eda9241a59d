// The stored form of the scripts, procedure headers, body lines and the typed variables.
#include "script/ScriptObjects.h"

#include <QObject>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Writes each parameter as its stored name plus :N for style 0 or :T for any other style, in
// order. Comparing the list thus checks count, order, names and types at once.
QStringList parameterList(const cVariants &parameters)
{
    QStringList list;
    for (const auto &p : parameters)
        list << p->Name() + (p->sTyle() == 0 ? QStringLiteral(":N") : QStringLiteral(":T"));
    return list;
}

// The second entry has no ":=" and is skipped without a failure, so three of four are stored and
// OnUpdate sits at position 2. Names are stored in upper case and found in any case, while bodies
// keep their spelling.
TEST(Scripts, ImportReadsEntriesSeparatedByNul)
{
    Scripts scripts;
    const QChar nul(0);
    scripts.Import(QStringLiteral("OnLoad:=MSGBOX;Hi") + nul + QStringLiteral("no separator here") + nul
                   + QStringLiteral("OnUpdate(Cancel):=SET;Cancel;1") + nul + QStringLiteral("Body:=SET;T;\"a:=b\""));
    ASSERT_EQ(scripts.Count(), 3);
    EXPECT_EQ(scripts.Item(1).Name(), QStringLiteral("ONLOAD"));
    EXPECT_EQ(scripts.Item(1).Parametres().Count(), 0);
    EXPECT_EQ(scripts.Item(1).Script(), QStringLiteral("MSGBOX;Hi"));
    EXPECT_EQ(scripts.Item(QStringLiteral("onupdate")).Name(), QStringLiteral("ONUPDATE"));
    EXPECT_EQ(parameterList(scripts.Item(2).Parametres()), QStringList{"CANCEL:T"});
    // Only the first ":=" separates header and body.
    EXPECT_EQ(scripts.Item(QStringLiteral("Body")).Script(), QStringLiteral("SET;T;\"a:=b\""));
}

// Entries are stored one at a time as they are read: A is in before "(p)" fails on its empty name,
// and B is never reached. A caller that catches the failure is left with a partial import.
TEST(Scripts, EmptyNameStopsTheImportKeepingWhatWasRead)
{
    Scripts scripts;
    const QChar nul(0);
    try {
        scripts.Import(QStringLiteral("A:=x") + nul + QStringLiteral("(p):=y") + nul + QStringLiteral("B:=z"));
        FAIL() << "no failure";
    } catch (const ScriptFailure &e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + 1005);
        EXPECT_EQ(e.source(), QStringLiteral("Script Parametre"));
        EXPECT_EQ(e.description(), QStringLiteral("Ilegal parametre name!"));
    }
    ASSERT_EQ(scripts.Count(), 1);
    EXPECT_EQ(scripts.Item(1).Name(), QStringLiteral("A"));
    EXPECT_THROW(scripts.Import(QStringLiteral(":=x")), ScriptFailure);
}

// Both names become the key ONLOAD. The second entry is refused rather than replacing the first,
// whose body stays "x".
TEST(Scripts, NamesDifferingInCaseCollide)
{
    Scripts scripts;
    try {
        scripts.Import(QStringLiteral("OnLoad:=x") + QChar(0) + QStringLiteral("ONLOAD:=y"));
        FAIL() << "no failure";
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.number(), ScriptError::DuplicateKey);
    }
    EXPECT_EQ(scripts.Count(), 1);
    EXPECT_EQ(scripts.Item(1).Script(), QStringLiteral("x"));
}

// With a parenthesis, the name is what stands before it, blanks included; without one, the header
// is trimmed. Only "As Numeric", in any case, gives N; String, Date or no type gives T. Dropping
// the last character turns "a As Numeric" into "a As Numeri", hence T. The unclosed UpdateList
// header also loses a letter, but its last parameter would be T anyway.
TEST(ParseSignature, HeaderForms)
{
    struct Case
    {
        const char *header;
        const char *name;
        QStringList parameters;
    };
    const Case cases[] = {
        {"Test(a, b As Numeric, c as numeric)", "Test", {"A:T", "B:N", "C:N"}},
        {"Test(a As Numeric", "Test", {"A:T"}},   // the last character goes, whatever it is
        {"Test()", "Test", {}},
        {"Test", "Test", {}},
        {"  Test  ", "Test", {}},
        {"Test (a)", "Test ", {"A:T"}},
        {"F(x As String,y As Date)", "F", {"X:T", "Y:T"}},
        {"UpdateList(Table As String,Field As String,Value As String", "UpdateList", {"TABLE:T", "FIELD:T", "VALUE:T"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const Signature s = ParseSignature(QString::fromUtf8(c.header));
        EXPECT_EQ(s.name, QString::fromUtf8(c.name));
        EXPECT_EQ(parameterList(*s.parameters), c.parameters);
    }
    // A blank before the parenthesis stays in the name: a call of Test does not find it.
    Scripts scripts;
    scripts.Import(QStringLiteral("Test (a):=x"));
    EXPECT_EQ(scripts.find(QStringLiteral("Test")), nullptr);
    EXPECT_NE(scripts.find(QStringLiteral("test ")), nullptr);
}

TEST(cScriptBody, CleaningDropsCommentsAndBlankLines)
{
    cScriptBody body;
    // Six lines go in and two stay. Blanks around a line are ignored when looking for the quote
    // mark, so the indented comment goes too.
    body.Import(QStringLiteral("  SET;A;1  \r\n' a comment\r\n\r\n   \r\n  'indented comment\r\nMSGBOX;#A"), true);
    EXPECT_EQ(body.Lines(), 2);
    EXPECT_EQ(body.GetLine(), QStringLiteral("SET;A;1"));
    EXPECT_FALSE(body.EOF_());
    EXPECT_EQ(body.GetLine(), QStringLiteral("MSGBOX;#A"));
    EXPECT_TRUE(body.EOF_());
    // Reading past the end gives empty text instead of a failure.
    EXPECT_EQ(body.GetLine(), QString());

    cScriptBody comments;
    comments.Import(QStringLiteral("' only\r\n\r\n'comments"), true);
    EXPECT_EQ(comments.Lines(), 0);
    EXPECT_TRUE(comments.EOF_());

    // Without cleaning the reader passes over them itself.
    cScriptBody raw;
    raw.Import(QStringLiteral("  SET;A;1  \r\n' c\r\n\r\nX"), false);
    // Without cleaning, Lines() counts the comment and the blank line as well: 4 here, though
    // GetLine delivers only two. It is no measure of how many reads will succeed.
    EXPECT_EQ(raw.Lines(), 4);
    EXPECT_EQ(raw.GetLine(), QStringLiteral("SET;A;1"));
    EXPECT_EQ(raw.GetLine(), QStringLiteral("X"));
    EXPECT_EQ(raw.GetLine(), QString());
}

TEST(cVariants, TypedValuesAndKeys)
{
    cVariants vars;
    QString name = QStringLiteral("  total ");
    // Add trims and upper-cases the name in the caller's own string, so it needs a variable, not a
    // literal. Style 0 is numeric: "abc" is not a number and is stored as "0".
    cVariant &total = vars.Add(name, QStringLiteral("abc"), 0);
    EXPECT_EQ(name, QStringLiteral("TOTAL"));
    EXPECT_EQ(total.Value(), QStringLiteral("0"));
    // A leading # is ignored in a lookup, so a reference as scripts write it finds the same
    // variable.
    EXPECT_EQ(&vars.Item(QStringLiteral("#total")), &total);
    EXPECT_EQ(&vars.Item(QStringLiteral("TOTAL")), &total);
    total.setValue(QStringLiteral(" 12 "));
    EXPECT_EQ(total.Value(), QStringLiteral(" 12 "));
    // A numeric variable does not calculate: "1+2" is no number text and becomes "0", whereas " 12
    // " above is kept with its blanks.
    total.setValue(QStringLiteral("1+2"));
    EXPECT_EQ(total.Value(), QStringLiteral("0"));

    QString three = QStringLiteral("3");
    cVariant &text = vars.Add(three, QStringLiteral("any text"), 1);
    EXPECT_EQ(text.Value(), QStringLiteral("any text"));
    // A text key is a name, even when it reads as a number; a number is a position.
    EXPECT_EQ(&vars.Item(QStringLiteral("3")), &text);
    EXPECT_EQ(&vars.Item(1), &total);

    QString again = QStringLiteral("Total");
    try {
        vars.Add(again, QString(), 1);
        FAIL() << "no failure";
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.number(), ScriptError::DuplicateKey);
    }
    EXPECT_EQ(vars.Count(), 2);
    try {
        vars.Item(QStringLiteral("none"));
        FAIL() << "no failure";
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.number(), ScriptError::NotFound);
    }
    try {
        // Positions start at 1, so 3 is just past the two variables. A bad position and an unknown
        // name are reported with different error numbers.
        vars.Item(3);
        FAIL() << "no failure";
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.number(), ScriptError::OutOfRange);
    }
    vars.Remove(QStringLiteral("total"));
    // Removing the first variable moves the later ones up a position: text goes from 2 to 1, and
    // its address stays the same, so references to it remain usable.
    EXPECT_EQ(&vars.Item(1), &text);
    vars.Clear();
    EXPECT_EQ(vars.Count(), 0);
}

TEST(CControls, RegisteredControls)
{
    CControls controls;
    QObject box;
    // Without a third argument the foreign name is the control's own name. One object may be
    // registered under several names, as box is here.
    const cControl &own = controls.Add(QStringLiteral("数量"), &box);
    EXPECT_EQ(own.ForeignName(), QStringLiteral("数量"));
    EXPECT_EQ(controls.Add(QStringLiteral("Price"), &box, QStringLiteral("单价")).ForeignName(), QStringLiteral("单价"));
    EXPECT_EQ(controls.Item(QStringLiteral("price")).Control(), &box);
    EXPECT_THROW(controls.Add(QStringLiteral("PRICE"), nullptr), ScriptError);
    // The refused add leaves the count unchanged.
    EXPECT_EQ(controls.Count(), 2);
}

} // namespace
} // namespace kv
