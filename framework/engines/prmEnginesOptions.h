#pragma once

// Options: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// An option is one named setting of the client kept as text: a caption, a
// hint, a default and the current value. Options belong to groups; groups
// form a tree by their parents' names and each decides where its values are
// kept (a file, the user's profile, the firm's settings). The process-wide
// manager (prmEngines::OptionManager) owns every option and every group.
// Code reads any setting by name: an unknown name reads from a fallback option
// that is empty and drops what is written to it. Main thread only.

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmVQL.h"

#include "platform/toolkit/tkControls.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWinControl;
class TprmOptionManager;
// Makes an option's editing control; empty for a kind without one.
using TOptionControlClass = std::function<std::unique_ptr<TWinControl>()>;
class TVQLOptionsItems;

class TprmCustomOption : public TprmObject {
public:
    TprmCustomOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption);
    // Keys[i] := Values[i], over the length of the shorter array.
    TprmCustomOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption,
                     const std::vector<std::string>& Keys, const std::vector<TValue>& Values);
    // A copy of vParams is kept (nullptr: none).
    TprmCustomOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption,
                     const std::shared_ptr<IMiscParams>& vParams);
    ~TprmCustomOption() override;
    std::string ClassName() const override { return "TprmCustomOption"; }

    // Makes an option of kind T and hands it to the process-wide manager,
    // which owns it from then on.
    template <std::derived_from<TprmCustomOption> T, typename... Args> static T* Create(Args&&... args);
    // The same with the manager named (what a manager's InitOptions uses).
    template <std::derived_from<TprmCustomOption> T, typename... Args>
    static T* CreateIn(TprmOptionManager* vManager, Args&&... args);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    const std::string& Group() const { return FGroup; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool Internal() const { return FInternal; }
    void SetInternal(bool Value) { FInternal = Value; }
    Integer MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value) { FMaxWidth = Value; }
    const std::string& Name() const { return FName; }
    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }
    const std::string& Default() const { return FDefault; }
    void SetDefault(const std::string& Value) { FDefault = Value; }
    const std::string& Value() const { return FValue; }
    // Stores the text and calls DoValueChanged, only when it differs from the
    // current value (case-sensitive).
    void SetValue(const std::string& Value);

    bool AsBoolean() const { return GetAsBoolean(); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    Integer AsInteger() const { return GetAsInteger(); }
    TObject* AsObject() const { return GetAsObject(); }
    std::string AsString() const { return GetAsString(); }

    // The editing control, made on first use (GetWinControl); nullptr for a
    // kind without a control class.
    TWinControl* WinControl() { return GetWinControl(); }
    // Makes the control when there is none: named after the option, the
    // option in its TagObject, the value loaded into it (a failure to load
    // leaves it as made).
    TWinControl* GetWinControl();
    bool ControlCreated() const { return FControl != nullptr; }
    // The control when it was made, else nullptr (never makes one).
    TWinControl* ControlIfCreated() const { return FControl.get(); }
    // Whether the control holds another text than the value.
    bool Changed() const { return IsChanged(); }
    // Takes the control's text when changed, then frees the control.
    void Save();
    // Frees the control; the value stays.
    void Cancel();

    // The "LabelWidth" parameter (90 when 0 or missing), scaled.
    Integer DefEditLabelWidth() const;
    // v scaled to the main form's resolution; as given without a main form.
    Integer ScaleValue(Integer v) const;
    // The "UseEncryption" parameter: the value is stored enciphered.
    virtual bool UseEncryption() const;

protected:
    virtual TOptionControlClass ControlClass() const { return {}; }
    virtual void DoSave();
    virtual bool GetAsBoolean() const;
    virtual Currency GetAsCurrency() const;
    virtual TDateTime GetAsDateTime() const;
    virtual Integer GetAsInteger() const;
    virtual TObject* GetAsObject() const { return nullptr; }
    virtual std::string GetAsString() const { return FValue; }
    virtual bool IsChanged() const;
    virtual void DoUpdateControlValue() {}
    virtual std::string GetControlValue() const { return {}; }
    // Value is the stored text, which the kind may change in place.
    virtual void DoValueChanged(std::string& /*Value*/) {}

    // The control made for the settings page; owned by the option.
    void SetControl(std::unique_ptr<TWinControl> Value);
    void FreeControl();

private:
    void Init(const std::shared_ptr<IMiscParams>& vParams);

    std::string FCaption;
    std::unique_ptr<TWinControl> FControl;
    std::string FGroup;
    std::string FHint;
    bool FInternal = false;
    Integer FMaxWidth = 0;
    std::string FName;
    std::shared_ptr<IMiscParams> FParams;
    std::string FDefault;
    std::string FValue;
};

