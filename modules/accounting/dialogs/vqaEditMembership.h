#pragma once

// The history row editor of an account's memberships (unit
// vqaEditMembership): one "AccMemberships" row's membership, points spent,
// points earned and note, written back to the same row on OK. The row must
// belong to the account the caller names; another account's row is refused
// (and logged), so that a stale or forged row id never edits someone
// else's history. Points spent and earned exclude each other. Main thread
// only.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/records/vqaElements.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"

#include <string>
#include <string_view>

namespace vqaEditMembership {

inline constexpr std::string_view Caption = "العضويات";

// The row vID of vAccount's history in the dialog, modal; true when OK wrote
// it back. A row of another account (or none) answers false at once and
// logs "Error Account[<vAccount>]".
bool DoEditMembership(Int64 vID, Integer vAccount);

// Row vRow of the membership dialogs (this one and the change dialog): a
// labelled edit under the rows before it, in tab order, so that both dialogs
// keep one look.
template <class TEdit>
void PlaceRow(TEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vRow) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(100);
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(8, 8 + 32 * vRow, 420, 24);
    vEdit.SetTabOrder(vRow);
}

} // namespace vqaEditMembership

class TvqaEditMembershipForm : public TvqrForm {
public:
    TvqaEditMembershipForm();
    ~TvqaEditMembershipForm() override;
    std::string ClassName() const override { return "TvqaEditMembershipForm"; }

    Integer FAcc = 0;
    TAccMembershipsRec FInfo;

    // FInfo into the edits.
    void LoadInfo();
    // FInfo with the edited membership, points and note, written to its row;
    // the row's id.
    Int64 SaveData();

    TvqaAccountsEdit AccEdit;
    TvqaMembershipsEdit MembershipsEdit;
    TprmNumberEdit PntDebitEdit;
    TprmNumberEdit PntCreditEdit;
    TprmEdit NoteEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }

private:
    void PntDebitChanged();
    void PntCreditChanged();
};
