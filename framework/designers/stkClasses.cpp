/*
 * Ties the items of a sticker to the fields of the painter's supplier and keeps their coordinates
 * in step with the page resolution. Fixup looks up each item's field by name and gives the item a
 * closure that reads it, which Text later calls. Items hold plain pointers to fields the supplier
 * owns, so Unbind runs before a supplier is replaced, and Fixup has to run again after its fields
 * change. Changes of size, paper, scale and resolution are reported through DoPaperChanged.
 */
#include "framework/designers/stkClasses.h"

#include "framework/database/prmDataSetBase.h"
#include "framework/reports/pmrPreview.h"
#include "framework/reports/pmrPrinters.h"

#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <cmath>

// --- items ---------------------------------------------------------------------------------------

TCustomDesignerItem::TCustomDesignerItem() = default;
TCustomDesignerItem::~TCustomDesignerItem() = default;

TDesignerItems* TCustomDesignerItem::Root() const { return dynamic_cast<TDesignerItems*>(Items()); }

TDesignerPainter* TCustomDesignerItem::Painter() const {
    TDesignerItems* root = Root();
    if (root == nullptr) return nullptr;
    // A painter is itself a list, but its own FPainter is null, so the list must be tested for
    // being the painter first. Otherwise items placed directly in a painter would find none.
    if (auto* painter = dynamic_cast<TDesignerPainter*>(root)) return painter;
    return root->Painter();
}

void TCustomDesignerItem::SetFieldName(const std::string& Value) {
    if (Value == FFieldName) return;
    FFieldName = Value;
    // Without a painter or supplier the name is just stored, and FField waits for Fixup.
    // OnGetText, the source of Text, is also set there.
    TDesignerPainter* painter = Painter();
    if (painter != nullptr && painter->Supplier() != nullptr) FField = painter->Supplier()->Fields().Find(Value);
}

std::string TCustomDesignerItem::GetText() const { return ApplyFormat(OnGetText ? OnGetText() : FCaption); }

std::string TCustomDesignerItem::ApplyFormat(const std::string& Value) const {
    if (FFormatText.empty()) return Value;
    // Just the format is scanned, so a "#" inside Value is not replaced again. "No. #/#" with the
    // value "12" gives "No. 12/12".
    std::string text;
    for (char c : FFormatText)
        if (c == '#')
            text += Value;
        else
            text += c;
    return text;
}

// Reads the field directly: unlike Text, neither OnGetText nor FormatText plays a part here.
std::string TCustomDesignerItem::AsString() const { return FField ? FField->GetAsString() : FCaption; }
Integer TCustomDesignerItem::AsInteger() const { return FField ? FField->GetAsInteger() : 0; }
bool TCustomDesignerItem::AsBoolean() const { return FField ? FField->GetAsBoolean() : false; }

void TCustomDesignerItem::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (ALeft >= 0) SetLeft(ALeft);
    if (ATop >= 0) SetTop(ATop);
    if (AWidth > 0) SetWidth(AWidth);
    if (AHeight > 0) SetHeight(AHeight);
}

// Unlike SetBounds this also stores negative positions, within the limit the setters clamp to.
void TCustomDesignerItem::SetPos(Integer ALeft, Integer ATop) {
    SetLeft(ALeft);
    SetTop(ATop);
}

void TCustomDesignerItem::SetDim(Integer AWidth, Integer AHeight) {
    SetWidth(AWidth);
    SetHeight(AHeight);
}

// Squares are laid out from the grown rectangle's own corner and then moved to its place. For R =
// (10, 10, 110, 60) the grown one is (8, 8, 112, 62), so w = 104 and h = 54; the top middle square
// (49, 0, 54, 5) becomes (57, 8, 62, 13). A square's index tells its handle: 0 is the top left, 4
// the bottom right.
void TCustomDesignerItem::FillRectList(const TRect& R, std::vector<TRect>& List) {
    const TRect grown{R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 2};
    const Integer w = grown.Width();
    const Integer h = grown.Height();
    const TRect squares[8] = {{0, 0, 5, 5},
                              {w / 2 - 3, 0, w / 2 + 2, 5},
                              {w - 5, 0, w, 5},
                              {w - 5, h / 2 - 3, w, h / 2 + 2},
                              {w - 5, h - 5, w, h},
                              {w / 2 - 3, h - 5, w / 2 + 2, h},
                              {0, h - 5, 5, h},
                              {0, h / 2 - 3, 5, h / 2 + 2}};
    List.clear();
    for (const TRect& square : squares)
        List.push_back({square.Left + grown.Left, square.Top + grown.Top, square.Right + grown.Left,
                        square.Bottom + grown.Top});
}

