#pragma once

// The documents library's classes (unit vqrClasses): the client's log-in
// seed, the registries through which other deliverables plug into the
// documents module (import wizards, archive managers), the archives document
// kind, and the documents agent (vqrClassesAgent.h).
//
// TvqrConnectSeed ("Connect", the recent list's ConnectSeed) logs the user
// in: it takes the connection of a recent entry ("Recent", the entry's
// index; 0 when missing), shows the log-in dialog and connects the session
// with the typed user name and password, showing each failure and asking
// again until the connect returns or the user cancels. Without recent
// connections it runs the connection manager ("ManageConnectionsMnu" of the
// "Seeds" list) instead. When the client runs with its own cluster, that
// cluster was made and the dialog's connection is another, the dialog offers
// "قاعدة البيانات المحلية": the cluster is started if it is not running and
// the dialog asks again for the cluster's firm database. The caller's bag is
// never changed; the dialog's password travels only in the seed's own bag to
// the session. Main thread only.

#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlSet.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TvqrConnectSeed : public TSeedItem {
public:
    explicit TvqrConnectSeed(std::string vName);
    std::string ClassName() const override { return "TvqrConnectSeed"; }

protected:
    // Leaves vHandled as it came.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vHandled) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqrConnectSeed>(Name()); }
};

namespace vqrClasses {

// The name the log-in seed is listed under, and the recent list's ConnectSeed.
inline constexpr const char* ConnectSeedName = "Connect";
// The seed the log-in seed runs when there is no recent connection.
inline constexpr const char* ManageConnectionsSeedName = "ManageConnectionsMnu";

} // namespace vqrClasses

// ============================================================================
// Import wizards and archive managers (vqrClassesRegistries.cpp)
// ============================================================================
//
// Both registries are process-wide, made empty on first use and filled from
// initialisation code before any session exists (the archives plug-in
// registers the wizards, module agents' class-level InitSeeds the managers);
// the screens read them while the session is open. Main thread only.

// The owner of a set of attachments: its record kind ("Documents",
// "Elements", a module's kind), document kind, id and number, a spare
// integer and display name.
struct TAttachmentsInfo {
    std::string Guid;
    Integer RefMuniment = 0;
    Integer RefID = 0;
    Integer RefNumber = 0;
    Integer RefData = 0;
    std::string RefName;

    void Clear() { *this = TAttachmentsInfo(); }
    // The name of the document kind RefMuniment among the ERP session's
    // kinds; "" without a session or such a kind.
    std::string RefMunName() const;
};

// What an archive manager serves: the record kind whose records get
// archives, and the table or view listing those records' documents.
struct TArchiveManageInfo {
    std::string Guid;
    std::string TableName;
};

// What an import produces: new documents, or attachments of an owner.
enum TvqrImportWizardMode : int { iwmNone, iwmDocuments, iwmAttachments };
using TvqrImportWizardModes = TSet<TvqrImportWizardMode, 3>;

// One way of importing files (CSV files, files, attachments, archives,
// scanners, the clipboard). Its identifier is its class name without the
// first letter: TCSVImportWizard is "CSVImportWizard".
class TvqrImportWizard : public TprmObject {
public:
    std::string ClassName() const override { return "TvqrImportWizard"; }
    std::string Guid() const;

    // False for iwmNone without calling DoExecute; else DoExecute with a copy
    // of vInfo, its result starting false. Enabled and SupportModes are the
    // menus' business, not consulted here.
    bool Execute(TvqrImportWizardMode vMode, const TAttachmentsInfo& vInfo);
    // The translation of "msg" + the identifier.
    virtual std::string Caption() const;
    virtual bool Enabled() const { return true; }
    virtual TvqrImportWizardModes SupportModes() const { return {iwmDocuments, iwmAttachments}; }

protected:
    // Nothing here: the result stays false.
    virtual void DoExecute(TAttachmentsInfo /*vInfo*/, TvqrImportWizardMode /*vMode*/, bool& /*vResult*/) {}
};

