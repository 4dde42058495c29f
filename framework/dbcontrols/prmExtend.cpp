// The side column's containers, links and labels, and the form with side
// links, of unit prmExtend.

#include "framework/dbcontrols/prmExtend.h"

#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkImgList.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkMenus.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace {

// Builds and runs a column of clickable links and headings beside a form's content. RebuildLinks
// drives a rebuild: it suspends the container, frees the old links, runs the form's builder, and
// then lets the container lay out once. The Register functions the builder calls make a control,
// size it and hand it to the link owner, which keeps the object while the container is only its
// parent. TTBXStackPanel places children from its own entry list, and TTBXPageScroller shifts that
// layout by a scroll position. Links must be freed before their container.
constexpr TColor White = 0xFFFFFF;
// The room between a heading's text and the side column's edges, in pixels.
constexpr Integer HeadingSideMargin = 3;

// The colour a control shows behind itself: its parent's, else its own.
TColor BackgroundOf(const TControl& vControl) {
    // The parent's colour is taken so that a link or label blends into the panel it sits on; a
    // control without a parent falls back to its own.
    const TControl* from = vControl.Parent() ? static_cast<const TControl*>(vControl.Parent()) : &vControl;
    return tkGraphics::ColorToRGB(from->Color());
}

// The mouse entering and leaving a link.
class THoverWatcher : public QObject {
public:
    // Holds a plain pointer to the link; the link owns its watcher and takes it off the widget in
    // its destructor, so the pointer never outlives the link.
    explicit THoverWatcher(TToolLink* vLink) : FLink(vLink) {}

protected:
    bool eventFilter(QObject* /*Watched*/, QEvent* Event) override {
        if (Event->type() == QEvent::Enter)
            FLink->DoMouseEnter();
        else if (Event->type() == QEvent::Leave)
            FLink->DoMouseLeave();
        // False passes the event on, so the widget still handles Enter and Leave itself.
        return false;
    }

private:
    TToolLink* FLink;
};

// The height of one line of text in the control's font.
Integer LineHeight(TControl& vControl) {
    return QFontMetrics(vControl.Font().ToQFont()).height();
}

} // namespace

// ============================================================================
// TTBXStackPanel
// ============================================================================

TTBXStackPanel::TTBXStackPanel() {
    SetTabStop(false);
}

TTBXStackPanel::~TTBXStackPanel() {
    // The controls go before the panel's own widget takes theirs with it.
    FreeControls();
}

// Adds a control, or changes dock and margins of one already listed. A listed control keeps its
// place in FEntries, and so its place in the stacking order.
void TTBXStackPanel::AddControl(TControl* vControl, TAlign vDock, const TTBXMargins& vMargins) {
    if (TEntry* entry = Find(vControl)) {
        entry->Dock = vDock;
        entry->Margins = vMargins;
    } else {
        FEntries.push_back({vControl, vDock, vMargins});
    }
    // The panel computes the bounds itself in Layout; with another alignment the toolkit would
    // move the control as well.
    vControl->SetAlign(alNone);
    // The parent has to be set before Layout runs: Layout prunes every entry whose control is not
    // a child of this panel and would drop the new one at once.
    if (vControl->Parent() != this) vControl->SetParent(this);
    Layout();
}

// Compares pointers only, against the panel's current children. Find, Layout and FreeControls call
// it first, because after it each entry's control may be dereferenced.
void TTBXStackPanel::Prune() {
    // A control freed elsewhere has left the panel's controls: its entry goes
    // without the control being touched.
    std::erase_if(FEntries, [this](const TEntry& e) {
        for (int i = 0; i < ControlCount(); ++i)
            if (Controls(i) == e.Control) return false;
        return true;
    });
}

// Empties the panel. Controls held in FOwned are destroyed by clearing that list; the others
// belong to someone else and only lose their parent.
void TTBXStackPanel::FreeControls() {
    Prune();
    // Holds back Layout while controls leave one by one; EndUpdate runs it once on the empty list.
    BeginUpdate();
    // Walks a copy, so that a change to FEntries caused by a control losing its parent cannot
    // invalidate the loop.
    for (const TEntry& entry : std::vector<TEntry>(FEntries))
        if (std::none_of(FOwned.begin(), FOwned.end(), [&](const auto& owned) { return owned.get() == entry.Control; }))
            entry.Control->SetParent(nullptr);
    FEntries.clear();
    FOwned.clear();
    EndUpdate();
}

