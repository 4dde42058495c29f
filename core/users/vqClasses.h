#pragma once

// What every module screen of the ERP stands on (unit vqClasses).
//
// - Document kinds (vqClasses.cpp): the static data of a kind class
//   (TMunData), the configured kind (TCustomMunimentItem) with its typed
//   options, the process-wide registries of kind classes and category numbers
//   (MunClasses, RegisterMuniments, RegisterMunKind), the session's list of
//   kinds (TMuniments) and the JSON filer of a kind's options.
// - Seeds and property pages of kinds (vqClassesForms.cpp): TvqMunimentSeed,
//   TvqMunFormSeed, TCustomMunForm, MunFormClasses and MunFormSupports.
// - Form bases (vqClassesForms.cpp): TvqForm (receives fingerprint events),
//   TvqAutoForm (built in code, centred, on top), TvqFindForm, TvqNumberForm.
// - Toolbars and levels (vqClasses.cpp): the user's toolbars with their
//   "View" menu seeds, and the firm's levels.
// - Fingerprint devices (vqClassesDevices.cpp): the device base, the
//   process-wide device list that forwards the active device's events to the
//   active form, and FingerName.
// - Report requests and key arrays (vqClassesRequests.cpp): the requests
//   that answer a report's layouts from a command's current row or a
//   parameter set, and the arrays of codes and names indexed by a table's ID.
// - Reports (vqClassesReports.cpp): the module report base TvqReport, its
//   menu seed TvqReportSeed, its parameter form TvqReportForm (IReportSupport),
//   the report-form registry and the database profiler base.
// - The main window base TvqMainForm (vqClassesMain.cpp): F1 and F11 keys.
// Main thread only.

#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/dbcontrols/prmTBXMainForm.h"
#include "framework/designers/pmrReports.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmJson.h"
#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClasses.h"
#include "framework/params/pmpClassesContainers.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrForms.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkGraphics.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TCustomMunimentItem;
class TMuniments;
class TvqMunimentSeed;
class TCustomFingerPrintDevice;

// ============================================================================
// Document kinds
// ============================================================================

// The static data of a kind class, filled by the class (never stored).
struct TMunData {
    std::string Guid;
    std::string Group;
    std::string Table;
    Byte Kind = 0;
    std::string BrowserGuid;
    std::string ReportName;
    TColor Color = clNone;
    bool Linkage = false;
    Byte Tag = 0;
    std::string DscGuid;

    void Clear() { *this = TMunData(); }
    // The translation of "msgMuniment." + Guid.
    std::string Title() const;
    // The translation of "msg" + Group.
    std::string GroupTitle() const;
    // Empty without a browser seed; the full set when the process-wide seed
    // list has no seed of that name. The framework's seeds carry no feature
    // set of their own, so a found seed gives the full set too unless it is a
    // kind's seed, whose copy is answered.
    TByteSet Features() const;
};

class TMunOptions;

// One typed option; the constructors add it to its list, which owns it.
class TMunOption : public TObject {
public:
    enum : Integer { dtText = 0, dtBoolean = 1, dtInteger = 2 };

    TMunOption(TMunOptions& vOptions, const std::string& vName, Integer vDataType, const Variant& vValue);
    TMunOption(TMunOptions& vOptions, const std::string& vName, const std::string& vValue);
    TMunOption(TMunOptions& vOptions, const std::string& vName, const char* vValue)
        : TMunOption(vOptions, vName, std::string(vValue)) {}
    TMunOption(TMunOptions& vOptions, const std::string& vName, Integer vValue);
    TMunOption(TMunOptions& vOptions, const std::string& vName, bool vValue);
    std::string ClassName() const override { return "TMunOption"; }

    const std::string& Name() const { return FName; }
    Integer DataType() const { return FDataType; }
    const Variant& Data() const { return FData; }
    void SetData(const Variant& Value) { FData = Value; }

private:
    std::string FName;
    Integer FDataType = dtText;
    Variant FData;
};

class TMunOptions : public TObject {
public:
    std::string ClassName() const override { return "TMunOptions"; }

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TMunOption* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    void Clear() { FItems.clear(); }
    // The first option of that name, ignoring case; nullptr when none.
    TMunOption* Find(const std::string& Name) const;

    // A missing option reads false, 0 or "".
    bool GetAsBoolean(const std::string& Name) const;
    Integer GetAsInteger(const std::string& Name) const;
    std::string GetAsString(const std::string& Name) const;
    // Into the option of that name, or a new option of the setter's type.
    void SetAsBoolean(const std::string& Name, bool Value);
    void SetAsInteger(const std::string& Name, Integer Value);
    void SetAsString(const std::string& Name, const std::string& Value);

private:
    friend class TMunOption;
    std::vector<std::unique_ptr<TMunOption>> FItems;
};

// A class reference of a kind class: the item a class makes, and the
// class-level data it fills without an item.
struct TMunimentItemClass {
    std::string Name;
    std::function<std::unique_ptr<TCustomMunimentItem>()> Create;

    template <std::derived_from<TCustomMunimentItem> T> static TMunimentItemClass Of();
    // A cleared record filled by the class.
    TMunData MunData() const;
    bool operator==(const TMunimentItemClass& Other) const { return Name == Other.Name; }
};

// One configured document kind.
class TCustomMunimentItem : public TVQLProfile {
public:
    TCustomMunimentItem();
    ~TCustomMunimentItem() override;
    std::string ClassName() const override { return "TCustomMunimentItem"; }
    // The published settings; a kind class's own table names this as parent.
    static const TPropTable Props;

    // ---- class-level data (from DoFillMunData)
    TMunData MunData() const;
    std::string Group() const { return MunData().Group; }
    std::string Table() const { return MunData().Table; }
    std::string Guid() const { return MunData().Guid; }
    std::string ReportName() const { return MunData().ReportName; }
    Byte Kind() const { return MunData().Kind; }
    std::string BrowserGuid() const { return MunData().BrowserGuid; }
    TByteSet Features() const { return MunData().Features(); }
    std::string Title() const { return MunData().Title(); }

