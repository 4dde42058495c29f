/*
 * Edits an installment document: a client account, an intermediate account, a value in some
 * currency and the payments that make it up. FLocalValue, FShownValue and FHasLocal are shared by
 * loading, clearing and UpdateEdits, so that a change of rate converts the base value and not an
 * already converted one. PlanClick turns the edits into a plan from which the grid makes its
 * lines. The validators hold the value against the grid's totals, and DoWriteCustomData replaces
 * the journal's voucher on the transaction that saves the document.
 */
#include "modules/accounting/plugin/Installments.h"

#include "modules/accounting/plugin/InstRepayment.h"
#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/dialogs/SelectInstWay.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "modules/documents/vqrClasses.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cInstScreenWidth = 900;
// The header's height in rows: the edits take six, the side links the rest.
constexpr Integer cInstRows = 13;
constexpr Integer cInstGridHeight = 230;

// While it lives UpdateEdits does not run again.
struct TInstGuard {
    // The flag is cleared on every way out of the scope, early returns and exceptions included. It
    // is cleared and not restored, so two guards must not be nested on one flag; UpdateEdits tests
    // it first.
    explicit TInstGuard(bool& vFlag) : Flag(vFlag) { Flag = true; }
    ~TInstGuard() { Flag = false; }
    TInstGuard(const TInstGuard&) = delete;
    TInstGuard& operator=(const TInstGuard&) = delete;
    bool& Flag;
};

} // namespace

