#pragma once

// The currency exchange editor (unit EditCurExhange): one row of
// "CurExchanges" of an exchange kind (TCurExchangeMuniment), the value bought
// and the value sold each at its rate, kept equal in value while the user
// types, with the account, sub-account, branch, date, document, note and the
// exchange's descriptor values. On OK the exchange, its voucher and its
// descriptor values are written in one transaction of the session; a failure
// rolls all of it back and keeps the dialog open.
//
// The editor's rights are those of the screen that opened it ("SeedName"):
// "CexgAccount", "CexgSubAccount", "CexgBuyEqu", "CexgSaleEqu" enable their
// edits. Values and rates must be above 0 before anything is written. Main
// thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/records/vqaElements.h"
#include "modules/accounting/controls/vqaGridsDescriptors.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TCurExchangeMuniment;

namespace EditCurExhange {

inline constexpr std::string_view Caption = "تعديل صرف";
inline constexpr std::string_view MsgEmptyValue = "accounts->msgEmptyValue";
// Refusal of a value or rate of 0 or less.
inline constexpr std::string_view MsgNotPositive = "accounts->msgExchangeNotPositive";

// The exchange of that UID in the editor, "SeedName" = vSeedName; false, and
// no dialog, when no exchange has the UID.
bool DoEditCurExchange(const std::string& vUID, const std::string& vSeedName);
// The editor on the exchange of the parameters (a new one without
// "CexgUID"): false, and no dialog, without "CexgMuniment"; else whether it
// closed with OK, which wrote the exchange.
bool DoEditCurExchange(TManagedParams& vParams);

} // namespace EditCurExhange

class TEditCurExhangeForm : public TvqrForm {
    std::unique_ptr<TcexgDescriptorsGrid> FDescriptorsGrid;

public:
    TEditCurExhangeForm();
    ~TEditCurExhangeForm() override;
    std::string ClassName() const override { return "TEditCurExhangeForm"; }

    // The exchange of the parameters into the edits (see the unit's notes).
    void LoadData(const TManagedParams& vParams);
    // The exchange as edited, with its voucher and descriptor values, in one
    // transaction; its UID.
    std::string WriteData();
    // The direction's side as money text and the currency's name.
    void UpdateInfo();
    // Asks for the other currency of the exchange and takes it with its price.
    void ChangeCurClick();
    // The chosen currency vCur as the other side (what ChangeCurClick does
    // after asking): nothing for the side's own currency or an unknown one.
    void ChangeCur(Integer vCur);

    Integer Muniment() const { return FMun; }
    TCurExchangeMuniment* MunItem() const { return FMunItem; }
    const std::string& UID() const { return FUID; }
    Integer Direction() const { return FRec.Direction; }
    const TManagedParamsArray& CurArr() const { return FCurArr; }

    TprmNumberEdit BuyValueEdit;
    TprmNumberEdit BuyEquEdit;
    TvqaCurrenciesEdit BuyCurEdit;
    TprmNumberEdit SaleValueEdit;
    TprmNumberEdit SaleEquEdit;
    TvqaCurrenciesEdit SaleCurEdit;
    TvqaAccountsEdit AccEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqaBranchesEdit BranchEdit;
    TprmDateEdit DateEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TcexgDescriptorsGrid& DescriptorsGrid;
    TprmEdit LocalValueLbl;
    TButton ChangeCurBtn;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;
    bool CloseQuery() override;

private:
    void BuyChanged();
    void SaleChanged();
    void SetCurrency(TvqaCurrenciesEdit& vEdit, Integer vCur);
    // The currency's row of FCurArr; nullptr for an unknown id.
    TManagedParams* FindCur(Integer vCur);
    std::string CurName(Integer vCur);

    TManagedParamsArray FCurArr;
    Integer FMun = 0;
    TCurExchangeMuniment* FMunItem = nullptr;
    std::string FUID;
    TManagedParams FParams;
    TCurExchangesRec FRec;
};
