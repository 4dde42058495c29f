// The documents library's classes: the client's log-in seed and the list of
// what the library registers (the registries are in vqrClassesRegistries.cpp,
// the agent in vqrClassesAgent.cpp).

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrDBCtrlsFilters.h"
#include "modules/documents/vqrUtils.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeEmbeddedPG.h"
#include "core/users/vqUserPass.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

namespace {

TSeedItems* SeedListOf(IMiscParams* vParams) {
    const IParamItem* item = vParams ? vParams->ItemOfName("Seeds") : nullptr;
    return item ? dynamic_cast<TSeedItems*>(item->GetAsObject()) : nullptr;
}

// The session in the bag's "Session", else the application's.
TprmSession* SessionOf(const IMiscParams& vParams) {
    const IParamItem* item = vParams.ItemOfName("Session");
    if (auto* session = item ? dynamic_cast<TprmSession*>(item->GetAsObject()) : nullptr) return session;
    if (TprmSession* session = prmEngines::prmSession()) return session;
    throw EprmException("Cannot log in: there is no session to connect");
}

// The connection of recent entry "Recent" (0 when missing or empty) into
// vParams; an index out of range leaves it as it is.
void FillFromRecent(IMiscParams& vParams, const TprmRecentItems& vRecents) {
    const Integer index = vParams.IsEmpty("Recent") ? 0 : vParams.GetParam("Recent")->GetAsInteger();
    if (index < 0 || index >= vRecents.Count()) return;
    const TprmRecentItem& recent = *vRecents.Items(index);
    const std::pair<const char*, const std::string*> texts[] = {
        {"DBHost", &recent.Host()},     {"DBPort", &recent.Port()}, {"DBUserName", &recent.User()},
        {"DBPassword", &recent.Pass()}, {"DBName", &recent.Data()}, {"UserName", &recent.LoginUser()}};
    for (const auto& [name, value] : texts)
        vParams.AddValue(name, TValue::From(*value));
    vParams.AddValue("IgnoreVersion", TValue::From(recent.IgnoreVersion()));
}

// The connection vParams names is the local cluster's own database.
bool IsLocalDatabase(IMiscParams& vParams) {
    auto text = [&](const char* Name) { return vParams.GetParam(Name)->GetAsString(); };
    if (!vqeEmbeddedPG::IsEmbeddedEntry(text("DBName"), text("DBHost"), text("DBUserName"))) return false;
    const Integer port = vqeEmbeddedPG::ClusterPort();
    return port == 0 || text("DBPort") == std::to_string(port);
}

// The local database is offered beside another connection when this client
// runs with its own cluster and that cluster was made.
bool OfferLocalDatabase(IMiscParams& vParams) {
    return TvqeEmbeddedPG::Current() != nullptr && vqeEmbeddedPG::ClusterMade() && !IsLocalDatabase(vParams);
}

// What the user chose in the log-in dialog.
enum class TLogInChoice { Cancel, LogIn, LocalDatabase };

// The log-in dialog on the bag's connection; with vOfferLocal a button
// "قاعدة البيانات المحلية" beside OK and Cancel chooses the local database.
TLogInChoice AskUserPass(std::string& vUser, std::string& vPassword, const std::shared_ptr<IMiscParams>& vParams,
                         bool vOfferLocal) {
    if (!vOfferLocal)
        return vqUserPass::SelectUserPass(vUser, vPassword, vParams) ? TLogInChoice::LogIn : TLogInChoice::Cancel;
    auto* form = TprmForm::CreateAs<TvqUserPassForm>();
    struct TFree {
        TCustomForm* Form;
        ~TFree() {
            if (Application() != nullptr) Application()->FreeForm(Form);
        }
    } owned{form};
    form->SetStatusText(0, vParams->GetParam("DBHost")->GetAsString());
    form->SetStatusText(1, rtl::AnsiUpperCase(vParams->GetParam("DBName")->GetAsString()));
    form->UserNameEdit()->SetText(vParams->GetParam("UserName")->GetAsString());
    auto local = std::make_unique<TButton>();
    local->SetName("LocalDatabaseBtn");
    local->SetParent(form);
    local->SetBiDiMode(form->BiDiMode());
    local->SetCaption("قاعدة البيانات المحلية");
    local->SetModalResult(mrRetry);
    local->SetTabOrder(4);
    // Beside Cancel, on the side the buttons run to.
    const TRect cancel = form->CancelButton()->BoundsRect();
    const TRect ok = form->OKButton()->BoundsRect();
    constexpr Integer width = 112;
    const bool leftToRight = ok.Left < cancel.Left;
    const Integer left = leftToRight ? cancel.Right + 8 : cancel.Left - 8 - width;
    local->SetBounds(left, cancel.Top, width, cancel.Height());
    const bool chosen = form->Execute(vUser, vPassword, *vParams);
    const bool wantsLocal = !chosen && form->ModalResult() == mrRetry;
    local->SetParent(nullptr);
    if (chosen) return TLogInChoice::LogIn;
    return wantsLocal ? TLogInChoice::LocalDatabase : TLogInChoice::Cancel;
}

// Starts the local cluster when it is not running yet (its entry is then
// among the recent connections) and puts its connection into vParams.
void UseLocalDatabase(IMiscParams& vParams) {
    TvqeEmbeddedPG* cluster = TvqeEmbeddedPG::Current();
    if (cluster == nullptr) throw EprmException("Cannot use the local database: this client runs without it");
    cluster->Open();
    const Integer index = vqeEmbeddedPG::EmbeddedIndex();
    if (index < 0) throw EprmException("Cannot use the local database: it has no connection entry");
    vParams.AddValue("Recent", TValue::From(index));
    FillFromRecent(vParams, *prmEngines::RecentItems());
}

} // namespace

