// The order form: binding to "Orders", amounts, refusals, validators, the
// save hooks, privileges and the reminders queued after a save.

#include "modules/orders/forms/ordDBForms.h"

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/records/ordClassesParams.h"
#include "modules/orders/controls/ordGridsBase.h"

#include "modules/agenda/agnClasses.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/grids/stcGridsBase.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmMoneyRate.h"
#include "framework/objects/prmUtils.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkControls.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr Word cVkF6 = 117;

TSQLName Plain(const char* vName) {
    return TSQLName(vName);
}

// Whether vGather writes vField already (a screen's control bound to it).
bool Gathers(const TSQLGather& vGather, const char* vField) {
    for (const TSQLFieldInfo& field : vGather.Fields)
        if (rtl::SameText(field.Name.str(), vField)) return true;
    return false;
}

TWinControl* FindNamed(const TWinControl& vParent, const std::string& vName) {
    for (int i = 0; i < vParent.ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(vParent.Controls(i));
        if (child == nullptr) continue;
        if (rtl::SameText(child->Name(), vName)) return child;
        if (TWinControl* found = FindNamed(*child, vName)) return found;
    }
    return nullptr;
}

// The phone numbers of one account (its "Phone" descriptor values).
constexpr const char* cOrdReminderPhonesSQL =
    "select \"ElmID\" \"AccID\", \"ElmName\" \"AccName\", \"DscdValue\" \"SmsNumber\" from \"Elements\" "
    "inner join \"viewDscData\" on \"DscdGuid\" = 'Elements' and \"DscdID\" = \"ElmID\" "
    "and \"DscdDscSubTypeName\" = 'Phone' where \"ElmID\" = ?Account order by \"DscdValue\"";

// A date day first in the session's date system, with the user's separator.
std::string ReminderDate(TDateTime vDate) {
    Word year = 0, month = 0, day = 0;
    UniDates::udtDecodeDate(vDate, year, month, day);
    const std::string& separator = rtl::FormatSettings().DateSeparator;
    return rtl::Format("%.2d%s%.2d%s%.4d", {Integer(day), separator, Integer(month), separator, Integer(year)});
}

} // namespace

// ============================================================================
// The unit's functions
// ============================================================================

