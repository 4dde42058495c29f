// The stock document form: internal payment, e-invoice state and clearance,
// models, payments links and notices. The bill form is stcDBFormsBills.cpp.

#include "modules/stock/forms/stcDBForms.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesEInvoice.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/dialogs/PayUtils.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesNotices.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeSelectModel.h"
#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmMoneyRate.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkMenus.h"

#include <functional>
#include <utility>

namespace {

TAccAgent* AccAgent() {
    return vqaClasses::AccAgent();
}

} // namespace

void stcDBForms::ShowError(std::string_view vMsgID) {
    (void)prmClasses::MsgBox()->MsgError(prmLangs::_(vMsgID));
}

// ============================================================================
// TEinvData
// ============================================================================

void TEinvData::Load(TkvcSQLCommand& vCommand, const std::string& vTagFld) {
    // Clears first, so a Tag from an earlier row does not survive a call with an empty vTagFld.
    Clear();
    auto* fields = vCommand.Fields();
    ID = kvFields::ReadAsInteger(fields->Find("EinvID"));
    Number = kvFields::ReadAsString(fields->Find("EinvNumber"));
    IsStandard = kvFields::ReadAsBoolean(fields->Find("EinvIsStandard"));
    Status1 = kvFields::ReadAsString(fields->Find("EinvStatus"));
    Date = kvFields::ReadAsDateTime(fields->Find("EinvCreateDate"));
    Validate = kvFields::ReadAsBoolean(fields->Find("EinvValidate"));
    Reported = kvFields::ReadAsBoolean(fields->Find("EinvReported"));
    if (!vTagFld.empty()) Tag = kvFields::ReadAsInt64(fields->Find(vTagFld));
}

// The furthest state wins: a reported invoice says so even if it is also validated, and one with
// neither flag counts as not reported. ID 0 means no invoice and gives no text.
std::string TEinvData::Caption() const {
    if (ID == 0) return {};
    if (Reported) return prmLangs::_("stocks->msgReported");
    if (Validate) return prmLangs::_("stocks->msgValidate");
    return prmLangs::_("stocks->msgNotReported");
}

std::string TEinvData::Text() const {
    if (Reported || Validate) return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", Date);
    return "Error";
}

TColor TEinvData::Color() const {
    if (ID == 0) return clNone;
    if (!Reported) return TColor(128);
    return TColor(IsStandard ? 9498256 : 16777184);
}

// ============================================================================
// stcDBForms
// ============================================================================

namespace stcDBForms {

TFormDialogs& Dialogs() {
    // Made on the first call, so a hook can be set while libraries load without depending on the
    // order of static objects. Callers share this one table through the reference.
    static TFormDialogs dialogs;
    return dialogs;
}

// Numbers the tax periods without a break over the years, so two dates fall in one period when the
// results are equal. With vMonths 3, January and March 2024 give 24288 / 3 and 24290 / 3, both
// 8096, and April gives 8097. With vMonths 0 the result is 0, which also avoids a division by
// zero.
Integer TaxPeriodOf(TDateTime vDate, Integer vMonths) {
    if (vMonths == 0) return 0;
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(vDate, year, month, day);
    // Months counted from 0 so that the periods start in January.
    return (Integer(year) * 12 + Integer(month) - 1) / vMonths;
}

} // namespace stcDBForms

// ============================================================================
// TstcMunimentForm
// ============================================================================

TstcMunimentForm::TstcMunimentForm() : FReportPopupMenu(std::make_unique<TPopupMenu>()) {}

TstcMunimentForm::~TstcMunimentForm() = default;

TstcBaseBillMuniment* TstcMunimentForm::GetMunItem() {
    return dynamic_cast<TstcBaseBillMuniment*>(MunItem());
}

TCurrencyInfo TstcMunimentForm::BillCur() {
    TCurrencyInfo info;
    if (TAccAgent* agent = AccAgent()) info = agent->BaseCur();
    return info;
}

Currency TstcMunimentForm::BillValue() {
    const double equ = BillCur().Equ;
    // A rate of 0 counts as 1, so a currency without a rate leaves the amount as it is instead of
    // making it 0.
    return prmMoneyRate::TimesRate(BillCurValue(), equ == 0 ? 1.0 : equ);
}

