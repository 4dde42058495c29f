/*
 * Turns mouse, keyboard and menu input into changes to the items of a page held by FPainter, and
 * paints that page with its rulers, handles and drag outlines. Screen positions derive from
 * DesignerRect, which places the page in the client area from margins and scroll offsets; hit
 * tests and painting both build on it. MouseDown picks a drag action, MouseMove records just the
 * offset, and MouseUp applies it to the items in FSelection, a list of plain pointers that must be
 * cleared before those items go away. Created has to run before anything that needs the painter.
 */
#include "framework/designers/stkClassesDesigner.h"

#include "framework/designers/stkUtils.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrUtils.h"

#include "platform/toolkit/tkKeys.h"

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

constexpr Integer RulerSize = 20;
constexpr Integer MinMargin = 30;
constexpr Cardinal BandInterval = 60;
const TColor FrameColor = tkGraphics::RGB(203, 213, 225);
const TColor HandleColor = tkGraphics::RGB(37, 99, 235);

// Strict comparison, so rectangles that merely share an edge do not meet, and one without width or
// height meets nothing. A band of 50..50 against an item of 0..100 gives max 50 < min 50, which is
// false.
bool Intersects(const TRect& A, const TRect& B) {
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

// Left and top edges belong to the rectangle, right and bottom do not, so two adjoining rectangles
// never both claim a point.
bool Contains(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// The corners may come in any order, as when a band is pulled up or to the left: (100, 80) and
// (60, 120) give {60, 80, 100, 120}.
TRect Normalized(TPoint A, TPoint B) {
    return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

Qt::CursorShape QtCursor(TDesignerCursor Cursor) {
    switch (Cursor) {
    case dcSizeNWSE:
        return Qt::SizeFDiagCursor;
    case dcSizeNS:
        return Qt::SizeVerCursor;
    case dcSizeNESW:
        return Qt::SizeBDiagCursor;
    case dcSizeWE:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Tab moves the selection here, so the focus chain never sees it.
class TTabFilter : public QObject {
public:
    // The parent widget owns the filter through Qt's object tree; the designer is merely
    // referenced.
    TTabFilter(TCustomStickerDesigner* ADesigner, QObject* Parent) : QObject(Parent), FDesigner(ADesigner) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // KeyDown takes its key by reference, hence the local variable; whatever it writes
                // back is dropped. Qt reports Shift+Tab as Key_Backtab, so both codes are mapped
                // to the one the designer handles.
                Word vk = tkKeys::VkTab;
                FDesigner->KeyDown(vk, tkControls::ShiftStateOf(key->modifiers()));
                // Returning true ends the event here; otherwise Qt would go on to move the focus
                // to another widget.
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TCustomStickerDesigner* FDesigner;
};

// Copies the tree recursively, because a menu owns its items and the source has to keep its own.
// Items already in To stay, and the copies are appended after them.
void CopyMenuItems(const TMenuItem& From, TMenuItem& To) {
    for (int i = 0; i < From.Count(); ++i) {
        const TMenuItem* source = From.Items(i);
        auto item = std::make_unique<TExMenuItem>();
        item->SetCaption(source->Caption());
        item->SetName(source->Name());
        item->SetHint(source->Hint());
        item->SetEnabled(source->Enabled());
        item->SetVisible(source->Visible());
        item->SetImageIndex(source->ImageIndex());
        item->SetTag(source->Tag());
        item->SetTagObject(source->TagObject());
        item->OnClick = source->OnClick;
        // Children are filled in before the item is handed over, since the move on the next line
        // leaves the local pointer null.
        CopyMenuItems(*source, *item);
        To.Add(std::move(item));
    }
}

// The parent takes ownership; the returned pointer is a loan for setting further fields or adding
// children, and ends with the parent's items. A caption of "-" is how BuildMenu asks for a
// separator.
TExMenuItem* AddMenuItem(TMenuItem& Parent, const std::string& Name, const std::string& Caption,
                         std::function<void(TMenuItem*)> Click = {}) {
    auto item = std::make_unique<TExMenuItem>();
    item->SetName(Name);
    item->SetCaption(Caption);
    item->OnClick = std::move(Click);
    return static_cast<TExMenuItem*>(Parent.Add(std::move(item)));
}

// Being a local static, the map is built on first use, so registrations made by static
// initialisers in other source files work whatever order those run in.
std::map<std::string, stkClasses::TItemFormFactory>& ItemForms() {
    static std::map<std::string, stkClasses::TItemFormFactory> forms;
    return forms;
}

} // namespace

// --- tables and forms ----------------------------------------------------------------------------

namespace stkClasses {

// Indexed by handle number less one, clockwise from the top left corner, and so tied to the order
// in which FillRectList yields its squares. Handle 3, for example, reads entry 2: the top right
// corner, which moves the top and right edges. Reordering one without the other would make handles
// pull the wrong edges.
const std::array<TSizeInfoRec, 8>& FSizeInfoArr() {
    static const std::array<TSizeInfoRec, 8> table{{{dcSizeNWSE, {sfLeft, sfTop}},
                                                    {dcSizeNS, {sfTop}},
                                                    {dcSizeNESW, {sfTop, sfRight}},
                                                    {dcSizeWE, {sfRight}},
                                                    {dcSizeNWSE, {sfRight, sfBottom}},
                                                    {dcSizeNS, {sfBottom}},
                                                    {dcSizeNESW, {sfLeft, sfBottom}},
                                                    {dcSizeWE, {sfLeft}}}};
    return table;
}

// Moves just the flagged edges. {10, 10, 50, 30} with right and bottom flagged and offsets 5, -3
// becomes {10, 10, 55, 27}. With all four flags the rectangle keeps its size and is simply
// shifted.
TRect SizedRect(const TRect& R, TSizingFlag Flag, Integer Dx, Integer Dy) {
    TRect r = R;
    if (Flag.Contains(sfLeft)) r.Left += Dx;
    if (Flag.Contains(sfRight)) r.Right += Dx;
    if (Flag.Contains(sfTop)) r.Top += Dy;
    if (Flag.Contains(sfBottom)) r.Bottom += Dy;
    return r;
}

// With emplace the first factory registered for a class name stays; a later one for the same name
// is ignored.
void RegisterDesignerForm(const std::string& ItemClassName, TItemFormFactory Factory) {
    ItemForms().emplace(ItemClassName, std::move(Factory));
}

// Looks for the exact class name, without trying base classes. Null means there is no form for the
// item, which EditItem takes as nothing to do.
std::unique_ptr<TDesignerItemForm> CreateEditForm(TCustomDesignerItem* Item) {
    if (Item == nullptr) return nullptr;
    const auto found = ItemForms().find(Item->ClassName());
    return found == ItemForms().end() ? nullptr : found->second(Item);
}

} // namespace stkClasses

// The fields are loaded each time the form is shown, after the base class has done its own part.
void TDesignerItemForm::DoShow() {
    TpmrForm::DoShow();
    LoadItem();
}

// Without a border and aligned to the client area, the form fills whatever it is placed in.
TItemOptionsForm::TItemOptionsForm(TCustomDesignerItem* AItem) : TDesignerItemForm(AItem) {
    SetBorderStyle(bsNone);
    SetAlign(alClient);
}

// --- the designer --------------------------------------------------------------------------------

TCustomStickerDesigner::TCustomStickerDesigner() {
    SetColor(clWhite);
    // The timer runs just while a selection band is being drawn; MouseDown starts it.
    FTimer.SetEnabled(false);
    FTimer.SetInterval(BandInterval);
    FTimer.OnTimer = [this] { BandTimerTick(); };
    if (QWidget* client = ClientWidget()) {
        client->installEventFilter(new TTabFilter(this, client));
        client->setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt reports moves only while a button is held, and the cursor could not
        // change when hovering over a handle.
        client->setMouseTracking(true);
    }
}

TCustomStickerDesigner::~TCustomStickerDesigner() {
    // The timer and painter callbacks both capture this, so they are cut off before the members
    // are destroyed. The painter is still null if Created never ran.
    FTimer.SetEnabled(false);
    FSelection.clear();
    if (FPainter) FPainter->PainterChanged = nullptr;
}

void TCustomStickerDesigner::Created() {
    FPainter = CreatePainter();
    FPainter->SetPageDPI(360);
    // Hooked up after the resolution is set, so that setting it cannot reach the handler.
    FPainter->PainterChanged = [this](TObject* Sender, TChangeKind Kind) { PainterChangedHandler(Sender, Kind); };
    TprmCustomScrollControl::Created();
    // The bars ask for the page's size: only now is there a painter.
    SetScrollBars(ssBoth);
}

std::unique_ptr<TDesignerPainter> TCustomStickerDesigner::CreatePainter() {
    return std::make_unique<TDesignerPainter>();
}

void TCustomStickerDesigner::PainterChangedHandler(TObject* Sender, TChangeKind Kind) {
    // Only a change of size affects the scroll ranges. Other kinds are passed on without a repaint
    // here, which is why code that alters items calls Invalidate itself.
    if (Kind == ckSize) {
        UpdateScrollBars();
        Invalidate();
    }
    if (PainterChanged) PainterChanged(Sender, Kind);
}

// ---- selection

bool TCustomStickerDesigner::IsSelected(const TCustomDesignerItem* Item) const {
    // Compares pointers, so it can be asked about an item without touching the item.
    return std::find(FSelection.begin(), FSelection.end(), Item) != FSelection.end();
}

// Keeps the list free of nulls and duplicates, in the order of selection; Tab continues from the
// last entry. Repainting is left to the caller, as it is with ClearSelection.
void TCustomStickerDesigner::SelectItem(TCustomDesignerItem* Item) {
    if (Item != nullptr && !IsSelected(Item)) FSelection.push_back(Item);
}

void TCustomStickerDesigner::ClearSelection() { FSelection.clear(); }

void TCustomStickerDesigner::SelectAll() {
    for (Integer i = 0; i < FPainter->Count(); ++i)
        SelectItem(FPainter->Item(i));
    Invalidate();
}

void TCustomStickerDesigner::SetShowRulers(bool Value) {
    if (FShowRulers == Value) return;
    FShowRulers = Value;
    Invalidate();
}

void TCustomStickerDesigner::SetMouseTrace(bool Value) {
    if (FMouseTrace == Value) return;
    FMouseTrace = Value;
    Invalidate();
}

// ---- files

void TCustomStickerDesigner::LoadFromFile(const std::string& FileName) {
    // The items go away with the old document; so must their selection.
    ClearSelection();
    FPainter->LoadFromFile(FileName);
    // The loaded page may have another size, and the scroll ranges are computed from it.
    UpdateScrollBars();
    Invalidate();
}

void TCustomStickerDesigner::LoadFromStream(TStream& Stream) {
    ClearSelection();
    FPainter->LoadFromStream(Stream);
    UpdateScrollBars();
    Invalidate();
}

void TCustomStickerDesigner::SaveToFile(const std::string& FileName) { FPainter->SaveToFile(FileName); }
void TCustomStickerDesigner::SaveToStream(TStream& Stream) { FPainter->SaveToStream(Stream); }

// ---- commands

void TCustomStickerDesigner::EditItem(TCustomDesignerItem* Item) {
    std::unique_ptr<TDesignerItemForm> form = stkClasses::CreateEditForm(Item);
    if (!form) return;
    // Set before the form is shown, because showing it already runs LoadItem.
    form->SetStickerDesigner(this);
    // The form is modal and lives until this method returns. Its fields are written back by
    // SaveItem on mrOk; any other result skips that and the repaint.
    if (form->ShowModal() == mrOk) {
        form->SaveItem();
        Invalidate();
    }
}

// Does nothing unless exactly one item is selected, so Enter or a double click on a group opens no
// form.
void TCustomStickerDesigner::EditPainter() {
    if (FSelection.size() == 1) EditItem(FSelection.front());
}

void TCustomStickerDesigner::DeleteSelected() {
    // Works on a copy, so that FSelection is already empty while items are being extracted and
    // nothing running meanwhile can find a removed item in it.
    const TDsnItemsList selected = FSelection;
    FSelection.clear();
    for (TCustomDesignerItem* item : selected)
        FPainter->Extract(item);
    Invalidate();
}

void TCustomStickerDesigner::BringToFront(TCustomDesignerItem* Item) {
    // Index 0 is the front, matching ItemAt, which searches from 0 and takes the first hit. A
    // negative index means the painter does not hold the item.
    const Integer index = FPainter->IndexOf(Item);
    if (index < 0) return;
    FPainter->Move(index, 0);
    Invalidate();
}

void TCustomStickerDesigner::SendToBack(TCustomDesignerItem* Item) {
    const Integer index = FPainter->IndexOf(Item);
    if (index < 0) return;
    FPainter->Move(index, FPainter->Count() - 1);
    Invalidate();
}

TCustomDesignerItem* TCustomStickerDesigner::NewItem(const std::string& ItemClassName) {
    TCustomDesignerItem* item = FPainter->AddItem(ItemClassName);
    if (item == nullptr) return nullptr;
    // The notice is raised by hand through the painter's own callback, so it takes the same route
    // as the painter's other changes and reaches the designer's PainterChanged.
    if (FPainter->PainterChanged) FPainter->PainterChanged(FPainter.get(), ckItem);
    Invalidate();
    return item;
}

// Rebuilt for each popup, since the entries depend on the item count and the selection at that
// moment. Entries of the host's menu come first, as copies.
void TCustomStickerDesigner::BuildMenu() {
    TMenuItem& root = FPopup.Items();
    root.Clear();
    if (FHostMenu != nullptr) CopyMenuItems(FHostMenu->Items(), root);
    AddMenuItem(root, "", "-");
    TExMenuItem* news = AddMenuItem(root, "NewMenu", stkUtils::sNewMenuCaption);
    for (const std::string& name : DsnItemsClasses().Names()) {
        // The instance serves just to read the class's description and is dropped at the end of
        // the round; names that yield no item get no entry.
        std::unique_ptr<TCustomDesignerItem> sample = TDesignerItemRegistry::Instance().Create(name);
        if (!sample) continue;
        TExMenuItem* item = AddMenuItem(*news, name, prmLangs::_(sample->Description()), [this](TMenuItem* Sender) {
            // The cast holds because AddMenuItem creates TExMenuItem objects. Data is filled in
            // below, before the entry can be clicked.
            NewItem(static_cast<TExMenuItem*>(Sender)->Data);
        });
        item->Data = name;
    }
    AddMenuItem(root, "", "-");
    if (FPainter->Count() > 0)
        AddMenuItem(root, "SelectAllMenu", stkUtils::sSelectAllMenuCaption, [this](TMenuItem*) { SelectAll(); });
    if (!FSelection.empty())
        AddMenuItem(root, "DeleteMenu", stkUtils::sDeleteMenuCaption, [this](TMenuItem*) { DeleteSelected(); });
    // With nothing selected the entry opens the document's properties, with one item that item's
    // form; with several it is left out.
    if (FSelection.empty())
        AddMenuItem(root, "PropMenu", stkUtils::sPropMenuCaption, [this](TMenuItem*) { EditDocument(); });
    else if (FSelection.size() == 1)
        AddMenuItem(root, "PropMenu", stkUtils::sPropMenuCaption, [this](TMenuItem*) {
            // Checked again on the click, because the selection may have changed since the menu
            // was built.
            if (FSelection.size() == 1) EditItem(FSelection.front());
        });
    if (FSelection.size() == 1) {
        // The handlers below keep this pointer rather than reading the selection again. Both look
        // up its index first and do nothing if the painter no longer holds it.
        TCustomDesignerItem* item = FSelection.front();
        AddMenuItem(root, "", "-");
        AddMenuItem(root, "BringToFrontMenu", stkUtils::sBringToFrontCaption,
                    [this, item](TMenuItem*) { BringToFront(item); });
        AddMenuItem(root, "SendToBackMenu", stkUtils::sSendToBackCaption,
                    [this, item](TMenuItem*) { SendToBack(item); });
    }
}

void TCustomStickerDesigner::ContextPopup(TPoint MousePos, bool& Handled) {
    BuildMenu();
    QPoint screen(MousePos.X, MousePos.Y);
    // The position arrives relative to the client area, while the popup wants screen coordinates.
    if (QWidget* client = ClientWidget()) screen = client->mapToGlobal(screen);
    FPopup.SetPopupComponent(this);
    FPopup.Popup(screen.x(), screen.y());
    Handled = true;
}

// ---- geometry

TRect TCustomStickerDesigner::CornerRect() const {
    // Hidden rulers give empty rectangles here and in the two methods below, so callers need no
    // separate check.
    return FShowRulers ? TRect{0, 0, RulerSize, RulerSize} : TRect{};
}

TRect TCustomStickerDesigner::UpperRulerRect() const {
    return FShowRulers ? TRect{RulerSize, 0, ClientWidth(), RulerSize} : TRect{};
}

TRect TCustomStickerDesigner::SideRulerRect() const {
    return FShowRulers ? TRect{0, RulerSize, RulerSize, ClientHeight()} : TRect{};
}

// Centres a page that fits and otherwise keeps the minimum. With a client width of 800, a page of
// 600 gets 100, while one of 780 would get 10 and so gets 30. The cast is there because
// PainterWidth is not a const method.
Integer TCustomStickerDesigner::SideMargin() const {
    auto* self = const_cast<TCustomStickerDesigner*>(this);
    return std::max((ClientWidth() - self->PainterWidth()) / 2, MinMargin);
}

Integer TCustomStickerDesigner::UpperMargin() const {
    auto* self = const_cast<TCustomStickerDesigner*>(this);
    return std::max((ClientHeight() - self->PainterHeight()) / 2, MinMargin);
}

// The page in client coordinates, scrolling included. A page 1000 wide in a client of 800 has a
// margin of 30; scrolled by 50 it runs from -20 to 980.
TRect TCustomStickerDesigner::DesignerRect() const {
    auto* self = const_cast<TCustomStickerDesigner*>(this);
    TRect r{0, 0, self->PainterWidth(), self->PainterHeight()};
    r.Offset(SideMargin() - GetLeftIndex(), UpperMargin() - GetTopIndex());
    return r;
}

// Item bounds are relative to the page's corner. The conversion is a plain shift without scaling,
// so a distance dragged on screen can be applied to an item as it is.
TRect TCustomStickerDesigner::ItemScreenRect(const TCustomDesignerItem* Item) const {
    const TRect page = DesignerRect();
    TRect r = Item->ClientRect();
    r.Offset(page.Left, page.Top);
    return r;
}

// Returns the handle number from 1, or 0 for none. The inner break leaves only the loop over
// squares, so where handles of several selected items overlap, the one selected last wins. Hit is
// optional and reports the last selected item whose body holds the point, whether or not a handle
// was found.
Integer TCustomStickerDesigner::HandleAt(Integer X, Integer Y, TCustomDesignerItem** Hit) const {
    Integer handle = 0;
    if (Hit != nullptr) *Hit = nullptr;
    std::vector<TRect> squares;
    for (TCustomDesignerItem* item : FSelection) {
        const TRect r = ItemScreenRect(item);
        TCustomDesignerItem::FillRectList(r, squares);
        for (size_t i = 0; i < squares.size(); ++i)
            if (Contains(squares[i], X, Y)) {
                handle = Integer(i) + 1;
                break;
            }
        if (Hit != nullptr && Contains(r, X, Y)) *Hit = item;
    }
    return handle;
}

TCustomDesignerItem* TCustomStickerDesigner::ItemAt(Integer X, Integer Y) const {
    // Goes from the front item backwards, so where items overlap the uppermost one is returned.
    for (Integer i = 0; i < FPainter->Count(); ++i)
        if (Contains(ItemScreenRect(FPainter->Item(i)), X, Y)) return FPainter->Item(i);
    return nullptr;
}

TDesignerCursor TCustomStickerDesigner::CursorAt(Integer X, Integer Y) const {
    const Integer handle = HandleAt(X, Y);
    // Handle numbers start at 1, table entries at 0.
    return handle > 0 ? stkClasses::FSizeInfoArr()[size_t(handle - 1)].Cursor : dcDefault;
}

// Outlines of where the items would end up. The items keep their bounds during the drag, and
// ApplyDrag changes them on release.
std::vector<TRect> TCustomStickerDesigner::DragRects() const {
    std::vector<TRect> rects;
    if (FDragAction != daMoving && FDragAction != daSizing) return rects;
    for (TCustomDesignerItem* item : FSelection) {
        TRect r = ItemScreenRect(item);
        if (FDragAction == daMoving)
            r.Offset(FBias.X, FBias.Y);
        else
            r = stkClasses::SizedRect(r, FSizingFlag, FBias.X, FBias.Y);
        rects.push_back(r);
    }
    return rects;
}

double TCustomStickerDesigner::RulerStep() {
    // At the 360 DPI set in Created this gives about 141.7 pixels. The fallback to 1 keeps a
    // resolution of zero from producing a zero step.
    const double step = FPainter->PageDPI() * 0.3937;
    return step == 0 ? 1 : step;
}

Integer TCustomStickerDesigner::PainterWidth() { return FPainter->Width(); }
Integer TCustomStickerDesigner::PainterHeight() { return FPainter->Height(); }

// ---- scrolling

Integer TCustomStickerDesigner::VirtualWidth() {
    const Integer w = PainterWidth();
    // Switches at the very width where the centred margin would drop below the minimum. With a
    // client of 800 the limit is 740: a page of 700 yields 800 and needs no scrolling, one of 1000
    // yields 1060.
    return ClientWidth() - 2 * MinMargin < w ? w + 2 * MinMargin : ClientWidth();
}

Integer TCustomStickerDesigner::VirtualHeight() {
    const Integer h = PainterHeight();
    return ClientHeight() - 2 * MinMargin < h ? h + 2 * MinMargin : ClientHeight();
}

bool TCustomStickerDesigner::HScrollVisible() {
    return (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth) && GetHCompletedItems() > 0;
}

bool TCustomStickerDesigner::VScrollVisible() {
    return (ScrollBars() == ssVertical || ScrollBars() == ssBoth) && VirtualHeight() > ClientHeight();
}

Integer TCustomStickerDesigner::GetVCompletedItems(Integer /*Height*/) { return ClientHeight(); }
Integer TCustomStickerDesigner::GetVCount() { return VirtualHeight(); }
// The horizontal pair counts differently from the vertical one: this is the overflow, and the
// count is one more. A virtual width of 1060 in a client of 800 gives 260 and 261, whereas
// vertically the count is the whole virtual height.
Integer TCustomStickerDesigner::GetHCompletedItems() { return std::max(VirtualWidth() - ClientWidth(), 0); }
Integer TCustomStickerDesigner::GetHCount() { return GetHCompletedItems() + 1; }

// The page, items and rulers are all placed from the scroll offset, so the whole client area is
// redrawn whatever the distance.
void TCustomStickerDesigner::VMove(Integer /*Delta*/) { Invalidate(); }
void TCustomStickerDesigner::HMove(Integer /*Delta*/) { Invalidate(); }

bool TCustomStickerDesigner::DoMouseWheel(TShiftState /*Shift*/, Integer WheelDelta, Integer /*X*/, Integer /*Y*/) {
    // A usual wheel notch of 120 scrolls by 30 pixels, upwards for a positive delta. Integer
    // division turns deltas below 4 into no movement.
    SetTopIndex(TopIndex() - WheelDelta / 4);
    return true;
}

// ---- painting

void TCustomStickerDesigner::DrawFrame(TCanvas& Canvas, const TRect& R, TDrawFrameFlags Flags) {
    const TBrushInfo brush = stkUtils::SaveBrush(Canvas);
    if (Flags.Contains(dfFrame)) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(FrameColor);
        Canvas.FrameRect(R);
    }
    if (Flags.Contains(dfSequares)) {
        std::vector<TRect> squares;
        TCustomDesignerItem::FillRectList(R, squares);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(HandleColor);
        for (const TRect& square : squares) {
            Canvas.FillRect(square);
            // Leaves the square out of all later painting. Paint draws the handles before the
            // items, and this is what keeps the items from covering them.
            Canvas.ExcludeClipRect(square);
        }
    }
    stkUtils::RestoreBrush(Canvas, brush);
}

void TCustomStickerDesigner::DrawRulers(TCanvas& Canvas) {
    const TRect corner = CornerRect();
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clBtnFace);
    Canvas.FillRect(corner);
    // The corner is painted first and then shielded, because a scrolled page can start left of it
    // and the ruler drawn next would run across.
    Canvas.ExcludeClipRect(corner);
    Canvas.Font().Assign(Font());
    Canvas.Font().SetSize(8);
    TRulerInfo info;
    info.Step = RulerStep();
    const TRect page = DesignerRect();
    TRect upper = UpperRulerRect();
    // The scale starts at the page's edge and not at the strip's, so that its zero moves with the
    // page when centred or scrolled.
    upper.Left = page.Left;
    upper.Right = std::min(page.Right, VirtualWidth());
    if (upper.Width() > 0) pmrUtils::DrawHRuler(Canvas, upper, info);
    TRect side = SideRulerRect();
    side.Top = page.Top;
    side.Bottom = std::min(page.Bottom, VirtualHeight());
    if (side.Height() > 0) pmrUtils::DrawVRuler(Canvas, side, info);
    // The full strips are closed off so that the page and the grey surroundings painted later
    // leave the rulers alone.
    Canvas.ExcludeClipRect(UpperRulerRect());
    Canvas.ExcludeClipRect(SideRulerRect());
}

// Paints from front to back, each stage relying on the clip left by the one before: rulers, page
// background, handles, items, then the surroundings. Changing the order would let later fills
// cover earlier parts.
void TCustomStickerDesigner::Paint() {
    TCanvas& canvas = *Canvas();
    if (FShowRulers) DrawRulers(canvas);
    FTraceDrawn = false;
    canvas.Font().Assign(Font());
    // A negative height asks for the character height without the internal leading. At 360 DPI, 9
    // points come to 9 * 360 / 72 = 45, so the height is -45.
    canvas.Font().SetHeight(-tkGraphics::MulDiv(9, FPainter->PageDPI(), 72));
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.Pen().SetMode(pmCopy);
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    const TRect page = DesignerRect();
    const TRect client = ClientRect();
    const TRect visible{std::max(page.Left, client.Left), std::max(page.Top, client.Top),
                        std::min(page.Right, client.Right), std::min(page.Bottom, client.Bottom)};
    if (visible.Width() > 0 && visible.Height() > 0) canvas.FillRect(visible);
    // With the origin at the page's corner, handles and items can be drawn in their own page
    // coordinates.
    canvas.SetViewportOrg(page.Left, page.Top);
    for (TCustomDesignerItem* item : FSelection)
        DrawFrame(canvas, item->ClientRect(), {dfSequares});
    FPainter->Paint(canvas, psDesigning);
    // The page and client rectangles used below are in client coordinates, so the origin has to be
    // back at zero first.
    canvas.SetViewportOrg(0, 0);
    canvas.ResetWorldTransform();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clGray);
    // With the page excluded, filling the whole client area colours only what lies around it.
    canvas.ExcludeClipRect(page);
    canvas.FillRect(client);
    if (OnPaint) OnPaint(this);
}

void TCustomStickerDesigner::PaintOver() {
    TCanvas& canvas = *Canvas();
    // Paint leaves the page, rulers and handles excluded; without the reset the outlines would be
    // missing there.
    canvas.ResetClip();
    canvas.SetViewportOrg(0, 0);
    canvas.ResetWorldTransform();
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetWidth(1);
    // Inverts the pixels underneath, so the lines show on any background whatever colour the pen
    // has.
    canvas.Pen().SetMode(pmNot);
    canvas.Pen().SetStyle(psSolid);
    if (FBias.X != 0 || FBias.Y != 0)
        for (const TRect& r : DragRects())
            canvas.Rectangle(r);
    if (FDragAction == daSelecting) DrawBand(canvas);
    if (FMouseTrace && FTraceDrawn) DrawTrace(canvas);
    // Put back before the base class draws, which would otherwise inherit the inverting pen.
    canvas.Pen().SetMode(pmCopy);
    TprmCustomScrollControl::PaintOver();
}

// Four dotted lines, each starting the draw count along its side, so the
// dashes march as the count goes round.
void TCustomStickerDesigner::DrawBand(TCanvas& Canvas) const {
    const TRect r = FFocusRect;
    const Integer d = FDrawCount;
    Canvas.Pen().SetStyle(psDot);
    Canvas.MoveTo(r.Left + d, r.Top);
    Canvas.LineTo(r.Right, r.Top);
    Canvas.MoveTo(r.Right, r.Top + d);
    Canvas.LineTo(r.Right, r.Bottom);
    Canvas.MoveTo(r.Right - d, r.Bottom);
    Canvas.LineTo(r.Left, r.Bottom);
    Canvas.MoveTo(r.Left, r.Bottom - d);
    Canvas.LineTo(r.Left, r.Top);
    Canvas.Pen().SetStyle(psSolid);
}

// Marks the pointer's column with a line from the top edge as long as the upper margin, and its
// row with one from the left edge as long as the side margin. It uses the pen set up by PaintOver.
void TCustomStickerDesigner::DrawTrace(TCanvas& Canvas) const {
    Canvas.MoveTo(FTracePoint.X, 0);
    Canvas.LineTo(FTracePoint.X, UpperMargin());
    Canvas.MoveTo(0, FTracePoint.Y);
    Canvas.LineTo(SideMargin(), FTracePoint.Y);
}

void TCustomStickerDesigner::DoEnter() {
    TprmCustomScrollControl::DoEnter();
    Invalidate();
}

void TCustomStickerDesigner::DoExit() {
    TprmCustomScrollControl::DoExit();
    Invalidate();
}

// ---- mouse

void TCustomStickerDesigner::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    FFocusRect = {};
    FDownPoint = {X, Y};
    FBias = {};
    FTraceDrawn = false;
    FDragAction = daNone;
    // Handles are tested before items, so a handle wins over an item lying at the same point.
    const Integer handle = HandleAt(X, Y);
    if (handle > 0) {
        // Shift flags all four edges, which turns the sizing into a shift of the selected items.
        FSizingFlag = Shift.Contains(ssShift) ? TSizingFlag{sfLeft, sfTop, sfRight, sfBottom}
                                              : stkClasses::FSizeInfoArr()[size_t(handle - 1)].Flag;
        FDragAction = daSizing;
        Invalidate();
        return;
    }
    TCustomDesignerItem* item = ItemAt(X, Y);
    // A press on empty ground clears the selection, and one on an unselected item replaces it
    // unless Shift is held. Pressing an item already selected keeps the group, so that it can be
    // dragged together.
    if (item == nullptr)
        ClearSelection();
    else if (!IsSelected(item) && !Shift.Contains(ssShift))
        ClearSelection();
    if (item != nullptr) {
        SelectItem(item);
        // Set for any button, so a right click selects the item for the menu; it moves nothing,
        // since MouseMove wants the left button held and MouseUp applies the drag just for the
        // left one.
        FDragAction = daMoving;
    }
    if (item == nullptr && Button == mbLeft) {
        FDragAction = daSelecting;
        ClearSelection();
        FDrawCount = 0;
        // The band starts without any size, so a click that never moves selects nothing.
        FFocusRect = {X, Y, X, Y};
        FTimer.SetEnabled(true);
    }
    Invalidate();
}

