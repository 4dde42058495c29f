/*
 * Implements the payment screen in two layers. TPaymentsScreen places the bound controls, reads
 * columns that have no control, and offers the shared tool links; TPaymentsForm adds the editing
 * rules, defaults and checks. On a save, DoBeforePost works out the debit or credit side and
 * missing defaults, DoWriteCustomData writes the voucher from the edits, and DoAfterPost opens the
 * cash drawer and sends notices. The link number FPayLink, read with the row, makes a payment
 * read-only and brings up the others that share it.
 */
#include "modules/accounting/plugin/Payments.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesNotices.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "modules/documents/vqrClasses.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeElements.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesDevices.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cPayScreenWidth = 900;
// Matches the field rows 0 to 9 placed by the constructor. The top of the descriptors grid is
// computed from it, so a new row without a higher count would end up under the grid.
constexpr Integer cPayRows = 10;
constexpr Integer cPayGridHeight = 150;

TSQLName pyName(const char* vName) {
    return TSQLName(vName);
}

// A command without a parameter of this name is left as it is, so the caller need not know which
// columns the statement carries.
void pyWriteKey(TkvcSQLCommand& vCommand, const char* vName, Integer vValue) {
    if (TkvcParam* param = vCommand.Param(vName)) kvFields::WriteAsForeign(param, vValue);
}

void pyWriteDouble(TkvcSQLCommand& vCommand, const char* vName, double vValue) {
    if (TkvcParam* param = vCommand.Param(vName)) kvFields::WriteAsDouble(param, vValue);
}

// Hides the status line however the import ends.
struct TPayStatusScope {
    // Sender is kept as a plain pointer and used again by the destructor, so it has to outlive the
    // scope.
    explicit TPayStatusScope(const TObject* vSender) : Sender(vSender) {
        prmClasses::MsgBox()->ShowStatus(Sender, _("Importing"));
    }
    ~TPayStatusScope() { prmClasses::MsgBox()->HideStatus(Sender); }
    // A copy would hide the same status line a second time when it is destroyed.
    TPayStatusScope(const TPayStatusScope&) = delete;
    TPayStatusScope& operator=(const TPayStatusScope&) = delete;
    const TObject* Sender;
};

} // namespace

// ============================================================================
// TPaymentsScreen
// ============================================================================

