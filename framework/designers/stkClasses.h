#pragma once

// The sticker document (unit stkClasses).
//
// A sticker is a small label designed once and printed many times. Its
// document is a painter (TDesignerPainter): an owning, ordered list of items
// (TCustomDesignerItem descendants, registered by class name) with the
// sticker's size, the page resolution of the items' coordinates, the paper
// and a data supplier (TDataSupplier) that the items bind to by field name.
// Item 0 is in front: it is drawn last over nothing, and hit first.
//
// Units: item positions and sizes are page pixels at PageDPI (360 unless
// changed); paper sizes and margins are thousandths of an inch. ToPageScale
// turns thousandths of an inch into page pixels with MulDiv's rounding.
//
// The document's file is the painter in the object text form (prmVQL): the
// painter's published properties, then an "Objects" block of the items in
// list order, each with an ItemIndex line that restores its place. Loading
// frees the items first and passes over the root's class name, so a file of
// one painter class loads into another. An item class that is not registered
// creates nothing and its block is skipped.
//
// Suppliers walk their records for the sheet painter (stkDesigner): Loop
// moves to the first or next record and answers whether to print it,
// QueryData announces each bound item, Eof ends the walk, Finish closes it
// (also after a failure). TDBDataSupplier offers a dataset's fields; it walks
// no records of its own.

#include "framework/engines/prmVQL.h"
#include "framework/reports/pmrClasses.h"

#include "platform/rtl/rtlClasses.h"
#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlStreams.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TDataSet;
class TField;
class TpmrPager;
class TDataSupplier;
class TDesignerItems;
class TDesignerPainter;
class TSupplierField;

enum TStickerPaintState : int { psDesigning, psPreview, psPrinting };
enum TChangeKind : int { ckPaper, ckSize, ckScale, ckDPI, ckItem };
// The report engine's accept modes hold other members in another order.
enum class TAcceptedMode : int { acmEof, acmSkip, acmSkipAll, acmAccept };
enum TLoopState : int { lpFirst, lpNext };

namespace stkClasses {
// Bounds of what a sticker file stores beside its sizes (pmrClasses::MaxPaperSize).
inline constexpr Integer MaxPageDPI = 10000;
inline constexpr Integer MaxCopies = 10000; // copies per record, first position on a sheet
} // namespace stkClasses

using TPainterChanged = std::function<void(TObject* Sender, TChangeKind Kind)>;
using TPageDPIChanged = std::function<void(TObject* Sender, Integer OldDPI, Integer NewDPI)>;

// --- items ---------------------------------------------------------------------------------------

// One placed element of a sticker. Its published properties are declared by
// TCustomSticker (stkItems), whose table the file follows.
class TCustomDesignerItem : public TVQLItem {
public:
    TCustomDesignerItem();
    ~TCustomDesignerItem() override;
    std::string ClassName() const override { return "TCustomDesignerItem"; }
    // The name the designer's New menu shows (translated there).
    virtual std::string Description() const { return "DesignerItem"; }