void TCustomDesignerItem::Paint(TCanvas& Canvas, TStickerPaintState /*State*/) {
    Canvas.Brush().SetColor(clWhite);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect(ClientRect());
}

// --- the item list -------------------------------------------------------------------------------

TDesignerItems::TDesignerItems(TDesignerPainter* APainter) : FPainter(APainter) {}

TCustomDesignerItem* TDesignerItems::AddItem(const std::string& ItemClassName) {
    if (!DsnItemsClasses().FindClassName(ItemClassName)) return nullptr;
    std::unique_ptr<TCustomDesignerItem> item = TDesignerItemRegistry::Instance().Create(ItemClassName);
    // The pointer is taken before the move, which leaves item empty; the list owns the object from
    // then on.
    TCustomDesignerItem* added = item.get();
    Add(std::move(item));
    return added;
}

std::unique_ptr<TVQLItem> TDesignerItems::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    if (!DsnItemsClasses().FindClassName(ItemClassName)) return nullptr;
    std::unique_ptr<TCustomDesignerItem> item = TDesignerItemRegistry::Instance().Create(ItemClassName);
    // The file leaves out a width of 340; an item read without one keeps that width.
    item->SetWidth(340);
    return item;
}

// --- the painter ---------------------------------------------------------------------------------

const TPropTable TDesignerPainter::Table{
    "TDesignerPainter",
    nullptr,
    {rtl::MakeProp("Height", &TDesignerPainter::Height, &TDesignerPainter::SetHeight).WithDefault(1102),
     rtl::MakeProp("Width", &TDesignerPainter::Width, &TDesignerPainter::SetWidth).WithDefault(1574)},
    {}};

// The base gets no painter because this object is the painter. The paper size replaces the
// printer's, 8.268 by 11.693 inches or about 210 by 297 mm, while the printer's margins stay. The
// fields are written directly, so no change is reported during construction.
TDesignerPainter::TDesignerPainter() : TDesignerItems(nullptr) {
    Paper = pmrPrinters::pmrPrinter().Paper;
    Paper.PaperWidth = 8268;
    Paper.PaperHeight = 11693;
}

// FSupplier is a member and would be destroyed before the base list, which is why the base cannot
// be left to free the items.
TDesignerPainter::~TDesignerPainter() {
    // The items go before the supplier their fields belong to.
    Clear();
}

std::unique_ptr<TDesignerItems> TDesignerPainter::CreateItems() { return rtl::New<TDesignerItems>(this); }

void TDesignerPainter::SetWidth(Integer Value) {
    // Reports ckSize even when the width stays the same, unlike the paper, scale and resolution
    // setters, which return early.
    FWidth = pmrClasses::ClampSize(Value, 1, pmrClasses::MaxPaperSize);
    DoPaperChanged(this, ckSize);
}

void TDesignerPainter::SetHeight(Integer Value) {
    FHeight = pmrClasses::ClampSize(Value, 1, pmrClasses::MaxPaperSize);
    DoPaperChanged(this, ckSize);
}

void TDesignerPainter::SetPaperValue(Integer& Field, Integer Value) {
    // Field refers to a member of Paper, so its address tells sizes from margins: a 0 becomes 1
    // for PaperWidth but stays 0 for MarginLeft. Clamping comes before the comparison, so a value
    // that clamps to the current one reports nothing.
    const bool size = &Field == &Paper.PaperWidth || &Field == &Paper.PaperHeight;
    Value = pmrClasses::ClampSize(Value, size ? 1 : 0, pmrClasses::MaxPaperSize);
    if (Field == Value) return;
    Field = Value;
    DoPaperChanged(this, ckPaper);
}