// The returned pointer goes into FEntries and is good only until the list next changes, which
// includes the pruning done by another Find.
TTBXStackPanel::TEntry* TTBXStackPanel::Find(const TControl* vControl) {
    Prune();
    auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& e) { return e.Control == vControl; });
    return it == FEntries.end() ? nullptr : &*it;
}

const TTBXStackPanel::TEntry* TTBXStackPanel::Find(const TControl* vControl) const {
    // The const form still prunes stale entries; that changes the bookkeeping but not which live
    // controls the panel shows.
    return const_cast<TTBXStackPanel*>(this)->Find(vControl);
}

// A control that is not in the panel gives alNone, and Margins gives default margins for it.
TAlign TTBXStackPanel::Dock(const TControl* vControl) const {
    const TEntry* entry = Find(vControl);
    return entry ? entry->Dock : alNone;
}

TTBXMargins TTBXStackPanel::Margins(const TControl* vControl) const {
    const TEntry* entry = Find(vControl);
    return entry ? entry->Margins : TTBXMargins{};
}

// For a control that is not listed nothing is stored; the panel is merely laid out again.
void TTBXStackPanel::SetMargins(TControl* vControl, const TTBXMargins& vMargins) {
    if (TEntry* entry = Find(vControl)) entry->Margins = vMargins;
    Layout();
}

void TTBXStackPanel::SetAutoSize(bool Value) {
    FAutoSize = Value;
    Layout();
}

void TTBXStackPanel::SetParentColor(bool Value) {
    FParentColor = Value;
    Invalidate();
}

// Calls nest: only the outermost BeginUpdate turns painting off and only the matching EndUpdate
// turns it on. While the count is above zero Layout returns at once, so adding twenty links costs
// one layout instead of twenty.
void TTBXStackPanel::BeginUpdate() {
    if (FUpdateCount++ == 0)
        if (QWidget* w = Widget()) w->setUpdatesEnabled(false);
}

void TTBXStackPanel::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored, which keeps the count from going below zero
    // and blocking later layouts.
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
    if (QWidget* w = Widget()) w->setUpdatesEnabled(true);
    Layout();
}

// Places every visible entry by cutting strips off a shrinking rectangle, then records the used
// extent and, under auto size, fits the panel to it. It does nothing during an update, without a
// widget, or when called from within itself.
void TTBXStackPanel::Layout() {
    if (FUpdateCount > 0 || FLayingOut || !Widget()) return;
    // Setting bounds further down can bring a call back here through Resize; the flag turns that
    // call away.
    FLayingOut = true;
    Prune();
    const TRect client = ClientRect();
    const Integer offset = ContentOffset();
    // Only the top edge moves with the scroll offset. At offset 30 the area starts at -30, so the
    // first top-docked controls lie above the visible part.
    TRect area{client.Left, client.Top - offset, client.Right, client.Bottom};
    Integer extent = 0;
    // The kinds are served in this fixed order whatever the order of adding, and within a kind in
    // list order. Client entries therefore come last and get what the four edges left over.
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (const TEntry& e : FEntries) {
            // A hidden control takes no room and does not count towards the extent.
            if (e.Dock != kind || !e.Control->Visible()) continue;
            const TTBXMargins& m = e.Margins;
            TControl& c = *e.Control;
            switch (kind) {
            case alTop:
                c.SetBounds(area.Left + m.Left, area.Top + m.Top, area.Width() - m.Left - m.Right, c.Height());
                // Two controls 20 high with margins 2 above and 3 below, starting at 0: the first
                // sits at 2 and moves the area to 25, the second sits at 27 and moves it to 50,
                // which is also the extent.
                area.Top += m.Top + c.Height() + m.Bottom;
                extent += m.Top + c.Height() + m.Bottom;
                break;
            case alBottom:
                // The strip is cut off before placing, so the first bottom entry ends up lowest
                // and later ones stack upwards.
                area.Bottom -= m.Top + c.Height() + m.Bottom;
                c.SetBounds(area.Left + m.Left, area.Bottom + m.Top, area.Width() - m.Left - m.Right, c.Height());
                extent += m.Top + c.Height() + m.Bottom;
                break;
            case alLeft:
                c.SetBounds(area.Left + m.Left, area.Top + m.Top, c.Width(), area.Height() - m.Top - m.Bottom);
                area.Left += m.Left + c.Width() + m.Right;
                extent += m.Left + c.Width() + m.Right;
                break;
            case alRight:
                area.Right -= m.Left + c.Width() + m.Right;
                c.SetBounds(area.Right + m.Left, area.Top + m.Top, c.Width(), area.Height() - m.Top - m.Bottom);
                extent += m.Left + c.Width() + m.Right;
                break;
            default:
                // Client entries do not shrink the area, so several of them would share the same
                // rectangle. The size is held at zero when the edges have used up all the room.
                c.SetBounds(area.Left + m.Left, area.Top + m.Top, std::max(0, area.Width() - m.Left - m.Right),
                            std::max(0, area.Height() - m.Top - m.Bottom));
                break;
            }
        }
    }
    FContentExtent = extent;
    if (FAutoSize) {
        // The extent covers the client area only; the insets are added to get the outer size. An
        // extent of 50 with insets of 1 above and below gives a height of 52.
        const TRect insets = NCInsets();
        // One entry docked left or right, even a hidden one, makes the panel fit its width;
        // otherwise it fits its height. The other dimension is left as it is.
        const bool across = std::any_of(FEntries.begin(), FEntries.end(),
                                        [](const TEntry& e) { return e.Dock == alLeft || e.Dock == alRight; });
        if (across && Width() != extent + insets.Left + insets.Right)
            SetBounds(Left(), Top(), extent + insets.Left + insets.Right, Height());
        else if (!across && Height() != extent + insets.Top + insets.Bottom)
            SetBounds(Left(), Top(), Width(), extent + insets.Top + insets.Bottom);
    }
    // Cleared before LayoutDone, because the page scroller may have to lay out again from there.
    FLayingOut = false;
    LayoutDone();
}

