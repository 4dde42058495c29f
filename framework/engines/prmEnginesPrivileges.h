#pragma once

// Privileges: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A privilege is a named right that can be granted, grouped under a parent
// right, with a display title. Modules register them in the process-wide list
// (prmEngines::Privileges); every seed lists the rights inside it.
//
// Grants record what one user may do: a table from right names to a decision.
// A right name is a seed's name (running the seed), a privilege's name (a
// right across seeds) or "<seed>.<privilege>" (a right inside one seed). What
// the table does not hold is denied, and so is every decision but gsAllow;
// only an admin is allowed everything.

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmVQL.h"

#include <unordered_map>

class TCustomPrivileges;
class TSeedItem;

class TPrivilege : public TprmObject {
public:
    // Use Create: a privilege always lives in a list.
    TPrivilege(std::string vName, std::string vGroup, std::string vTitle);
    ~TPrivilege() override;
    std::string ClassName() const override { return "TPrivilege"; }

    // A new privilege added to vPrivileges (which owns it); with a group it
    // also joins the members of vPrivileges.ForceName(vGroup).
    static TPrivilege* Create(TCustomPrivileges* vPrivileges, const std::string& vName, const std::string& vGroup = {},
                              const std::string& vTitle = {});
    // The same in the process-wide list.
    static TPrivilege* Create(const std::string& vName, const std::string& vGroup = {}, const std::string& vTitle = {});

    const std::string& Group() const { return FGroup; }
    // The members grouped under this privilege; not owned by this list.
    TCustomPrivileges* Items() const { return FItems.get(); }
    const std::string& Name() const { return FName; }
    // The title given, else GrantTitle(Name).
    std::string Title() const { return GetTitle(); }
    const std::string& OwnTitle() const { return FTitle; }
    // A top-level privilege (no group), which may have members.
    bool IsGroup() const { return FGroup.empty(); }
    // For each member in order a new privilege in vTo: its name and own title, no group.
    void CloneItems(TCustomPrivileges* vTo) const;

protected:
    virtual std::string GetTitle() const;

private:
    std::string FGroup;
    std::unique_ptr<TCustomPrivileges> FItems;
    std::string FName;
    std::string FTitle;
};

// A privilege made from user data: its title is its name, never translated.
class TUserPrivilege : public TPrivilege {
public:
    using TPrivilege::TPrivilege;
    std::string ClassName() const override { return "TUserPrivilege"; }

protected:
    std::string GetTitle() const override { return Name(); }
};

class TCustomPrivileges : public TprmObjectList<TPrivilege> {
public:
    explicit TCustomPrivileges(bool AOwnsObjects = true) : TprmObjectList<TPrivilege>(AOwnsObjects) {}
    std::string ClassName() const override { return "TCustomPrivileges"; }

    // For each name in order a new privilege with no group and no title.
    void CreateItems(const std::vector<std::string>& vItems);
    // The first privilege of exactly that name (letter case counts); nullptr when none.
    TPrivilege* Find(const std::string& vName) const;
    // Find, or a new top-level privilege of that name.
    TPrivilege* ForceName(const std::string& vName);
};

// The class of the process-wide list.
class TPrivileges : public TCustomPrivileges {
public:
    TPrivileges() = default;
    std::string ClassName() const override { return "TPrivileges"; }

    // A top-level privilege of that name unless the list holds one.
    void Add(const std::string& vName);
    // vName joins the members of ForceName(vGroup); a missing one is made in that group.
    void Join(const std::string& vGroup, const std::string& vName);
    using TCustomPrivileges::Add;
};

// A decision, stored as its ordinal 0, 1, 2.
enum TGrantSecurity : int { gsDeny, gsNone, gsAllow };
const TTypeInfo* RttiEnumTypeInfo(TGrantSecurity);

// One right and its decision.
class TGrantItem : public TprmObject {
public:
    TGrantItem() = default;
    TGrantItem(std::string vName, TGrantSecurity vSecurity) : FName(std::move(vName)) { SetSecurity(vSecurity); }
    std::string ClassName() const override { return "TGrantItem"; }
    static const TPropTable Table;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TGrantSecurity Security() const { return FSecurity; }
    // A value outside the enumeration (stored text is outside input) is gsDeny.
    void SetSecurity(TGrantSecurity Value);

private:
    std::string FName;
    TGrantSecurity FSecurity = gsNone;
};

// The items by their lower-cased names; owns nothing.
class TGrantsHashList {
public:
    TGrantsHashList() { FItems.reserve(512); }
    TGrantItem* Find(const std::string& vName) const;
    // The item's decision; gsDeny when there is none.
    TGrantSecurity Security(const std::string& vName) const;
    // The item replaces whatever had its name.
    void Add(TGrantItem* Item);
    // Nothing unless Item is the one held under its name.
    void Remove(const TGrantItem* Item);
    void Clear() { FItems.clear(); }

private:
    std::unordered_map<std::string, TGrantItem*> FItems;
};

