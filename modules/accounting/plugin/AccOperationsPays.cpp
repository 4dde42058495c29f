// The operation payments board and its entry dialog.

#include "modules/accounting/plugin/AccOperationsPays.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <cstdio>

using prmLangs::_;

namespace {

// Records operation payments for one kind and one day, and lists them on a board. Clicking an
// operation tag runs InsertPayments, which opens the modal entry dialog through NewAppyItem; the
// dialog validates, writes the payment inside a transaction as it closes, and hands back the id.
// The board then reads the grid again and derives the tag figures from the grid's rows. Both forms
// resolve their kind through AcopPayKind and need it in place before anything is written. Rights
// are tested with IsAllow inside the board's actions, so a double click and a tool link meet the
// same check.
constexpr Integer cAppyWidth = 640;
constexpr Integer cAppyHeight = 300;
// The buttons start at 300 - 36 = 264 and are 28 high, so they end at 292 and leave 8 below them.
constexpr Integer cAppyButtonsTop = cAppyHeight - 36;
constexpr Word cAppyF9 = 0x78;
constexpr Word cAppyShiftKey = 0x10;

// The payments grid; a double click edits the current payment.
class TAppyBoardGrid : public TAcopPaymentsGrid {
public:
    // Empty until the board sets it, and emptied again when the board is destroyed, because the
    // handler captures the board.
    std::function<void()> OnEdit;

protected:
    void DblClick() override {
        TAcopPaymentsGrid::DblClick();
        if (OnEdit) OnEdit();
    }
};

// Null comes back for kind 0, without a session, and for an id whose item is of another type,
// which the dynamic_cast filters out. The pointer is borrowed: nothing here frees it, and callers
// must test it before use.
TAcopPaymentsMuniment* AcopPayKind(Integer vKind) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || vKind == 0) return nullptr;
    return dynamic_cast<TAcopPaymentsMuniment*>(session->Muniments().GetMunItem(vKind));
}

// "dd–mm–yyyy", with en dashes.
std::string AppyDayText(TDateTime vDate) {
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(vDate, year, month, day);
    // An en dash takes three bytes in UTF-8, so 5 March 2024 becomes "05–03–2024" in 14 bytes plus
    // the terminator, well within 32.
    char text[32];
    (void)std::snprintf(text, sizeof text, "%02u\u2013%02u\u2013%04u", unsigned(day), unsigned(month), unsigned(year));
    return text;
}

} // namespace

namespace AccOperationsPays {

// Operation 12 gives "LastAppyAccount_12". LoadNew reads and DoAcceptClose writes through this one
// function, so a changed prefix would leave the accounts already remembered under names that are
// no longer read.
std::string LastAccountOption(Integer vOperation) {
    return "LastAppyAccount_" + std::to_string(vOperation);
}

// vID is cleared first, so it is 0 on every path that returns false. The kind is checked before a
// dialog is created for it.
bool DoNewAppyItem(Integer vMuniment, Integer vOperation, TDateTime vDate, Int64& vID) {
    vID = 0;
    if (AcopPayKind(vMuniment) == nullptr) return false;
    auto* form = TprmForm::CreateModal<TEditAppyItemForm>();
    form->UpdateParams(prmClasses::MakeParams());
    if (!form->LoadNew(vMuniment, vOperation, vDate)) {
        // A dialog that failed to load never reaches ShowModal, so it is freed here by hand.
        Application()->FreeForm(form);
        return false;
    }
    if (form->ShowModal() != mrOk) return false;
    vID = form->ID();
    return true;
}

// Takes only the id, since LoadPayment finds the kind, the operation and the day in the stored
// record. False covers both a payment that can't be loaded and a cancelled dialog, so the caller
// can't tell them apart.
bool DoEditAppyItem(Int64 vID) {
    auto* form = TprmForm::CreateModal<TEditAppyItemForm>();
    form->UpdateParams(prmClasses::MakeParams());
    if (!form->LoadPayment(vID)) {
        Application()->FreeForm(form);
        return false;
    }
    return form->ShowModal() == mrOk;
}

} // namespace AccOperationsPays

// ---- the entry dialog