// A wizard class: the instance it makes.
struct TvqrImportWizardClass {
    std::string Name;
    std::function<std::unique_ptr<TvqrImportWizard>()> Create;

    template <std::derived_from<TvqrImportWizard> T> static TvqrImportWizardClass Of() {
        return {rtl::New<T>()->ClassName(), [] { return std::unique_ptr<TvqrImportWizard>(rtl::New<T>()); }};
    }
};

// The registered wizards, owned, in registration order.
class TvqrImportWizards : public TprmObjectList<TvqrImportWizard> {
public:
    TvqrImportWizards() : TprmObjectList<TvqrImportWizard>(true) {}
    std::string ClassName() const override { return "TvqrImportWizards"; }

    using TprmObjectList<TvqrImportWizard>::Add;
    // A new instance of the class, added; its index.
    Integer Add(const TvqrImportWizardClass& vClass);
    // The first wizard whose identifier is vGuid, ignoring case; nullptr when none.
    TvqrImportWizard* Find(const std::string& vGuid) const;
    // The wizard's Execute when it exists and the logged-in user holds the
    // privilege vGuid on vSeed (an administrator holds every one); false
    // otherwise, without a message.
    bool Execute(const std::string& vGuid, const TSeedItem* vSeed, TvqrImportWizardMode vMode,
                 const TAttachmentsInfo& vInfo) const;
    // The documents screens' fourteen privileges, then one per wizard named
    // by its identifier, in registration order, into vItems.
    void EnumPrivileges(const TSeedItem* vSeed, TCustomPrivileges* vItems) const;
};

class TCustomArchiveManageItem;

// The registered archive managers, owned, in registration order.
class TArchiveManagers : public TprmObjectList<TCustomArchiveManageItem> {
public:
    TArchiveManagers() : TprmObjectList<TCustomArchiveManageItem>(true) {}
    std::string ClassName() const override { return "TArchiveManagers"; }

    // The first manager whose Guid is vGuid, ignoring case; nullptr when none.
    TCustomArchiveManageItem* Find(const std::string& vGuid) const;
    // The manager's Manage; nothing for id 0 or an unknown Guid.
    void Manage(const std::string& vGuid, Integer vID, const TSeedItem* vSeed) const;
    void ManageElement(Integer vID, const TSeedItem* vSeed) const { Manage("Elements", vID, vSeed); }
    // The manager's InitMuniment, run afresh (the cache is not filled).
    void Init(const std::string& vGuid) const;
    // The same, answered; 0 for an unknown Guid.
    Integer GetMuniments(const std::string& vGuid) const;
};

// Opens the archive (documents and attachments) of a module's records. A
// manager lives only in the registry: RegisterArchiveManager makes it, and
// its InitInfo fills its Guid and table name as it is made.
class TCustomArchiveManageItem : public TprmObject {
public:
    std::string ClassName() const override { return "TCustomArchiveManageItem"; }
    ~TCustomArchiveManageItem() override = default;

    // The id of the manager's archives document kind: InitMuniment on the
    // first read that finds one, cached for the rest of the process.
    Integer Muniment();
    const std::string& Guid() const { return FInfo.Guid; }
    const std::string& TableName() const { return FInfo.TableName; }

    // With a document kind and vID accepted, runs the session's seed
    // "ArchiveBrowser" with "Muniment", "Caption" and "Guid" (the manager's
    // Guid), "Element" (vID) and "SeedName" (vSeed's name).
    void Manage(Integer vID, const TSeedItem* vSeed);
    // True unless DoAcceptID turns it false.
    bool AcceptID(Integer vID, const TSeedItem* vSeed);
    // The manager's archives kind (Muniments row of MunGuid 'Archives' and
    // MunSubGuid = Guid), inserted as an internal kind when missing (the
    // session then reloads its kinds); 0 without a connected ERP session.
    Integer InitMuniment();

protected:
    virtual void InitInfo(TArchiveManageInfo& /*vInfo*/) {}
    virtual void DoAcceptID(Integer /*vID*/, const TSeedItem* /*vSeed*/, bool& /*vAccept*/) {}
    void DoCreated() override;

private:
    Integer FMuniment = 0;
    TArchiveManageInfo FInfo;
};

