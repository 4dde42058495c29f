#pragma once

// Seeds and the seed list: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A seed is the entry through which a module offers one thing to the user: a
// command, a submenu, a language to switch to, a procedure to run. The
// process-wide list (prmEngines::SeedList) holds the seeds of every module
// and tells its listeners (ISeed) when seeds open, close, refresh and run.
// Any code runs a seed by name. Main thread only.

#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesPrivileges.h"

#include "platform/toolkit/tkForms.h"

#include <typeindex>

class TprmShortCutItems;

enum TSeedOption : int {
    doMain,
    doSubMenu,
    doAutoCheck,
    doSeparatorBefore,
    doSeparatorAfter,
    doStayOnClose,
    doInternal,
    doClone
};
const TTypeInfo* RttiEnumTypeInfo(TSeedOption);
using TSeedOptions = TSet<TSeedOption, 8>;

enum TSecurityLevel : int { slNone, slUser, slAdmin };
const TTypeInfo* RttiEnumTypeInfo(TSecurityLevel);

// The toolkit's 16-bit shortcut code (also declared by the shortcut list).
using TShortCut = uint16_t;

// The record that describes a seed.
struct TSeedInfo {
    // The seed's key; look-ups ignore case and take the first match.
    std::string Name;
    std::string Caption;
    TSeedOptions Options;
    // The Name of the submenu seed it shows under; empty at the top level.
    std::string Parent;
    std::string Hint;
    // A privilege of the process-wide list grouping the seed's rights.
    std::string Privilege;
    TShortCut DefShortCut = 0;
    TShortCut ShortCut = 0;
    // Active only while its list's level is at least this.
    Integer AccessLevel = 0;
    Int64 Tag = 0;
    std::string TagName;
    TSecurityLevel SecurityLevel = slNone;
    // Chain names separated by "," or ";".
    std::string Chains;
    std::string IconName;
    std::string ModuleName;
};

enum TSeedsAction : int { saOpen, saClose, saRefresh, saExecute };

// A listener of the process-wide seed list.
class ISeed {
public:
    static constexpr std::string_view IID = "{6F1F8E4A-3A0B-4C52-9E2B-5E2B3C9A7D10}";
    virtual ~ISeed() = default;
    virtual void DoSeedsAction(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool& vResult) = 0;
};

class TSeedItem;
class TSeedItems;

// The main window as the other forms see it: they tell it when they show,
// hide and change their caption.
class IprmMainForm {
public:
    static constexpr std::string_view IID = "{3E9A51C7-0B2D-4F6E-A8C4-7D15E2B96F03}";
    virtual void FormAdd(TCustomForm* Form) = 0;
    virtual void FormRemove(TCustomForm* Form) = 0;
    virtual void FormChanged(TCustomForm* Form) = 0;

protected:
    ~IprmMainForm() = default;
};

using TSeedEnableFunction = std::function<bool()>;
using TExecuteProc = std::function<void(TSeedItem* Seed, const std::shared_ptr<IMiscParams>& Params)>;

class TSeedItem : public TprmObject {
public:
    TSeedItem(std::string vName, TSeedEnableFunction vEnableFunction = nullptr);
    ~TSeedItem() override;
    std::string ClassName() const override { return "TSeedItem"; }

    // Makes a seed of kind T and adds it to vItems at once. An owning list
    // owns it; a list that does not own its seeds (a list that gathers them
    // for another) only lists it, and the caller hands it to an owner.
    template <std::derived_from<TSeedItem> T, typename... Args> static T* Create(TSeedItems* vItems, Args&&... args);

    // Runs the seed with a copy of vParams (nullptr: an empty bag); see the source.
    bool Execute(const std::shared_ptr<IMiscParams>& vParams = nullptr);
    // Execute(nullptr): what menu items call.
    virtual void OnClick(TObject* Sender);
    // A new seed of the same kind and name in vItems, copied from this one.
    TSeedItem* CreateNew(TSeedItems* vItems) const;
    // Copies the whole record; kinds also copy their own fields.
    virtual void Assign(const TSeedItem& Source);

