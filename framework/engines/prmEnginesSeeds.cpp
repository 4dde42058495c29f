#include "framework/engines/prmEngines.h"

#include "framework/objects/prmUtils.h"
#include "framework/params/pmpClassesPool.h"
#include "platform/rtl/rtlUnicode.h"

#include <unordered_set>

const TTypeInfo* RttiEnumTypeInfo(TSeedOption) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TSeedOption", {"doMain", "doSubMenu", "doAutoCheck", "doSeparatorBefore",
                                              "doSeparatorAfter", "doStayOnClose", "doInternal", "doClone"});
    return &info;
}

const TTypeInfo* RttiEnumTypeInfo(TSecurityLevel) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TSecurityLevel", {"slNone", "slUser", "slAdmin"});
    return &info;
}

namespace {

// The seeds alive now, so that a run queued for later does not reach a seed
// that was freed meanwhile.
std::unordered_set<const TSeedItem*>& LiveSeeds() {
    static std::unordered_set<const TSeedItem*> seeds;
    return seeds;
}

bool IsLive(const TSeedItem* Seed) {
    return LiveSeeds().contains(Seed);
}

void NotifyGlobalList(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    prmEngines::SeedList()->DoNotify(vAction, vParams, vResult);
}

// Holds the main window's painting for the lifetime of the object.
class TPaintLock {
public:
    explicit TPaintLock(bool Lock) : FLocked(Lock) {
        if (FLocked) prmUtils::LockMainFormPaint();
    }
    ~TPaintLock() {
        if (FLocked) prmUtils::UnLockMainFormPaint();
    }
    TPaintLock(const TPaintLock&) = delete;
    TPaintLock& operator=(const TPaintLock&) = delete;

private:
    bool FLocked;
};

// The names of a seed's chains: split at "," and ";", blanks in front dropped.
std::vector<std::string> ChainNames(const std::string& Chains) {
    std::vector<std::string> names;
    std::string name;
    auto flush = [&] {
        const size_t first = name.find_first_not_of(' ');
        names.push_back(first == std::string::npos ? std::string() : name.substr(first));
        name.clear();
    };
    for (const char ch : Chains) {
        if (ch == ',' || ch == ';')
            flush();
        else
            name += ch;
    }
    flush();
    return names;
}

} // namespace

// --- TSeedItem ---------------------------------------------------------------------------------

TSeedItem::TSeedItem(std::string vName, TSeedEnableFunction vEnableFunction)
    : FEnableFunction(std::move(vEnableFunction)) {
    FInfo.Name = std::move(vName);
    LiveSeeds().insert(this);
}

TSeedItem::~TSeedItem() {
    LiveSeeds().erase(this);
}

// The caller's bag is never changed: the seed runs with its own copy, which
// gets the seed's name, list and the application's session unless the caller
// gave them, and always the
// "Seed." entries. With "Async" the run is queued to the main thread and
// the answer is true at once.
bool TSeedItem::Execute(const std::shared_ptr<IMiscParams>& vParams) {
    bool result = true;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(vParams, "");
    DoUpdateExecuteParams(params);
    const TPaintLock lock(NeedLockPaint());
    if (!params->IsExist("SeedName")) params->AddValue("SeedName", TValue::From(Name()));
    if (!params->IsExist("Seeds")) params->GetParam("Seeds")->SetAsObject(FSeeds);
    // A seed run without a session works in the application's.
    if (!params->IsExist("Session")) params->GetParam("Session")->SetAsObject(prmEngines::prmSession());
    params->AddValue("Seed.Name", TValue::From(Name()));
    params->AddValue("Seed.ClassName", TValue::From(ClassName()));
    params->AddValue("Seed.Caption", TValue::From(GetCaption()));
    if (params->GetParam("Async")->GetAsBoolean()) {
        pmpClasses::ForceQueue([this, params] {
            if (!IsLive(this)) return;
            bool queued = true;
            Run(params, queued);
        });
        return result;
    }
    Run(params, result);
    return result;
}

void TSeedItem::Run(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    DoExecute(vParams, vResult);
    NotifyGlobalList(saExecute, vParams, vResult);
}

void TSeedItem::OnClick(TObject* /*Sender*/) {
    (void)Execute(nullptr);
}