void TCustomStickerDesigner::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
    if (Shift.Contains(ssLeft) && FDragAction != daNone) {
        // Measured from the point of the press each time, not added up, so missed moves cause no
        // drift.
        FBias = {X - FDownPoint.X, Y - FDownPoint.Y};
        Invalidate();
    }
    if (FMouseTrace) {
        FTraceDrawn = true;
        FTracePoint = {X, Y};
        Invalidate();
    }
    UpdateCursor(X, Y);
}

void TCustomStickerDesigner::UpdateCursor(Integer X, Integer Y) {
    const TDesignerCursor cursor = CursorAt(X, Y);
    // Sets the widget's cursor just when the shape changes, as this runs on each mouse move.
    if (cursor == FCursor) return;
    FCursor = cursor;
    if (QWidget* client = ClientWidget()) client->setCursor(QCursor(QtCursor(cursor)));
}

void TCustomStickerDesigner::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseUp(Button, Shift, X, Y);
    // Has to come before the resets below: it needs the press point, and ApplyDrag chooses by
    // FDragAction.
    if (Button == mbLeft) ApplyDrag(X - FDownPoint.X, Y - FDownPoint.Y);
    FDownPoint = {};
    FBias = {};
    FDragAction = daNone;
    Invalidate();
}

void TCustomStickerDesigner::ApplyDrag(Integer Dx, Integer Dy) {
    switch (FDragAction) {
    case daMoving:
        if (Dx != 0 || Dy != 0) MoveSelection(Dx, Dy);
        break;
    case daSizing:
        SizeSelection(FSizingFlag, Dx, Dy);
        break;
    case daSelecting: {
        // The band as the pointer left it, also when no tick came since the last move.
        FBias = {Dx, Dy};
        // From (100, 80) with offsets -40 and 40 the band is {60, 80, 100, 120}. Items it merely
        // overlaps are taken too; they need not lie inside.
        FFocusRect = Normalized(FDownPoint, {FDownPoint.X + Dx, FDownPoint.Y + Dy});
        for (Integer i = 0; i < FPainter->Count(); ++i)
            if (Intersects(ItemScreenRect(FPainter->Item(i)), FFocusRect)) SelectItem(FPainter->Item(i));
        StopTimer();
        Invalidate();
        break;
    }
    default:
        break;
    }
}

