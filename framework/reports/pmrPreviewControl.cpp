// The preview control: a pager's current page zoomed in a white work area
// with rulers, zoomed, dragged and scrolled by the user.

#include "framework/reports/pmrPreview.h"
#include "framework/reports/pmrUtils.h"

#include "framework/graphics/prmGraphics.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkDrag.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr Integer SafeMarginSize = 20;
// The largest range given to a bar. BarInfo and OriginOf must switch to scaled positions at the
// same length, 32767 and up, or a thumb position would not convert back.
constexpr Integer MaxBarPos = 32767;
constexpr Word VkAdd = 0x6B;
constexpr Word VkSubtract = 0x6D;
constexpr TColor ShadowDark = 0x848484;
constexpr TColor ShadowLight = 0xAEAEAE;
constexpr TColor PageEdge = 0x808080;

using tkGraphics::MulDiv;

Integer MulDiv64(Integer A, Integer B, Integer C) {
    return C == 0 ? 0 : Integer(Int64(A) * B / C);
}

TRect Inflated(const TRect& R, Integer D) {
    return {R.Left - D, R.Top - D, R.Right + D, R.Bottom + D};
}

// Rectangles that do not meet give one of zero width or height, not a negative one, so callers
// need only test for a size above 0.
TRect Intersection(const TRect& A, const TRect& B) {
    TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

// The right and bottom edges are outside, so a point on a border shared by two rectangles belongs
// to one of them only.
bool Contains(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Paper lengths across and down the page in tenths of a millimetre.
Integer PaperTenthsMm(const TPrintInfo& Info, bool Across) {
    const bool landscape = Info.Orientation == poLandscape;
    // Landscape swaps the sides: across is PaperWidth in portrait and PaperHeight in landscape,
    // and down is the other one.
    const Integer length = Across != landscape ? Info.PaperWidth : Info.PaperHeight;
    return pmrPrinters::ConvertUnits(length, suHiEnglish, suLoMetric);
}

// Control pixels per millimetre of paper: a page 840 pixels wide on 2100 tenths of a millimetre
// gives 4.0. Without a paper or page size the step is 1, so that the ruler code does not get a
// step of zero.
double RulerStep(Integer PagePixels, Integer PaperTenths) {
    const double step = PaperTenths > 0 ? PagePixels * 10.0 / PaperTenths : 0;
    return step > 0 ? step : 1;
}

// The toolkit passes on only the keys it names: the keypad's plus and minus
// reach the preview through this filter, as VK_ADD and VK_SUBTRACT; the main
// plus and minus keys stay what they are.
class TKeypadFilter : public QObject {
public:
    explicit TKeypadFilter(TpmrPreview* Preview) : FPreview(Preview) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        const QEvent::Type type = Event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(Watched, Event);
        const auto* key = static_cast<QKeyEvent*>(Event);
        // False lets the event go on to the widget; keys typed off the keypad leave here, and so
        // do keypad keys other than plus and minus.
        if (!key->modifiers().testFlag(Qt::KeypadModifier)) return false;
        Word vk = key->key() == Qt::Key_Plus ? VkAdd : key->key() == Qt::Key_Minus ? VkSubtract : 0;
        if (vk == 0) return false;
        const TShiftState shift = tkControls::ShiftStateOf(key->modifiers());
        if (type == QEvent::KeyPress)
            FPreview->KeyDown(vk, shift);
        else
            FPreview->KeyUp(vk, shift);
        // Consumes the event, so that the widget does not handle the same key a second time.
        return true;
    }

private:
    TpmrPreview* FPreview;
};

} // namespace

TpmrPreview::TpmrPreview() {
    SetColor(clBtnFace);
    SetTabStop(true);
    ApplyScrollStyle();
    if (QWidget* widget = Widget()) {
        FKeyFilter = std::make_unique<TKeypadFilter>(this);
        widget->installEventFilter(FKeyFilter.get());
    }
}