    // ---- the row's settings
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& SubGuid() const { return FSubGuid; }
    void SetSubGuid(const std::string& Value) { FSubGuid = Value; }
    bool Internal() const { return FInternal; }
    void SetInternal(bool Value) { FInternal = Value; }
    TMuniments* Muniments() const { return FMuniments; }
    const std::string& Number() const { return FNumber; }
    void SetNumber(const std::string& Value) { FNumber = Value; }
    Integer DocType() const { return FDocType; }
    void SetDocType(Integer Value) { FDocType = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    const std::string& Code() const { return FCode; }
    void SetCode(const std::string& Value) { FCode = Value; }
    const std::string& Category() const { return FCategory; }
    void SetCategory(const std::string& Value) { FCategory = Value; }
    bool Allowed() const { return FAllowed; }
    void SetAllowed(bool Value) { FAllowed = Value; }
    // The owning list's session; nullptr outside a list.
    TprmSession* Session() const;

    // ---- operations
    // Made on first use and filled by EnumOptions.
    TMunOptions* GetOptions();
    TMunOptions* Options() { return GetOptions(); }
    // The four standard options, then DoEnumOptions.
    void EnumOptions(TMunOptions& vOptions);
    bool HasDocTypes() const { return DoHasDocTypes(); }
    void ChangeNumber(const std::string& NewNumber) { DoChangeNumber(NewNumber); }
    // "Item" + HashData(Category); "" without a category.
    std::string CatName() const;
    // The kind's seed in vItems; nullptr without a browser seed or seed class.
    TvqMunimentSeed* CreateSeed(TSeedItems* vItems);
    // The kind as JSON text, its options in the "Options" member.
    std::string JsonData();
    // Runs the kind's seed in its list's Capsules with "Muniment" = ID.
    void Run(const std::shared_ptr<IMiscParams>& vParams);
    // The stored designs of the kind's report (its report seed's report made
    // with "SeedItem" and "MunGuid"); nullptr without a report seed of ReportName.
    std::unique_ptr<TStringList> EnumReports() const;

    virtual std::string BaseName() const { return "_" + Guid(); }
    virtual std::string SeedName() const;
    virtual void Save() {}
    virtual void Delete() {}

protected:
    virtual void DoChangeNumber(const std::string& /*NewNumber*/) {}
    virtual TvqMunimentSeed* DoCreateSeed(TSeedItems* vItems, const std::string& vName);
    // The seed class of the kind: a new seed of that name, not yet listed.
    virtual std::unique_ptr<TvqMunimentSeed> MunimentSeedClass(const std::string& vName) const;
    // Class-level: every kind class calls its parent first.
    virtual void DoFillMunData(TMunData& /*Data*/) const {}
    virtual void DoEnumOptions(TMunOptions& /*Options*/) {}
    virtual bool DoHasDocTypes() const { return FDocType != 0; }
    void Loaded(bool Failed) override;

private:
    friend class TMuniments;

    Integer FID = 0;
    std::string FName;
    std::string FSubGuid;
    bool FInternal = false;
    TMuniments* FMuniments = nullptr;
    std::string FNumber;
    std::unique_ptr<TMunOptions> FOptions;
    Integer FDocType = 0;
    TColor FColor = clNone;
    std::string FCode;
    std::string FCategory;
    bool FAllowed = false;
};

namespace vqClasses {
// Gives a kind class without a property table of its own one that holds the
// kind's published settings, so that its text forms write them.
void EnsureKindPropTable(const std::string& vClassName);
} // namespace vqClasses

template <std::derived_from<TCustomMunimentItem> T> TMunimentItemClass TMunimentItemClass::Of() {
    TMunimentItemClass result{rtl::New<T>()->ClassName(),
                              [] { return std::unique_ptr<TCustomMunimentItem>(rtl::New<T>()); }};
    vqClasses::EnsureKindPropTable(result.Name);
    return result;
}

// A list of kinds that does not own them.
class TMunList : public TkvObjectList<TCustomMunimentItem> {
public:
    explicit TMunList(bool AOwnsObjects = false) : TkvObjectList<TCustomMunimentItem>(AOwnsObjects) {}
    std::string ClassName() const override { return "TMunList"; }
    // The first kind of that ID; nullptr for 0 or none.
    TCustomMunimentItem* Find(Integer vID) const;
};

// The session's kinds, owned.
class TMuniments : public TMunList {
public:
    explicit TMuniments(TprmSession* vSession = nullptr) : TMunList(true), FSession(vSession) {}
    std::string ClassName() const override { return "TMuniments"; }

    TprmSession* Session() const { return FSession; }
    TSeedItems* Capsules() const { return FCapsules; }
    void SetCapsules(TSeedItems* Value) { FCapsules = Value; }
    Integer MaxID() const { return FMaxID; }

    // Appends the kind (the list owns it) and raises MaxID to its ID. A kind
    // whose ID is below 1 is listed but gets no map slot, which is logged.
    TCustomMunimentItem* Add(std::unique_ptr<TCustomMunimentItem> vItem);
    // Frees every kind, DoReload, then rebuilds the ID map.
    void Reload();
    // The category sub-menus and the seeds of the allowed and internal kinds.
    void CreateSeeds(TSeedItems* vItems);

    // nullptr below 1, above MaxID, or for a gap.
    TCustomMunimentItem* GetMunItem(Integer vID) const;
    std::string GetMunName(Integer vID) const;
    TColor GetMunColor(Integer vID) const;
    // "name [docid]"; "" for an unknown kind.
    std::string FormatID(Integer vKind, Int64 vDocID) const;

    std::vector<Integer> EnumKinds(const std::vector<Byte>& vNumbers) const;
    std::vector<Integer> EnumOption(const std::string& vName) const;
    TArrList<Integer> EnumGuids(const std::vector<std::string>& vGuids) const;
    TArrList<Integer> EnumGuids(const std::string& vText) const;
    TArrList<Integer> EnumGuid(const std::string& vGuid) const { return EnumGuids(std::vector<std::string>{vGuid}); }
    std::unique_ptr<TprmIntegerList> EnumUseDocTypes() const;

protected:
    virtual void DoReload() {}
    void Added(TCustomMunimentItem* Item) override;

private:
    void IndexItem(TCustomMunimentItem* Item);

    TSeedItems* FCapsules = nullptr;
    Integer FMaxID = 0;
    // By ID: IDs are sparse and may be large, so never an array sized by them.
    std::unordered_map<Integer, TCustomMunimentItem*> FIDMap;
    TprmSession* FSession = nullptr;
};

// The registered kind classes and the names of the category numbers.
class TMunClasses : public TObject {
public:
    std::string ClassName() const override { return "TMunClasses"; }

    void Add(TMunimentItemClass vClass) { FClasses.push_back(std::move(vClass)); }
    Integer Count() const { return static_cast<Integer>(FClasses.size()); }
    const TMunimentItemClass& Items(Integer Index) const { return FClasses.at(static_cast<size_t>(Index)); }
    // The first class whose Guid equals vGuid ignoring case; nullptr when none.
    const TMunimentItemClass* Find(const std::string& vGuid) const;
    // A new kind of that class added to vList; nullptr (nothing added) when none.
    TCustomMunimentItem* CreateItem(const std::string& vGuid, TMuniments& vList) const;

    // Category numbers are 0 .. 255 (a class's Kind is a byte); another
    // number raises. A number named twice raises "general->msgAlreadyExist".
    void RegisterMunKind(Integer vID, const std::string& vName);
    TKeyRec GetMunKinds(Integer vID) const;
    Integer MaxMunKinds() const { return FMaxMunKinds; }
    // The named entries get Suffix after their name and the translation of
    // that as their code.
    TKeyArray CloneMunKinds(const std::string& vSuffix) const;
    // One log line "class[guid]" per class.
    void Log1() const;

private:
    std::vector<TMunimentItemClass> FClasses;
    TKeyArray FMunKinds;
    Integer FMaxMunKinds = 0;
};

// A key to text hash list: an absent key reads "".
class TprmExKeyStringHashList : public TObject {
public:
    std::string ClassName() const override { return "TprmExKeyStringHashList"; }
    std::string Values(Integer Key) const;
    void SetValues(Integer Key, const std::string& Value) { FItems[Key] = Value; }

private:
    std::unordered_map<Integer, std::string> FItems;
};

// The JSON filer of kinds: the member "Options".
class TprmRttiMuniments : public TprmRttiFiler {
public:
    TprmRttiMuniments() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TprmRttiMuniments"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TCustomMunimentItem>("Options"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    // Options come from the class and the stored settings: read text is ignored.
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};

// ============================================================================
// Seeds and property pages of kinds
// ============================================================================

class TvqMunimentSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    std::string ClassName() const override { return "TvqMunimentSeed"; }
    TMunData MunData;
    // The browser seed's feature set, copied when the seed was made.
    TByteSet Features;
    void Assign(const TSeedItem& Source) override;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::string DoGetIconName() const override { return MunData.Guid; }
    void DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) override;
    // Shift held: the kind's properties (the ERP core's seed); none here.
    virtual bool DoEditMuniment() { return false; }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqMunimentSeed>(Name()); }
};

// A form seed reused only for the same kind ("Muniment").
class TvqMunFormSeed : public TprmFormSeed {
public:
    explicit TvqMunFormSeed(std::string vName);
    TvqMunFormSeed(std::string vName, TFormClass vFormClass);
    std::string ClassName() const override { return "TvqMunFormSeed"; }

protected:
    bool DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& vParams) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqMunFormSeed>(Name()); }
};

// ============================================================================
// Fingerprint devices: the form side
// ============================================================================

