/*
 * Edits a document that settles many accounts against one main account, by filling in the hooks of
 * the muniment form. Each override calls its base first and then passes what changed on to the
 * lines grid: the kind and currencies when the muniment changes, the branch when it is edited,
 * defaulted or loaded. The kind supplies the defaults of a new document and the account whose
 * balances the status bar shows. UpdateStatus keeps those two texts in FStatus, from which
 * StatusText answers. Saving relies on the validators and parameters gathered here together with
 * the grid's own checks.
 */
#include "modules/accounting/plugin/AccPays.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"

using prmLangs::_;

// AccPaysGrid is a reference to the object FAccPaysGrid owns. Members are initialized in
// declaration order, so FAccPaysGrid has to stay declared before the reference.
TAccPaysForm::TAccPaysForm() : FAccPaysGrid(rtl::New<TvqaPayItemsGrid>()), AccPaysGrid(*FAccPaysGrid) {
    FJournalField = "AccpJournal";
    FSessionField = "AccpSession";
    FMunimentField = "AccpMuniment";
    vqaVoucherScreens::Frame(*this, "AccPaysForm", _(std::string(AccPays::Caption)));
    vqaPlace::Labelled(NumberEdit, this, "NumberEdit", "AccpMunNumber", "الرقم", 0, 0);
    NumberEdit.SetReadOnly(true);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "AccpDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "AccpAccount", "الحساب", 0, 1);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "AccpBranch", "الفرع", 1, 1);
    BranchEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", "AccpCur", "العملة", 0, 2);
    // Currency and rate cannot be typed: the currency of a new document comes from its kind in
    // DoDBStateChanged, and the rate edit is tied to the currency edit below.
    CurEdit.SetReadOnly(true);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", "AccpEqu", "التحويل", 1, 2);
    EquEdit.SetReadOnly(true);
    CurEdit.SetEquEdit(&EquEdit);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "AccpNote", "ملاحظات", 0, 3, vqaPlace::ColumnWidth * 2 + 16);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 0, vqaPlace::ColumnWidth, 22);
    StatusBar.SetAlign(alBottom);
    vqaVoucherScreens::PlaceGrid(*this, AccPaysGrid);
    AccPaysGrid.SetName("AccPaysGrid");
    // Keeps the grid on the branch shown in the header. The handler captures this form, so the
    // destructor has to clear it.
    BranchEdit.OnDataChanged = [this] { AccPaysGrid.SetBranch(static_cast<Integer>(BranchEdit.Data())); };
    // Comes last, when all the controls have been placed and have bounds to mirror.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAccPaysForm::~TAccPaysForm() {
    BeforeDestruction();
    // Cleared before the controls are detached, so that a late change of the branch cannot reach
    // the grid during teardown.
    BranchEdit.OnDataChanged = nullptr;
    vqaPlace::Detach(
        {&NumberEdit, &DateEdit, &AccEdit, &BranchEdit, &CurEdit, &EquEdit, &NoteEdit, &StatusBar, &AccPaysGrid});
}

// Null when there is no muniment item or it is of another kind, so callers test the result before
// using it.
TAccPayMuniment* TAccPaysForm::AccPayMun() {
    return dynamic_cast<TAccPayMuniment*>(MunItem());
}

void TAccPaysForm::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "AccPays";
    Info.IDField = "AccpID";
    Info.DefaultControl = &AccPaysGrid;
}

// The currencies go in before SetMuniment, so the grid already holds them when it takes the new
// kind.
void TAccPaysForm::DoMunimentChanged() {
    TvqaMunimentForm::DoMunimentChanged();
    AccPaysGrid.CurArr = CurArr;
    AccPaysGrid.SetMuniment(Muniment());
}

