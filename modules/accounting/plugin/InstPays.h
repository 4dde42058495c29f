#pragma once

// The installment payments screen ("تسديد الاقساط"), the target seed
// "InstPays" of the installment-payment kinds: it lists the open
// installments of an account in a due-date range, or a stored payment
// group, and writes the chosen payments as payment documents of the kind's
// pay and receipt kinds, all in one group (TvqaInstPayItemsGrid).
//
// The side links: "تخزين الدفعات" writes the payments (offered only while
// no group is shown), "عرض مجموعة" shows a stored group of installment
// payments, "الغاء عرض مجموعة" goes back to the open installments.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"

#include <memory>
#include <string>
#include <string_view>

class TInstPayMuniment;

namespace InstPays {

inline constexpr std::string_view SeedName = "InstPays";
inline constexpr std::string_view Caption = "تسديد الاقساط";
// The document-kind GUID whose payment groups "عرض مجموعة" offers.
inline constexpr std::string_view GroupsGuid = "Installments";

} // namespace InstPays

class TInstPaysForm : public TvqrForm {
    std::unique_ptr<TvqaInstPayItemsGrid> FInstPayGrid;

public:
    TInstPaysForm();
    ~TInstPaysForm() override;
    std::string ClassName() const override { return "TInstPaysForm"; }

    // The installment-payment kind (the parameter "Muniment") and its item.
    Integer Muniment() const { return FMuniment; }
    TInstPayMuniment* MunItem() const { return FMunItem; }

    // The open installments again for the account, the range and the kinds.
    void Reload();
    // The group shown (its GUID text); empty for none.
    const std::string& PayGroup() const { return FPayGroup; }
    // Shows group vGuid, or the open installments again for an empty text;
    // nothing when it is the one shown.
    void SetPayGroup(const std::string& vGuid);
    // The payment-group chooser; a confirmed group is shown at its date.
    void ShowGroupClick();
    // Back to the open installments, dated today.
    void StopGroupClick();
    // The checks, the confirmation, then the payments written and the list
    // read again; whether anything was written. Refused while a group is
    // shown.
    bool WritePayments();

    // The side links of the last build; nullptr before one.
    TToolLink* WriteLink() const { return FWriteLink; }
    TToolLink* ShowGroupLink() const { return FShowGroupLink; }
    TToolLink* StopGroupLink() const { return FStopGroupLink; }

    TvqaInstPayItemsGrid& InstPayGrid;
    TprmDateEdit DateEdit;
    TvqaAccountsEdit AccEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TvqaPayMunimentsEdit PayMunimentEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
    void DoBuildLinks() override;

private:
    void ServerDate();

    Integer FMuniment = 0;
    TInstPayMuniment* FMunItem = nullptr;
    std::string FPayGroup;
    TToolLink* FWriteLink = nullptr;
    TToolLink* FShowGroupLink = nullptr;
    TToolLink* FStopGroupLink = nullptr;
};