// The amount an internal payment asks for: without sign, so -50 gives 50, and rounded as the
// kind's RoundText says, if it has one. The dialog and the directly written payment both take it
// from here and so agree.
Currency TstcMunimentForm::InternalBillCurValue() {
    const Currency value = BillCurValue().Abs();
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind == nullptr || kind->RoundText().empty()) return value;
    return prmUtils::prmRoundTo(value, kind->RoundText());
}

void TstcMunimentForm::DoLoadID(Int64 vID) {
    // Dropped before the base loads, so the links built for this document read its payments.
    FPaymentsOnReadBack = false;
    TvqaMunimentForm::DoLoadID(vID);
}

void TstcMunimentForm::DoExecuteDBAction(TprmDBAction Action, TprmDBState OldState) {
    TvqaMunimentForm::DoExecuteDBAction(Action, OldState);
    // A post that ends browsing has queued the read back of the saved
    // document after the links of its new state; one that ends otherwise
    // reads nothing back.
    if (Action == pdaPost) FPaymentsOnReadBack = DBState() == dbsBrowse;
}

// Adds two conditions to the base's answer: a plug-in may refuse a new document, and a new
// document of a kind with internal payment asks for the payment before it is saved. The answer is
// kept in FInternalPay, which ProcessInternalPay reads during the write.
void TstcMunimentForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TvqaMunimentForm::DoAcceptDBAction(Action, Accept);
    if (!Accept) return;
    TstcBaseBillMuniment* kind = GetMunItem();
    if (Action == pdaNew && kind != nullptr) {
        if (TvqePlugin* plugin = kind->vqePlugin()) {
            FPluginParams = std::make_unique<TManagedParams>();
            TkvcSQLTransaction* transaction = Transaction();
            Accept = transaction != nullptr && plugin->AcceptNew(*transaction, *FPluginParams);
        }
        return;
    }
    if (Action != pdaPost) return;
    // Cleared on each post the base accepts, also when an old document is saved, so an earlier
    // answer cannot pay again.
    FInternalPay.Clear();
    if (DBState() != dbsNew || kind == nullptr || !kind->ProcessInternalPay()) return;
    FInternalPay.BillMun = Muniment();
    FInternalPay.Require = InternalBillCurValue();
    const auto& dialog = stcDBForms::Dialogs().PayInternal;
    TInternalPayData answer = FInternalPay;
    const bool ok = dialog && dialog(answer);
    // The dialog's values count only when it closed with OK.
    if (ok) FInternalPay = answer;
    // A hook that is not installed counts as a cancelled dialog. The save then goes on only if the
    // kind allows it, and of the payment only the bill kind and the amount required have been
    // filled in.
    Accept = ok || kind->PostWithoutPay();
}

void TstcMunimentForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    // Kept for DoPostError, and read before the base can give the document a new journal.
    FJournalBeforePost = Journal();
    TvqaMunimentForm::DoBeforePost(vID, Command);
}

void TstcMunimentForm::DoPostError(const std::exception& E) {
    TvqaMunimentForm::DoPostError(E);
    // The insert's journal went with the rollback.
    if (DBState() == dbsNew) SetJournal(FJournalBeforePost);
    FPrintPayID = 0;
    FPrintPayMun = 0;
    // No read back follows a refused save.
    FPaymentsOnReadBack = false;
}

void TstcMunimentForm::DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction) {
    TvqaMunimentForm::DoWriteData(vID, Command, First, vTransaction);
    // The balance shown before the write is no longer the account's.
    FActBalanceCache = TActBalanceCache();
    // Pays as part of the save; a call with First set leaves the payment out.
    if (!First) (void)ProcessInternalPay(vID);
}