// Only entering dbsNew sets defaults. The server date is loaded even without a kind; everything
// after it needs one, and the currency also needs the agent.
void TAccPaysForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState != dbsNew) return;
    TAccPayMuniment* kind = AccPayMun();
    DateEdit.LoadServerDate();
    if (kind == nullptr) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent != nullptr) CurEdit.SetInfo(vqaClasses::LookupCurInfo(*agent, kind->DefCur()));
    vqaVoucherScreens::SetElement(AccEdit, kind->AccBalance());
    vqaVoucherScreens::SetElement(BranchEdit, kind->Branch());
    AccPaysGrid.SetBranch(kind->Branch());
    // A parent account of 0 means the user enters the accounts. Otherwise the grid is filled from
    // the parent and its account column locked, so the listed accounts stay as they are.
    if (kind->AccParent() != 0) {
        AccPaysGrid.Fill(kind->AccParent());
        AccPaysGrid.AccCol->SetReadOnly(true);
    }
}

void TAccPaysForm::DoLoadID(Int64 vID) {
    TvqaMunimentForm::DoLoadID(vID);
    AccPaysGrid.SetBranch(static_cast<Integer>(BranchEdit.Data()));
    UpdateStatus();
}

// Both texts are emptied first, so without a kind, an agent or a main account no balance of an
// earlier document remains, and only the separator is shown.
void TAccPaysForm::UpdateStatus() {
    FStatus[0].clear();
    FStatus[1].clear();
    TAccPayMuniment* kind = AccPayMun();
    TAccAgent* agent = vqaClasses::AccAgent();
    if (kind != nullptr && agent != nullptr && kind->AccBalance() != 0) {
        std::unique_ptr<TAccBuffer> buffer = vqaClasses::LookupAccBalance(*agent, kind->AccBalance());
        // The balance belongs to the buffer, which is gone at the end of this block; only the
        // formatted texts outlive it.
        const TBalance& balance = buffer->Balance();
        FStatus[0] = rtl::CurrToStr(balance.AvailableBalance());
        FStatus[1] = rtl::CurrToStr(balance.GetValue());
    }
    StatusBar.SetCaption(FStatus[0] + "   |   " + FStatus[1]);
}

std::string TAccPaysForm::StatusText(Integer vPanel) const {
    return vPanel >= 0 && vPanel < 2 ? FStatus[vPanel] : std::string();
}

void TAccPaysForm::InitPostValidators() {
    TvqaMunimentForm::InitPostValidators();
    // The first argument is the failing condition: account 0 raises the error. Likewise branch 0
    // fails only for a kind that uses branches.
    TprmValidateItem::Create(AccEdit.Data() == 0, _(std::string(AccPays::MsgNoAccount)), vkError, &AccEdit);
    const TAccPayMuniment* kind = AccPayMun();
    TprmValidateItem::Create(kind != nullptr && kind->UseBranch() && BranchEdit.Data() == 0,
                             _(std::string(AccPays::MsgNoBranch)), vkError, &BranchEdit);
    AccPaysGrid.InitPostValidators();
}

void TAccPaysForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaMunimentForm::DoGatherParams(vParams);
    vParams->GetParam("AccpAccount")->SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    vParams->GetParam("AccpDate")->SetAsDateTime(DateEdit.AsDate());
    vParams->GetParam("Journal")->SetAsInt64(Journal());
}

void TAccPaysForm::DoBuildLinks(TprmDBState State) {
    TvqaMunimentForm::DoBuildLinks(State);
    (void)RegisterToolLabel("تحديد");
    // Tick and untick all lines of the grid; both links are enabled whatever the state, provided
    // registering them returned a link.
    TToolLink* all = RegisterToolLink("تحديد الكل", [this](TToolLink*) { AccPaysGrid.SetChecked(true); });
    TToolLink* none = RegisterToolLink("الغاء تحديد الكل", [this](TToolLink*) { AccPaysGrid.SetChecked(false); });
    for (TToolLink* link : {all, none})
        if (link != nullptr) link->SetEnabled(true);
}
