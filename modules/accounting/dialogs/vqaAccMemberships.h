#pragma once

// An account's memberships (unit vqaAccMemberships): its current membership,
// its points spent, earned and their balance, and the history of its
// membership rows, newest first; side links change the membership, edit the
// points or edit the current history row, each under its privilege of the
// accounts card, and the dialog reloads after a change. Main thread only;
// read on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsEdit.h"

#include <memory>
#include <string>
#include <string_view>

class TprmCurrencyColumn;
class TprmDataColumn;
class TprmDateColumn;

class TvqaAccMembershipsForm : public TvqrForm {
public:
    TvqaAccMembershipsForm();
    ~TvqaAccMembershipsForm() override;
    std::string ClassName() const override { return "TvqaAccMembershipsForm"; }

    Integer FAcc = 0;
    // The account's point data and its history again.
    void Reload();
    // The current history row's id; 0 without a row.
    Int64 CurrentRow() const;
    // Each runs its dialog for FAcc (the row editor for the current row) when
    // the user holds its privilege, and reloads when the dialog wrote.
    void ChangeMembershipClick();
    void EditPointsClick();
    void EditRowClick();

    TvqaAccountsEdit AccEdit;
    TvqaMembershipsEdit MembershipsEdit;
    TprmEdit PntCreditEdit;
    TprmEdit PntDebitEdit;
    TprmEdit PntBalanceEdit;
    std::unique_ptr<TvqBrowseGrid> AcmpGridOwned;
    TvqBrowseGrid& AcmpGrid;
    TprmDataColumn* CodeCol = nullptr;
    TprmDataColumn* NameCol = nullptr;
    TprmDateColumn* CreateDateCol = nullptr;
    TprmCurrencyColumn* PointsCol = nullptr;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }
    void DoBuildLinks() override;
};

namespace vqaAccMemberships {

inline constexpr std::string_view Caption = "العضويات";
inline constexpr const char* DateFormat = "yyyy-mm-dd hh:nn:ss";

// False for account 0; else the dialog, modal; whether it closed with OK.
bool DoViewAccMemberships(Integer vAccount);

} // namespace vqaAccMemberships