    const TSeedInfo& Info() const { return FInfo; }
    const std::string& Name() const { return FInfo.Name; }
    std::string Caption() const { return GetCaption(); }
    void SetCaption(const std::string& Value) { FInfo.Caption = Value; }
    const TSeedOptions& Options() const { return FInfo.Options; }
    void SetOptions(const TSeedOptions& Value) { FInfo.Options = Value; }
    const std::string& Parent() const { return FInfo.Parent; }
    void SetParent(const std::string& Value) { FInfo.Parent = Value; }
    const std::string& Hint() const { return FInfo.Hint; }
    void SetHint(const std::string& Value) { FInfo.Hint = Value; }
    const std::string& Privilege() const { return FInfo.Privilege; }
    void SetPrivilege(const std::string& Value) { FInfo.Privilege = Value; }
    TShortCut DefShortCut() const { return FInfo.DefShortCut; }
    void SetDefShortCut(TShortCut Value) { FInfo.DefShortCut = Value; }
    TShortCut ShortCut() const { return FInfo.ShortCut; }
    void SetShortCut(TShortCut Value) { FInfo.ShortCut = Value; }
    Integer AccessLevel() const { return FInfo.AccessLevel; }
    void SetAccessLevel(Integer Value) { FInfo.AccessLevel = Value; }
    Int64 Tag() const { return FInfo.Tag; }
    void SetTag(Int64 Value) { FInfo.Tag = Value; }
    const std::string& TagName() const { return FInfo.TagName; }
    void SetTagName(const std::string& Value) { FInfo.TagName = Value; }
    TSecurityLevel SecurityLevel() const { return FInfo.SecurityLevel; }
    void SetSecurityLevel(TSecurityLevel Value) { FInfo.SecurityLevel = Value; }
    const std::string& Chains() const { return FInfo.Chains; }
    void SetChains(const std::string& Value) { FInfo.Chains = Value; }
    const std::string& ModuleName() const { return FInfo.ModuleName; }
    void SetModuleName(const std::string& Value) { FInfo.ModuleName = Value; }
    // IconName when set, else DoGetIconName (the Name).
    std::string IconName() const { return GetIconName(); }
    void SetIconName(const std::string& Value) { FInfo.IconName = Value; }
    TSeedItem* WithImage(const std::string& vImageName) {
        SetIconName(vImageName);
        return this;
    }
    std::string FallbackIconName() const { return DoGetFallbackIconName(); }
    // The icon's position among the application's icons (the fallback name's
    // when the icon name has none); -1 for none. Looked up once, then kept.
    Integer GetIconIndex();

    bool Active() const { return GetActive(); }
    bool IsEnabled() const { return !FEnableFunction || FEnableFunction(); }
    bool SubMenu() const { return FInfo.Options.Contains(doSubMenu); }
    // 0x1FFFFFFF: no colour of its own.
    Integer Color() const { return DoGetColor(); }
    // The list that holds the seed (the one it was last added to).
    TSeedItems* Seeds() const { return FSeeds; }

    // The caption's first two characters; after a leading "ال" the next two.
    std::string KeyTip() const;
    // The captions of the ancestors from the top down, joined by " -> ".
    std::string Path() const;
    // A new list, the caller's: copies of the members of the privilege named
    // Privilege in the process-wide list, then what DoEnumPrivileges adds.
    std::unique_ptr<TCustomPrivileges> EnumPrivilege();
    // EnumPrivilege made once and kept.
    TCustomPrivileges* PrivilegeList();

    // True when the main window's painting is held while the seed runs.
    virtual bool NeedLockPaint() const { return false; }

protected:
    virtual void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) = 0;
    virtual std::string GetCaption() const { return FInfo.Caption; }
    virtual std::string GetIconName() const { return FInfo.IconName.empty() ? DoGetIconName() : FInfo.IconName; }
    virtual std::string DoGetIconName() const { return FInfo.Name; }
    virtual std::string DoGetFallbackIconName() const { return {}; }
    virtual void DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& /*vParams*/) {}
    virtual bool GetActive() const;
    virtual Integer DoGetColor() const { return 0x1FFFFFFF; }
    virtual void DoEnumPrivileges(TSeedItem* /*vSeed*/, TCustomPrivileges* /*vItems*/) {}
    // A seed of the same kind and name, not yet listed.
    virtual std::unique_ptr<TSeedItem> NewInstance() const = 0;

    // The run itself with the seed's bag, then the listeners are told.
    void Run(const std::shared_ptr<IMiscParams>& vParams, bool& vResult);