// An option kind whose editing control is a T. Kinds override
// DoUpdateControlValue (value into control) and GetControlValue.
template <std::derived_from<TWinControl> T> class TprmCustomOptionEx : public TprmCustomOption {
public:
    using TprmCustomOption::TprmCustomOption;
    T* Control() { return static_cast<T*>(GetWinControl()); }

protected:
    TOptionControlClass ControlClass() const override {
        return [] { return std::unique_ptr<TWinControl>(std::make_unique<T>()); };
    }
};

// The manager's fallback for unknown names: it reads as empty text, false
// and 0, and whatever is written to it is dropped.
class TprmDefaultOption : public TprmCustomOption {
public:
    using TprmCustomOption::TprmCustomOption;
    std::string ClassName() const override { return "TprmDefaultOption"; }

protected:
    bool IsChanged() const override { return false; }
    void DoValueChanged(std::string& Value) override { Value.clear(); }
};

// An option with no caption and no control, kept like any other.
class TprmInternalOption : public TprmCustomOption {
public:
    TprmInternalOption(const std::string& vGroup, const std::string& vName, const std::string& vDefault);
    TprmInternalOption(const std::string& vGroup, const std::string& vName, const std::string& vDefault,
                       const std::vector<std::string>& Keys, const std::vector<TValue>& Values);
    std::string ClassName() const override { return "TprmInternalOption"; }
};

// A group of options. A descendant creates its options in InitGroup, reads
// its store in DoLoad and writes it in DoSaveItems. Made by Create<T>.
class TprmOptionsGroup : public TprmObject {
public:
    TprmOptionsGroup(const std::string& vName, const std::string& vCaption, const std::string& vParent);
    std::string ClassName() const override { return "TprmOptionsGroup"; }

    // Makes a group of kind T: InitGroup, RegisterGroup (the manager's Groups
    // take it), then Load when it is enabled.
    template <std::derived_from<TprmOptionsGroup> T, typename... Args> static T* Create(Args&&... args);

    const std::string& Caption() const { return FCaption; }
    const std::string& Name() const { return FName; }
    const std::string& Parent() const { return FParent; }
    bool Enabled() const { return GetEnabled(); }

    // Empties the options of this group (exact case), then DoLoad.
    void Load();
    // The whole subtree's options written by DoSaveItems.
    void Save();
    // Adds the options of this group and of every group below it (names
    // compared ignoring case) to vItems.
    void EnumOptions(TVQLOptionsItems& vItems) const;
    std::unique_ptr<TVQLOptionsItems> EnumOptions() const;

protected:
    virtual void DoLoad() {}
    virtual void DoSaveItems(TVQLOptionsItems& /*vItems*/) {}
    virtual bool GetEnabled() const { return true; }
    virtual void InitGroup() {}
    // Hands the group to the process-wide manager's Groups.
    virtual void RegisterGroup(std::unique_ptr<TprmOptionsGroup> Self);

private:
    std::string FCaption;
    std::string FName;
    std::string FParent;
};

class TprmOptionsGroups : public TkvObjectList<TprmOptionsGroup> {
public:
    TprmOptionsGroups() : TkvObjectList<TprmOptionsGroup>(true) {}
    std::string ClassName() const override { return "TprmOptionsGroups"; }
    // A plain TprmOptionsGroup, not loaded.
    TprmOptionsGroup* Add(const std::string& vName, const std::string& vCaption, const std::string& vParent);
    using TkvObjectList<TprmOptionsGroup>::Add;
    // The first group of that name, case ignored; nullptr when none.
    TprmOptionsGroup* Find(const std::string& vName) const;
};

class TprmOptionManager : public TkvObjectList<TprmCustomOption> {
public:
    TprmOptionManager();
    ~TprmOptionManager() override;
    std::string ClassName() const override { return "TprmOptionManager"; }
    void Created() override;