TEditAppyItemForm::TEditAppyItemForm() : FOperations(rtl::New<TAccOperations>()) {
    vqeDialogControls::Frame(*this, "EditAppyItemForm", _(std::string(AccOperationsPays::Caption)), cAppyWidth,
                             cAppyHeight, true);
    // PreviewKeyDown depends on this: with key preview on, the form sees F9 before the focused
    // edit does.
    SetKeyPreview(true);
    OperationLbl.SetName("OperationLbl");
    OperationLbl.SetParent(this);
    OperationLbl.SetBounds(vqaPlace::FirstLeft, vqaPlace::FirstTop, vqaPlace::ColumnWidth, 28);
    DateLbl.SetName("DateLbl");
    DateLbl.SetParent(this);
    DateLbl.SetBounds(vqaPlace::FirstLeft + vqaPlace::ColumnWidth + 16, vqaPlace::FirstTop, vqaPlace::ColumnWidth, 28);
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", nullptr, "القيمة", 0, 1, 2 * vqaPlace::ColumnWidth + 16);
    ValueEdit.SetAlignment(eaCenter);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 2);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", nullptr, "العملة", 0, 3);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", nullptr, "التحويل", 1, 3);
    vqaPlace::Labelled(SubAccountsEdit, this, "SubAccountsEdit", nullptr, "الثانوي", 0, 4);
    vqaPlace::Labelled(DealerEdit, this, "DealerEdit", nullptr, "المندوب", 1, 4);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", nullptr, "الوثيقة", 0, 5);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", nullptr, "ملاحظات", 1, 5);
    // With the width of 640, OK spans 428 to 528 and Cancel 536 to 632, which leaves gaps of 8
    // between them and at the edge.
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق",
                                  {cAppyWidth - 212, cAppyButtonsTop, cAppyWidth - 112, cAppyButtonsTop + 28});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء",
                                  {cAppyWidth - 104, cAppyButtonsTop, cAppyWidth - 8, cAppyButtonsTop + 28});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // A currency brings its rate.
    CurEdit.OnDataChanged = [this] {
        // A currency listed with rate 0, or one not in the list, leaves the rate already in
        // EquEdit as it was.
        TAccAgent* agent = vqaClasses::AccAgent();
        if (agent == nullptr || CurEdit.Data() == 0) return;
        for (const TCurInf& info : agent->GetCurrencies())
            if (info.ID == CurEdit.Data() && info.Equ != 0) EquEdit.SetAsDouble(info.Equ);
    };
    // The sub-accounts the chosen account may use.
    AccEdit.OnDataChanged = [this] { SubAccountsEdit.SetAccount(static_cast<Integer>(AccEdit.Data())); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditAppyItemForm::~TEditAppyItemForm() {
    // The controls are members, destroyed only after this body has run. The two handlers capture
    // the form, so they are emptied before the controls are detached and can't run on a
    // half-destroyed dialog.
    BeforeDestruction();
    CurEdit.OnDataChanged = nullptr;
    AccEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&OperationLbl, &DateLbl, &ValueEdit, &AccEdit, &CurEdit, &EquEdit, &SubAccountsEdit,
                      &DealerEdit, &DocEdit, &NoteEdit, &OKBtn, &CancelBtn});
}

// Looked up by id on each call, so no item pointer is kept across a Reload of FOperations. Null
// means the list holds no such operation.
TAccOperationItem* TEditAppyItemForm::Operation() const {
    return FOperations->Find(FOperation);
}

// The part shared by new and stored payments. FMunItem is assigned even when the call fails, while
// FMuniment, FOperation and FDate change only once the operation has been found; a dialog that got
// false here must not be shown. Both callers fill the edits afterwards, when the account and
// sub-account groups are already set.
bool TEditAppyItemForm::LoadOperation(Integer vKind, Integer vOperation, TDateTime vDate) {
    TAccAgent* agent = vqaClasses::AccAgent();
    FMunItem = AcopPayKind(vKind);
    if (agent == nullptr || FMunItem == nullptr) return false;
    // Find searches what Reload has read, so the list must be loaded first.
    FOperations->Reload(*agent, vOperation);
    TAccOperationItem* operation = FOperations->Find(vOperation);
    if (operation == nullptr) return false;
    FMuniment = vKind;
    FOperation = vOperation;
    FDate = vDate;
    OperationLbl.SetCaption(operation->Name());
    // Colour 0 means the operation has none, and the panel keeps its own.
    if (operation->Color() != 0) OperationLbl.SetColor(TColor(operation->Color()));
    DateLbl.SetCaption(AppyDayText(vDate));
    AccEdit.GroupID = operation->DefGroup();
    SubAccountsEdit.GroupID = operation->SbaGroup();
    return true;
}

