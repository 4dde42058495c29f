#pragma once

// The settlement of dues ("تسديد الذمم"): one main account settles the
// balances of many accounts at once. A document of table "AccPays" with its
// lines grid (TvqaPayItemsGrid), which writes the lines and the document's
// voucher in the save's transaction. A kind with a parent account lists
// that account's children on a new document; the status bar shows the
// kind's main account's available balance and balance.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"
#include "modules/accounting/grids/vqaGridsPayments.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace AccPays {

inline constexpr std::string_view Caption = "تسديد الذمم";
inline constexpr std::string_view MsgNoAccount = "الحساب غير محدد";
inline constexpr std::string_view MsgNoBranch = "الفرع غير محدد";

} // namespace AccPays

class TAccPaysForm : public TvqaMunimentForm {
    std::unique_ptr<TvqaPayItemsGrid> FAccPaysGrid;

public:
    TAccPaysForm();
    ~TAccPaysForm() override;
    std::string ClassName() const override { return "TAccPaysForm"; }

    TAccPayMuniment* AccPayMun();

    TvqeDBEdit NumberEdit;
    TvqeDBDateEdit DateEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaAccountsEdit AccEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBEdit EquEdit;
    TvqeDBEdit NoteEdit;
    TvqaPayItemsGrid& AccPaysGrid;
    TPanel StatusBar;

    // The status bar's two texts: the available balance and the balance
    // of the kind's main account.
    std::string StatusText(Integer vPanel) const;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoLoadID(Int64 vID) override;
    void DoMunimentChanged() override;
    bool DoUseJurID() override { return true; }
    void InitPostValidators() override;
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void DoBuildLinks(TprmDBState State) override;
    bool DoCheckHiddenItems() override { return false; }
    std::string AccountField() override { return "AccpAccount"; }

private:
    void UpdateStatus();
    std::string FStatus[2];
};
