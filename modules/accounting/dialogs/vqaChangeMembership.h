#pragma once

// The membership change dialog (unit vqaChangeMembership): an account moves
// to another membership with the points the move carries, or gets points
// added or removed within its membership. Points spent and points earned
// exclude each other; spending more than the account's point balance is
// refused and the dialog stays open. OK writes one new history row of
// "AccMemberships". The rights are the accounts card's: "PntDebitEdit" and
// "PntCreditEdit" open the two point edits. Main thread only.

#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"

#include <string>
#include <string_view>

namespace vqaChangeMembership {

inline constexpr std::string_view Caption = "تعديل عضويه";
// The seed whose privileges the membership dialogs use.
inline constexpr const char* CardSeed = "AccountsCard";
inline constexpr const char* InvalidPointsMsg = "accounts->msgInvalidPoints";

// Whether the logged-in user holds the accounts card's privilege vPrivilege.
bool IsAllow(const std::string& vPrivilege);
// False for account 0; else the dialog, modal; true when OK wrote the row.
bool DoChangeMembership(Integer vAccount);
// False at once for an account without a membership; else the dialog with
// the target fixed to the current membership; true when OK wrote the row.
bool DoEditMshpPoints(Integer vAccount);

} // namespace vqaChangeMembership

class TvqaChangeMembershipForm : public TvqrForm {
public:
    TvqaChangeMembershipForm();
    ~TvqaChangeMembershipForm() override;
    std::string ClassName() const override { return "TvqaChangeMembershipForm"; }

    // Whether the account is a group account.
    bool FAccIsBook = false;
    // The account's membership and points (AcmpAccount the account).
    TAccPointData FInfo;

    // FInfo into the account, membership and balance edits.
    void LoadInfo();
    // The target membership fixed to the current one (points only).
    void FixTarget();
    // The new history row; its id.
    Int64 SaveData();

    TvqaAccountsEdit AccEdit;
    TvqaMembershipsEdit MembershipsEdit;
    TprmEdit PointsEdit;
    TvqaMembershipsEdit ToMembershipsEdit;
    TprmNumberEdit PntCreditEdit;
    TprmNumberEdit PntDebitEdit;
    TprmEdit NoteEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    void TargetChanged();
    void PntDebitChanged();
    void PntCreditChanged();
};