    TprmOptionsGroups& Groups() const { return *FGroups; }
    // The first option of that name, case ignored; else the fallback. Never nullptr.
    TprmCustomOption* GetOption(const std::string& vName) const;
    TprmCustomOption* Option(const std::string& vName) const { return GetOption(vName); }
    // An option of kind T with "Hint", "Default", "Internal" and "MaxWidth".
    template <std::derived_from<TprmCustomOption> T>
    T* RegisterOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption,
                      const std::string& vHint, const TValue& vDefault, bool vInternal, Integer vMaxWidth);
    // The texts of those options, in that order.
    std::vector<std::string> EnumOptions(const std::vector<std::string>& vNames) const;
    // Every item's value into the option of its name (deciphered for an
    // option that uses encryption); unknown names change nothing.
    void LoadFromItems(const TVQLOptionsItems& vItems);
    void LoadGroup(const std::string& vName);
    void Save(const std::string& vGroup);
    // Every option's Save, then the enabled groups, roots first, each followed
    // depth first by its enabled children; a disabled group's subtree is skipped.
    void Save();
    void Cancel();
    bool Changed() const;
    // The captions from the root down to the group, joined by " -> "; the name
    // itself for an unknown group.
    std::string Path(const std::string& vName) const;
    // Lays the controls of the group's options out in vParent: one row each
    // (see the source); nothing for an empty group name.
    void CreateControls(TWinControl* vParent, const std::string& vGroup);

protected:
    virtual void InitOptions() {}

private:
    void SaveTree(TprmOptionsGroup* vGroup);

    std::unique_ptr<TprmOptionsGroups> FGroups;
    std::unique_ptr<TprmDefaultOption> FDef;
};

// The stored form of a group: one item per option, in the object text.
class TVQLOptionsItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TVQLOptionsItem"; }
    static const TPropTable Table;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value) { FValue = Value; }

private:
    std::string FName;
    std::string FValue;
};

class TVQLOptionsItems : public TVQLItems {
public:
    TVQLOptionsItems() : TVQLItems(true) {}
    std::string ClassName() const override { return "TVQLOptionsItems"; }

    TVQLOptionsItem* Items(Integer Index) const { return static_cast<TVQLOptionsItem*>(GetItem(Index)); }
    // The first item of that name, case ignored; nullptr when none.
    TVQLOptionsItem* Find(const std::string& vName) const;
    // Sets the found item's value or appends an item.
    TVQLOptionsItem* RegisterOption(const std::string& AName, const std::string& AValue);
    // The option's text, enciphered when the option uses encryption.
    TVQLOptionsItem* RegisterOption(const TprmCustomOption& vOption);
    // The found item, or a new item with an empty value.
    TVQLOptionsItem* Options(const std::string& vName);
    std::string Values(const std::string& vName) { return Options(vName)->Value(); }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

namespace prmEngines {
TprmOptionManager* OptionManager();
} // namespace prmEngines

template <std::derived_from<TprmCustomOption> T, typename... Args>
T* TprmCustomOption::CreateIn(TprmOptionManager* vManager, Args&&... args) {
    std::unique_ptr<T> option = rtl::New<T>(std::forward<Args>(args)...);
    T* raw = option.get();
    vManager->Add(std::move(option));
    return raw;
}

template <std::derived_from<TprmCustomOption> T, typename... Args> T* TprmCustomOption::Create(Args&&... args) {
    return CreateIn<T>(prmEngines::OptionManager(), std::forward<Args>(args)...);
}

template <std::derived_from<TprmOptionsGroup> T, typename... Args> T* TprmOptionsGroup::Create(Args&&... args) {
    std::unique_ptr<T> group = rtl::New<T>(std::forward<Args>(args)...);
    T* raw = group.get();
    TprmOptionsGroup* base = raw;
    base->InitGroup();
    base->RegisterGroup(std::move(group));
    if (base->GetEnabled()) base->Load();
    return raw;
}

template <std::derived_from<TprmCustomOption> T>
T* TprmOptionManager::RegisterOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption,
                                     const std::string& vHint, const TValue& vDefault, bool vInternal,
                                     Integer vMaxWidth) {
    return TprmCustomOption::CreateIn<T>(
        this, vGroup, vName, vCaption, std::vector<std::string>{"Hint", "Default", "Internal", "MaxWidth"},
        std::vector<TValue>{TValue::From<std::string>(vHint), vDefault, TValue::From<bool>(vInternal),
                            TValue::From<Integer>(vMaxWidth)});
}
