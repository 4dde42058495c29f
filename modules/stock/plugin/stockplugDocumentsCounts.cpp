// The stock count screen of the stock plug-in (stockplugDocuments.h): the
// count's header, its sheet 0 and its reconciled lines on one form.
#include "modules/stock/plugin/stockplugDocuments.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesCounts.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDlgCounts.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

namespace {

constexpr Integer cCountSheetHeight = 200;
constexpr Integer cCountResultHeight = 240;

// The count grids title their columns by their fields: each column shows
// the field's text in the user's language.
void stockplugTranslateColumns(TprmCustomGrid& vGrid) {
    // Only a column with an empty caption is given one, so a caption set elsewhere survives. The
    // column's title serves as the key for the translation.
    for (Integer i = 0; i < vGrid.Columns()->Count(); ++i)
        if (TprmCustomColumn* column = vGrid.Columns()->Column(i); column->Caption().empty())
            column->SetCaption(prmLangs::_(column->Title()));
}

// Throws instead of returning null, so its callers can use the reference without a check. The
// exception leaves the save or the delete that asked for the agent.
TstcAgent& stockplugCountsAgent() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw EprmException("Cannot save the count: the stock agent is not open");
    return *agent;
}

} // namespace

TstockplugCountForm::TstockplugCountForm()
    : FSheetGrid(rtl::New<TSrtmMatGrid>()), FResultGrid(rtl::New<TSrecMatGrid>()), SheetGrid(*FSheetGrid),
      ResultGrid(*FResultGrid) {
    // These are columns of the table that InitDBInfo names, like the Scr names given to the edits
    // below, and have to match it.
    FJournalField = "ScrJournal";
    FMunimentField = "ScrMuniment";
    SetName("stockplugCountForm");
    SetCaption("مطابقة الجرد");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ScrName", "الاسم", 0, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "ScrDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "ScrAccount", "الحساب", 0, 1);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "ScrWarehouse", "المستودع", 1, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "ScrNote", "ملاحظات", 0, 2);
    // The caption says that a full count adds the materials that were not counted, taking their
    // quantity in the warehouse as zero. The box spans two columns and the 16 pixels between them
    // to make room for that text.
    vqaPlace::Labelled(FullChk, this, "FullChk", "ScrIsFull",
                       "شامل (سيتم اضافة المواد التي لم يتم جردها باعتبار ان كميتها في المستودع تساوي الصفر)", 1, 2,
                       vqaPlace::ColumnWidth * 2 + 16);
    stockplugDocuments::PlaceSideButton(SelectMatBtn, this, "SelectMatBtn", "اختيار مواد", 0,
                                        [this] { SelectMaterials(); });
    stockplugDocuments::PlaceSideButton(ReconcileBtn, this, "ReconcileBtn", "مطابقة", 1, [this] { Reconcile(); });
    stockplugDocuments::PlaceGrids(
        *this, {{&SheetGrid, "SheetGrid", cCountSheetHeight}, {&ResultGrid, "ResultGrid", cCountResultHeight}});
    stockplugTranslateColumns(SheetGrid);
    stockplugTranslateColumns(ResultGrid);
}

// The controls are taken off the form here because members are destroyed before the base class,
// which must not find them among its children afterwards.
TstockplugCountForm::~TstockplugCountForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &DateEdit, &AccEdit, &WarehouseEdit, &NoteEdit, &FullChk, &SelectMatBtn, &ReconcileBtn,
                      &SheetGrid, &ResultGrid});
}

void TstockplugCountForm::InitDBInfo(TprmDBInfo& Info) {
    TstcMunimentForm::InitDBInfo(Info);
    Info.TableName = "StcReconcilement";
    Info.IDField = "ScrID";
}

// No control is bound to these two columns, so they are registered by hand. DoBeforePost fills
// their parameters and relies on this.
void TstockplugCountForm::DoGatherSQL(TSQLGather& Gather) {
    TstcMunimentForm::DoGatherSQL(Gather);
    Gather.RegisterField(TSQLName(std::string("ScrCur")));
    Gather.RegisterField(TSQLName(std::string("ScrEqu")));
}

// Set after the base class has gathered its parameters, so that zero is what stands, whatever the
// base class put there.
void TstockplugCountForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TstcMunimentForm::DoGatherParams(vParams);
    vParams->GetParam("Number")->SetAsInteger(0);
}

// The result grid needs the count's kind, so it is passed on at each change. Without a kind the
// caption given by the constructor stays.
void TstockplugCountForm::DoMunimentChanged() {
    TstcMunimentForm::DoMunimentChanged();
    ResultGrid.SetMuniment(Muniment());
    if (TvqeMunimentItem* kind = MunItem()) SetCaption(kind->Name());
}