// Writes the payment that belongs to a new document and returns its id, or 0 for none. It does
// nothing unless the kind names a cash payment kind, even if the dialog chose another one. Kinds
// with InternalPay get the payment written directly from the bill's data; for the others
// PayUtils::DoPayJournal is asked.
Int64 TstcMunimentForm::ProcessInternalPay(Int64 vID) {
    TstcBaseBillMuniment* kind = GetMunItem();
    TAccAgent* agent = AccAgent();
    if (DBState() != dbsNew || kind == nullptr || agent == nullptr || kind->CashPayMuniment() == 0) return 0;
    const Integer payMun = FInternalPay.PayMun != 0 ? FInternalPay.PayMun : kind->CashPayMuniment();
    TPaymentMuniment* payKind = vqaClasses::FindPayMuniment(*agent, payMun);
    if (payKind == nullptr) return 0;
    std::shared_ptr<IMiscParams> params = GatherParams();
    const TBilInfo info = stcClasses::GetBilInfo(*params);
    // The cash box: the user's own, else the bill kind's cash account. A new
    // firm's kinds start with their accounts empty and its users without
    // options: the cash account typed on the bill kind's accounts page is
    // then the only cash box named.
    const Integer cash = agent->UserOptions.AccCash != 0 ? agent->UserOptions.AccCash : info.AccCash;
    Int64 payID = 0;
    if (kind->InternalPay()) {
        // With the dialog in use, nothing paid means no payment. A kind that does not show it pays
        // without this test.
        if (kind->ShowInternalPay() && FInternalPay.Paid == Currency()) return 0;
        TPaymentInfo payment = TPaymentInfo::Create(payMun);
        payment.Jur = Journal();
        payment.RefID = vID;
        payment.AccBenefit = info.Account;
        // The payment kind's own account wins over the cash box. If it is 0, as is the user's
        // AccCash, and the bill kind has 1810, the payment moves on 1810.
        payment.AccMove = payKind->AccMove() != 0 ? payKind->AccMove() : cash;
        payment.AccDealer = info.AccDealer;
        payment.Branch = info.Branch;
        payment.ToBranch = 0;
        payment.SubAccount = info.SubAccount;
        payment.Date = info.Date;
        payment.DueDate = 0;
        payment.Cur = info.Cur.ID;
        payment.Equ = info.Cur.Equ;
        payment.Value = InternalBillCurValue();
        payment.Note = info.Note;
        payID = payment.WritePayment();
    } else {
        const TCurrencyInfo currency = BillCur();
        if (!PayUtils::DoPayJournal(Journal(), payMun, vID, info.AccDealer, info.Branch, info.SubAccount,
                                    cash, currency.ID, currency.Equ, payID))
            payID = 0;
    }
    // Printed once the save committed: a printer's failure must not undo it.
    if (payID != 0) {
        FPrintPayID = payID;
        FPrintPayMun = payMun;
    }
    return payID;
}

void TstcMunimentForm::DoPrintPayment(Int64 vPayID, Integer vPayMun) {
    if (TAccAgent* agent = AccAgent()) vqaClasses::PrintPayment(*agent, vPayID, vPayMun, true);
}

void TstcMunimentForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqaMunimentForm::DoClearData(Action, KeepControls);
    FEinvData.Clear();
    FInternalPay.Clear();
    FPrintPayID = 0;
    FPrintPayMun = 0;
}

void TstcMunimentForm::DoAfterPost(TprmDBState OldState) {
    // Taken out of the members before printing, so a print that fails or leads to another post
    // cannot print the payment again.
    const Int64 payID = FPrintPayID;
    const Integer payMun = FPrintPayMun;
    FPrintPayID = 0;
    FPrintPayMun = 0;
    if (payID != 0) DoPrintPayment(payID, payMun);
    TvqaMunimentForm::DoAfterPost(OldState);
}

void TstcMunimentForm::DoBuildLinks(TprmDBState State) {
    TvqaMunimentForm::DoBuildLinks(State);
    BuildReportsMenu(State);
    LoadJurPayments(State);
}

// After a post that ends in browsing, the links are built for the new state and again by the read
// back. FPaymentsOnReadBack makes the first build skip the query, and the exchange resets it, so
// the second one fills the list. The list is emptied in any case, so no payments of another
// journal stay.
void TstcMunimentForm::LoadJurPayments(TprmDBState State) {
    FJurPayments.clear();
    // Only the links built right after the post leave them to its read back.
    const bool onReadBack = std::exchange(FPaymentsOnReadBack, false);
    TAccAgent* agent = AccAgent();
    if (State == dbsBrowse && !onReadBack && agent != nullptr && Journal() != 0)
        FJurPayments = vqaClasses::EnumJurPayments(*agent, Journal());
}

