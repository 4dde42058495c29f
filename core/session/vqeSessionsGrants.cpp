// Part of the unit vqeSessions: the user's rules and the rights decisions.

#include "core/session/vqeSessions.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

void TvqeGrants::SetID(Integer vUser) {
    BeginUpdate();
    try {
        Clear();
        FID = vUser;
        FIsAdmin = false;
        if (vUser != 0 && FSession != nullptr && FSession->GetDB() != nullptr && FSession->GetDB()->Connected()) {
            std::string rules;
            FSession->TRExecute([&](TkvcSQLCommand& Command) {
                Command.SetSQLText("select coalesce(u.\"UsrIsAdmin\", false) as \"UsrIsAdmin\", r.\"UsrRules\" "
                                   "from \"Users\" u left join \"viewRules\" r on r.\"ElmID\" = u.\"ElmID\" "
                                   "where u.\"ElmID\" = ?ID");
                kvFields::WriteAsInteger(Command.Param("ID"), vUser);
                if (!Command.Execute(true) || Command.Done()) return;
                FIsAdmin = kvFields::ReadAsBoolean(Command.Fields()->FieldByName("UsrIsAdmin"));
                rules = kvFields::ReadAsString(Command.Fields()->FieldByName("UsrRules"));
            });
            if (!FIsAdmin && !rules.empty()) SetStoredText(rules);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvqeGrants::Save() {
    if (FID == 0 || FSession == nullptr) return;
    const std::string text = JsonStr();
    FSession->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"Users\" set \"UsrRules\" = ?Rules where \"ElmID\" = ?ID");
        kvFields::WriteAsString(Command.Param("Rules"), text);
        kvFields::WriteAsInteger(Command.Param("ID"), FID);
        (void)Command.Execute(false);
    });
}

std::vector<std::string> TvqeGrants::LoadSessionFutures() const {
    std::vector<std::string> names;
    for (const TGrantItem* item : *this)
        if (item->Security() == gsAllow && !item->Name().empty() && item->Name().find('.') == std::string::npos)
            names.push_back(item->Name());
    return names;
}

std::unique_ptr<TBaseGrants> TvqeGrants::NewInstance(bool AOwnsObjects) const {
    auto grants = rtl::New<TvqeGrants>(FSession, AOwnsObjects);
    grants->FID = FID;
    grants->FIsAdmin = FIsAdmin;
    return grants;
}

// --- the session's decisions ------------------------------------------------------------------

TGrantSecurity TvqeSession::GetSecurity(const std::string& vName) const {
    if (IsAdmin()) return gsAllow;
    return FGrants->GetSecurity(rtl::LowerCase(vName));
}

bool TvqeSession::IsAllow(const std::string& vPrivilege) const {
    return IsAdmin() || GetSecurity(vPrivilege) == gsAllow;
}

bool TvqeSession::IsAllow(const TSeedItem* vSeed, const std::string& vPrivilege) const {
    return IsAdmin() || FGrants->IsAllow(vSeed, vPrivilege);
}

bool TvqeSession::IsAllow(const std::string& vSeedName, const std::string& vPrivilege) const {
    return IsAdmin() || FGrants->TBaseGrants::IsAllow(vSeedName, vPrivilege);
}

bool TvqeSession::IsAllow(const TCustomMunimentItem* vKind) const {
    return IsAdmin() || (vKind != nullptr && vKind->Allowed());
}

bool TvqeSession::IsReadOnly() const {
    if (FLoginUser != nullptr && FLoginUser->IsReadOnly) return true;
    const TprmCustomOption* option = prmEngines::OptionManager()->GetOption("aoptDataReadOnly");
    return option != nullptr && option->AsBoolean();
}

TprmValidateKind TvqeSession::GetUserValidateKind() const {
    return IsAdmin() ? vkWarning : vkError;
}

namespace {

// An internal seed (the screen a document kind's entry opens) is no entry of
// its own: the rights editor never offers its name, and it is reached only
// through an entry the user was granted. Of the user's level it runs when
// its privilege, which the editor offers, is allowed; one naming no privilege
// stays refused, as nothing the editor offers would ever grant it.
bool InternalSeedAllowed(const TSeedItem& vSeed, const TGrants& vGrants) {
    return vSeed.Options().Contains(doInternal) && vSeed.SecurityLevel() == slUser &&
           !vSeed.Privilege().empty() && vGrants.GetSecurity(vSeed.Privilege()) == gsAllow;
}

} // namespace

void TvqeSession::DoAllowSeed(TSeedItem* vSeed, bool& vAllow) {
    vAllow = vAllow && vSeed != nullptr &&
             (IsAdmin() || FGrants->IsAllow(vSeed) || InternalSeedAllowed(*vSeed, *FGrants));
}