// Defaults are filled only on entering the new state, so opening or editing a stored count does
// not overwrite its date, account or warehouse. A kind whose warehouse or account is 0 leaves that
// control alone.
void TstockplugCountForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState != dbsNew) return;
    DateEdit.LoadServerDate();
    // A new count starts in the kind's warehouse, on its account.
    if (TstcBaseBillMuniment* kind = GetMunItem()) {
        if (kind->Warehouse() != 0) WarehouseEdit.SetData(kind->Warehouse());
        if (kind->Account() != 0) AccEdit.SetData(kind->Account());
    }
}

// A count that is only being viewed is put into editing first. If that is refused, the state check
// ends the call before the dialog opens. A cancelled or empty choice leaves the sheet as it is.
void TstockplugCountForm::SelectMaterials() {
    if (DBState() == dbsBrowse) Edit();
    if (!TprmDBStateHelper::IsEditing(DBState())) return;
    TSrtmDataArr materials;
    if (stcDlgCounts::SelectMaterials()(materials) && !materials.empty()) SheetGrid.LoadMaterials(materials);
}

// Passes three gates before it builds lines: the save must end in browsing, the count must have an
// id, and Edit must succeed. A new count thus goes from new to browse to edit and is then
// reconciled under its stored id, while an empty form in browsing stops at id 0. On success the
// form is left editing.
void TstockplugCountForm::Reconcile() {
    // What is reconciled is the stored count: a count being typed is saved
    // first, and stays so when its save is refused.
    if (TprmDBStateHelper::IsEditing(DBState())) {
        Post();
        if (DBState() != dbsBrowse) return;
    }
    if (ID() == 0) return;
    Edit();
    if (DBState() != dbsEdit) return;
    // Set before the build, so that the grid and the lines built in it refer to the same count.
    ResultGrid.SrecID = ID();
    ResultGrid.BuildReconcilement(ID());
}

// Adds this screen's required fields to the base class's checks. Each entry is an error tied to
// the control at fault.
void TstockplugCountForm::InitPostValidators() {
    TstcMunimentForm::InitPostValidators();
    TprmValidateItem::Create(NameEdit.Text().empty(), prmLangs::_("stocks->msgEmptyName"), vkError, &NameEdit);
    TprmValidateItem::Create(AccEdit.Data() == 0, prmLangs::_("stocks->msgEmptyAccount"), vkError, &AccEdit);
    TprmValidateItem::Create(WarehouseEdit.Data() == 0, prmLangs::_("stocks->msgEmptyWarehouse"), vkError,
                             &WarehouseEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_("stocks->msgEmptyDate"), vkError, &DateEdit);
    SheetGrid.InitPostValidators();
    // A count may be saved before it is reconciled, so the result lines are checked only when they
    // have been changed.
    if (ResultGrid.Modified()) ResultGrid.InitPostValidators();
}

void TstockplugCountForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TstcMunimentForm::DoBeforePost(vID, Command);
    // A count is valued in the base currency.
    const TCurrencyInfo base = BillCur();
    kvFields::WriteAsForeign(Command.Param("ScrCur"), base.ID);
    // The rate must not be stored as zero: a base currency that reports 0 is written with 1.0, and
    // another rate, such as 3.75, is written as it is.
    kvFields::WriteAsDouble(Command.Param("ScrEqu"), base.Equ == 0 ? 1.0 : base.Equ);
}

// Stores the count's sheet 0 under the id being saved, with the date, name and note now in the
// header's controls. It needs the open stock agent, and the save ends in an exception without one.
void TstockplugCountForm::DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TstcMunimentForm::DoWriteCustomData(vID, Command);
    (void)stcClasses::WriteScrItems(stockplugCountsAgent(), vID, 0, DateEdit.AsDate(), NameEdit.Text(),
                                    NoteEdit.Text());
}

// The base class is asked first: when it refuses the delete, the reconciliation is not touched and
// the bill and voucher remain.
bool TstockplugCountForm::DoBeforeDelete(Int64 vID) {
    if (!TstcMunimentForm::DoBeforeDelete(vID)) return false;
    // The adjustment bill and its voucher go before the count; a user who
    // may not delete them is refused here, the count kept.
    (void)stcClasses::ResetReconcilement(stockplugCountsAgent(), vID);
    return true;
}

// Uses the form's own transaction, so the lines are removed in the same unit of work as the count.
// With no transaction there is nothing to run the statement on, and the method ends after the base
// class's part.
void TstockplugCountForm::DoAfterDelete(Int64 vID) {
    TstcMunimentForm::DoAfterDelete(vID);
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    // The counted lines hang on the count by its id alone.
    const std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("delete from \"SrtmMaterials\" where \"StmatMaster\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    command->Execute(false);
}
