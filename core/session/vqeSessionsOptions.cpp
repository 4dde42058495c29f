// Part of the unit vqeSessions: the option groups kept in the firm database.

#include "core/session/vqeSessions.h"

#include "core/users/vqDBCtrls.h"

#include "framework/dbcontrols/prmLocalOptions.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"

#include <exception>

namespace {

// The user's options are kept as one text under this profile name, which DoLoad and DoSaveItems
// must share. The firm's options are stored as one row each instead.
constexpr const char* cUserSettings = "Settings";
constexpr const char* cUserSearchGroup = "UserSearchGroup";
constexpr const char* cLocationGroup = "LocationGroup";

// Whether vGroup is vRoot or lies below it (names compared ignoring case).
bool InSubtree(const std::string& vGroup, const std::string& vRoot) {
    // Climbs from the group to its parents. For "UserSearchGroup" and the root "UserGroup", the
    // first pass finds no match and moves to the parent, and the second pass matches. An empty
    // name or an unknown group ends the climb with false.
    for (std::string name = vGroup; !name.empty();) {
        if (rtl::SameText(name, vRoot)) return true;
        const TprmOptionsGroup* group = prmEngines::OptionManager()->Groups().Find(name);
        // A group that names itself as parent would otherwise keep the loop running forever.
        if (group == nullptr || rtl::SameText(group->Parent(), name)) return false;
        name = group->Parent();
    }
    return false;
}

// The group of that name bound to vSession, made on first use.
template <typename T> T* BindGroup(TvqeSession* vSession) {
    // The option manager holds the groups, so sessions share them: binding moves an existing group
    // to vSession and leaves its former session without it.
    T* group = dynamic_cast<T*>(prmEngines::OptionManager()->Groups().Find(std::string(T::GroupName)));
    if (group == nullptr) group = TprmOptionsGroup::Create<T>();
    group->SetSession(vSession);
    return group;
}

template <typename T> void UnbindGroup(const TvqeSession* vSession) {
    // A group that another session has bound in the meantime is left to that session.
    if (auto* group = dynamic_cast<T*>(prmEngines::OptionManager()->Groups().Find(std::string(T::GroupName))))
        if (group->Session() == vSession) group->SetSession(nullptr);
}

} // namespace

// --- the session's groups ---------------------------------------------------------------------

void TvqeSession::LoadOptionGroups() {
    // Binding has to come before Load, because GetEnabled looks at the bound session to decide
    // whether stored values can be read.
    BindGroup<TvqeUserOptionsGroup>(this)->Load();
    BindGroup<TvqeAdminOptionsGroup>(this)->Load();
}

// Has to run before the session is destroyed, since the groups keep a plain pointer to it. Without
// a session GetEnabled is false, and loading then gives defaults while saving does nothing.
void TvqeSession::ReleaseOptionGroups() {
    UnbindGroup<TvqeUserOptionsGroup>(this);
    UnbindGroup<TvqeAdminOptionsGroup>(this);
}

// --- the common base --------------------------------------------------------------------------

bool TvqeSessionOptionsGroup::GetEnabled() const {
    // The session keeps its user only while connected.
    return FSession != nullptr && FSession->GetLoginUser() != nullptr;
}

// Resets the group's whole subtree to defaults before laying the stored values over it. Without
// the reset, an option the new user never stored would keep the previous user's value. A null
// vStored means defaults only.
void TvqeSessionOptionsGroup::ApplyStored(const TVQLOptionsItems* vStored) {
    TprmOptionManager* manager = prmEngines::OptionManager();
    for (TprmCustomOption* option : *manager)
        if (InSubtree(option->Group(), Name())) option->SetValue(option->Default());
    if (vStored != nullptr) manager->LoadFromItems(*vStored);
}

// --- "UserGroup" ------------------------------------------------------------------------------

TvqeUserOptionsGroup::TvqeUserOptionsGroup() : TvqeSessionOptionsGroup(std::string(GroupName), "خيارات المستخدم", "") {}

void TvqeUserOptionsGroup::InitGroup() {
    TvqeSessionOptionsGroup::InitGroup();
    // The subgroup has to exist before the option that is placed in it. Its parent is this group,
    // which is how InSubtree finds the option when values are reset.
    prmEngines::OptionManager()->Groups().Add(cUserSearchGroup, "البحث", Name());
    // The two lists run in parallel: the property "Default" gets "200", the value ApplyStored puts
    // back when the user has stored none.
    TprmCustomOption::Create<TprmEditOption>(cUserSearchGroup, "uoptCompleteInterval", "التاخير الزمني",
                                             std::vector<std::string>{"Default"},
                                             std::vector<TValue>{TValue::From<std::string>("200")});
}

