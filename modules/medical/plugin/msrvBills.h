#pragma once

// The medical service bill screen (unit msrvBills): the services' bill
// screen over viewMedBills, with the patient's service class, the organ and
// the treatment course, and the bill's taxes and voucher written by the
// medical bill writer (TmsrvData) in the save's one transaction.
//
// The tax rate is the active class's rate of the service's direction: the
// patient's class when he has one, else the service's; output tax for a
// direction of -1, input tax for 1, none for any other. The amounts follow
// the medical rules (medBillAmounts): the tax is taken on the sum after the
// discount, whether the sum was typed or came from a total formula. A new
// bill of a kind with a cash payment kind is paid in the same save, as the
// services' screen pays it. Main thread only.

#include "modules/medical/medBillAmounts.h"
#include "modules/medical/medDBCtrls.h"

#include "modules/services/srvBills.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "framework/objects/prmClassesEntities.h"

#include <memory>
#include <string>
#include <string_view>

class TmsrvData;

namespace msrvBills {

// The seed the medical bill kinds open, and the service class it lists.
inline constexpr std::string_view SeedName = "msrvBills";
inline constexpr Integer SrvClass = 150;
// The seed the "الخدمه" link opens on the bill's service.
inline constexpr std::string_view ServicesCardSeed = "medServicesCard";
// The field privileges of the form, after the document form's, in order.
inline constexpr const char* FieldPrivileges[] = {
    "SbilAccount",      "SbilService",  "SbilSrvAccount", "SbilBranch", "SbilDate", "SbilAccTax",
    "SbilQnt",          "SbilPrice",    "SbilPreTotal",   "SbilDiscountRate", "SbilDiscount", "SbilTaxRate",
    "SbilTax",          "SbilTotal",    "SbilNote",       "MdblOrgan",  "MdblTreatment", "srvDescriptorsGrid",
    "srvExpenseGrid"};

} // namespace msrvBills

class TmsrvBillsForm : public TsrvBillsForm {
public:
    TmsrvBillsForm();
    ~TmsrvBillsForm() override;
    std::string ClassName() const override { return "TmsrvBillsForm"; }

    // The patient's service class (0: none).
    Integer AccMtsClass() const { return FAccMtsClass; }
    // The payments of the bill's journal the notices links open.
    const TDataKeyArray& JurPayments() const { return FJurPayments; }
    TmsrvData& msrvData() { return *FmsrvData; }

    // The amounts worked out again after a change of vSender.
    void AmountsChange(TControl* vSender);
    // The service account, the discount rate, the active class and its tax
    // rate; for a new bill the descriptors and the expense split again.
    void UpdateTaxData();

    TMatClassesEdit MatClassesEdit;
    TmedTreatmentsEdit TreatmentsEdit;
    TmedOrgansEdit OrgansEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoLoadID(Int64 vID) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;

private:
    void AccountChanged();
    void ServiceChanged();
    void DescriptorChanged();
    void UpdateExpenseRows();
    // The medical amounts held by the edits.
    TmedBillAmounts Amounts() const;

    Integer FAccMtsClass = 0;
    std::unique_ptr<TmsrvData> FmsrvData;
    TDataKeyArray FJurPayments;
};