class IFingerPrintSupport {
public:
    static constexpr std::string_view IID = "{5A0C1E7B-93D2-4B6F-A1E8-2C7D94F0B3A6}";
    virtual void FPInfo(TObject* Sender, const std::string& vInfo) = 0;
    virtual void FPImage(TObject* Sender, TPicture* vImage, Integer vQuality) = 0;
    virtual void FPCheck(TObject* Sender, const std::string& vData, Integer vQuality, bool& vAccept) = 0;

protected:
    ~IFingerPrintSupport() = default;
};

// ============================================================================
// Form bases
// ============================================================================

// The base of every ERP screen.
class TvqForm : public TprmExForm, public IFingerPrintSupport {
public:
    std::string ClassName() const override { return "TvqForm"; }
    // EInvalidCast when Sender is no fingerprint device.
    void FPInfo(TObject* Sender, const std::string& vInfo) override;
    void FPImage(TObject* Sender, TPicture* vImage, Integer vQuality) override;
    // Leaves vAccept as it came.
    void FPCheck(TObject* Sender, const std::string& vData, Integer vQuality, bool& vAccept) override;

protected:
    TColor DefaultColor() override { return clWhite; }
    bool DoUseDefaults() override { return true; }
    virtual void DoFPImage(TCustomFingerPrintDevice* /*Device*/, TPicture* /*Image*/, Integer /*Quality*/) {}
    virtual void DoFPInfo(TCustomFingerPrintDevice* /*Device*/, const std::string& /*Info*/) {}
    virtual void DoFPCheck(TCustomFingerPrintDevice* /*Device*/, const std::string& /*Data*/, Integer /*Quality*/) {}
};

// A form whose controls are built in code: centred, on top, hidden (not
// freed) when closed; its defaults are saved when it is freed. Make one with
// CreateNew, which runs InitControls once the whole form is built.
class TvqAutoForm : public TvqForm {
public:
    TvqAutoForm();
    ~TvqAutoForm() override;
    std::string ClassName() const override { return "TvqAutoForm"; }
    template <std::derived_from<TvqAutoForm> T, typename... Args> static std::unique_ptr<T> CreateNew(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        form->InitForm();
        return form;
    }
    // Modal, after the mouse capture is released; the modal result.
    Integer ShowNow();

protected:
    virtual void InitControls() {}
    void DoShow() override;

private:
    // The current language, then InitControls.
    void InitForm();
};

// Asks for a record through a lookup edit of the caller's.
class TvqFindForm : public TvqAutoForm {
public:
    std::string ClassName() const override { return "TvqFindForm"; }
    // The caller's edit (not owned); Enter accepts only a non-zero ID in it,
    // and nothing without an edit.
    TprmLookupEdit* Edit() const { return FEdit; }
    void SetEdit(TprmLookupEdit* Value) { FEdit = Value; }
    TprmImageButton* OkBtn() const { return FOkBtn.get(); }
    TprmCloseBtn* CloseButton() const { return FCloseBtn.get(); }
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void InitControls() override;
    TColor DefaultColor() override { return clBtnFace; }

private:
    TprmLookupEdit* FEdit = nullptr;
    std::unique_ptr<TprmImageButton> FOkBtn;
    std::unique_ptr<TprmCloseBtn> FCloseBtn;
};

// Asks for a document number on a large display, without an edit.
class TvqNumberForm : public TvqAutoForm {
public:
    explicit TvqNumberForm(TprmForm* vOwner = nullptr) : FOwnerForm(vOwner) {}
    std::string ClassName() const override { return "TvqNumberForm"; }
    const std::string& Number() const { return FNumber; }
    // 0 when empty or not a number.
    Integer AsInteger() const;
    // How often a key changed the number and asked for a repaint.
    Integer RepaintCount() const { return FRepaintCount; }
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void InitControls() override;
    TColor DefaultColor() override { return clBtnFace; }
    void PaintClient(TCanvas& Canvas) override;

private:
    TprmForm* FOwnerForm;
    std::string FNumber;
    Integer FRepaintCount = 0;
};

// A property page of a kind, embedded in the properties dialog.
class TCustomMunForm : public TvqForm {
public:
    TCustomMunForm();
    std::string ClassName() const override { return "TCustomMunForm"; }

    // Stores the kind and, when there is one, reads it locked (unlocked also
    // when ReadData fails).
    void SetMunimentItem(TCustomMunimentItem* vMuniment);
    virtual void ReadData() {}
    virtual void WriteData() {}
    void Lock() { FLock = true; }
    void UnLock() { FLock = false; }
    bool Locked() const { return FLock || FMuniment == nullptr; }
    TCustomMunimentItem* GetMuniment() const { return FMuniment; }
    // The translation of "default->" + class name + ".Caption", else the caption.
    std::string DisplayText();
    bool DoGetIsEmbeded() override { return true; }

private:
    bool FLock = false;
    TCustomMunimentItem* FMuniment = nullptr;
};

template <std::derived_from<TCustomMunimentItem> T> class TMunForm : public TCustomMunForm {
public:
    T* GetMuniment() const { return dynamic_cast<T*>(TCustomMunForm::GetMuniment()); }
};

// A class reference of a property page.
struct TCustomMunFormClass {
    std::string Name;
    std::function<std::unique_ptr<TCustomMunForm>()> Create;

    template <std::derived_from<TCustomMunForm> T> static TCustomMunFormClass Of() {
        return {T().ClassName(), [] { return std::unique_ptr<TCustomMunForm>(std::make_unique<T>()); }};
    }
    // The page made with its kind (CreateWithItem).
    std::unique_ptr<TCustomMunForm> CreateWithItem(TCustomMunimentItem* vMuniment) const;
};

class TCustomMunFormClasses : public TObject {
public:
    std::string ClassName() const override { return "TCustomMunFormClasses"; }
    // Appends the class unless one of its name is listed.
    void RegisterClass(TCustomMunFormClass vClass);
    // The first class of that name ignoring case; nullptr when none.
    const TCustomMunFormClass* Find(const std::string& vClassName) const;
    Integer Count() const { return static_cast<Integer>(FItems.size()); }

private:
    std::vector<TCustomMunFormClass> FItems;
};

// ============================================================================
// Report base, report seeds and report forms (vqClassesReports.cpp)
// ============================================================================

class TvqReport;
class TvqReportSeed;
class TvqReportForm;

// What a form that offers a report answers: the main window's F11 keys call it.
class IReportSupport {
public:
    static constexpr std::string_view IID = "{8D3F2A61-5C4E-4B7A-9E12-6F0B3C8D4A75}";
    virtual void DesignReport() = 0;
    virtual void BrowseReport() = 0;
    virtual void PrintReport() = 0;

protected:
    ~IReportSupport() = default;
};

// A class reference of a module report: its name (asked of the class on
// first use) and its constructor with a parameter set.
struct TvqReportClass {
    std::function<std::unique_ptr<TvqReport>(std::shared_ptr<IMiscParams> Params)> Create;

    template <std::derived_from<TvqReport> T> static TvqReportClass Of();
    explicit operator bool() const { return bool(Create); }
    // The class name ("TrepAccBalances"); "" for an empty reference.
    std::string Name() const;
    // The same class as the report engine's class reference.
    TpmrReportClass AsReportClass() const;

private:
    std::function<std::string()> FName;
};

// The base of every module report: it reads its rows through commands on the
// report's transaction, made for each run.
class TvqReport : public TpmrDesignReport {
public:
    using TpmrDesignReport::TpmrDesignReport;
    ~TvqReport() override;
    std::string ClassName() const override { return "TvqReport"; }

    // The commands of the current run; nullptr outside a run or when the
    // report mode has none.
    TkvcSQLCommand* DetailCMD() const { return FDetailCMD.get(); }
    TkvcSQLCommand* HeaderCMD() const { return FHeaderCMD.get(); }
    // The seed item when it is a report seed; nullptr otherwise.
    TvqReportSeed* GetReportSeed() const;

