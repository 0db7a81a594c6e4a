// A submitted login form: the field list stored for it, the user name and password read from it, and the
// question it calls for against the stored sites that match the page.
#include <gtest/gtest.h>

#include "core/SubmittedLogin.h"

namespace {

SubmittedInput Visible(const char16_t* type, const char16_t* name, const char16_t* id, const char16_t* value)
{
    return {type, name, id, value, true};
}

// Same field order as Visible, with the id left empty and the trailing flag false; the cases
// expect such inputs to be left out of the stored list and, for a password, to leave no login at
// all.
SubmittedInput Hidden(const char16_t* type, const char16_t* name, const char16_t* value)
{
    return {type, name, u"", value, false};
}

// One row of the table: a form as submitted and what BuildSubmittedLogin should make of it. fields
// is the stored list as flat triples of type, name and value, so {"text","user","alice"} is one
// field. A SubmittedForm holds its inputs, then the optional name of the button used and its
// label.
struct BuildCase {
    const char* name;
    SubmittedForm form;
    bool hasPassword;
    bool changeForm;
    std::u16string userName;
    std::u16string password;
    FieldList fields;
};

TEST(SubmittedLoginTest, BuildsTheStoredFieldList)
{
    // In the first case two inputs give six items, and the button "go" labelled "Sign in" adds a
    // "submit" triple, nine items in all. In the second, the e-mail input is stored as type "text"
    // and named by its id "mail" because its name is empty; the button, with an empty name, adds
    // nothing. In the change-form cases only one password triple is stored, the new one: the
    // middle of three, or the second of two whether the two are equal or not.
    const BuildCase cases[] = {
        {"a plain login with its button",
         {{Visible(u"text", u"user", u"u", u"alice"), Visible(u"password", u"pass", u"p", u"s3cret")},
          u"go",
          u"Sign in"},
         true,
         false,
         u"alice",
         u"s3cret",
         {u"text", u"user", u"alice", u"password", u"pass", u"s3cret", u"submit", u"go", u"Sign in"}},
        {"the id when there is no name; e-mail is text; a button without a name is left out",
         {{Visible(u"email", u"", u"mail", u"a@example.org"), Visible(u"password", u"", u"pw", u"x")}, u"", u"Go"},
         true,
         false,
         u"a@example.org",
         u"x",
         {u"text", u"mail", u"a@example.org", u"password", u"pw", u"x"}},
        {"hidden, empty, check box and button inputs are left out; other kinds keep their type",
         {{Hidden(u"hidden", u"csrf", u"token"), Visible(u"text", u"company", u"", u""),
           Visible(u"text", u"user", u"", u"bob"), Visible(u"checkbox", u"remember", u"", u"on"),
           Visible(u"select", u"realm", u"", u"staff"), Visible(u"password", u"pw", u"", u"pa55"),
           Visible(u"submit", u"go", u"", u"Go"), Hidden(u"text", u"trap", u"bot")},
          std::nullopt,
          u""},
         true,
         false,
         u"bob",
         u"pa55",
         {u"text", u"user", u"bob", u"select", u"realm", u"staff", u"password", u"pw", u"pa55"}},
        {"the user name is the text field before the password, not one after it",
         {{Visible(u"text", u"first", u"", u"one"), Visible(u"text", u"user", u"", u"two"),
           Visible(u"password", u"pw", u"", u"p"), Visible(u"text", u"otp", u"", u"123456")}},
         true,
         false,
         u"two",
         u"p",
         {u"text", u"first", u"one", u"text", u"user", u"two", u"password", u"pw", u"p", u"text", u"otp", u"123456"}},
        {"a two-page login: the first page's user name, the second page's password",
         {{Visible(u"email", u"identifier", u"", u"carol@example.org"), Hidden(u"hidden", u"state", u"x"),
           Visible(u"password", u"Passwd", u"", u"pw2")},
          u"next",
          u"Next"},
         true,
         false,
         u"carol@example.org",
         u"pw2",
         {u"text", u"identifier", u"carol@example.org", u"password", u"Passwd", u"pw2", u"submit", u"next", u"Next"}},
        {"no password input",
         {{Visible(u"text", u"q", u"", u"search words")}, u"go", u"Search"},
         false,
         false,
         u"",
         u"",
         {}},
        {"an empty password input",
         {{Visible(u"text", u"user", u"", u"alice"), Visible(u"password", u"pw", u"", u"")}},
         false,
         false,
         u"",
         u"",
         {}},
        {"a hidden password input",
         {{Visible(u"text", u"user", u"", u"alice"), Hidden(u"password", u"pw", u"p")}},
         false,
         false,
         u"",
         u"",
         {}},
        {"a change form: old, new, repeat; the new one stored and no button",
         {{Visible(u"text", u"user", u"", u"dave"), Visible(u"password", u"old", u"", u"old1"),
           Visible(u"password", u"new", u"", u"new1"), Visible(u"password", u"again", u"", u"new1")},
          u"change",
          u"Change"},
         true,
         true,
         u"dave",
         u"new1",
         {u"text", u"user", u"dave", u"password", u"new", u"new1"}},
        {"new and repeat (equal): a sign-up or change form without the old password",
         {{Visible(u"password", u"new", u"", u"n"), Visible(u"password", u"again", u"", u"n")}},
         true,
         true,
         u"",
         u"n",
         {u"password", u"again", u"n"}},
        {"old and new (different)",
         {{Visible(u"password", u"old", u"", u"o"), Visible(u"password", u"new", u"", u"n")}},
         true,
         true,
         u"",
         u"n",
         {u"password", u"new", u"n"}},
        {"a repeat that differs from the new password: nothing is known to be right",
         {{Visible(u"password", u"old", u"", u"o"), Visible(u"password", u"new", u"", u"n1"),
           Visible(u"password", u"again", u"", u"n2")}},
         false,
         false,
         u"",
         u"",
         {}},
        {"four passwords are no login form",
         {{Visible(u"password", u"a", u"", u"1"), Visible(u"password", u"b", u"", u"2"),
           Visible(u"password", u"c", u"", u"2"), Visible(u"password", u"d", u"", u"2")}},
         false,
         false,
         u"",
         u"",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SubmittedLogin login = BuildSubmittedLogin(c.form);
        EXPECT_EQ(login.hasPassword, c.hasPassword);
        // With no password found, nothing else in the result is compared, so those cases check
        // only the flag.
        if (!c.hasPassword)
            continue;
        EXPECT_EQ(login.changeForm, c.changeForm);
        EXPECT_EQ(login.userName, c.userName);
        EXPECT_EQ(login.password, c.password);
        EXPECT_EQ(login.fields, c.fields);
    }
}

// StoredUserName and StoredPassword read a stored flat list back, without the form it was built
// from.
TEST(SubmittedLoginTest, ReadsTheStoredUserNameAndPassword)
{
    // With no password field at all, the first e-mail or text field gives the user name: the
    // select's "x" is passed over and "a@b" wins over the later text field's "c".
    EXPECT_EQ(StoredUserName({u"select", u"realm", u"x", u"email", u"m", u"a@b", u"text", u"u", u"c"}), u"a@b");
    // As the builder reads a form: the field before the password, not a domain field before that.
    const FieldList domain = {u"text", u"domain", u"CORP", u"text", u"user", u"alice", u"password", u"p", u"pw"};
    EXPECT_EQ(StoredUserName(domain), u"alice");
    // With no field before the password, the text field after it is taken, here "1".
    EXPECT_EQ(StoredUserName({u"password", u"p", u"pw", u"text", u"otp", u"1"}), u"1");
    // Of two password triples the first one's value, "one", is the password.
    EXPECT_EQ(StoredPassword({u"text", u"u", u"c", u"password", u"p", u"one", u"password", u"q", u"two"}), u"one");
    // A list cut short at an empty item has no value for its last field.
    EXPECT_EQ(StoredPassword({u"text", u"u", u"c", u"password", u"p"}), u"");
    // An empty list gives an empty user name instead of failing.
    EXPECT_EQ(StoredUserName({}), u"");
}

// The credential change writes the user name into every text field of the first three and reaches no further.
TEST(SubmittedLoginTest, KnowsWhenAPasswordCanBeChangedWithoutTouchingAnythingElse)
{
    // Each case pairs a stored list with whether CanUpdatePassword accepts it. The domain case
    // fails because its first text field is not the user name; the "beyond" case fails because the
    // password is the fourth field.
    const struct {
        const char* name;
        FieldList fields;
        bool can;
    } cases[] = {
        {"a plain login", {u"text", u"user", u"alice", u"password", u"pw", u"old"}, true},
        {"with its button", {u"text", u"user", u"alice", u"password", u"pw", u"old", u"submit", u"go", u"Go"}, true},
        {"e-mail and select fields are not written",
         {u"email", u"m", u"x", u"select", u"s", u"y", u"password", u"p", u"o"},
         true},
        {"a domain field would take the user name",
         {u"text", u"domain", u"CORP", u"text", u"user", u"alice", u"password", u"p", u"o"},
         false},
        {"the password beyond the first three fields",
         {u"text", u"user", u"alice", u"select", u"s", u"y", u"number", u"n", u"1", u"password", u"p", u"o"},
         false},
        {"no password", {u"text", u"user", u"alice"}, false},
    };
    // The user name passed in is read from the same list, as a stored site would supply it.
    for (const auto& c : cases)
        EXPECT_EQ(CanUpdatePassword(c.fields, StoredUserName(c.fields)), c.can) << c.name;
}

// page is the address of the page that submitted the form; site is the stored name DecideSave
// should choose, empty when kind names no stored site.
struct DecideCase {
    const char* name;
    SubmittedForm form;
    const char16_t* page;
    SaveDecision::Kind kind;
    std::u16string site;
};

TEST(SubmittedLoginTest, DecidesTheQuestion)
{
    // Two sites on bank.example that differ only by user, two on mail.example (one on the /team
    // path, one storing its user name as an e-mail field), one site alone on shop.example, and one
    // whose list has a domain field before the user name.
    const std::vector<StoredLogin> stored = {
        {u"Bank", u"https://bank.example/login", {u"text", u"user", u"alice", u"password", u"pw", u"old"}},
        {u"Bank (bob)", u"https://bank.example/", {u"text", u"user", u"bob", u"password", u"pw", u"bobs"}},
        {u"Mail", u"https://mail.example/", {u"email", u"login", u"carol", u"password", u"pw", u"c1"}},
        {u"Mail team", u"https://mail.example/team", {u"text", u"login", u"team", u"password", u"pw", u"t1"}},
        {u"Shop", u"https://shop.example/", {u"text", u"u", u"erin", u"password", u"p", u"e1"}},
        {u"Corp",
         u"https://corp.example/",
         {u"text", u"domain", u"CORP", u"text", u"user", u"gil", u"password", u"pw", u"g1"}},
    };
    // A two-input form, user name then password, with no button.
    const auto login = [](const char16_t* user, const char16_t* password) {
        return SubmittedForm{{Visible(u"text", u"user", u"", user), Visible(u"password", u"pw", u"", password)}};
    };
    // Traces: bob on the /login page matches both Bank sites by origin, and the user name picks
    // "Bank (bob)" although its address is the site root, so the stored path does not decide. A
    // change form without a user name on /team/settings matches both Mail sites; its old password
    // "t1" is Mail team's, so that one is updated. Without an old password ("x" twice) no one site
    // can be chosen and the answer is New, while on shop.example the only site is updated.
    const DecideCase cases[] = {
        {"no site matches the page", login(u"alice", u"new"), u"https://other.example/", SaveDecision::Kind::New, u""},
        {"a new user on a stored site", login(u"zoe", u"z"), u"https://bank.example/login", SaveDecision::Kind::New,
         u""},
        {"the same values", login(u"alice", u"old"), u"https://bank.example/login?next=1",
         SaveDecision::Kind::Unchanged, u"Bank"},
        {"the same values, a sub-domain's page", login(u"bob", u"bobs"), u"https://www.bank.example/x",
         SaveDecision::Kind::Unchanged, u"Bank (bob)"},
        {"another password", login(u"alice", u"new"), u"https://bank.example/login", SaveDecision::Kind::Update,
         u"Bank"},
        {"another password, the second user", login(u"bob", u"new"), u"https://bank.example/login",
         SaveDecision::Kind::Update, u"Bank (bob)"},
        {"another origin's site is never updated", login(u"alice", u"new"), u"https://bank.example.evil.test/",
         SaveDecision::Kind::New, u""},
        {"an http page never updates an https site", login(u"alice", u"new"), u"http://bank.example/login",
         SaveDecision::Kind::New, u""},
        {"the user name stored as e-mail", login(u"carol", u"c2"), u"https://mail.example/", SaveDecision::Kind::Update,
         u"Mail"},
        {"a change form with the user name",
         {{Visible(u"text", u"user", u"", u"alice"), Visible(u"password", u"a", u"", u"old"),
           Visible(u"password", u"b", u"", u"fresh"), Visible(u"password", u"c", u"", u"fresh")}},
         u"https://bank.example/settings",
         SaveDecision::Kind::Update,
         u"Bank"},
        {"a change form without a user name finds the site by its old password",
         {{Visible(u"password", u"a", u"", u"t1"), Visible(u"password", u"b", u"", u"t2"),
           Visible(u"password", u"c", u"", u"t2")}},
         u"https://mail.example/team/settings",
         SaveDecision::Kind::Update,
         u"Mail team"},
        {"a change form without a user name, the only matching site",
         {{Visible(u"password", u"b", u"", u"e2"), Visible(u"password", u"c", u"", u"e2")}},
         u"https://shop.example/account",
         SaveDecision::Kind::Update,
         u"Shop"},
        {"a change form without a user name, several sites and no old password",
         {{Visible(u"password", u"b", u"", u"x"), Visible(u"password", u"c", u"", u"x")}},
         u"https://mail.example/team/settings",
         SaveDecision::Kind::New,
         u""},
        {"a change form repeating the stored password",
         {{Visible(u"password", u"b", u"", u"e1"), Visible(u"password", u"c", u"", u"e1")}},
         u"https://shop.example/",
         SaveDecision::Kind::Unchanged,
         u"Shop"},
        {"a two-page login merged into one form",
         {{Visible(u"email", u"identifier", u"", u"carol"), Visible(u"password", u"Passwd", u"", u"c1")}},
         u"https://mail.example/signin/password",
         SaveDecision::Kind::Unchanged,
         u"Mail"},
        {"a form with a domain field, as it was stored",
         {{Visible(u"text", u"domain", u"", u"CORP"), Visible(u"text", u"user", u"", u"gil"),
           Visible(u"password", u"pw", u"", u"g1")}},
         u"https://corp.example/",
         SaveDecision::Kind::Unchanged,
         u"Corp"},
        {"no password field",
         {{Visible(u"text", u"user", u"", u"alice")}},
         u"https://bank.example/login",
         SaveDecision::Kind::NoLogin,
         u""},
        {"a hidden password field",
         {{Visible(u"text", u"user", u"", u"alice"), Hidden(u"password", u"pw", u"old")}},
         u"https://bank.example/login",
         SaveDecision::Kind::NoLogin,
         u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveDecision decision = DecideSave(BuildSubmittedLogin(c.form), c.page, stored);
        // Compared as int so that a failure prints the two numbers.
        EXPECT_EQ(static_cast<int>(decision.kind), static_cast<int>(c.kind));
        EXPECT_EQ(decision.site, c.site);
    }
}

} // namespace
