// Part of the unit vqeSessions: the firm's document kinds and the user's toolbars.
//
// Kinds are the rows of "Muniments" whose class (MunGuid) a module
// registered; a kind is allowed when its seed, carrying the browser seed's
// security level and privilege, passes the user's rules. Only allowed and
// internal kinds get a seed, so every menu entry and every list of kinds
// that asks the session denies by default.

#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <set>

namespace {

constexpr int VkControlKey = 0x11;

std::string FieldText(TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Fields()->Find(vName));
}

Integer Number(TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInteger(vCommand.Fields()->Find(vName));
}

// Integer array text of the ids: "{1,5}", "{}" for none.
std::string IntArrayText(const std::vector<Int64>& vIDs) {
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i)
        text += (i == 0 ? "" : ",") + std::to_string(vIDs[i]);
    return text + "}";
}

// The session's kinds, read from "Muniments".
class TvqeMuniments : public TMuniments {
public:
    explicit TvqeMuniments(TvqeSession& vSession) : TMuniments(&vSession), FSession(vSession) {}
    std::string ClassName() const override { return "TvqeMuniments"; }

protected:
    void DoReload() override {
        if (FSession.GetDB() == nullptr || !FSession.GetDB()->Connected()) return;
        FSession.TRExecute([this](TkvcSQLCommand& Command) {
            Command.SetSQLText(
                "select \"MunID\", \"MunName\", \"MunSubGuid\", \"MunIsInternal\", \"MunNumber\", "
                "\"MunDocType\", \"MunColor\", \"MunCode\", \"MunCategory\", \"MunGuid\", \"MunOptions\" "
                "from \"Muniments\" order by \"MunID\"");
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
                ReadKind(Command);
        });
        for (TCustomMunimentItem* item : *this)
            item->SetAllowed(Allowed(*item));
    }

private:
    void ReadKind(TkvcSQLCommand& Command) {
        const std::string guid = FieldText(Command, "MunGuid");
        // Filled before it is listed, so that the list indexes it by its ID.
        const TMunimentItemClass* itemClass = vqClasses::MunClasses()->Find(guid);
        if (itemClass == nullptr) {
            prmClasses::LogWriteln("Document kind %d skipped: no class of guid \"%s\"",
                                   {Number(Command, "MunID"), guid});
            return;
        }
        std::unique_ptr<TCustomMunimentItem> item = itemClass->Create();
        // The stored settings first, so that the row's own columns win.
        const std::string options = FieldText(Command, "MunOptions");
        if (!options.empty()) {
            try {
                item->SetVQLString(options);
            } catch (const std::exception& error) {
                prmClasses::LogErr(rtl::Format("Cannot read the settings of document kind %d: %s",
                                               {Number(Command, "MunID"), std::string(error.what())}));
            }
        }
        item->SetID(Number(Command, "MunID"));
        item->SetName(FieldText(Command, "MunName"));
        item->SetSubGuid(FieldText(Command, "MunSubGuid"));
        item->SetInternal(kvFields::ReadAsBoolean(Command.Fields()->Find("MunIsInternal")));
        item->SetNumber(FieldText(Command, "MunNumber"));
        item->SetDocType(Number(Command, "MunDocType"));
        const TkvCustomField* color = Command.Fields()->Find("MunColor");
        item->SetColor(color == nullptr || color->GetIsNull() ? clNone : TColor(kvFields::ReadAsInteger(color)));
        item->SetCode(FieldText(Command, "MunCode"));
        item->SetCategory(FieldText(Command, "MunCategory"));
        item->SetAllowed(false);
        Add(std::move(item));
    }

    // An administrator may use every kind; anybody else a kind whose seed
    // passes his rules as the seed will be made: named "_<Guid><ID>", with
    // the browser seed's security level and privilege. Without a browser
    // seed the kind is decided as a user's seed, so it must be granted.
    bool Allowed(const TCustomMunimentItem& vItem) const {
        const TUserItem* user = FSession.GetLoginUser();
        if (user == nullptr) return false;
        if (user->IsAdmin) return true;
        const TvqeGrants* grants = FSession.GetUserGrants();
        if (grants == nullptr) return false;
        const std::unique_ptr<TProcSeed> seed = rtl::New<TProcSeed>(vItem.SeedName());
        const TMunData data = vItem.MunData();
        const TSeedItem* browser = data.BrowserGuid.empty() ? nullptr : prmEngines::SeedList()->Find(data.BrowserGuid);
        seed->SetSecurityLevel(browser != nullptr ? browser->SecurityLevel() : slUser);
        if (browser != nullptr) seed->SetPrivilege(browser->Privilege());
        return grants->IsAllow(seed.get());
    }