void TCustomStickerDesigner::MoveSelection(Integer Dx, Integer Dy) {
    for (TCustomDesignerItem* item : FSelection) {
        item->SetLeft(item->Left() + Dx);
        item->SetTop(item->Top() + Dy);
    }
    Invalidate();
}

void TCustomStickerDesigner::SizeSelection(TSizingFlag Flag, Integer Dx, Integer Dy) {
    // Uses the same SizedRect as the preview in DragRects, so the items end up where the outlines
    // were. Each selected item gets the same offsets, not a proportional share.
    for (TCustomDesignerItem* item : FSelection)
        item->SetBounds(stkClasses::SizedRect(item->ClientRect(), Flag, Dx, Dy));
    Invalidate();
}

void TCustomStickerDesigner::BandTimerTick() {
    if (FDragAction != daSelecting) return;
    // Runs 0, 2, 4, 6, 8 and back to 0, since 6 is still below 7 and 8 is not.
    FDrawCount = FDrawCount < 7 ? FDrawCount + 2 : 0;
    FFocusRect = Normalized(FDownPoint, {FDownPoint.X + FBias.X, FDownPoint.Y + FBias.Y});
    Invalidate();
}

void TCustomStickerDesigner::StopTimer() { FTimer.SetEnabled(false); }

void TCustomStickerDesigner::DblClick() {
    // Drops the drag begun by the press, so the release that follows finds daNone and moves
    // nothing.
    FDragAction = daNone;
    StopTimer();
    EditPainter();
}

