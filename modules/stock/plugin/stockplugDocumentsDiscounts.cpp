// The discount notes' screen of the stock plug-in (stockplugDocuments.h).
#include "modules/stock/plugin/stockplugDocuments.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesNotes.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

namespace {

constexpr Integer cDiscountBillsHeight = 340;

} // namespace

TstockplugDiscountNoteForm::TstockplugDiscountNoteForm()
    : FBillsGrid(rtl::New<TstcBilDiscountNotesGrid>()), BillsGrid(*FBillsGrid) {
    // The journal and kind columns belong to the BilAlters table set in InitDBInfo and share its
    // Balt prefix with the edits below. All these names have to match that table.
    FJournalField = "BaltJournal";
    FMunimentField = "BaltMuniment";
    SetName("stockplugDiscountNoteForm");
    SetCaption("اشعارات الخصم");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BaltAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "BaltDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(RateEdit, this, "RateEdit", "BaltDiscountRate", "نسبة الخصم", 0, 1);
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", "BaltDiscount", "قيمة الخصم", 1, 1);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "BaltDoc", "المستند", 0, 2);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BaltNote", "ملاحظات", 1, 2);
    stockplugDocuments::PlaceSideButton(LoadBillsBtn, this, "LoadBillsBtn", "عرض الفواتير", 0, [this] { LoadBills(); });
    stockplugDocuments::PlaceSideButton(SpreadBtn, this, "SpreadBtn", "توزيع", 1, [this] { Spread(); });
    stockplugDocuments::PlaceGrids(*this, {{&BillsGrid, "BillsGrid", cDiscountBillsHeight}});
}

// The grid and the controls leave the form before the members are destroyed, since the base class
// is torn down after them.
TstockplugDiscountNoteForm::~TstockplugDiscountNoteForm() {
    BeforeDestruction();
    vqaPlace::Detach(
        {&AccEdit, &DateEdit, &RateEdit, &ValueEdit, &DocEdit, &NoteEdit, &LoadBillsBtn, &SpreadBtn, &BillsGrid});
}

void TstockplugDiscountNoteForm::InitDBInfo(TprmDBInfo& Info) {
    TstcMunimentForm::InitDBInfo(Info);
    Info.TableName = "BilAlters";
    Info.IDField = "BaltID";
}

// These five columns have no edit on the form. They are registered here so that DoBeforePost finds
// their parameters when it writes the currency, the rate, the two sides and the number of bills.
void TstockplugDiscountNoteForm::DoGatherSQL(TSQLGather& Gather) {
    TstcMunimentForm::DoGatherSQL(Gather);
    for (const char* field : {"BaltCur", "BaltEqu", "BaltDebit", "BaltCredit", "BaltCount"})
        Gather.RegisterField(TSQLName(std::string(field)));
}

void TstockplugDiscountNoteForm::DoMunimentChanged() {
    TstcMunimentForm::DoMunimentChanged();
    BillsGrid.SetMuniment(Muniment());
    if (TvqeMunimentItem* kind = MunItem()) SetCaption(kind->Name());
}

// The server's date is set only for a new note, so a stored note keeps its own. The button is
// switched at each change of state, which also turns it off as soon as a new note has been saved.
void TstockplugDiscountNoteForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState == dbsNew) DateEdit.LoadServerDate();
    // A saved note keeps the bills it covers: another list would drop them.
    LoadBillsBtn.SetEnabled(NewState == dbsNew);
}

// The button is already off outside the new state; this check also covers a call that does not
// come from the button.
void TstockplugDiscountNoteForm::LoadBills() {
    if (DBState() != dbsNew) return;
    BillsGrid.Load(0, static_cast<Integer>(AccEdit.Data()));
}

// Hands both the rate and the value to the grid, which puts the discounts on its bills. The button
// and the checks before a save both come here, so a change to the rule affects what is stored as
// well as what is shown.
void TstockplugDiscountNoteForm::Spread() {
    BillsGrid.UpdateValue(RateEdit.AsCurrency(), ValueEdit.AsCurrency());
}