TSeedItem* TSeedItem::CreateNew(TSeedItems* vItems) const {
    std::unique_ptr<TSeedItem> seed = NewInstance();
    seed->Assign(*this);
    return vItems->AddNew(std::move(seed));
}

void TSeedItem::Assign(const TSeedItem& Source) {
    FInfo = Source.FInfo;
}

bool TSeedItem::GetActive() const {
    const bool closed = FSeeds == nullptr || FSeeds->Closed();
    const Integer level = FSeeds == nullptr ? 0 : FSeeds->AccessLevel();
    return (!closed || FInfo.Options.Contains(doStayOnClose)) && !FInfo.Options.Contains(doMain) &&
           !FInfo.Options.Contains(doInternal) && FInfo.AccessLevel <= level;
}

Integer TSeedItem::GetIconIndex() {
    if (FImageIndex >= -1) return FImageIndex;
    const std::string iconName = IconName();
    const std::string fallback = FallbackIconName();
    FImageIndex = iconName.empty() && fallback.empty() ? -1 : prmEngines::AppRes()->FindIconIndex(iconName, fallback);
    return FImageIndex;
}

std::string TSeedItem::KeyTip() const {
    const std::string caption = GetCaption();
    if (rtl::Copy(caption, 1, 2) == "\u0627\u0644") return rtl::Copy(caption, 3, 2);
    return rtl::Copy(caption, 1, 2);
}

std::string TSeedItem::Path() const {
    std::string path;
    const TSeedItems* list = prmEngines::SeedList();
    const TSeedItem* parent = list->Find(FInfo.Parent);
    // A parent chain that loops would never end; each seed counts once.
    std::unordered_set<const TSeedItem*> seen{this};
    while (parent != nullptr && seen.insert(parent).second) {
        path = path.empty() ? parent->GetCaption() : parent->GetCaption() + " -> " + path;
        list = FSeeds != nullptr ? FSeeds : list;
        parent = list->Find(parent->Parent());
    }
    return path;
}

std::unique_ptr<TCustomPrivileges> TSeedItem::EnumPrivilege() {
    auto list = std::make_unique<TCustomPrivileges>();
    if (!FInfo.Privilege.empty())
        if (const TPrivilege* privilege = prmEngines::Privileges()->Find(FInfo.Privilege))
            privilege->CloneItems(list.get());
    DoEnumPrivileges(this, list.get());
    return list;
}

TCustomPrivileges* TSeedItem::PrivilegeList() {
    if (!FPrivilegeList) FPrivilegeList = EnumPrivilege();
    return FPrivilegeList.get();
}

// --- the kinds ---------------------------------------------------------------------------------

void TProcSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* proc = dynamic_cast<const TProcSeed*>(&Source)) FAction = proc->FAction;
}

void TProcSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& /*vResult*/) {
    if (FAction) FAction(this, vParams);
}

TSubMenuSeed::TSubMenuSeed(std::string vName, const std::string& vCaption, const std::string& vParent,
                           TSeedOptions vOptions)
    : TSeedItem(std::move(vName)) {
    SetCaption(vCaption);
    SetParent(vParent);
    SetOptions(vOptions + TSeedOptions{doSubMenu});
}

void TSubMenuSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* submenu = dynamic_cast<const TSubMenuSeed*>(&Source)) Group = submenu->Group;
}

TAutoCheckSeed::TAutoCheckSeed(std::string vName, const std::string& vCaption, const std::string& vParent,
                               TSeedOptions vOptions)
    : TSeedItem(std::move(vName)) {
    SetCaption(vCaption);
    SetParent(vParent);
    SetOptions(vOptions + TSeedOptions{doAutoCheck});
}

void TAutoCheckSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    SetOptions(Options() + TSeedOptions{doAutoCheck});
}

namespace {

TprmLanguage* FindLanguage(Cardinal vID) {
    const TprmLangs* store = prmLangs::Langs();
    return store ? store->FindLanguage(vID) : nullptr;
}

TprmLanguage* RequireLanguage(Cardinal vID) {
    TprmLanguage* language = FindLanguage(vID);
    if (language == nullptr) throw EprmException("Can not find language iD: " + std::to_string(vID));
    return language;
}

} // namespace

