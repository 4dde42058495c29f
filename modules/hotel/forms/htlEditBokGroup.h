#pragma once

// The group editor (unit htlEditBokGroup, "المجموعه"): the header of a group
// booking (its document kind, guest, account under the hotel options'
// business book, currency, days and note) and its room lines
// (TBkgItemsGrid, priced for the account and currency as they change), kept
// as the group's grid document with the number of rooms beside it. A group
// opens for change while it is new or temporary (state 1); any other opens
// read-only with OK disabled. OK writes the row with one insert (state 1)
// or update. Main thread only.

#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/controls/htlGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/params/pmpClassesParams.h"

#include <memory>
#include <string>
#include <string_view>

namespace htlEditBokGroup {

inline constexpr std::string_view Caption = "المجموعه";

// The editor on group vUID; true when OK saved it.
bool DoEditBokGroup(const std::string& vUID);
// The editor on a new group of vParams' "BkgMuniment"; true when saved.
bool DoNewBokGroup(TManagedParams vParams);

} // namespace htlEditBokGroup

class ThtlEditBokGroupForm : public ThtlForm {
    std::unique_ptr<TBkgItemsGrid> FItemsGrid;

public:
    ThtlEditBokGroupForm();
    ~ThtlEditBokGroupForm() override;
    std::string ClassName() const override { return "ThtlEditBokGroupForm"; }

    void Load(const std::string& vUID);
    void Load(const TManagedParams& vParams);
    // Whether the group may be changed: new or temporary.
    bool Editable() const;
    // The row inserted or updated; true when the database answered its UID.
    bool Save();

    TvqeDBEdit CodeEdit;
    TvqeDBEdit MunimentsEdit;
    ThtlGuestsEdit GuestsEdit;
    TvqaAccountsEdit AccEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBDateEdit FromDateEdit;
    TvqeDBDateEdit ToDateEdit;
    TLabel NoteLabel;
    TprmMemo NoteEdit;
    TBkgItemsGrid& BkgItemsGrid;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }

private:
    mutable TManagedParams FBkg;
};