// Counts ticked rows, not loaded ones. The save check and the stored BaltCount both use it, so
// they agree.
Integer TstockplugDiscountNoteForm::TickedBills() const {
    Integer count = 0;
    for (Integer row = 0; row < BillsGrid.RowCount(); ++row)
        if (BillsGrid.SelectCol->ReadRowValue<bool>(row)) ++count;
    return count;
}

void TstockplugDiscountNoteForm::InitPostValidators() {
    TstcMunimentForm::InitPostValidators();
    // What is stored is what is spread: the figures typed last count.
    Spread();
    TprmValidateItem::Create(AccEdit.Data() == 0, prmLangs::_("stocks->msgNoteNoAccount"), vkError, &AccEdit);
    TprmValidateItem::Create(TickedBills() == 0, prmLangs::_("stocks->msgDiscountNoBills"), vkError, &BillsGrid);
    // One of the two figures is enough: a rate of 5 with no value passes, and so does a value of
    // 100 with no rate. Only when both are zero is the note refused, with the message at the
    // value's edit.
    TprmValidateItem::Create(RateEdit.AsCurrency() == Currency() && ValueEdit.AsCurrency() == Currency(),
                             prmLangs::_("stocks->msgDiscountNoValue"), vkError, &ValueEdit);
    BillsGrid.InitPostValidators();
}

// Sums the grid's values after InitPostValidators has spread them. With ticked bills of 100 and 50
// and an unticked one of 30 the total is 150. Direction 1 stores debit 150 and credit 0; another
// direction stores debit 0 and credit 150.
void TstockplugDiscountNoteForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TstcMunimentForm::DoBeforePost(vID, Command);
    // The header holds the discount the ticked bills were given, on the side
    // of the kind's direction, in the base currency.
    Currency total;
    for (Integer row = 0; row < BillsGrid.RowCount(); ++row)
        if (BillsGrid.SelectCol->ReadRowValue<bool>(row)) total += BillsGrid.ValueCol->ReadRowValue<Currency>(row);
    TstcBaseBillMuniment* kind = GetMunItem();
    // A missing kind counts as direction 0, which puts the total on the credit side.
    const Integer direction = kind != nullptr ? kind->GetDirection() : 0;
    const TCurrencyInfo base = BillCur();
    // A rate of 0 from the base currency becomes 1.0, so the stored rate is never zero.
    const double equ = base.Equ == 0 ? 1.0 : base.Equ;
    kvFields::WriteAsForeign(Command.Param("BaltCur"), base.ID);
    kvFields::WriteAsDouble(Command.Param("BaltEqu"), equ);
    kvFields::WriteAsCurrency(Command.Param("BaltDebit"), direction == 1 ? total : Currency());
    kvFields::WriteAsCurrency(Command.Param("BaltCredit"), direction == 1 ? Currency() : total);
    kvFields::WriteAsInteger(Command.Param("BaltCount"), TickedBills());
}

// While First is true only the base class writes. The voucher follows on the call where First is
// false, in the transaction handed in, so that the note and its voucher are kept or undone
// together.
void TstockplugDiscountNoteForm::DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First,
                                             TkvcSQLTransaction* vTransaction) {
    TstcMunimentForm::DoWriteData(vID, Command, First, vTransaction);
    if (First || vTransaction == nullptr) return;
    stockplugDocuments::WriteNoteVoucher(vID, *vTransaction);
}

// The voucher is looked up by the note's kind and id, which the form still has after the note's
// row is gone.
void TstockplugDiscountNoteForm::DoAfterDelete(Int64 vID) {
    TstcMunimentForm::DoAfterDelete(vID);
    stockplugDocuments::DeleteNoteVoucher(Transaction(), Muniment(), vID);
}