TLangSeed::TLangSeed(Cardinal vID, const std::string& vParent)
    : TSeedItem(RequireLanguage(vID)->LangName()), FLangID(vID) {
    SetCaption(RequireLanguage(vID)->LocalName());
    SetParent(vParent);
    SetOptions({doStayOnClose});
}

void TLangSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* lang = dynamic_cast<const TLangSeed*>(&Source)) FLangID = lang->FLangID;
}

void TLangSeed::DoExecute(const std::shared_ptr<IMiscParams>& /*vParams*/, bool& /*vResult*/) {
    if (TprmLanguage* language = FindLanguage(FLangID)) prmLangs::Langs()->SetCurrent(language);
}

// --- TSeedItems --------------------------------------------------------------------------------

void TSeedItems::Added(TSeedItem* Item) {
    Item->FSeeds = this;
}

void TSeedItems::Removing(TSeedItem* Item) {
    if (Item->FSeeds == this) Item->FSeeds = nullptr;
}

TSeedItem* TSeedItems::AddNew(std::unique_ptr<TSeedItem> Seed) {
    TSeedItem* seed = Seed.get();
    if (OwnsObjects())
        Add(std::move(Seed));
    else
        Add(Seed.release());
    return seed;
}

TSeedItem* TSeedItems::Find(const std::string& vName) const {
    if (vName.empty()) return nullptr;
    for (TSeedItem* seed : *this)
        if (rtl::SameText(seed->Name(), vName)) return seed;
    return nullptr;
}

bool TSeedItems::Execute(const std::string& vName, const std::shared_ptr<IMiscParams>& vParams) {
    TSeedItem* seed = Find(vName);
    return seed != nullptr && seed->Execute(vParams);
}

bool TSeedItems::Execute(const std::string& vName, const std::vector<std::string>& vKeys,
                         const std::vector<TValue>& vValues) {
    return Execute(vName, prmClasses::MakeParams(vKeys, vValues));
}

bool TSeedItems::Execute(const std::string& vName, Int64 vID) {
    if (vID == 0) return false;
    return Execute(vName, std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(vID)});
}

void TSeedItems::ExecuteMainSeed(const std::shared_ptr<IMiscParams>& vParams) {
    for (TSeedItem* seed : *this)
        if (seed->Options().Contains(doMain)) {
            (void)seed->Execute(vParams);
            return;
        }
}

bool TSeedItems::Close() {
    FClosed = true;
    bool result = true;
    NotifyGlobalList(saClose, prmClasses::MakeParams(), result);
    FClosed = result;
    return result;
}

void TSeedItems::Reload() {
    bool result = true;
    NotifyGlobalList(FClosed ? saClose : saOpen, prmClasses::MakeParams(), result);
}

void TSeedItems::ApplyShortCuts(const TprmShortCutItems& vShortCuts) {
    for (Integer i = 0; i < vShortCuts.Count(); ++i) {
        const TprmShortCutItem* item = vShortCuts.Items(i);
        if (TSeedItem* seed = Find(item->Name())) seed->SetShortCut(item->ShortCut());
    }
}

bool TSeedItems::BuildChainMenu(const std::string& vChain, const TNotifyEvent& vOnClick) {
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    bool added = false;
    for (TSeedItem* seed : *this) {
        if (seed->Chains().empty()) continue;
        for (const std::string& chain : ChainNames(seed->Chains()))
            if (rtl::SameText(chain, vChain)) {
                holder->AddMenuItem(seed->Caption(), vOnClick, "", "", false, 0, 0, seed);
                added = true;
                break;
            }
    }
    return added;
}

// --- TSeedListItems ----------------------------------------------------------------------------

TSeedListItems::~TSeedListItems() {
    FNotifyObjects.clear();
    Clear();
}

void TSeedListItems::AddNotify(const std::shared_ptr<ISeed>& AObject) {
    FNotifyObjects.push_back(AObject);
    bool result = true;
    AObject->DoSeedsAction(saRefresh, prmClasses::MakeParams(), result);
}