void TTBXStackPanel::Resize() {
    Layout();
}

void TTBXStackPanel::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas) return;
    canvas->Brush().SetColor(FParentColor ? BackgroundOf(*this) : tkGraphics::ColorToRGB(Color()));
    canvas->FillRect(ClientRect());
}

// ============================================================================
// TTBXPageScroller
// ============================================================================

void TTBXPageScroller::SetRange(Integer Value) {
    // The position is set again after the range, so that a shorter range pulls it back inside.
    FRange = std::max(0, Value);
    SetPosition(FPosition);
}

void TTBXPageScroller::SetAutoRange(bool Value) {
    FAutoRange = Value;
    // Switching it off keeps the last measured range.
    if (Value) Layout();
}

// Keeps the position between 0 and the part of the range that does not fit. With a range of 500
// and a client height of 200 the largest position is 300; if everything fits it is 0.
void TTBXPageScroller::SetPosition(Integer Value) {
    const Integer most = std::max(0, FRange - ClientHeight());
    const Integer position = std::clamp(Value, 0, most);
    // Besides saving work, this ends the chain from Layout through LayoutDone back to here.
    if (position == FPosition) return;
    FPosition = position;
    Layout();
}

bool TTBXPageScroller::DoMouseWheel(TShiftState /*Shift*/, Integer WheelDelta, Integer /*X*/, Integer /*Y*/) {
    // False reports the wheel as not handled when there is nothing to scroll.
    if (FRange <= ClientHeight()) return false;
    ScrollBy(-WheelDelta / 120 * LineHeight(*this) * 3);
    return true;
}

// Takes the measured extent as the new range. If the content shrinks from 500 to 350 in a client
// height of 200, a position of 300 becomes 150 and one more layout follows; that one finds range
// and extent equal and stops here.
void TTBXPageScroller::LayoutDone() {
    if (!FAutoRange || FRange == ContentExtent()) return;
    FRange = ContentExtent();
    SetPosition(FPosition);
}

// ============================================================================
// TToolLink
// ============================================================================

TToolLink::TToolLink() : FHoverWatcher(std::make_unique<THoverWatcher>(this)) {
    if (QWidget* w = Widget()) {
        w->installEventFilter(FHoverWatcher.get());
        // The link can be focused by Tab as well as by a click, which KeyDown needs to receive
        // Enter and Space.
        w->setFocusPolicy(Qt::StrongFocus);
    }
}

TToolLink::~TToolLink() {
    // The watcher is a member and is destroyed before the base class lets go of the widget, so it
    // is taken off first.
    if (QWidget* w = Widget()) w->removeEventFilter(FHoverWatcher.get());
}

void TToolLink::SetCaption(const std::string& Value) {
    FCaption = Value;
    Invalidate();
}