TPaymentsScreen::TPaymentsScreen(const char* vName, std::string_view vCaption)
    : FPayDescriptorsGrid(rtl::New<TpayDescriptorsGrid>()), PayDescriptorsGrid(*FPayDescriptorsGrid) {
    FJournalField = "PayJournal";
    FSessionField = "PaySession";
    FMunimentField = "PayMuniment";
    vqaVoucherScreens::Frame(*this, vName, _(std::string(vCaption)));
    NameLbl.SetName("_NameLbl");
    NameLbl.SetParent(this);
    NameLbl.SetBounds(vqaPlace::FirstLeft, vqaPlace::FirstTop, vqaPlace::ColumnWidth, 24);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "PayDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(AccBenefitEdit, this, "AccBenefitEdit", "PayAccount", "حساب المستفيد", 0, 1);
    vqaPlace::Labelled(SubAccountEdit, this, "SubAccountEdit", "PaySubAccount", "الثانوي", 1, 1);
    // The sub-account depends on the beneficiary account, so this names the column that
    // AccBenefitEdit is bound to. AccBenefitEditDataChanged passes on the account itself while the
    // user edits.
    SubAccountEdit.SetAccountFld("PayAccount");
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", "PayValue", "القيمة", 0, 2);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "PayDoc", "الوثيقة", 1, 2);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", "PayCur", "العملة", 0, 3);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", "PayEqu", "التحويل", 1, 3);
    CurEdit.SetEquEdit(&EquEdit);
    vqaPlace::Labelled(AccMoveEdit, this, "AccMoveEdit", "PayAccMove", "حساب الحركة", 0, 4);
    vqaPlace::Labelled(DealerEdit, this, "DealerEdit", "PayAccDealer", "المندوب", 1, 4);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "PayBranch", "الفرع", 0, 5);
    vqaPlace::Labelled(ToBranchEdit, this, "ToBranchEdit", "PayToBranch", "الى الفرع", 1, 5);
    vqaPlace::Labelled(DueDateEdit, this, "DueDateEdit", "PayDueDate", "تاريخ الاستحقاق", 0, 6);
    vqaPlace::Labelled(BatchEdit, this, "BatchEdit", "PayBatch", "الوجبه", 1, 6);
    // Hidden but still bound to PayBatch: the value is loaded with the row, and DoWriteCustomData
    // passes it to the voucher.
    BatchEdit.SetVisible(false);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "PayNote", "ملاحظات", 0, 7, vqaPlace::ColumnWidth * 2 + 16);
    vqaPlace::Labelled(AccIncomeEdit, this, "AccIncomeEdit", "PayAccIncome", "حـساب الايراد", 0, 8);
    vqaPlace::Labelled(CutRateEdit, this, "CutRateEdit", "PayCutRate", "نسبه الاقتطاع", 1, 8);
    vqaPlace::Labelled(AccCommissionEdit, this, "AccCommissionEdit", "PayAccCommission", "حساب العموله", 0, 9);
    vqaPlace::Labelled(CommissionRateEdit, this, "CommissionRateEdit", "PayCommissionRate", "نسبه العموله", 1, 9);
    for (TvqaAccountsEdit* edit : {&AccBenefitEdit, &AccMoveEdit, &AccIncomeEdit, &AccCommissionEdit})
        edit->SetLeach(lchChilds);
    BranchEdit.SetLeach(lchChilds);
    ToBranchEdit.SetLeach(lchChilds);
    // The income and commission fields are not typed in. DoBeforePost fills them from the payment
    // kind when they are empty.
    AccIncomeEdit.SetReadOnly(true);
    CutRateEdit.SetReadOnly(true);
    AccCommissionEdit.SetReadOnly(true);
    CommissionRateEdit.SetReadOnly(true);

    // "معلومات": the user, the number and the creation time, beside the header.
    const Integer panelLeft = vqaPlace::FirstLeft + 2 * (vqaPlace::ColumnWidth + 16);
    LabelControl.SetName("LabelControl");
    LabelControl.SetParent(this);
    LabelControl.SetCaption("معلومات");
    LabelControl.SetDrawCells(true);
    // Tall enough for the three rows that UpdateInfoPanel fills, plus 2. A fourth row there needs
    // a larger factor here.
    LabelControl.SetBounds(panelLeft, vqaPlace::FirstTop, cPayScreenWidth - panelLeft - vqaPlace::FirstLeft,
                           LabelControl.ItemHeight() * 3 + 2);

    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cPayRows + 6;
    SetClientSize(cPayScreenWidth, gridTop + cPayGridHeight);
    PayDescriptorsGrid.SetName("PayDescriptorsGrid");
    PayDescriptorsGrid.SetParent(this);
    PayDescriptorsGrid.SetBounds(0, gridTop, cPayScreenWidth, cPayGridHeight);
    PayDescriptorsGrid.SetAlign(alBottom);

    // One handler serves the three edits, yet it reads AccBenefitEdit alone; a change in either of
    // the others hands the same account over again.
    for (TvqaAccountsEdit* edit : {&AccBenefitEdit, &AccIncomeEdit, &AccCommissionEdit})
        edit->OnDataChanged = [this] { AccBenefitEditDataChanged(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TPaymentsScreen::~TPaymentsScreen() {
    BeforeDestruction();
    // The handlers capture this form, so they are dropped before the edits are detached and
    // destroyed; a late change would otherwise call into a form that is half gone.
    for (TvqaAccountsEdit* edit : {&AccBenefitEdit, &AccIncomeEdit, &AccCommissionEdit})
        edit->OnDataChanged = nullptr;
    vqaPlace::Detach({&NameLbl,       &DateEdit,    &AccBenefitEdit, &SubAccountEdit,  &ValueEdit,
                      &DocEdit,       &CurEdit,     &EquEdit,        &AccMoveEdit,     &DealerEdit,
                      &BranchEdit,    &ToBranchEdit, &DueDateEdit,   &BatchEdit,       &NoteEdit,
                      &AccIncomeEdit, &CutRateEdit, &AccCommissionEdit, &CommissionRateEdit, &LabelControl,
                      &PayDescriptorsGrid});
}

// Null when there is no kind, or when the kind is not a payment kind, so callers test the result.
// The object belongs to the session, which may replace it when its kinds are reloaded; don't keep
// the pointer.
TPaymentMuniment* TPaymentsScreen::PayMunItem() {
    return dynamic_cast<TPaymentMuniment*>(MunItem());
}

// True when another kind of document owns the journal. With a journal present, journal kind 7 and
// payment kind 3 give true, 3 and 3 give false. No journal, or a journal without a kind, gives
// false.
bool TPaymentsScreen::JournalOfOtherKind() {
    return Journal() != 0 && JurMuniment() != 0 && JurMuniment() != Muniment();
}

void TPaymentsScreen::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "Payments";
    Info.IDField = "PayID";
    Info.DefaultControl = &AccBenefitEdit;
}

// Works on a copy because the gather passed in is constant. The four columns added here have no
// control on the screen, and DoReadCustomData picks them up from the result.
TSQLText TPaymentsScreen::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    for (const char* field : {"PayLink", "PayCreateDate", "PayDebit", "PayCredit"})
        gather.RegisterField(pyName(field));
    return TvqaMunimentForm::MakeSelectSQL(gather);
}