TpmrPreview::~TpmrPreview() {
    // The filter calls this preview through a raw pointer, so it is detached before any part of
    // the preview goes.
    if (QWidget* widget = Widget(); widget != nullptr && FKeyFilter != nullptr)
        widget->removeEventFilter(FKeyFilter.get());
    // The pager's handlers capture this preview and the pager may live on, so they are cleared
    // here. The pager must still exist at this point, unless SetPager(nullptr) was called earlier.
    SetPager(nullptr);
}

// --- pager and pages --------------------------------------------------------------------------

void TpmrPreview::SetPager(TpmrPager* Value) {
    // The handlers are taken off the old pager only when it really changes; the same pager just
    // gets them assigned again below.
    if (FPager != nullptr && FPager != Value) {
        FPager->OnNewPrinting = nullptr;
        FPager->OnEndPrinting = nullptr;
        FPager->OnNewPage = nullptr;
        FPager->OnCurrentPageChanged = nullptr;
    }
    FPager = Value;
    // The page belongs to the pager shown before and must not be kept past the switch.
    FCurrentPage = nullptr;
    if (FPager == nullptr) return;
    BeginUpdate();
    // The direction without regenerating: pages made from now on follow it.
    FPager->TakeBiDiMode(BiDiMode());
    FPager->OnNewPrinting = [this](TObject* Sender) { PagerNewPrinting(Sender); };
    FPager->OnEndPrinting = [this](TObject* Sender) { PagerEndPrinting(Sender); };
    FPager->OnNewPage = [this](TpmrPager* Sender, TpmrMetaPage* Page, Integer Index) {
        PagerNewPage(Sender, Page, Index);
    };
    FPager->OnCurrentPageChanged = [this](TpmrPager*, TpmrMetaPage* Page) { SetCurrentPage(Page); };
    // Assigned directly, not through SetCurrentPage, so taking a pager does not itself fire
    // OnPageChange.
    FCurrentPage = FPager->Current();
    EndUpdate();
    // After EndUpdate, because UpdatePreviewScrollBars does nothing while an update is open.
    ZoomToFit();
}

// Pages are compared by address, and the same page again neither repaints nor notifies. No page is
// reported as index 0, so OnPageChange then gets 1, as it does for the first page.
void TpmrPreview::SetCurrentPage(TpmrMetaPage* Value) {
    if (FCurrentPage == Value) return;
    FCurrentPage = Value;
    Invalidate();
    DoPageChanged(FCurrentPage != nullptr ? FCurrentPage->PageIndex() : 0);
}

void TpmrPreview::FirstPage() {
    // If the pager has already announced the page through OnCurrentPageChanged, this second set
    // finds it unchanged and returns at once. The three methods below work the same way.
    if (FPager != nullptr) SetCurrentPage(FPager->FirstPage());
}
void TpmrPreview::PriorPage() {
    if (FPager != nullptr) SetCurrentPage(FPager->PriorPage());
}
void TpmrPreview::NextPage() {
    if (FPager != nullptr) SetCurrentPage(FPager->NextPage());
}
void TpmrPreview::LastPage() {
    if (FPager != nullptr) SetCurrentPage(FPager->LastPage());
}

void TpmrPreview::DoPageChanged(Integer Index) {
    // Page indexes count from 0, the numbers given to OnPageChange from 1.
    if (OnPageChange) OnPageChange(Index + 1);
}

void TpmrPreview::DoZoomChanged(Integer Value) {
    // Handlers get a null Sender and must not use it to find the preview.
    if (OnZoom) OnZoom(nullptr, Value);
}

void TpmrPreview::PagerNewPage(TpmrPager* /*Sender*/, TpmrMetaPage* /*Page*/, Integer /*Index*/) {
    // A page just made does not become the shown one: the number reported again is that of the
    // pager's current page, or 1 when there is none.
    DoPageChanged(FPager != nullptr && FPager->Current() != nullptr ? FPager->Current()->PageIndex() : 0);
}

void TpmrPreview::PagerEndPrinting(TObject* /*Sender*/) {
    // SetCurrentPage is silent when the first page is already shown, so page 1 and the zoom are
    // announced explicitly afterwards.
    FirstPage();
    DoPageChanged(0);
    DoZoomChanged(FZoom);
}

