/*
 * Sets up two cards that share the table AccOperations and a document form whose lines apply that
 * table's operations. Each card puts the AcopIsBook filter into its reading and id statements and
 * stamps the flag on the saving command, so the two halves of the table stay apart. In the
 * document form the header's operation flows to the lines grid, the grid's totals flow back into
 * the saved row, and the current line's operation decides the note in the status bar. Constructors
 * place their controls before mirroring the form, destructors detach them while they still exist,
 * and the overrides run the base class first.
 */
#include "modules/accounting/plugin/AccOperations.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

namespace {

constexpr Integer cAcopCardWidth = 640;
// The operation card fills rows 0 to 9, and the grid starts below them. Row 9 is counted although
// its check box is hidden. A control placed on a row 10 would need this raised, or the grid would
// cover it.
constexpr Integer cAcopCardRows = 10;
constexpr Integer cAcopGridHeight = 180;
constexpr Integer cApvuScreenWidth = 900;
// Rows 0 to 2 of the voucher's header; the lines grid begins below them.
constexpr Integer cApvuRows = 3;
constexpr Integer cApvuGridHeight = 330;
constexpr Integer cApvuStatusHeight = 24;

TSQLName acName(const char* vName) {
    return TSQLName(vName);
}

// "AcopIsBook" = vIsBook on a card's statements.
void acOnlyBooks(TSQLGather& vGather, bool vIsBook) {
    // The coalesce makes a null flag count as false, so a row matches exactly one of the two
    // filters. With the bare column, a null would satisfy neither the condition nor its negation,
    // and the row would appear on neither card.
    vGather.FilterCustom(
        TSQLText::Trusted(vIsBook ? "coalesce(\"AcopIsBook\", false)" : "not coalesce(\"AcopIsBook\", false)"), "and");
}

void acWriteIsBook(TkvcSQLCommand& vCommand, bool vIsBook) {
    // A command that does not carry the parameter is left as it is.
    if (TkvcParam* param = vCommand.Param("AcopIsBook")) kvFields::WriteAsBoolean(param, vIsBook);
}

void acFrame(TCustomForm& vForm, const char* vName, std::string_view vCaption) {
    vForm.SetName(vName);
    vForm.SetCaption(std::string(vCaption));
    // The direction has to be set here, because each constructor ends by passing the form's
    // BiDiMode() to MirrorForReading. Without an application object the form keeps its own
    // default.
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
}

} // namespace

// ================================================================ the book card

TAcopBooksCardForm::TAcopBooksCardForm() {
    acFrame(*this, "AcopBooksCardForm", AccOperations::BooksCaption);
    // The two numbers after the label are the column and the row, both from 0: Name is at 0, 0,
    // the index beside it at 1, 0 and the colour under the name at 0, 1.
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "AcopName", "الاسم", 0, 0);
    vqaPlace::Labelled(IndexEit, this, "IndexEit", "AcopIndex", "الترتيب", 1, 0);
    vqaPlace::Labelled(ColorComboBox, this, "ColorComboBox", "AcopColor", "اللون", 0, 1);
    SetClientSize(cAcopCardWidth, vqaPlace::FirstTop + vqaPlace::RowHeight * 2 + 8);
    // Comes last, once every control has its place; a control added after this call would not be
    // mirrored with the rest.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAcopBooksCardForm::~TAcopBooksCardForm() {
    // Called here because virtual calls made from a base destructor no longer reach this class's
    // overrides.
    BeforeDestruction();
    // The edits are plain members and die before the base class does, so they are taken off the
    // form while both sides still exist. A control added to the card belongs in this list too.
    vqaPlace::Detach({&NameEdit, &IndexEit, &ColorComboBox});
}

void TAcopBooksCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "AccOperations";
    Info.IDField = "AcopID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // The books only.
    Info.FindEditClass = [] {
        // Each call makes a new edit and gives its ownership to the caller. The choice of rows is
        // set while the concrete type is still at hand.
        auto edit = std::make_unique<TvqaAccOperationsEdit>();
        edit->SetLeach(lchParents);
        return std::unique_ptr<TprmLookupEdit>(std::move(edit));
    };
}