void TToolLink::SetFontColor(TColor Value) {
    FFontColor = Value;
    Invalidate();
}

void TToolLink::SetTextMargins(const TTBXMargins& Value) {
    FTextMargins = Value;
    Invalidate();
}

void TToolLink::SetImage(TCustomImageList* vImages, Integer vIndex) {
    FImages = vImages;
    FImageIndex = vIndex;
    Invalidate();
}

// Sets the height only; the width comes from the container. The taller of text line and image
// counts: a 13-pixel line, a 16-pixel image and margins of 4 give 24. Call it after font, image
// and margins are set, as none of those setters resizes the link.
void TToolLink::SizeToContent() {
    Integer height = LineHeight(*this);
    if (FImages && FImageIndex >= 0) height = std::max(height, FImages->Height());
    SetBounds(Left(), Top(), Width(), height + FTextMargins.Top + FTextMargins.Bottom);
}

// Mouse and keyboard both end here. The focus moves before the handler runs, so the handler
// already finds this link focused.
void TToolLink::Click() {
    if (!Enabled()) return;
    SetFocus();
    if (OnClick) OnClick(this);
}

void TToolLink::DoMouseEnter() {
    FMouseInside = true;
    Invalidate();
}

void TToolLink::DoMouseLeave() {
    FMouseInside = false;
    Invalidate();
}

void TToolLink::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas) return;
    const TRect r = ClientRect();
    // A disabled link is never drawn hot, so its grey text does not land on the inverted
    // background.
    const bool hot = FMouseInside && Enabled();
    canvas->Brush().SetColor(hot ? tkGraphics::ColorToRGB(FFontColor) : BackgroundOf(*this));
    canvas->FillRect(r);
    const bool rtl = UseRightToLeftAlignment();
    TRect text{r.Left + FTextMargins.Left, r.Top + FTextMargins.Top, r.Right - FTextMargins.Right,
               r.Bottom - FTextMargins.Bottom};
    if (FImages && FImageIndex >= 0) {
        const Integer y = text.Top + (text.Height() - FImages->Height()) / 2;
        if (rtl) {
            FImages->Draw(*canvas, text.Right - FImages->Width(), y, FImageIndex, Enabled());
            // The room for the text shrinks by the image and a gap of 4 pixels, on the right when
            // reading right to left and on the left otherwise.
            text.Right -= FImages->Width() + 4;
        } else {
            FImages->Draw(*canvas, text.Left, y, FImageIndex, Enabled());
            text.Left += FImages->Width() + 4;
        }
    }
    canvas->Font().Assign(Font());
    // The colour is set after Assign, which would overwrite it with the control font's own. A hot
    // link swaps colours: its font colour fills the background and the text turns white.
    canvas->Font().SetColor(!Enabled() ? clGrayText : hot ? White : FFontColor);
    canvas->Brush().SetStyle(bsClear);
    const std::string caption = prmTextUtils::CaptionText(FCaption);
    const Integer width = canvas->TextWidth(caption);
    const Integer x = rtl ? text.Right - width : text.Left;
    const Integer y = text.Top + (text.Height() - canvas->TextHeight(caption)) / 2;
    // Cuts a caption that is too wide at the text rectangle, so that it runs neither over the
    // image nor into the margins. The clip is lifted before the focus frame, which follows the
    // whole client area.
    canvas->SetClipRect(text);
    canvas->TextOut(std::max(text.Left, x), y, caption);
    canvas->ResetClip();
    if (Focused()) canvas->DrawFocusRect(r);
}