void TPaymentsScreen::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqaMunimentForm::DoReadCustomData(vID, Command);
    // Reset first, so that a column missing from the result can't leave the previous payment's
    // value behind. FPayLink matters most: TPaymentsForm bases its read-only state and its list of
    // linked payments on it.
    FPayLink = 0;
    FPayCreateDate = TDateTime();
    FPayDebit = Currency();
    FPayCredit = Currency();
    vqeElements::ReadField(Command.Fields()->Find("PayLink"), FPayLink);
    vqeElements::ReadField(Command.Fields()->Find("PayCreateDate"), FPayCreateDate);
    vqeElements::ReadField(Command.Fields()->Find("PayDebit"), FPayDebit);
    vqeElements::ReadField(Command.Fields()->Find("PayCredit"), FPayCredit);
}

// These members are no controls, so they are cleared whatever KeepControls says. A link number
// left over would make the next payment refuse an edit.
void TPaymentsScreen::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqaMunimentForm::DoClearData(Action, KeepControls);
    FPayLink = 0;
    FPayCreateDate = TDateTime();
    FPayDebit = Currency();
    FPayCredit = Currency();
    FLinked.clear();
}

void TPaymentsScreen::DoParamsChanged() {
    TvqaMunimentForm::DoParamsChanged();
    TvqeMunimentItem* kind = MunItem();
    NameLbl.SetCaption(kind != nullptr ? kind->Name() : std::string());
    if (kind != nullptr && kind->Color() != clNone) NameLbl.Font().SetColor(kind->Color());
}

void TPaymentsScreen::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqaMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* name : Payments::FieldPrivileges)
        TPrivilege::Create(vPrivileges, name);
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
}

// Also called directly after a load and after the defaults of a new payment are set, so that the
// sub-account edit follows the account in those cases as well.
void TPaymentsScreen::AccBenefitEditDataChanged() {
    SubAccountEdit.SetAccount(static_cast<Integer>(AccBenefitEdit.Data()));
}

// Opens the document that wrote the journal, found by the journal's own kind and reference and not
// by those of this payment.
void TPaymentsScreen::JournalLinkClick() {
    if (TvqeSession* session = ERPSession()) session->RunMuniment(JurMuniment(), JurRefID());
}

