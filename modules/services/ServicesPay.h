#pragma once

// The service payments screen (unit ServicesPay): settles service bills in
// bulk. The user picks an account (none: every account), a date range and
// the payment and receipt kinds; the pay grid lists the unsettled service
// bills with the kind each takes, the user enters what to pay on each, and
// "تخزين الدفعات" writes them all as one payment group of the
// service-payment kind (the parameter "Muniment") on the payment date. A
// stored group is shown again, read only, through "عرض مجموعة" until
// "الغاء عرض مجموعة" goes back to the open bills.
//
// Any change of the account, the range, the payment date or a kind lists the
// open bills again. Main thread only; every statement runs on the session's
// transaction.

#include "modules/services/srvDBCtrls.h"
#include "modules/services/srvGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/designers/pmrStatusBar.h"

#include <memory>
#include <string>
#include <string_view>

class TSrvPayMuniment;
class TToolLink;

namespace ServicesPay {

// The seed the service-payment kinds open (their browser GUID).
inline constexpr std::string_view SeedName = "SrvPays";
inline constexpr std::string_view Caption = "تسديد الخدمات";
// The document kinds whose payment groups "عرض مجموعة" offers: service
// bills and medical service bills.
inline constexpr const char* GroupsGuids[] = {"srvBill", "msrvBill"};
// The refusal of a screen opened without a service-payment kind.
inline constexpr std::string_view MsgNoPayKind = "services->msgNoPayKind";

} // namespace ServicesPay

class TServicesPayForm : public TsrvForm {
    std::unique_ptr<TsrvPayBillsGrid> FPayBillsGrid;

public:
    TServicesPayForm();
    ~TServicesPayForm() override;
    std::string ClassName() const override { return "TServicesPayForm"; }

    // The service-payment kind (the parameter "Muniment") and its item;
    // nullptr when the kind is no service-payment kind.
    Integer Muniment() const { return FMuniment; }
    TSrvPayMuniment* MunItem() const { return FMunItem; }

    // The open bills again for the filters; nothing while the form starts
    // or a group is shown.
    void Reload();
    // "Account", "FromDate", "ToDate", "PayMun", "ReceiptMun", in that
    // order; no branch.
    std::shared_ptr<IMiscParams> SrvPayParams();
    // The group shown (its GUID); empty for none.
    const std::string& PayGroup() const { return FPayGroup; }
    // Shows group vGuid read only, or the open bills again for an empty
    // text; nothing when it is the one shown.
    void SetPayGroup(const std::string& vGuid);
    // The payment-group chooser; a confirmed group is shown at its date.
    void SelectPayGroupClick();
    // Back to the open bills, dated today.
    void CancelPayGroupClick();
    // The checks, the confirmation, then one payment group written and the
    // open bills read again; whether anything was written. Refused while a
    // group is shown or without a service-payment kind.
    bool WritePaymentsClick();

    // The side links of the last build; nullptr before one.
    TToolLink* WriteLink() const { return FWriteLink; }
    TToolLink* SelectGroupLink() const { return FSelectGroupLink; }
    TToolLink* CancelGroupLink() const { return FCancelGroupLink; }

    TprmLabel FilterLbl;
    TpmrStatusBar StatusBar;
    TsrvPayBillsGrid& srvPayBillsGrid;
    TvqeDBDateEdit DateEdit;
    TvqaAccountsEdit AccEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TvqaPayMunimentsEdit PayMunimentEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;

protected:
    void DoParamsChanged() override;
    void DoStartUp() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;

private:
    void ServerDate();
    void ShowRows();

    std::string FPayGroup;
    Integer FMuniment = 0;
    TSrvPayMuniment* FMunItem = nullptr;
    TToolLink* FWriteLink = nullptr;
    TToolLink* FSelectGroupLink = nullptr;
    TToolLink* FCancelGroupLink = nullptr;
};
