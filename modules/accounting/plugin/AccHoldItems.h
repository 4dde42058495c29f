#pragma once

// The release of held vouchers ("الغاء تعليق السندات"): the held voucher
// lines of an account (of one document kind, up to a date), of which the
// user ticks some and applies: the vouchers of the ticked lines are released
// once the warning is confirmed, and the list is read again. The account
// chosen last is kept per user (the user option "LastHIAccount").

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/grids/vqaGridsRepayments.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace AccHoldItems {

inline constexpr std::string_view SeedName = "AccHoldItems";
inline constexpr std::string_view Caption = "الغاء تعليق السندات";
inline constexpr std::string_view LastAccount = "LastHIAccount";
// The warning confirmed before anything is released.
inline constexpr std::string_view MsgCancelVouHold = "accounts->msgCancelVouHold";

} // namespace AccHoldItems

class TAccHoldItemsForm : public TvqrForm {
    std::unique_ptr<TvqaHoldItemsGrid> FAccHoldItemsGrid;

public:
    TAccHoldItemsForm();
    ~TAccHoldItemsForm() override;
    std::string ClassName() const override { return "TAccHoldItemsForm"; }

    // The held lines of the chosen account again; an empty list without one.
    void Reload();
    // After the warning, releases the vouchers of the ticked lines and reads
    // the list again; whether it was confirmed.
    bool ApplyBtnClick();

    TvqaAccountsEdit AccEdit;
    TvqeMunimentsEdit MunEdit;
    TprmDateEdit ToDateEdit;
    TvqaHoldItemsGrid& AccHoldItemsGrid;
    TButton ApplyBtn;
    TButton CloseBtn;
    TpmrStatusBar StatusBar;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    // The account is kept for the user.
    void DoClose(TCloseAction& Action) override;
};