TInstallmentsForm::TInstallmentsForm() : FInstItemsGrid(rtl::New<TvqaInstItemsGrid>()), InstItemsGrid(*FInstItemsGrid) {
    FJournalField = "InstJournal";
    FSessionField = "InstSession";
    FMunimentField = "InstMuniment";
    vqaVoucherScreens::Frame(*this, "InstallmentsForm", _(std::string(Installments::Caption)));
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "InstAccount", "الحساب", 0, 0);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "InstDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(AccBrokerEdit, this, "AccBrokerEdit", "InstAccBroker", "الحساب الوسيط", 0, 1);
    AccBrokerEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(SubAccountEdit, this, "SubAccountEdit", "InstSubAccount", "الثانوي", 1, 1);
    SubAccountEdit.SetAccountFld("InstAccount");
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "InstBranch", "الفرع", 0, 2);
    BranchEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", "InstValue", "القيمة", 1, 2);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", "InstCur", "العملة", 0, 3);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", "InstEqu", "التحويل", 1, 3);
    CurEdit.SetEquEdit(&EquEdit);
    vqaPlace::Labelled(DebitEdit, this, "DebitEdit", "InstDebit", "مدين", 0, 4);
    vqaPlace::Labelled(CreditEdit, this, "CreditEdit", "InstCredit", "دائن", 1, 4);
    DebitEdit.SetReadOnly(true);
    CreditEdit.SetReadOnly(true);
    // Bound to no field: the balance is derived as debit less credit, both on load and in
    // UpdateEdits.
    vqaPlace::Labelled(BalanceEdit, this, "BalanceEdit", nullptr, "الرصيد", 0, 5);
    BalanceEdit.SetReadOnly(true);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "InstNote", "ملاحظات", 1, 5);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 0, cInstScreenWidth, 22);
    StatusBar.SetAlign(alBottom);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cInstRows + 6;
    // The height adds the grid's 230 and the status bar's 22 to the header, so the two controls
    // aligned to the bottom fill what lies below gridTop.
    SetClientSize(cInstScreenWidth, gridTop + cInstGridHeight + 22);
    InstItemsGrid.SetName("InstItemsGrid");
    InstItemsGrid.SetParent(this);
    InstItemsGrid.SetBounds(0, gridTop, cInstScreenWidth, cInstGridHeight);
    InstItemsGrid.SetAlign(alBottom);
    InstItemsGrid.SetSolid(true);

    AccEdit.OnDataChanged = [this] { SubAccountEdit.SetAccount(static_cast<Integer>(AccEdit.Data())); };
    AccEdit.OnExitChanged = [this] { AccEditExit(); };
    AccBrokerEdit.OnExitChanged = [this] { AccBrokerEditExit(); };
    DateEdit.OnExitChanged = [this] { DateEditExit(); };
    CurEdit.OnExitChanged = [this] { CurEditExit(); };
    EquEdit.OnExitChanged = [this] { EquEditExit(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TInstallmentsForm::~TInstallmentsForm() {
    BeforeDestruction();
    // The handlers reach other edits of the form, so they go before those are detached and
    // destroyed.
    AccEdit.OnDataChanged = nullptr;
    for (TprmCustomEdit* edit :
         std::initializer_list<TprmCustomEdit*>{&AccEdit, &AccBrokerEdit, &DateEdit, &CurEdit, &EquEdit})
        edit->OnExitChanged = nullptr;
    vqaPlace::Detach({&AccEdit, &DateEdit, &AccBrokerEdit, &SubAccountEdit, &BranchEdit, &ValueEdit, &CurEdit, &EquEdit,
                      &DebitEdit, &CreditEdit, &BalanceEdit, &NoteEdit, &StatusBar, &InstItemsGrid});
}

TInstallmentMuniment* TInstallmentsForm::InstMunItem() {
    return dynamic_cast<TInstallmentMuniment*>(MunItem());
}

void TInstallmentsForm::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "Installments";
    Info.IDField = "InstID";
    Info.DefaultControl = &AccEdit;
}

void TInstallmentsForm::DoMunimentChanged() {
    TvqaMunimentForm::DoMunimentChanged();
    InstItemsGrid.CurArr = CurArr;
    InstItemsGrid.SetMuniment(Muniment());
}

Integer TInstallmentsForm::Broker() {
    // The account chosen on the document wins over the kind's: with 12 in the edit and 30 in the
    // kind the result is 12, with an empty edit 30. A result of 0 means neither has one, which
    // InitPostValidators reports.
    const Integer broker = static_cast<Integer>(AccBrokerEdit.Data());
    if (broker != 0) return broker;
    const TInstallmentMuniment* kind = InstMunItem();
    return kind != nullptr ? kind->AccBroker() : 0;
}

// ---------------------------------------------------------------- states

void TInstallmentsForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState != dbsNew) return;
    // A base value kept from an earlier document must not be converted into the new one.
    FHasLocal = false;
    DateEdit.LoadServerDate();
    TInstallmentMuniment* kind = InstMunItem();
    TAccAgent* agent = vqaClasses::AccAgent();
    if (kind == nullptr) return;
    // Without an agent or a default currency the two edits are left alone; UpdateEdits fills an
    // empty currency with the base currency and its rate.
    if (agent != nullptr && kind->DefCur() != 0) {
        const TCurrencyInfo currency = vqaClasses::LookupCurInfo(*agent, kind->DefCur());
        CurEdit.SetInfo(currency);
        EquEdit.SetAsDouble(currency.Equ);
    }
    vqaVoucherScreens::SetElement(BranchEdit, kind->Branch());
    vqaVoucherScreens::SetElement(AccBrokerEdit, kind->AccBroker());
}

void TInstallmentsForm::DoLoadID(Int64 vID) {
    TvqaMunimentForm::DoLoadID(vID);
    // The stored value is in the document's currency: the base value it
    // came from is what a change of rate converts.
    FShownValue = ValueEdit.AsCurrency();
    // A stored 250 at a rate of 4 gives a base value of 1000. A rate of 0 counts as 1, so the
    // value is then its own base.
    FLocalValue = Currency::FromDouble(FShownValue.ToDouble() * (EquEdit.AsDouble() != 0 ? EquEdit.AsDouble() : 1.0));
    FHasLocal = true;
    BalanceEdit.SetAsCurrency(DebitEdit.AsCurrency() - CreditEdit.AsCurrency());
    SubAccountEdit.SetAccount(static_cast<Integer>(AccEdit.Data()));
    UpdateStatus();
}

void TInstallmentsForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqaMunimentForm::DoClearData(Action, KeepControls);
    if (Action == pdaNone || Action == pdaNew) BalanceEdit.SetAsCurrency(Currency());
    FHasLocal = false;
    UpdateStatus();
}

void TInstallmentsForm::UpdateStatus() {
    // An ID of 0 means no stored document and empties both panels; a stored one without a number
    // shows only the user.
    FStatus[0] = ID() != 0 ? UserName() : std::string();
    FStatus[1] = ID() != 0 && JurMunNumber() != 0 ? std::to_string(JurMunNumber()) : std::string();
    StatusBar.SetCaption(FStatus[0] + "   |   " + FStatus[1]);
}

std::string TInstallmentsForm::StatusText(Integer vPanel) const {
    // Panels 0 and 1 exist; another index gives an empty text instead of reading outside FStatus.
    return vPanel >= 0 && vPanel < 2 ? FStatus[vPanel] : std::string();
}

// ---------------------------------------------------------------- the edits

void TInstallmentsForm::UpdateEdits(bool vBalance, bool vValue) {
    // Setting the edits below can lead back here through their handlers, and a nested run would
    // work on half-updated values.
    if (FUpdating) return;
    const TInstGuard guard(FUpdating);
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return;
    // Looked up only for a new document; a stored one keeps the debit and credit it was loaded
    // with.
    if (vBalance && DBState() == dbsNew) {
        std::unique_ptr<TAccBuffer> buffer =
            vqaClasses::LookupAccBalance(*agent, static_cast<Integer>(AccEdit.Data()),
                                         static_cast<Integer>(BranchEdit.Data()), 0, DateEdit.AsDate());
        const TBalance& balance = buffer->Balance();
        DebitEdit.SetAsCurrency(balance.Debit);
        CreditEdit.SetAsCurrency(balance.Credit);
        BalanceEdit.SetAsCurrency(balance.Debit - balance.Credit);
    }
    if (CurEdit.Data() == 0) {
        CurEdit.SetInfo(agent->BaseCur());
        EquEdit.SetAsDouble(agent->BaseCur().Equ);
    }
    // The rate divides the base value below, so it must not be 0.
    if (EquEdit.AsDouble() == 0) EquEdit.SetAsDouble(1.0);
    const double rate = EquEdit.AsDouble();
    const Currency shown = ValueEdit.AsCurrency();
    // A value the user typed (or none kept) is the base value to convert.
    if (!FHasLocal || shown != FShownValue) {
        // An empty value takes the balance as its base, which is negative when credit exceeds
        // debit. A typed value is taken up only when vValue is set; otherwise the edits stay as
        // they are.
        if (shown == Currency()) {
            FLocalValue = BalanceEdit.AsCurrency();
        } else if (vValue) {
            FLocalValue = shown;
        } else {
            return;
        }
        FHasLocal = true;
    } else if (!vValue) {
        return;
    }
    // The base value is divided, not the amount on the screen. A typed 1000 at a rate of 4 shows
    // 250; at a rate of 5 the 250 still equals FShownValue, so the kept 1000 is used and gives
    // 200, not 50. FShownValue must stay in step with the edit, because that comparison tells a
    // typed value from a converted one.
    FShownValue = Currency::FromDouble(FLocalValue.ToDouble() / rate);
    ValueEdit.SetAsCurrency(FShownValue);
}

// ---------------------------------------------------------------- the plan