TvqrConnectSeed::TvqrConnectSeed(std::string vName) : TSeedItem(std::move(vName)) {}

void TvqrConnectSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& /*vHandled*/) {
    TprmRecentItems* recents = prmEngines::RecentItems();
    if (recents->Count() == 0) {
        if (TSeedItems* seeds = SeedListOf(vParams.get())) (void)seeds->Execute(vqrClasses::ManageConnectionsSeedName);
        return;
    }
    // The seed's own bag: the caller's stays as it was.
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->Merge(vParams);
    if (params->IsEmpty("DBHost")) FillFromRecent(*params, *recents);
    TprmSession* session = SessionOf(*params);

    std::string user;
    std::string password;
    for (;;) {
        const TLogInChoice choice = AskUserPass(user, password, params, OfferLocalDatabase(*params));
        if (choice == TLogInChoice::Cancel) return;
        if (choice == TLogInChoice::LocalDatabase) {
            try {
                UseLocalDatabase(*params);
            } catch (const std::exception& error) {
                prmEngines::MsgError(error.what());
            }
            continue;
        }
        const bool ignoreVersion = params->GetParam("IgnoreVersion")->GetAsBoolean() ||
                                   prmEngines::OptionManager()->GetOption("IgnoreVersion")->AsBoolean();
        params->AddValue("IgnoreVersion", TValue::From(ignoreVersion));
        params->AddValue("UserName", TValue::From(user));
        params->AddValue("Password", TValue::From(password));
        // Before the attempt, so that a failed one is remembered too.
        prmEngines::OptionManager()->GetOption("LastUser")->SetValue(user);
        try {
            (void)session->Connect(params);
            return;
        } catch (const EAbort&) {
            // An action ended silently: nothing to show, ask again.
        } catch (const std::exception& error) {
            prmEngines::MsgError(error.what());
        }
    }
}

// ---- what the library registers --------------------------------------------------------

// The archives kind's published settings. Defined here, before the registrar,
// so that the table exists and is registered when the kind class is.
const TPropTable TArchivesMuniment::Props{
    "TArchivesMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefType", &TArchivesMuniment::DefType, &TArchivesMuniment::SetDefType),
     rtl::MakeProp("DscGroup", &TArchivesMuniment::DscGroup, &TArchivesMuniment::SetDscGroup).WithDefault(Integer{0}),
     rtl::MakeProp("UserLevel", &TArchivesMuniment::UserLevel, &TArchivesMuniment::SetUserLevel).WithDefault(false),
     rtl::MakeProp("UseDocType", &TArchivesMuniment::UseDocType, &TArchivesMuniment::SetUseDocType)
         .WithDefault(false),
     rtl::MakeProp("TreeSingleMode", &TArchivesMuniment::TreeSingleMode, &TArchivesMuniment::SetTreeSingleMode)
         .WithDefault(false)},
    {}};

namespace {
const TPropTableRegistrar gArchivesMunimentTable(&TArchivesMuniment::Props);
} // namespace

namespace {

// The log-in seed in the process-wide list and as the recent list's
// ConnectSeed, both taken back when the library is unloaded; the documents'
// descriptor classes, the archives document kind, the attachments' text
// extractors, the documents import and the workflow reports' filter kinds.
// Unloading frees the archive managers, then the import wizards.
struct TDocvaultRegistrar {
    TDocvaultRegistrar() {
        // The registries made first outlive this registrar, whose destructor empties them.
        (void)vqrImportWizards();
        (void)ArchiveManagers();
        // ---- log-in seed ----
        TSeedItem::Create<TvqrConnectSeed>(prmEngines::SeedList(), vqrClasses::ConnectSeedName);
        prmEngines::RecentItems()->SetConnectSeed(vqrClasses::ConnectSeedName);
        // ---- descriptor classes of documents and workflow steps ----
        vqeClasses::RegisterDscGuid(vqrClasses::DscArchivesID, vqrClasses::DscArchivesGuid, dckEntry);
        vqeClasses::RegisterDscGuid(vqrClasses::DscWorkflowID, vqrClasses::DscWorkflowGuid, dckEntry);
        // ---- the archives document kind ----
        vqeMuniments::RegisterMuniment<TArchivesMuniment>();
        // ---- the attachments' text extractors ----
        vqrUtils::RegisterIndexers();
        // ---- the documents import and the workflow reports' filter kinds (ids 25 to 28) ----
        vqrClasses::RegisterParsers();
        vqrDBCtrls::RegisterWorkflowFilters();
    }
    ~TDocvaultRegistrar() {
        vqrUtils::UnregisterIndexers();
        ArchiveManagers().Clear();
        vqrImportWizards().Clear();
        TSeedListItems* seeds = prmEngines::SeedList();
        for (Int64 i = seeds->Count() - 1; i >= 0; --i)
            if (dynamic_cast<TvqrConnectSeed*>(seeds->Items(i)) != nullptr) seeds->Delete(i);
        if (prmEngines::RecentItems()->ConnectSeed() == vqrClasses::ConnectSeedName)
            prmEngines::RecentItems()->SetConnectSeed({});
    }
} registrar;

} // namespace
