// The administration pages of the home module: users and API keys. Their
// actions exist for every caller and check the administrator flag of this
// request themselves, so that no page state decides what a post may do.

#include "programs/utilityservice/home/vqHome.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlStrings.h"

#include <chrono>
#include <vector>
#include <mutex>

using vqHome::EscapeHTML;
using vqHome::URLEncode;

namespace {

TCore& Core() {
    return vqCore::Core();
}

// A store read that closes on every way out.
class TRead {
public:
    explicit TRead(const std::string& SQL) : FConn(Core().OpenDB()), Command(FConn.Transaction->CreateCommand(SQL)) {}
    ~TRead() {
        Command.reset();
        Core().CloseDB(FConn);
    }
    TRead(const TRead&) = delete;
    TRead& operator=(const TRead&) = delete;

private:
    TConnection FConn;

public:
    std::unique_ptr<TkvcSQLCommand> Command;
};

// Keys just made, kept for the one page view that shows them: the store
// holds their hashes only. Keyed by the caller's token, gone after 5 minutes.
class TFreshKeys {
public:
    void Put(const std::string& Token, const std::string& Key) {
        const std::lock_guard lock(FLock);
        Forget();
        FKeys.push_back({Token, Key, Clock::now()});
    }
    std::vector<std::string> Take(const std::string& Token) {
        const std::lock_guard lock(FLock);
        Forget();
        std::vector<std::string> keys;
        for (auto it = FKeys.begin(); it != FKeys.end();) {
            if (it->Token != Token) {
                ++it;
                continue;
            }
            keys.push_back(it->Key);
            it = FKeys.erase(it);
        }
        return keys;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct TFresh {
        std::string Token;
        std::string Key;
        Clock::time_point Made;
    };
    void Forget() {
        const auto limit = Clock::now() - std::chrono::minutes(5);
        std::erase_if(FKeys, [&](const TFresh& F) { return F.Made < limit; });
    }
    std::mutex FLock;
    std::vector<TFresh> FKeys;
};

TFreshKeys& FreshKeys() {
    static TFreshKeys keys;
    return keys;
}

// A small button of the tables: a link, or a button that runs a page action.
std::string IconLink(const std::string& Classes, const std::string& Icon, const std::string& Title,
                     const std::string& Href) {
    return "<a class=\"" + Classes + "\" href=\"" + EscapeHTML(Href) + "\" title=\"" + EscapeHTML(Title) +
           "\"><i class=\"" + Icon + "\"></i></a>";
}

std::string IconButton(const std::string& Classes, const std::string& Icon, const std::string& Title,
                       const std::string& Extra) {
    return "<button type=\"button\" class=\"" + Classes + "\" title=\"" + EscapeHTML(Title) + "\"" + Extra +
           "><i class=\"" + Icon + "\"></i></button>";
}

// onclick="kvw.action(event, '<url>', {<members>})", the members' values as
// script strings that cannot end the attribute or the script.
std::string ActionClick(const std::string& URL, const std::vector<std::pair<std::string, std::string>>& Members) {
    std::string object;
    for (const auto& [name, value] : Members)
        object += (object.empty() ? "" : ", ") + kvWebElements::ScriptJsonString(name) + ": " +
                  kvWebElements::ScriptJsonString(value);
    return " onclick=\"" +
           EscapeHTML("kvw.action(event, " + kvWebElements::ScriptJsonString(URL) + ", {" + object + "})") + "\"";
}

std::string Confirm(const std::string& Question) {
    return " data-kvw-confirm=\"" + EscapeHTML(Question) + "\"";
}

void OpenTable(TkvTidyWriter& W, const char* Wrapper, const std::vector<std::string>& Header, size_t RightFrom) {
    W.WriteLn(std::string("<div class=\"") + Wrapper + "\">");
    W.WriteLn("<table class=\"table table-hover table-bordered align-middle mb-0\"><thead><tr>");
    for (size_t i = 0; i < Header.size(); ++i)
        W.WriteLn(std::string("<th scope=\"col\"") + (i >= RightFrom ? " class=\"text-end\"" : "") + ">" +
                  EscapeHTML(Header[i]) + "</th>");
    W.WriteLn("</tr></thead><tbody class=\"table-group-divider\">");
}

void CloseTable(TkvTidyWriter& W, bool Empty, size_t Columns, const std::string& EmptyText) {
    if (Empty)
        W.WriteLn("<tr><td colspan=\"" + std::to_string(Columns) + "\" class=\"text-center text-muted py-4\">" +
                  EscapeHTML(EmptyText) + "</td></tr>");
    W.WriteLn("</tbody></table></div>");
}

// The card the create and reset forms sit in.
THTML::TCard* FormCard(TkvwElement* Parent, const std::string& ID, const std::string& Caption) {
    auto* card = TkvwElement::New<THTML::TCard>(Parent, TkvwElementKinds{});
    card->ID = ID;
    card->Caption = Caption;
    card->Size = TColSize(4);
    card->Mode = THTML::emdColumn;
    return card;
}

THTML::TForm* PostForm(TkvwElement* Parent, const std::string& ID, const std::string& Route, TRespondProc Handler) {
    auto* form = TkvwElement::New<THTML::TForm>(Parent, TkvwElementKinds{});
    form->ID = form->Name = ID;
    form->SetRoute(Route);
    form->CallScript = "kvw.formPost(event)";
    form->OnRespond = std::move(Handler);
    return form;
}

void SubmitBar(THTML::TForm* Form, const std::string& Caption) {
    TkvwElement::New<THTML::THorzLine>(Form, TkvwElementKinds{});
    auto* bar = TkvwElement::New<THTML::TBar>(Form, TkvwElementKinds{});
    auto* submit = TkvwElement::New<THTML::TSubmitForm>(bar, Caption);
    submit->ID = Form->ID + "-submit";
    submit->FormID = Form->ID;
}

template <typename T>
T* Input(TkvwElement* Parent, const std::string& Name, const std::string& Caption, bool Required) {
    auto* input = TkvwElement::New<T>(Parent, TkvwElementKinds{});
    input->ID = input->Name = Name;
    input->SetCaption(Caption);
    input->Required = Required;
    return input;
}

// The first checks of the actions on a user: the caller is an administrator
// (this request's flag) and names a user (member "username", trimmed).
// False when it answered the refusal.
bool AdminNamesUser(TkvwContext& Ctx, const TSessionData& Caller, std::string& Name) {
    if (!Caller.IsAdmin) {
        vqHome::RespondError(Ctx, "401", "unauthorized");
        return false;
    }
    Name = rtl::Trim(vqHome::Member(Ctx, "username"));
    if (Name.empty()) {
        vqHome::RespondError(Ctx, "400", "username is required");
        return false;
    }
    return true;
}

} // namespace

// --- users ----------------------------------------------------------------------------------------

void THomeUsersSchema::BuildActions(TkvwContext& /*Ctx*/) {
    New<THTML::TAction>(Document(), "create", "create", [this](TkvwContext& C) { CreateUser(C); });
    New<THTML::TAction>(Document(), "delete", "delete", [this](TkvwContext& C) { DeleteUser(C); });
    New<THTML::TAction>(Document(), "password", "password", [this](TkvwContext& C) { ResetPassword(C); });
    New<THTML::TAction>(Document(), "admin", "admin", [this](TkvwContext& C) { ChangeAdmin(C); });
}

void THomeUsersSchema::DoComposePage(TkvwContext& Ctx) {
    New<THTML::TOutput>(Main(), [this](TkvwScope&, TkvwContext& C) { WriteUsersTable(C); })->ID = "users-table";
    std::string edit;
    if (const TwebRequest* request = Ctx.GetRequest())
        if (const TkvField* param = request->Param("edit")) edit = rtl::Trim(param->GetAsString());
    if (!edit.empty()) BuildResetPasswordCard(Ctx, edit);
    New<THTML::TBreak>(Main(), TkvwElementKinds{});
    BuildCreateUserCard(Ctx);
}

void THomeUsersSchema::WriteUsersTable(TkvwContext& Ctx) {
    TkvTidyWriter& w = *Ctx.Writer();
    OpenTable(w, "table-responsive",
              {Ctx._T("username", "Username"), Ctx._T("fs.admin.role", "Role"),
               Ctx._T("fs.admin.keys_count", "API Keys"), Ctx._T("home.actions", "Actions")},
              3);
    TRead read("select u.username, u.is_admin,\n(select count(*) from api_keys k where k.username = u.username) as "
               "keys_count\nfrom users u\norder by u.username");
    const std::string users = vqHome::PageLink(Ctx, "users");
    const std::string keys = vqHome::PageLink(Ctx, "keys");
    bool empty = true;
    while (read.Command->Fetch()) {
        empty = false;
        const std::string name = read.Command->Field("username")->GetAsString();
        const bool admin = read.Command->Field("is_admin")->GetAsBoolean();
        w.WriteLn("<tr><td>" + EscapeHTML(name) + "</td><td>" +
                  (admin ? "<span class=\"badge bg-primary\">" +
                               EscapeHTML(Ctx._T("fs.admin.role_admin", "Administrator")) + "</span>"
                         : "<span class=\"badge bg-secondary\">" + EscapeHTML(Ctx._T("fs.admin.role_user", "User")) +
                               "</span>") +
                  "</td><td>" + read.Command->Field("keys_count")->GetAsString() + "</td><td class=\"text-end\">");
        w.WriteLn(IconLink("btn btn-sm btn-outline-primary", "bi bi-lock-fill", Ctx._T("fs.admin.keys", "API Keys"),
                           keys + "?username=" + URLEncode(name)));
        w.WriteLn(IconLink("btn btn-sm btn-outline-success", "bi bi-key",
                           Ctx._T("fs.admin.reset_password", "Reset password"), users + "?edit=" + URLEncode(name)));
        if (rtl::SameText(name, FUser.UserName))
            w.WriteLn(IconButton(
                "btn btn-sm btn-outline-secondary", "bi bi-shield",
                Ctx._T("fs.admin.cannot_change_admin", "You can not change your own administrator role"), " disabled"));
        else if (admin)
            w.WriteLn(IconButton("btn btn-sm btn-outline-warning", "bi bi-shield-slash",
                                 Ctx._T("fs.admin.remove_admin", "Remove administrator"),
                                 ActionClick(users + "admin", {{"username", name}, {"is_admin", "0"}})));
        else
            w.WriteLn(IconButton("btn btn-sm btn-outline-primary", "bi bi-shield-check",
                                 Ctx._T("fs.admin.make_admin", "Make administrator"),
                                 ActionClick(users + "admin", {{"username", name}, {"is_admin", "1"}})));
        if (!admin)
            w.WriteLn(
                IconButton("btn btn-sm btn-outline-danger", "bi bi-trash", Ctx._T("tasks.delete", "Delete"),
                           Confirm(Ctx._T("fs.admin.confirm_delete_user", "Delete this user and all its API keys?")) +
                               ActionClick(users + "delete", {{"username", name}})));
        w.WriteLn("</td></tr>");
    }
    CloseTable(w, empty, 4, Ctx._T("fs.admin.no_users", "No users yet"));
}

void THomeUsersSchema::BuildResetPasswordCard(TkvwContext& Ctx, const std::string& AUserName) {
    if (!Core().UserExists(AUserName)) return;
    THTML::TCard* card =
        FormCard(Main(), "reset-card", Ctx._T("fs.admin.reset_password", "Reset password") + ": " + AUserName);
    card->Style = stylePrimary;
    THTML::TForm* form = PostForm(card, "fs-password-form", "password", [this](TkvwContext& C) { ResetPassword(C); });
    New<THTML::THiddenInput>(form, "username", AUserName);
    Input<THTML::TPassword>(form, "password", Ctx._T("fs.admin.new_password", "New Password"), true)->AutoFocus = true;
    New<THTML::THorzLine>(form, TkvwElementKinds{});
    auto* bar = New<THTML::TBar>(form, TkvwElementKinds{});
    auto* save = New<THTML::TSubmitForm>(bar, Ctx._T("save", "Save"));
    save->ID = "fs-password-form-submit";
    save->FormID = form->ID;
    New<THTML::TLink>(bar, vqHome::PageLink(Ctx, "users"), Ctx._T("cancel", "Cancel"));
}

void THomeUsersSchema::BuildCreateUserCard(TkvwContext& Ctx) {
    THTML::TCard* card = FormCard(Main(), "create-card", Ctx._T("fs.admin.new_user", "Create user"));
    THTML::TForm* form = PostForm(card, "fs-create-form", "create", [this](TkvwContext& C) { CreateUser(C); });
    Input<THTML::TUsername>(form, "username", Ctx._T("username", "Username"), true)->AutoFocus = true;
    Input<THTML::TPassword>(form, "password", Ctx._T("password", "Password"), true)->PlaceHolder =
        Ctx._T("fs.admin.password_hint", "Login password for this user");
    SubmitBar(form, Ctx._T("fs.admin.create", "Create User"));
}

void THomeUsersSchema::CreateUser(TkvwContext& Ctx) {
    using namespace vqHome;
    std::string name;
    if (!AdminNamesUser(Ctx, FUser, name)) return;
    if (!vqCore::IsValidName(name)) return RespondError(Ctx, "400", "invalid user name");
    const std::string password = Member(Ctx, "password");
    if (password.empty()) return RespondError(Ctx, "400", "password is required");
    try {
        if (!Core().AddUser(name, password))
            return RespondError(Ctx, "409", Ctx._T("fs.admin.user_exists", "user already exists"));
    } catch (const std::exception& E) {
        return RespondError(Ctx, "500", std::string("failed to create user: ") + E.what());
    }
    RespondSuccess(Ctx, Ctx._T("fs.admin.user_created", "User created"), ".");
}

void THomeUsersSchema::DeleteUser(TkvwContext& Ctx) {
    using namespace vqHome;
    std::string name;
    if (!AdminNamesUser(Ctx, FUser, name)) return;
    try {
        if (!Core().UserExists(name))
            return RespondError(Ctx, "404", Ctx._T("fs.admin.user_not_found", "user not found"));
        if (Core().IsAdminUserName(name))
            return RespondError(Ctx, "403",
                                Ctx._T("fs.admin.cannot_delete_admin", "The administrator can not be deleted"));
        Core().DeleteUser(name);
    } catch (const std::exception& E) {
        return RespondError(Ctx, "500", std::string("failed to delete user: ") + E.what());
    }
    RespondSuccess(Ctx, Ctx._T("fs.admin.user_deleted", "User and its API keys deleted"), ".");
}

void THomeUsersSchema::ResetPassword(TkvwContext& Ctx) {
    using namespace vqHome;
    std::string name;
    if (!AdminNamesUser(Ctx, FUser, name)) return;
    const std::string password = Member(Ctx, "password");
    if (password.empty()) return RespondError(Ctx, "400", "password is required");
    try {
        if (!Core().SetUserPassword(name, password))
            return RespondError(Ctx, "404", Ctx._T("fs.admin.user_not_found", "user not found"));
    } catch (const std::exception& E) {
        return RespondError(Ctx, "500", std::string("failed to change password: ") + E.what());
    }
    RespondSuccess(Ctx, Ctx._T("fs.admin.password_changed", "Password changed"), PageLink(Ctx, "users"));
}

void THomeUsersSchema::ChangeAdmin(TkvwContext& Ctx) {
    using namespace vqHome;
    std::string name;
    if (!AdminNamesUser(Ctx, FUser, name)) return;
    if (rtl::SameText(name, FUser.UserName))
        return RespondError(Ctx, "403",
                            Ctx._T("fs.admin.cannot_change_admin", "You can not change your own administrator role"));
    try {
        if (!Core().SetUserAdmin(name, MemberFlag(Ctx, "is_admin")))
            return RespondError(Ctx, "404", Ctx._T("fs.admin.user_not_found", "user not found"));
    } catch (const std::exception& E) {
        return RespondError(Ctx, "500", std::string("failed to change the administrator role: ") + E.what());
    }
    RespondSuccess(Ctx, Ctx._T("fs.admin.admin_changed", "Administrator role changed"), ".");
}

// --- API keys -------------------------------------------------------------------------------------

void THomeKeysSchema::BuildActions(TkvwContext& /*Ctx*/) {
    New<THTML::TAction>(Document(), "create", "create", [this](TkvwContext& C) { CreateKey(C); });
    New<THTML::TAction>(Document(), "delete", "delete", [this](TkvwContext& C) { RevokeKey(C); });
}

void THomeKeysSchema::DoComposePage(TkvwContext& Ctx) {
    std::string filter;
    if (const TwebRequest* request = Ctx.GetRequest())
        if (const TkvField* param = request->Param("username")) filter = rtl::Trim(param->GetAsString());
    // Only a page view takes the new keys: the post that made one composes
    // the page too, and so does any other action.
    const TwebRequest* request = Ctx.GetRequest();
    if (request && rtl::SameText(request->Method(), "GET") && !FToken.empty())
        for (const std::string& fresh : FreshKeys().Take(FToken))
            BuildNewKeyCard(Ctx, fresh);
    if (!filter.empty()) {
        auto* card = New<THTML::TCard>(Main(), TkvwElementKinds{});
        card->ID = "keys-filter";
        card->Caption = Ctx._T("fs.admin.keys_for", "API keys for") + " " + filter;
        card->Mode = THTML::emdRow;
        card->AlignItems = alCenter;
        card->Size = TColSize(3);
        New<THTML::TLink>(card, vqHome::PageLink(Ctx, "keys"), Ctx._T("fs.admin.show_all", "Show all"))->ID =
            "keys-show-all";
    }
    New<THTML::TOutput>(Main(), [this, filter](TkvwScope&, TkvwContext& C) { WriteKeysTable(C, filter); })->ID =
        "keys-table";
    BuildCreateKeyCard(Ctx, filter);
}

void THomeKeysSchema::BuildNewKeyCard(TkvwContext& Ctx, const std::string& AKey) {
    // The one view of a new key: the store keeps its hash only.
    auto* card = New<THTML::TCard>(Main(), TkvwElementKinds{});
    card->Caption = Ctx._T("fs.admin.key_created", "API key created: ");
    card->Style = styleSuccess;
    card->Mode = THTML::emdColumn;
    New<THTML::TCode>(card, AKey);
    New<THTML::TParagraph>(card, Ctx._T("fs.admin.key_once", "Copy the key now: it is not shown again."));
    New<THTML::TOutput>(card, [AKey](TkvwScope&, TkvwContext& C) {
        C.Writer()->WriteLn(IconButton(
            "btn btn-sm btn-outline-secondary new-key-copy", "bi bi-clipboard", C._T("fs.admin.copy", "Copy key"),
            " data-copy=\"" + EscapeHTML(AKey) + "\" data-copied=\"" +
                EscapeHTML(C._T("fs.admin.copied", "Copied to clipboard")) + "\" onclick=\"kvw.copy(this)\""));
    });
}

void THomeKeysSchema::WriteKeysTable(TkvwContext& Ctx, const std::string& AFilter) {
    TkvTidyWriter& w = *Ctx.Writer();
    OpenTable(w, "table-responsive mb-1",
              {Ctx._T("username", "Username"), Ctx._T("fs.admin.api_key", "API Key"), Ctx._T("fs.note", "Note"),
               Ctx._T("fs.admin.permissions", "Permissions"), Ctx._T("fs.admin.created", "Created"),
               Ctx._T("tasks.actions", "Actions")},
              5);
    TRead read(std::string("select id, username, api_key, note, created_at, can_upload, can_delete, can_overwrite "
                           "from api_keys") +
               (AFilter.empty() ? "" : "\nwhere username = ?username") + "\norder by created_at");
    if (!AFilter.empty()) read.Command->Param("username")->SetAsString(AFilter);
    const std::string keys = vqHome::PageLink(Ctx, "keys");
    bool empty = true;
    while (read.Command->Fetch()) {
        empty = false;
        TkvcSQLCommand& row = *read.Command;
        std::string permissions;
        const std::pair<const char*, std::string> flags[] = {
            {"can_upload", Ctx._T("fs.admin.upload", "upload")},
            {"can_delete", Ctx._T("fs.admin.delete", "delete")},
            {"can_overwrite", Ctx._T("fs.admin.overwrite", "overwrite")}};
        for (const auto& [field, text] : flags)
            if (row.Field(field)->GetAsBoolean()) permissions += (permissions.empty() ? "" : ", ") + text;
        if (permissions.empty()) permissions = Ctx._T("fs.admin.read_only", "read only");
        // The store holds the key's hash: what is shown is its fingerprint.
        const std::string fingerprint = row.Field("api_key")->GetAsString().substr(0, 12);
        w.WriteLn("<tr><td>" + EscapeHTML(row.Field("username")->GetAsString()) +
                  "</td><td><code class=\"user-select-all\" title=\"" +
                  EscapeHTML(Ctx._T("fs.admin.key_hashed", "Only the key's fingerprint is kept")) + "\">" +
                  EscapeHTML(fingerprint) + "&hellip;</code></td><td>" + EscapeHTML(row.Field("note")->GetAsString()) +
                  "</td><td>" + EscapeHTML(permissions) + "</td><td>" +
                  EscapeHTML(row.Field("created_at")->GetAsString()) + "</td><td class=\"text-end\">");
        w.WriteLn(IconButton("btn btn-sm btn-outline-danger", "bi bi-trash", Ctx._T("fs.admin.revoke", "Revoke"),
                             Confirm(Ctx._T("fs.admin.confirm_delete", "Revoke this API key?")) +
                                 ActionClick(keys + "delete", {{"id", row.Field("id")->GetAsString()}})));
        w.WriteLn("</td></tr>");
    }
    CloseTable(w, empty, 6, Ctx._T("fs.admin.empty", "No API keys yet"));
}

void THomeKeysSchema::BuildCreateKeyCard(TkvwContext& Ctx, const std::string& AFilter) {
    THTML::TCard* card = FormCard(Main(), "key-card", Ctx._T("fs.admin.new_key", "Create an API key"));
    THTML::TForm* form = PostForm(card, "fs-key-form", "create", [this](TkvwContext& C) { CreateKey(C); });
    auto* user = New<THTML::TSelect>(form, TkvwElementKinds{});
    user->ID = user->Name = "username";
    user->SetCaption(Ctx._T("username", "Username"));
    user->Required = true;
    {
        TRead read("select username from users\norder by username");
        while (read.Command->Fetch()) {
            const std::string name = read.Command->Field("username")->GetAsString();
            user->Items().Add(name, name);
        }
    }
    user->SelectedValue = AFilter;
    auto* note = New<THTML::TInput>(form, Ctx._T("fs.note", "Note"), "");
    note->ID = note->Name = "note";
    const std::pair<const char*, std::string> flags[] = {{"can_upload", Ctx._T("fs.admin.upload", "Upload")},
                                                         {"can_delete", Ctx._T("fs.admin.delete", "Delete")},
                                                         {"can_overwrite", Ctx._T("fs.admin.overwrite", "Overwrite")}};
    for (const auto& [name, caption] : flags) {
        auto* box = New<THTML::TCheckbox>(form, TkvwElementKinds{});
        box->ID = box->Name = name;
        box->Caption = caption;
    }
    SubmitBar(form, Ctx._T("fs.admin.create_key", "Create Key"));
    New<THTML::TParagraph>(
        card, Ctx._T("fs.admin.key_hint", "The key belongs to an existing user; create users on the Users page."));
}

void THomeKeysSchema::CreateKey(TkvwContext& Ctx) {
    using namespace vqHome;
    std::string name;
    if (!AdminNamesUser(Ctx, FUser, name)) return;
    if (!vqCore::IsValidName(name)) return RespondError(Ctx, "400", "invalid user name");
    TKeyPermissions permissions{true, MemberFlag(Ctx, "can_upload"), MemberFlag(Ctx, "can_delete"),
                                MemberFlag(Ctx, "can_overwrite")};
    std::string key;
    try {
        if (!Core().CreateAPIKey(name, Member(Ctx, "note"), permissions, key))
            return RespondError(Ctx, "404", Ctx._T("fs.admin.user_not_found", "user not found"));
    } catch (const std::exception& E) {
        return RespondError(Ctx, "500", std::string("failed to create API key: ") + E.what());
    }
    // The reload shows the key once (a toast would go with the reload).
    FreshKeys().Put(FToken, key);
    RespondSuccess(Ctx, Ctx._T("fs.admin.key_created", "API key created: ") + key, ".");
}

void THomeKeysSchema::RevokeKey(TkvwContext& Ctx) {
    using namespace vqHome;
    if (!FUser.IsAdmin) return RespondError(Ctx, "401", "unauthorized");
    const std::string id = rtl::Trim(Member(Ctx, "id"));
    if (id.empty()) return RespondError(Ctx, "400", "id is required");
    try {
        Core().DeleteAPIKey(id);
    } catch (const std::exception& E) {
        return RespondError(Ctx, "500", std::string("failed to revoke API key: ") + E.what());
    }
    RespondSuccess(Ctx, Ctx._T("fs.admin.key_revoked", "API key revoked"), ".");
}
