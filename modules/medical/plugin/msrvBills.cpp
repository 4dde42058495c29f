/*
 * Runs the medical bill screen by reusing the services' form and replacing its amount, validation,
 * voucher and link steps with medical ones. The patient and the service chosen decide a service
 * class, the class decides the tax rate, and a change in a number edit goes through one
 * recalculation that writes the results back to the edits. The form's loading flag ties this
 * together: handlers that find it set stop early, so values being read or shown back do not start
 * another calculation. FmsrvData holds the current service and must be set to it before its info
 * is read or the voucher is written. On save the edits are gathered into one record, which the
 * medical writer turns into the voucher.
 */
#include "modules/medical/plugin/msrvBills.h"

#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesBills.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/services/srvClasses.h"
#include "modules/stock/agent/stccross.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkFrames.h"

#include <initializer_list>
#include <string>

namespace {

// The services' screen's grid of places: three columns of 250 and rows of
// 28 from (8, 8); the medical rows add one row above the note.
constexpr Integer cMsrvLeft = 8;
constexpr Integer cMsrvTop = 8;
constexpr Integer cMsrvRow = 28;
constexpr Integer cMsrvColumn = 250;
constexpr Integer cMsrvGap = 12;
constexpr Integer cMsrvLabel = 100;
// The three columns end at 8 + 3 * 250 + 2 * 12 = 782, so this width leaves 9 pixels to the right
// of the last one. A change of the column, the gap or the left margin has to be carried over here
// by hand.
constexpr Integer cMsrvWidth = 791;
constexpr Integer cMsrvHeight = 521;
constexpr Integer cMsrvStatus = 20;
constexpr Integer cMsrvDescriptorsWidth = 280;

// A control over several columns also covers the gaps between them. Column 1 starts at 8 + 262 =
// 270, and a span of 3 is 3 * 250 + 2 * 12 = 774 wide.
void MsrvPlace(TControl& vControl, Integer vColumn, Integer vRow, Integer vSpan = 1) {
    vControl.SetBounds(cMsrvLeft + vColumn * (cMsrvColumn + cMsrvGap), cMsrvTop + cMsrvRow * vRow,
                       cMsrvColumn * vSpan + cMsrvGap * (vSpan - 1), 24);
}

// A template because each lookup passed here has its own class. The field named in vField ties the
// edit to a column of the form's record.
template <class TEdit>
void MsrvLookup(TEdit& vEdit, TWinControl* vParent, const char* vName, const char* vField, const char* vLabel,
                Integer vColumn, Integer vRow) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetFieldData(vField);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(cMsrvLabel);
    vEdit.SetLabelText(vLabel);
    MsrvPlace(vEdit, vColumn, vRow);
}

// Gives a reference, so callers need no null check of their own: a closed agent ends the load or
// the change of patient with an exception instead of leaving a class of 0 that would look like a
// patient without one.
TmedAgent& MsrvAgent() {
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) throw EprmException("Cannot read the medical bill: the medical agent is not open");
    return *agent;
}

} // namespace

