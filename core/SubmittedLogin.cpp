#include "core/SubmittedLogin.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/SiteAddress.h"
#include "platform/Secure.h"

namespace {

constexpr std::array<std::u16string_view, 6> kTextLike = {u"text", u"email", u"tel", u"url", u"search", u""};
// Their value is there whether or not the user chose them, or they are no field at all.
constexpr std::array<std::u16string_view, 8> kLeftOut = {u"hidden", u"checkbox", u"radio", u"submit",
                                                         u"button", u"reset",    u"image", u"file"};

bool Counts(const SubmittedInput& input)
{
    return input.visible && !input.value.empty() &&
           std::find(kLeftOut.begin(), kLeftOut.end(), input.type) == kLeftOut.end();
}

} // namespace

bool IsTextLikeInput(const std::u16string& type)
{
    return std::find(kTextLike.begin(), kTextLike.end(), type) != kTextLike.end();
}

SubmittedLogin BuildSubmittedLogin(const SubmittedForm& form)
{
    SubmittedLogin login;
    std::vector<std::size_t> passwords; // positions of the filled, visible password inputs
    for (std::size_t i = 0; i < form.inputs.size(); ++i) {
        if (Counts(form.inputs[i]) && form.inputs[i].type == u"password")
            passwords.push_back(i);
    }
    // Which password input holds the password to store.
    std::size_t kept = 0;
    switch (passwords.size()) {
    case 1:
        kept = passwords[0];
        break;
    case 2: // new and repeat when equal, else old and new
        kept = passwords[1];
        login.changeForm = true;
        if (form.inputs[passwords[0]].value != form.inputs[passwords[1]].value)
            login.oldPassword = form.inputs[passwords[0]].value;
        break;
    case 3: // old, new, repeat; a repeat that differs leaves no password known to be the right one
        if (form.inputs[passwords[1]].value != form.inputs[passwords[2]].value)
            return login;
        kept = passwords[1];
        login.changeForm = true;
        login.oldPassword = form.inputs[passwords[0]].value;
        break;
    default: // none, or more than a change form has
        return login;
    }
    login.hasPassword = true;
    login.password = form.inputs[kept].value;
    for (std::size_t i = 0; i < form.inputs.size(); ++i) {
        const SubmittedInput& input = form.inputs[i];
        if (!Counts(input))
            continue;
        const bool password = input.type == u"password";
        if (password && i != kept)
            continue;
        const bool textLike = IsTextLikeInput(input.type);
        if (textLike && i < passwords.front())
            login.userName = input.value;
        login.fields.push_back(password ? u"password" : textLike ? u"text" : input.type);
        login.fields.push_back(input.name.empty() ? input.id : input.name);
        login.fields.push_back(input.value);
    }
    // A change form's button changes the password: a later fill must not press it.
    if (!login.changeForm && form.submitName && !form.submitName->empty()) {
        login.fields.push_back(u"submit");
        login.fields.push_back(*form.submitName);
        login.fields.push_back(form.submitLabel);
    }
    return login;
}

void WipeSubmittedLogin(SubmittedLogin& login)
{
    SecureWipe(login.userName);
    SecureWipe(login.password);
    SecureWipe(login.oldPassword);
    WipeFieldList(login.fields);
}

std::u16string StoredUserName(const FieldList& fields)
{
    const std::u16string* before = nullptr; // the last text-like value so far, while no password came
    const std::u16string* first = nullptr;
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        if (fields[i] == u"password") {
            if (before)
                return *before;
        } else if (IsTextLikeInput(fields[i])) {
            before = &fields[i + 2];
            if (!first)
                first = before;
        }
    }
    return first ? *first : std::u16string();
}

bool CanUpdatePassword(const FieldList& fields, const std::u16string& userName)
{
    // The credential change's reach: the first three triples.
    constexpr std::size_t kReached = 9;
    bool password = false;
    for (std::size_t i = 0; i < kReached && i + 2 < fields.size(); i += 3) {
        if (fields[i] == u"password")
            password = true;
        else if (fields[i] == u"text" && fields[i + 2] != userName)
            return false;
    }
    return password;
}

std::u16string StoredPassword(const FieldList& fields)
{
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        if (fields[i] == u"password")
            return fields[i + 2];
    }
    return {};
}

SaveDecision DecideSave(const SubmittedLogin& login, const std::u16string& pageAddress,
                        const std::vector<StoredLogin>& stored)
{
    SaveDecision decision;
    if (!login.hasPassword)
        return decision;
    std::vector<std::u16string> addresses;
    addresses.reserve(stored.size());
    for (const StoredLogin& site : stored)
        addresses.push_back(site.address);
    const std::vector<std::size_t> ranked = RankSiteMatches(addresses, pageAddress);
    // A change form often has no user name: the site is then known by its password or as the only match.
    const bool anyUser = login.changeForm && login.userName.empty();
    const StoredLogin* update = nullptr;
    for (const std::size_t index : ranked) {
        const StoredLogin& site = stored[index];
        std::u16string user = StoredUserName(site.fields);
        std::u16string password = StoredPassword(site.fields);
        const bool sameUser = anyUser || user == login.userName;
        const bool samePassword = password == login.password;
        const bool oldPassword = anyUser && !login.oldPassword.empty() && password == login.oldPassword;
        SecureWipe(user);
        SecureWipe(password);
        if (sameUser && samePassword)
            return {SaveDecision::Kind::Unchanged, site.name};
        if (update)
            continue;
        if (anyUser ? (oldPassword || ranked.size() == 1) : sameUser)
            update = &site;
    }
    if (update)
        return {SaveDecision::Kind::Update, update->name};
    decision.kind = SaveDecision::Kind::New;
    return decision;
}