private:
    friend class TSeedItems;

    TSeedEnableFunction FEnableFunction;
    TSeedInfo FInfo;
    // -2 until GetIconIndex looked it up.
    Integer FImageIndex = -2;
    std::unique_ptr<TCustomPrivileges> FPrivilegeList;
    TSeedItems* FSeeds = nullptr;
};

// Runs its Action with the seed and the bag, when one is set.
class TProcSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    TProcSeed(std::string vName, TExecuteProc vAction) : TSeedItem(std::move(vName)), FAction(std::move(vAction)) {}
    std::string ClassName() const override { return "TProcSeed"; }
    const TExecuteProc& Action() const { return FAction; }
    void SetAction(TExecuteProc Value) { FAction = std::move(Value); }
    void Assign(const TSeedItem& Source) override;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TProcSeed>(Name()); }

private:
    TExecuteProc FAction;
};

// A submenu: its options always hold doSubMenu; running it does nothing.
class TSubMenuSeed : public TSeedItem {
public:
    explicit TSubMenuSeed(std::string vName) : TSeedItem(std::move(vName)) { SetOptions({doSubMenu}); }
    TSubMenuSeed(std::string vName, const std::string& vCaption, const std::string& vParent, TSeedOptions vOptions);
    std::string ClassName() const override { return "TSubMenuSeed"; }
    TSubMenuSeed* WithGroup(const std::string& vGroupName) {
        Group = vGroupName;
        return this;
    }
    void Assign(const TSeedItem& Source) override;

    std::string Group;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>&, bool&) override {}
    std::string DoGetFallbackIconName() const override { return "SubMenu"; }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TSubMenuSeed>(Name()); }
};

// A menu item with a check mark: its options always hold doAutoCheck, also
// after Assign from another kind of seed; running it does nothing.
class TAutoCheckSeed : public TSeedItem {
public:
    explicit TAutoCheckSeed(std::string vName) : TSeedItem(std::move(vName)) { SetOptions({doAutoCheck}); }
    TAutoCheckSeed(std::string vName, const std::string& vCaption, const std::string& vParent, TSeedOptions vOptions);
    std::string ClassName() const override { return "TAutoCheckSeed"; }
    void Assign(const TSeedItem& Source) override;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>&, bool&) override {}
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TAutoCheckSeed>(Name()); }
};

// Makes its language the current one. Stays active while its list is closed.
class TLangSeed : public TSeedItem {
public:
    // A seed for the language of that id in the translation store;
    // EprmException "Can not find language iD: <id>" when there is none.
    TLangSeed(Cardinal vID, const std::string& vParent);
    // A seed that takes language and fields from Assign.
    explicit TLangSeed(std::string vName) : TSeedItem(std::move(vName)) {}
    std::string ClassName() const override { return "TLangSeed"; }
    Cardinal LangID() const { return FLangID; }
    void Assign(const TSeedItem& Source) override;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TLangSeed>(Name()); }

private:
    Cardinal FLangID = 0;
};

// The toolkit's form class of a form seed: it makes a new form, and a form
// is of the class when its dynamic type is exactly that class.
struct TFormClass {
    std::type_index Type = typeid(void);
    std::function<std::unique_ptr<TCustomForm>()> Make;

    explicit operator bool() const { return bool(Make); }
    bool IsClassOf(const TCustomForm& Form) const { return Make && std::type_index(typeid(Form)) == Type; }
    template <std::derived_from<TCustomForm> T> static TFormClass Of() {
        return {typeid(T), [] { return std::unique_ptr<TCustomForm>(std::make_unique<T>()); }};
    }
};