// Fills the dialog from the operation, the kind and the base currency. An FID of 0 marks the
// payment as not yet stored, and WriteData passes that on.
bool TEditAppyItemForm::LoadNew(Integer vKind, Integer vOperation, TDateTime vDate) {
    if (!LoadOperation(vKind, vOperation, vDate)) return false;
    TAccOperationItem* operation = Operation();
    FID = 0;
    if (TAccAgent* agent = vqaClasses::AccAgent()) {
        vqaVoucherScreens::SetElement(CurEdit, agent->BaseCur().ID);
        // Set after the currency, so this rate stands whatever the currency's handler put there. A
        // base rate of 0 becomes 1, since the check on OK refuses a zero rate.
        EquEdit.SetAsDouble(agent->BaseCur().Equ != 0 ? agent->BaseCur().Equ : 1);
    }
    // The operation's fixed account wins over the remembered one. With DefAcc 120 the field shows
    // 120 and is locked; with DefAcc 0, UseLastAcc on and 45 remembered, it shows 45 and stays
    // editable; with neither, it stays empty and OK asks for an account.
    Integer account = operation->DefAcc();
    if (account == 0 && FMunItem->UseLastAcc())
        if (TvqeSession* session = vqeSession())
            account = session->UserOptions().GetAsInteger(AccOperationsPays::LastAccountOption(FOperation));
    if (account != 0) vqaVoucherScreens::SetElement(AccEdit, account);
    AccEdit.SetReadOnly(operation->DefAcc() != 0);
    // These come after the account because choosing an account hands it to SubAccountsEdit. A 0
    // from the kind means no default, and the field is left alone.
    if (FMunItem->SubAccount() != 0) vqaVoucherScreens::SetElement(SubAccountsEdit, FMunItem->SubAccount());
    if (FMunItem->AccDealer() != 0) vqaVoucherScreens::SetElement(DealerEdit, FMunItem->AccDealer());
    if (operation->Value() != Currency()) ValueEdit.SetAsCurrency(operation->Value());
    return true;
}

// The record's own kind, operation and day drive LoadOperation, not those of the board that opened
// the dialog.
bool TEditAppyItemForm::LoadPayment(Int64 vID) {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr || vID == 0) return false;
    const TAcopPaymentsRec payment = vqaClasses::LookupAcopPayments(*agent, vID);
    // The id of the returned record is the test for a hit: a payment that doesn't exist comes back
    // with another id.
    if (payment.ID != vID) return false;
    if (!LoadOperation(payment.Muniment, payment.Operation, payment.Date)) return false;
    // From here on WriteData passes the stored id instead of 0.
    FID = vID;
    if (payment.Account != 0) vqaVoucherScreens::SetElement(AccEdit, payment.Account);
    // The lock follows the operation as it is now, but the account shown is the stored one. A
    // payment saved with account 45 still shows 45 when the operation has since been fixed to 120.
    AccEdit.SetReadOnly(Operation()->DefAcc() != 0);
    ValueEdit.SetAsCurrency(payment.Value);
    if (payment.Cur != 0) vqaVoucherScreens::SetElement(CurEdit, payment.Cur);
    // Must follow the currency: the currency's handler fills in the current rate, and the payment
    // has to keep the rate it was recorded with.
    EquEdit.SetAsDouble(payment.Equ);
    if (payment.SubAccount != 0) vqaVoucherScreens::SetElement(SubAccountsEdit, payment.SubAccount);
    if (payment.AccDealer != 0) vqaVoucherScreens::SetElement(DealerEdit, payment.AccDealer);
    DocEdit.SetText(payment.Doc);
    NoteEdit.SetText(payment.Note);
    return true;
}