void TpmrPreview::BiDiModeChanged() {
    TprmCustomScrollControl::BiDiModeChanged();
    if (FPager == nullptr) return;
    // The pager drops its pages and lets paints run while it makes the first again.
    FCurrentPage = nullptr;
    FPager->SetBiDiMode(BiDiMode());
    // FCurrentPage was cleared above, so the new first page counts as a change even if it was
    // allocated at the old one's address.
    SetCurrentPage(FPager->Current());
}

// --- geometry ---------------------------------------------------------------------------------

TRect TpmrPreview::WorkRect() const {
    // The area right of and below the rulers, in control coordinates: Left and Top are RulerSize,
    // not 0, so Right and Width() differ by 20.
    TRect r = ClientRect();
    r.Left += RulerSize;
    r.Top += RulerSize;
    return r;
}

Integer TpmrPreview::ZoomedWidth() const {
    // The zoom is a percentage: a preview width of 3000 at zoom 30 gives 900 pixels. Without a
    // pager the size is 0.
    return FPager != nullptr ? MulDiv(FPager->PreviewWidth(), FZoom, 100) : 0;
}

Integer TpmrPreview::ZoomedHeight() const {
    return FPager != nullptr ? MulDiv(FPager->PreviewHeight(), FZoom, 100) : 0;
}

Integer TpmrPreview::SafeMargin() const {
    const TRect work = WorkRect();
    // The margin is 0 only while the page fits both ways; overflow along one axis is enough to
    // bring it in, and DoZoom then uses it for both axes.
    return ZoomedWidth() <= work.Width() && ZoomedHeight() <= work.Height() ? 0 : SafeMarginSize;
}

TRect TpmrPreview::VirtualClient() const {
    TRect r = WorkRect();
    const Integer margin = SafeMargin();
    // Only Right moves and Left stays at RulerSize: a page 1000 pixels wide gives Right 1040 and a
    // Width() of 1020, so 20 pixels are left for PreviewRect to share out.
    if (ZoomedWidth() > r.Width()) r.Right = ZoomedWidth() + 2 * margin;
    if (ZoomedHeight() > r.Height()) r.Bottom = ZoomedHeight() + 2 * margin;
    return r;
}

TRect TpmrPreview::PreviewRect() const {
    const TRect client = VirtualClient();
    const Integer width = ZoomedWidth();
    const Integer height = ZoomedHeight();
    // Half of the spare width goes before the page. With a virtual width of 1020 and a page of
    // 1000, the page starts at 10 + 20 = 30 when the origin is 0, and scrolling moves it left from
    // there, possibly to negative positions under the ruler.
    const Integer left = (client.Width() - width) / 2 + RulerSize - FOriginX;
    const Integer top = (client.Height() - height) / 2 + RulerSize - FOriginY;
    return {left, top, left + width, top + height};
}

bool TpmrPreview::OnRuler(Integer X, Integer Y) const {
    return X < RulerSize || Y < RulerSize;
}

// --- zoom -------------------------------------------------------------------------------------

void TpmrPreview::SetZoom(Integer Value) {
    const TRect work = WorkRect();
    DoZoom(work.Left + work.Width() / 2, work.Top + work.Height() / 2, Value);
}

// Takes the smaller of the two fitting percentages, so that the whole page is visible.
void TpmrPreview::ZoomToFit() {
    if (FPager == nullptr) return;
    const TRect work = WorkRect();
    auto fit = [&](Integer Work, Integer Virtual) -> Integer {
        // With 600 virtual and 360 page DPI, a page of 5000 virtual pixels is 3000 page units; a
        // work width of 900 gives 900 * 600 * 100 / (5000 * 360) = 30 percent. An empty page gives
        // 0, which DoZoom raises to 1.
        const Int64 divisor = Int64(Virtual) * FPager->PageDPI();
        return divisor == 0 ? 0 : Integer(Int64(Work) * FPager->VirtualDPI() * 100 / divisor);
    };
    SetZoom(std::min(fit(work.Width(), FPager->VirtualWidth()), fit(work.Height(), FPager->VirtualHeight())));
}