void TDesignerPainter::SetScaleUnit(TScaleUnits Value) {
    if (Value == FScaleUnit) return;
    FScaleUnit = Value;
    DoPaperChanged(this, ckScale);
}

void TDesignerPainter::DoSetPageDPI(Integer Value) {
    // The lower bound of 1 also keeps the old resolution, the divisor in UpdateItemsDim, from
    // being 0. Listeners are told after the items have been rescaled, so they see the new bounds.
    Value = pmrClasses::ClampSize(Value, 1, stkClasses::MaxPageDPI);
    if (Value == FPageDPI) return;
    const Integer old = FPageDPI;
    FPageDPI = Value;
    UpdateItemsDim(old, Value);
    DoPaperChanged(this, ckDPI);
    DoPageDPIChanged(old, Value);
}

void TDesignerPainter::DoPaperChanged(TObject* Sender, TChangeKind Kind) {
    if (PainterChanged) PainterChanged(Sender, Kind);
}

void TDesignerPainter::DoPageDPIChanged(Integer OldDPI, Integer NewDPI) {
    if (PageDPIChanged) PageDPIChanged(this, OldDPI, NewDPI);
}

// At 360 an inch (1000) gives 360 pixels, and a paper width of 8268 gives 2976.
Integer TDesignerPainter::ToPageScale(Integer Value) const { return tkGraphics::MulDiv(Value, PageDPI(), 1000); }

void TDesignerPainter::UpdateItemsDim(Integer OldDPI, Integer NewDPI) {
    for (Integer i = 0; i < Count(); ++i) {
        TCustomDesignerItem* item = Item(i);
        auto scale = [&](Integer Value) { return tkGraphics::MulDiv(Value, NewDPI, OldDPI); };
        // From 360 to 720 a width of 380 becomes 760. A width or height that scales to 0 keeps its
        // old value, as SetBounds skips it. Results are whole pixels, so going back need not
        // restore the old bounds: a left of 1 becomes 0 at 100 and stays 0 at 360.
        item->SetBounds(scale(item->Left()), scale(item->Top()), scale(item->Width()), scale(item->Height()));
    }
}

std::unique_ptr<TDataSupplier> TDesignerPainter::SetSupplier(std::unique_ptr<TDataSupplier> Value) {
    if (Value.get() == FSupplier.get()) return nullptr;
    // The items let go while the old supplier is still alive; it is then handed back and not
    // freed. DoAssignedPainter comes last, so the new supplier meets items that are already loaded
    // and bound.
    Unbind();
    std::unique_ptr<TDataSupplier> previous = std::move(FSupplier);
    FSupplier = std::move(Value);
    InitSupplier();
    if (FSupplier) FSupplier->DoAssignedPainter(this);
    return previous;
}

void TDesignerPainter::SetSupplierClass(const std::string& Value) {
    if (Value == FSupplierClass) return;
    // The name is stored first because CreateSupplier reads it. An empty or unregistered name
    // leaves the painter without a supplier but is kept. The items are not bound here; that waits
    // for Fixup, which PrintTo calls.
    FSupplierClass = Value;
    Unbind();
    FSupplier.reset();
    FSupplier = CreateSupplier();
}

std::unique_ptr<TDataSupplier> TDesignerPainter::CreateSupplier() {
    if (FSupplierClass.empty() || !TSupplierRegistry::Instance().Contains(FSupplierClass)) return nullptr;
    return TSupplierRegistry::Instance().Create(FSupplierClass);
}

void TDesignerPainter::Unbind() {
    for (Integer i = 0; i < Count(); ++i) {
        Item(i)->SetField(nullptr);
        // The closure from Fixup holds a field pointer too, so clearing FField alone would not be
        // enough. Text falls back to Caption.
        Item(i)->OnGetText = nullptr;
    }
}

void TDesignerPainter::InitSupplier() {
    if (!FSupplier) return;
    // Loading comes before Fixup because it replaces the items, and the new ones have to be bound.
    if (std::unique_ptr<TStream> stream = FSupplier->CreateReadStream()) LoadFromStream(*stream);
    Fixup();
}

