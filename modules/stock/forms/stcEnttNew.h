#pragma once

// The new-entitlement dialog ("جديد", unit stcEnttNew): an instalment plan
// made from a way of "EnttWays" for a document or on its own. The dialog
// shows the total, the down payment, the start date, currency, rate, the
// account fields and the dues the way gives (EnttDecode); a manual way lets
// the user change the dues, the first one taking up what the others leave.
// On OK the stock agent writes the plan and its dues.
//
// For a document the value, currency, rate and account fields are the
// document's and cannot be changed. A manual way is refused when its dues do
// not add up to the value or one of them is below 0.
//
// DoNewEntt reads the way, shows the dialog and answers true only when a plan
// was written. Main thread only.

#include "modules/stock/agent/stcClassesEntitlements.h"
#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGridsEntitlements.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace stcEnttNew {

inline constexpr std::string_view Caption = "جديد";
// The refusal of a manual way's due below 0.
inline constexpr std::string_view MsgNegativeDue = "stocks->msgNegativeDue";

} // namespace stcEnttNew

class TEnttNewForm : public TstcForm {
public:
    TEnttNewForm();
    ~TEnttNewForm() override;
    std::string ClassName() const override { return "TEnttNewForm"; }

    // The way and the prepared plan; set before the parameters are.
    void SetEntw(const TEnttWaysRec& vEntw) { FEntw = vEntw; }
    const TEnttWaysRec& Entw() const { return FEntw; }
    void SetData(const TEntitlementsRec& vData) { FData = vData; }
    const TEntitlementsRec& Data() const { return FData; }

    // The dues of the way for the date, the value and the down payment, in
    // place of the grid's rows.
    void UpdateEnti();
    // A value typed into the dues grid: the first row's value is the down
    // payment of the rest; any other row's change is taken up by the first
    // row, and when that would go below 0 the edited due gives way.
    void EntiCellChanged(TprmCustomColumn* vColumn, TprmGridCell* vCell);
    // The new plan's id from the stock agent; 0 when nothing was written.
    Int64 WriteData();

    // Named "_EntwLabel" on the form.
    TLabel EntwLabel;
    TprmDateEdit DateEdit;
    TprmEdit ValueEdit;
    TprmEdit FirstPayEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmEdit EquEdit;
    TprmEdit DocEdit;
    TvqaAccountsEdit AccEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqaAccDealersEdit DealerEdit;
    TprmEdit NoteEdit;
    TButton OKBtn;
    TButton CancelBtn;

private:
    std::unique_ptr<TEnttItemsGrid> FEntiGrid;

public:
    TEnttItemsGrid& EntiGrid;

protected:
    void DoParamsChanged() override;
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    TEnttWaysRec FEntw;
    TEntitlementsRec FData;
    bool FFilling = false;
};

// A plan of way vWay without a document.
bool DoNewEntt(Integer vWay);
// A plan of the prepared record's way: false, nothing shown, for a way that
// does not exist; false when the user cancels or nothing was written.
bool DoNewEntt(const TEntitlementsRec& vData);