    // The transaction the report reads on; none here (the ERP core's reports
    // answer their session's).
    virtual TkvcSQLTransaction* Transaction() { return nullptr; }
    // A new command on Transaction; nullptr without a transaction.
    virtual std::unique_ptr<TkvcSQLCommand> CreateCMD();

    // Progress counters of derived reports, zero at each start.
    Integer BigPos = 0;
    Integer SubPos = 0;

protected:
    // The engine's start, then a detail command (tag 100) unless the mode is
    // rmCustom and a header command for rmHeaderDetail. A mode that needs
    // commands without a transaction raises, so no run reads on nothing.
    void Start() override;
    // Frees the commands, then the engine's finish.
    void Finish() override;
    // The engine's handling, then the header and detail SQL to the query log.
    void DoLoopError() override;

private:
    std::unique_ptr<TkvcSQLCommand> FDetailCMD;
    std::unique_ptr<TkvcSQLCommand> FHeaderCMD;
};

template <std::derived_from<TvqReport> T> TvqReportClass TvqReportClass::Of() {
    TvqReportClass result;
    result.Create = [](std::shared_ptr<IMiscParams> Params) -> std::unique_ptr<TvqReport> {
        return rtl::New<T>(std::move(Params));
    };
    result.FName = [] {
        static const std::string name = rtl::New<T>()->ClassName();
        return name;
    };
    return result;
}

// A class reference of a report form, with the privileges its class declares
// (a static ClassEnumPrivileges(TSeedItem*, TCustomPrivileges*), when it has
// one). Made without a form, so modules register from their initialisation.
struct TvqReportFormClass {
    std::function<std::unique_ptr<TvqReportForm>()> Create;
    TFormPrivilegesProc EnumPrivileges;

    template <std::derived_from<TvqReportForm> T> static TvqReportFormClass Of();
    explicit operator bool() const { return bool(Create); }
};

// The menu entry of a module report.
class TvqReportSeed : public TSeedItem {
public:
    explicit TvqReportSeed(std::string vName, TvqReportClass vReport = {});
    ~TvqReportSeed() override;
    std::string ClassName() const override { return "TvqReportSeed"; }
    // Fills the filter list through DoEnumFilterIDs.
    void Created() override;

    const TvqReportClass& Report() const { return FReport; }
    void SetReport(TvqReportClass Value) { FReport = std::move(Value); }
    // The filters the report form offers (owned).
    TprmIntegerList* FilterIDs() const { return FFilterIDs.get(); }

    // The base copy; from a report seed also its report and a copy of its filters.
    void Assign(const TSeedItem& Source) override;
    bool NeedLockPaint() const override { return true; }
    // The stored designs of Report, made with "SeedName" and "Session" (and
    // "MunGuid" for a kind's seed); a new list the caller owns.
    std::unique_ptr<TStringList> EnumReports(TSeedItem* vSeed) const;

protected:
    // "DesignReport": the designer; internal or "Run": the report at once;
    // else the registered form of the report, modeless. Nothing without a report.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::string DoGetFallbackIconName() const override { return "Report"; }
    // The base's, one user privilege per stored design, then the form class's.
    void DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) override;
    virtual void DoEnumFilterIDs(TprmIntegerList& /*vFilterIDs*/) {}
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqReportSeed>(Name()); }

private:
    TvqReportClass FReport;
    std::unique_ptr<TprmIntegerList> FFilterIDs;
};

// The parameter form of a module report, registered under the report's name.
class TvqReportForm : public TpmrReportForm, public IReportSupport {
public:
    TvqReportForm();
    ~TvqReportForm() override;
    std::string ClassName() const override { return "TvqReportForm"; }

    TvqReportSeed* ReportSeed();
    // The seed's filters; nullptr without a report seed.
    TprmIntegerList* FilterIDs();
    // The seed's report; none without a report seed.
    TpmrReportClass GetReportClass() override;

    void DesignReport() override { TpmrReportForm::DesignReport(); }
    void BrowseReport() override { TpmrReportForm::BrowseReport(); }
    void PrintReport() override { TpmrReportForm::PrintReport(); }

    // "Export Report": nullptr until the form menu is made, and while designed.
    TMenuItem* ExportReportMnu() const { return FExportReportMnu.get(); }
    // Writes the report's stored design to "reports/<report name>" under the
    // work folder, replacing a file of that name; errors reach the caller.
    void ExportReportClick();

protected:
    bool DoUseDefaults() override { return true; }
    // "Export Report" at the top of the form menu; its command clicks it,
    // other commands go to the framework form.
    void DoRegisterSysMenu() override;

private:
    std::unique_ptr<TMenuItem> FExportReportMnu;
};

template <std::derived_from<TvqReportForm> T> TvqReportFormClass TvqReportFormClass::Of() {
    TvqReportFormClass result{[] { return std::unique_ptr<TvqReportForm>(std::make_unique<T>()); }, {}};
    if constexpr (requires(TSeedItem * s, TCustomPrivileges * p) { T::ClassEnumPrivileges(s, p); })
        result.EnumPrivileges = [](TSeedItem* s, TCustomPrivileges* p) { T::ClassEnumPrivileges(s, p); };
    return result;
}

// One registered report form.
class TrepFormItem : public TprmObject {
public:
    TrepFormItem(std::string vName, TvqReportFormClass vReportClass)
        : FName(std::move(vName)), FReportClass(std::move(vReportClass)) {}
    std::string ClassName() const override { return "TrepFormItem"; }
    const std::string& Name() const { return FName; }
    const TvqReportFormClass& ReportClass() const { return FReportClass; }

private:
    std::string FName;
    TvqReportFormClass FReportClass;
};

class TrepFormItems : public TkvObjectList<TrepFormItem> {
public:
    TrepFormItems() : TkvObjectList<TrepFormItem>(true) {}
    std::string ClassName() const override { return "TrepFormItems"; }
    // The form class of the first registration of that name, ignoring case;
    // nullptr when none.
    const TvqReportFormClass* FindForm(const std::string& vName) const;
    // By the report class's name without its first letter.
    const TvqReportFormClass* FindForm(const TvqReportClass& vReportClass) const;
};

// Keeps report designs in a stream store: SaveReportStream and
// CreateReportStream do nothing here; the ERP core keeps them in the database.
class TpmrVQLDBProfiler : public TpmrCustomVQLProfiler {
public:
    using TpmrCustomVQLProfiler::TpmrCustomVQLProfiler;
    std::string ClassName() const override { return "TpmrVQLDBProfiler"; }

    // The design written to a new text stream, handed over from its start.
    void SaveReport() override;
    // The engine's load, then the design from CreateReportStream when it gives one.
    void LoadReport() override;

protected:
    virtual void SaveReportStream(TStream& /*Stream*/) {}
    virtual std::unique_ptr<TStream> CreateReportStream() { return nullptr; }
};

namespace vqClasses {

// The registered report forms, made on first use.
TrepFormItems* repForms();
// Modules call it from their initialisation with the report class's name
// without its leading "T" ("repAccBalances" for TrepAccBalances).
void RegisterReportForm(const std::string& vName, TvqReportFormClass vFormClass);
template <std::derived_from<TvqReportForm> T> void RegisterReportForm(const std::string& vName) {
    RegisterReportForm(vName, TvqReportFormClass::Of<T>());
}
// One layout per field name in the group vGroupName, named like the column
// and of the class its data type asks for; a name the result lacks raises
// 'Field "<name>" not found' before any layout is made.
void RegisterCMDLayouts(TkvrGroups* vGroups, const std::string& vGroupName, const TkvcSQLCommand& vCMD,
                        const std::vector<std::string>& vFieldNames);

} // namespace vqClasses

// ============================================================================
// Main window keys (vqClassesMain.cpp)
// ============================================================================

// The base of the ERP's main window: F1 opens the help page of the active
// form, F11 browses, Ctrl+F11 designs and Shift+F11 prints its report.
class TvqMainForm : public TprmTBXMainForm {
public:
    std::string ClassName() const override { return "TvqMainForm"; }

protected:
    void DoProcessAppShortCut(TShiftState vShift, Word vKey, bool& Handled) override;
};