// Shared by the payment form and the repeal form, which call it from DoBuildLinks after the base.
// Each link gets the browsing flag, which is true in the browse state and false while a payment is
// being entered or edited.
void TPaymentsScreen::BuildCommonLinks(TprmDBState State) {
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("تقرير");
    (void)RegisterToolLink("تصميم", [this](TToolLink*) { DesignClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("معاينة", [this](TToolLink*) { PreviewClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("طباعة", [this](TToolLink*) { PrintClick(); }, Int64(0), browsing);
    if (IsAllow("UseArchives")) {
        (void)RegisterToolLabel("ارشفة");
        (void)RegisterToolLink("المرفقات", [this](TToolLink*) { AttachmentsClick(nullptr); }, Int64(0), browsing);
    }
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), browsing);
    // The archive right is asked of the form, but the supervisor right of the session. Without a
    // session the audit link is left out.
    TvqeSession* session = ERPSession();
    if (session != nullptr && session->IsAllow("Supervisor"))
        (void)RegisterToolLink("سجل العمليات", [this](TToolLink*) { ViewPayAuditsClick(nullptr); }, Int64(0),
                               browsing);
}

// Registers a heading, then a link to the document that owns the journal if it is of another kind,
// then one link per entry of FLinked if vLinked is set. The heading has no test of its own, so
// callers check beforehand that there is something to list.
void TPaymentsScreen::BuildJournalLinks(bool vLinked) {
    const bool browsing = DBState() == dbsBrowse;
    TvqeSession* session = ERPSession();
    (void)RegisterToolLabel(std::string(Payments::LinksLabel));
    // The kind may be unknown to the session; the link is then still made, with an empty name in
    // its caption.
    TCustomMunimentItem* journalKind = session != nullptr ? session->Muniments().GetMunItem(JurMuniment()) : nullptr;
    if (JournalOfOtherKind())
        (void)RegisterToolLink(rtl::Format("%s{$t-}", {journalKind != nullptr ? journalKind->Name() : std::string()}),
                               [this](TToolLink*) { JournalLinkClick(); }, Int64(0), browsing);
    if (!vLinked) return;
    TvqeMunimentItem* kind = MunItem();
    const std::string name = kind != nullptr ? kind->Name() : std::string();
    // The ID is captured by value because the link is clicked long after the loop has ended, and
    // SetID leads to a load that clears FLinked. ID 412 gives a caption with the kind's name
    // followed by [412].
    for (const Int64 id : FLinked)
        (void)RegisterToolLink(rtl::Format("%s [%d]{$t-}", {name, id}), [this, id](TToolLink*) { SetID(id); },
                               id, browsing);
}

// ============================================================================
// TPaymentsForm
// ============================================================================

TPaymentsForm::TPaymentsForm() : TPaymentsScreen("PaymentsForm", Payments::Caption) {}

bool TPaymentsForm::KindLinked() {
    TvqeMunimentItem* kind = MunItem();
    return kind != nullptr && kind->MunData().Linkage;
}

void TPaymentsForm::DoParamsUpdated() {
    TPaymentsScreen::DoParamsUpdated();
    // Combined with the present visibility, so this can hide the button but never bring back one
    // that the base has hidden.
    if (NewBtn() != nullptr) NewBtn()->SetVisible(NewBtn()->Visible() && !KindLinked());
}

// Accept is cleared here and never set, so a refusal by the base stands.
void TPaymentsForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TPaymentsScreen::DoAcceptDBAction(Action, Accept);
    // A linked kind's payments are made from the document they belong to.
    if (Action == pdaNew && KindLinked()) Accept = false;
    // A payment of a link number stays as its link wrote it.
    if (Action == pdaEdit && FPayLink != 0) Accept = false;
}

// Fills a new payment with defaults; a change to any other state ends after the base call. The
// date is set even without a payment kind or an agent, while currency, accounts and branches need
// both.
void TPaymentsForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TPaymentsScreen::DoDBStateChanged(OldState, NewState);
    if (NewState != dbsNew) return;
    // DoLoadID may have forced read-only and disabled these controls for the payment shown before,
    // so both are undone before the defaults go in.
    UpdateReadOnly(ReadOnly());
    for (TControl* control : std::initializer_list<TControl*>{&AccMoveEdit, &AccBenefitEdit, &BranchEdit,
                                                               &ToBranchEdit, &SubAccountEdit})
        control->SetEnabled(true);
    DateEdit.LoadServerDate();
    TPaymentMuniment* kind = PayMunItem();
    TAccAgent* agent = vqaClasses::AccAgent();
    if (kind == nullptr || agent == nullptr) return;
    const TCurrencyInfo currency = vqaClasses::LookupCurInfo(*agent, kind->DefCur());
    CurEdit.SetInfo(currency);
    EquEdit.SetAsDouble(currency.Equ);
    // The kind's own movement account goes first; if it is 0, the cash account from the user's
    // options is taken.
    vqaVoucherScreens::SetElement(AccMoveEdit, kind->AccMove() != 0 ? kind->AccMove() : agent->UserOptions.AccCash);
    vqaVoucherScreens::SetElement(AccBenefitEdit, kind->AccBenefit());
    vqaVoucherScreens::SetElement(BranchEdit, kind->Branch());
    vqaVoucherScreens::SetElement(ToBranchEdit, kind->ToBranch());
    // Called outright, so the sub-account edit gets the default account whether or not setting it
    // by code raises the change event.
    AccBenefitEditDataChanged();
    UpdateInfoPanel();
}

