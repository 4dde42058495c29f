// Part of the unit vqrClasses: the import-wizard and archive-manager
// registries and the archives document kind.

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeElements.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/params/pmpClasses.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStrings.h"

// ---- TAttachmentsInfo --------------------------------------------------------------------------

std::string TAttachmentsInfo::RefMunName() const {
    const TvqeSession* session = vqeSession();
    // A missing session, a zero kind and a kind absent from the session's list all give an empty
    // name, so a caller cannot tell them apart.
    if (session == nullptr || RefMuniment == 0) return {};
    const TCustomMunimentItem* kind = session->Muniments().Find(RefMuniment);
    return kind != nullptr ? kind->Name() : std::string();
}

// ---- import wizards ------------------------------------------------------------------------------

std::string TvqrImportWizard::Guid() const {
    return TObjectHelper::ClassGuid(this);
}

// Only the documents and attachments modes reach DoExecute. Another mode returns false without
// running anything, and so does a DoExecute that leaves the result it gets by reference unchanged.
bool TvqrImportWizard::Execute(TvqrImportWizardMode vMode, const TAttachmentsInfo& vInfo) {
    bool result = false;
    if (vMode == iwmDocuments || vMode == iwmAttachments) DoExecute(vInfo, vMode, result);
    return result;
}

std::string TvqrImportWizard::Caption() const {
    // The text is looked up under "msg" followed by the wizard's guid, so a wizard needs a
    // language entry under exactly that key.
    return prmLangs::_("msg" + Guid());
}

Integer TvqrImportWizards::Add(const TvqrImportWizardClass& vClass) {
    return Add(vClass.Create());
}

// Guids are compared without regard to case and the first match wins; nullptr means that no wizard
// has this guid.
TvqrImportWizard* TvqrImportWizards::Find(const std::string& vGuid) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Guid(), vGuid)) return Items(i);
    return nullptr;
}

// The wizard's guid doubles as the name of the privilege to run it, checked for the given seed.
// The wizard is looked up first, so an unknown guid returns false before the session is asked.
bool TvqrImportWizards::Execute(const std::string& vGuid, const TSeedItem* vSeed, TvqrImportWizardMode vMode,
                                const TAttachmentsInfo& vInfo) const {
    TvqrImportWizard* wizard = Find(vGuid);
    if (wizard == nullptr) return false;
    const TvqeSession* session = vqeSession();
    // Without a logged-in user nobody holds the privilege.
    if (session == nullptr || session->GetLoginUser() == nullptr || !session->IsAllow(vSeed, vGuid)) return false;
    return wizard->Execute(vMode, vInfo);
}

void TvqrImportWizards::EnumPrivileges(const TSeedItem* /*vSeed*/, TCustomPrivileges* vItems) const {
    if (vItems == nullptr) return;
    vItems->CreateItems({"UseArchives", "NewDocType", "NewDocTemplate", "NewArcTemplate"});
    vItems->CreateItems({"DocName", "DocCode", "DocParent", "DocType", "DocLevel", "DocDepartment", "DocTemplateName"});
    vItems->CreateItems({"ExportAttachments", "vqrDescriptorsGrid", "AttachmentsGrid"});
    // Each wizard's guid becomes a privilege of its own, the same string Execute passes to
    // IsAllow. A wizard registered after this call is not in the list filled here.
    for (Int64 i = 0; i < Count(); ++i)
        vItems->CreateItems({Items(i)->Guid()});
}

TvqrImportWizards& vqrImportWizards() {
    // A function-local static is built on the first call, so a wizard can be registered from
    // another file's static initialization without depending on the order of the files.
    static TvqrImportWizards wizards;
    return wizards;
}

void RegisterImportWizard(const TvqrImportWizardClass& vClass) {
    (void)vqrImportWizards().Add(vClass);
}

// ---- archive managers ----------------------------------------------------------------------------

namespace {

// The ERP session when it is connected; nullptr otherwise.
TvqeSession* ConnectedArchivesSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->GetDB() == nullptr || !session->GetDB()->Connected()) return nullptr;
    return session;
}

} // namespace

// The descendant's InitInfo fills FInfo here, after the inherited step. InitMuniment relies on the
// Guid set there to find or create the kind.
void TCustomArchiveManageItem::DoCreated() {
    TprmObject::DoCreated();
    InitInfo(FInfo);
}

// The id is kept once it is known. A 0 does not count as known, so a call made while disconnected
// does not stop a later one from asking the database again.
Integer TCustomArchiveManageItem::Muniment() {
    if (FMuniment == 0) FMuniment = InitMuniment();
    return FMuniment;
}

