/*
 * Lays out a card with the list's header controls above a grid of its lines, and relies on the
 * inherited card form for loading and saving. The overrides name the table, hand the header's
 * values on as parameters, preset the date of a new list and remove the lines after a delete.
 */
#include "modules/stock/plugin/stockplugSupplierPrices.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>

namespace {

constexpr Integer cSupplierPricesWidth = 640;
constexpr Integer cSupplierPricesGridHeight = 260;
constexpr Integer cSupplierPricesRows = 2;

} // namespace

TstockplugSupplierPricesForm::TstockplugSupplierPricesForm()
    : FPricesGrid(rtl::New<TstcMspGrid>()), PricesGrid(*FPricesGrid) {
    SetName("SupplierPricesForm");
    SetCaption("اسعار الموردين");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(AccountEdit, this, "AccountEdit", "MsdAccount", "المورد", 0, 0);
    AccountEdit.SetLeach(lchChilds);
    stockplugCards::Place(DateEdit, this, "DateEdit", "MsdDate", "التاريخ", 1, 0);
    stockplugCards::Place(NoteEdit, this, "NoteEdit", "MsdNote", "البيان", 0, 1, vqaPlace::ColumnWidth * 2 + 16);
    // The grid starts 6 below the header rows, and the form's height is derived from this value,
    // so a third row of controls needs cSupplierPricesRows raised to 3.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cSupplierPricesRows + 6;
    PricesGrid.SetName("PricesGrid");
    PricesGrid.SetParent(this);
    PricesGrid.SetBounds(vqaPlace::FirstLeft, gridTop, vqaPlace::ColumnWidth * 2 + 16, cSupplierPricesGridHeight);
    FinishCard(cSupplierPricesWidth,
               std::max(gridTop + cSupplierPricesGridHeight + 8, vqaPlace::SmallCardHeight));
}

TstockplugSupplierPricesForm::~TstockplugSupplierPricesForm() {
    // The controls are members and are destroyed before the base form, so they are detached while
    // the form is still whole.
    BeforeDestruction();
    vqaPlace::Detach({&AccountEdit, &DateEdit, &NoteEdit, &PricesGrid});
}

void TstockplugSupplierPricesForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "MatSupDocs";
    Info.IDField = "MsdID";
    Info.DefaultControl = &AccountEdit;
}

void TstockplugSupplierPricesForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TstockplugCardForm::DoGatherParams(vParams);
    vParams->AddValue("Account", TValue::From(AccountEdit.Data()));
    vParams->AddValue("Date", TValue::From(DateEdit.AsDate()));
    vParams->AddValue("Note", TValue::From(NoteEdit.Text()));
}

void TstockplugSupplierPricesForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstockplugCardForm::DoDBStateChanged(OldState, NewState);
    // Only an empty date is filled, so one already entered is kept.
    if (NewState == dbsNew && DateEdit.AsDate() == TDateTime()) DateEdit.SetAsDate(rtl::Date());
}

void TstockplugSupplierPricesForm::DoAfterDelete(Int64 vID) {
    TstockplugCardForm::DoAfterDelete(vID);
    TkvcSQLTransaction* transaction = Transaction();
    // After this check, deleting list 15 removes just the rows whose MspMaster is 15.
    if (transaction == nullptr || vID == 0) return;
    // A list's id is never 0, the master of the rows a bill records.
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("delete from \"MatSupPrices\" where \"MspMaster\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    command->Execute(false);
}
