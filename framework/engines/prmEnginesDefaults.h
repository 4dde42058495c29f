#pragma once

// Remembered control values: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A form remembers the state of its controls (a checked box, grid columns,
// its own size) as a list of named values, its "defaults", and restores them
// when it opens again. Supports know how to read and write one kind of
// control into the list and are registered process-wide
// (prmEngines::RegisterDefaultSupports); a store class set by the application
// (prmEngines::DefaultsFilerClass) keeps the lists. Without a store nothing is
// kept. Main thread only.

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmVQL.h"
#include "platform/rtl/rtlFormat.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TControl;

// One remembered value.
class TprmDefaultItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TprmDefaultItem"; }
    static const TPropTable Table;

    const Variant& Data() const { return FData; }
    void SetData(const Variant& Value) { FData = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

private:
    Variant FData;
    std::string FName;
};

class TprmDefaultItems : public TVQLItems {
public:
    TprmDefaultItems() : TVQLItems(true) {}
    std::string ClassName() const override { return "TprmDefaultItems"; }

    TprmDefaultItem* Items(Integer Index) const { return static_cast<TprmDefaultItem*>(GetItem(Index)); }
    // Always appends: an earlier item of the same name stays and is found first.
    TprmDefaultItem* CreateDefault(const std::string& vName, const Variant& vData);
    // The first item of that name, case ignored; nullptr when none.
    TprmDefaultItem* Find(const std::string& vName) const;
    // The list's own object text.
    using TVQLItems::GetAsString;
    // The value as text; empty when there is no such item.
    std::string GetAsString(const std::string& vName) const;
    // That text as an integer, 0 when unreadable.
    Integer GetAsInteger(const std::string& vName) const;
    // That text as a Boolean by its first character, false by default.
    bool GetAsBoolean(const std::string& vName) const;
    std::string AsString(const std::string& vName) const { return GetAsString(vName); }
    Integer AsInteger(const std::string& vName) const { return GetAsInteger(vName); }
    bool AsBoolean(const std::string& vName) const { return GetAsBoolean(vName); }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

// The store of the lists, made for one operation and freed.
class TprmDefaultsFiler : public TprmObject {
public:
    std::string ClassName() const override { return "TprmDefaultsFiler"; }
    virtual void DeleteDefaults(const std::string& vName) = 0;
    // Fills vItems with the list kept under vName; leaves it empty when there is none.
    virtual void LoadDefaults(const std::string& vName, TprmDefaultItems& vItems) = 0;
    // Replaces the list kept under vName.
    virtual void SaveDefaults(const std::string& vName, TprmDefaultItems& vItems) = 0;
};
using TprmDefaultsFilerClass = std::function<std::unique_ptr<TprmDefaultsFiler>()>;

// The adapter between one control and a list. Names it writes and reads are
// prefixed with the control's class name and ".". A support class that also
// derives from IDefaultsSupport takes part in partial runs.
class TprmDefaultSupport : public TprmInterfacedObject {
public:
    TprmDefaultSupport(TControl* AComponent, TprmDefaultItems* vItems) : FComponent(AComponent), FItems(vItems) {}
    std::string ClassName() const override { return "TprmDefaultSupport"; }

    // Class-level: whether this support handles the control (a kind hides it
    // with its own test of the control's class).
    static bool Support(TControl* /*AComponent*/) { return false; }
    // Applies the values found in Items to the control; nothing here.
    virtual void ReadDefaults() {}
    // Writes the control's state into Items; nothing here.
    virtual void WriteDefaults() {}

    TControl* Component() const { return FComponent; }
    TprmDefaultItems* Items() const { return FItems; }
    // The control's class name, ".", vName.
    std::string DefName(const std::string& vName) const;
    TprmDefaultItem* FindDefault(const std::string& vName) const;
    bool IsExist(const std::string& vName) const { return FindDefault(vName) != nullptr; }
    // The value, or a null variant when there is none.
    Variant GetValues(const std::string& vName) const;
    Variant Values(const std::string& vName) const { return GetValues(vName); }
    void WriteDefault(const std::string& vName, const Variant& vData);
    // vName formatted with vArgs first ("%s.Checked").
    void WriteDefault(const std::string& vName, const std::vector<FormatArg>& vArgs, const Variant& vData);

private:
    TControl* FComponent;
    TprmDefaultItems* FItems;
};

// A registered support class.
struct TprmDefaultSupportClass {
    std::function<bool(TControl*)> Support;
    std::function<std::unique_ptr<TprmDefaultSupport>(TControl*, TprmDefaultItems*)> Create;
    // The class implements IDefaultsSupport.
    bool PartialRuns = false;

    template <std::derived_from<TprmDefaultSupport> T> static TprmDefaultSupportClass Of() {
        return {&T::Support,
                [](TControl* AComponent, TprmDefaultItems* vItems) -> std::unique_ptr<TprmDefaultSupport> {
                    return rtl::New<T>(AComponent, vItems);
                },
                std::is_base_of_v<IDefaultsSupport, T>};
    }
};

class TprmDefaultSupports : public TObject {
public:
    std::string ClassName() const override { return "TprmDefaultSupports"; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TprmDefaultSupportClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Add(TprmDefaultSupportClass vClass) { FItems.push_back(std::move(vClass)); }
    // The first registered class that supports the control; nullptr when none.
    const TprmDefaultSupportClass* FindSupport(TControl* vComponent) const;
    // Every registered class that supports the control acts, in registration
    // order; with vAll false only those that implement IDefaultsSupport.
    void ReadDefaults(TprmDefaultItems* vItems, TControl* vComponent, bool vAll) const;
    void WriteDefaults(TprmDefaultItems* vItems, TControl* vComponent, bool vAll) const;

private:
    void Run(TprmDefaultItems* vItems, TControl* vComponent, bool vAll, bool vRead) const;

    std::vector<TprmDefaultSupportClass> FItems;
};

namespace prmEngines {
TprmDefaultSupports* DefaultSupports();
// Appends each class, in order, to DefaultSupports.
void RegisterDefaultSupports(const std::vector<TprmDefaultSupportClass>& vClasses);
// The store class in use; empty until the application sets it.
TprmDefaultsFilerClass& DefaultsFilerClass();
// One store operation through a filer made from DefaultsFilerClass and freed
// again; false (and nothing done) while no store class is set.
bool LoadDefaults(const std::string& vName, TprmDefaultItems& vItems);
bool SaveDefaults(const std::string& vName, TprmDefaultItems& vItems);
bool DeleteDefaults(const std::string& vName);
} // namespace prmEngines