// Each condition describes the faulty state, so true raises the error beside its edit. Cancelling
// adds no checks, which lets an incomplete dialog be left.
void TEditAppyItemForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TAccOperationItem* operation = Operation();
    TprmValidateItem::Create(AccEdit.Data() == 0, _("accounts->msgInvalidAccount"), vkError, &AccEdit);
    TprmValidateItem::Create(ValueEdit.AsCurrency() == Currency(), _("accounts->msgInvalidPay"), vkError, &ValueEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, _("accounts->msgInvalidCurrency"), vkError, &CurEdit);
    TprmValidateItem::Create(EquEdit.AsDouble() == 0, _("accounts->msgInvalidEqu"), vkError, &EquEdit);
    // Dealer and sub-account are demanded only where the operation uses them; otherwise they may
    // stay empty.
    TprmValidateItem::Create(operation != nullptr && operation->UseAccDealer() && DealerEdit.Data() == 0,
                             _("accounts->msgInvalidDealer"), vkError, &DealerEdit);
    TprmValidateItem::Create(operation != nullptr && operation->UseSubAccount() && SubAccountsEdit.Data() == 0,
                             _("accounts->msgInvalidSubAccount"), vkError, &SubAccountsEdit);
}

// The payment is written while the dialog is still deciding whether to close. A result of 0
// therefore keeps it open with the entries in place, and DoNewAppyItem can read the new id from
// FID afterwards.
void TEditAppyItemForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TvqrForm::DoAcceptClose(vCloseMode, vCanClose);
    if (!vCanClose || vCloseMode != mrOk) return;
    FID = WriteData();
    if (FID == 0) {
        vCanClose = false;
        return;
    }
    // Reached only after a successful write, so an account from a failed attempt isn't remembered.
    // It is saved for edited payments too, and whether or not the kind uses it; LoadNew decides
    // that when reading.
    if (TvqeSession* session = vqeSession())
        session->UserOptions().SetAsInteger(AccOperationsPays::LastAccountOption(FOperation),
                                            static_cast<Integer>(AccEdit.Data()));
}

// Gives 0 without opening a transaction when the agent or the kind is absent. The branch comes
// from the kind and the day from FDate, as the dialog has no edit for either.
Int64 TEditAppyItemForm::WriteData() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr || FMunItem == nullptr) return 0;
    agent->StartTransaction();
    try {
        const Int64 id = vqaClasses::WriteAcopPayment(
            *agent, FID, FMuniment, static_cast<Integer>(AccEdit.Data()), FOperation,
            static_cast<Integer>(DealerEdit.Data()), FMunItem->Branch(), static_cast<Integer>(SubAccountsEdit.Data()),
            FDate, static_cast<Integer>(CurEdit.Data()), EquEdit.AsDouble(), ValueEdit.AsCurrency(), DocEdit.Text(),
            NoteEdit.Text());
        agent->CommitTransaction();
        return id;
    } catch (...) {
        // The error is thrown on after the rollback, so the transaction is closed but the caller
        // still learns of the failure.
        agent->RollbackTransaction();
        throw;
    }
}

// F9 counts only without modifiers; Shift+F9 goes to the base form. Zeroing Key and returning true
// marks the key as used up.
bool TEditAppyItemForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (Key == cAppyF9 && Shift.Empty()) {
        Key = 0;
        SetModalResult(mrOk);
        return true;
    }
    return TvqrForm::PreviewKeyDown(Key, Shift);
}

// ---- the board