TmsrvBillsForm::TmsrvBillsForm() : FmsrvData(rtl::New<TmsrvData>()) {
    SetName("msrvBillsForm");
    // The services' screen laid itself out in the reading direction; the
    // medical rows are placed left to right, then all is turned again.
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(*this, false);
    // The tax account has no place in the medical layout. The edit stays a member of the base form
    // and is only hidden and taken off the window.
    AccTaxEdit.SetVisible(false);
    AccTaxEdit.SetParent(nullptr);
    MsrvLookup(MatClassesEdit, this, "MatClassesEdit", "MdblMtsClass", "الفئة", 2, 4);
    // The class is worked out in UpdateTaxData from the service and the patient, so it is shown
    // only and skipped by the Tab key.
    MatClassesEdit.SetReadOnly(true);
    MatClassesEdit.SetTabStop(false);
    MsrvLookup(TreatmentsEdit, this, "TreatmentsEdit", "MdblTreatment", "الجوله", 0, 6);
    TreatmentsEdit.SetTrtLeach(tlcOpen);
    MsrvLookup(OrgansEdit, this, "OrgansEdit", "MdblOrgan", "العضو", 1, 6);
    OrgansEdit.SetLeach(lchChilds);
    MsrvPlace(NoteEdit, 0, 7, 3);
    // The rate comes from the active class and the tax from the rate, so neither is typed here.
    // Code still sets them, and a new rate set by code still runs the edit's change handler.
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&TaxRateEdit, &TaxEdit})
        edit->SetReadOnly(true);
    // Rows 0 to 7 lie above the grids: 8 + 28 * 8 + 4 = 236, which leaves 521 - 236 - 20 = 265
    // pixels of height above the status bar. Another row of edits needs the 8 raised.
    const Integer gridTop = cMsrvTop + cMsrvRow * 8 + 4;
    const Integer gridHeight = cMsrvHeight - gridTop - cMsrvStatus;
    srvDescriptorsGrid.SetBounds(0, gridTop, cMsrvDescriptorsWidth, gridHeight);
    srvExpenseGrid.SetBounds(cMsrvDescriptorsWidth + 4, gridTop, cMsrvWidth - cMsrvDescriptorsWidth - 4, gridHeight);
    SetClientSize(cMsrvWidth, cMsrvHeight);
    StatusBar.SetBounds(0, cMsrvHeight - cMsrvStatus, cMsrvWidth, cMsrvStatus);
    // Must follow the last SetBounds, as every place above is given left to right; a control
    // placed after it would stay on the wrong side in a right-to-left language.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());

    // The medical rules replace the services' ones.
    for (TvqeDBNumberEdit* edit : std::initializer_list<TvqeDBNumberEdit*>{
             &QntEdit, &PriceEdit, &PreTotalEdit, &TaxRateEdit, &TaxEdit, &DiscountRateEdit, &DiscountEdit})
        edit->OnChange = [this, edit] {
            // Values that arrive while the edit reads its record are left as stored; only later
            // changes are recalculated.
            if (!edit->InRead()) AmountsChange(edit);
        };
    // These three assignments take the place of whatever handler was set before, so ServiceChanged
    // calls the services' own step itself.
    ServicesEdit.OnDataChanged = [this] { ServiceChanged(); };
    AccEdit.OnDataChanged = [this] { AccountChanged(); };
    srvDescriptorsGrid.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) {
        DescriptorChanged();
    };
}

TmsrvBillsForm::~TmsrvBillsForm() {
    // Called here, while the object is still a TmsrvBillsForm: once this destructor ends, virtual
    // calls reach only the base classes' versions.
    BeforeDestruction();
    // AccEdit belongs to the base form and outlives this class's members. A change reported during
    // the base's destruction would otherwise run AccountChanged on a TreatmentsEdit that is
    // already destroyed.
    AccEdit.OnDataChanged = nullptr;
    // The three edits are members of this class and are destroyed before the base form, so they
    // leave their parent first.
    for (TControl* control : std::initializer_list<TControl*>{&MatClassesEdit, &TreatmentsEdit, &OrgansEdit})
        control->SetParent(nullptr);
}

// ---------------------------------------------------------------- binding

void TmsrvBillsForm::InitDBInfo(TprmDBInfo& Info) {
    TsrvBillsForm::InitDBInfo(Info);
    // Set after the base call, which fills Info for the services' bill; the other way round the
    // base could put its own table back.
    Info.TableName = "viewMedBills";
}

void TmsrvBillsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    // The document form's, then the medical bill's own list (not the services').
    TvqaMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The document form has been called by now even without a list; only the names of the medical
    // bill need one.
    if (vPrivileges == nullptr) return;
    for (const char* name : msrvBills::FieldPrivileges)
        TPrivilege::Create(vPrivileges, name);
}