// The archives of elements ("Elements", listed by viewElmDocuments), for
// account elements only.
class TElmArchiveManager : public TCustomArchiveManageItem {
public:
    std::string ClassName() const override { return "TElmArchiveManager"; }

protected:
    void InitInfo(TArchiveManageInfo& vInfo) override;
    // Accepts an element whose class name is "Accounts".
    void DoAcceptID(Integer vID, const TSeedItem* vSeed, bool& vAccept) override;
};

// A manager class: the instance it makes.
struct TCustomArchiveManageItemClass {
    std::string Name;
    std::function<std::unique_ptr<TCustomArchiveManageItem>()> Create;

    template <std::derived_from<TCustomArchiveManageItem> T> static TCustomArchiveManageItemClass Of() {
        return {rtl::New<T>()->ClassName(),
                [] { return std::unique_ptr<TCustomArchiveManageItem>(rtl::New<T>()); }};
    }
};

// The archives document kind: a Muniments row of MunGuid 'Archives', whose
// MunSubGuid names the record kind it archives ("Elements").
class TArchivesMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TArchivesMuniment"; }
    static const TPropTable Props;

    // The kind's default document type.
    Integer DefType() const { return FDefType; }
    void SetDefType(Integer Value) { FDefType = Value; }
    // The descriptor group of its documents.
    Integer DscGroup() const { return FDscGroup; }
    void SetDscGroup(Integer Value) { FDscGroup = Value; }
    // Apply the user's level to its documents.
    bool UserLevel() const { return FUserLevel; }
    void SetUserLevel(bool Value) { FUserLevel = Value; }
    // A document must have the default type.
    bool UseDocType() const { return FUseDocType; }
    void SetUseDocType(bool Value) { FUseDocType = Value; }
    // The documents tree shows a single element.
    bool TreeSingleMode() const { return FTreeSingleMode; }
    void SetTreeSingleMode(bool Value) { FTreeSingleMode = Value; }

protected:
    // Guid and Group "Archives", Table "Documents", BrowserGuid "ArchiveBrowser".
    void DoFillMunData(TMunData& vData) const override;
    // The base options, then "MnoIsArchive" = true.
    void DoEnumOptions(TMunOptions& vOptions) override;
    bool DoHasDocTypes() const override { return true; }

private:
    Integer FDefType = 0;
    Integer FDscGroup = 0;
    bool FUserLevel = false;
    bool FUseDocType = false;
    bool FTreeSingleMode = false;
};

namespace vqrClasses {

// The descriptor classes the library registers, both entries (dckEntry).
inline constexpr Integer DscArchivesID = 10;
inline constexpr const char* DscArchivesGuid = "Archives";
inline constexpr Integer DscWorkflowID = 15;
inline constexpr const char* DscWorkflowGuid = "Workflow";

} // namespace vqrClasses

// The import-wizard registry.
TvqrImportWizards& vqrImportWizards();
// One instance of the class, made and added to the registry.
void RegisterImportWizard(const TvqrImportWizardClass& vClass);
template <std::derived_from<TvqrImportWizard> T> void RegisterImportWizard() {
    RegisterImportWizard(TvqrImportWizardClass::Of<T>());
}

// The archive-manager registry.
TArchiveManagers& ArchiveManagers();
// One instance of each class, in list order, made into the registry. A class
// registered twice has two managers; Find answers the first.
void RegisterArchiveManager(const TCustomArchiveManageItemClass& vClass);
void RegisterArchiveManager(const std::vector<TCustomArchiveManageItemClass>& vClasses);
template <std::derived_from<TCustomArchiveManageItem> T> void RegisterArchiveManager() {
    RegisterArchiveManager(TCustomArchiveManageItemClass::Of<T>());
}

#include "modules/documents/vqrClassesAgent.h"
#include "modules/documents/vqrClassesRoutes.h"
#include "modules/documents/vqrClassesParsers.h"
