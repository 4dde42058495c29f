/*
 * Builds the card for one row of the "Batches" table and tells the base form how to find, check
 * and label it. The constructor places the edits two to a row, passing a field name for each, and
 * puts the descriptors grid below them. InitDBInfo hands the base the table, key field and lookup
 * edit. InitPostValidators adds the grid's checks to the form's, and the text in CodeEdit becomes
 * the text of the logged activity.
 */
#include "modules/accounting/plugin/BatchesCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

namespace {

constexpr Integer cBatCardWidth = 640;
// Single fields fill rows 0 to 3; the note starts at row 4 and is tall enough to take row 5 as
// well. The grid's top is computed from this count, so another row of fields needs a higher number
// or the grid covers it.
constexpr Integer cBatRows = 6;
constexpr Integer cBatGridHeight = 200;

} // namespace

// FBatDescriptorsGrid is declared before the batDescriptorsGrid reference, so the grid exists when
// the reference binds to it. Swapping the two declarations would dereference an empty pointer.
TBatchesCardForm::TBatchesCardForm()
    : FBatDescriptorsGrid(rtl::New<TbatDescriptorsGrid>()), batDescriptorsGrid(*FBatDescriptorsGrid) {
    SetName("BatchesCardForm");
    SetCaption(std::string(BatchesCard::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 0);
    vqaPlace::Labelled(ElmBarcodeEdit, this, "ElmBarcodeEdit", "ElmBarcode", "الباركود", 1, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BatAccount", "الحساب", 0, 1);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DenyNegativeBalancesChk, this, "DenyNegativeBalancesChk", "BatDenyNegativeBalances",
                       "منع الاخراج بالسالب", 1, 1);
    vqaPlace::Labelled(ProdDateEdit, this, "ProdDateEdit", "BatProdDate", "تاريخ الانتاج", 0, 2);
    vqaPlace::Labelled(ProdEndDateEdit, this, "ProdEndDateEdit", "BatProdEndDate", "تاريخ انتهاء الانتاج", 1, 2);
    vqaPlace::Labelled(ExpireDateEdit, this, "ExpireDateEdit", "BatExpireDate", "تاريخ انتهاء الصلاحية", 0, 3);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "BatDoc", "الوثيقة", 1, 3);
    // The note spans both columns, two rows high.
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BatNote", "ملاحظات", 0, 4, 2 * vqaPlace::ColumnWidth + 16);
    NoteEdit.SetBounds(NoteEdit.Left(), NoteEdit.Top(), NoteEdit.Width(), vqaPlace::RowHeight + 24);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cBatRows + 4;
    SetClientSize(cBatCardWidth, gridTop + cBatGridHeight);
    batDescriptorsGrid.SetName("batDescriptorsGrid");
    batDescriptorsGrid.SetParent(this);
    batDescriptorsGrid.SetBounds(0, gridTop, cBatCardWidth, cBatGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TBatchesCardForm::~TBatchesCardForm() {
    BeforeDestruction();
    // The controls are members, destroyed after this body but before the base form, so they are
    // detached while still alive. A control added in the constructor belongs in this list too.
    vqaPlace::Detach({&CodeEdit, &ElmBarcodeEdit, &AccEdit, &DenyNegativeBalancesChk, &ProdDateEdit,
                      &ProdEndDateEdit, &ExpireDateEdit, &DocEdit, &NoteEdit, &batDescriptorsGrid});
}

void TBatchesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "Batches";
    Info.IDField = "ElmID";
    Info.DefaultControl = &CodeEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaBatchesEdit>()); };
}

void TBatchesCardForm::InitPostValidators() {
    TvqrDBForm::InitPostValidators();
    batDescriptorsGrid.InitPostValidators();
}

void TBatchesCardForm::DoGetActivityData(TvqeActivityData& vData) {
    TvqrDBForm::DoGetActivityData(vData);
    vData.Guid = "Elements";
    vData.Text = CodeEdit.Text();
}