void TDesignerPainter::Fixup() {
    if (!FSupplier) return;
    for (Integer i = 0; i < Count(); ++i) {
        TCustomDesignerItem* item = Item(i);
        // A name without a field gives null, and the item then shows its Caption. The closure
        // keeps the field's address, so it is valid only as long as the supplier holds that field.
        TSupplierField* field = FSupplier->Fields().Find(item->FieldName());
        item->SetField(field);
        if (field != nullptr)
            item->OnGetText = [field] { return field->GetText(); };
        else
            item->OnGetText = nullptr;
    }
}

void TDesignerPainter::StartPreview() {
    if (!FSupplier) return;
    for (Integer i = 0; i < Count(); ++i)
        Item(i)->BeginPreview();
}

void TDesignerPainter::PrintTo(TpmrPager& /*Pager*/, bool /*Sample*/) {
    // Binding comes first so that BeginPreview already finds each item's current field.
    Fixup();
    StartPreview();
}

std::unique_ptr<TpmrPager> TDesignerPainter::CreatePager() const {
    auto pager = rtl::New<TpmrPager>();
    pager->SetPageDPI(PageDPI());
    // Paper and margins are handed over in thousandths of an inch, without ToPageScale.
    pager->SetPaperWidth(PaperWidth());
    pager->SetPaperHeight(PaperHeight());
    pager->SetMarginLeft(MarginLeft());
    pager->SetMarginTop(MarginTop());
    pager->SetMarginRight(MarginRight());
    pager->SetMarginBottom(MarginBottom());
    return pager;
}

// Carries over the resolution only; the pager keeps its paper and margins.
void TDesignerPainter::UpdatePager(TpmrPager& Pager) const { Pager.SetPageDPI(PageDPI()); }

// --- registries ----------------------------------------------------------------------------------

bool TDsnItemsClasses::FindClassName(const std::string& Name) const {
    return std::find(FNames.begin(), FNames.end(), Name) != FNames.end();
}

void TDsnItemsClasses::Add(const std::string& Name) {
    if (!FindClassName(Name)) FNames.push_back(Name);
}

TDsnItemsClasses& DsnItemsClasses() {
    // A local static is created on first use, so registrars in other units can add names during
    // start-up, whichever unit is initialised first.
    static TDsnItemsClasses classes;
    return classes;
}

namespace {

std::vector<std::string>& Suppliers() {
    static std::vector<std::string> names;
    return names;
}

} // namespace

namespace stkClasses {

void ListDesignerItem(const std::string& Name) { DsnItemsClasses().Add(Name); }

const std::vector<std::string>& SuppliersList() { return Suppliers(); }

void ListSupplier(const std::string& Name) {
    if (std::find(Suppliers().begin(), Suppliers().end(), Name) == Suppliers().end()) Suppliers().push_back(Name);
}

} // namespace stkClasses

// --- suppliers -----------------------------------------------------------------------------------

TSupplierField* TFieldsList::Add(std::unique_ptr<TSupplierField> Field) {
    FItems.push_back(std::move(Field));
    // The field lives on the heap, so this pointer stays valid when the vector grows, until the
    // field is removed.
    return FItems.back().get();
}

TSupplierField* TFieldsList::Find(const std::string& Name) const {
    for (const auto& field : FItems)
        if (field->Name() == Name) return field.get();
    return nullptr;
}

void TFieldsList::RemoveIf(const std::function<bool(const TSupplierField*)>& Test) {
    std::erase_if(FItems, [&](const std::unique_ptr<TSupplierField>& Field) { return Test(Field.get()); });
}

TDataSupplier::TDataSupplier() = default;
TDataSupplier::~TDataSupplier() = default;

// Frees the fields while this is still a TDBDataSupplier; in the base destructor a field's
// DBSupplier cast would give null.
TDBDataSupplier::~TDBDataSupplier() { Fields().Clear(); }

void TDBDataSupplier::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    // Automatic fields alone are removed. Fields of other classes stay, and a TSupplierDBField
    // reads the new dataset by name from then on. Items bound to a removed field need Fixup before
    // they are read again.
    Fields().RemoveIf([](const TSupplierField* Field) { return dynamic_cast<const TSupplierAutoDBField*>(Field); });
    FDataSet = Value;
    if (FDataSet == nullptr) return;
    for (Integer i = 0; i < FDataSet->FieldCount(); ++i)
        AddField(std::make_unique<TSupplierAutoDBField>(this, FDataSet->Fields(i)));
}