// Collects the payments that share the link number, lets the base load, then settles what may be
// edited. If payments 410, 412 and 413 of one kind share a link number, loading 412 leaves 410 and
// 413 in FLinked. A payment without a link number runs no query.
void TPaymentsForm::DoLoadID(Int64 vID) {
    // The other payments of the link number, before the base builds the links.
    FLinked.clear();
    TvqeSession* session = ERPSession();
    if (FPayLink != 0 && session != nullptr)
        session->TRExecute([&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select \"PayID\" from \"Payments\" where \"PayLink\" = ?Link and \"PayMuniment\" = "
                               "?Muniment and \"PayID\" <> ?ID order by \"PayID\"");
            kvFields::WriteAsInt64(Command.Param("Link"), FPayLink);
            kvFields::WriteAsInteger(Command.Param("Muniment"), Muniment());
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
            // Execute fetches the first row itself, so the loop reads before it calls Next; an
            // empty result skips the body and leaves FLinked empty.
            for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next())
                FLinked.push_back(kvFields::ReadAsInt64(Command.Field("PayID")));
        });
    TPaymentsScreen::DoLoadID(vID);
    // A payment another document wrote keeps its accounts and branches.
    const bool own = DBState() == dbsNew || JurMuniment() == Muniment();
    // For payment kind 3, a journal of kind 3 leaves these enabled, and a journal written by kind
    // 7 disables them. The remaining fields follow the read-only state set next.
    for (TControl* control : std::initializer_list<TControl*>{&AccMoveEdit, &AccBenefitEdit, &BranchEdit,
                                                               &ToBranchEdit, &SubAccountEdit})
        control->SetEnabled(own);
    UpdateReadOnly(ReadOnly() || FPayLink != 0);
    AccBenefitEditDataChanged();
    UpdateInfoPanel();
}

// Sets the read-only state once more after the base's start-up, so that a form opened directly on
// a linked payment starts out locked.
void TPaymentsForm::DoStartUp() {
    TPaymentsScreen::DoStartUp();
    if (FPayLink != 0) UpdateReadOnly(true);
}

// Called after a load and after a new payment gets its defaults, since the user, number and
// creation time change with the record. The rows are numbered 0 to 2 to fit the height given to
// LabelControl.
void TPaymentsForm::UpdateInfoPanel() {
    const std::string user = UserName();
    const Integer number = JurMunNumber();
    const std::string created = vqaVoucherScreens::CreateDateText(FPayCreateDate);
    LabelControl.Fill([&](TLabelItems& Items) {
        Items.CreateLabel(_("UserName"), user)->AtRow(0);
        Items.CreateLabel(_("JurMunNumber"), number)->AtRow(1);
        Items.CreateLabel(_("CreateDate"), created, clNone, vqaVoucherScreens::CreateDateColor)->AtRow(2);
    });
}