void TAcopBooksCardForm::DoGatherSQL(TSQLGather& Gather) {
    TvqrDBForm::DoGatherSQL(Gather);
    // None of the card's controls is bound to the flag, so the field is registered by hand.
    Gather.RegisterField(acName("AcopIsBook"));
    acOnlyBooks(Gather, true);
}

void TAcopBooksCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqrDBForm::DoGatherIDSQL(Gather, Way);
    // Finding an id must follow the same filter as reading the card; otherwise an operation's id
    // could be found and then not read.
    acOnlyBooks(Gather, true);
}

void TAcopBooksCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqrDBForm::DoBeforePost(vID, Command);
    // Every row saved here is a book; a new one without a colour is black.
    acWriteIsBook(Command, true);
    TkvcParam* color = Command.Param("AcopColor");
    // The fallback applies to new rows only: an existing book whose colour is set to clNone is
    // saved that way.
    if (DBState() == dbsNew && color != nullptr && ColorComboBox.SelectedColor() == clNone)
        kvFields::WriteAsInteger(color, static_cast<Integer>(clBlack));
}

void TAcopBooksCardForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqrDBForm::DoDBStateChanged(OldState, NewState);
    // Shows the user the same default that DoBeforePost falls back on, so black is visible before
    // saving and can be changed.
    if (NewState == dbsNew) ColorComboBox.SetSelectedColor(clBlack);
}

// ================================================================ the operation card

TAccOperationsCardForm::TAccOperationsCardForm()
    : FAcopItemsGrid(rtl::New<TAcopItemsGrid>()), AcopItemsGrid(*FAcopItemsGrid) {
    acFrame(*this, "AccOperationsCardForm", AccOperations::OperationsCaption);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "AcopName", "الاسم", 0, 0);
    vqaPlace::Labelled(AcopDirectionBox, this, "AcopDirectionBox", "AcopDirection", "نوع العمليه", 1, 0);
    vqaPlace::Labelled(AccGroupsEdit, this, "AccGroupsEdit", "AcopDefGroup", "المجموعه", 0, 1);
    vqaPlace::Labelled(AcopParentEdit, this, "AcopParentEdit", "AcopParent", "الدفتر", 1, 1);
    // An operation's parent is a book, so this edit uses the same setting as the book card's find
    // edit.
    AcopParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "AcopDefAcc", "الحساب", 0, 2);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", "AcopValue", "القيمه", 1, 2);
    vqaPlace::Labelled(DepartmentsEdit, this, "DepartmentsEdit", "AcopDepartment", "القسم", 0, 3);
    vqaPlace::Labelled(SbaGroupsEdit, this, "SbaGroupsEdit", "AcopSbaGroup", "مجموعه الثانوي", 1, 3);
    vqaPlace::Labelled(IndexEdit, this, "IndexEdit", "AcopIndex", "الترتيب", 0, 4);
    vqaPlace::Labelled(ColorComboBox, this, "ColorComboBox", "AcopColor", "اللون", 1, 4);
    // The note spans both columns and the 16 between them.
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "AcopNote", "الملاحظات", 0, 5, vqaPlace::ColumnWidth * 2 + 16);
    vqaPlace::Labelled(UseAccDealerChk, this, "UseAccDealerChk", "AcopUseAccDealer", "فرض ادخال المندوب", 0, 6);
    vqaPlace::Labelled(UseSubAccountChk, this, "UseSubAccountChk", "AcopUseSubAccount", "فرض ادخال الثانوي", 1, 6);
    vqaPlace::Labelled(AcceptAccountOppositeChk, this, "AcceptAccountOppositeChk", "AcopAcceptAccOpposite",
                       "يقبل ادخال حساب مقابل", 0, 7);
    vqaPlace::Labelled(RequireAccOppositeChk, this, "RequireAccOppositeChk", "AcopRequireAccOpposite",
                       "فرض ادخال حساب مقابل", 1, 7);
    vqaPlace::Labelled(IsDebtChk, this, "IsDebtChk", "AcopIsDebt", "عملية ذمة", 0, 8);
    vqaPlace::Labelled(IsDescriptorBothSidesChk, this, "IsDescriptorBothSidesChk", "AcopIsDescriptorBothSides",
                       "تطبيق الواصفات على طرفي السند", 1, 8);
    vqaPlace::Labelled(IsNewWayChk, this, "IsNewWayChk", "AcopIsNewWay",
                       "الطريقة الجديدة بتوليد سند القيد، سيتم اعتمادها والغاء القديمة في حال قبولها", 0, 9,
                       vqaPlace::ColumnWidth * 2 + 16);
    IsNewWayChk.SetVisible(false);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cAcopCardRows;
    SetClientSize(cAcopCardWidth, gridTop + cAcopGridHeight);
    // FAcopItemsGrid owns the grid and AcopItemsGrid is only a reference to it. The owner is
    // declared first in the class, so the grid exists when the reference is bound; swapping the
    // declarations would break that.
    AcopItemsGrid.SetName("AcopItemsGrid");
    AcopItemsGrid.SetParent(this);
    AcopItemsGrid.SetBounds(0, gridTop, cAcopCardWidth, cAcopGridHeight);
    AcopItemsGrid.SetAlign(alBottom);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAccOperationsCardForm::~TAccOperationsCardForm() {
    BeforeDestruction();
    // The grid is listed with the member controls: its owning pointer is a member as well and
    // frees it before the base class is destroyed.
    vqaPlace::Detach({&NameEdit, &AcopDirectionBox, &AccGroupsEdit, &AcopParentEdit, &AccEdit, &ValueEdit,
                      &DepartmentsEdit, &SbaGroupsEdit, &IndexEdit, &ColorComboBox, &NoteEdit, &UseAccDealerChk,
                      &UseSubAccountChk, &AcceptAccountOppositeChk, &RequireAccOppositeChk, &IsDebtChk,
                      &IsDescriptorBothSidesChk, &IsNewWayChk, &AcopItemsGrid});
}

void TAccOperationsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "AccOperations";
    Info.IDField = "AcopID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // The operations only.
    Info.FindEditClass = [] {
        auto edit = std::make_unique<TvqaAccOperationsEdit>();
        edit->SetLeach(lchChilds);
        return std::unique_ptr<TprmLookupEdit>(std::move(edit));
    };
}

void TAccOperationsCardForm::DoGatherSQL(TSQLGather& Gather) {
    TvqrDBForm::DoGatherSQL(Gather);
    // Rows whose flag is null are listed here, as operations.
    acOnlyBooks(Gather, false);
}

void TAccOperationsCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqrDBForm::DoGatherIDSQL(Gather, Way);
    acOnlyBooks(Gather, false);
}

void TAccOperationsCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqrDBForm::DoBeforePost(vID, Command);
    // A row saved here is an operation, whatever it was made as.
    acWriteIsBook(Command, false);
}

// ================================================================ the operation voucher

TAcopVouchersForm::TAcopVouchersForm() : FApvuItemsGrid(rtl::New<TApvuItemsGrid>()), ApvuItemsGrid(*FApvuItemsGrid) {
    // These inherited members tell the base class which columns of this table hold the journal,
    // the session and the muniment.
    FJournalField = "ApvuJournal";
    FSessionField = "ApvuSession";
    FMunimentField = "ApvuMuniment";
    acFrame(*this, "AcopVouchersForm", prmLangs::_(std::string(AccOperations::VouchersCaption)));
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "ApvuDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "ApvuDoc", "الوثيقة", 1, 0);
    vqaPlace::Labelled(AccOperationsEdit, this, "AccOperationsEdit", "ApvuOperation", "العمليه", 0, 1);
    AccOperationsEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "ApvuBranch", "الفرع", 1, 1);
    BranchEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "ApvuNote", "ملاحظات", 0, 2, vqaPlace::ColumnWidth * 2 + 16);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cApvuRows + 6;
    // The height adds up from the top: header rows, 330 for the grid, then 24 for the status bar,
    // which matches the bounds set below.
    SetClientSize(cApvuScreenWidth, gridTop + cApvuGridHeight + cApvuStatusHeight);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetDrawCells(true);
    // Three cells of 900 / 3 - 2 = 298 take 894, so they fit the bar's width of 900.
    StatusBar.SetItemWidth(cApvuScreenWidth / 3 - 2);
    StatusBar.SetBounds(0, gridTop + cApvuGridHeight, cApvuScreenWidth, cApvuStatusHeight);
    StatusBar.SetAlign(alBottom);
    ApvuItemsGrid.SetName("ApvuItemsGrid");
    ApvuItemsGrid.SetParent(this);
    ApvuItemsGrid.SetBounds(0, gridTop, cApvuScreenWidth, cApvuGridHeight);
    ApvuItemsGrid.SetAlign(alBottom);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // Without an accounting agent the list is made but stays empty. FOperations is thus never null
    // after construction, which Operations() relies on when it dereferences it.
    if (TAccAgent* agent = vqaClasses::AccAgent()) {
        FOperations = rtl::New<TAccOperations>();
        FOperations->Reload(*agent);
    } else {
        FOperations = rtl::New<TAccOperations>();
    }
    // A new header operation must reach the grid before the note is refreshed, because with no
    // current row the note is taken from the grid's AccOperation().
    AccOperationsEdit.OnDataChanged = [this] {
        ApvuItemsGrid.SetAccOperation(static_cast<Integer>(AccOperationsEdit.Data()));
        UpdateOperationNote();
    };
    ApvuItemsGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) { UpdateOperationNote(); };
    UpdateStatus();
}