void TpmrPreview::DoZoom(Integer X, Integer Y, Integer Value) {
    // Keeps FZoom at 1 or more, which the divisions by FZoom below rely on. Callers may pass
    // anything, such as 0 from halving a zoom of 1.
    const Integer zoom = std::clamp(Value, 1, MaxZoom);
    if (zoom == FZoom) return;
    // Read before FZoom changes, since the margin depends on whether the page fits at the old
    // zoom.
    const Integer margin = SafeMargin();
    // Scales the point's position in the virtual area: X 420 at origin 0, going from 25 to 50
    // percent, becomes 840. DoCenter then brings that position to the middle of the work area, as
    // far as the clamping allows, so the point does not stay under the mouse.
    Integer cx = MulDiv(X + FOriginX, zoom, FZoom);
    Integer cy = MulDiv(Y + FOriginY, zoom, FZoom);
    if (zoom > FZoom) {
        cx -= margin;
        cy -= margin;
    } else {
        cx += margin / 2;
        cy += margin / 2;
    }
    // The bars, the clamping and the page rectangle are all computed from FZoom, so it is set
    // before any of them is asked for.
    FZoom = zoom;
    UpdatePreviewScrollBars();
    // Needed here because SetOrigin in DoCenter returns without repainting when the origin happens
    // to stay the same.
    Invalidate();
    DoCenter(cx, cy);
    DoZoomChanged(zoom);
}

// --- origin and scroll bars -------------------------------------------------------------------

void TpmrPreview::DoCenter(Integer X, Integer Y) {
    // X and Y are positions in the virtual area, not in the control; the origin ends up half a
    // work area before them.
    const TRect work = WorkRect();
    static_cast<void>(SetOrigin(X - work.Width() / 2, Y - work.Height() / 2));
}

bool TpmrPreview::SetOrigin(Integer X, Integer Y) {
    const TRect work = WorkRect();
    // The limit is raised to at least 0, so an axis on which the page fits keeps its origin at 0.
    auto clampTo = [](Integer V, Integer Limit) { return std::min(V < 0 ? 0 : V, std::max(Limit, 0)); };
    const Integer x = clampTo(X, VirtualWidth() - work.Width());
    const Integer y = clampTo(Y, VirtualHeight() - work.Height());
    if (x == FOriginX && y == FOriginY) return false;
    // The painted content moves against the origin: going from 100 to 130 gives -30, a shift to
    // the left.
    const Integer dx = FOriginX - x;
    const Integer dy = FOriginY - y;
    FOriginX = x;
    FOriginY = y;
    UpdatePreviewScrollBars();
    // After a jump longer than the work area nothing painted can be reused, so everything is
    // repainted instead of shifted.
    if (std::abs(dy) <= work.Height() && std::abs(dx) <= work.Width())
        ScrollPainted(dx, dy);
    else
        Invalidate();
    return true;
}

// Moves what is painted by the scroll and repaints what it uncovers; the
// rulers stay, since they repaint whole.
void TpmrPreview::ScrollPainted(Integer DX, Integer DY) {
    QWidget* client = ClientWidget();
    if (client == nullptr || !client->isVisible()) {
        Invalidate();
        return;
    }
    const TRect work = WorkRect();
    // The scroll is confined to the work area; otherwise pieces of the rulers would be shifted
    // along with the page.
    client->scroll(DX, DY, QRect(work.Left, work.Top, work.Width(), work.Height()));
    // The rulers follow the page.
    if (DX != 0) client->update(QRect(0, 0, client->width(), RulerSize));
    if (DY != 0) client->update(QRect(0, 0, RulerSize, client->height()));
}