void TToolLink::MouseDown(TMouseButton Button, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {
    FPressed = Button == mbLeft;
}

void TToolLink::MouseUp(TMouseButton Button, TShiftState /*Shift*/, Integer X, Integer Y) {
    // The press is remembered locally and cleared before Click, so a handler that opens a dialog
    // leaves no press pending on the link.
    const bool pressed = FPressed;
    FPressed = false;
    // A click needs press and release of the left button on the link; dragging off it before
    // releasing cancels.
    if (pressed && Button == mbLeft && X >= 0 && Y >= 0 && X < Width() && Y < Height()) Click();
}

void TToolLink::KeyDown(Word& Key, TShiftState Shift) {
    // Only without modifiers, so that combinations such as Ctrl+Enter stay free for others.
    if ((Key == tkKeys::VkReturn || Key == tkKeys::VkSpace) && Shift.Empty()) {
        // The key is marked as used before the handler runs.
        Key = 0;
        Click();
    }
}

// ============================================================================
// TTBXLabel
// ============================================================================

TTBXLabel::TTBXLabel() {
    SetTabStop(false);
    TFontStyles style = Font().Style();
    // The control's own font is made bold, so LineHeight measures the label in the style it is
    // painted in.
    style.Include(fsBold);
    Font().SetStyle(style);
}

void TTBXLabel::SetCaption(const std::string& Value) {
    FCaption = Value;
    Invalidate();
}

void TTBXLabel::SetFontColor(TColor Value) {
    FFontColor = Value;
    Invalidate();
}

void TTBXLabel::SetUnderline(bool vUnderline, TColor vColor) {
    FUnderline = vUnderline;
    FUnderlineColor = vColor;
    Invalidate();
}

void TTBXLabel::SetTextMargins(const TTBXMargins& Value) {
    FTextMargins = Value;
    Invalidate();
}

// As with a link, only the height is set; later changes of font or margins need another call.
void TTBXLabel::SizeToContent() {
    SetBounds(Left(), Top(), Width(), LineHeight(*this) + FTextMargins.Top + FTextMargins.Bottom);
}

void TTBXLabel::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas) return;
    const TRect r = ClientRect();
    canvas->Brush().SetColor(BackgroundOf(*this));
    canvas->FillRect(r);
    canvas->Font().Assign(Font());
    canvas->Font().SetColor(FFontColor);
    canvas->Brush().SetStyle(bsClear);
    const bool rtl = UseRightToLeftAlignment();
    const std::string caption = prmTextUtils::CaptionText(FCaption);
    const Integer width = canvas->TextWidth(caption);
    const Integer x = rtl ? r.Right - FTextMargins.Right - width : r.Left + FTextMargins.Left;
    const Integer y = r.Top + FTextMargins.Top;
    canvas->TextOut(x, y, caption);
    if (FUnderline && !FCaption.empty()) {
        // The line lies directly under the text, inside the bottom margin. With text 16 high and
        // margins of 5 the label is 26 high and the line runs at 21, so a bottom margin of 0 would
        // push it out of view.
        const Integer line = y + canvas->TextHeight(FCaption);
        canvas->Pen().SetColor(FUnderlineColor);
        canvas->MoveTo(r.Left + 1, line);
        canvas->LineTo(r.Right - 1, line);
    }
}

// ============================================================================
// TprmLinkOwner and the unit routines
// ============================================================================

TprmLinkOwner::~TprmLinkOwner() = default;

// Takes ownership first and then attaches the control to its container. Without a container it is
// kept but hidden, so the caller's pointer stays usable.
void TprmLinkOwner::PlaceLink(std::unique_ptr<TControl> vControl, TWinControl* vParent) {
    TControl* control = vControl.get();
    FLinks.push_back(std::move(vControl));
    if (vParent == nullptr) {
        control->SetVisible(false);
        return;
    }
    // The reading direction is copied from the container, since painting picks the side for text
    // and image by it.
    control->SetBiDiMode(vParent->BiDiMode());
    // A stack panel must get the control through AddControl, which makes its entry; with SetParent
    // alone its Layout would never place it.
    if (auto* stack = dynamic_cast<TTBXStackPanel*>(vParent)) {
        stack->AddControl(control, alTop);
    } else {
        control->SetParent(vParent);
        control->SetAlign(alTop);
    }
}

void TprmLinkOwner::FreeLinks(TWinControl* vParent) {
    if (vParent == nullptr) return;
    // Destroys the owned links first, while their parent still tells which container they belong
    // to; once parents are cleared below, they could no longer be found.
    std::erase_if(FLinks, [&](const std::unique_ptr<TControl>& link) { return link->Parent() == vParent; });
    // Controls of others leave the container too: it holds only new links.
    while (vParent->ControlCount() > 0)
        vParent->Controls(vParent->ControlCount() - 1)->SetParent(nullptr);
}

// The pointers stay owned by FLinks and end with the next FreeLinks on their container.
std::vector<TControl*> TprmLinkOwner::Links() const {
    std::vector<TControl*> result;
    for (const auto& link : FLinks)
        result.push_back(link.get());
    return result;
}