TEditAcopPaymentsForm::TEditAcopPaymentsForm()
    : FAcopBooksTagControl(rtl::New<TvqaAcopBooksTagControl>()), FAcopControl(rtl::New<TvqaOperationsTagControl>()),
      FAcopPaymentsGrid(rtl::New<TAppyBoardGrid>()), NewAppyItem(AccOperationsPays::DoNewAppyItem),
      AcopBooksTagControl(*FAcopBooksTagControl), AcopControl(*FAcopControl), AcopPaymentsGrid(*FAcopPaymentsGrid) {
    // The public references are bound to objects held by the unique_ptr members. This works
    // because those members are declared before the references and so are initialised first; keep
    // that order in the class.
    vqaVoucherScreens::Frame(*this, "EditAcopPaymentsForm", _(std::string(AccOperationsPays::Caption)));
    AcopBooksTagControl.SetName("AcopBooksTagControl");
    AcopBooksTagControl.SetParent(this);
    AcopBooksTagControl.SetHint(_("المجموعات"));
    AcopBooksTagControl.SetAlign(alTop);
    AcopBooksTagControl.SetBounds(0, 0, 600, 72);
    DateGrid.SetName("DateGrid");
    DateGrid.SetParent(this);
    DateGrid.SetAlign(alLeft);
    // The day is set before OnDateChanged is connected, so no payments are read while the kind is
    // still unknown.
    DateGrid.SetCurDate(rtl::Date());
    AcopControl.SetName("AcopControl");
    AcopControl.SetParent(this);
    AcopControl.SetHint(_("العمليات"));
    AcopControl.SetAlign(alTop);
    AcopControl.SetBounds(0, 72, 600, 180);
    AcopControl.SetShowTagInfo(true);
    AcopPaymentsGrid.SetName("AcopPaymentsGrid");
    AcopPaymentsGrid.SetParent(this);
    AcopPaymentsGrid.SetHint(_("الاشعارات"));
    AcopPaymentsGrid.SetAlign(alClient);
    // A cleared selection passes parent 0. The operation tags change with the book, so their
    // figures have to be filled in again.
    AcopBooksTagControl.OnSelectTag = [this](TCustomTagsControl*, TCustomTag* vTag) {
        AcopControl.SetAcopParent(vTag != nullptr ? vTag->ID() : 0);
        UpdateTags();
    };
    // The handler can only turn an accepted operation down; it never brings back one already
    // refused.
    AcopControl.OnAcceptOperation = [this](TvqaOperationsTagControl*, Integer, const std::string& vName,
                                           bool& vAccept) { vAccept = vAccept && IsAllow(vName); };
    AcopControl.OnTagClick = [this](TCustomTagsControl*, TCustomTag* vTag) {
        if (vTag != nullptr) InsertPayments(vTag->ID());
    };
    DateGrid.OnDateChanged = [this] { Reload(); };
    // The cast holds because the constructor creates the grid as a TAppyBoardGrid, although the
    // member is typed as the base grid. Another grid class there would break this line and the
    // destructor.
    static_cast<TAppyBoardGrid&>(AcopPaymentsGrid).OnEdit = [this] { EditPayment(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Every handler captures the board and reaches its other controls, so all are emptied before any
// control is detached.
TEditAcopPaymentsForm::~TEditAcopPaymentsForm() {
    BeforeDestruction();
    AcopBooksTagControl.OnSelectTag = nullptr;
    AcopControl.OnAcceptOperation = nullptr;
    AcopControl.OnTagClick = nullptr;
    DateGrid.OnDateChanged = nullptr;
    static_cast<TAppyBoardGrid&>(AcopPaymentsGrid).OnEdit = nullptr;
    vqaPlace::Detach({&AcopBooksTagControl, &AcopControl, &DateGrid, &AcopPaymentsGrid});
}

// The kind is resolved before the links, tags and payments that depend on it. Without a "Muniment"
// parameter the board stays unloaded. Reload comes last, so the tags end up with figures from the
// rows just read.
void TEditAcopPaymentsForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    FMuniment = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    FMunItem = AcopPayKind(FMuniment);
    if (FMuniment == 0) return;
    BuildLinks();
    ReloadTags();
    Reload();
}

// With an "ID" parameter the board moves to the day of that payment. An id that isn't found leaves
// the day unchanged.
void TEditAcopPaymentsForm::DoParamsUpdated() {
    TvqrForm::DoParamsUpdated();
    const std::shared_ptr<IMiscParams>& params = Params();
    const Int64 id = params ? prmClasses::ParamAsInt64(params->ItemOfName("ID")) : 0;
    if (id != 0)
        if (TAccAgent* agent = vqaClasses::AccAgent())
            if (const TAcopPaymentsRec payment = vqaClasses::LookupAcopPayments(*agent, id); payment.ID == id)
                DateGrid.SetCurDate(payment.Date);
    AcopBooksTagControl.SelectID(0);
}

void TEditAcopPaymentsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // These names must match the strings given to IsAllow further down. The Find test keeps a
    // privilege already present from being added twice.
    for (const char* name : {"Insert", "Update", "Delete", "Voucher", "Design", "pmrBrowserViewer", "pmrPrintViewer"})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
    if (TAccAgent* agent = vqaClasses::AccAgent()) TAccOperations::EnumPrivileges(*agent, vSeedItem, vPrivileges);
}

void TEditAcopPaymentsForm::ReloadTags() {
    AcopBooksTagControl.Reload();
    AcopControl.Reload();
    UpdateTags();
}

// The grid must be read first, because UpdateTags computes from its rows and doesn't query the
// data itself.
void TEditAcopPaymentsForm::Reload() {
    AcopPaymentsGrid.ReadData(DateGrid.CurDate(), FMuniment);
    UpdateTags();
}

// BuildOpArray is indexed by operation id. With 5 entries, tag 3 takes its count and total from
// entry 3 if that was hit, while tag 7 lies outside and gets 0. Tags without payments are written
// as well, which clears the figures of the day shown before.
void TEditAcopPaymentsForm::UpdateTags() {
    const TDataKeyArray figures = AcopPaymentsGrid.BuildOpArray();
    TCustomTags* tags = AcopControl.Items();
    if (tags == nullptr) return;
    for (Int64 i = 0; i < tags->Count(); ++i) {
        auto* tag = dynamic_cast<TvqaOperationTag*>(tags->Items(i));
        if (tag == nullptr) continue;
        const auto id = static_cast<size_t>(tag->ID());
        const bool hit = tag->ID() > 0 && id < figures.size() && figures[id].Hit != 0;
        tag->SetCount(hit ? figures[id].Data : 0);
        tag->SetTotal(hit ? figures[id].Value : Currency());
    }
    AcopControl.Invalidate();
}

// A false result from NewAppyItem is what ends a run of entries: with NewAfterPost on, two
// confirmed dialogs and a cancelled third record two payments. Any replacement routine must be
// able to return false.
void TEditAcopPaymentsForm::InsertPayments(Integer vOperation) {
    if (FMunItem == nullptr || vOperation == 0 || !IsAllow("Insert")) return;
    do {
        Int64 id = 0;
        if (!NewAppyItem || !NewAppyItem(FMuniment, vOperation, DateGrid.CurDate(), id)) break;
        if (id != 0 && FMunItem->AutoPrint()) {
            // MakeReportParams takes the id of the grid's current row, and the new payment isn't
            // in the grid until Reload, so its own id is given afterwards.
            std::shared_ptr<IMiscParams> params = MakeReportParams();
            params->AddValue("Viewer", TValue::From(std::string("pmrPrintViewer")));
            params->AddValue("AppyID", TValue::From(id));
            RunReport(params);
        }
        Reload();
        // Lets the board repaint before the next dialog opens. Handlers may run in the meantime,
        // hence the fresh test of FMunItem in the loop condition.
        Application()->ProcessMessages();
    } while (FMunItem != nullptr && FMunItem->NewAfterPost());
}

// The privilege is tested here because a double click arrives without passing the tool link. Id 0
// means there is no current row.
void TEditAcopPaymentsForm::EditPayment() {
    const Int64 id = AcopPaymentsGrid.CurrID();
    if (id == 0 || !IsAllow("Update")) return;
    if (AccOperationsPays::DoEditAppyItem(id)) Reload();
}

void TEditAcopPaymentsForm::DeletePayment() {
    const Int64 id = AcopPaymentsGrid.CurrID();
    if (id == 0 || !IsAllow("Delete")) return;
    if (!prmClasses::MsgBox()->MsgYes(_("accounts->msgDeleteSelected"))) return;
    if (TAccAgent* agent = vqaClasses::AccAgent()) agent->DeleteAcopPayments(id);
    Reload();
}

// Journal 0 means the row has no voucher to show, and the click does nothing.
void TEditAcopPaymentsForm::ShowVoucherClick() {
    const Int64 journal = AcopPaymentsGrid.CurrJur();
    if (journal == 0 || !IsAllow("Voucher")) return;
    if (TAccAgent* agent = vqaClasses::AccAgent()) vqaClasses::ShowJurVouchers(*agent, journal, Int64(0));
}

// Describes the current row for the report. Holding Shift at this moment sends an empty
// "_Extension", so the kind's ReportExt is left out for that one run.
std::shared_ptr<IMiscParams> TEditAcopPaymentsForm::MakeReportParams() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("AppyID", TValue::From(AcopPaymentsGrid.CurrID()));
    params->AddValue("IgnoreAuto", TValue::From(true));
    params->AddValue("Run", TValue::From(true));
    params->AddValue("MunGuid", TValue::From(FMunItem != nullptr ? FMunItem->Guid() : std::string()));
    params->AddValue("SeedName", TValue::From(GetSeedName()));
    const bool extension = FMunItem != nullptr && !osDesktop::Desktop().IsKeyDown(cAppyShiftKey);
    params->AddValue("_Extension", TValue::From(extension ? FMunItem->ReportExt() : std::string()));
    return params;
}