TScrollInfo TpmrPreview::BarInfo(TScrollBarKind Kind) const {
    // VirtualHeight and VirtualWidth are not const in the base class but only compute here, so the
    // cast changes nothing in the object.
    auto* self = const_cast<TpmrPreview*>(this);
    const TRect work = WorkRect();
    const bool vertical = Kind == sbVertical;
    const Integer v = vertical ? self->VirtualHeight() : self->VirtualWidth();
    const Integer w = vertical ? work.Height() : work.Width();
    const Integer origin = vertical ? FOriginY : FOriginX;
    TScrollInfo info;
    info.Min = 0;
    // For 65534 virtual pixels and a work size of 1000 the page is 32767 * 1000 / 65534 = 500, and
    // an origin of 2000 is shown as position 1000. Up to 32766 pixels all values are plain pixels.
    // The page is at least 1, even for an empty work area.
    info.Page = std::max(v > MaxBarPos - 1 ? MulDiv64(MaxBarPos, w, v) : w, 1);
    info.Max = v > MaxBarPos - 1 ? MaxBarPos : std::max(0, v - 1);
    info.Pos = v >= MaxBarPos ? MulDiv64(origin, MaxBarPos, v) : origin;
    return info;
}

Integer TpmrPreview::OriginOf(TScrollBarKind Kind, Integer Position) const {
    auto* self = const_cast<TpmrPreview*>(this);
    const Integer v = Kind == sbVertical ? self->VirtualHeight() : self->VirtualWidth();
    if (v < MaxBarPos) return Position;
    // The divisor leaves out the thumb's page, so in the 65534 pixel example position 32267 gives
    // 65534, which SetOrigin then clamps to the last valid origin, 64534.
    return MulDiv64(Position, v, MaxBarPos - BarInfo(Kind).Page);
}

bool TpmrPreview::CanSetBars() const {
    return FPager != nullptr && Widget() != nullptr && Widget()->isVisible();
}

void TpmrPreview::UpdatePreviewScrollBars() {
    // Calls made during an update or while hidden are dropped, not queued; SetUpdateState and
    // ShowingChanged call again when that ends.
    if (IsUpdating() || !CanSetBars()) return;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) SetScrollInfo(sbVertical, BarInfo(sbVertical), true);
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) SetScrollInfo(sbHorizontal, BarInfo(sbHorizontal), true);
}

void TpmrPreview::SetPreviewScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    ApplyScrollStyle();
}

void TpmrPreview::ApplyScrollStyle() {
    ShowScrollBar(sbVertical, FScrollBars == ssVertical || FScrollBars == ssBoth);
    ShowScrollBar(sbHorizontal, FScrollBars == ssHorizontal || FScrollBars == ssBoth);
}

void TpmrPreview::Scroll(TScrollBarKind Kind, TScrollCode Code, Integer Pos) {
    const bool vertical = Kind == sbVertical;
    const Integer origin = vertical ? FOriginY : FOriginX;
    // Goes through SetOrigin, so the cases below may compute values before the start or past the
    // end without checking.
    auto set = [&](Integer Value) { vertical ? SetOriginY(Value) : SetOriginX(Value); };
    switch (Code) {
    // A line is one bar position: one pixel for a short area, and 65534 / 32267 = 2 pixels for one
    // of 65534 with a work size of 1000.
    case scLineUp:
        set(origin - OriginOf(Kind, 1));
        break;
    case scLineDown:
        set(origin + OriginOf(Kind, 1));
        break;
    case scPageUp:
        // Paging acts on the vertical bar only; the horizontal bar ignores both page codes.
        if (vertical) set(OriginOf(Kind, origin - BarInfo(Kind).Page));
        break;
    case scPageDown:
        if (vertical) set(OriginOf(Kind, origin + BarInfo(Kind).Page));
        break;
    case scPosition:
    // Tracking is handled like a final position, so the page follows the thumb while it is
    // dragged.
    case scTrack:
        set(OriginOf(Kind, Pos));
        break;
    default:
        break;
    }
    if (!Focused()) SetFocus();
}

bool TpmrPreview::DoMouseWheel(TShiftState /*Shift*/, Integer WheelDelta, Integer /*X*/, Integer /*Y*/) {
    // A usual wheel notch of 120 scrolls 30 pixels, and a positive delta goes towards the top. The
    // wheel moves the page vertically only, whatever keys are held.
    SetOriginY(FOriginY - WheelDelta / 4);
    return true;
}

void TpmrPreview::Resize() {
    TprmCustomScrollControl::Resize();
    // The bars' page size and range come from the work area, so they are out of date after each
    // resize.
    UpdatePreviewScrollBars();
}