    Integer Left() const { return FLeft; }
    Integer Top() const { return FTop; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    double Angle() const { return FAngle; }
    // Bounds are stored within +-pmrClasses::MaxPaperSize page pixels.
    virtual void SetLeft(Integer Value) { FLeft = ClampBound(Value); }
    virtual void SetTop(Integer Value) { FTop = ClampBound(Value); }
    virtual void SetWidth(Integer Value) { FWidth = ClampBound(Value); }
    virtual void SetHeight(Integer Value) { FHeight = ClampBound(Value); }
    static Integer ClampBound(Integer Value) {
        return pmrClasses::ClampSize(Value, -pmrClasses::MaxPaperSize, pmrClasses::MaxPaperSize);
    }
    virtual void SetAngle(double Value) { FAngle = Value; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    const std::string& FormatText() const { return FFormatText; }
    void SetFormatText(const std::string& Value) { FFormatText = Value; }
    bool DrawFrame() const { return FDrawFrame; }
    void SetDrawFrame(bool Value) { FDrawFrame = Value; }
    const std::string& FieldName() const { return FFieldName; }
    // A new name is stored and, inside a painter with a supplier, bound to
    // the supplier's field of that name (none when it has none).
    void SetFieldName(const std::string& Value);

    // The bound field (not owned) and the value source binding sets.
    TSupplierField* Field() const { return FField; }
    void SetField(TSupplierField* Value) { FField = Value; }
    std::function<std::string()> OnGetText;

    // OnGetText's value (else Caption), put in place of every "#" of
    // FormatText when that is not empty.
    std::string Text() const { return GetText(); }
    // The bound field's value; without a field Caption, 0 and false.
    std::string AsString() const;
    Integer AsInteger() const;
    bool AsBoolean() const;

    TRect ClientRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    // Left and Top stored only when 0 or more, Width and Height only when
    // more than 0; other values keep the old ones.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    void SetBounds(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    void SetPos(Integer ALeft, Integer ATop);
    void SetDim(Integer AWidth, Integer AHeight);
    // The eight 5 x 5 handle squares of R grown by 2, clockwise from the top left.
    static void FillRectList(const TRect& R, std::vector<TRect>& List);

    // The owning list, and the painter it belongs to (none when free).
    TDesignerItems* Root() const;
    TDesignerPainter* Painter() const;

    // Paints the item into its ClientRect; the base fills it white.
    virtual void Paint(TCanvas& Canvas, TStickerPaintState State);
    // Once before a preview or print run.
    virtual void BeginPreview() {}

protected:
    virtual std::string GetText() const;
    // FormatText with Value in place of every "#"; Value when FormatText is empty.
    std::string ApplyFormat(const std::string& Value) const;

private:
    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FWidth = 380;
    Integer FHeight = 140;
    double FAngle = 0;
    std::string FCaption;
    std::string FFormatText;
    std::string FFieldName;
    bool FDrawFrame = true;
    TSupplierField* FField = nullptr;
};

// Item classes by name, for files and the New menu (stkClasses registers none).
using TDesignerItemRegistry = TClassRegistry<TCustomDesignerItem>;

// The owning, ordered list of items. DoCreateItem makes registered item
// classes only; an item made for reading starts 340 wide, the width its
// file leaves out.
class TDesignerItems : public TVQLItems {
public:
    explicit TDesignerItems(TDesignerPainter* APainter = nullptr);
    std::string ClassName() const override { return "TDesignerItems"; }

    TDesignerPainter* Painter() const { return FPainter; }
    TCustomDesignerItem* Item(Integer Index) const { return static_cast<TCustomDesignerItem*>(GetItem(Index)); }
    // A new item (380 x 140) of a registered class, appended; nullptr for any other name.
    TCustomDesignerItem* AddItem(const std::string& ItemClassName);
    virtual void Paint(TCanvas& /*Canvas*/, TStickerPaintState /*State*/) {}

    Integer ListWidth() const { return FWidth; }
    void SetListWidth(Integer Value) { FWidth = Value; }
    Integer ListHeight() const { return FHeight; }
    void SetListHeight(Integer Value) { FHeight = Value; }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    TDesignerPainter* FPainter;
    Integer FWidth = 0;
    Integer FHeight = 0;
};

// --- the painter ---------------------------------------------------------------------------------

class TDesignerPainter : public TDesignerItems {
public:
    TDesignerPainter();
    ~TDesignerPainter() override;
    std::string ClassName() const override { return "TDesignerPainter"; }
    static const TPropTable Table;

    // A new, separate list of items whose painter is this one.
    virtual std::unique_ptr<TDesignerItems> CreateItems();

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // Store, then report ckSize.
    void SetWidth(Integer Value);
    void SetHeight(Integer Value);
    Integer PageDPI() const { return GetPageDPI(); }
    // A new resolution rescales every item and reports ckDPI, then PageDPIChanged.
    void SetPageDPI(Integer Value) { DoSetPageDPI(Value); }
    TScaleUnits ScaleUnit() const { return FScaleUnit; }
    void SetScaleUnit(TScaleUnits Value);

    // The printer's paper at creation; its size and margins are thousandths of an inch.
    TPrintInfo Paper;
    Integer PaperWidth() const { return Paper.PaperWidth; }
    Integer PaperHeight() const { return Paper.PaperHeight; }
    Integer MarginLeft() const { return Paper.MarginLeft; }
    Integer MarginTop() const { return Paper.MarginTop; }
    Integer MarginRight() const { return Paper.MarginRight; }
    Integer MarginBottom() const { return Paper.MarginBottom; }
    // A different value is stored and reported as ckPaper.
    void SetPaperWidth(Integer Value) { SetPaperValue(Paper.PaperWidth, Value); }
    void SetPaperHeight(Integer Value) { SetPaperValue(Paper.PaperHeight, Value); }
    void SetMarginLeft(Integer Value) { SetPaperValue(Paper.MarginLeft, Value); }
    void SetMarginTop(Integer Value) { SetPaperValue(Paper.MarginTop, Value); }
    void SetMarginRight(Integer Value) { SetPaperValue(Paper.MarginRight, Value); }
    void SetMarginBottom(Integer Value) { SetPaperValue(Paper.MarginBottom, Value); }

    // The supplier is owned. Setting one binds it (InitSupplier) and tells it
    // DoAssignedPainter; the previous one goes back to the caller.
    TDataSupplier* Supplier() const { return FSupplier.get(); }
    std::unique_ptr<TDataSupplier> SetSupplier(std::unique_ptr<TDataSupplier> Value);
    // A registered supplier class by name; a different one frees the current
    // supplier and makes one of the new class.
    const std::string& SupplierClass() const { return FSupplierClass; }
    void SetSupplierClass(const std::string& Value);

    TPainterChanged PainterChanged;
    TPageDPIChanged PageDPIChanged;

    // Value (thousandths of an inch) in page pixels: Value * PageDPI / 1000.
    Integer ToPageScale(Integer Value) const;
    // Every item's bounds times New / Old, stored through SetBounds.
    void UpdateItemsDim(Integer OldDPI, Integer NewDPI);

    // Loads the document the supplier hands over, if any, then Fixup.
    void InitSupplier();
    // Binds every item to the supplier's field of its FieldName.
    virtual void Fixup();
    // BeginPreview of every item, when there is a supplier.
    virtual void StartPreview();
    // Fixup and StartPreview; descendants draw the pages.
    virtual void PrintTo(TpmrPager& Pager, bool Sample);
    // The painter's options; nothing here.
    virtual void EditPainter(TObject* /*Designer*/) {}

    // A page collector at the painter's resolution, paper and margins.
    std::unique_ptr<TpmrPager> CreatePager() const;
    void UpdatePager(TpmrPager& Pager) const;

protected:
    virtual Integer GetPageDPI() const { return FPageDPI; }
    virtual void DoSetPageDPI(Integer Value);
    virtual std::unique_ptr<TDataSupplier> CreateSupplier();
    virtual void DoPaperChanged(TObject* Sender, TChangeKind Kind);
    virtual void DoPageDPIChanged(Integer OldDPI, Integer NewDPI);

private:
    // Stored within 0..MaxPaperSize (the paper's sizes from 1).
    void SetPaperValue(Integer& Field, Integer Value);
    // Items let go of the supplier's fields before it goes.
    void Unbind();

    Integer FWidth = 1574;
    Integer FHeight = 1102;
    Integer FPageDPI = 360;
    TScaleUnits FScaleUnit = suLoMetric;
    std::unique_ptr<TDataSupplier> FSupplier;
    std::string FSupplierClass;
};

// --- registries ----------------------------------------------------------------------------------

// The item classes in registration order (the New menu's order).
class TDsnItemsClasses {
public:
    const std::vector<std::string>& Names() const { return FNames; }
    // Whether a class of exactly that name (with case) is listed.
    bool FindClassName(const std::string& Name) const;
    // Appends Name when it is not listed.
    void Add(const std::string& Name);

private:
    std::vector<std::string> FNames;
};

TDsnItemsClasses& DsnItemsClasses();

// Supplier classes by name.
using TSupplierRegistry = TClassRegistry<TDataSupplier>;

namespace stkClasses {
// Registers each class by its class name and appends it to the list when
// it is not listed yet.
template <typename... T> void RegisterDesignerItems();
void ListDesignerItem(const std::string& Name);
// The supplier classes in registration order.
const std::vector<std::string>& SuppliersList();
template <typename... T> void RegisterSuppliers();
void ListSupplier(const std::string& Name);
} // namespace stkClasses

template <typename... T> void stkClasses::RegisterDesignerItems() {
    auto add = [](const std::string& Name, auto Register) {
        Register(Name);
        ListDesignerItem(Name);
    };
    (add(T().ClassName(), [](const std::string& Name) { TDesignerItemRegistry::Instance().Register<T>(Name); }), ...);
}

template <typename... T> void stkClasses::RegisterSuppliers() {
    auto add = [](const std::string& Name, auto Register) {
        Register(Name);
        ListSupplier(Name);
    };
    (add(T().ClassName(), [](const std::string& Name) { TSupplierRegistry::Instance().Register<T>(Name); }), ...);
}

// --- data suppliers ------------------------------------------------------------------------------

// One named value of a supplier; items bind to its Name (matched exactly).
class TSupplierField : public TObject {
public:
    explicit TSupplierField(TDataSupplier* ASupplier = nullptr) : FSupplier(ASupplier) {}
    std::string ClassName() const override { return "TSupplierField"; }

    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    // The name users see; designers show "[" + Caption + "]".
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    TDataSupplier* Supplier() const { return FSupplier; }

    virtual void SetText(const std::string& Value) { FText = Value; }
    virtual std::string GetText() const { return FText; }
    virtual bool GetAsBoolean() const { return false; }
    virtual Integer GetAsInteger() const { return 0; }
    virtual std::string GetAsString() const { return GetText(); }

private:
    Integer FID = 0;
    std::string FName;
    std::string FCaption;
    std::string FText;
    TDataSupplier* FSupplier;
};

class TFieldsList {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TSupplierField* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    TSupplierField* Add(std::unique_ptr<TSupplierField> Field);
    // The first field whose Name equals Name exactly; nullptr when none.
    TSupplierField* Find(const std::string& Name) const;
    // Frees the fields for which Test holds.
    void RemoveIf(const std::function<bool(const TSupplierField*)>& Test);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TSupplierField>> FItems;
};

class TDataSupplier : public TComponent {
public:
    TDataSupplier();
    ~TDataSupplier() override;
    std::string ClassName() const override { return "TDataSupplier"; }
    virtual std::string Description() const { return "Desult Suppliers"; }

    TFieldsList& Fields() { return FFields; }
    const TFieldsList& Fields() const { return FFields; }
    // A new field of class T for this supplier, appended.
    template <typename T> T* AddField() { return static_cast<T*>(FFields.Add(std::make_unique<T>(this))); }
    TSupplierField* AddField(std::unique_ptr<TSupplierField> Field) { return FFields.Add(std::move(Field)); }
    // Sample mode: the sheet painter draws one copy of one record.
    bool Demo() const { return FDemo; }
    void SetDemo(bool Value) { FDemo = Value; }

    virtual void DoAssignedPainter(TDesignerPainter* /*Painter*/) {}
    virtual void Calibrate() {}
    // The stored sticker document, or none; the caller frees it.
    virtual std::unique_ptr<TStream> CreateReadStream() { return nullptr; }
    virtual std::unique_ptr<TStream> CreateWriteStream() { return nullptr; }
    virtual void Prepare(TObject* /*Sender*/) {}
    // Moves to the first or next record and sets AcceptMode; the base keeps
    // what the caller put there.
    virtual void Loop(TObject* /*Sender*/, TAcceptedMode& /*AcceptMode*/, TLoopState /*LoopState*/) {}
    // The item bound to Field is about to be drawn; Data is the field's ID,
    // or -1 with no field for an unknown field name.
    virtual void QueryData(TObject* /*Sender*/, Integer /*Data*/, TSupplierField* /*Field*/,
                           TCustomDesignerItem* /*Item*/) {}
    virtual bool Eof(TObject* /*Sender*/) { return true; }
    virtual void Finish(TObject* /*Sender*/) {}

private:
    TFieldsList FFields;
    bool FDemo = false;
};

// Fields over a dataset, which is not owned. A field of the dataset that is
// freed (the dataset closed or gone) leaves its supplier field unbound, so
// the field answers with its stored text from then on; clear DataSet before
// the dataset itself is freed.
class TDBDataSupplier : public TDataSupplier {
public:
    ~TDBDataSupplier() override;
    std::string ClassName() const override { return "TDBDataSupplier"; }

    TDataSet* DataSet() const { return FDataSet; }
    // A different dataset replaces the automatic fields with one per field
    // of the new dataset, in its field order.
    void SetDataSet(TDataSet* Value);

private:
    TDataSet* FDataSet = nullptr;
};

// A field of one dataset column, made by TDBDataSupplier.
class TSupplierAutoDBField : public TSupplierField {
public:
    using TSupplierField::TSupplierField;
    TSupplierAutoDBField(TDataSupplier* ASupplier, TField* AField);
    ~TSupplierAutoDBField() override;
    std::string ClassName() const override { return "TSupplierAutoDBField"; }

    TField* Field() const { return FField; }
    // Takes the field's name, label and index in its dataset.
    void SetField(TField* Value);
    TDBDataSupplier* DBSupplier() const { return dynamic_cast<TDBDataSupplier*>(Supplier()); }

    std::string GetText() const override;
    bool GetAsBoolean() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override;

private:
    bool Bound() const;
    TField* FField = nullptr;
};

// A field that reads the named column of the supplier's dataset.
class TSupplierDBField : public TSupplierField {
public:
    using TSupplierField::TSupplierField;
    std::string ClassName() const override { return "TSupplierDBField"; }

    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value) { FFieldName = Value; }
    TDBDataSupplier* DBSupplier() const { return dynamic_cast<TDBDataSupplier*>(Supplier()); }

    // A name the dataset lacks raises its field-not-found error.
    std::string GetText() const override;
    bool GetAsBoolean() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override;

private:
    TField* DataField() const;
    std::string FFieldName;
};
