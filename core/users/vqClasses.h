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
#include "framework/reports/pmrForms.h"

#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkGraphics.h"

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