void TpmrPreview::ShowingChanged(bool Showing) {
    TprmCustomScrollControl::ShowingChanged(Showing);
    // Bars are not set while the widget is hidden, so their state is brought up to date when it
    // appears.
    if (Showing) {
        ApplyScrollStyle();
        UpdatePreviewScrollBars();
    }
}

void TpmrPreview::SetUpdateState(bool Updating) {
    TprmCustomScrollControl::SetUpdateState(Updating);
    // Painting is switched off in the widget during an update; the bars and the repaint that were
    // held back follow when it ends.
    if (QWidget* widget = Widget()) widget->setUpdatesEnabled(!Updating);
    if (!Updating) {
        UpdatePreviewScrollBars();
        Invalidate();
    }
}

// --- mouse and keys ---------------------------------------------------------------------------

void TpmrPreview::SetDragCursor(bool Hand) {
    if (QWidget* client = ClientWidget()) {
        if (Hand)
            client->setCursor(Qt::PointingHandCursor);
        else
            client->unsetCursor();
    }
}

void TpmrPreview::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    if (TCustomControlHelper(*this).DesigningState()) return;
    // A drag can start only if the control has the focus once the base class has handled the
    // press; otherwise the moves that follow are ignored.
    FPressed = Button == mbLeft && Focused();
    FPressPoint = {X, Y};
    FMoving = false;
}

void TpmrPreview::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
    if (!FPressed) return;
    // Small movements stay a click, so a slightly shaky press still zooms. Once the threshold is
    // passed, FMoving holds until the button is released, even if the mouse returns to where it
    // started.
    if (!FMoving && (std::abs(X - FPressPoint.X) > tkDrag::DragThreshold || std::abs(Y - FPressPoint.Y) > tkDrag::DragThreshold)) {
        FMoving = true;
        SetDragCursor(true);
    }
    if (!FMoving) return;
    static_cast<void>(SetOrigin(FOriginX + FPressPoint.X - X, FOriginY + FPressPoint.Y - Y));
    // The next move is measured from here. Pressing at 100 and moving to 90 and then 85 adds 10
    // and then 5 to the origin; with the first point kept, the second step would add 15.
    FPressPoint = {X, Y};
}

void TpmrPreview::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseUp(Button, Shift, X, Y);
    // Kept before FMoving is cleared, since the end of a drag must not count as a click and zoom.
    const bool dragged = FMoving;
    SetDragCursor(false);
    FMoving = false;
    FPressed = false;
    const bool plainClick = !dragged && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    // A scrolled page reaches under the rulers, so being inside PreviewRect is not enough and
    // ruler clicks are ruled out separately.
    if (plainClick && Focused() && Contains(PreviewRect(), X, Y) && !OnRuler(X, Y)) {
        // Left doubles and right halves, in whole percents: 25 becomes 50 or 12. DoZoom limits the
        // result at both ends.
        if (Button == mbLeft)
            DoZoom(X, Y, FZoom * 2);
        else if (Button == mbRight)
            DoZoom(X, Y, FZoom / 2);
    }
    // Comes after the focus test, so this call cannot make the same click zoom.
    SetFocus();
}

void TpmrPreview::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomScrollControl::KeyDown(Key, Shift);
    if (Key == VkAdd) {
        const TRect page = PreviewRect();
        // Plus zooms about the middle of the page, minus about the middle of the work area. The
        // step is 10 percentage points, so minus at a zoom of 10 or less ends at 1.
        DoZoom(page.Left + page.Width() / 2, page.Top + page.Height() / 2, FZoom + 10);
    } else if (Key == VkSubtract) {
        const TRect work = WorkRect();
        DoZoom(work.Left + work.Width() / 2, work.Top + work.Height() / 2, FZoom - 10);
    }
}

void TpmrPreview::KeyUp(Word& Key, TShiftState Shift) {
    TprmCustomScrollControl::KeyUp(Key, Shift);
    SetDragCursor(false);
}

// --- painting ---------------------------------------------------------------------------------