namespace prmExtend {

namespace {

// Makes, fills and sizes a link before handing it over, so the container's layout sees its final
// height. The returned pointer belongs to vForm.
TToolLink* MakeLink(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption, TLinkClick vOnClick,
                    bool vEnabled, const std::string& vImage, const std::string& vHint, TColor vColor) {
    auto owned = std::make_unique<TToolLink>();
    TToolLink* link = owned.get();
    // clNone stands for the default, a lightened hot-light system colour.
    link->SetFontColor(vColor != clNone ? vColor : prmGraphics::LightenColor(tkGraphics::ColorToRGB(clHotLight), 20));
    link->SetTextMargins({4, 4, 4, 4});
    link->OnClick = std::move(vOnClick);
    link->SetCaption(prmLangs::_(vCaption));
    // A hint of "-" asks for the caption itself, taken after translation; the caption must
    // therefore be set before this line.
    link->SetHint(vHint == "-" ? link->Caption() : vHint);
    link->SetEnabled(vEnabled);
    link->SetDoubleBuffered(false);
    if (!vImage.empty())
        if (TprmAppResources* res = prmEngines::AppRes()) link->SetImage(res->Icons16(), res->GetIconIndex(vImage));
    link->SizeToContent();
    // A caption above the limit, counted in UTF-16 units, replaces whatever hint was passed, so
    // that text cut off in a narrow column can still be read in full.
    if (Integer(rtl::Utf16Length(link->Caption())) > LongCaptionLength) link->SetHint(link->Caption());
    return vForm.AdoptLink(std::move(owned), vParent);
}

} // namespace

TToolLink* RegisterToolLink(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption,
                            TLinkClick vOnClick, Int64 vData, bool vEnabled, const std::string& vImage,
                            const std::string& vHint, TColor vColor) {
    TToolLink* link = MakeLink(vForm, vParent, vCaption, std::move(vOnClick), vEnabled, vImage, vHint, vColor);
    link->SetTag(vData);
    return link;
}

TToolLink* RegisterToolLink(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption,
                            TLinkClick vOnClick, TObject* vData, bool vEnabled, const std::string& vImage,
                            const std::string& vHint, TColor vColor) {
    TToolLink* link = MakeLink(vForm, vParent, vCaption, std::move(vOnClick), vEnabled, vImage, vHint, vColor);
    // The pointer is stored twice, as a number in the tag and as an object pointer, so handlers
    // can read either. The link does not own the object, which has to live as long as the link can
    // be clicked.
    link->SetTag(static_cast<Int64>(reinterpret_cast<std::intptr_t>(vData)));
    link->SetTagObject(vData);
    return link;
}

TTBXLabel* RegisterToolLabel(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption, TColor vColor) {
    auto owned = std::make_unique<TTBXLabel>();
    TTBXLabel* label = owned.get();
    label->SetFontColor(vColor != clNone ? vColor : LabelDefaultColor);
    // An empty caption gives a plain spacer of one text line without an underline.
    if (!vCaption.empty()) {
        label->SetUnderline(true, LabelUnderlineColor);
        label->SetCaption(prmLangs::_(vCaption));
    }
    // The text keeps clear of the column's edges: flush with them, the
    // first letter of a heading read right to left (the last one left to
    // right) stood at the window's very edge and read as cut off.
    label->SetTextMargins({HeadingSideMargin, 5, HeadingSideMargin, 5});
    label->SetDoubleBuffered(false);
    label->SizeToContent();
    return vForm.AdoptLink(std::move(owned), vParent);
}

TToolLink* RegisterPopupLink(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption,
                             TPopupMenu* vPopupMenu, Int64 vTag, bool vEnabled, const std::string& vImage,
                             const std::string& vHint, TColor vColor) {
    // The menu opens from an ordinary click, since PopupLinkClick is installed as the link's
    // handler; it finds the menu through the link, which is why the menu is attached next.
    TToolLink* link = RegisterToolLink(vForm, vParent, vCaption, PopupLinkClick, vTag, vEnabled, vImage, vHint, vColor);
    link->SetPopupMenu(vPopupMenu);
    if (vPopupMenu) vPopupMenu->SetPopupComponent(link);
    return link;
}

// The caller owns the returned panel although vPanel is its parent, and must free it before vPanel
// takes its child widgets along.
std::unique_ptr<TTBXAlignmentPanel> MakeAlignmentPanel(TWinControl* vPanel, TAlign vDock) {
    auto panel = std::make_unique<TTBXAlignmentPanel>();
    panel->SetName("FAlignmentPanel");
    panel->SetBiDiMode(vPanel->BiDiMode());
    panel->SetParent(vPanel);
    panel->SetTabOrder(0);
    panel->SetAutoSize(true);
    panel->SetParentColor(true);
    panel->SetAlign(vDock);
    return panel;
}

// Fills the room left by the other side controls and scrolls when the links need more; auto range
// replaces the starting range of 0 after the first layout.
std::unique_ptr<TTBXPageScroller> MakeLinksPage(TWinControl* vPanel, int vTabOrder) {
    auto page = std::make_unique<TTBXPageScroller>();
    page->SetName("LinksPage");
    page->SetBiDiMode(vPanel->BiDiMode());
    page->SetParent(vPanel);
    page->SetDoubleBuffered(false);
    page->SetRange(0);
    page->SetAutoRange(true);
    page->SetTabOrder(vTabOrder);
    page->SetAlign(alClient);
    return page;
}

// The link's lower corner on the reading side, in screen coordinates. A link 100 by 24 gives (0,
// 24) from left to right and (100, 24) from right to left before mapping.
TPoint PopupPoint(const TToolLink& vLink) {
    const Integer x = vLink.UseRightToLeftAlignment() ? vLink.Width() : 0;
    QPoint p(x, vLink.Height());
    if (QWidget* w = vLink.Widget()) p = w->mapToGlobal(p);
    return {p.x(), p.y()};
}

void PopupLinkClick(TToolLink* vLink) {
    if (vLink == nullptr || vLink->PopupMenu() == nullptr) return;
    const TPoint p = PopupPoint(*vLink);
    vLink->PopupMenu()->Popup(p.X, p.Y);
}

// Replaces the contents of a container: vBuild must create its links in vParent. The order
// matters, as freeing after the build would remove the new links too.
void RebuildLinks(TprmLinkOwner& vForm, TWinControl* vParent, const void* vQueueOwner,
                  const std::function<void()>& vBuild) {
    if (vParent == nullptr) return;
    auto* stack = dynamic_cast<TTBXStackPanel*>(vParent);
    QWidget* widget = vParent->Widget();
    if (stack)
        stack->BeginUpdate();
    else if (widget)
        widget->setUpdatesEnabled(false);
    // Alignment, range and redrawing come back also when the build fails.
    prmDBCtrls::TScopeEnd resume([&] {
        if (stack)
            stack->EndUpdate();
        else if (widget)
            widget->setUpdatesEnabled(true);
        vParent->Realign();
        vParent->Repaint();
        // The queued repaint may run after the container is gone; the QPointer is null by then and
        // the call does nothing.
        QPointer<QWidget> later(widget);
        TThread::Queue(vQueueOwner, [later] {
            if (later) later->update();
        });
    });
    vForm.FreeLinks(vParent);
    vParent->Realign();
    vBuild();
}

} // namespace prmExtend