namespace ordDBForms {

void EnumOrderPrivileges(TCustomPrivileges& vPrivileges, TkvcSQLTransaction* vTransaction) {
    for (const char* name : OrderPrivileges)
        TPrivilege::Create(&vPrivileges, name);
    if (vTransaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> prices =
        vTransaction->CreateCommand("select \"SelmName\" from \"Prices\" order by \"SelmID\"");
    for (bool more = prices->Execute(true); more && !prices->Done(); more = prices->Next()) {
        const std::string name = kvFields::ReadAsString(prices->Fields()->Items(0));
        vPrivileges.Add(rtl::New<TUserPrivilege>(name, std::string(), std::string()));
    }
    std::unique_ptr<TkvcSQLCommand> ways =
        vTransaction->CreateCommand("select \"EntwID\", \"EntwName\" from \"EnttWays\" order by \"EntwID\"");
    for (bool more = ways->Execute(true); more && !ways->Done(); more = ways->Next())
        TPrivilege::Create(&vPrivileges,
                           "EnttWays." + std::to_string(kvFields::ReadAsInteger(ways->Fields()->Items(0))),
                           std::string(), kvFields::ReadAsString(ways->Fields()->Items(1)));
}

Integer TaxPeriodOf(TDateTime vDate, Integer vMonths) {
    return stcDBForms::TaxPeriodOf(vDate, vMonths);
}

bool InsideTaxPeriod(TDateTime vOrderDate, TDateTime vServerDate, Integer vMonths) {
    return vMonths == 0 || TaxPeriodOf(vOrderDate, vMonths) == TaxPeriodOf(vServerDate, vMonths);
}

bool DiscountOverLimit(Currency vDiscount, Currency vLinesTotal, Currency vRatePercent) {
    if (vLinesTotal == Currency()) return vDiscount != Currency();
    // discount / total x 100 > rate, in the Currency's raw units (scale
    // 10000 each): discount x 100 x 10000 > rate x total, exactly.
    const __int128 discount = std::llabs(vDiscount.Raw());
    const __int128 total = std::llabs(vLinesTotal.Raw());
    return discount * 100 * Currency::Scale > __int128(vRatePercent.Raw()) * total;
}

bool MunIsVouOrder(const TCustomOrderMuniment* vKind) {
    if (vKind == nullptr) return false;
    static constexpr const char* cVoucherKinds[] = {
        "ordBuyRequest", "ordBuyDeliver", "ordBuyRepeal",    "ordSaleRequest",        "ordSaleDeliver", "ordRetSale",
        "ordSaleBack",   "ordSaleRepeal", "ordTransDeliver", "ordTransDeliverRepeal", "ordTransReceipt"};
    const std::string guid = vKind->MunData().Guid;
    for (const char* each : cVoucherKinds)
        if (rtl::SameText(guid, each)) return true;
    return false;
}

std::vector<TOrdReminder> OrderReminders(TkvcSQLTransaction& vTransaction, const TOrdersRec& vOrder,
                                         const TCustomOrderMuniment& vKind, const std::string& vKindName,
                                         const std::string& vBody, TDateTime vNow) {
    std::vector<TOrdReminder> reminders;
    const Integer days = vKind.RemindSMSDays();
    if (vBody.empty() || days <= 0 || vOrder.Account == 0) return reminders;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(cOrdReminderPhonesSQL);
    kvFields::WriteAsInteger(command->Param("Account"), vOrder.Account);
    const double deliverDay = double(rtl::DateOf(vOrder.DeliverDate));
    const double timeOfDay = double(rtl::TimeOf(vNow));
    const Integer lastDay = vKind.RemindSMSEveryDay() ? 1 : days;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Integer contact = kvFields::ReadAsInteger(command->Fields()->FieldByName("AccID"));
        const std::string account = kvFields::ReadAsString(command->Fields()->FieldByName("AccName"));
        const std::string number = kvFields::ReadAsString(command->Fields()->FieldByName("SmsNumber"));
        for (Integer k = days; k >= lastDay; --k) {
            TprmEntities entities;
            entities.Add("%RefID%", std::to_string(vOrder.ID));
            entities.Add("%MunName%", vKindName);
            entities.Add("%Date%", ReminderDate(vOrder.DeliverDate));
            entities.Add("%AltDate%", UniDates::udtISOCorrespondStr(vOrder.DeliverDate, '-', 'T', false));
            entities.Add("%Account%", account);
            entities.Add("%Number%", number);
            entities.Add("%DaysRemain%", std::to_string(k));
            reminders.push_back(TOrdReminder{contact, number, entities.RenderText(vBody, erwDecode),
                                             TDateTime(deliverDay - k + timeOfDay)});
        }
    }
    return reminders;
}

void ProcessRemindSMS(TvqeSession& vSession, const TCustomOrderMuniment& vKind, Integer vKindID, Int64 vID) {
    TagnAgent* agenda = agnAgent();
    TordAgent* orders = ordClasses::ordAgent();
    TkvcSQLTransaction* transaction = vSession.Transaction();
    if (agenda == nullptr || orders == nullptr || transaction == nullptr || vID == 0) return;
    if (vKind.RemindSMSTemplate() == 0 || vKind.RemindSMSDays() == 0) return;
    const std::string body = agenda->LookupHTMLTemplateBody(vKind.RemindSMSTemplate());
    if (body.empty()) return;
    const TOrdersRec order = orders->LookupOrderInfo(vID);
    agenda->DeleteRefSMS(vKindID, vID);
    for (const TOrdReminder& reminder : OrderReminders(*transaction, order, vKind, vKind.Name(), body, rtl::Now()))
        (void)agenda->SendSMS(reminder.Contact, reminder.Number, reminder.Text, true, vKindID, vID, 0,
                              reminder.SendDate);
}

TFormDialogs& Dialogs() {
    static TFormDialogs dialogs;
    return dialogs;
}

} // namespace ordDBForms