void TstcMunimentForm::BuildReportsMenu(TprmDBState State) {
    TMenuItem& root = FReportPopupMenu->Items();
    // Rebuilt for each state; without this every call would add the five entries again.
    root.Clear();
    const bool browsing = State == dbsBrowse;
    const std::pair<const char*, std::function<void(TMenuItem*)>> items[] = {
        {"تصميم", [this](TMenuItem*) { DesignClick(); }},
        {"معاينة", [this](TMenuItem*) { PreviewClick(); }},
        {"طباعة", [this](TMenuItem*) { PrintClick(); }},
        {"طباعة باركود", [this](TMenuItem* vItem) { BarcodePrintClick(vItem); }},
        {"طباعة مواد", [this](TMenuItem* vItem) { PrintMaterialsClick(vItem); }},
    };
    for (const auto& [caption, command] : items) {
        auto item = std::make_unique<TMenuItem>();
        item->SetCaption(prmLangs::_(caption));
        item->SetEnabled(browsing);
        // The item keeps its own copy of the command, as the table ends with this call.
        item->OnClick = command;
        (void)root.Add(std::move(item));
    }
}

void TstcMunimentForm::BarcodePrintClick(TObject* /*Sender*/) {
    TvqeSession* session = ERPSession();
    // A document with ID 0 has nothing saved to print; the user's right is asked last.
    if (ID() == 0 || session == nullptr || !IsAllow("BarcodePrint")) return;
    std::shared_ptr<IMiscParams> params = MakeReportParams();
    params->AddValue("Viewer", TValue::From(std::string("pmrBarcodePrintViewer")));
    params->AddValue("MunGuid", TValue::From(std::string()));
    params->AddValue("UseBtmBarcode", TValue::From(true));
    if (session->Capsules() != nullptr)
        if (TSeedItem* seed = session->Capsules()->Find("repBarcodePrint")) (void)seed->Execute(params);
}

void TstcMunimentForm::PrintMaterialsClick(TObject* /*Sender*/) {
    PrintMaterials();
}

// Runs the document's report once for each printer EnumBillPrinters gives, with the kind's
// MatPrintersReport as extension. A kind without that report, or a user without the right, prints
// nothing.
void TstcMunimentForm::PrintMaterials() {
    TstcBaseBillMuniment* kind = GetMunItem();
    TstcAgent* agent = stcClasses::stcAgent();
    TvqeSession* session = ERPSession();
    if (ID() == 0 || kind == nullptr || agent == nullptr || session == nullptr || kind->MatPrintersReport().empty() ||
        !IsAllow("PrintMaterials"))
        return;
    const std::string report = DoGetReportName();
    TSeedItem* seed = session->Capsules() != nullptr ? session->Capsules()->Find(report) : nullptr;
    if (seed == nullptr) return;
    for (const TKeyRec& printer : agent->EnumBillPrinters(ID())) {
        // New parameters for each printer, so nothing of the last one is carried over; a printer
        // whose Tag is not 0 gets the barcode viewer.
        std::shared_ptr<IMiscParams> params = MakeReportParams();
        params->AddValue("_Extension", TValue::From(kind->MatPrintersReport()));
        params->AddValue("MatPrinter", TValue::From(printer.Data));
        params->AddValue("PrinterNames", TValue::From(printer.Name));
        params->AddValue("Viewer", TValue::From(std::string(printer.Tag != 0 ? "pmrBarcodePrintViewer" : "pmrPrintViewer")));
        (void)seed->Execute(params);
    }
}

void TstcMunimentForm::ModelClick(TObject* /*Sender*/) {
    TvqeSession* session = ERPSession();
    if (session == nullptr) return;
    const Int64 chosen = vqeSelectModel::DoSelectModel(ModelGuids(), DoGetModelElement());
    if (chosen == 0) return;
    std::string guid, name, data;
    bool found = false;
    // The values are copied out inside the call, while the command is at hand. The flag found
    // tells a missing row from a model whose columns are empty.
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"MdlGuid\", \"MdlName\", \"MdlData\" from \"Models\" where \"MdlID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), chosen);
        if (Command.Execute(true) && !Command.Done()) {
            found = true;
            guid = kvFields::ReadAsString(Command.Field("MdlGuid"));
            name = kvFields::ReadAsString(Command.Field("MdlName"));
            data = kvFields::ReadAsString(Command.Field("MdlData"));
        }
    });
    if (!found) return;
    std::unique_ptr<TvqeModel> model = vqeModels().CreateModel(guid, name, data);
    // A model of another type is left alone. The model is freed when this method ends, so
    // DoLoadModel must not keep a reference to it.
    if (auto* bill = dynamic_cast<TBilModel*>(model.get())) DoLoadModel(*bill);
}