// The base load comes first because the patient and the service are then read from the edits it
// filled. The class is looked up here since AccountChanged stops early during a load, and the
// service is set without UpdateTaxData, so a stored bill keeps its own rates and amounts.
void TmsrvBillsForm::DoLoadID(Int64 vID) {
    TsrvBillsForm::DoLoadID(vID);
    const auto patient = static_cast<Integer>(AccEdit.Data());
    FAccMtsClass = vID != 0 && patient != 0 ? MsrvAgent().LookupPntMtsClass(patient) : 0;
    TreatmentsEdit.SetPatient(patient);
    if (vID != 0 && ServicesEdit.Data() != 0) FmsrvData->SetmedService(static_cast<Integer>(ServicesEdit.Data()));
}

void TmsrvBillsForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TsrvBillsForm::DoClearData(Action, KeepControls);
    FJurPayments.clear();
    // When the controls are kept the patient stays in his edit, so his class must stay too; it is
    // dropped only together with him.
    if (!KeepControls) FAccMtsClass = 0;
}

// ---------------------------------------------------------------- amounts

TmedBillAmounts TmsrvBillsForm::Amounts() const {
    TmedBillAmounts amounts;
    amounts.Qnt = QntEdit.AsCurrency();
    amounts.Price = PriceEdit.AsCurrency();
    amounts.PreTotal = PreTotalEdit.AsCurrency();
    amounts.DiscountRate = DiscountRateEdit.AsCurrency();
    amounts.Discount = DiscountEdit.AsCurrency();
    amounts.TaxRate = TaxRateEdit.AsCurrency();
    amounts.Tax = TaxEdit.AsCurrency();
    amounts.Total = TotalEdit.AsCurrency();
    return amounts;
}

void TmsrvBillsForm::UpdateExpenseRows() {
    // UpdatePrices must not run on half-read amounts. For the same reason callers have to leave
    // their own loading scope before they call this.
    if (IsLoadingData()) return;
    srvExpenseGrid.UpdatePrices(QntEdit.AsCurrency(), PreTotalEdit.AsCurrency());
}

void TmsrvBillsForm::AmountsChange(TControl* vSender) {
    // What the edits show back comes as changes of their own; a load keeps
    // what it read.
    if (!BeginLoadingData()) return;
    {
        // Ends the loading state on every way out, an exception from the recalculation included.
        // Left set, it would make each later change on the form be ignored.
        const prmDBCtrls::TScopeEnd done([this] { (void)EndLoadingData(); });
        TmedBillAmounts amounts = Amounts();
        // Stays bacNone when the sender is none of the seven edits, as with the null sender
        // UpdateTaxData passes to have the amounts worked out again without a typed value.
        TmedBillAmounts::TChanged changed = TmedBillAmounts::bacNone;
        if (vSender == &QntEdit) changed = TmedBillAmounts::bacQnt;
        if (vSender == &PriceEdit) changed = TmedBillAmounts::bacPrice;
        if (vSender == &PreTotalEdit) changed = TmedBillAmounts::bacPreTotal;
        if (vSender == &DiscountRateEdit) changed = TmedBillAmounts::bacDiscountRate;
        if (vSender == &DiscountEdit) changed = TmedBillAmounts::bacDiscount;
        if (vSender == &TaxRateEdit) changed = TmedBillAmounts::bacTaxRate;
        if (vSender == &TaxEdit) changed = TmedBillAmounts::bacTax;
        // The changed field tells the rules which value was typed and which ones follow from it.
        // With quantity 2, price 150, discount rate 10 and tax rate 15 the sum is 300, the
        // discount 30, the tax 15 % of 270 = 40.5 and the total 310.5.
        amounts.Recalc(changed);
        // The edit typed in shows what the rules made of it too: a sum typed
        // at quantity 0 is 0, a discount under a set rate the rate's.
        const auto show = [](TvqeDBNumberEdit& vEdit, Currency vValue) {
            // An edit that already holds the value is not touched, so its text is not rewritten
            // under the user's cursor.
            if (vEdit.AsCurrency() != vValue) vEdit.SetAsCurrency(vValue);
        };
        show(PriceEdit, amounts.Price);
        show(PreTotalEdit, amounts.PreTotal);
        show(DiscountRateEdit, amounts.DiscountRate);
        show(DiscountEdit, amounts.Discount);
        show(TaxRateEdit, amounts.TaxRate);
        show(TaxEdit, amounts.Tax);
        show(TotalEdit, amounts.Total);
    }
    // Stands outside the block on purpose: inside it the form still counts as loading and
    // UpdateExpenseRows would return at once.
    UpdateExpenseRows();
}