// ============================================================================
// TprmExForm
// ============================================================================

TprmExForm::TprmExForm() = default;

TprmExForm::~TprmExForm() {
    // Drops the repaints BuildLinks queued with this form as their owner before the form's parts
    // go.
    TThread::RemoveQueuedEvents(this);
    // Links and buttons go before their containers.
    FreeLinks(FLinksPage);
    FToolButtons.clear();
}

Integer TprmExForm::DoGetSidesControlsWidth() {
    // The column is 120 pixels wide for every style but scsNone, which leaves no room for it.
    return DoGetSideControlsStyle() != scsNone ? 120 : 0;
}

namespace {

// The settings the side column's framework buttons share.
void SetSideButton(TprmButton& vButton, const std::string& vCaption, TCustomImageList* vImages,
                   const std::string& vIcon) {
    vButton.SetCaption(vCaption);
    vButton.SetHotColor(clHighlight);
    vButton.SetImages(vImages);
    // Without application resources the button keeps its image index unchanged.
    if (TprmAppResources* res = prmEngines::AppRes()) vButton.SetImageIndex(res->GetIconIndex(vIcon));
}

TCustomImageList* AppIcons() {
    TprmAppResources* res = prmEngines::AppRes();
    return res ? res->Icons() : nullptr;
}

} // namespace