TvqaInstWay TInstallmentsForm::CurrentPlan() {
    TvqaInstWay plan;
    plan.Clear();
    plan.Cur.ID = static_cast<Integer>(CurEdit.Data());
    plan.Cur.Name = CurEdit.Text();
    plan.Cur.Equ = EquEdit.AsDouble() != 0 ? EquEdit.AsDouble() : 1.0;
    // With no currency chosen the whole base currency is taken, its rate included, so a rate left
    // in EquEdit does not count.
    if (plan.Cur.ID == 0) {
        if (const TAccAgent* agent = vqaClasses::AccAgent()) plan.Cur = agent->BaseCur();
    }
    plan.Value = ValueEdit.AsCurrency();
    plan.Acc = static_cast<Integer>(AccEdit.Data());
    plan.AccBroker = Broker();
    plan.PayStartDate = DateEdit.AsDate();
    return plan;
}

void TInstallmentsForm::PlanClick() {
    // The link is off in the other states; this test covers a direct call as well.
    if (DBState() != dbsNew && DBState() != dbsEdit) return;
    TvqaInstWay plan = CurrentPlan();
    if (!SelectInstWay::DoSelectInstWay(plan)) return;
    InstItemsGrid.MakeInstallments(plan);
}

bool TInstallmentsForm::RepaymentClick() {
    // The dialog gets the account and the kind but not this document, so its list is not limited
    // to the installments entered here.
    return InstRepayment::DoInstRepayment(static_cast<Integer>(AccEdit.Data()), Muniment());
}

// ---------------------------------------------------------------- saving

void TInstallmentsForm::InitPostValidators() {
    TvqaMunimentForm::InitPostValidators();
    TprmValidateItem::Create(AccEdit.Data() == 0, _(std::string(Installments::MsgNoAccount)), vkError, &AccEdit);
    // Tests Broker() and not the edit, so an empty edit passes when the kind brings its own
    // account.
    TprmValidateItem::Create(Broker() == 0, _(std::string(Installments::MsgNoBroker)), vkError, &AccBrokerEdit);
    const Currency value = ValueEdit.AsCurrency();
    // The sign chooses the total to compare with: 1000 must equal the grid's debit total, and
    // -1000 needs a credit total of 1000. A value of 0 is compared with neither.
    const bool differs = (value > Currency() && value != InstItemsGrid.TotalCurDebit()) ||
                         (value < Currency() && value.Abs() != InstItemsGrid.TotalCurCredit());
    TprmValidateItem::Create(differs, _(std::string(Installments::MsgValueNotPays)), vkError, &InstItemsGrid);
    const TInstallmentMuniment* kind = InstMunItem();
    TprmValidateItem::Create(kind != nullptr && kind->UseBranch() && BranchEdit.Data() == 0,
                             _(std::string(Installments::MsgNoBranch)), vkError, &BranchEdit);
}