void TmsrvBillsForm::AccountChanged() {
    const auto patient = static_cast<Integer>(AccEdit.Data());
    // Comes before the loading check, so the list of courses follows the patient during a load as
    // well; the class and the tax rate are left alone then.
    TreatmentsEdit.SetPatient(patient);
    if (IsLoadingData()) return;
    FAccMtsClass = patient != 0 ? MsrvAgent().LookupPntMtsClass(patient) : 0;
    UpdateTaxData();
}

void TmsrvBillsForm::ServiceChanged() {
    // The services' step: the service's settings, and for a new bill its
    // descriptors and expense split.
    ServicesEditDataChanged();
    if (IsLoadingData()) return;
    // Has to come before UpdateTaxData, which reads the account, the rates and the class from
    // msrvInfo.
    FmsrvData->SetmedService(static_cast<Integer>(ServicesEdit.Data()));
    UpdateTaxData();
}

// Takes over the settings of the service held by FmsrvData and replaces a discount rate typed
// earlier. The edits are set outside a loading scope, so each changed rate recalculates the
// amounts through AmountsChange by itself.
void TmsrvBillsForm::UpdateTaxData() {
    if (IsLoadingData()) return;
    const TmsrvInfo& service = FmsrvData->msrvInfo();
    srvAccEdit.SetData(service.Account);
    DiscountRateEdit.SetAsCurrency(service.DiscountRate);
    const Integer activeClass = medClasses::BillClass(service.MtsClass, FAccMtsClass);
    MatClassesEdit.SetData(activeClass);
    Currency rate;
    // Without an active class, or with a direction other than -1 and 1, neither line assigns a
    // rate.
    if (activeClass != 0 && service.Direction == -1) rate = FmsrvData->MatClasses().OutTaxRate(activeClass);
    if (activeClass != 0 && service.Direction == 1) rate = FmsrvData->MatClasses().InTaxRate(activeClass);
    // Through the edit's change: the tax and the total follow the rate.
    if (TaxRateEdit.AsCurrency() != rate)
        TaxRateEdit.SetAsCurrency(rate);
    else
        AmountsChange(nullptr);
    // Only a new bill with a service gets its grids filled from the service. A stored bill keeps
    // the descriptor values and the expense split saved with it.
    if (DBState() == dbsNew && service.ID != 0) {
        srvDescriptorsGrid.ReadGrid(-1, GatherParams());
        srvExpenseGrid.LoadService(service.ID);
    }
    UpdateReadOnly();
}