void TprmExForm::DoCreateSidesControls(TprmPanel* vPanel) {
    TprmForm::DoCreateSidesControls(vPanel);
    FAlignmentPanelOwned = prmExtend::MakeAlignmentPanel(vPanel, alTop);
    // The raw pointers are views of the owned objects and stay null until this method has run,
    // which the null check in FreeLinks allows for.
    FAlignmentPanel = FAlignmentPanelOwned.get();
    FLinksPageOwned = prmExtend::MakeLinksPage(vPanel, 1);
    FLinksPage = FLinksPageOwned.get();

    // The close button takes its icon "Close" from its name and closes the
    // form after its click.
    FCloseBtn = std::make_unique<TprmCloseBtn>();
    FCloseBtn->SetName("CloseBtn");
    FCloseBtn->SetCaption("Close");
    FCloseBtn->SetHotColor(clHighlight);
    FCloseBtn->Loaded();
    FCloseBtn->SetParent(vPanel);
    FCloseBtn->SetTabOrder(0);
    FCloseBtn->SetAlign(alBottom);
    // Makes Escape press the close button, as Cancel does in dialogs.
    FCloseBtn->SetCancel(true);

    // Only a modal form gets an OK button, so FOKBtn is null for the other styles. It ends the
    // dialog with mrOk and is the default button for Enter.
    if (DoGetSideControlsStyle() == scsModal) {
        FOKBtn = std::make_unique<TprmButton>();
        FOKBtn->SetName("OKBtn");
        SetSideButton(*FOKBtn, "OK", AppIcons(), "OK");
        FOKBtn->SetParent(vPanel);
        FOKBtn->SetAlign(alTop);
        FOKBtn->SetModalResult(mrOk);
        FOKBtn->SetDefault(true);
    }
}

TToolLink* TprmExForm::RegisterToolLink(const std::string& vCaption, TLinkClick vOnClick, Int64 vTag, bool vEnabled,
                                        const std::string& vImage, const std::string& vHint, TColor vColor) {
    return prmExtend::RegisterToolLink(*this, DoGetLinksParent(), vCaption, std::move(vOnClick), vTag, vEnabled, vImage,
                                       vHint, vColor);
}

TToolLink* TprmExForm::AddObjectLink(const std::string& vCaption, TLinkClick vOnClick, void* vData, bool vEnabled,
                                     const std::string& vImage, const std::string& vHint, TColor vColor) {
    // Goes through the numeric overload for the tag and then stores the pointer itself as well;
    // vData is not owned.
    TToolLink* link = RegisterToolLink(vCaption, std::move(vOnClick), static_cast<Int64>(std::intptr_t(vData)),
                                       vEnabled, vImage, vHint, vColor);
    link->SetTagObject(vData);
    return link;
}

TToolLink* TprmExForm::RegisterToolLink(const std::string& vCaption, TPopupMenu* vPopupMenu, Int64 vTag, bool vEnabled,
                                        const std::string& vImage, const std::string& vHint, TColor vColor) {
    return prmExtend::RegisterPopupLink(*this, DoGetLinksParent(), vCaption, vPopupMenu, vTag, vEnabled, vImage, vHint,
                                        vColor);
}

TTBXLabel* TprmExForm::RegisterToolLabel(const std::string& vCaption, TColor vFontColor, bool vCheck) {
    // Lets a caller write the condition for a heading inline; with vCheck false nothing is made
    // and the result is null.
    if (!vCheck) return nullptr;
    return prmExtend::RegisterToolLabel(*this, DoGetLinksParent(), vCaption, vFontColor);
}

// One name yields all three keys: "Print" gives the component name "_Print", the caption text
// "msgPrint" and the icon "Print". Without a side panel the button is still made and kept, but has
// no parent.
TprmButton* TprmExForm::RegisterToolButton(const std::string& vName, TNotifyProc vOnClick, bool vTop) {
    auto button = std::make_unique<TprmButton>();
    button->SetName("_" + vName);
    TprmAppResources* res = prmEngines::AppRes();
    SetSideButton(*button, prmLangs::_("msg" + vName), res ? res->Icons24() : nullptr, vName);
    button->OnClick = std::move(vOnClick);
    if (TprmPanel* panel = SideControlsPanel()) {
        button->SetParent(panel);
        button->SetAlign(vTop ? alTop : alBottom);
    }
    FToolButtons.push_back(std::move(button));
    // The vector holds owning pointers, so this address stays valid when later buttons make the
    // vector grow.
    return FToolButtons.back().get();
}

void TprmExForm::BuildLinks(TWinControl* vParent) {
    // The form is both link owner and queue owner; the destructor relies on the latter to cancel
    // pending repaints.
    prmExtend::RebuildLinks(*this, vParent, this, [this] { DoBuildLinks(); });
}