// Each item's first argument is the failing case. The amount must not be 0, and both branches are
// required when the kind uses branches. A sub-account can be demanded by the kind or by the
// beneficiary account itself, hence the two checks on one edit.
void TPaymentsForm::InitPostValidators() {
    TPaymentsScreen::InitPostValidators();
    TprmValidateItem::Create(ValueEdit.AsCurrency() == Currency(), _(std::string(Payments::MsgNoValue)), vkError,
                             &ValueEdit);
    const TPaymentMuniment* kind = PayMunItem();
    const bool useBranch = kind != nullptr && kind->UseBranch();
    TprmValidateItem::Create(useBranch && BranchEdit.Data() == 0, _(std::string(Payments::MsgNoBranch)), vkError,
                             &BranchEdit);
    TprmValidateItem::Create(useBranch && ToBranchEdit.Data() == 0, _(std::string(Payments::MsgNoBranch)), vkError,
                             &ToBranchEdit);
    const bool noSubAccount = SubAccountEdit.Data() == 0;
    TprmValidateItem::Create(kind != nullptr && kind->UseSubAccount() && noSubAccount,
                             _(std::string(Payments::MsgNoSubAccount)), vkError, &SubAccountEdit);
    TAccAgent* agent = vqaClasses::AccAgent();
    // The order of the tests matters: the account is looked up only when the sub-account is empty,
    // an agent exists and an account is chosen.
    TprmValidateItem::Create(noSubAccount && agent != nullptr && AccBenefitEdit.Data() != 0 &&
                                 vqaClasses::LookupUseSubAccount(*agent, static_cast<Integer>(AccBenefitEdit.Data())),
                             _(std::string(Payments::MsgNoSubAccount)), vkError, &SubAccountEdit);
    PayDescriptorsGrid.InitPostValidators();
}

// Registered in the form's own gather and not just in the copy made by MakeSelectSQL, because
// DoBeforePost fills parameters of these names when the row is saved.
void TPaymentsForm::DoGatherSQL(TSQLGather& Gather) {
    TPaymentsScreen::DoGatherSQL(Gather);
    Gather.RegisterField(pyName("PayDebit"));
    Gather.RegisterField(pyName("PayCredit"));
}

// Sets the values that the user does not type. The amount is stored at the exchange rate, on one
// side only: 200 at a rate of 1.5 gives 300, which goes to PayDebit for a kind of direction 1 and
// to PayCredit otherwise, with 0 on the other side.
void TPaymentsForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TPaymentsScreen::DoBeforePost(vID, Command);
    TPaymentMuniment* kind = PayMunItem();
    const Currency amount = Currency::FromDouble(ValueEdit.AsCurrency().ToDouble() * EquEdit.AsDouble());
    const bool debit = kind != nullptr && kind->Direction() == 1;
    if (TkvcParam* param = Command.Param("PayDebit")) kvFields::WriteAsCurrency(param, debit ? amount : Currency());
    if (TkvcParam* param = Command.Param("PayCredit")) kvFields::WriteAsCurrency(param, debit ? Currency() : amount);
    if (kind == nullptr) return;
    // An account already present keeps its rate; an empty one takes both from the kind. The edits
    // are set as well as the parameters, because the parameters feed the row while
    // DoWriteCustomData reads the edits for the voucher. The commission below follows the same
    // rule.
    if (AccIncomeEdit.Data() == 0 && kind->AccIncome() != 0) {
        AccIncomeEdit.SetData(kind->AccIncome());
        CutRateEdit.SetAsDouble(kind->CutRate());
        pyWriteKey(Command, "PayAccIncome", kind->AccIncome());
        pyWriteDouble(Command, "PayCutRate", kind->CutRate());
    }
    if (AccCommissionEdit.Data() == 0 && kind->AccCommission() != 0) {
        AccCommissionEdit.SetData(kind->AccCommission());
        CommissionRateEdit.SetAsDouble(kind->CommissionRate());
        pyWriteKey(Command, "PayAccCommission", kind->AccCommission());
        pyWriteDouble(Command, "PayCommissionRate", kind->CommissionRate());
    }
}

