/*
 * Builds the cards on which the user edits units, price kinds, varieties, categories, warehouses,
 * taxes and material classes, one form for each table. A constructor places the edits by column
 * and row and ties each to its database field; InitDBInfo then names the table, the key and the
 * look-up of the find command. Before a record is deleted, DoBeforeDelete asks UsesOf, which runs
 * one query for each table and column the card lists in RowUses. Any use found refuses the delete
 * with a message naming the places. Each destructor hands the controls its constructor placed to
 * Detach.
 */
#include "modules/stock/plugin/stockplugCards.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <memory>

namespace {

constexpr Integer cCardWidth = 640;
constexpr Integer cClassTaxesHeight = 150;

// The height of a card of vRows rows: tall enough for the side column's
// buttons and links.
Integer CardHeight(Integer vRows) {
    // vRows counts rows, while Place takes row indexes from 0, so a card whose last edit is on row
    // 2 passes 3. The 8 is the margin under the last row, and a card with few rows never gets
    // lower than SmallCardHeight.
    return std::max(vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 8, vqaPlace::SmallCardHeight);
}

// The look-up of the card's own table, for its find command.
template <class TEdit> TprmLookupEditClass FindEdit() {
    // Each call makes a new edit that the caller owns. The conversion to the base pointer gives
    // the lambda the same return type whatever TEdit is.
    return [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TEdit>()); };
}

// An account look-up of the leaf accounts.
void LeafAccount(TvqaAccountsEdit& vEdit, TWinControl* vParent, const char* vName, const char* vField,
                 const char* vLabel, Integer vColumn, Integer vRow) {
    stockplugCards::Place(vEdit, vParent, vName, vField, vLabel, vColumn, vRow);
    vEdit.SetLeach(lchChilds);
}

} // namespace

// ---------------------------------------------------------------- the base

std::vector<std::string> TstockplugCardForm::UsesOf(Int64 vID) {
    // Returns the translated names of the places that use the record, in the order of RowUses,
    // each name once. It is empty when nothing points at the record, and also without a
    // transaction or for id 0, where no query is run.
    std::vector<std::string> uses;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || vID == 0) return uses;
    for (const TstockplugRowUse& use : RowUses()) {
        // The names are the card's own constants, never what a user typed.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            rtl::Format("select 1 from \"%s\" where \"%s\" = ?ID limit 1", {use.Table, use.Column}));
        // Only the id can be a bound parameter; table and column names are identifiers and have to
        // be put into the text. It is written as 64 bits, the width of vID.
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        // The query stops at one row, since only the existence of a use matters, not how many
        // there are.
        if (command->Execute(true) && !command->Done()) {
            std::string what = prmLangs::_(use.What);
            // Several entries may share one caption. A warehouse found in both Bills columns and
            // in BilItems matches three entries, all captioned "الفواتير", and the message names
            // the bills once.
            if (std::find(uses.begin(), uses.end(), what) == uses.end()) uses.push_back(std::move(what));
        }
    }
    return uses;
}

// The base form's own check runs only when no use was found; otherwise the user sees the message
// and false is returned without asking the base.
bool TstockplugCardForm::DoBeforeDelete(Int64 vID) {
    const std::vector<std::string> uses = UsesOf(vID);
    if (uses.empty()) return TstcDBForm::DoBeforeDelete(vID);
    // The separator goes before every name but the first: uses in "المواد" and "الاصناف" read
    // "المواد، الاصناف" when left untranslated.
    const std::string separator = prmLangs::_("، ");
    std::string names;
    for (const std::string& what : uses)
        names += (names.empty() ? "" : separator) + what;
    (void)prmEngines::MsgError(stockplugCards::RecordInUseMsg, "%s", {names});
    return false;
}

// The constructors call this last, after the reading direction is set and every control is placed,
// because the mirroring works on the finished layout and reads BiDiMode.
void TstockplugCardForm::FinishCard(Integer vWidth, Integer vHeight) {
    SetClientSize(vWidth, vHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// ---------------------------------------------------------------- units

TUnitsCardForm::TUnitsCardForm() {
    SetName("UnitsCardForm");
    SetCaption("بطاقة وحدة");
    // Set before FinishCard, which mirrors by this direction. Without an application the form
    // keeps the direction it was made with.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "SelmName", "الاسم", 0, 0);
    stockplugCards::Place(BarcodeEdit, this, "BarcodeEdit", "SelmBarcode", "الباركود", 1, 0);
    FinishCard(cCardWidth, CardHeight(1));
}

// The controls are members and are destroyed after this body, before the base form. They are
// passed to Detach while both they and the form are still whole, so a control added to the
// constructor belongs in this list too.
TUnitsCardForm::~TUnitsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &BarcodeEdit});
}