// A kind without a report name falls back to "repAcopPayments". If the session has no such seed,
// nothing runs and no message appears.
void TEditAcopPaymentsForm::RunReport(const std::shared_ptr<IMiscParams>& vParams) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Capsules() == nullptr) return;
    const std::string name = FMunItem != nullptr && !FMunItem->ReportName().empty()
                                 ? FMunItem->ReportName()
                                 : std::string(AccOperationsPays::ReportName);
    if (TSeedItem* seed = session->Capsules()->Find(name)) (void)seed->Execute(vParams);
}

// Names no viewer, unlike PrintClick, which adds "pmrPrintViewer".
void TEditAcopPaymentsForm::PreviewClick() {
    if (AcopPaymentsGrid.CurrID() == 0 || !IsAllow("pmrBrowserViewer")) return;
    RunReport(MakeReportParams());
}

void TEditAcopPaymentsForm::PrintClick() {
    if (AcopPaymentsGrid.CurrID() == 0 || !IsAllow("pmrPrintViewer")) return;
    std::shared_ptr<IMiscParams> params = MakeReportParams();
    params->AddValue("Viewer", TValue::From(std::string("pmrPrintViewer")));
    RunReport(params);
}

// Builds its own parameters because designing needs no current row and works on an empty day.
void TEditAcopPaymentsForm::DesignClick() {
    if (!IsAllow("Design")) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DesignReport", TValue::From(true));
    params->AddValue("MunGuid", TValue::From(FMunItem != nullptr ? FMunItem->Guid() : std::string()));
    params->AddValue("SeedName", TValue::From(GetSeedName()));
    RunReport(params);
}

// The last argument of each link reflects the user's right when the links are built; the click
// handlers test it again when they run.
void TEditAcopPaymentsForm::DoBuildLinks() {
    TvqrForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink(
        "السند", [this](TToolLink*) { ShowVoucherClick(); }, Int64(0), IsAllow("Voucher"));
    (void)RegisterToolLink(
        "تعديل", [this](TToolLink*) { EditPayment(); }, Int64(0), IsAllow("Update"));
    (void)RegisterToolLink(
        "حذف", [this](TToolLink*) { DeletePayment(); }, Int64(0), IsAllow("Delete"));
    (void)RegisterToolLabel("تقرير");
    (void)RegisterToolLink(
        "تصميم", [this](TToolLink*) { DesignClick(); }, Int64(0), IsAllow("Design"));
    (void)RegisterToolLink(
        "معاينة", [this](TToolLink*) { PreviewClick(); }, Int64(0), IsAllow("pmrBrowserViewer"));
    (void)RegisterToolLink(
        "طباعة", [this](TToolLink*) { PrintClick(); }, Int64(0), IsAllow("pmrPrintViewer"));
}
