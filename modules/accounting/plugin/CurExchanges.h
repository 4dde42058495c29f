#pragma once

// The currency exchange screens.
//
// TCurExchangeForm is the exchange desk of one exchange kind
// (TCurExchangeMuniment, parameter "Muniment"): the kind's exchanges, newest
// first, one link per currency to buy it or sell it against the kind's
// default currency, and the balances of the kind's account per currency.
//
// TVouCurExchangeForm is a voucher that moves an amount from one account and
// currency to another, through the view "viewVouCurExchange": the database
// posts its two lines (the from-value debited, the to-value credited, one
// base amount for both) and refuses a pair of different values. The form
// keeps the two rates and values consistent while the user types; a rate
// of exactly 1 marks the local currency and is never recomputed.
//
// Main thread only; every statement runs on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"
#include "modules/accounting/grids/vqaGridsExchanges.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmLabelControl.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TCurExchangeMuniment;

namespace CurExchanges {

inline constexpr std::string_view DeskCaption = "صرف العملات";
inline constexpr std::string_view VoucherSeedCaption = "سند صرف العملات";
inline constexpr std::string_view MsgNoDate = "التاريخ غير محدد";
inline constexpr std::string_view MsgNoAccount = "الحساب غير محدد";
inline constexpr std::string_view MsgNoCur = "العملة غير محددة";
inline constexpr std::string_view MsgNoEqu = "التحويل غير محدد";
inline constexpr std::string_view MsgNoValue = "القيمة غير محددة";
inline constexpr std::string_view MsgNoBranch = "الفرع غير محدد";
// The rights the desk lists for its seed beside the form's own.
inline constexpr const char* DeskPrivileges[] = {"CexgBranch", "CexgAccount", "CexgSubAccount", "CexgBuyEqu",
                                                 "CexgSaleEqu"};
// The field rights of the exchange voucher.
inline constexpr const char* VoucherPrivileges[] = {"VouDate", "VouDoc", "VouBranch", "VouSubAccount", "VouNote"};

// vValue to four decimals, halves to even.
double Round4(double vValue);

} // namespace CurExchanges

class TCurExchangeForm : public TvqrForm {
    std::unique_ptr<TvqaCurExchangesGrid> FCurExchangesGrid;

public:
    TCurExchangeForm();
    ~TCurExchangeForm() override;
    std::string ClassName() const override { return "TCurExchangeForm"; }

    Integer Muniment() const { return FMuniment; }
    TCurExchangeMuniment* MunItem();
    // The kind's default currency (else the base currency).
    Integer DefCurID();
    const TCurInfArray& CurArr() const { return FCurArr; }

    // A buy (positive tag) or sale (negative tag) link's new exchange.
    void CurClick(Int64 vTag);
    void NewClick();
    void EditClick();
    void DeleteClick();
    void RefreshClick();
    void CurExchangesClick();
    void ShowReport();
    void ViewVouchersClick();
    // The list again with the filter, then the balances.
    void Reload();
    // The kind account's balance per currency into the panel.
    void UpdateBalances();

    TvqaCurExchangesGrid& CurExchangesGrid;
    TprmLabelControl LabelControl;
    TprmEdit FilterEdit;

protected:
    void DoParamsChanged() override;
    void DoStartUp() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
    std::string SupportLangSource() override { return "accounts"; }

private:
    bool Allowed(const char* vRight);

    Integer FMuniment = 0;
    TCurInfArray FCurArr;
};

class TVouCurExchangeForm : public TvqaMunimentForm {
public:
    TVouCurExchangeForm();
    ~TVouCurExchangeForm() override;
    std::string ClassName() const override { return "TVouCurExchangeForm"; }

    TVouCurExchangeMuniment* VouCexMunItem();
    double FromLocal() const;
    double ToLocal() const;
    // The change handlers (the edits call them).
    void FromValueEditChange();
    void FromEquEditChange();
    void ToValueEditChange();
    void ToEquEditChange();
    TDateTime VouCreateDate() const { return FVouCreateDate; }

    // The captions over the two sides.
    TLabel FromLbl;
    TLabel ToLbl;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TvqaAccountsEdit FromAccEdit;
    TvqaCurrenciesEdit FromCurEdit;
    TvqeDBNumberEdit FromEquEdit;
    TvqeDBNumberEdit FromValueEdit;
    TvqaAccountsEdit ToAccEdit;
    TvqaCurrenciesEdit ToCurEdit;
    TvqeDBNumberEdit ToEquEdit;
    TvqeDBNumberEdit ToValueEdit;

protected:
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoLoadID(Int64 vID) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
    bool DoCheckHiddenItems() override { return false; }

private:
    // vValue into the edit as money, vRate as a rate.
    static void SetValue(TvqeDBNumberEdit& vEdit, double vValue);
    static void SetRate(TvqeDBNumberEdit& vEdit, double vRate);

    TDateTime FVouCreateDate;
};