// Finds the kind by the pair "Archives" and the manager's guid; when there is no such row it
// inserts one, named by the guid, and takes the new id from the returning clause. Gives 0 without
// a connected session.
Integer TCustomArchiveManageItem::InitMuniment() {
    TvqeSession* session = ConnectedArchivesSession();
    if (session == nullptr) return 0;
    Integer result = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'Archives' and "
                           "\"MunSubGuid\" = ?Guid");
        kvFields::WriteAsString(Command.Param("Guid"), FInfo.Guid);
        if (Command.Execute(true) && !Command.Done()) result = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    if (result != 0) return result;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"Muniments\" (\"MunName\", \"MunGuid\", \"MunSubGuid\", \"MunIsInternal\") "
                           "values (?Name, 'Archives', ?Guid, true) returning \"MunID\"");
        kvFields::WriteAsString(Command.Param("Name"), FInfo.Guid);
        kvFields::WriteAsString(Command.Param("Guid"), FInfo.Guid);
        if (Command.Execute(true) && !Command.Done()) result = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    // The session's own list of kinds was read before the insert, so it is reloaded; a kind that
    // was found returns earlier and costs no reload.
    if (result != 0) session->ReloadMuniments();
    return result;
}

// Acceptance is the default: DoAcceptID has to set the flag to false to refuse an element.
bool TCustomArchiveManageItem::AcceptID(Integer vID, const TSeedItem* vSeed) {
    bool accept = true;
    DoAcceptID(vID, vSeed, accept);
    return accept;
}

void TCustomArchiveManageItem::Manage(Integer vID, const TSeedItem* vSeed) {
    // The kind is resolved before the element is checked, so its row may be created even when
    // AcceptID then refuses and no browser opens.
    const Integer kind = Muniment();
    if (kind == 0 || !AcceptID(vID, vSeed)) return;
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Capsules() == nullptr) return;
    (void)session->Capsules()->Execute("ArchiveBrowser", {"Muniment", "Caption", "Guid", "Element", "SeedName"},
                                       {TValue::From(kind), TValue::From(Guid()), TValue::From(Guid()),
                                        TValue::From(vID),
                                        TValue::From(vSeed != nullptr ? vSeed->Name() : std::string())});
}

void TElmArchiveManager::InitInfo(TArchiveManageInfo& vInfo) {
    vInfo.Guid = "Elements";
    vInfo.TableName = "viewElmDocuments";
}

// Accepts an element only when the session finds it and its class is "Accounts". The order of the
// conditions keeps ClassName from being read after a failed lookup.
void TElmArchiveManager::DoAcceptID(Integer vID, const TSeedItem* /*vSeed*/, bool& vAccept) {
    TvqeSession* session = vqeSession();
    TElementsRec element;
    vAccept = session != nullptr && session->LookupElement(vID, element) && element.ClassName == "Accounts";
}

TCustomArchiveManageItem* TArchiveManagers::Find(const std::string& vGuid) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Guid(), vGuid)) return Items(i);
    return nullptr;
}

void TArchiveManagers::Manage(const std::string& vGuid, Integer vID, const TSeedItem* vSeed) const {
    if (vID == 0) return;
    if (TCustomArchiveManageItem* manager = Find(vGuid)) manager->Manage(vID, vSeed);
}

void TArchiveManagers::Init(const std::string& vGuid) const {
    // This calls InitMuniment and not Muniment(), so the row is looked up, and created if absent,
    // each time, and the id cached in the manager stays as it was.
    if (TCustomArchiveManageItem* manager = Find(vGuid)) (void)manager->InitMuniment();
}

Integer TArchiveManagers::GetMuniments(const std::string& vGuid) const {
    TCustomArchiveManageItem* manager = Find(vGuid);
    return manager != nullptr ? manager->InitMuniment() : 0;
}

TArchiveManagers& ArchiveManagers() {
    static TArchiveManagers managers;
    return managers;
}

void RegisterArchiveManager(const TCustomArchiveManageItemClass& vClass) {
    (void)ArchiveManagers().Add(vClass.Create());
}

void RegisterArchiveManager(const std::vector<TCustomArchiveManageItemClass>& vClasses) {
    for (const TCustomArchiveManageItemClass& managerClass : vClasses)
        RegisterArchiveManager(managerClass);
}

// ---- the archives document kind ------------------------------------------------------------------

// The property table is defined in vqrClasses.cpp, ahead of the library's
// registrar that registers the kind.

void TArchivesMuniment::DoFillMunData(TMunData& vData) const {
    // The inherited step goes first so that the values below replace its own. The guid "Archives"
    // is the "MunGuid" under which InitMuniment looks up and inserts its kinds.
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "Archives";
    vData.Group = "Archives";
    vData.Table = "Documents";
    vData.BrowserGuid = "ArchiveBrowser";
}

void TArchivesMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsArchive", true);
}