// The quantity is worked out before the total and goes through its edit's change, so sum, tax and
// expense rows already follow it. A service without a total formula is therefore finished at that
// point.
void TmsrvBillsForm::DescriptorChanged() {
    if (IsLoadingData() || srvDescriptorsGrid.IsUpdating()) return;
    const TsrvInfo& info = SrvInfo();
    if (!info.QntFormula.empty()) {
        const std::unique_ptr<TprmFormula> formula = srvDescriptorsGrid.CreateFormula();
        formula->SetVQLString(info.QntFormula);
        QntEdit.SetAsCurrency(formula->AsCurrency());
    }
    if (info.TotalFormula.empty()) return;
    const std::unique_ptr<TprmFormula> formula = srvDescriptorsGrid.CreateFormula();
    formula->SetVQLString(info.TotalFormula);
    // The formula's result is written under the loading flag. Without it setting the sum would
    // start AmountsChange, and each further edit would start it again over values only partly
    // replaced.
    if (BeginLoadingData()) {
        const prmDBCtrls::TScopeEnd done([this] { (void)EndLoadingData(); });
        TmedBillAmounts amounts = Amounts();
        amounts.ApplyTotalFormula(formula->AsCurrency());
        PreTotalEdit.SetAsCurrency(amounts.PreTotal);
        PriceEdit.SetAsCurrency(amounts.Price);
        DiscountEdit.SetAsCurrency(amounts.Discount);
        TaxEdit.SetAsCurrency(amounts.Tax);
        TotalEdit.SetAsCurrency(amounts.Total);
    }
    UpdateExpenseRows();
}

// ---------------------------------------------------------------- save

void TmsrvBillsForm::InitPostValidators() {
    // Calls the document form's checks and passes over those of the services' form, so a services'
    // rule that should hold here must be listed below.
    TvqaMunimentForm::InitPostValidators();
    const auto error = [](bool vFailed, std::string_view vMsg, TWinControl* vControl) {
        TprmValidateItem::Create(vFailed, prmLangs::_(std::string(vMsg)), vkError, vControl);
    };
    error(AccEdit.Data() == 0, srvBills::MsgNoAccount, &AccEdit);
    error(ServicesEdit.Data() == 0, srvBills::MsgNoService, &ServicesEdit);
    error(srvAccEdit.Data() == 0, srvBills::MsgNoSrvAccount, &srvAccEdit);
    // A discount equal to the sum passes: 100 on 100 is accepted, 100.01 is not.
    error(DiscountEdit.AsCurrency() > PreTotalEdit.AsCurrency(), srvBills::MsgInvalidValue, &DiscountEdit);
    srvDescriptorsGrid.InitPostValidators();
}

void TmsrvBillsForm::DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) {
    // The document form's step (a new bill's journal from the insert); the
    // services' voucher is not written: the medical writer writes its own.
    TvqaMunimentForm::DoWriteCustomData(vID, Command);
    // Set again from the edit, so the expenses and the voucher below use the service the screen
    // holds at the time of saving.
    FmsrvData->SetmedService(static_cast<Integer>(ServicesEdit.Data()));
    // Goes before WriteMedVoucher, which works on the same FmsrvData.
    srvExpenseGrid.WriteExpenses(*FmsrvData);
    TSrvBillsRec bill;
    bill.ID = vID;
    bill.Journal = Journal();
    bill.Muniment = Muniment();
    bill.Account = static_cast<Integer>(AccEdit.Data());
    bill.Service = static_cast<Integer>(ServicesEdit.Data());
    bill.SrvAccount = static_cast<Integer>(srvAccEdit.Data());
    bill.Branch = 0;
    bill.SubAccount = static_cast<Integer>(SubAccountsEdit.Data());
    bill.AccDealer = static_cast<Integer>(DealerEdit.Data());
    bill.Date = DateEdit.AsDate();
    bill.Cur = static_cast<Integer>(CurEdit.Data());
    bill.Equ = EquEdit.AsDouble();
    // A bill without a currency takes the base currency together with its rate, as the two belong
    // together. When no accounting agent is open both keep what the edits gave.
    if (bill.Cur == 0)
        if (const TAccAgent* accounts = vqaClasses::AccAgent()) {
            bill.Cur = accounts->BaseCur().ID;
            bill.Equ = accounts->BaseCur().Equ;
        }
    bill.Qnt = QntEdit.AsCurrency();
    bill.Price = PriceEdit.AsCurrency();
    bill.DiscountRate = DiscountRateEdit.AsCurrency();
    bill.Discount = DiscountEdit.AsCurrency();
    bill.TaxRate = TaxRateEdit.AsCurrency();
    bill.Tax = TaxEdit.AsCurrency();
    bill.Note = NoteEdit.Text();
    // The writer's sum is the bill's sum as stored (a typed sum kept), and
    // its taxes those of the class the screen shows.
    bill.Total = PreTotalEdit.AsCurrency();
    // Neither field gets the bill's end total. For a sum of 300 with discount 30 and tax 40.5 both
    // are 300, not 310.5; the discount and the tax travel in their own fields.
    bill.PreTotal = PreTotalEdit.AsCurrency();
    bill._Tag = MatClassesEdit.Data();
    bill._Hit = 1;
    FmsrvData->WriteMedVoucher(bill);
}

