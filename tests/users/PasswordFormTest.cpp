// The protected password form and the sealed login password.
#include "core/SystemPasswords.h"
#include "core/PasswordHash.h"
#include "users/SealedPassword.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(UsersPasswordForm, ProtectedFormIsMarkedSaltedAndFitsTheDemoColumn)
{
    // The minimal cost keeps the tests quick; it changes the work spent on the digest, not the
    // form of the result.
    const QString a = ProtectPassword("Secret1", PasswordCost::Minimal);
    const QString b = ProtectPassword("Secret1", PasswordCost::Minimal);
    EXPECT_TRUE(IsProtectedPassword(a));
    EXPECT_EQ(a.at(0), QChar(kProtectedPasswordMark));
    EXPECT_NE(a, b) << "every digest has its own salt";
    EXPECT_FALSE(a.contains("Secret1"));
    // The added 1 is the lock marker, which a locked account carries in front of the protected
    // form.
    EXPECT_LE(a.size() + 1, 255) << "lock marker and protected form fit Demo";
    EXPECT_TRUE(a.mid(1).startsWith("$argon2id$"));

    const QString strong = ProtectPassword("Secret1");
    // The digest text states its own memory cost in KiB, so 65536 means 64 MiB.
    EXPECT_TRUE(strong.contains("m=65536"));   // the program's cost, not the tests' one
    EXPECT_TRUE(VerifyPassword(strong, "Secret1"));
}

TEST(UsersPasswordForm, VerifyProtectedAndClearForms)
{
    const QString stored = ProtectPassword("Secret1", PasswordCost::Minimal);
    // A stored text without the mark is compared as clear text, one with the mark through its
    // digest. Blanks count here; trimming is left to the dialogs.
    struct { QString stored, typed; bool match; const char *what; } cases[] = {
        {stored, "Secret1", true, "protected, same"},
        {stored, "secret1", false, "protected, other case"},
        {stored, " Secret1", false, "nothing is trimmed here"},
        {stored, "", false, "protected, empty"},
        {"Qorup", "Qorup", true, "clear, same"},
        {"Qorup", "QORUP", false, "clear, other case"},
        {"Qorup", "Qoru", false, "clear, prefix"},
        {"", "", true, "empty password"},
        {"", "x", false, "empty password, something typed"},
        {"密码", "密码", true, "clear Chinese"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VerifyPassword(c.stored, c.typed), c.match) << c.what;
    EXPECT_EQ(ProtectPassword(""), QString()) << "an empty password is stored as empty text";
    EXPECT_FALSE(IsProtectedPassword("Qorup"));
    EXPECT_FALSE(IsProtectedPassword(""));
}

TEST(UsersPasswordForm, TheSeedOfNewAccountSetsUsesTheSameForm)
{
    // The initial password must pass the same check as any other, including its case.
    const QString stored = ProtectInitialPassword("Qorup");
    EXPECT_TRUE(IsProtectedPassword(stored));
    EXPECT_TRUE(VerifyPassword(stored, "Qorup"));
    EXPECT_FALSE(VerifyPassword(stored, "qorup"));
}

TEST(UsersSealedPassword, ComparesWithoutBeingReadable)
{
    SealedPassword sealed;
    EXPECT_FALSE(sealed.isSet());
    // Nothing sealed is not the same as an empty password: "" is refused here and after clear(),
    // but accepted after set("").
    EXPECT_FALSE(sealed.matches("")) << "nothing sealed matches nothing";

    sealed.set("Secret1");
    EXPECT_TRUE(sealed.isSet());
    // The argument is a stored form, protected or clear, so one sealed password can be checked
    // against either.
    EXPECT_TRUE(sealed.matches(ProtectPassword("Secret1", PasswordCost::Minimal)));
    EXPECT_TRUE(sealed.matches("Secret1"));
    EXPECT_FALSE(sealed.matches("secret1"));
    EXPECT_FALSE(sealed.matches(ProtectPassword("Other", PasswordCost::Minimal)));

    // Yields a new stored form of the sealed password without handing out its clear text.
    const QString upgraded = sealed.protect(PasswordCost::Minimal);
    EXPECT_TRUE(IsProtectedPassword(upgraded));
    EXPECT_TRUE(VerifyPassword(upgraded, "Secret1"));

    // A second set replaces the first password completely.
    sealed.set("");
    EXPECT_TRUE(sealed.matches(""));
    EXPECT_FALSE(sealed.matches("Secret1"));

    sealed.clear();
    EXPECT_FALSE(sealed.isSet());
    EXPECT_FALSE(sealed.matches(""));
}