namespace vqClasses {

// The option that holds the help site's base address (a site with one
// folder per language code); F1 opens nothing while it is empty.
inline constexpr std::string_view HelpSiteOption = "HelpSite";
// The help page of a form: base + language ("ar" without one) + "/help/" +
// topic in lower case; the topic is empty without a form.
std::string HelpAddress(TCustomForm* vForm);
// Opens a help address; prmUtils::ShellFile unless a test puts a recorder in its place.
using THelpOpener = std::function<void(const std::string& Address)>;
THelpOpener& HelpOpenerHook();

} // namespace vqClasses

// ============================================================================
// Browse forms (vqClassesBrowse.cpp)
// ============================================================================
//
// The full list a lookup edit opens: a search box over a grid of number,
// code, name and parent, read page by page (the rows that fit plus one, then
// a "Load More >>>" row tagged -1 that reads the next page when the cursor
// reaches it). Words typed reach SQL only as bound parameters (the edit's
// GetBrowseSQL). The lookup popup (vqBrowsers) uses the grid without a form.

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLogger.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkExtCtrls.h"

class TvqBrowseForm;

// The paging grid. Without a form it reads nothing: its owner fills the rows.
class TvqBrowseGrid : public TprmGrid {
public:
    // The tag of the row that reads the next page; records have positive IDs.
    static constexpr Int64 LoadMoreTag = -1;
    static constexpr std::string_view LoadMoreText = "Load More >>>";

    explicit TvqBrowseGrid(TvqBrowseForm* vForm = nullptr) : FForm(vForm) {}
    std::string ClassName() const override { return "TvqBrowseGrid"; }

    TvqBrowseForm* Form() const { return FForm; }
    // Rows asked for so far, and whether the last page came.
    Integer Offset() const { return FOffset; }
    bool EndOfData() const { return FEOF; }
    // The column that shows "Load More >>>" (the name column).
    void SetMoreColumn(TprmCustomColumn* Value) { FMoreColumn = Value; }
    // Empty, the first page, at the top, no row current.
    void Reload();
    // The next page unless the last one came; logged as "Load [n] Items"
    // with the rows read, also when reading fails (the error goes on).
    void LoadNext();
    // The rows that fit the view completely, plus one.
    Integer PageSize();
    // The row-change handling without a move (a form's first rows).
    void RowChangeHandling(Integer OldRow, Integer NewRow) { DoRowChanged(OldRow, NewRow); }
    // The tag of the current row; 0 without one.
    Int64 CurrentTag() const;
    // "code – name" of the current row, the name alone without a code; ""
    // without a record.
    std::string CurrentText(TprmCustomColumn& vCodeCol, TprmCustomColumn& vNameCol);
    // The look the browse form and the lookup popup share: "_FindGrid" on
    // vForm in its direction, read-only rows selected whole, no footer, no
    // indicator, anchored on all sides; a double click accepts vForm.
    void Dress(TCustomForm& vForm, Integer vRowHeight);
    // Enter accepts vForm, Escape cancels it, Page Up, Page Down, Up and Down
    // move the rows while the focus stays where it is: true, the key zeroed.
    bool FormKeyDown(TCustomForm& vForm, Word& Key, TShiftState Shift);
    // What a fetch thread leaves: vCount rows, the first current when none
    // is; in debug mode vWatch's time logged under "BrowseThread".
    void FetchFinished(Integer vCount, const TStopwatch& vWatch);

    std::function<void()> OnDblClick;
    void DblClick() override;

protected:
    void Created() override;
    // Reaching the "Load More >>>" row removes it and reads the next page;
    // then the form's lookup edit shows the record under the cursor.
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
    // No row is current until the user or the owner makes one.
    void DoResetCurrentPos(Integer& Row, Integer& Col) override;
    // One page of the form's lookup edit; the rows read. Fewer than vCount,
    // or a failed statement, mark the end.
    virtual Integer LoadItems(Integer vOffset, Integer vCount);

private:
    TvqBrowseForm* FForm;
    Integer FOffset = 0;
    bool FEOF = false;
    TprmCustomColumn* FMoreColumn = nullptr;
};

class TvqBrowseThread;

namespace vqClasses {
// The 300 ms search delay, disabled until the text changes.
std::unique_ptr<TTimer> NewSearchDelay(std::function<void()> vOnTimer);
// The search box "_FindEdit" on vForm in its direction: labelled with the
// translation of "بحث", first in the tab order, empty.
std::unique_ptr<TprmEdit> NewFindEdit(TCustomForm& vForm);
// A value that differs from vFindText becomes it and restarts the delay.
void RestartSearchDelay(TTimer& vTimer, std::string& vFindText, const std::string& vValue);
// The worker side of a fetch thread: each vStep runs synchronised on the
// main thread, hands over one row and answers false after the last; a fetch
// that was not stopped ends with vFinish, also on the main thread.
void PaceRows(TThread& vThread, const std::function<bool()>& vStep, const std::function<void()>& vFinish);
} // namespace vqClasses

// The browse form a lookup edit shows modally: bind it with SetLookupEdit,
// show it, and on OK with a non-zero Data take Data and Text.
class TvqBrowseForm : public TvqAutoForm {
public:
    TvqBrowseForm();
    ~TvqBrowseForm() override;
    std::string ClassName() const override { return "TvqBrowseForm"; }

    TTimer* Timer() const { return FTimer.get(); }
    TvqBrowseGrid* Grid() const { return FGrid.get(); }
    TprmEdit* FindEdit() const { return FFindEdit.get(); }
    TprmIntegerColumn* NumberCol() const { return FNumberCol; }
    TprmStringColumn* CodeCol() const { return FCodeCol; }
    TprmStringColumn* NameCol() const { return FNameCol; }
    TprmStringColumn* ParentCol() const { return FParentCol; }
    TvqBrowseThread* BrowseThread() const { return FBrowseThread.get(); }

    // Binds the form (not owned) and reads the first page of its lookup
    // text (else its name part), trimmed.
    TprmLookupEdit* LookupEdit() const { return FLookupEdit; }
    void SetLookupEdit(TprmLookupEdit* Value);
    // A different text restarts the 300 ms search delay.
    const std::string& FindText() const { return FFindText; }
    void SetFindText(const std::string& Value);
    // The current row's tag (the record's 64-bit ID); 0 without one.
    Int64 Data() const;
    // "code – name" of the current row, the name alone without a code; "" for Data 0.
    std::string Text();

    // Stops the delay and reads the list again, page by page.
    void FindNow();
    // Reads the whole list on a loader thread held by the form.
    void StartThread();
    // Stops a held loader thread, waits for it and frees it.
    void EndThread();
    // Fills row Index from the command's row, then DoRegisterItem.
    void RegisterItem(TkvcSQLCommand& CMD, Integer Index);

    void KeyDown(Word& Key, TShiftState Shift) override;
    bool CloseQuery() override;
    // "<lookup edit class>.Defaults"; "" without an edit.
    std::string DefaultsProfileName() override;

protected:
    void InitControls() override;
    void DoShow() override;
    // Derived browse forms fill their extra columns from the command's row.
    virtual void DoRegisterItem(TkvcSQLCommand& /*CMD*/, Integer /*Index*/) {}

private:
    void OnEditChange();
    void OnTimer();

    std::unique_ptr<TTimer> FTimer;
    TprmIntegerColumn* FNumberCol = nullptr;
    TprmStringColumn* FCodeCol = nullptr;
    TprmStringColumn* FNameCol = nullptr;
    TprmStringColumn* FParentCol = nullptr;
    std::unique_ptr<TvqBrowseGrid> FGrid;
    std::unique_ptr<TprmEdit> FFindEdit;
    TprmLookupEdit* FLookupEdit = nullptr;
    std::unique_ptr<TvqBrowseThread> FBrowseThread;
    std::string FFindText;
};

