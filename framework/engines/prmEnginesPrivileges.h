#pragma once

// Privileges: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A privilege is a named right that can be granted, grouped under a parent
// right, with a display title. Modules register them in the process-wide list
// (prmEngines::Privileges); every seed lists the rights inside it.

#include "framework/engines/prmEnginesCore.h"

class TCustomPrivileges;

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

namespace prmEngines {

TPrivileges* Privileges();

// The translation of "grants->" + vName; when there is none, vName itself,
// and the store (when there is one) is told of the id with vName as its text
// so that translators find it.
std::string GrantTitle(const std::string& vName);
// The same with the store to tell (nullptr: none).
std::string GrantTitle(const std::string& vName, TprmLangs* vStore);

} // namespace prmEngines