void TInstallmentsForm::DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqaMunimentForm::DoWriteCustomData(vID, Command);
    if (!InstItemsGrid.Modified()) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    // Both throws come before the delete, so a failed precondition leaves the old voucher in
    // place.
    if (agent == nullptr) throw EprmException("No accounting agent is open");
    TkvcSQLTransaction* transaction = Command.Transaction();
    if (transaction == nullptr) throw EprmException("The installment has no transaction to write its voucher on");
    // The old voucher is deleted and the new one written on the command's own transaction, so both
    // stand or fall with the saved document.
    vqaClasses::DeleteJurVouchers(*transaction, Journal());
    TInstallmentMuniment* kind = InstMunItem();
    const Integer client = static_cast<Integer>(AccEdit.Data());
    const Integer broker = Broker();
    const TDateTime date = DateEdit.AsDate();
    TVouWriter writer;
    writer.SetAccount(client);
    writer.SetDate(date);
    writer.SetMuniment(Muniment());
    writer.SetJournal(Journal());
    writer.SetNote(NoteEdit.Text());
    writer.SetBranch(static_cast<Integer>(BranchEdit.Data()));
    writer.SetSubAccount(static_cast<Integer>(SubAccountEdit.Data()));
    writer.SetRefID(vID);
    // For a kind named Plan and document 57 the note of the lines is "Plan [57]"; the text of
    // NoteEdit goes to the voucher itself.
    const std::string note = rtl::Format("%s [%d]", {kind != nullptr ? kind->Name() : std::string(), vID});
    const Currency value = ValueEdit.AsCurrency();
    Integer cur = static_cast<Integer>(CurEdit.Data());
    double equ = EquEdit.AsDouble();
    if (cur == 0) cur = agent->BaseCur().ID;
    if (equ == 0) equ = 1.0;
    // Positive: the intermediate account debited, the client credited; 0
    // posts no line, and a voucher without lines is not kept.
    if (value != Currency()) {
        // The amount is positive on both lines, and the sign of the value only decides which
        // account comes first. For 1000 the first line is on the broker and the second on the
        // client; for -1000 it is the other way round, with 1000 on each.
        TItmBand band = writer.RegisterBand(value.Abs(), value > Currency() ? broker : client, date, cur, equ,
                                            std::string(), note, false);
        // The second line is the first with the opposite account and its sides swapped, so amount,
        // currency and rate agree and the voucher balances.
        band.Account = value > Currency() ? client : broker;
        band.SwapDebitCredit();
        writer.RegisterBand(band);
    }
    (void)writer.Write(*transaction, 0);
}

void TInstallmentsForm::DoPreviewReport() {
    TvqeSession* session = ERPSession();
    const std::string name = DoGetReportName();
    // Without a report name, a session, its capsules or a matching seed the preview ends without a
    // message.
    if (name.empty() || session == nullptr || session->Capsules() == nullptr) return;
    TSeedItem* seed = session->Capsules()->Find(name);
    if (seed == nullptr) return;
    std::shared_ptr<IMiscParams> params = MakeReportParams();
    params->GetParam("JurID")->SetAsInt64(Journal());
    params->GetParam("IgnoreAuto")->SetAsBoolean(true);
    params->GetParam("Run")->SetAsBoolean(true);
    params->GetParam("Account")->SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    params->GetParam("BreakDetails")->SetAsBoolean(true);
    // Exactly one of the two parameters is set: OnlyDebit for a positive value, OnlyCredit for 0
    // or a negative one.
    params->GetParam(ValueEdit.AsCurrency() <= Currency() ? "OnlyCredit" : "OnlyDebit")->SetAsBoolean(true);
    (void)seed->Execute(params);
}

// ---------------------------------------------------------------- links

void TInstallmentsForm::DoBuildLinks(TprmDBState State) {
    TvqaMunimentForm::DoBuildLinks(State);
    // Attachments, the voucher, repayment and the report belong to a document at rest, so their
    // links are on only while browsing; the plan link is on only for a new or edited document.
    const bool browsing = State == dbsBrowse;
    if (IsAllow("UseArchives")) {
        (void)RegisterToolLabel("ارشفة");
        (void)RegisterToolLink(
            "المرفقات", [this](TToolLink*) { AttachmentsClick(nullptr); }, Int64(0), browsing);
    }
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        std::string(Installments::PlanLink), [this](TToolLink*) { PlanClick(); }, Int64(0),
        State == dbsNew || State == dbsEdit);
    (void)RegisterToolLink(
        "السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), browsing);
    (void)RegisterToolLink(
        std::string(Installments::RepaymentLink), [this](TToolLink*) { (void)RepaymentClick(); }, Int64(0), browsing);
    (void)RegisterToolLabel("تقرير");
    (void)RegisterToolLink(
        "تصميم", [this](TToolLink*) { DesignClick(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "معاينة", [this](TToolLink*) { PreviewClick(); }, Int64(0), browsing);
}

void TInstallmentsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqaMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The base is called even without a list, but the import wizards' privileges are added only
    // when there is one.
    if (vPrivileges == nullptr) return;
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
}
