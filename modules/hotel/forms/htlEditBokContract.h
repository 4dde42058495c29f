#pragma once

// The contract editor (unit htlEditBokContract, "العقد"): the header of a
// price contract with an account (its account under the hotel options'
// business book, currency, days and note) and its prices, one line for
// every room class with every booking class (TBkcntItemsGrid), kept as the
// contract's grid document. OK writes the row with one insert or update;
// its code, session and creation date are the database's. Main thread only.

#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/controls/htlGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/params/pmpClassesParams.h"

#include <memory>
#include <string>
#include <string_view>

namespace htlEditBokContract {

inline constexpr std::string_view Caption = "العقد";

// The editor on contract vUID; true when OK saved it.
bool DoEditBokContract(const std::string& vUID);
// The editor on a new contract filled from vParams (a copy's account,
// currency, dates and note; its UID cleared, no prices); true when saved.
bool DoNewBokContract(TManagedParams vParams);

} // namespace htlEditBokContract

class ThtlEditBokContractForm : public ThtlForm {
    std::unique_ptr<TBkcntItemsGrid> FItemsGrid;

public:
    ThtlEditBokContractForm();
    ~ThtlEditBokContractForm() override;
    std::string ClassName() const override { return "ThtlEditBokContractForm"; }

    void Load(const std::string& vUID);
    void Load(const TManagedParams& vParams);
    // The row inserted or updated; true when the database answered its UID.
    bool Save();

    TvqeDBEdit CodeEdit;
    TvqaAccountsEdit AccEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBDateEdit FromDateEdit;
    TvqeDBDateEdit ToDateEdit;
    TLabel NoteLabel;
    TprmMemo NoteEdit;
    TBkcntItemsGrid& BkcntItemsGrid;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }

private:
    TManagedParams FBkcnt;
};
