#pragma once

// The rights editor: per user, which menu entries (seeds) and privileges he
// may use. Every grants object the editor showed is saved on close, in one
// transaction; when that fails the editor says why and stays open.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/grids/prmPermissionGrids.h"

#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UsersRules {

// Font colours of the menu's entries.
inline constexpr TColor NoRuleColor = TColor(0);          // black: slNone and submenus
inline constexpr TColor AdminSeedColor = TColor(128);     // maroon: slAdmin
inline constexpr TColor AllowedSeedColor = TColor(32768); // green: slUser allowed
inline constexpr TColor DeniedSeedColor = TColor(255);    // red: slUser not allowed

// Whether the editor offers the seed: not the main seed nor an internal one.
bool AcceptSeed(const TSeedItem* vSeed);
// The entry's colour for vSeed as vGrants (the edited user's) decide.
TColor SeedColor(const TSeedItem* vSeed, const TGrants* vGrants);

// What a grantor who is no administrator may change: every name he is not
// allowed himself keeps in vEdited what vStored (the user's stored rules)
// says, its rule restored or, when vStored has none, removed. Nothing for an
// administrator grantor.
void LimitToGrantor(TGrants& vEdited, const TGrants& vStored, const TGrants& vGrantor);
// Saves every grants object of vGrants (nullptr entries skipped) in one
// transaction of vSession, each limited to vGrantor against the rules
// stored now; then the process cache group "Privileges" is dropped. On a
// failure nothing is saved and the exception goes on.
void SaveGrants(TvqeSession& vSession, const std::vector<TvqeGrants*>& vGrants, const TGrants& vGrantor);

} // namespace UsersRules

// The editor's search edit: its key presses reach the form first.
class TUsersRulesFindEdit : public TprmEdit {
public:
    std::string ClassName() const override { return "TUsersRulesFindEdit"; }
    std::function<void(Word& Key)> OnKeyDown;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override {
        if (OnKeyDown) OnKeyDown(Key);
        if (Key != 0) TprmEdit::KeyDown(Key, Shift);
    }
};

class TUsersRulesForm : public TvqeForm {
    // The owners come first: the references below are bound to them.
    std::unique_ptr<TvqeUsersListBox> FUsersListBox;
    std::unique_ptr<TSeedPermissionsGrid> FPermissionsGrid;
    std::unique_ptr<TPrivilegesGrid> FPrivilegesGrid;

public:
    TUsersRulesForm();
    ~TUsersRulesForm() override;
    std::string ClassName() const override { return "TUsersRulesForm"; }

    // The user being edited; 0 for none.
    Integer ID() const { return FID; }
    // Nothing for 0 or the same id; else shows that user's rights.
    void SetID(Integer vID);
    // The grants of ID, made on first use; nullptr for 0.
    TvqeGrants* Grants();
    // The grants made so far, by user id (entries nullptr for users not shown).
    const std::vector<std::unique_ptr<TvqeGrants>>& AllGrants() const { return FGrants; }
    // Saves every grants object shown (UsersRules::SaveGrants with the
    // logged-in user's grants); true once saved. A failure propagates.
    void SaveRules();
    bool Saved() const { return FSaved; }
    // Saves the rules; on a failure says why and keeps the form open.
    bool CloseQuery() override;

    // The menu rebuilt from the seeds the editor offers, then its colours.
    void Reload();
    void UpdateMenuColors();
    // The entry of the seed's name on the toolbar; nullptr when none.
    TTBCustomItem* SeedEntry(const std::string& vSeedName);
    void OnSeedClick(TTBCustomItem* vItem);
    void PrivilegesGridRowChanged(Integer vRow);
    void FindEditChange();
    // Enter (13): the next user whose text holds the typed text.
    void FindEditKeyDown(Word& vKey);
    void UsersListBoxIndexChanged();

    TvqeUsersListBox& UsersListBox;
    TUsersRulesFindEdit FindEdit;
    TLabel UserLbl;
    TTBXToolbar Toolbar;
    TLabel SelectedRuleLbl;
    TLabel PermissionsLbl;
    TLabel PrivilegesLbl;
    TSeedPermissionsGrid& PermissionsGrid;
    TPrivilegesGrid& PrivilegesGrid;
    TprmCloseBtn CloseBtn;
    TButton CancelBtn;

protected:
    void DoParamsUpdated() override;

private:
    Integer FID = 0;
    std::vector<std::unique_ptr<TvqeGrants>> FGrants;
    bool FSaved = false;
};