// ---------------------------------------------------------------- links

void TmsrvBillsForm::DoBuildLinks(TprmDBState State) {
    // Builds the document form's links and not those of the services' form, so the tools, report,
    // payment and notice links are all registered below.
    TvqaMunimentForm::DoBuildLinks(State);
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "الخدمه",
        [this](TToolLink*) {
            if (ServicesEdit.Data() == 0) return;
            (void)prmEngines::SeedList()->Execute(std::string(msrvBills::ServicesCardSeed), {"ID"},
                                                  {TValue::From(ServicesEdit.Data())});
        },
        Int64(0), browsing);
    (void)RegisterToolLabel("تقرير");
    (void)RegisterToolLink("تصميم", [this](TToolLink*) { DesignClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("معاينة", [this](TToolLink*) { PreviewClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("طباعة", [this](TToolLink*) { PrintClick(); }, Int64(0), browsing);
    TSrvBillMuniment* kind = GetMunItem();
    TvqeSession* session = vqeSession();
    if (kind != nullptr && session != nullptr) {
        (void)RegisterToolLabel("التسديد");
        const TMuniments& kinds = session->Muniments();
        for (Integer i = 0; i < kinds.Count(); ++i) {
            // Gives null for kinds that are not payment kinds, which the next test skips. A
            // payment kind gets a link only if the user may use it, its options mark it as a
            // payment and this bill's kind accepts it. The link keeps the bare pointer, so the
            // kind must live as long as the link.
            auto* payKind = dynamic_cast<TPaymentMuniment*>(kinds.Items(i));
            if (payKind == nullptr || !session->IsAllow(payKind) ||
                !payKind->Options()->GetAsBoolean("MnoIsPayment") || !kind->AllowPayment(payKind->ID()))
                continue;
            (void)RegisterToolLink(
                payKind->Name() + "{$t-}", [this, payKind](TToolLink*) { PaymentsClick(payKind); },
                Int64(payKind->ID()), browsing);
        }
    }
    // Emptied first, so a bill without a journal, or a form without an accounting agent, does not
    // keep the notices of the bill shown before.
    FJurPayments.clear();
    TAccAgent* accounts = vqaClasses::AccAgent();
    if (accounts != nullptr && Journal() != 0) FJurPayments = vqaClasses::EnumJurPayments(*accounts, Journal());
    if (FJurPayments.empty()) return;
    (void)RegisterToolLabel("الاشعارات");
    for (const TDataKeyArrayRec& payment : FJurPayments) {
        // The link captures copies of the two numbers and not the record, because FJurPayments is
        // cleared or refilled while links may still exist.
        const Int64 id = payment.Tag;
        const Integer paymentKind = payment.Data;
        (void)RegisterToolLink(
            std::to_string(id) + " – " + payment.Name + "{$t-}",
            [paymentKind, id](TToolLink*) {
                // The session is asked for at the click and not captured, so a click without a
                // session does nothing.
                if (TvqeSession* current = vqeSession()) current->RunMuniment(paymentKind, id);
            },
            id, browsing);
    }
}