void TstcMunimentForm::InsertMaterialsClick(TObject* /*Sender*/) {
    std::vector<Integer> materials;
    const auto& dialog = stcDBForms::Dialogs().SelectMaterials;
    if (!dialog || !dialog(materials) || materials.empty()) return;
    DoInsertMaterials(materials);
}

void TstcMunimentForm::ClearanceClick(TObject* /*Sender*/) {
    DoClearance(ID());
}

// Creates the e-invoice of a bill through the kind's driver, provided the driver is in production
// and, for kinds that lock, the journal is locked. These conditions end the call silently, while a
// creation that fails shows an error.
void TstcMunimentForm::DoClearance(Int64 vBilID) {
    TstcBaseBillMuniment* kind = GetMunItem();
    TkvcSQLTransaction* transaction = Transaction();
    if (vBilID == 0 || kind == nullptr || transaction == nullptr) return;
    TstcEInvoice* driver = kind->EInvoice();
    if (driver == nullptr || !vqe::ZatcaIsProduction(*transaction, driver->UUID())) return;
    if (kind->UseLock() && !JurIsLocked()) return;
    // A driver that cannot create invoices gives null here, leaves done false and ends in the same
    // error message.
    auto* creator = dynamic_cast<stcDBForms::IEInvoiceCreator*>(driver);
    bool done = false;
    try {
        done = creator != nullptr && creator->CreateEInvoice(*transaction, vBilID);
    } catch (const std::exception& e) {
        prmClasses::LogWriteln("Cannot create the e-invoice of bill %d: %s", {vBilID, std::string(e.what())});
        done = false;
    }
    if (done)
        GoToID(iwCurrent);
    else
        stcDBForms::ShowError(stcDBForms::MsgCreateEInvoice);
}

void TstcMunimentForm::DoJournalLocked(bool vAuto) {
    TvqaMunimentForm::DoJournalLocked(vAuto);
    // ProcessAgenda stops at an unlocked journal for a kind with UseLock, so locking is a point at
    // which such a kind can send; false picks the edit templates. An automatic lock sends nothing
    // from here.
    if (!vAuto) ProcessAgenda(false);
}

// Sends the messages of the document: e-mail, SMS and then the upload, each on its own conditions.
// vNew picks the templates for a new or an edited document.
void TstcMunimentForm::ProcessAgenda(bool vNew) {
    TstcBaseBillMuniment* kind = GetMunItem();
    TAccAgent* agent = AccAgent();
    if (kind == nullptr || agent == nullptr || ID() == 0) return;
    if (kind->UseLock() && !JurIsLocked()) return;
    const Integer kindID = kind->ID();
    const Integer account = kind->EmailAccount();
    const Integer email = vNew ? kind->NewEmailTemplate() : kind->EditEmailTemplate();
    const Integer sms = vNew ? kind->NewSMSTemplate() : kind->EditSMSTemplate();
    const bool autoSend = kind->AutoSend();
    // The voucher is looked up only when an e-mail or an SMS has a template
    // to go out with (an e-mail needs an account too).
    const bool mails = account != 0 && email != 0;
    // The conditional covers the whole or. With account 5, no e-mail template and SMS template 3,
    // mails is false, yet the voucher is looked up and only the SMS goes out. A voucher of 0 sends
    // neither.
    if (const Int64 voucher = mails || sms != 0 ? vqaClasses::VouExistsID(*agent, kindID, ID()) : 0; voucher != 0) {
        // Read before sending: queueing may reload the session's kinds.
        if (mails) vqaClasses::SendEmails(*agent, kindID, ID(), voucher, account, email);
        if (sms != 0) vqaClasses::SendSMS(*agent, kindID, ID(), voucher, sms);
    }
    // A locked bill of a kind that sends itself goes to the customer's phones.
    if (autoSend && JurIsLocked())
        if (TstcAgent* stock = stcClasses::stcAgent()) (void)stock->UploadBill(ID());
}