    TvqeSession& FSession;
};

// The user's toolbars over "Toolbars" (TlbID, TlbName, TlbItems as object text, TlbUser).
class TvqeToolbars : public TvqToolbars {
public:
    explicit TvqeToolbars(TvqeSession& vSession) : FSession(vSession) {}
    std::string ClassName() const override { return "TvqeToolbars"; }

protected:
    void DoReload() override {
        if (FSession.GetDB() == nullptr || !FSession.GetDB()->Connected() || FSession.UserID() == 0) return;
        FSession.TRExecute([this](TkvcSQLCommand& Command) {
            Command.SetSQLText(
                "select \"TlbID\", \"TlbName\", \"TlbItems\" from \"Toolbars\" where \"TlbUser\" = ?User "
                "order by \"TlbID\"");
            kvFields::WriteAsInteger(Command.Param("User"), FSession.UserID());
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                auto toolbar = rtl::New<TvqToolbarItems>();
                toolbar->SetID(Number(Command, "TlbID"));
                const std::string items = FieldText(Command, "TlbItems");
                if (!items.empty()) {
                    try {
                        toolbar->SetVQLString(items);
                    } catch (const std::exception& error) {
                        prmClasses::LogErr(rtl::Format("Cannot read the items of toolbar %d: %s",
                                                       {toolbar->ID(), std::string(error.what())}));
                    }
                }
                toolbar->SetCaption(FieldText(Command, "TlbName"));
                Add(std::move(toolbar));
            }
        });
    }

    // Writes every toolbar of the user: a new one (ID 0) gets its ID from "SeqTlbID".
    void DoSave() override {
        if (FSession.UserID() == 0) return;
        FSession.TRExecute([this](TkvcSQLCommand& Command) {
            for (TvqToolbarItems* toolbar : *this) {
                if (toolbar->ID() == 0) {
                    Command.SetSQLText("select nextval('SeqTlbID')");
                    if (!Command.Execute(true) || Command.Done())
                        throw EprmException("Cannot save a toolbar: no new ID");
                    toolbar->SetID(kvFields::ReadAsInteger(Command.Fields()->Items(0)));
                    Command.SetSQLText("insert into \"Toolbars\" (\"TlbID\", \"TlbName\", \"TlbItems\", \"TlbUser\") "
                                       "values (?ID, ?Name, ?Items, ?User)");
                } else {
                    Command.SetSQLText("update \"Toolbars\" set \"TlbName\" = ?Name, \"TlbItems\" = ?Items "
                                       "where \"TlbID\" = ?ID and \"TlbUser\" = ?User");
                }
                kvFields::WriteAsInteger(Command.Param("ID"), toolbar->ID());
                kvFields::WriteAsString(Command.Param("Name"), toolbar->Caption());
                kvFields::WriteAsString(Command.Param("Items"), toolbar->VQLString());
                kvFields::WriteAsInteger(Command.Param("User"), FSession.UserID());
                (void)Command.Execute(false);
            }
        });
    }

private:
    TvqeSession& FSession;
};

} // namespace

namespace vqeSessions {

std::unique_ptr<TMuniments> NewMuniments(TvqeSession& vSession) {
    return std::make_unique<TvqeMuniments>(vSession);
}

std::unique_ptr<TvqToolbars> NewToolbars(TvqeSession& vSession) {
    return std::make_unique<TvqeToolbars>(vSession);
}

} // namespace vqeSessions

// ---- reading and the seeds ---------------------------------------------------------------

void TvqeSession::ReloadKinds() {
    FMuniments->Reload();
    FToolbars->Reload();
    CreateKindSeeds();
}

void TvqeSession::ClearKinds() {
    FMuniments->Clear();
    FToolbars->Clear();
    FKindSeeds.clear();
}

void TvqeSession::CreateKindSeeds() {
    TSeedItems* capsules = Capsules();
    for (const std::string& name : FKindSeeds)
        if (TSeedItem* seed = capsules->Find(name)) (void)capsules->Remove(seed);
    FKindSeeds.clear();
    std::set<const TSeedItem*> before;
    for (const TSeedItem* seed : *capsules)
        before.insert(seed);
    FMuniments->SetCapsules(capsules);
    FMuniments->CreateSeeds(capsules);
    FToolbars->CreateSeeds(capsules);
    for (const TSeedItem* seed : *capsules)
        if (!before.contains(seed)) FKindSeeds.push_back(seed->Name());
}

void TvqeSession::ReloadMuniments() {
    FMuniments->Reload();
    CreateKindSeeds();
    // The kinds' seeds were made anew: a main window listing this list drops
    // its entries for the old ones and lists the new.
    if (!Capsules()->Closed()) Capsules()->Reload();
}