// The class of browse form a lookup edit opens.
struct TvqBrowseFormClass {
    std::string Name;
    std::function<std::unique_ptr<TvqBrowseForm>()> Create;

    template <std::derived_from<TvqBrowseForm> T> static TvqBrowseFormClass Of() {
        return {T().ClassName(), [] { return std::unique_ptr<TvqBrowseForm>(TvqAutoForm::CreateNew<T>()); }};
    }
};

// Reads the whole list of a browse form in one pass. The statement runs on
// the main thread when the thread is made; the worker only paces the rows:
// each step of the command and each row's registration is a synchronised
// call on the main thread, so the edit's connection is never used by two
// threads at once.
class TvqBrowseThread : public TThread {
public:
    explicit TvqBrowseThread(TvqBrowseForm* vForm);
    ~TvqBrowseThread() override;
    std::string ClassName() const override { return "TvqBrowseThread"; }
    Integer Count() const { return FCount; }

protected:
    void Execute() override;

private:
    // Main thread: one row into the grid, then the command's next row.
    bool Step();

    TvqBrowseForm* FForm;
    Integer FCount = 0;
    std::unique_ptr<TkvcSQLCommand> FCMD;
    bool FHasRow = false;
    TStopwatch FWatch = TStopwatch::StartNew();
};

// ============================================================================
// Toolbars and levels
// ============================================================================

class TvqToolbarItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TvqToolbarItem"; }
    static const TPropTable Props;
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }

private:
    std::string FName;
    TShortCut FShortCut = 0;
};

class TvqToolbarItems : public TVQLItems {
public:
    TvqToolbarItems() : TVQLItems(true) {}
    std::string ClassName() const override { return "TvqToolbarItems"; }
    static const TPropTable Props;

    TvqToolbarItem* RegisterItem(const std::string& vName, TShortCut vShortCut);
    TvqToolbarItem* GetItem(Integer Index) const { return static_cast<TvqToolbarItem*>(TVQLItems::GetItem(Index)); }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }
    bool NoImages() const { return FNoImages; }
    void SetNoImages(bool Value) { FNoImages = Value; }
    // "_Toolbar_<ID>".
    std::string Name() const;

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    std::string FCaption;
    Integer FID = 0;
    TObject* FData = nullptr;
    bool FNoImages = false;
};

class TvqToolbarSeed : public TSeedItem {
public:
    explicit TvqToolbarSeed(std::string vName) : TSeedItem(std::move(vName)) {}
    TvqToolbarSeed(std::string vName, const std::string& vCaption, const std::string& vParent, Integer vIndex);
    std::string ClassName() const override { return "TvqToolbarSeed"; }
    Integer ItemIndex() const { return FItemIndex; }
    void Assign(const TSeedItem& Source) override;

protected:
    // The application event "ToolbarClick" with ItemIndex.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqToolbarSeed>(Name()); }

private:
    Integer FItemIndex = 0;
};

class TvqToolbars : public TkvObjectList<TvqToolbarItems> {
public:
    TvqToolbars() : TkvObjectList<TvqToolbarItems>(true) {}
    std::string ClassName() const override { return "TvqToolbars"; }
    void Reload();
    void Save() { DoSave(); }
    // One "View" seed per toolbar, the first after a separator.
    void CreateSeeds(TSeedItems* vList);
    TvqToolbarItems* Find(Integer vID) const;
    TvqToolbarItems* GetToolbars(Integer vID) const { return Find(vID); }
    TObject* GetData(Integer vID) const;

protected:
    virtual void DoReload() {}
    virtual void DoSave() {}
};

class TLevelItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TLevelItem"; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    Integer Number() const { return FNumber; }
    void SetNumber(Integer Value) { FNumber = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    virtual void Save() {}
    virtual void Delete() {}

private:
    Integer FID = 0;
    Integer FNumber = 0;
    std::string FName;
};

class TLevels : public TkvObjectList<TLevelItem> {
public:
    TLevels() : TkvObjectList<TLevelItem>(true) {}
    std::string ClassName() const override { return "TLevels"; }
    void Reload();
    TLevelItem* Find(Integer vID) const;
    std::string GetLvlName(Integer vID) const;

protected:
    virtual void DoReload() {}
};

// ============================================================================
// Fingerprint devices
// ============================================================================

using TOnFPImage = std::function<void(TObject* Sender, TPicture* vImage, Integer vQuality)>;
using TOnFPInfo = std::function<void(TObject* Sender, const std::string& vInfo)>;
using TOnFPCheck = std::function<void(TObject* Sender, const std::string& vData, Integer vQuality, bool& vAccept)>;

// A fingerprint reader. The hardware comes with the reader library's device;
// until then a device class is anything derived from this.
class TCustomFingerPrintDevice : public TObject {
public:
    TCustomFingerPrintDevice() = default;
    // Disconnect first (a derived device disconnects in its own destructor).
    ~TCustomFingerPrintDevice() override;
    std::string ClassName() const override { return "TCustomFingerPrintDevice"; }

    // DoConnect, then "[name] .... Connected" or "[name] .... Fail" as info.
    bool Connect();
    void Disconnect() { DoDisconnect(); }
    bool IsActive() { return DoGetIsActive(); }
    // False for an empty text without asking the device.
    bool Verify(const std::string& vTemplate, const std::string& vData);
    std::string RegisterData();
    // The class name less its first letter.
    std::string Name() const;
    std::string Title() const;

    TOnFPImage OnImage;
    TOnFPInfo OnInfo;
    TOnFPCheck OnCheck;

protected:
    virtual bool DoGetIsActive() { return false; }
    virtual void DoConnect(bool& /*vResult*/) {}
    virtual void DoDisconnect() {}
    virtual void DoVerify(const std::string& /*vTemplate*/, const std::string& /*vData*/, bool& /*vResult*/) {}
    virtual void DoGetRegisterData(std::string& /*vData*/) {}

    void ImageReceived(TPicture* vImage, Integer vQuality);
    void ShowInfo(const std::string& vText);
    void ShowInfo(std::string_view vFormat, std::initializer_list<FormatArg> vArgs);
    void Check(const std::string& vData, Integer vQuality, bool& vAccept);
};

class TZKFinger;

// The reader of the reader library (Fingerkit), the device class the client
// chooses: it runs the process's one capture thread. Each capture shows its
// picture, offers its template as Base64 text (quality 80) and lights green
// when a form accepts it, red otherwise; the last one is the enrolment data.
// Connect answers whether the reader opened, the cause of a failure going to
// the log; Verify matches through the running thread only.
class TZKDLLFingerPrintDevice : public TCustomFingerPrintDevice {
public:
    ~TZKDLLFingerPrintDevice() override;
    std::string ClassName() const override { return "TZKDLLFingerPrintDevice"; }
    // How long Connect waits for the reader to open (ms).
    static inline Integer OpenTimeout = 10000;

protected:
    bool DoGetIsActive() override;
    void DoConnect(bool& vResult) override;
    void DoDisconnect() override;
    void DoVerify(const std::string& vTemplate, const std::string& vData, bool& vResult) override;
    void DoGetRegisterData(std::string& vData) override { vData = FData; }

private:
    void DataAvailable(TZKFinger* vReader, TBitmap* vImage, const TBytes& vTemplate);
    std::string FData;
};