// ============================================================================
// TCustomOrdersForm
// ============================================================================

TCustomOrdersForm::TCustomOrdersForm() {
    FJournalField = "OrdJournal";
    FSessionField = "OrdSession";
    FMunimentField = "OrdMuniment";
    FOrdCreateDate = rtl::Now();
}

void TCustomOrdersForm::SetItemsGrid(TstcBaseGrid* vGrid) {
    FItemsGrid = vGrid;
    PrepareItemsGrid(vGrid);
}

TCustomOrderMuniment* TCustomOrdersForm::GetOrdMunItem() {
    return dynamic_cast<TCustomOrderMuniment*>(GetMunItem());
}

TWinControl* TCustomOrdersForm::NamedControl(const std::string& vName) {
    return FindNamed(*this, vName);
}

// ---------------------------------------------------------------- amounts

Currency TCustomOrdersForm::LinesTotal() {
    return FItemsGrid != nullptr && FItemsGrid->TotalCol != nullptr ? FItemsGrid->TotalCol->Total() : Currency();
}

Integer TCustomOrdersForm::LinesCount() {
    if (FItemsGrid == nullptr) return 0;
    Integer count = 0;
    for (Integer row = 0; row < FItemsGrid->RowCount(); ++row)
        if (!FItemsGrid->Columns()->GetIsEmpty(row)) ++count;
    return count;
}

TCurrencyInfo TCustomOrdersForm::OrdCur() {
    return DefCur();
}

Currency TCustomOrdersForm::OrdCurDebit() {
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (kind == nullptr || kind->GetDirection() == -1) return Currency();
    return LinesTotal();
}

Currency TCustomOrdersForm::OrdCurCredit() {
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (kind == nullptr || kind->GetDirection() == 1) return Currency();
    return LinesTotal();
}

Currency TCustomOrdersForm::OrdDebit() {
    return prmMoneyRate::TimesRate(OrdCurDebit(), OrdCur().Equ);
}

Currency TCustomOrdersForm::OrdCredit() {
    return prmMoneyRate::TimesRate(OrdCurCredit(), OrdCur().Equ);
}

Currency TCustomOrdersForm::OrdRound() {
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (kind == nullptr || kind->RoundText().empty()) return Currency();
    const Currency net = OrdCurDebit() - OrdCurCredit();
    return net - prmUtils::prmRoundTo(net, kind->RoundText());
}

Currency TCustomOrdersForm::OrdCurTax() {
    return FItemsGrid != nullptr && FItemsGrid->TaxCol != nullptr ? FItemsGrid->TaxCol->Total() : Currency();
}

Currency TCustomOrdersForm::BillCurValue() {
    Currency value = OrdCurDebit() - OrdCurCredit();
    if (TCustomOrderMuniment* kind = GetOrdMunItem())
        value = value - OrdInfo().Discount * Currency(kind->GetDirection());
    return value;
}

TBilInfo TCustomOrdersForm::OrdInfo() {
    return ordClasses::GetOrdInfo(GatherParams());
}

// ---------------------------------------------------------------- binding

void TCustomOrdersForm::InitDBInfo(TprmDBInfo& Info) {
    TordMunimentForm::InitDBInfo(Info);
    Info.TableName = "Orders";
    Info.IDField = "OrdID";
}

