#pragma once

// The grids of the user-rights editor. Each row is one securable name (a
// seed, "<seed>.<privilege>", or a privilege group) with an Allow and a Deny
// mark; a row with neither has no explicit right. The grid edits the rights
// of one user (Grants) and writes every change into them at once.
//
// The grantor's rights (AdminGrants, in the rights screen the signed-in
// user's) bound what is offered: a name is listed, and written, only when the
// grantor is allowed it himself; an admin grantor is allowed everything. No
// grantor, nothing listed. The administration screens check again when they
// store the rights.
//
// The grids are read-only: nothing is typed into cells; a click toggles a
// mark, the context menu sets every row. Main thread only. The grids never
// own Grants or AdminGrants: the caller keeps both alive while they are shown.

#include "framework/engines/prmEngines.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"

#include <functional>
#include <string>
#include <vector>

class TSeedPermissionsGrid;

// Decides which seeds LoadPrivilege offers; the grid passes itself as Sender.
using TAcceptSeedProc = std::function<bool(TSeedPermissionsGrid* Sender, TSeedItem* vSeed)>;

class TCustomPermissionsGrid : public TprmBasicGrid {
public:
    enum TUpdateRule : int { urAllow, urDeny, urClear };

    TCustomPermissionsGrid();
    std::string ClassName() const override { return "TCustomPermissionsGrid"; }

    TGrants* Grants() const { return FGrants; }
    // Another object is kept and, when not null, shown through UpdateSecurity.
    void SetGrants(TGrants* Value);
    TGrants* AdminGrants() const { return FAdminGrants; }
    // Another object is kept and, when not null, the rows are made again
    // (DoLoadGrants) with the initial marks (Deny set): set Grants afterwards.
    void SetAdminGrants(TGrants* Value);

    // Allow set: gsAllow; both clear: gsNone; Deny alone or no such row: gsDeny.
    TGrantSecurity RowSecurity(Integer Row) const;
    TGrantSecurity ActiveSecurity() const { return RowSecurity(ActiveRow()); }
    // Every row set by the rule and written into Grants.
    void UpdateAllowDeny(TUpdateRule Rule);
    void AllowAllClick(TObject* /*Sender*/) { UpdateAllowDeny(urAllow); }
    void DenyAllClick(TObject* /*Sender*/) { UpdateAllowDeny(urDeny); }
    void ClearAllClick(TObject* /*Sender*/) { UpdateAllowDeny(urClear); }
    // Whether the grantor may grant the name: an AdminGrants that allows it.
    bool CanGrant(const std::string& vName) const;

    // "سماح الكل", "منع الكل", "مسح الكل", a separator, then the grid's own menu.
    void BuildGridMenu() override;

    TprmBooleanColumn* AllowCol = nullptr;
    TprmBooleanColumn* DeneyCol = nullptr;
    TprmStringColumn* NameCol = nullptr;
    TprmStringColumn* TitleCol = nullptr;

protected:
    // Shows every row's marks from Grants; empty in the base.
    virtual void UpdateSecurity() {}
    // Fills the rows that the grantor may grant; empty in the base.
    virtual void DoLoadGrants() {}

    void Created() override;
    void CreateColumns() override;
    void DoNormalClick(Integer Row, TprmRow* RowObject, Integer Col, TprmCustomColumn* Column, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;

    // The marks of the active row.
    void ShowSecurity(TGrantSecurity Security);
    // Appends a row (the next active one) with its name, title and marks.
    void AddRow(const std::string& vName, const std::string& vTitle, TGrantSecurity Security);
    // Appends the group heads of the list that the grantor may grant, marked Deny.
    void AddGroupHeads(const TCustomPrivileges& vPrivileges);
    // Each row's marks from Grants, by its name (the three grids' UpdateSecurity).
    void ShowGrants();
    // Grants' answer for the name; gsDeny without Grants.
    TGrantSecurity GrantsSecurity(const std::string& vName) const;
    // Clears the rows and starts the fill before row 0.
    void StartFill();

private:
    // Writes the row's security when the grantor may grant its name.
    void WriteRow(Integer Row);

    TGrants* FGrants = nullptr;
    TGrants* FAdminGrants = nullptr;
};

// The global privilege groups and the session's.
class TPrivilegesGrid : public TCustomPermissionsGrid {
public:
    std::string ClassName() const override { return "TPrivilegesGrid"; }
    // The group heads of the global list, then of the session's, that the
    // grantor may grant.
    void Load();

protected:
    void Created() override;
    void UpdateSecurity() override { ShowGrants(); }
    void DoLoadGrants() override { Load(); }
};

// One seed and its privileges, or one privilege across the seeds.
class TSeedPermissionsGrid : public TCustomPermissionsGrid {
public:
    std::string ClassName() const override { return "TSeedPermissionsGrid"; }
    // The rows of one seed of security level slUser; nothing for another.
    void LoadSeed(TSeedItem* vSeed);
    // Appends the rows of one seed without clearing: the seed (light sky blue),
    // then each "<seed>.<privilege>" of its list; only what the grantor may grant.
    void RegisterSeed(TSeedItem* vSeed);
    // One privilege across the seeds vAcceptProc accepts: the seed itself when
    // the privilege is its own, else "<seed>.<privilege>" when its list holds
    // it. The privilege is looked for in the global list, then in the
    // session's (as Load lists them); nothing before Grants is set or for a
    // privilege neither holds.
    void LoadPrivilege(const std::string& vPrivilege, const TSeedItems& vSeeds, const TAcceptSeedProc& vAcceptProc);
    void LoadPrivilege(const std::string& vPrivilege, const std::vector<TSeedItem*>& vSeeds,
                       const TAcceptSeedProc& vAcceptProc);

protected:
    void UpdateSecurity() override { ShowGrants(); }
};

// The groups of a privileges list the caller hands in.
class TUserPrivilegesGrid : public TCustomPermissionsGrid {
public:
    std::string ClassName() const override { return "TUserPrivilegesGrid"; }
    // The list's group heads that the grantor may grant; the list stays the caller's.
    void Load(const TCustomPrivileges* vPrivileges);

protected:
    void UpdateSecurity() override { ShowGrants(); }
};