void TvqeSession::UpdateMunData() {
    if (!DBConnected() || FMuniments->Count() == 0) return;
    TRExecute([this](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"Muniments\" set \"MunData\" = cast(?Data as jsonb) where \"MunID\" = ?ID");
        for (TCustomMunimentItem* item : *FMuniments) {
            kvFields::WriteAsString(Command.Param("Data"), item->JsonData());
            kvFields::WriteAsInteger(Command.Param("ID"), item->ID());
            (void)Command.Execute(false);
        }
    });
}

// ---- questions about kinds -----------------------------------------------------------------

std::string TvqeSession::AcceptedIDs() const {
    std::vector<Int64> ids;
    for (const TCustomMunimentItem* item : *FMuniments)
        if (IsAllow(item)) ids.push_back(item->ID());
    return IntArrayText(ids);
}

void TvqeSession::FilterUserMuniments(const TSQLName& vField, TSQLGather& vGather, bool vForce) const {
    if (FLoginUser == nullptr || IsAdmin() || !(vForce || FLoginUser->FilterMuniments)) return;
    TSQLText ids;
    for (const TCustomMunimentItem* item : *FMuniments)
        if (item->Allowed()) ids += (ids.empty() ? TSQLText() : TSQLText(", ")) + prmSQL::SQLNumber(item->ID());
    // No kind at all: a kind id no row has.
    if (ids.empty()) ids = "-1";
    TSQLGather::AddAndOr(vGather.Where, vGather.DBName(vField) + " in (" + ids + ")", "and");
}

std::string TvqeSession::MunGroupItems(const std::string& vName) {
    if (vName.empty() || FUserID == 0) return {};
    const std::string stored = ReadRegistry("FilterIDs_Muniments", FUserID, vName);
    if (stored.empty()) return {};
    std::vector<Int64> ids;
    std::string number;
    for (const char c : stored + ",") {
        if (c == ',' || c == '{' || c == '}' || c == '[' || c == ']' || c == ' ') {
            if (Integer value = 0; !number.empty() && vqeSessions::TextAsInteger(number, value) && value > 0)
                ids.push_back(value);
            number.clear();
        } else {
            number += c;
        }
    }
    return IntArrayText(ids);
}

std::string TvqeSession::FindSeedName(Integer vKind) const {
    const TCustomMunimentItem* item = FMuniments->GetMunItem(vKind);
    return item != nullptr ? item->SeedName() : std::string();
}

TvqReportSeed* TvqeSession::FindReportSeed(const std::string& vName) const {
    if (vName.empty()) return nullptr;
    for (TSeedItem* seed : *Capsules())
        if (auto* report = dynamic_cast<TvqReportSeed*>(seed))
            if (rtl::SameText(report->Report().Name(), vName) || rtl::SameText(report->Name(), vName)) return report;
    return nullptr;
}

void TvqeSession::RunMuniment(Integer vKind, Int64 vID) {
    if (vKind == 0 || vID == 0) return;
    TCustomMunimentItem* item = FMuniments->GetMunItem(vKind);
    if (item == nullptr) return;
    item->Run(prmClasses::MakeParams({"ID"}, {TValue::From(vID)}));
}

void TvqeSession::RunMuniment(Integer vKind, const std::shared_ptr<IMiscParams>& vParams) {
    if (vKind == 0) return;
    TCustomMunimentItem* item = FMuniments->GetMunItem(vKind);
    if (item == nullptr) return;
    // The caller's bag stays as it was.
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    if (vParams) params->Merge(vParams.get());
    if (!prmUtils::IsKeyState(VkControlKey)) params->AddValue("IsSingle", TValue::From(true));
    item->Run(params);
}

void TvqeSession::RunMuniment(Integer vKind, const std::vector<std::string>& vNames,
                              const std::vector<TValue>& vValues) {
    RunMuniment(vKind, prmClasses::MakeParams(vNames, vValues));
}

void TvqeSession::RunJournal(Int64 vJournal) {
    if (vJournal == 0 || !DBConnected()) return;
    Integer kind = 0;
    Int64 document = 0;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"JurMuniment\", \"JurRefID\" from \"Journals\" where \"JurID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vJournal);
        if (!Command.Execute(true) || Command.Done()) return;
        kind = kvFields::ReadAsInteger(Command.Fields()->Items(0));
        document = kvFields::ReadAsInt64(Command.Fields()->Items(1));
    });
    if (document == 0) return;
    RunMuniment(kind, std::vector<std::string>{"ID", "Muniment"},
                std::vector<TValue>{TValue::From(document), TValue::From(kind)});
}