TSQLText TCustomOrdersForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    for (const char* field : {"OrdUseEntitlement", "OrdCost", "OrdBill", "OrdCreateDate", "OrdCount"})
        gather.RegisterField(Plain(field));
    const TSQLText order = gather.DBName(gather.TableName);
    // The order's descriptor values as one text.
    gather.RegisterField(Plain("DscdText"));
    gather.RegisterJoin("left join lateral (select string_agg(d.\"DscdText\", ' ' order by d.\"DscdDescriptor\") as "
                        "\"DscdText\" from \"viewDscData\" d where d.\"DscdGuid\" = 'Orders' and d.\"DscdVersion\" = 0 "
                        "and d.\"DscdID\" = " +
                        order + ".\"OrdID\") dsc on true");
    // The bill made from the order and its latest e-invoice.
    for (const char* field :
         {"EinvID", "EinvNumber", "EinvIsStandard", "EinvStatus", "EinvValidate", "EinvReported", "EinvCreateDate"})
        gather.RegisterField(Plain(field));
    gather.RegisterJoin("left join lateral (select e.* from \"EInvoices\" e where e.\"EinvRefID\" = " + order +
                        ".\"OrdBill\" order by e.\"EinvID\" desc limit 1) einv on true");
    // The documents altering that bill (its returns and the notes against it), as JSON.
    gather.RegisterField(Plain("BiltLinks"));
    gather.RegisterJoin("left join lateral (select json_agg(json_build_object('BaltID', a.\"BaltID\", "
                        "'BaltMuniment', a.\"BaltMuniment\") order by a.\"BaltID\")::text as \"BiltLinks\" from "
                        "\"BilAlters\" a where a.\"BaltRefID\" = " +
                        order +
                        ".\"OrdBill\" or a.\"BaltID\" in "
                        "(select l.\"BaltID\" from \"viewBaltLinks\" l where l.\"BaltLinkID\" = " +
                        order + ".\"OrdBill\")) alt on true");
    return TordMunimentForm::MakeSelectSQL(gather);
}

// The kind and its entitlement flag are fixed when the order is made; the
// journal comes back from the insert, never written by it.
void TCustomOrdersForm::DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) {
    vFields.push_back(Plain("OrdMuniment"));
    vValues.push_back(TSQLText::Trusted(std::to_string(Muniment())));
    TCustomOrderMuniment* kind = GetOrdMunItem();
    vFields.push_back(Plain("OrdUseEntitlement"));
    vValues.push_back(TSQLText::Trusted(kind != nullptr && kind->UseEntitlement() ? "true" : "false"));
}

void TCustomOrdersForm::DoGatherSQL(TSQLGather& Gather) {
    TordMunimentForm::DoGatherSQL(Gather);
    for (const char* field : {"OrdCurDebit", "OrdCurCredit", "OrdDebit", "OrdCredit", "OrdCount", "OrdRound"})
        Gather.RegisterField(Plain(field));
    // The currency and rate are the header's even where the screen shows neither.
    for (const char* field : {"OrdCur", "OrdEqu"})
        if (!Gathers(Gather, field)) Gather.RegisterField(Plain(field));
}

void TCustomOrdersForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TordMunimentForm::DoReadCustomData(vID, Command);
    auto* fields = Command.Fields();
    FUseEntitlement = kvFields::ReadAsBoolean(fields->Find("OrdUseEntitlement"));
    FOrdCost = kvFields::ReadAsCurrency(fields->Find("OrdCost"));
    FOrdBill = kvFields::ReadAsInt64(fields->Find("OrdBill"));
    FOrdCreateDate = kvFields::ReadAsDateTime(fields->Find("OrdCreateDate"));
    FOrdCount = kvFields::ReadAsInteger(fields->Find("OrdCount"));
    FDscdText.clear();
    for (char c : kvFields::ReadAsString(fields->Find("DscdText")))
        if (c != '{' && c != '}' && c != '"') FDscdText += c;
    FBiltLinks = kvFields::ReadAsString(fields->Find("BiltLinks"));
    FEinvData.Load(Command);
}

void TCustomOrdersForm::DoEndReadingData(Int64 vID) {
    TordMunimentForm::DoEndReadingData(vID);
    if (FItemsGrid != nullptr) FItemsGrid->SetIndicatorFontColor(IsHiddenItems() ? clRed : clNone);
}

bool TCustomOrdersForm::DoCheckHiddenItems() {
    return FItemsGrid != nullptr && (LinesCount() != FOrdCount || DoGridHasHiddenItems());
}