TAcopVouchersForm::~TAcopVouchersForm() {
    BeforeDestruction();
    // Both handlers capture this and use FOperations and the status strings, which are destroyed
    // before the edits and the grid. Clearing them first keeps a late change from calling into
    // members that are gone.
    AccOperationsEdit.OnDataChanged = nullptr;
    ApvuItemsGrid.OnRowChanged = nullptr;
    vqaPlace::Detach({&DateEdit, &DocEdit, &AccOperationsEdit, &BranchEdit, &NoteEdit, &ApvuItemsGrid, &StatusBar});
}

TAcopVouchersMuniment* TAcopVouchersForm::AcopMunItem() {
    // Gives null when there is no muniment item or it is of another kind, so callers test the
    // result before using it.
    return dynamic_cast<TAcopVouchersMuniment*>(MunItem());
}

void TAcopVouchersForm::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "AcopVouchers";
    Info.IDField = "ApvuID";
    Info.DefaultControl = &AccOperationsEdit;
}

void TAcopVouchersForm::DoGatherSQL(TSQLGather& Gather) {
    TvqaMunimentForm::DoGatherSQL(Gather);
    // The totals have no control on the form, so their fields are registered by hand; DoBeforePost
    // fills them.
    Gather.RegisterField(acName("ApvuDebit"));
    Gather.RegisterField(acName("ApvuCredit"));
}

void TAcopVouchersForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaMunimentForm::DoGatherParams(vParams);
    // What the lines grid posts the voucher with.
    vParams->GetParam("Journal")->SetAsInt64(Journal());
    // The header values are taken from the controls as they stand now, not from the stored row.
    vParams->GetParam("ApvuDate")->SetAsDateTime(DateEdit.AsDate());
    vParams->GetParam("ApvuDoc")->SetAsString(DocEdit.Text());
    vParams->GetParam("ApvuNote")->SetAsString(NoteEdit.Text());
    vParams->GetParam("ApvuBranch")->SetAsInteger(static_cast<Integer>(BranchEdit.Data()));
    vParams->GetParam("ApvuOperation")->SetAsInteger(static_cast<Integer>(AccOperationsEdit.Data()));
}

void TAcopVouchersForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqaMunimentForm::DoBeforePost(vID, Command);
    // The lines' base totals.
    if (TkvcParam* param = Command.Param("ApvuDebit")) kvFields::WriteAsCurrency(param, ApvuItemsGrid.TotalDebit());
    if (TkvcParam* param = Command.Param("ApvuCredit")) kvFields::WriteAsCurrency(param, ApvuItemsGrid.TotalCredit());
}

void TAcopVouchersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaMunimentForm::DoDBStateChanged(OldState, NewState);
    // The defaults below are for a new document only; in other states the header keeps its values.
    if (NewState != dbsNew) return;
    DateEdit.LoadServerDate();
    // The document's kind proposes the operation and the branch. Without a kind of this type both
    // edits keep what they had.
    if (TAcopVouchersMuniment* kind = AcopMunItem()) {
        AccOperationsEdit.SetData(kind->Operation());
        BranchEdit.SetData(kind->Branch());
    }
    // Done outside the condition, so the grid gets the header's operation even when no kind
    // supplied one.
    ApvuItemsGrid.SetAccOperation(static_cast<Integer>(AccOperationsEdit.Data()));
}

void TAcopVouchersForm::DoEndReadingData(Int64 vID) {
    // The header's operation first: the lines read after it leave it implied.
    ApvuItemsGrid.SetAccOperation(static_cast<Integer>(AccOperationsEdit.Data()));
    TvqaMunimentForm::DoEndReadingData(vID);
    // An id of 0 means no document was read, and the user and number cells are emptied instead of
    // keeping those of the previous one.
    FStatusUser = vID != 0 ? UserName() : std::string();
    FStatusNumber = vID != 0 ? std::to_string(JurMunNumber()) : std::string();
    // Also redraws the two strings set above, since it ends in UpdateStatus.
    UpdateOperationNote();
}

void TAcopVouchersForm::DoMunimentChanged() {
    TvqaMunimentForm::DoMunimentChanged();
    // Passed on after the base call, so the grid gets the values the base class has left for the
    // new muniment.
    ApvuItemsGrid.CurArr = CurArr;
    ApvuItemsGrid.SetMuniment(Muniment());
}

void TAcopVouchersForm::DoParamsUpdated() {
    TvqaMunimentForm::DoParamsUpdated();
    // The parameter is optional; without it the grid stays on its current line.
    if (const IParamItem* number = Params()->ItemOfName("Number"))
        ApvuItemsGrid.GoToNumber(prmClasses::ParamAsInteger(number));
}

void TAcopVouchersForm::InitPostValidators() {
    TvqaMunimentForm::InitPostValidators();
    const TAcopVouchersMuniment* kind = AcopMunItem();
    // The condition describes the error, not the valid state: a kind that uses branches together
    // with a branch of 0 raises it. Without a kind no branch is demanded.
    TprmValidateItem::Create(kind != nullptr && kind->UseBranch() && BranchEdit.Data() == 0, "يجب تحديد الفرع", vkError,
                             &BranchEdit);
    ApvuItemsGrid.InitPostValidators();
}

void TAcopVouchersForm::UpdateOperationNote() {
    const Integer row = ApvuItemsGrid.CurRow();
    // A current row, say 2, gives that row's own operation; a row of -1, meaning none, falls back
    // to the operation set for the whole grid. An operation not found in the list leaves the note
    // empty.
    const Integer operation = row >= 0 ? ApvuItemsGrid.RowOperation(row) : ApvuItemsGrid.AccOperation();
    const TAccOperationItem* item = FOperations ? FOperations->Find(operation) : nullptr;
    FStatusNote = item != nullptr ? item->Note() : std::string();
    UpdateStatus();
}

void TAcopVouchersForm::UpdateStatus() {
    // The order of creation is the order of the cells, counted from 0: user, note, number.
    StatusBar.Fill([this](TLabelItems& Items) {
        Items.CreateCaption(FStatusUser);
        Items.CreateCaption(FStatusNote);
        Items.CreateCaption(FStatusNumber);
    });
}

void TAcopVouchersForm::ShowVoucherClick() {
    ViewVoucherClick(nullptr);
}

void TAcopVouchersForm::DoBuildLinks(TprmDBState State) {
    TvqaMunimentForm::DoBuildLinks(State);
    // The three links receive true only while browsing; when a document is new or being edited
    // they are registered with false.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "السند", [this](TToolLink*) { ShowVoucherClick(); }, Int64(0), browsing);
    (void)RegisterToolLabel("تقرير");
    (void)RegisterToolLink(
        "تصميم", [this](TToolLink*) { DesignClick(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "معاينة", [this](TToolLink*) { PreviewClick(); }, Int64(0), browsing);
}