// The reader maker's engine control, which the engine-control device drives:
// the members the device uses, under the control's names. The control has no
// Linux build; a program that has an engine installs a factory for it
// (TZKFingerPrintDevice::EngineFactory). The engine raises its events on the
// main thread.
class IZKFPEngX {
public:
    virtual ~IZKFPEngX() = default;
    // 0 when the engine is ready.
    virtual Integer InitEngine() = 0;
    virtual void EndEngine() = 0;
    virtual void SetFPEngineVersion(const std::string& Value) = 0;
    virtual std::string SensorSN() = 0;
    virtual Integer SensorIndex() = 0;
    virtual Integer SensorCount() = 0;
    virtual uint64_t CreateFPCacheDBEx() = 0;
    virtual void FreeFPCacheDB(uint64_t Handle) = 0;
    // True while an enrolment runs.
    virtual bool IsRegister() = 0;
    virtual void SetEnrollCount(Integer Value) = 0;
    // The presses the enrolment still needs.
    virtual Integer EnrollIndex() = 0;
    virtual void CancelEnroll() = 0;
    virtual void BeginEnroll() = 0;
    virtual std::string GetTemplateAsStringEx(const std::string& Version) = 0;
    virtual std::string GetTemplateAsString() = 0;
    virtual void AddRegTemplateStrToFPCacheDBEx(uint64_t Cache, Integer ID, const std::string& Template9,
                                                const std::string& Template10) = 0;
    virtual void EncodeTemplate(const TBytes& Template, std::string& Text) = 0;
    virtual bool VerFingerFromStr(std::string& RegTemplate, const std::string& Sample, bool Learning,
                                  bool& Changed) = 0;
    virtual Integer LastQuality() = 0;
    virtual Integer ImageWidth() = 0;
    virtual Integer ImageHeight() = 0;
    // Draws the last finger image.
    virtual void PrintImageAt(TCanvas& Canvas, Integer X, Integer Y, Integer Width, Integer Height) = 0;
    // 11 green light, 12 red light, 13 beeper; 1 on, 0 off.
    virtual void ControlSensor(Integer Code, Integer Value) = 0;
    virtual void SetName(const std::string& Value) = 0;
    virtual void SetTag(Integer Value) = 0;

    std::function<void(bool& AImageValid)> OnImageReceived;
    std::function<void(Integer AQuality)> OnFeatureInfo;
    std::function<void(bool ActionResult, const TBytes& ATemplate)> OnEnroll;
    std::function<void(bool ActionResult, const TBytes& ATemplate)> OnCapture;
};

// The reader behind the maker's engine control: it enrols a finger in three
// presses inside the engine and matches with the engine's one-to-one check.
// No unit registers it. RegisterData waits for the enrolment at most
// RegisterTimeout and stops on CancelRegister, answering empty then.
class TZKFingerPrintDevice : public TCustomFingerPrintDevice {
public:
    ~TZKFingerPrintDevice() override;
    std::string ClassName() const override { return "TZKFingerPrintDevice"; }
    // Makes the engine; without one (the default) Connect fails and logs why.
    static std::function<std::unique_ptr<IZKFPEngX>()>& EngineFactory();
    // How long RegisterData waits (ms) and how long a light or a beep lasts.
    Integer RegisterTimeout = 60000;
    static inline Integer SignalWait = 100;

    void StartRegister();
    // Ends a running RegisterData with an empty answer.
    void CancelRegister() { FCancelled = true; }
    void FPGreen() { Signal(11); }
    void FPRed() { Signal(12); }
    void FPBeep() { Signal(13); }
    IZKFPEngX* API() const { return FAPI.get(); }
    const std::string& Serial() const { return FSerial; }
    Integer Index() const { return FIndex; }
    Integer Count() const { return FCount; }
    Integer PID() const { return FPID; }

protected:
    bool DoGetIsActive() override { return FAPI != nullptr; }
    void DoConnect(bool& vResult) override;
    void DoDisconnect() override;
    void DoVerify(const std::string& vTemplate, const std::string& vData, bool& vResult) override;
    void DoGetRegisterData(std::string& vData) override;

private:
    void Signal(Integer vCode);
    void ImageReceivedEvent(bool& AImageValid);
    void FeatureInfoEvent(Integer AQuality);
    void EnrollEvent(bool ActionResult, const TBytes& ATemplate);
    void CaptureEvent(bool ActionResult, const TBytes& ATemplate);

    std::unique_ptr<IZKFPEngX> FAPI;
    std::string FSerial;
    Integer FIndex = 0;
    Integer FCount = 0;
    uint64_t FpcHandle = 0;
    Integer FPID = 0;
    std::string FData;
    bool FCancelled = false;
};

struct TFingerPrintDeviceClass {
    std::string ClassName;
    std::function<std::unique_ptr<TCustomFingerPrintDevice>()> Create;

    template <std::derived_from<TCustomFingerPrintDevice> T> static TFingerPrintDeviceClass Of() {
        return {rtl::New<T>()->ClassName(), [] { return std::unique_ptr<TCustomFingerPrintDevice>(rtl::New<T>()); }};
    }
    std::string Name() const { return ClassName.empty() ? ClassName : ClassName.substr(1); }
    std::string Title() const;
};

class TFingerPrintDevices : public TObject {
public:
    TFingerPrintDevices() = default;
    ~TFingerPrintDevices() override;
    std::string ClassName() const override { return "TFingerPrintDevices"; }

    void Add(TFingerPrintDeviceClass vClass) { FItems.push_back(std::move(vClass)); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TFingerPrintDeviceClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void SetItems(Integer Index, TFingerPrintDeviceClass vClass) { FItems.at(static_cast<size_t>(Index)) = vClass; }

    // By Name or Title, case-sensitive; nullptr for "" or none.
    const TFingerPrintDeviceClass* Find(const std::string& vName) const;
    std::unique_ptr<TCustomFingerPrintDevice> CreateDevice(const std::string& vName) const;
    TCustomFingerPrintDevice* Device() const { return FDevice.get(); }
    std::string DeviceName() const { return FDevice ? FDevice->Name() : std::string(); }
    // Another name frees the device and makes, wires and connects the new one.
    void SetDeviceName(const std::string& vName);
    bool IsActive() const { return FDevice && FDevice->IsActive(); }

    // Which form gets the events; the screen's active form unless a test sets it.
    std::function<TCustomForm*()> ActiveForm;

private:
    IFingerPrintSupport* ActiveSupport() const;
    std::vector<TFingerPrintDeviceClass> FItems;
    std::unique_ptr<TCustomFingerPrintDevice> FDevice;
};

// ============================================================================
// Report requests and key arrays
// ============================================================================

// Requests: a report makes them while it initialises its requests; the
// report owns them and binds each to its layout of the same name. The
// commands, arrays, dictionaries and parameter sets they read belong to the
// report or its caller and must outlive the run. Read on the report's thread.

// Reads the current row of a command. The field read is FieldName, or the
// request's Name when FieldName is empty; a NULL value reads 0, false, "",
// 0.0 or the zero date. Before the command has a result every getter reads
// that default; a result without the field raises EvqRequestError naming it.
class TvqDBRequest : public TpmrRequest {
public:
    TvqDBRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD);
    // A template, so that a text argument never picks the Boolean overload.
    template <std::same_as<bool> B>
    TvqDBRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD, B AAutoTrans)
        : TvqDBRequest(AReport, AName, ACMD) {
        AutoTrans = AAutoTrans;
    }
    TvqDBRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD, const std::string& ADataFld,
                 const std::string& AFieldName = {});
    std::string ClassName() const override { return "TvqDBRequest"; }

    // Made and owned by the report.
    template <typename... Args>
    static TvqDBRequest* Create(TpmrCustomReport* AReport, const std::string& AName, Args&&... args) {
        return AReport->AddRequest<TvqDBRequest>(AName, std::forward<Args>(args)...);
    }

    TkvcSQLCommand* CMD = nullptr; // not owned
    std::string DataFld;
    std::string FieldName;

    // With AutoTrans the text is translated: one that begins with "msg",
    // "wrn" or "err" as it is, any other with "msg" put in front; an empty
    // text stays empty.
    std::string GetAsString() override;
    Integer GetAsInteger() override;
    bool GetAsBoolean() override;
    Currency GetAsCurrency() override;
    double GetAsDouble() override;
    TDateTime GetAsDateTime() override;
    // DataFld as a 64-bit integer; 0 without DataFld.
    Int64 GetAsData() override;