// Opens a form of FormClass (see the source): a doMain seed makes the
// application's main form; a single-instance seed brings an open form of the
// class to the front instead of making another; a modal one answers whether
// the form closed with OK, Yes or Yes to all. The application owns the forms.
class TFormSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    TFormSeed(std::string vName, TFormClass vFormClass)
        : TSeedItem(std::move(vName)), FFormClass(std::move(vFormClass)) {}
    std::string ClassName() const override { return "TFormSeed"; }

    const TFormClass& FormClass() const { return FFormClass; }
    void SetFormClass(TFormClass Value) { FFormClass = std::move(Value); }
    bool IsModal() const { return FIsModal; }
    void SetIsModal(bool Value) { FIsModal = Value; }
    bool IsSingle() const { return FIsSingle; }
    void SetIsSingle(bool Value) { FIsSingle = Value; }
    void Assign(const TSeedItem& Source) override;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    // Whether an open form of the class may be reused for this run.
    virtual bool DoAcceptSingleForm(TCustomForm* /*vForm*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
        return true;
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TFormSeed>(Name()); }

private:
    TCustomForm* FindSingleForm(const std::shared_ptr<IMiscParams>& vParams);

    TFormClass FFormClass;
    bool FIsModal = false;
    bool FIsSingle = false;
};

// Closes the application's main window; with Shift held down it ends the
// application's loop at once.
class TCloseSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    std::string ClassName() const override { return "TCloseSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TCloseSeed>(Name()); }
};

// A list of seeds, owning them unless made with false.
class TSeedItems : public TkvObjectList<TSeedItem> {
public:
    explicit TSeedItems(bool AOwnsObjects = true) : TkvObjectList<TSeedItem>(AOwnsObjects) {}
    std::string ClassName() const override { return "TSeedItems"; }

    Integer AccessLevel() const { return FAccessLevel; }
    void SetAccessLevel(Integer vValue) { FAccessLevel = vValue; }
    bool Closed() const { return FClosed; }

    // The first seed whose Name equals vName ignoring case; nullptr for "" or none.
    TSeedItem* Find(const std::string& vName) const;
    // False when no seed has that name.
    bool Execute(const std::string& vName, const std::shared_ptr<IMiscParams>& vParams = nullptr);
    bool Execute(const std::string& vName, const std::vector<std::string>& vKeys, const std::vector<TValue>& vValues);
    // False, running nothing, when vID is 0; else runs it with "ID" = vID.
    bool Execute(const std::string& vName, Int64 vID);
    template <std::integral I> bool Execute(const std::string& vName, I vID) { return Execute(vName, Int64{vID}); }
    // Lists a new seed: an owning list owns it; a list that does not own its
    // seeds only lists it, and the caller hands it to an owner.
    TSeedItem* AddNew(std::unique_ptr<TSeedItem> Seed);
    // Runs the first seed whose options hold doMain; nothing when none has.
    void ExecuteMainSeed(const std::shared_ptr<IMiscParams>& vParams = nullptr);
    // Closed := false, without telling anyone.
    void Open() { FClosed = false; }
    // Closes the list unless a listener answers false; the answer.
    bool Close();
    // Tells the listeners the list's state again.
    virtual void Reload();
    // For each shortcut of the user's list whose seed is found, the seed's shortcut.
    void ApplyShortCuts(const TprmShortCutItems& vShortCuts);
    // The shared popup menu: a separator, then one item per seed of the
    // chain; true when a seed was added.
    bool BuildChainMenu(const std::string& vChain, const TNotifyEvent& vOnClick);

protected:
    void Added(TSeedItem* Item) override;
    void Removing(TSeedItem* Item) override;

private:
    Integer FAccessLevel = 0;
    bool FClosed = true;
};

// The process-wide seed list with its listeners.
class TSeedListItems : public TSeedItems {
public:
    TSeedListItems() = default;
    // The listeners go first, then the seeds.
    ~TSeedListItems() override;
    std::string ClassName() const override { return "TSeedListItems"; }

    // Appends the listener and tells it saRefresh at once.
    void AddNotify(const std::shared_ptr<ISeed>& AObject);
    // Nothing when it is not listed.
    void RemoveNotify(const ISeed* AObject);
    Integer NotifyCount() const { return static_cast<Integer>(FNotifyObjects.size()); }
    // Tells the listeners from the last added to the first, each with one
    // copy of vParams; stops when one sets vResult to false.
    void DoNotify(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool& vResult);

private:
    std::vector<std::shared_ptr<ISeed>> FNotifyObjects;
};

// Gathers seeds without owning them.
class TSeedsList : public TkvObjectList<TSeedItem> {
public:
    TSeedsList() : TkvObjectList<TSeedItem>(false) {}
    std::string ClassName() const override { return "TSeedsList"; }
};

template <std::derived_from<TSeedItem> T, typename... Args> T* TSeedItem::Create(TSeedItems* vItems, Args&&... args) {
    return static_cast<T*>(vItems->AddNew(rtl::New<T>(std::forward<Args>(args)...)));
}

namespace prmEngines {

TSeedListItems* SeedList();
// A TLangSeed under vParent for every active language of the translation
// store, in the store's order.
void RegisterLangSeeds(TSeedItems* vItems, const std::string& vParent);

} // namespace prmEngines