// The base fills Info first, so the values set here stand. Info keeps pointers to this form's
// edits and must not be used after the form is gone.
void TUnitsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "Units";
    Info.IDField = "SelmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = FindEdit<TUnityEdit>();
    Info.NameEdit = &NameEdit;
}

// Each entry gives a table, its column holding a unit's id, and the caption shown to the user. The
// delete check knows only the columns listed, so a new column that refers to units needs an entry
// here.
std::vector<TstockplugRowUse> TUnitsCardForm::RowUses() const {
    return {{"MatUnits", "MtuUnity", "وحدات المواد"},
            {"BilItems", "BtmUnity", "الفواتير"},
            {"MatPrices", "MtpUnity", "اسعار المواد"},
            {"MatBarcodes", "MbrUnity", "باركود المواد"}};
}

// ---------------------------------------------------------------- price kinds

TPricesCardForm::TPricesCardForm() {
    SetName("PricesCardForm");
    SetCaption("بطاقة نوع سعر");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "SelmName", "الاسم", 0, 0);
    stockplugCards::Place(PriceTypeBox, this, "PriceTypeBox", "PrcType", "نوع السعر", 1, 0);
    (void)BeginLoadingData();
    // The list is filled between BeginLoadingData and EndLoadingData so that it counts as loading
    // and not as a user's edit.
    PriceTypeBox.RebuildItems();
    (void)EndLoadingData();
    stockplugCards::Place(BasePriceEdit, this, "BasePriceEdit", "PrcPrice", "السعر الاساسي", 0, 1);
    stockplugCards::Place(PercentEdit, this, "PercentEdit", "PrcPercent", "نسبة السعر", 1, 1);
    stockplugCards::Place(ValueEdit, this, "ValueEdit", "PrcValue", "القيمة", 0, 2);
    stockplugCards::Place(RoundEdit, this, "RoundEdit", "PrcRound", "التقريب", 1, 2);
    FinishCard(cCardWidth, CardHeight(3));
}

TPricesCardForm::~TPricesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &PriceTypeBox, &BasePriceEdit, &PercentEdit, &ValueEdit, &RoundEdit});
}

void TPricesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "Prices";
    Info.IDField = "SelmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = FindEdit<TPricesEdit>();
    Info.NameEdit = &NameEdit;
}

// The last entry is the card's own table: a price kind that another kind names in PrcPrice, the
// base price field of this card, cannot be deleted.
std::vector<TstockplugRowUse> TPricesCardForm::RowUses() const {
    return {{"MatPrices", "MtpPrice", "اسعار المواد"},
            {"AccPrices", "AcprPrice", "اسعار الحسابات"},
            {"Prices", "PrcPrice", "انواع الاسعار"}};
}

// ---------------------------------------------------------------- varieties

TVarietiesCardForm::TVarietiesCardForm() {
    SetName("VarietiesCardForm");
    SetCaption("بطاقة نوع");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "SelmName", "الاسم", 0, 0);
    stockplugCards::Place(BarcodeEdit, this, "BarcodeEdit", "SelmBarcode", "الباركود", 1, 0);
    FinishCard(cCardWidth, CardHeight(1));
}

TVarietiesCardForm::~TVarietiesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &BarcodeEdit});
}

void TVarietiesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "Varieties";
    // Units, Prices and Varieties have the same key and name fields, so the table name alone
    // decides which records a card works on.
    Info.IDField = "SelmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = FindEdit<TVarietiesEdit>();
    Info.NameEdit = &NameEdit;
}

std::vector<TstockplugRowUse> TVarietiesCardForm::RowUses() const {
    return {{"BilItems", "BtmVariety", "الفواتير"}, {"MatBarcodes", "MbrVariety", "باركود المواد"}};
}

// ---------------------------------------------------------------- categories

TCategoriesCardForm::TCategoriesCardForm() {
    SetName("CategoriesCardForm");
    SetCaption("بطاقة صنف");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    stockplugCards::Place(ParentEdit, this, "ParentEdit", "ElmParent", "الدفتر", 1, 0);
    // A parent is chosen among the books, the reverse of LeafAccount, which limits its look-up to
    // the leaves.
    ParentEdit.SetLeach(lchParents);
    stockplugCards::Place(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 1);
    stockplugCards::Place(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    stockplugCards::Place(BarcodeEdit, this, "BarcodeEdit", "ElmBarcode", "الباركود", 0, 2);
    FinishCard(cCardWidth, CardHeight(3));
}

TCategoriesCardForm::~TCategoriesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &ParentEdit, &CodeEdit, &IsBookChk, &BarcodeEdit});
}

void TCategoriesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "Categories";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = FindEdit<TCategoriesEdit>();
    Info.NameEdit = &NameEdit;
    // Set only by the cards whose records form a tree, categories and warehouses; it is the edit
    // bound to ElmParent.
    Info.ParentEdit = &ParentEdit;
}

// The Categories entry looks for children, so a category that is still the parent of another is
// kept.
std::vector<TstockplugRowUse> TCategoriesCardForm::RowUses() const {
    return {{"Materials", "MatCategory", "المواد"},
            {"Categories", "ElmParent", "الاصناف"},
            {"BilItems", "BtmCategory", "الفواتير"},
            {"MatBarcodes", "MbrCategory", "باركود المواد"},
            {"MatQntPrices", "MqpCategory", "اسعار الكميات"}};
}

// ---------------------------------------------------------------- warehouses

TWarehousesCardForm::TWarehousesCardForm() {
    SetName("WarehousesCardForm");
    SetCaption("بطاقة مستودع");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    stockplugCards::Place(ParentEdit, this, "ParentEdit", "ElmParent", "الدفتر", 1, 0);
    ParentEdit.SetLeach(lchParents);
    // Any warehouse of the firm may hold this one.
    ParentEdit.SetFullDepartments(true);
    stockplugCards::Place(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 1);
    stockplugCards::Place(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    stockplugCards::Place(BranchEdit, this, "BranchEdit", "WhrBranch", "الفرع", 0, 2);
    // A warehouse belongs to a single branch, not to a book of branches.
    BranchEdit.SetLeach(lchChilds);
    stockplugCards::Place(DepartmentsEdit, this, "DepartmentsEdit", "ElmDepartment", "القسم", 1, 2);
    stockplugCards::Place(IsBrokerChk, this, "IsBrokerChk", "WhrIsBroker", "مستودع وسيط", 0, 3);
    stockplugCards::Place(DenyNegativeChk, this, "DenyNegativeChk", "WhrDenyNegativeBalances", "منع الرصيد السالب", 1,
                       3);
    FinishCard(cCardWidth, CardHeight(4));
}

TWarehousesCardForm::~TWarehousesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach(
        {&NameEdit, &ParentEdit, &CodeEdit, &IsBookChk, &BranchEdit, &DepartmentsEdit, &IsBrokerChk, &DenyNegativeChk});
}

void TWarehousesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "Warehouses";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] {
        auto edit = std::make_unique<TWarehousesEdit>();
        // FindEdit makes a plain edit, so this maker is written out to set the full departments as
        // on ParentEdit; the find command then covers the same warehouses as the parent look-up.
        edit->SetFullDepartments(true);
        return std::unique_ptr<TprmLookupEdit>(std::move(edit));
    };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &ParentEdit;
}

// Bills has two entries because a warehouse may be a bill's own or the one its goods go to; either
// use blocks the delete.
std::vector<TstockplugRowUse> TWarehousesCardForm::RowUses() const {
    return {{"Bills", "BilWarehouse", "الفواتير"},
            {"Bills", "BilToWarehouse", "الفواتير"},
            {"BilItems", "BtmWarehouse", "الفواتير"},
            {"Warehouses", "ElmParent", "المستودعات"},
            {"MatWhrLimits", "MwlWarehouse", "حدود المستودعات"}};
}

// ---------------------------------------------------------------- taxes

TMatTaxesCardForm::TMatTaxesCardForm() {
    SetName("MatTaxesCardForm");
    SetCaption("بطاقة ضريبة");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "MtxName", "الاسم", 0, 0);
    stockplugCards::Place(CodeEdit, this, "CodeEdit", "MtxCode", "الرمز", 1, 0);
    stockplugCards::Place(RateEdit, this, "RateEdit", "MtxRate", "نسبة الضريبة", 0, 1);
    stockplugCards::Place(DirectionBox, this, "DirectionBox", "MtxDirection", "الاتجاه", 1, 1);
    (void)BeginLoadingData();
    DirectionBox.RebuildItems();
    (void)EndLoadingData();
    LeafAccount(AccountEdit, this, "AccountEdit", "MtxAccount", "حساب الضريبة", 0, 2);
    LeafAccount(AccReturnEdit, this, "AccReturnEdit", "MtxAccReturn", "حساب المرتجع", 1, 2);
    stockplugCards::Place(TaxCodeEdit, this, "TaxCodeEdit", "MtxTaxCode", "رمز الفاتورة الالكترونية", 0, 3);
    stockplugCards::Place(TaxNameEdit, this, "TaxNameEdit", "MtxTaxName", "اسم الفاتورة الالكترونية", 1, 3);
    // The reason takes the whole row: two column widths plus 16, the same width as the tax grid of
    // the material class card.
    stockplugCards::Place(ExemptionEdit, this, "ExemptionEdit", "MtxTaxExemption", "سبب الاعفاء", 0, 4,
                       vqaPlace::ColumnWidth * 2 + 16);
    FinishCard(cCardWidth, CardHeight(5));
}