// ---- keyboard

void TCustomStickerDesigner::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomScrollControl::KeyDown(Key, Shift);
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool shift = Shift.Contains(ssShift);
    // Arrows move with Ctrl and size with Shift, and do neither alone. Ctrl is tested first, so
    // the step of 20 applies to Ctrl and Shift together; sizing uses a fixed 4.
    const Integer step = shift ? 20 : 4;
    switch (Key) {
    case tkKeys::VkTab: {
        const Integer count = FPainter->Count();
        // An empty page has no item to pick, and the remainder below would divide by zero.
        if (count == 0) break;
        Integer next = 0;
        // Continues after the item selected last and wraps round: with three items and the last at
        // index 2, (2 + 1) % 3 gives 0. A group shrinks to that single item.
        if (!FSelection.empty()) next = (FPainter->IndexOf(FSelection.back()) + 1) % count;
        FSelection.assign(1, FPainter->Item(next));
        Invalidate();
        break;
    }
    case tkKeys::VkReturn:
        if (ctrl) break;
        // Clears the caller's key, marking it as used before the modal form opens.
        Key = 0;
        StopTimer();
        EditPainter();
        break;
    case tkKeys::VkEscape:
        if (!FSelection.empty()) {
            ClearSelection();
            Invalidate();
        }
        break;
    case tkKeys::VkLeft:
    case tkKeys::VkRight: {
        const Integer sign = Key == tkKeys::VkLeft ? -1 : 1;
        if (ctrl)
            MoveSelection(sign * step, 0);
        else if (shift)
            SizeSelection({sfRight}, sign * 4, 0);
        break;
    }
    case tkKeys::VkUp:
    case tkKeys::VkDown: {
        const Integer sign = Key == tkKeys::VkUp ? -1 : 1;
        if (ctrl)
            MoveSelection(0, sign * step);
        else if (shift)
            SizeSelection({sfTop}, 0, sign * 4);
        break;
    }
    case tkKeys::VkDelete:
        if (!FSelection.empty()) DeleteSelected();
        break;
    default:
        break;
    }
}