void TvqeUserOptionsGroup::DoLoad() {
    auto stored = rtl::New<TVQLOptionsItems>();
    // Without a logged-in user the text stays empty, the list has no items, and the options end at
    // their defaults.
    const std::string text = GetEnabled() ? Session()->ReadProfile(cUserSettings) : std::string();
    try {
        if (!text.empty()) stored->SetVQLString(text);
    } catch (const std::exception& error) {
        prmClasses::LogErr(
            rtl::Format("Cannot read \"%s\": %s", {std::string(cUserSettings), std::string(error.what())}));
        // Parsing may have filled part of the list before it failed. Dropping the list gives plain
        // defaults instead of a mixture.
        stored = nullptr;
    }
    ApplyStored(stored.get());
}

// Reads the stored text, merges vItems into it and writes the whole back. The text holds all the
// user's options, so writing vItems alone would lose every stored option that is not among them.
void TvqeUserOptionsGroup::DoSaveItems(TVQLOptionsItems& vItems) {
    if (!GetEnabled()) return;
    auto stored = rtl::New<TVQLOptionsItems>();
    const std::string text = Session()->ReadProfile(cUserSettings);
    try {
        if (!text.empty()) stored->SetVQLString(text);
    } catch (const std::exception&) {
        stored = rtl::New<TVQLOptionsItems>(); // an unreadable text is replaced whole
    }
    for (Integer i = 0; i < vItems.Count(); ++i)
        stored->RegisterOption(vItems.Items(i)->Name(), vItems.Items(i)->Value());
    Session()->WriteProfile(Session()->UserID(), cUserSettings, stored->VQLString());
}

// --- "AdminGroup" -----------------------------------------------------------------------------

TvqeAdminOptionsGroup::TvqeAdminOptionsGroup()
    : TvqeSessionOptionsGroup(std::string(GroupName), "خيارات المنشأة", "") {}

void TvqeAdminOptionsGroup::InitGroup() {
    TvqeSessionOptionsGroup::InitGroup();
    const std::string group = Name();
    TprmCustomOption::Create<TprmCheckOption>(group, "aoptLogDBActions", "تسجيل عمليات قاعدة البيانات");
    TprmCustomOption::Create<TprmCheckOption>(group, "aoptDataReadOnly", "البيانات للقراءة فقط");
    TprmCustomOption::Create<TprmCheckOption>(group, "aoptMunAllowDelete", "السماح بحذف المستندات");
    TprmCustomOption::Create<TprmCheckOption>(group, "aoptDeleteNote", "طلب ملاحظة عند الحذف");
    // The map: where a location is edited from when an element has none, and the map provider.
    if (prmEngines::OptionManager()->Groups().Find(cLocationGroup) == nullptr)
        prmEngines::OptionManager()->Groups().Add(cLocationGroup, "الموقع", group);
    // Both options lie one level below this group, and InSubtree still reaches them, so they are
    // reset and loaded together with the firm's other options.
    TprmCustomOption::Create<TvqMapEditOption>(cLocationGroup, "aoptDefLocation", "الموقع الافتراضي");
    TprmCustomOption::Create<TvqMapDeviceOption>(cLocationGroup, "aoptMapDevice", "الخريطه");
}

// Unlike the user's single text, the firm's options come as name and value rows, so there is no
// text to parse. Without a logged-in user no query is made and the defaults apply.
void TvqeAdminOptionsGroup::DoLoad() {
    if (!GetEnabled()) {
        ApplyStored(nullptr);
        return;
    }
    auto stored = rtl::New<TVQLOptionsItems>();
    Session()->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select name, value from \"viewAdminOptions\" order by name");
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            stored->RegisterOption(kvFields::ReadAsString(Command.Fields()->Items(0)),
                                   kvFields::ReadAsString(Command.Fields()->Items(1)));
    });
    ApplyStored(stored.get());
}

void TvqeAdminOptionsGroup::DoSaveItems(TVQLOptionsItems& vItems) {
    if (!GetEnabled()) return;
    // The values in memory may already be changed at this point. Load brings the stored ones back,
    // so a user who is no administrator does not go on working with options that were never saved.
    if (!Session()->GetLoginUser()->IsAdmin) {
        prmClasses::LogErr(rtl::Format("Cannot save \"%s\": only an administrator changes the firm's options",
                                       {std::string(GroupName)}));
        Load();
        return;
    }
    std::vector<std::pair<std::string, std::string>> rows;
    for (Integer i = 0; i < vItems.Count(); ++i)
        rows.emplace_back(vItems.Items(i)->Name(), vItems.Items(i)->Value());
    // The number 0 stands in the place where per-user rows carry a user id: these rows belong to
    // the firm. An empty list writes nothing.
    Session()->WriteRegistryItems(std::string(GroupName), 0, rows);
}
