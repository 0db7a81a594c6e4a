#pragma once
// A login form the user submitted in the browser, turned into what the vault stores, and the question it calls
// for. The browser reports every input of the form; which of them make the stored field list, which one is the
// user name and which password counts is decided here, not in the browser, where a page could influence it.
//
// The field list: one triple per filled, visible input in form order: ("text" for a text-like input, else the
// input's type; its name attribute, else its id; its value). Passwords are typed "password". The button that
// submitted comes last as ("submit", its name, its label) when it has a name. Hidden and empty inputs, check
// boxes, radio buttons and buttons are left out (their value says nothing of what was chosen).
//
// A password change form has two or three filled password inputs: old and new, new and its repeat (two equal
// ones), or old, new and repeat. The new password is the one stored; the old one only helps to find the site.
#include <optional>
#include <string>
#include <vector>

#include "core/FieldList.h"
#include "platform/Secure.h"

struct SubmittedInput {
    std::u16string type; // lower-case input type, "select" or "textarea"
    std::u16string name;
    std::u16string id;
    std::u16string value;
    bool visible = false;
};

struct SubmittedForm {
    std::vector<SubmittedInput> inputs; // document order; a two-page login's first page first
    std::optional<std::u16string> submitName{};
    std::u16string submitLabel{};
};

struct SubmittedLogin {
    bool hasPassword = false;   // false: nothing to save
    bool changeForm = false;    // two or three password inputs
    std::u16string userName;    // the filled text-like input before the password; may be empty
    std::u16string password;    // the new password
    std::u16string oldPassword; // a change form's old password, when it has one
    FieldList fields;           // the list to store for a new site
};

// Whether an input type is stored as "text" (and read as the user name).
bool IsTextLikeInput(const std::u16string& type);

SubmittedLogin BuildSubmittedLogin(const SubmittedForm& form);

// Every value, then the lists. The form's is inline for the message parser, which stands on the platform alone.
void WipeSubmittedLogin(SubmittedLogin& login);
inline void WipeSubmittedForm(SubmittedForm& form)
{
    for (SubmittedInput& input : form.inputs)
        SecureWipe(input.value);
    form.inputs.clear();
}

// A stored site that matches the page, with its decrypted field list.
struct StoredLogin {
    std::u16string name;
    std::u16string address;
    FieldList fields;
};

// A stored list's user name and password, read as a submitted form's are: the text-like value before the first
// "password" triple (the first text-like value when none comes before it), and that password.
std::u16string StoredUserName(const FieldList& fields);
std::u16string StoredPassword(const FieldList& fields);

// Whether the site table's credential change can give this list a new password and leave everything else as it
// is: it writes the user name into every "text" triple and the password into every "password" triple of the
// first three, and reaches no further. So: a password among them, and each text value there already the user's.
bool CanUpdatePassword(const FieldList& fields, const std::u16string& userName);

struct SaveDecision {
    enum class Kind {
        NoLogin,   // no filled, visible password: nothing to save
        New,       // ask to save a new site
        Unchanged, // a matching site holds this user name and password: no question
        Update,    // a matching site holds this user name with another password: ask to update it
    };
    Kind kind = Kind::NoLogin;
    std::u16string site; // Unchanged, Update: the stored site
};

// The question for a submitted login on the page at `pageAddress`. `stored` may hold any sites; only those
// whose address matches the page (the fill's rule, best first) count.
//   - Unchanged: a matching site has the same user name and the same password (a change form without a user
//     name: any matching site with the new password).
//   - Update: the best matching site with the same user name and another password; for a change form without a
//     user name, the site whose password is the old one, else the only matching site.
//   - New otherwise.
SaveDecision DecideSave(const SubmittedLogin& login, const std::u16string& pageAddress,
                        const std::vector<StoredLogin>& stored);
