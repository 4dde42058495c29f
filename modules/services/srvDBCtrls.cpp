/*
 * Narrows the services look-ups and kind selectors by adding SQL conditions to those of their base
 * classes, fills the direction box, and describes the report filters. A static object at the end
 * registers the services edit and the three filters, so no explicit call is needed.
 */
#include "modules/services/srvDBCtrls.h"

#include "modules/services/srvClasses.h"

#include "core/screens/vqeDscEdits.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

// ============================================================================
// Look-ups and boxes
// ============================================================================

TServicesEdit::TServicesEdit() {
    SetTableName("Services");
}

void TServicesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    // The class condition is left out while ReadingData holds, and for -1, which stands for every
    // class.
    if (ReadingData() || FSrvClass == -1) return;
    // A service without a class is of class 0.
    vGather.FilterCustom(TSQLText::Trusted("coalesce(%s, 0) = " + std::to_string(FSrvClass)),
                         {vGather.DBName(TSQLName("SrvClass"))});
}

void TSrvTypeBox::SetForceType(bool Value) {
    if (FForceType == Value) return;
    FForceType = Value;
    RebuildItems();
}

void TSrvTypeBox::SetShowNone(bool Value) {
    // An unchanged value returns early, so the items are rebuilt only when the list would differ.
    if (FShowNone == Value) return;
    FShowNone = Value;
    RebuildItems();
}

// The numbers are the stored directions. TsrvData tests for exactly 1 and -1 when posting and
// refuses 0 for a bill with amounts, so they must stay in step with it.
void TSrvTypeBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    if (FShowNone) Items()->Add(prmLangs::_("غير محدد"), "srvTypeNone", 0);
    Items()->Add(prmLangs::_("ايراد"), "srvTypeIncome", 1);
    Items()->Add(prmLangs::_("مصروف"), "srvTypeExpense", -1);
}

void TsrvPayBillsMunimentsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeMunimentsEdit::DoGatherSQL(vGather);
    vGather.FilterCustom("%s = 'SrvPay'", {vGather.DBName(TSQLName("MunGuid"))});
}

void TServicesMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // A kind without this option yields null, which "is true" turns into a plain false, so it is
    // not listed.
    vGather.FilterCustom("cast(\"MunData\"->'Options'->>'MnoIsService' as boolean) is true");
}

// ============================================================================
// Report filters
// ============================================================================

void TsrvSbilDscFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TvqeCustomDscFilter::DoInitSQLFilterData(Data);
    Data.FilterID = srvDBCtrls::SbilDscFilterID;
    Data.FilterName = srvClasses::DscGuidSrvBills;
}

// Adds the services' descriptors to those the base class lists, so bills can also be filtered by
// properties of their service.
void TsrvSbilDscFilter::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeCustomDscFilter::DoEnumDscGuids(Guids);
    Guids.emplace_back(srvClasses::DscGuidServices);
}

std::unique_ptr<TvqeCustomDscFilter> TsrvSbilDscFilter::NewItem() const {
    return rtl::New<TsrvSbilDscFilter>();
}

void TsrvSbilDocFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomTextFilter::DoInitSQLFilterData(Data);
    Data.Name = "SbilDoc";
    Data.FilterID = srvDBCtrls::SbilDocFilterID;
    Data.EditClass = "TprmEdit";
}

void TsrvSbilNoteFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomTextFilter::DoInitSQLFilterData(Data);
    Data.Name = "SbilNote";
    Data.FilterID = srvDBCtrls::SbilNoteFilterID;
    Data.EditClass = "TprmEdit";
}

namespace {

// The constructor does the registration during static initialization; the object holds no data and
// is not used afterwards.
struct TsrvDBCtrlsRegistrar {
    TsrvDBCtrlsRegistrar() {
        vqeDscEdits::RegisterEditClass<TServicesEdit>("TServicesEdit");
        prmSQL::RegisterSQLFilters<TsrvSbilDscFilter, TsrvSbilDocFilter, TsrvSbilNoteFilter>();
    }
} srvDBCtrlsRegistrar;

} // namespace