void TSeedListItems::RemoveNotify(const ISeed* AObject) {
    const auto it = std::find_if(FNotifyObjects.begin(), FNotifyObjects.end(),
                                 [&](const std::shared_ptr<ISeed>& listener) { return listener.get() == AObject; });
    if (it != FNotifyObjects.end()) FNotifyObjects.erase(it);
}

void TSeedListItems::DoNotify(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(vParams, "");
    // A listener may remove itself (a window that closes): walk a copy.
    const std::vector<std::shared_ptr<ISeed>> listeners = FNotifyObjects;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        (*it)->DoSeedsAction(vAction, params, vResult);
        if (!vResult) return;
    }
}

// --- the unit's routines -----------------------------------------------------------------------

namespace prmEngines {

TSeedListItems* SeedList() {
    return RegistryObject<TSeedListItems>(TEngineRegistry::SeedList);
}

void RegisterLangSeeds(TSeedItems* vItems, const std::string& vParent) {
    const TprmLangs* store = prmLangs::Langs();
    if (store == nullptr) return;
    for (const TprmLanguage* language : store->LangItems())
        if (language->IsActive()) TSeedItem::Create<TLangSeed>(vItems, language->LangID(), vParent);
}

} // namespace prmEngines

// ---------------------------------------------------------------- TFormSeed

namespace {

bool ParamTrue(const std::shared_ptr<IMiscParams>& vParams, std::string_view vName) {
    return vParams && vParams->IsExist(vName) && vParams->GetParam(vName)->GetAsBoolean();
}

std::string ParamText(const std::shared_ptr<IMiscParams>& vParams, std::string_view vName) {
    return vParams && vParams->IsExist(vName) ? vParams->GetParam(vName)->GetAsString() : std::string();
}

TApplication& TheApplication() {
    if (TApplication* application = Application()) return *application;
    throw EprmException("Cannot open a form: there is no application");
}

} // namespace

void TFormSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* seed = dynamic_cast<const TFormSeed*>(&Source)) {
        FFormClass = seed->FFormClass;
        FIsModal = seed->FIsModal;
        FIsSingle = seed->FIsSingle;
    }
}

TCustomForm* TFormSeed::FindSingleForm(const std::shared_ptr<IMiscParams>& vParams) {
    TApplication& application = TheApplication();
    for (int i = 0; i < application.FormCount(); ++i) {
        TCustomForm* form = application.Forms(i);
        if (FFormClass.IsClassOf(*form) && DoAcceptSingleForm(form, vParams)) return form;
    }
    return nullptr;
}

void TFormSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    const bool single = FIsSingle || ParamTrue(vParams, "IsSingle");
    if (!FFormClass) return;
    TApplication& application = TheApplication();
    TCustomForm* form = nullptr;
    if (Options().Contains(doMain))
        form = application.CreateForm(FFormClass.Make());
    else if (FIsModal)
        form = application.AddForm(FFormClass.Make());
    else {
        if (single) form = FindSingleForm(vParams);
        if (form)
            form->BringToFront();
        else
            form = application.AddForm(FFormClass.Make());
    }
    form->SetTag(Tag());
    const std::string caption = ParamText(vParams, "Caption");
    form->SetCaption(caption.empty() ? GetCaption() : caption);
    if (auto* support = dynamic_cast<IMiscParamsSupport*>(form)) support->UpdateParams(vParams);
    const bool modal = FIsModal || ParamTrue(vParams, "ShowModal");
    if (!modal) {
        if (form->FormStyle() != fsMDIChild) {
            form->Show();
            form->Repaint();
        }
        return;
    }
    form->SetPosition(poScreenCenter);
    Integer result = mrNone;
    try {
        result = form->ShowModal();
    } catch (...) {
        application.FreeForm(form);
        throw;
    }
    vResult = result == mrOk || result == mrYes || result == mrYesToAll;
}

// ---------------------------------------------------------------- TCloseSeed

void TCloseSeed::DoExecute(const std::shared_ptr<IMiscParams>& /*vParams*/, bool& /*vResult*/) {
    constexpr int VK_SHIFT = 0x10;
    TApplication* application = Application();
    if (!application) return;
    if (prmUtils::IsKeyState(VK_SHIFT))
        application->Terminate();
    else if (TCustomForm* main = application->MainForm())
        main->Close();
}
