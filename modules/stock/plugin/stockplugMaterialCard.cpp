/*
 * Builds the material card in its constructor and ties it to the Materials table, leaving the
 * reading and writing of the record to the base card. Some grids hold rows of another master, so
 * HostGrids gives them hooks that the card's read, write and clear calls run instead of treating
 * them as details of the material. Two of those grids follow an edit on their own page, and the
 * tax grid follows the class edit. The constructor places the controls, then installs the hooks,
 * then mirrors the layout; the destructor unhooks the edits before the members go.
 */
#include "modules/stock/plugin/stockplugMaterialCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <initializer_list>

namespace {

// The card's widths derive from this one: the page control takes 760 - 8 = 752 and each grid 760 -
// 24 = 736.
constexpr Integer cMatCardWidth = 760;
// Must match the rows used by the edits placed directly on the form, here rows 0 and 1; a third
// row would otherwise lie under the page control.
constexpr Integer cMatHeaderRows = 2;
constexpr Integer cMatPagesHeight = 380;
// The height of the edit row above a grid whose master the page chooses.
constexpr Integer cMatMasterRow = 32;

} // namespace

// The references bind to the objects the unique_ptrs own, which works because the pointers are
// declared first and so are initialized first. For the same reason the grids are destroyed last,
// after the edits and the page control.
TMaterialsCardForm::TMaterialsCardForm()
    : FUnitsGrid(rtl::New<TMatUnityGrid>()), FPricesGrid(rtl::New<TMatPricesGrid>()),
      FQntPricesGrid(rtl::New<TMatQntPricesGrid>()), FBarcodesGrid(rtl::New<TMatBarcodesGrid>()),
      FSerialsGrid(rtl::New<TstockplugHostedGrid<TMatSerialsGrid>>()),
      FDiscountsGrid(rtl::New<TstockplugHostedGrid<TMatDiscountsGrid>>()),
      FAccPricesGrid(rtl::New<TstockplugHostedGrid<TAccMatPricesGrid>>()),
      FLimitsGrid(rtl::New<TstockplugHostedGrid<TMatWhrLimitsGrid>>()),
      FClassTaxesGrid(rtl::New<TstockplugHostedGrid<TstcMtcsTaxesGrid>>()), UnitsGrid(*FUnitsGrid),
      PricesGrid(*FPricesGrid), QntPricesGrid(*FQntPricesGrid), BarcodesGrid(*FBarcodesGrid),
      SerialsGrid(*FSerialsGrid), DiscountsGrid(*FDiscountsGrid), AccPricesGrid(*FAccPricesGrid),
      LimitsGrid(*FLimitsGrid), ClassTaxesGrid(*FClassTaxesGrid) {
    SetName("MaterialsCardForm");
    SetCaption(std::string(MaterialsCard::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    stockplugCards::Place(ParentEdit, this, "ParentEdit", "ElmParent", "الدفتر", 1, 0);
    ParentEdit.SetLeach(lchParents);
    stockplugCards::Place(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 1);
    stockplugCards::Place(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);

    // The header rows plus a gap of 4. The client height below uses the same value, so the form
    // ends 4 under the page control.
    const Integer pagesTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cMatHeaderRows + 4;
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetBounds(4, pagesTop, cMatCardWidth - 8, cMatPagesHeight);
    PageControl.Items().BeginUpdate();
    // The order of these calls is the order of the pages, and page 0 is the one shown at the end.
    // Each returned page becomes the parent of the controls placed further down.
    TWinControl* general = AddPage("عام")->Page();
    TWinControl* units = AddPage("الوحدات والاسعار")->Page();
    TWinControl* qntPrices = AddPage("اسعار الكميات")->Page();
    TWinControl* barcodes = AddPage("الباركود")->Page();
    TWinControl* serials = AddPage("الارقام التسلسلية")->Page();
    TWinControl* discounts = AddPage("الحسومات")->Page();
    TWinControl* accPrices = AddPage("اسعار الحسابات")->Page();
    TWinControl* limits = AddPage("حدود المستودعات")->Page();
    TWinControl* classTaxes = AddPage("ضرائب الفئة")->Page();
    PageControl.Items().EndUpdate();
    SetClientSize(cMatCardWidth, pagesTop + cMatPagesHeight + 4);

    // The last two arguments are the column (0 or 1) and the row, counted afresh on each page, so
    // this page fills rows 0 to 6.
    stockplugCards::Place(ClassEdit, general, "ClassEdit", "MatClass", "فئة المادة", 0, 0);
    stockplugCards::Place(CategoryEdit, general, "CategoryEdit", "MatCategory", "الصنف", 1, 0);
    CategoryEdit.SetLeach(lchChilds);
    stockplugCards::Place(AccTaxEdit, general, "AccTaxEdit", "MatAccTax", "حساب الضريبة", 0, 1);
    AccTaxEdit.SetLeach(lchChilds);
    stockplugCards::Place(CostWayBox, general, "CostWayBox", "MatCostWay", "طريقة الكلفة", 1, 1);
    (void)BeginLoadingData();
    // The list is filled while the form counts as loading, so code that tests IsLoadingData does
    // not take it for a user's change.
    CostWayBox.RebuildItems();
    (void)EndLoadingData();
    stockplugCards::Place(DiscountRateEdit, general, "DiscountRateEdit", "MatDiscountRate", "نسبة الحسم", 0, 2);
    stockplugCards::Place(BarcodeEdit, general, "BarcodeEdit", "ElmBarcode", "الباركود", 1, 2);
    stockplugCards::Place(MinBalanceEdit, general, "MinBalanceEdit", "MatMinBalance", "الحد الادنى", 0, 3);
    stockplugCards::Place(MaxBalanceEdit, general, "MaxBalanceEdit", "MatMaxBalance", "الحد الاعلى", 1, 3);
    stockplugCards::Place(DepartmentsEdit, general, "DepartmentsEdit", "ElmDepartment", "القسم", 0, 4);
    stockplugCards::Place(InactiveChk, general, "InactiveChk", "ElmInactive", "غير نشط", 1, 4);
    stockplugCards::Place(IsAssetChk, general, "IsAssetChk", "MatIsAsset", "اصل ثابت", 0, 5);
    stockplugCards::Place(IsSerialChk, general, "IsSerialChk", "MatIsSerial", "ارقام تسلسلية", 1, 5);
    stockplugCards::Place(IsBatchChk, general, "IsBatchChk", "MatIsBatch", "دفعات", 0, 6);
    stockplugCards::Place(IsQntPricesChk, general, "IsQntPricesChk", "MatIsQntPrices", "اسعار الكميات", 1, 6);

    // Gives 380 - 32 = 348. The units grid then spans 4 to 172 and the prices grid 176 to 344,
    // while a grid alone on its page spans 4 to 344.
    const Integer pageHeight = cMatPagesHeight - 32;
    PlaceGrid(UnitsGrid, units, "UnitsGrid", 4, pageHeight / 2 - 6);
    PlaceGrid(PricesGrid, units, "PricesGrid", pageHeight / 2 + 2, pageHeight / 2 - 6);
    PlaceGrid(QntPricesGrid, qntPrices, "QntPricesGrid", 4, pageHeight - 8);
    PlaceGrid(BarcodesGrid, barcodes, "BarcodesGrid", 4, pageHeight - 8);
    PlaceGrid(SerialsGrid, serials, "SerialsGrid", 4, pageHeight - 8);
    PlaceGrid(DiscountsGrid, discounts, "DiscountsGrid", 4, pageHeight - 8);
    // No field name is passed: this edit only chooses whose prices the grid below shows and is not
    // a column of the material. The warehouse edit on the limits page works the same way. Their
    // grids start at 32 + 8 = 40 and are 304 high, so they too end at 344.
    stockplugCards::Place(PricesAccountEdit, accPrices, "PricesAccountEdit", nullptr, "الحساب", 0, 0);
    PricesAccountEdit.SetLeach(lchChilds);
    PlaceGrid(AccPricesGrid, accPrices, "AccPricesGrid", cMatMasterRow + 8, pageHeight - cMatMasterRow - 12);
    stockplugCards::Place(LimitsWarehouseEdit, limits, "LimitsWarehouseEdit", nullptr, "المستودع", 0, 0);
    LimitsWarehouseEdit.SetLeach(lchChilds);
    PlaceGrid(LimitsGrid, limits, "LimitsGrid", cMatMasterRow + 8, pageHeight - cMatMasterRow - 12);
    PlaceGrid(ClassTaxesGrid, classTaxes, "ClassTaxesGrid", 4, pageHeight - 8);
    // Called once everything is placed, so no change handler of this card can run while the
    // controls are still being set up.
    HostGrids();

    // Mirroring comes after all bounds are set, since it works on the final left-to-right layout.
    // The loop below names just the pages that hold edits; the others hold nothing but grids.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The pages hold their controls laid out left to right too.
    if (BiDiMode() == bdRightToLeft)
        for (TWinControl* page : {general, accPrices, limits})
            tkFrames::FlipChildControls(*page, false);
    PageControl.SetPageIndex(0);
}

TMaterialsCardForm::~TMaterialsCardForm() {
    // Runs first, while the card's members and overrides are still whole.
    BeforeDestruction();
    // These three handlers capture this and reach into the grids, so they are cleared before
    // teardown; a late data change then finds no handler.
    ClassEdit.OnDataChanged = nullptr;
    PricesAccountEdit.OnDataChanged = nullptr;
    LimitsWarehouseEdit.OnDataChanged = nullptr;
    // Lists every control the constructor places, with the page control after the controls on its
    // pages. A control added to the card belongs here too.
    vqaPlace::Detach({&NameEdit,       &ParentEdit,     &CodeEdit,          &IsBookChk,      &ClassEdit,
                      &CategoryEdit,   &AccTaxEdit,     &CostWayBox,        &DiscountRateEdit, &BarcodeEdit,
                      &MinBalanceEdit, &MaxBalanceEdit, &DepartmentsEdit,   &IsAssetChk,     &IsSerialChk,
                      &IsBatchChk,     &IsQntPricesChk, &InactiveChk,       &UnitsGrid,      &PricesGrid,
                      &QntPricesGrid,  &BarcodesGrid,   &SerialsGrid,       &DiscountsGrid,  &PricesAccountEdit,
                      &AccPricesGrid,  &LimitsWarehouseEdit, &LimitsGrid,   &ClassTaxesGrid, &PageControl});
}

TprmPageItem* TMaterialsCardForm::AddPage(const char* vCaption) {
    TprmPageItem* page = PageControl.Items().Add();
    page->SetCaption(vCaption);
    return page;
}

void TMaterialsCardForm::PlaceGrid(TprmDBGrid& vGrid, TWinControl* vPage, const char* vName, Integer vTop,
                                   Integer vHeight) {
    vGrid.SetName(vName);
    vGrid.SetParent(vPage);
    vGrid.SetBounds(4, vTop, cMatCardWidth - 24, vHeight);
}

// The grids whose rows are not the material's own: the serials shown for
// the material, the firm's discounts, the agreed prices of the account and
// the limits of the warehouse the pages choose, the taxes of the class.
void TMaterialsCardForm::HostGrids() {
    // FSerialsGrid and SerialsGrid are the same object; the hooks exist only on the hosted type,
    // hence the pointer. The flag takes effect whenever UpdateReadOnly is next called, and with no
    // OnWrite hook a save of the card passes this grid by.
    FSerialsGrid->KeepReadOnly = true;
    FSerialsGrid->OnRead = [this](Int64 vMaterial) { SerialsGrid.Reload(static_cast<Integer>(vMaterial), "", false); };
    FSerialsGrid->OnClear = [this] { SerialsGrid.Reload(0, "", false); };

    // The discounts depend on no material, so the id is ignored. Unsaved edits block the reload:
    // moving to another material would otherwise throw them away. There is no OnClear hook, so
    // clearing the card leaves the rows as they are.
    FDiscountsGrid->OnRead = [this](Int64) {
        if (!DiscountsGrid.Modified()) DiscountsGrid.LoadData();
    };
    FDiscountsGrid->OnWrite = [this] {
        if (DiscountsGrid.Modified()) DiscountsGrid.SaveData();
    };

    // Choosing an account is what loads this grid. It has no read or clear hook, so moving from
    // one material to another keeps the chosen account and its rows.
    PricesAccountEdit.OnDataChanged = [this] { AccPricesGrid.SetAccount(static_cast<Integer>(PricesAccountEdit.Data())); };
    // Account 0 means none is chosen, and rows without an account are not saved.
    FAccPricesGrid->OnWrite = [this] {
        if (AccPricesGrid.Account() != 0 && AccPricesGrid.Modified()) AccPricesGrid.SaveData();
    };

    LimitsWarehouseEdit.OnDataChanged = [this] {
        LimitsGrid.SetWarehouse(static_cast<Integer>(LimitsWarehouseEdit.Data()));
    };
    // The same rule as for the account prices: warehouse 0 or an unmodified grid saves nothing.
    FLimitsGrid->OnWrite = [this] {
        if (LimitsGrid.Warehouse() != 0 && LimitsGrid.Modified()) LimitsGrid.SaveData();
    };

    // The class card keeps the class's taxes; here they are only shown.
    FClassTaxesGrid->KeepReadOnly = true;
    // Rows are keyed by the class, so the material's id is ignored and the class edit's value is
    // used. Clearing reads class 0.
    FClassTaxesGrid->OnRead = [this](Int64) { ClassTaxesGrid.ReadGrid(ClassEdit.Data(), prmClasses::MakeParams()); };
    FClassTaxesGrid->OnClear = [this] { ClassTaxesGrid.ReadGrid(0, prmClasses::MakeParams()); };
    // A class changed by the user refreshes the taxes at once. During a load this is skipped,
    // because the OnRead hook above reads them.
    ClassEdit.OnDataChanged = [this] {
        if (!IsLoadingData()) ClassTaxesGrid.ReadGrid(ClassEdit.Data(), prmClasses::MakeParams());
    };
}

// The base fills Info first, so the values set here win. FindEditClass makes a new edit on each
// call and hands its ownership to the caller.
void TMaterialsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "Materials";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TMaterialsEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &ParentEdit;
}

// Each row names a table, the column in it that holds a material's id, and the caption of that
// use. Materials.ElmParent makes a book with contents count as used: if a material has ElmParent
// 12, book 12 is in use. A new table that refers to materials needs a row here.
std::vector<TstockplugRowUse> TMaterialsCardForm::RowUses() const {
    return {{"BilItems", "BtmElement", "الفواتير"},
            {"Materials", "ElmParent", "المواد"},
            {"MatSupPrices", "MspElement", "اسعار الموردين"},
            {"AccMatPrices", "AmpElement", "اسعار الحسابات"}};
}

void TMaterialsCardForm::DoStartReadingData(Int64 vID) {
    TstockplugCardForm::DoStartReadingData(vID);
    // The edit has to know the record's id before the data arrives, to leave that record out of
    // its choices.
    ParentEdit.Element = static_cast<Integer>(vID);
}

void TMaterialsCardForm::DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action, bool& Accept) {
    TstockplugCardForm::DoAcceptClearData(Control, Intf, Action, Accept);
    // Refusing the clear keeps the edit's value: after a material under book 7, a new one starts
    // under book 7 as well. For other controls and actions the base's answer stands.
    if (Action == pdaNew && Control == &ParentEdit) Accept = false;
}