protected:
    // The command's field of that name; nullptr before the command has a
    // result; EvqRequestError when the result lacks it.
    TkvcField* ReadField(const std::string& vName) const;
    // FieldName, else Name.
    const std::string& ReadName() const { return FieldName.empty() ? Name() : FieldName; }
};

// Turns the ID in the field Name into a text: the dictionary's text when a
// dictionary is set, else the key array entry's code and name merged
// ("code – name", the name alone without a code). An ID outside the array
// or missing from the dictionary gives "".
class TvqDBKeyRequest : public TvqDBRequest {
public:
    // The array is the caller's (not copied); it may be reloaded between runs.
    TvqDBKeyRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD,
                    const TKeyArray& AKeyArray);
    TvqDBKeyRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD,
                    const TLookupDictionary* ADic);
    std::string ClassName() const override { return "TvqDBKeyRequest"; }
    template <typename... Args>
    static TvqDBKeyRequest* Create(TpmrCustomReport* AReport, const std::string& AName, Args&&... args) {
        return AReport->AddRequest<TvqDBKeyRequest>(AName, std::forward<Args>(args)...);
    }

    const TKeyArray* KeyArray = nullptr;    // not owned
    const TLookupDictionary* Dic = nullptr; // not owned

    std::string GetAsString() override;
    // The field Name as a 64-bit integer.
    Int64 GetAsData() override;
};

// The dictionary's text for the field Name (a 32-bit key); its data is
// DataFld as TvqDBRequest reads it.
class TvqDBDataKeyRequest : public TvqDBRequest {
public:
    TvqDBDataKeyRequest(TpmrCustomReport* AReport, const std::string& AName, const std::string& AData,
                        TkvcSQLCommand* ACMD, const TLookupDictionary* ADic);
    std::string ClassName() const override { return "TvqDBDataKeyRequest"; }
    template <typename... Args>
    static TvqDBDataKeyRequest* Create(TpmrCustomReport* AReport, const std::string& AName, Args&&... args) {
        return AReport->AddRequest<TvqDBDataKeyRequest>(AName, std::forward<Args>(args)...);
    }

    const TLookupDictionary* Dic = nullptr; // not owned; none reads ""

    std::string GetAsString() override;
};

// Reads a parameter set: the parameter ParamName, or the request's Name. The
// set is the caller's variable, so the caller may put another set in it (or
// point it at another one) between rows. A parameter the set lacks is added
// empty and reads "", 0, false or the zero date.
class TvqParamsRequest : public TpmrRequest {
public:
    TvqParamsRequest(TpmrCustomReport* AReport, const std::string& AName, TManagedParams& AParams,
                     const std::string& ADataName = {}, const std::string& AParamName = {});
    // A variable that points at the set; nullptr reads as an empty set.
    TvqParamsRequest(TpmrCustomReport* AReport, const std::string& AName, PManagedParams& AParams,
                     const std::string& ADataName = {}, const std::string& AParamName = {});
    std::string ClassName() const override { return "TvqParamsRequest"; }
    template <typename... Args>
    static TvqParamsRequest* Create(TpmrCustomReport* AReport, const std::string& AName, Args&&... args) {
        return AReport->AddRequest<TvqParamsRequest>(AName, std::forward<Args>(args)...);
    }

    std::string DataName;
    std::string ParamName;
    // The set read now; nullptr when the caller's pointer is nullptr.
    TManagedParams* Params() const { return FParamsRef != nullptr ? *FParamsRef : FParams; }

    std::string GetAsString() override;
    Integer GetAsInteger() override;
    bool GetAsBoolean() override;
    Currency GetAsCurrency() override;
    double GetAsDouble() override;
    TDateTime GetAsDateTime() override;
    // DataName as a 64-bit integer, else the request's own parameter.
    Int64 GetAsData() override;

private:
    PDataString Data(const std::string& vName) const;
    // The request's own parameter: ParamName, else Name.
    PDataString Own() const;
    TManagedParams* FParams = nullptr;
    PManagedParams* FParamsRef = nullptr;
};

// A request whose command lacks its field.
RTL_DECLARE_EXCEPTION(EvqRequestError, Exception);
// A table whose highest ID would make a key array larger than the limit.
RTL_DECLARE_EXCEPTION(EvqKeyArrayLimit, Exception);

// Key arrays: entry N describes the row of ID N; Hit = 1 marks the entries a
// row filled, the others keep empty texts and zeros. Two statements per
// table (the highest ID, then the rows); the caller's transaction and thread.
// Table and field names are plain names, quoted for the SQL engine; the
// where text is SQL of the program (values reach it as literals or numbers
// of the SQL builder, never pasted). Database errors propagate. A row whose
// ID has no entry (negative, or above the highest ID read because it came
// between the two statements) is skipped, never stored outside the array.
namespace vqClasses {

// The most entries a key array may have: a table whose highest ID is not
// below it is refused with EvqKeyArrayLimit. A setting of the process.
inline std::atomic<Integer> MaxKeyArraySize{10'000'000};

// Empties the array, then sizes it to the highest FieldName of the table (of
// the rows Where keeps) plus one; a NULL or negative highest ID gives one
// entry. False when the statement gave no row.
bool InitKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& FieldName,
                  TKeyArray& KeyArray, const TSQLText& Where = {});
// InitKeyArray over the whole table, then the rows Where keeps: Name from
// NameField and, when given, Code, Tag and Data from their fields. Empty
// names are fields not read.
void FillKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& IDField,
                  const std::string& NameField, TKeyArray& KeyArray, const std::string& CodeField = {},
                  const std::string& TagField = {}, const std::string& DataField = {}, const TSQLText& Where = {});
// The same with the where text formatted from WhereFormat and WhereArgs.
void FillKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& IDField,
                  const std::string& NameField, TKeyArray& KeyArray, const TSQLText& WhereFormat, TSQLArgs WhereArgs,
                  const std::string& CodeField = {}, const std::string& TagField = {},
                  const std::string& DataField = {});
// As InitKeyArray, but a highest ID of 0, NULL or below leaves it empty.
void InitDataKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& FieldName,
                      TDataKeyArray& DataKeyArray, const TSQLText& Where = {});
// InitDataKeyArray with Where, then its rows: Data from DataField and, when
// given, Tag (64-bit) and Value from theirs. Name is never filled.
void FillDataKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& IDField,
                      const std::string& DataField, TDataKeyArray& DataKeyArray, const std::string& TagField = {},
                      const std::string& ValueField = {}, const TSQLText& Where = {});

} // namespace vqClasses

// ============================================================================
// Registries and helpers
// ============================================================================

namespace vqClasses {

TMunClasses* MunClasses();
TCustomMunFormClasses* MunFormClasses();
// Lines "guid=class name".
TStringList* MunFormSupports();
TFingerPrintDevices* FingerPrintDevices();
// Whether the device list was made (finalisation frees it only then).
bool HasFingerPrintDevices();

void RegisterMuniments(TMunimentItemClass vClass);
void RegisterMuniments(const std::vector<TMunimentItemClass>& vClasses);
template <std::derived_from<TCustomMunimentItem> T> void RegisterMuniments() {
    RegisterMuniments(TMunimentItemClass::Of<T>());
}
void RegisterMunKind(Integer vID, const std::string& vName);

void RegisterMunFormSupports(const TCustomMunFormClass& vFormClass, const std::vector<std::string>& vGuids);
void RegisterMunFormSupports(const std::string& vFormClassName, const std::vector<std::string>& vGuids);
void RegisterMunFormSupports(const std::vector<std::string>& vFormClassNames, const std::vector<std::string>& vGuids);

// The translated name of finger 1 .. 10; "messages->msgFingerNone" otherwise.
std::string FingerName(Integer vFinger);

// The unit's finalisation: the device list, the kind classes, the page
// classes and the page pairs, in that order.
void Finalize();

} // namespace vqClasses
