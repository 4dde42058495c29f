/*
 * Adds or edits a manual production cycle, one row of "ProdCycles", in a small modal form. A new
 * cycle starts with the caller's device and the present moment, while an existing one is filled by
 * LoadData, which also decides whether it may be edited at all. FPcycID carries that choice to
 * SaveData: 0 inserts, anything else updates. The period is shown in minutes but stored in
 * seconds, so loading divides by 60 and saving multiplies by it.
 */
#include "modules/store/plugin/PactEditCycle.h"

#include "modules/store/plugin/SelectPactQnt.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>

using prmLangs::_;

namespace {

// The period as a whole number of minutes; 0 for text that is none.
Integer WholeMinutes(const std::string& vText) {
    // Blank text and words both give 0, which the validators refuse along with negative numbers,
    // so one comparison covers them all.
    return rtl::StrToIntDef(rtl::Trim(vText), 0);
}

} // namespace

TPactEditCycleForm::TPactEditCycleForm() {
    vqeDialogControls::Frame(*this, "PactEditCycleForm", _("دورات الانتاج"), 340,
                             vqaPlace::FirstTop + vqaPlace::RowHeight * 5, true);
    vqaPlace::Labelled(DeviceEdit, this, "DeviceEdit", nullptr, "الجهاز", 0, 0);
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من التاريخ", 0, 1);
    vqaPlace::Labelled(FromTimeEdit, this, "FromTimeEdit", nullptr, "من الساعه", 0, 2);
    vqaPlace::Labelled(MPeriodEdit, this, "MPeriodEdit", nullptr, "المده (د)", 0, 3);
    vqaPlace::Labelled(CountEdit, this, "CountEdit", nullptr, "العدد", 0, 4);
    // The device comes from the caller or from the stored row; the user only sees it.
    DeviceEdit.SetReadOnly(true);
    DeviceEdit.SetColor(clBtnFace);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members and are destroyed before the base form, so they are detached from it
// first.
TPactEditCycleForm::~TPactEditCycleForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DeviceEdit, &FromDateEdit, &FromTimeEdit, &MPeriodEdit, &CountEdit});
}

// Returns false without a transaction, for id 0, for a row not found and for a cycle that is not
// manual. FPcycID is set only once those tests have passed.
bool TPactEditCycleForm::LoadData(Int64 vID) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr || vID == 0) return false;
    TManagedParams row = prmDB::LookupRowEx(*transaction, "ProdCycles", "PcycID", vID,
                                            {"PcycID", "PcycDevice", "PcycDate", "PcycCount", "PcycUpTime", "PcycIsManual"});
    if (row.Count() == 0 || !row.Force("PcycIsManual").AsBoolean()) return false;
    FPcycID = row.Force("PcycID").AsInt64();
    DeviceEdit.SetData(row.Force("PcycDevice").AsInt64());
    // The whole part is the day and the fraction the time: 45000.25 becomes day 45000 and 06:00.
    const double date = static_cast<double>(row.Force("PcycDate").AsDateTime());
    FromDateEdit.SetAsDate(TDateTime(std::floor(date)));
    FromTimeEdit.SetValue(TDateTime(date - std::floor(date)));
    CountEdit.SetText(std::to_string(row.Force("PcycCount").AsInteger()));
    // Minutes, with their decimals: 90 s reads 1.5.
    MPeriodEdit.SetText(rtl::CurrToStr(Currency::FromDouble(row.Force("PcycUpTime").AsCurrency().ToDouble() / 60)));
    return true;
}

void TPactEditCycleForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    // Cancel and the other close modes skip the checks, so an incomplete form can still be left.
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(DeviceEdit.Data() == 0, _("msgEmptyValue"), vkError, &DeviceEdit);
    TprmValidateItem::Create(std::floor(static_cast<double>(FromDateEdit.AsDate())) == 0, _("msgEmptyValue"), vkError,
                             &FromDateEdit);
    // A period of whole minutes above 0: a negative one would store negative seconds.
    TprmValidateItem::Create(WholeMinutes(MPeriodEdit.Text()) <= 0, _("msgEmptyValue"), vkError, &MPeriodEdit);
    TprmValidateItem::Create(WholeMinutes(CountEdit.Text()) <= 0, _("msgEmptyValue"), vkError, &CountEdit);
}

void TPactEditCycleForm::SaveData() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    // The insert marks the row as manual, which LoadData later requires before it allows editing.
    // The update leaves the mark alone, as only manual rows get that far.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        FPcycID == 0 ? "insert into \"ProdCycles\" (\"PcycDevice\", \"PcycUpTime\", \"PcycIsManual\", \"PcycCount\", "
                       "\"PcycDate\") values (?Device, ?UpTime, true, ?Count, ?Date)"
                     : "update \"ProdCycles\" set \"PcycDevice\" = ?Device, \"PcycUpTime\" = ?UpTime, \"PcycCount\" = "
                       "?Count, \"PcycDate\" = ?Date where \"PcycID\" = ?ID");
    if (DeviceEdit.Data() == 0)
        command->Param("Device")->Clear();
    else
        kvFields::WriteAsInt64(command->Param("Device"), DeviceEdit.Data());
    // Minutes to seconds: a period of 5 is stored as 300.
    kvFields::WriteAsCurrency(command->Param("UpTime"), SelectPactQnt::ReadQnt(MPeriodEdit.Text()) * Currency(60));
    kvFields::WriteAsInteger(command->Param("Count"), WholeMinutes(CountEdit.Text()));
    // The date is cut to its whole day before the time is added, so no fraction is counted twice:
    // 45000 and 12:00 give 45000.5.
    kvFields::WriteAsDateTime(command->Param("Date"), TDateTime(std::floor(static_cast<double>(FromDateEdit.AsDate())) +
                                                                 static_cast<double>(FromTimeEdit.Value())));
    // The insert has no ?ID parameter to fill.
    if (FPcycID != 0) kvFields::WriteAsInt64(command->Param("ID"), FPcycID);
    (void)command->Execute(false);
}

namespace PactEditCycle {

bool DoNewCycle(Integer vDevice) {
    // Refused before the form is created, so there is nothing to release.
    if (vDevice == 0) return false;
    auto* form = TprmForm::CreateModal<TPactEditCycleForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->DeviceEdit.SetData(vDevice);
    // The clock is read once for both boxes; two readings around midnight could pair one day with
    // the other day's time.
    const TDateTime now = rtl::Now();
    form->FromDateEdit.SetAsDate(TDateTime(std::floor(static_cast<double>(now))));
    form->FromTimeEdit.SetValue(TDateTime(static_cast<double>(now) - std::floor(static_cast<double>(now))));
    // Device and start are already filled in, so the period comes first in the tab order.
    form->MPeriodEdit.SetTabOrder(0);
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    return true;
}

bool DoEditCycle(Int64 vID) {
    auto* form = TprmForm::CreateModal<TPactEditCycleForm>();
    form->UpdateParams(prmClasses::MakeParams());
    if (!form->LoadData(vID)) {
        // This form is never shown, so it is released here by hand before leaving.
        Application()->ReleaseForm(form);
        return false;
    }
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    return true;
}

} // namespace PactEditCycle