TMatTaxesCardForm::~TMatTaxesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &RateEdit, &DirectionBox, &AccountEdit, &AccReturnEdit, &TaxCodeEdit,
                      &TaxNameEdit, &ExemptionEdit});
}

void TMatTaxesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "MatTaxes";
    Info.IDField = "MtxID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = FindEdit<TMatTaxesEdit>();
    Info.NameEdit = &NameEdit;
}

// A tax is in use when a material class lists it or when a bill line carries it.
std::vector<TstockplugRowUse> TMatTaxesCardForm::RowUses() const {
    return {{"MtcsTaxes", "MstxTax", "فئات المواد"}, {"BtmTaxes", "BtxTax", "الفواتير"}};
}

// ---------------------------------------------------------------- material classes

TMatClassesCardForm::TMatClassesCardForm()
    : FTaxesGrid(rtl::New<TstcMtcsTaxesGrid>()), TaxesGrid(*FTaxesGrid) {
    SetName("MatClassesCardForm");
    SetCaption("بطاقة فئة مواد");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "MtcsName", "الاسم", 0, 0);
    LeafAccount(AccSaleEdit, this, "AccSaleEdit", "MtcsAccSale", "حـ. المبيعات", 0, 1);
    LeafAccount(AccBuyEdit, this, "AccBuyEdit", "MtcsAccBuy", "حـ. المشتريات", 1, 1);
    LeafAccount(AccRejectSaleEdit, this, "AccRejectSaleEdit", "MtcsAccRejectSale", "حـ. مرتجع المبيعات", 0, 2);
    LeafAccount(AccRejectBuyEdit, this, "AccRejectBuyEdit", "MtcsAccRejectBuy", "حـ. مرتجع المشتريات", 1, 2);
    LeafAccount(AccSaleCostEdit, this, "AccSaleCostEdit", "MtcsAccSaleCost", "حـ. كلفة المبيعات", 0, 3);
    LeafAccount(AccMaterialEdit, this, "AccMaterialEdit", "MtcsAccMaterial", "حـ. المخزون", 1, 3);
    constexpr Integer rows = 4;
    // The grid starts 6 below the four rows of edits, indexes 0 to 3. Another row of edits needs a
    // higher count here, or the grid would cover it.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * rows + 6;
    TaxesGrid.SetName("TaxesGrid");
    TaxesGrid.SetParent(this);
    TaxesGrid.SetBounds(vqaPlace::FirstLeft, gridTop, vqaPlace::ColumnWidth * 2 + 16, cClassTaxesHeight);
    // CardHeight counts only rows of edits, so the height is worked out from the grid's bottom
    // edge plus the margin of 8, with the same lower limit.
    FinishCard(cCardWidth, std::max(gridTop + cClassTaxesHeight + 8, vqaPlace::SmallCardHeight));
}

TMatClassesCardForm::~TMatClassesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &AccSaleEdit, &AccBuyEdit, &AccRejectSaleEdit, &AccRejectBuyEdit, &AccSaleCostEdit,
                      &AccMaterialEdit, &TaxesGrid});
}

void TMatClassesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "MatClasses";
    Info.IDField = "MtcsID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = FindEdit<TMatClassesEdit>();
    Info.NameEdit = &NameEdit;
}

// The class's own tax rows in MtcsTaxes are not listed, so a class with taxes but no materials
// passes this check.
std::vector<TstockplugRowUse> TMatClassesCardForm::RowUses() const {
    return {{"Materials", "MatClass", "المواد"}};
}

void TMatClassesCardForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstockplugCardForm::DoDBStateChanged(OldState, NewState);
    // Runs after the base has handled the change of state. Reading with -1 and empty parameters
    // gives a new class a fresh grid in place of the rows of the class shown before; other states
    // are left to the base form.
    if (NewState == dbsNew) TaxesGrid.ReadGrid(-1, prmClasses::MakeParams());
}