// ---------------------------------------------------------------- kind and parameters

void TCustomOrdersForm::DoMunimentChanged() {
    TordMunimentForm::DoMunimentChanged();
    if (FItemsGrid != nullptr) FItemsGrid->SetMuniment(Muniment());
}

void TCustomOrdersForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TordMunimentForm::DoGatherParams(vParams);
    TCustomOrderMuniment* kind = GetOrdMunItem();
    vParams->AddValue("MunAccount", TValue::From(kind != nullptr ? kind->Account() : 0));
    vParams->AddValue("AccMaterial", TValue::From(kind != nullptr ? kind->AccMaterial() : 0));
    const TCurrencyInfo currency = OrdCur();
    vParams->AddValue("CurID", TValue::From(currency.ID));
    vParams->AddValue("CurName", TValue::From(currency.Name));
    vParams->AddValue("CurEqu", TValue::From(currency.Equ));
    // The stock lookups and the lines grid read the bill's names.
    const std::pair<const char*, const char*> names[] = {{"BilWarehouse", "OrdWarehouse"},
                                                         {"BilAccDealer", "OrdAccDealer"},
                                                         {"BilToWarehouse", "OrdToWarehouse"},
                                                         {"BilBranch", "OrdBranch"},
                                                         {"BilToBranch", "OrdToBranch"}};
    for (const auto& [bill, order] : names)
        vParams->AddValue(bill,
                          TValue::From(vParams->IsExist(order) ? prmClasses::ParamAsInteger(vParams->ItemOfName(order))
                                                               : Integer(0)));
}

void TCustomOrdersForm::DoParamsUpdated() {
    TordMunimentForm::DoParamsUpdated();
    if (FItemsGrid == nullptr) return;
    if (DBState() == dbsBrowse && Params()->IsExist("Number"))
        FItemsGrid->SetCurRow(prmClasses::ParamAsInteger(Params()->ItemOfName("Number")));
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (!IsAdminUser() && kind != nullptr && kind->LockPrice() && FItemsGrid->PriceCol != nullptr) {
        FItemsGrid->PriceCol->SetReadOnly(true);
        if (FItemsGrid->PreTotalCol != nullptr) FItemsGrid->PreTotalCol->SetReadOnly(true);
    }
}

void TCustomOrdersForm::DoFocuseDefaultControl() {
    TordMunimentForm::DoFocuseDefaultControl();
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (kind != nullptr && kind->Account() != 0 && FItemsGrid != nullptr && FItemsGrid->Visible())
        FItemsGrid->SetFocus();
}

void TCustomOrdersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TordMunimentForm::DoDBStateChanged(OldState, NewState);
    if (FItemsGrid != nullptr) FItemsGrid->SetIndicatorFontColor(IsHiddenItems() ? clRed : clNone);
    // A new request of a kind that shows the quotations on new starts from
    // the one the user picks (none picked: an empty request).
    const TCustomOrderMuniment* kind = GetOrdMunItem();
    if (NewState == dbsNew && OldState != dbsNew && !Starting() && kind != nullptr && kind->IsOrdRequests() &&
        kind->NewShowQuotations())
        (void)InsertFromQuotation();
}

void TCustomOrdersForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TordMunimentForm::DoClearData(Action, KeepControls);
    FOrdCost = Currency();
    FOrdBill = 0;
    FOrdCreateDate = rtl::Now();
    FOrdCount = 0;
    FDscdText.clear();
    FBiltLinks.clear();
    FUseEntitlement = false;
}

void TCustomOrdersForm::DoInsertMaterials(const std::vector<Integer>& vMaterials) {
    TordMunimentForm::DoInsertMaterials(vMaterials);
    if (FItemsGrid != nullptr && !FItemsGrid->IsReadOnly()) FItemsGrid->InsertMaterials(vMaterials);
}

void TCustomOrdersForm::DoLoadModel(TBilModel& vModel) {
    TordMunimentForm::DoLoadModel(vModel);
    if (FItemsGrid != nullptr) FItemsGrid->LoadFromModel(vModel);
}

