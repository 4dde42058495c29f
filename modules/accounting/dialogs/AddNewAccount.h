#pragma once

// The quick account dialog (unit AddNewAccount): what an accounts look-up's
// add-new opens for a name it does not know. It proposes the typed name, the
// last book and contact flag the user chose, and the account's descriptor
// values; OK creates the account under the book in one transaction of the
// session and puts it into the look-up that asked.
//
// The seed that opens it is internal, so any look-up may run it: the dialog
// itself asks for the accounts card and its insert right, and a user without
// them can only cancel. Without a look-up (the "EditControl" parameter names
// none) the dialog can only be cancelled too. Main thread only.

#include "modules/accounting/dialogs/vqaAddNewBase.h"
#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include <memory>
#include <string>
#include <string_view>

class TSeedItem;
class TSeedItems;

namespace AddNewAccount {

inline constexpr std::string_view Seed = "AddNewAccount";
inline constexpr std::string_view Caption = "تحديد الاسم";
inline constexpr std::string_view EmptyNameMsg = "يجب ادخال اسم";
inline constexpr std::string_view EmptyParentMsg = "يجب ادخال الدفتر";
inline constexpr std::string_view NoInsertRightMsg = "لا تملك صلاحية الاضافة";
// The user options the dialog remembers.
inline constexpr const char* LastAccParent = "LastAccParent";
inline constexpr const char* LastAccIsContact = "LastAccIsContact";

// Lists the internal modal seed that opens TAddNewAccountForm, once; the
// accounting plug-in's seeds call it. The seed already listed otherwise.
TSeedItem* RegisterSeed(TSeedItems* vItems);
// The look-up edit a seed's "EditControl" parameter names: the edit in its
// object slot, else the edit of that name (vqePickers::FindLookupEdit).
TprmLookupEdit* ParamLookupEdit(const std::shared_ptr<IMiscParams>& vParams);
// Whether the logged-in user holds vCard and "<vCard>.Insert" (an
// administrator holds both); false without a session.
bool MayInsert(const std::string& vCard);

} // namespace AddNewAccount

class TAddNewAccountForm : public TAddNewElementForm {
public:
    TAddNewAccountForm();
    ~TAddNewAccountForm() override;
    std::string ClassName() const override { return "TAddNewAccountForm"; }

    // Whether the user may add accounts here (the accounts card's insert right).
    bool CanInsert() const override;

    TprmEdit CodeEdit;
    TvqaAccountsEdit AccParentEdit;
    TvqaAccGroupsEdit AcgEdit;
    std::unique_ptr<TaccDescriptorsGrid> AccDescriptorsGridOwned;
    TaccDescriptorsGrid& AccDescriptorsGrid;
    TprmCheckBox IsContactChk;

protected:
    void DoParamsChanged() override;
    void DoInitInsertValidators() override;
    void SaveOptions() override;
    void InsertRecord() override;
};