// Writes the voucher from what the edits hold, so it relies on DoBeforePost having filled in the
// defaults. A missing agent throws instead of returning quietly, since a return would let the
// payment be saved without its voucher.
void TPaymentsForm::DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TPaymentsScreen::DoWriteCustomData(vID, Command);
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw EprmException("No accounting agent is open");
    TPaymentInfo info = TPaymentInfo::Create(Muniment());
    info.AccBenefit = static_cast<Integer>(AccBenefitEdit.Data());
    info.AccMove = static_cast<Integer>(AccMoveEdit.Data());
    info.AccDealer = static_cast<Integer>(DealerEdit.Data());
    info.AccIncome = static_cast<Integer>(AccIncomeEdit.Data());
    info.AccCommission = static_cast<Integer>(AccCommissionEdit.Data());
    info.Branch = static_cast<Integer>(BranchEdit.Data());
    info.ToBranch = static_cast<Integer>(ToBranchEdit.Data());
    info.SubAccount = static_cast<Integer>(SubAccountEdit.Data());
    info.Batch = static_cast<Integer>(BatchEdit.Data());
    info.Date = DateEdit.AsDate();
    info.DueDate = DueDateEdit.AsDate();
    info.Cur = static_cast<Integer>(CurEdit.Data());
    info.Equ = EquEdit.AsDouble();
    // Stays in the payment's currency, with the rate passed beside it in Equ; unlike PayDebit and
    // PayCredit it is not multiplied here.
    info.Value = ValueEdit.AsCurrency();
    info.CutRate = CutRateEdit.AsDouble();
    info.CommissionRate = CommissionRateEdit.AsDouble();
    info.Doc = DocEdit.Text();
    info.Note = NoteEdit.Text();
    // On the save's transaction: a failure keeps neither the row nor its voucher.
    (void)vqaClasses::WritePayVoucher(*agent, vID, Journal(), info);
}

// Follows a finished save with the cash drawer and the notices. Without a kind, an agent or a
// stored ID there is nothing to act on, and it ends quietly.
void TPaymentsForm::DoAfterPost(TprmDBState OldState) {
    TPaymentsScreen::DoAfterPost(OldState);
    TPaymentMuniment* kind = PayMunItem();
    TAccAgent* agent = vqaClasses::AccAgent();
    if (kind == nullptr || agent == nullptr || ID() == 0) return;
    // Read before anything is sent: queueing a notice may reload the
    // session's kinds, which frees this one.
    const bool inserted = OldState == dbsNew;
    const Integer kindID = kind->ID();
    const std::string drawer = kind->CashDrawer();
    // A new payment opens the drawer in any case, an edited one only if its kind asks for it. The
    // e-mail and SMS templates are likewise chosen by whether the payment was new or edited.
    const bool openDrawer = inserted || kind->EditCashDrawer();
    const Integer emailAccount = kind->EmailAccount();
    const Integer emailTemplate = inserted ? kind->NewEmailTemplate() : kind->EditEmailTemplate();
    const Integer smsTemplate = inserted ? kind->NewSMSTemplate() : kind->EditSMSTemplate();
    if (openDrawer) prmEngines::Cashdrawers()->Open(drawer);
    const Int64 voucher = vqaClasses::VouExistsID(*agent, kindID, ID());
    // The notices need a voucher to refer to, so none are sent without one. The drawer has been
    // opened by then and does not depend on it.
    if (voucher == 0) return;
    vqaClasses::SendEmails(*agent, kindID, ID(), voucher, emailAccount, emailTemplate);
    vqaClasses::SendSMS(*agent, kindID, ID(), voucher, smsTemplate);
}

void TPaymentsForm::DoBuildLinks(TprmDBState State) {
    TPaymentsScreen::DoBuildLinks(State);
    BuildCommonLinks(State);
    (void)RegisterToolLink(std::string(Payments::ImportPaypalCaption), [this](TToolLink*) { ImportPaypalClick(); },
                           Int64(0), State == dbsBrowse);
    // Either reason brings up the section, but the list of linked payments is asked for only when
    // there is a link number. A payment with neither gets no heading.
    if (JournalOfOtherKind() || FPayLink != 0) BuildJournalLinks(FPayLink != 0);
}

void TPaymentsForm::ImportPaypalClick() {
    TPaymentMuniment* kind = PayMunItem();
    if (kind == nullptr) return;
    TOpenDialog dialog;
    dialog.SetFilter(std::string(Payments::PaypalFilter));
    // Cancelling the file dialog ends here, before any status line is shown.
    if (!dialog.Execute()) return;
    bool imported = false;
    {
        const TPayStatusScope status(kind);
        imported = kind->ImportPaypal(dialog.FileName());
    }
    // The inner block has ended by now, so the status line is hidden before the form moves. An
    // import that reports false leaves the form on its present payment.
    if (imported) Last(true);
}