// ---------------------------------------------------------------- checks

TDateTime TCustomOrdersForm::DoGetServerDate() {
    TvqeSession* session = ERPSession();
    return session != nullptr ? session->ServerDate() : rtl::Date();
}

void TCustomOrdersForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TordMunimentForm::DoAcceptDBAction(Action, Accept);
    if (!Accept || (Action != pdaEdit && Action != pdaDelete)) return;
    const auto refuse = [&Accept](std::string_view vMsgID) {
        stcDBForms::ShowError(vMsgID);
        Accept = false;
    };
    // A save or delete would lose the lines this user cannot see.
    if (!IsAdminUser() && IsHiddenItems()) return refuse(vqaDBForms::MsgHiddenBands);
    // An order of a closed tax period is neither edited nor deleted.
    TCustomOrderMuniment* kind = GetOrdMunItem();
    const Integer months = kind != nullptr ? kind->TaxPeriod() : 0;
    if (!ordDBForms::InsideTaxPeriod(OrdInfo().Date, DoGetServerDate(), months)) refuse(ordDBForms::MsgErrTaxPeriod);
}

void TCustomOrdersForm::InitPostValidators() {
    TordMunimentForm::InitPostValidators();
    TCustomOrderMuniment* kind = GetOrdMunItem();
    const TBilInfo info = OrdInfo();
    const auto item = [this](bool vCheck, const char* vMsg, const char* vControl, TprmValidateKind vKind = vkError) {
        TprmValidateItem::Create(vCheck, prmLangs::_(vMsg), vKind, NamedControl(vControl));
    };
    item(kind != nullptr && kind->UseAccDealer() && info.AccDealer == 0, "يجب تحديد المندوب", "DealerEdit");
    item(kind != nullptr && kind->UseBranch() && info.Branch == 0, "يجب تحديد الفرع", "BranchEdit");
    item(kind != nullptr && kind->UseSubAccount() && info.SubAccount == 0, "يجب تحديد الثاوي", "SubAccountEdit");
    item(kind != nullptr && kind->UseDoc() && info.Doc.empty(), "يجب تحديد الوثيقه", "DocEdit");
    bool unpaid = false;
    if (DBState() == dbsNew && !IsAdminUser() && kind != nullptr && kind->MaxUnpaidDays() != 0)
        if (TstcAgent* agent = stcClasses::stcAgent())
            unpaid = agent->MaxAccUnpaidDays(Muniment(), info.Account) > kind->MaxUnpaidDays();
    item(unpaid, "تجاوز ايام التسديد", "AccEdit");
    if (FItemsGrid == nullptr) return;
    FItemsGrid->InitPostValidators();
    TstcAgent* stock = stcClasses::stcAgent();
    if (stock == nullptr || !stock->UserOptions.LimitDiscount || kind == nullptr || !kind->IsOrdSale()) return;
    TvqeSession* session = ERPSession();
    const TprmValidateKind validateKind = session != nullptr ? session->GetUserValidateKind() : vkError;
    item(ordDBForms::DiscountOverLimit(info.Discount, LinesTotal(), stock->UserOptions.DiscountRate),
         "تجاوز نسبة الحسم", "DiscountEdit", validateKind);
}

// ---------------------------------------------------------------- save

void TCustomOrdersForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TordMunimentForm::DoBeforePost(vID, Command);
    if (FItemsGrid != nullptr) FItemsGrid->RemoveEmptyLines();
    kvFields::WriteAsCurrency(Command.Param("OrdCurDebit"), OrdCurDebit());
    kvFields::WriteAsCurrency(Command.Param("OrdCurCredit"), OrdCurCredit());
    kvFields::WriteAsCurrency(Command.Param("OrdDebit"), OrdDebit());
    kvFields::WriteAsCurrency(Command.Param("OrdCredit"), OrdCredit());
    kvFields::WriteAsCurrency(Command.Param("OrdRound"), OrdRound());
    // The count the order now stores: a saved order shown again is not taken
    // for one with lines hidden from the user.
    FOrdCount = LinesCount();
    kvFields::WriteAsInteger(Command.Param("OrdCount"), FOrdCount);
    const TCurrencyInfo currency = OrdCur();
    if (Command.Params().Param("OrdCur") != nullptr && kvFields::ReadAsInteger(Command.Param("OrdCur")) == 0)
        kvFields::WriteAsForeign(Command.Param("OrdCur"), currency.ID);
    if (Command.Params().Param("OrdEqu") != nullptr && kvFields::ReadAsDouble(Command.Param("OrdEqu")) == 0)
        kvFields::WriteAsDouble(Command.Param("OrdEqu"), currency.Equ == 0 ? 1.0 : currency.Equ);
    // Sale orders store their header discount as a negative amount. The
    // edit shows the stored amount again, so an order saved a second time
    // keeps its sign rather than turning it back.
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (kind != nullptr && kind->GetDirection() == -1 && Command.Params().Param("OrdDiscount") != nullptr) {
        TkvcParam* param = Command.Param("OrdDiscount");
        const Currency discount = kvFields::ReadAsCurrency(param);
        kvFields::WriteAsCurrency(param, discount > Currency() ? -discount : discount);
    }
}

void TCustomOrdersForm::DoAfterPost(TprmDBState OldState) {
    TCustomOrderMuniment* kind = GetOrdMunItem();
    const auto& descriptors = ordDBForms::Dialogs().EditOrdDescriptors;
    if (kind != nullptr && kind->AutoBilDescriptors() && descriptors) (void)descriptors(ID(), SeedName(), Muniment());
    ProcessAgenda(OldState == dbsNew);
    ProcessRemindAgenda();
    TordMunimentForm::DoAfterPost(OldState);
}

void TCustomOrdersForm::ProcessRemindAgenda() {
    TCustomOrderMuniment* kind = GetOrdMunItem();
    TvqeSession* session = ERPSession();
    if (kind == nullptr || session == nullptr || kind->RemindSMSTemplate() == 0 || kind->RemindSMSDays() == 0) return;
    ordDBForms::ProcessRemindSMS(*session, *kind, Muniment(), ID());
}

// ---------------------------------------------------------------- reports, keys, privileges

void TCustomOrdersForm::DoPreviewReport() {
    if (IsHiddenItems()) return stcDBForms::ShowError(vqaDBForms::MsgHiddenBands);
    TordMunimentForm::DoPreviewReport();
}

void TCustomOrdersForm::DoPrintReport() {
    if (IsHiddenItems()) return stcDBForms::ShowError(vqaDBForms::MsgHiddenBands);
    TordMunimentForm::DoPrintReport();
}

void TCustomOrdersForm::BuildOrdLabelItems(TLabelItems& vItems, TMatData* vMatData) {
    BuildLabelItems(vItems, OrdRefID(), FOrdCreateDate);
    const TBilInfo info = OrdInfo();
    // The stock labels read the balance through the stock base, which reads
    // it once: an order line's material loads its own first.
    if (auto* line = dynamic_cast<TordMatData*>(vMatData); line != nullptr && !line->IsService())
        line->LoadBalance(info.Warehouse);
    BuildAccMatLabelItems(vItems, info.Account, vMatData, info.Warehouse, 6);
}

void TCustomOrdersForm::EditSerials() {
    const TstcBaseGrid::TEditBilSerials& dialog = TstcBaseGrid::EditBilSerialsDialog();
    if (dialog && FItemsGrid != nullptr) (void)dialog(*FItemsGrid, true);
}

void TCustomOrdersForm::KeyDown(Word& Key, TShiftState Shift) {
    TordMunimentForm::KeyDown(Key, Shift);
    if (Key == cVkF6 && Shift.Empty()) {
        Key = 0;
        EditSerials();
    }
}

void TCustomOrdersForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TordMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
    ordDBForms::EnumOrderPrivileges(*vPrivileges, Transaction());
}