void TpmrPreview::Paint() {
    TCanvas& canvas = *Canvas();
    // Also guards DrawRulers, which uses FPager without testing it. With no pages there are no
    // rulers either, only the control's own colour.
    if (FPager == nullptr || FPager->Count() == 0) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(ClientRect());
        return;
    }
    const TRect page = PreviewRect();
    const TRect work = WorkRect();
    // Comes first because it takes the ruler strips out of the clip region; the page edge below is
    // drawn for the whole page rectangle and would otherwise run across them.
    DrawRulers(canvas, page);

    // One pixel larger than the page on each side, but never outside the work area.
    const TRect paper = Intersection(Inflated(page, 1), work);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(paper);
    try {
        const TRect shown = Intersection(page, work);
        // A pager that cleared its pages without telling leaves no page to play.
        if (FCurrentPage != nullptr && FPager->Pages().IndexOf(FCurrentPage) < 0) FCurrentPage = nullptr;
        if (FCurrentPage != nullptr && shown.Width() > 0 && shown.Height() > 0) {
            // Only the visible part is rendered, so the image is no larger than the work area,
            // however large the zoomed page is.
            QImage image(shown.Width(), shown.Height(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // The target is the whole page, shifted to the image's corner: with the page at -500
            // and the visible part starting at 20, it begins at -520 and the image cuts off the
            // rest.
            FCurrentPage->Play(painter,
                               QRectF(page.Left - shown.Left, page.Top - shown.Top, page.Width(), page.Height()));
            // Ends painting before the image is read by Draw.
            painter.end();
            canvas.Draw(shown.Left, shown.Top, image);
        }
        prmGraphics::DrawFlatEdge(canvas, page, PageEdge, false);
    } catch (const std::exception&) {
        // A page that cannot be played leaves a blank sheet.
    }

    // The finished sheet is cut out of the clip region, so the fill below whitens only the rest of
    // the work area and does not paint over the page.
    canvas.ExcludeClipRect(paper);
    canvas.IntersectClipRect(work);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(work);
}

void TpmrPreview::DrawRulers(TCanvas& Canvas, const TRect& Page) {
    const TRect client = ClientRect();
    Canvas.Font().SetSize(8);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetColor(clBlack);
    const TRect corner{0, 0, RulerSize, RulerSize};
    Canvas.Brush().SetColor(clBtnFace);
    Canvas.FillRect(corner);
    // The rulers are drawn at the page's full length and may reach into the corner once the page
    // is scrolled; the exclusion keeps it blank.
    Canvas.ExcludeClipRect(corner);
    Canvas.Brush().SetColor(clWhite);

    // Fills a stretch of ruler beyond the page, with a line along the side facing the work area.
    // Stretches come out empty or negative when the page covers them and are skipped.
    auto blank = [&](const TRect& R, bool Horizontal) {
        if (R.Width() <= 0 || R.Height() <= 0) return;
        Canvas.Brush().SetColor(clWhite);
        Canvas.FillRect(R);
        Canvas.Pen().SetColor(clBlack);
        if (Horizontal) {
            Canvas.MoveTo(R.Left, R.Bottom - 1);
            Canvas.LineTo(R.Right, R.Bottom - 1);
        } else {
            Canvas.MoveTo(R.Right - 1, R.Top);
            Canvas.LineTo(R.Right - 1, R.Bottom);
        }
    };
    const TPrintInfo& print = FPager->PrintInfo;
    TRulerInfo info;
    info.Zoom = FZoom;
    info.DPI = FPager->PageDPI();

    const TRect upper{RulerSize, 0, client.Right, RulerSize};
    // The stretch before the page ends at the page or at the control's edge, whichever comes
    // first; the one after it starts no earlier than the ruler itself.
    blank({upper.Left, 0, std::min(Page.Left, upper.Right), RulerSize}, true);
    blank({std::max(Page.Right, upper.Left), 0, upper.Right, RulerSize}, true);
    info.Step = RulerStep(Page.Width(), PaperTenthsMm(print, true));
    // MarginX carries the margin at the start of the ruler and MarginY the one at its end: left
    // and right here, top and bottom for the vertical ruler. They are passed as stored in
    // PrintInfo, not converted to page units.
    info.MarginX = print.MarginLeft;
    info.MarginY = print.MarginRight;
    pmrUtils::DrawHRuler(Canvas, {Page.Left, 0, Page.Right, RulerSize}, info);
    Canvas.ExcludeClipRect(upper);

    const TRect side{0, RulerSize, RulerSize, client.Bottom};
    blank({0, side.Top, RulerSize, std::min(Page.Top, side.Bottom)}, false);
    blank({0, std::max(Page.Bottom, side.Top), RulerSize, side.Bottom}, false);
    info.Step = RulerStep(Page.Height(), PaperTenthsMm(print, false));
    info.MarginX = print.MarginTop;
    info.MarginY = print.MarginBottom;
    pmrUtils::DrawVRuler(Canvas, {0, Page.Top, RulerSize, Page.Bottom}, info);
    // Together with the corner and the upper strip this leaves only the work area open to the rest
    // of Paint.
    Canvas.ExcludeClipRect(side);
}

void TpmrPreview::DrawMargins(TCanvas& Canvas) {
    if (FPager == nullptr) return;
    const TRect page = PreviewRect();
    // The pager gives margins in page units, and the zoom percentage turns them into pixels as it
    // does for the page size.
    const Integer left = MulDiv(FPager->MarginLeft(), FZoom, 100);
    const Integer top = MulDiv(FPager->MarginTop(), FZoom, 100);
    const Integer right = MulDiv(FPager->MarginRight(), FZoom, 100);
    const Integer bottom = MulDiv(FPager->MarginBottom(), FZoom, 100);
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetColor(clGray);
    const TRect client = ClientRect();
    // Each line starts at the control's edge, not the page's, so it crosses the ruler, and it ends
    // at the far side of the page.
    Canvas.MoveTo(page.Left + left, client.Top);
    Canvas.LineTo(page.Left + left, page.Bottom);
    Canvas.MoveTo(page.Right - right, client.Top);
    Canvas.LineTo(page.Right - right, page.Bottom);
    Canvas.MoveTo(client.Left, page.Top + top);
    Canvas.LineTo(page.Right, page.Top + top);
    Canvas.MoveTo(client.Left, page.Bottom - bottom);
    Canvas.LineTo(page.Right, page.Bottom - bottom);
    Canvas.Pen().SetStyle(psSolid);
}

void TpmrPreview::DrawShadow(TCanvas& Canvas) {
    const TRect page = PreviewRect();
    // Each band leaves the clip region once painted, so a background fill made later on the same
    // canvas does not cover it.
    auto band = [&](const TRect& R, TColor Color) {
        Canvas.Brush().SetColor(Color);
        Canvas.FillRect(R);
        Canvas.ExcludeClipRect(R);
    };
    // The dark bands lie 2 pixels beyond the page and the light ones 2 pixels beyond those, each
    // pair starting further along the edge, which gives the stepped look of a shadow.
    band({page.Right, page.Top + 2, page.Right + 2, page.Bottom + 2}, ShadowDark);
    band({page.Left + 2, page.Bottom, page.Right, page.Bottom + 2}, ShadowDark);
    band({page.Right + 2, page.Top + 4, page.Right + 4, page.Bottom + 4}, ShadowLight);
    band({page.Left + 4, page.Bottom + 2, page.Right + 2, page.Bottom + 4}, ShadowLight);
}

// --- a preview with its own pager -------------------------------------------------------------

TpmrPagerPreview::TpmrPagerPreview() : FPreviewPager(std::make_unique<TpmrPager>()) {
    // In the designer the pager exists but is not attached, so Pager() is null there while
    // PreviewPager() is valid.
    if (!TCustomControlHelper(*this).DesigningState()) SetPager(FPreviewPager.get());
}

TpmrPagerPreview::~TpmrPagerPreview() {
    // FPreviewPager is destroyed before the base destructor runs, so the preview must let go of it
    // here; the base would otherwise clear handlers on a freed pager.
    SetPager(nullptr);
}