TSupplierAutoDBField::TSupplierAutoDBField(TDataSupplier* ASupplier, TField* AField) : TSupplierField(ASupplier) {
    SetField(AField);
}

TSupplierAutoDBField::~TSupplierAutoDBField() {
    // The notification captures this, so it must not outlive the object. FField is already null
    // when the column was freed first.
    if (FField != nullptr) FField->RemoveFreeNotification(this);
}

// Null drops the column but keeps the name, caption and ID taken from the last one.
void TSupplierAutoDBField::SetField(TField* Value) {
    if (FField != nullptr) FField->RemoveFreeNotification(this);
    FField = Value;
    if (FField == nullptr) return;
    FField->FreeNotification(this, [this] { FField = nullptr; });
    SetCaption(FField->FieldName());
    SetName(FField->FieldName());
    const TDataSet* dataSet = FField->DataSet();
    // The ID is the column's position in its dataset, found by comparing pointers; a column
    // without a dataset leaves the ID as it was.
    for (Integer i = 0; dataSet != nullptr && i < dataSet->FieldCount(); ++i)
        if (dataSet->Fields(i) == FField) SetID(i);
}

// False once the column has been freed or the supplier's dataset cleared. The getters then use the
// base: stored text, false and 0.
bool TSupplierAutoDBField::Bound() const {
    const TDBDataSupplier* supplier = DBSupplier();
    return supplier != nullptr && supplier->DataSet() != nullptr && FField != nullptr;
}

std::string TSupplierAutoDBField::GetText() const { return Bound() ? FField->AsString() : TSupplierField::GetText(); }
bool TSupplierAutoDBField::GetAsBoolean() const { return Bound() ? FField->AsBoolean() : TSupplierField::GetAsBoolean(); }
Integer TSupplierAutoDBField::GetAsInteger() const {
    return Bound() ? FField->AsInteger() : TSupplierField::GetAsInteger();
}
std::string TSupplierAutoDBField::GetAsString() const {
    return Bound() ? FField->AsString() : TSupplierField::GetAsString();
}

// Looked up at each read and not kept, so no free notification is needed and a changed dataset or
// name takes effect at once. Null sends the getters to the stored text, false and 0.
TField* TSupplierDBField::DataField() const {
    const TDBDataSupplier* supplier = DBSupplier();
    if (supplier == nullptr || supplier->DataSet() == nullptr || FFieldName.empty()) return nullptr;
    return supplier->DataSet()->FieldByName(FFieldName);
}

std::string TSupplierDBField::GetText() const {
    const TField* field = DataField();
    return field ? field->AsString() : TSupplierField::GetText();
}
bool TSupplierDBField::GetAsBoolean() const {
    const TField* field = DataField();
    return field ? field->AsBoolean() : TSupplierField::GetAsBoolean();
}
Integer TSupplierDBField::GetAsInteger() const {
    const TField* field = DataField();
    return field ? field->AsInteger() : TSupplierField::GetAsInteger();
}
std::string TSupplierDBField::GetAsString() const {
    const TField* field = DataField();
    return field ? field->AsString() : TSupplierField::GetAsString();
}

// --- unit initialisation -------------------------------------------------------------------------

namespace {

const TPropTableRegistrar PainterTable(&TDesignerPainter::Table);

// Runs during static initialisation, so that these classes can be created by name once the program
// has started.
struct TStkClassesRegistrar {
    TStkClassesRegistrar() {
        TClassRegistry<TDesignerItems>::Instance().Register<TDesignerItems>("TDesignerItems");
        TClassRegistry<TDesignerItems>::Instance().Register<TDesignerPainter>("TDesignerPainter");
        // Enters the class in the registry alone; SuppliersList is filled by ListSupplier, which
        // is not called here.
        TSupplierRegistry::Instance().Register<TDataSupplier>("TDataSupplier");
    }
} StkClassesRegistrar;

} // namespace