// A user's grants, kept as text in the JSON form (JsonStr) or, in older rows,
// the object text form (SetStoredText reads either).
class TBaseGrants : public TVQLObjectList<TGrantItem> {
public:
    explicit TBaseGrants(bool AOwnsObjects = true) : TVQLObjectList<TGrantItem>(AOwnsObjects) {}
    ~TBaseGrants() override;
    std::string ClassName() const override { return "TBaseGrants"; }

    // The item of that name, letter case ignored; nullptr when none.
    TGrantItem* Find(const std::string& vName) const { return FHash.Find(vName); }
    // gsAllow for an admin; else the item's decision, gsDeny when there is none.
    TGrantSecurity Security(const std::string& vName) const { return GetSecurity(vName); }
    TGrantSecurity GetSecurity(const std::string& vName) const;
    // Sets the decision of the item of that name (letter case ignored), made
    // when missing (only a list that owns its items can make one), then DoChanged.
    void SetSecurity(const std::string& vName, TGrantSecurity Value);
    bool IsAdmin() const { return DoGetIsAdmin(); }
    // An admin, or the right is allowed.
    bool IsAllow(const std::string& vPrivilege) const;
    // An admin; else false when the privilege itself is held and not allowed;
    // else whether "<vSeedName>.<vPrivilege>" is allowed.
    bool IsAllow(const std::string& vSeedName, const std::string& vPrivilege) const;

    // Changes made between these two fire OnChanged once, at EndUpdate.
    void BeginUpdate() { FIsUpdating = true; }
    void EndUpdate();
    const TNotifyEvent& OnChanged() const { return FOnChanged; }
    void SetOnChanged(TNotifyEvent Value) { FOnChanged = std::move(Value); }

    // A new list of the same class holding, not owning, the items whose names
    // begin with vStart (letter case counts); empty for an admin.
    std::unique_ptr<TBaseGrants> Enum(const std::string& vStart) const;
    // The object text of Enum(vStart).
    std::string EnumText(const std::string& vStart) const;

    // A new array: one object per item ("Name" left out when empty,
    // "Security" 0 to 2), in list order, leaving out the denied rights inside
    // a seed (names with a full stop), which read the same when missing.
    std::unique_ptr<TJSONArray> AsJson() const;
    // The text of AsJson; empty for no items.
    std::string JsonStr() const;
    // Replaces the items by those of a JSON array (anything else leaves none);
    // a name given twice keeps its last decision.
    void SetJsonStr(const std::string& Value);
    // Stored grants: text beginning with "[" is the JSON form, any other the
    // object text form.
    void SetStoredText(const std::string& Value);

protected:
    virtual void DoChanged();
    virtual bool DoGetIsAdmin() const { return false; }
    // A new empty list of this class (the virtual constructor).
    virtual std::unique_ptr<TBaseGrants> NewInstance(bool AOwnsObjects) const {
        return rtl::New<TBaseGrants>(AOwnsObjects);
    }
    void DoClear() override { FHash.Clear(); }
    void Added(TGrantItem* Item) override { FHash.Add(Item); }
    void Removing(TGrantItem* Item) override { FHash.Remove(Item); }
    // The text reader makes grant items only.
    std::unique_ptr<TGrantItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    TGrantsHashList FHash;
    bool FIsUpdating = false;
    TNotifyEvent FOnChanged;
};

// Grants with the checks of seeds.
class TGrants : public TBaseGrants {
public:
    using TBaseGrants::TBaseGrants;
    std::string ClassName() const override { return "TGrants"; }

    using TBaseGrants::IsAllow;
    // Whether the seed may run, by its security level: slNone always,
    // slUser only when the seed's name and its privilege (when it names one)
    // are both allowed, slAdmin never; an admin always. No seed: false.
    bool IsAllow(const TSeedItem* vSeed) const;
    // An admin; else false when the privilege itself is held and not allowed;
    // true without a seed; else whether "<seed name>.<vPrivilege>" is allowed.
    bool IsAllow(const TSeedItem* vSeed, const std::string& vPrivilege) const;

protected:
    std::unique_ptr<TBaseGrants> NewInstance(bool AOwnsObjects) const override {
        return rtl::New<TGrants>(AOwnsObjects);
    }
};

namespace prmEngines {

TPrivileges* Privileges();

// The translation of "grants->" + vName; when there is none, vName itself,
// and the store (when there is one) is told of the id with vName as its text
// so that translators find it.
std::string GrantTitle(const std::string& vName);
// The same with the store to tell (nullptr: none).
std::string GrantTitle(const std::string& vName, TprmLangs* vStore);

} // namespace prmEngines
