// Tags and the tags control: tile flow, scroll buttons, selection and hover,
// painting.

#include "framework/grids/prmTags.h"

#include "framework/grids/prmGrids.h"

#include "framework/objects/prmTextUtils.h"

#include <algorithm>

namespace {

// DoPaint and DrawButton pick their outline from these. On a tile, hover is tested before
// selection, so a hovered selected tile takes EdgeOver.
constexpr TColor EdgeOver = tkGraphics::RGB(255, 69, 0);
constexpr TColor EdgeFocused = tkGraphics::RGB(37, 99, 235);
constexpr TColor EdgePlain = tkGraphics::RGB(203, 213, 225);
constexpr TColor IdColor = tkGraphics::RGB(163, 45, 45);

// Zero or negative width or height counts as empty. The geometry methods answer {} for "nothing
// there", and callers test for it with this.
bool IsEmptyRect(const TRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// A is taken by value, so whatever the helper does to it stays out of the caller's rectangle.
bool Meets(TRect A, const TRect& B) {
    return TprmRectHelper(A).Intersect(B);
}

bool Contains(TRect R, Integer X, Integer Y) {
    return TprmRectHelper(R).PointIn(X, Y);
}

// A rectangle narrower than twice D comes out inverted, which IsEmptyRect reports as empty. A
// 96-pixel tile inset by 2 is 92 pixels wide.
TRect Inset(const TRect& R, Integer D) {
    return {R.Left + D, R.Top + D, R.Right - D, R.Bottom - D};
}

} // namespace

// ---------------------------------------------------------------- TCustomTag

TCustomTagsControl* TCustomTag::Control() const {
    // Null until the tag is in a list that has a control, so each getter below carries a fallback
    // for a tag on its own.
    return FItems ? FItems->Control() : nullptr;
}

void TCustomTag::Invalidate() {
    if (TCustomTagsControl* control = Control()) control->DoInvalidate(control->TagRect(this));
}

// The tag's own colour comes first, then the control's, then a fixed one. ColorSelected also
// starts with FColor, so a tag with its own colour keeps the same fill when selected and shows the
// selection only by its edge.
TColor TCustomTag::ColorTag() const {
    if (FColor != clNone) return FColor;
    if (const TCustomTagsControl* control = Control()) return control->ColorTag();
    return tkGraphics::RGB(241, 245, 249);
}

TColor TCustomTag::ColorSelected() const {
    if (FColor != clNone) return FColor;
    if (const TCustomTagsControl* control = Control()) return control->ColorSelected();
    return tkGraphics::RGB(255, 69, 0);
}

// The control's info colour goes to tags without a colour of their own; a coloured tag, or one
// without a control, gets clInfoBk.
TColor TCustomTag::ColorInfo() const {
    const TCustomTagsControl* control = Control();
    return control && FColor == clNone ? control->ColorInfo() : clInfoBk;
}

TColor TCustomTag::ColorOuter() const {
    const TCustomTagsControl* control = Control();
    return control ? control->Color() : clWindow;
}

bool TCustomTag::IsOver() const {
    const TCustomTagsControl* control = Control();
    return control && control->OverItem() == this;
}

bool TCustomTag::IsSelected() const {
    const TCustomTagsControl* control = Control();
    return control && control->SelectedItem() == this;
}

// Tells about the control, not about this tag. DoPaint combines it with IsSelected to choose the
// focused edge.
bool TCustomTag::IsFocused() const {
    const TCustomTagsControl* control = Control();
    return control && control->Focused();
}

bool TCustomTag::ShowInfo() const {
    const TCustomTagsControl* control = Control();
    return control == nullptr || control->ShowTagInfo();
}

// Draws the tile 2 pixels inside Rect, then excludes that part, so the last fill reaches only the
// ring around it. For a 96-pixel tile that is a 92-pixel square and a 2-pixel margin. Excluding
// here also covers a DoPaint override that leaves the clip region alone.
void TCustomTag::Paint(TCanvas& Canvas, const TRect& Rect) {
    const TRect inner = Inset(Rect, 2);
    DoPaint(Canvas, inner);
    Canvas.ExcludeClipRect(inner);
    Canvas.Brush().SetColor(ColorOuter());
    Canvas.FillRect(Rect);
}

// Takes the drawn text out of the clip region, so later fills and texts can't cover it. The
// background under a text must therefore be filled before this call. clNone as Color keeps the
// current font colour.
void TCustomTag::DoPaintText(TCanvas& Canvas, const std::string& Text, const TRect& Rect, TTextFlags Flags,
                             TColor Color) {
    if (Text.empty()) return;
    TFont& font = Canvas.Font();
    const TColor old = font.Color();
    if (Color != clNone) font.SetColor(Color);
    const TCustomTagsControl* control = Control();
    // Flags is a copy, so the added reading order doesn't reach the caller.
    if (control && control->UseRightToLeftAlignment()) Flags.Include(txtRtlReading);
    TRect used;
    // A clear brush lets the background show between the letters. It is set back to solid because
    // the fills that follow depend on it.
    Canvas.Brush().SetStyle(bsClear);
    prmTextUtils::DrawString(Canvas, Text, Rect, Flags, &used);
    Canvas.Brush().SetStyle(bsSolid);
    if (!IsEmptyRect(used)) Canvas.ExcludeClipRect(used);
    font.SetColor(old);
}

// With clNone the code takes the colour of the control's font, which DrawTags assigns before each
// tag.
void TCustomTag::DoPaintTagCode(TCanvas& Canvas, const TRect& Rect) {
    DoPaintText(Canvas, FCode, Rect, {txtCenter, txtMiddle, txtSingleLine}, clNone);
}

// The id is drawn first and its area excluded, so a long name wraps behind it and can't overwrite
// the corner. The font style is put back because the canvas is shared with the painting that
// follows.
void TCustomTag::DoPaintTagInfo(TCanvas& Canvas, const TRect& Rect) {
    TFont& font = Canvas.Font();
    const TFontStyles styles = font.Style();
    TFontStyles bold = styles;
    bold.Include(fsBold);
    font.SetStyle(bold);
    const TRect area = Inset(Rect, 1);
    DoPaintText(Canvas, std::to_string(FID), area, {txtLeft, txtTop, txtSingleLine, txtClips}, IdColor);
    DoPaintText(Canvas, FName, area, {txtCenter, txtMiddle, txtWordBreak, txtClips}, FFontColor);
    font.SetStyle(styles);
}

// Splits the tile into a code strip at the bottom and a main part above. With Rect from 2 to 94
// and a text height of 16, the strip starts at 94 - 18 = 76 and the main part covers 2 to 76.
// Without the strip the main part takes all of Rect.
void TCustomTag::DoPaint(TCanvas& Canvas, const TRect& Rect) {
    const TColor edge = IsOver() ? EdgeOver : (IsSelected() && IsFocused() ? EdgeFocused : EdgePlain);
    TRect main = Rect;
    if (ShowInfo()) {
        // Measured on a fixed text instead of the code, so strips are equally high on all tiles in
        // one font, even for an empty code.
        const TRect strip{Rect.Left, Rect.Bottom - (Canvas.TextHeight("Ay") + 2), Rect.Right, Rect.Bottom};
        Canvas.Brush().SetColor(ColorInfo());
        Canvas.FillRect(strip);
        prmGraphics::DrawFlatEdge(Canvas, strip, edge, false);
        DoPaintTagCode(Canvas, strip);
        main.Bottom = strip.Top;
    }
    Canvas.Brush().SetColor(PaintColor());
    Canvas.FillRect(main);
    // Drawn around the whole tile after both fills, which would otherwise cover it.
    prmGraphics::DrawFlatEdge(Canvas, Rect, edge, false);
    DoPaintTagInfo(Canvas, main);
    Canvas.ExcludeClipRect(Rect);
}

// ---------------------------------------------------------------- TCustomTags

TCustomTag* TCustomTags::Find(Integer vID) const {
    for (TCustomTag* tag : *this)
        if (tag->ID() == vID) return tag;
    return nullptr;
}

TCustomTag* TCustomTags::Find(const std::string& vCode) const {
    for (TCustomTag* tag : *this)
        if (tag->Code() == vCode) return tag;
    return nullptr;
}

// The list owns its tags, so tag pointers taken before a reload must not be used after it.
void TCustomTags::Reload() {
    Clear();
    DoReload();
}

// Keeps the back pointers right: a tag added gets this list, and a tag in any other action loses
// it. The control is then told, so that its hover and selection pointers don't outlive the tag's
// place in the list.
void TCustomTags::Notify(TCustomTag* Item, TCollectionNotification Action) {
    TprmObjectList<TCustomTag>::Notify(Item, Action);
    Item->SetItems(Action == cnAdded ? this : nullptr);
    if (Action != cnAdded && FControl != nullptr) FControl->ForgetTag(Item);
}

// ---------------------------------------------------------------- TCustomTagsControl

TCustomTagsControl::TCustomTagsControl() {
    // The list is not made here but in Created, because a virtual call from a constructor would
    // not reach the hooks of a derived class.
    SetScrollBars(ssBoth);
    SetBounds(0, 0, 400, 120);
}

TCustomTagsControl::~TCustomTagsControl() {
    // Paint does nothing during an update, so no tile is drawn while the tags go. The pointers are
    // dropped first, and the list is emptied while FItems and the control's fields still exist for
    // ForgetTag.
    BeginUpdate();
    FOverItem = nullptr;
    FSelectedItem = nullptr;
    if (FItems) FItems->Clear();
    FItems.reset();
}

// The order matters. DoInitDefaults runs while FItems is still null, so an override may set
// properties but not touch the list. The list gets its control before the first load, so tags
// added by Reload can reach it.
void TCustomTagsControl::Created() {
    DoInitDefaults();
    FItems = DoCreateTags();
    FItems->SetControl(this);
    TprmCustomScrollControl::Created();
    Reload();
}

std::unique_ptr<TCustomTags> TCustomTagsControl::DoCreateTags() {
    return rtl::New<TCustomTags>();
}

// Does nothing before Created has made the list, nor in a designer, where DrawTags shows samples
// instead. Selection and hover are dropped without events, before the tags they point to are
// freed, and the scroll position returns to the first row.
void TCustomTagsControl::Reload() {
    if (TCustomControlHelper(*this).DesigningState() || !FItems) return;
    prmGrids::TUpdateScope<TprmCustomControl> update(*this);
    FSelectedItem = nullptr;
    FOverItem = nullptr;
    SetTopIndex(0);
    DoReload();
}

void TCustomTagsControl::DoReload() {
    FItems->Reload();
}

// ---- properties

void TCustomTagsControl::SetTagSize(Integer Value) {
    // Refusing zero and negative sizes keeps FTagSize a valid divisor for Rows, Cols and TagAt.
    if (Value <= 0 || Value == FTagSize) return;
    FTagSize = Value;
    UpdateScrollBars();
    DoInvalidate();
}

// The strip takes space from the tags area, so the row and column counts may change and the scroll
// bars are updated before the repaint.
void TCustomTagsControl::SetShowButtons(bool Value) {
    if (FShowButtons == Value) return;
    FShowButtons = Value;
    UpdateScrollBars();
    DoInvalidate();
}

void TCustomTagsControl::SetButtonsLocation(TTagsButtonsLocation Value) {
    if (FButtonsLocation == Value) return;
    FButtonsLocation = Value;
    UpdateScrollBars();
    DoInvalidate();
}

// Both buttons are repainted, since one loses the highlight and the other gains it. For tcbNone
// the rectangle is empty.
void TCustomTagsControl::SetOverButton(TTagsControlBtn Value) {
    if (FOverButton == Value) return;
    const TTagsControlBtn old = FOverButton;
    FOverButton = Value;
    DoInvalidate(ButtonRect(old));
    DoInvalidate(ButtonRect(Value));
}

void TCustomTagsControl::SetOverItem(TCustomTag* Value) {
    if (FOverItem == Value) return;
    TCustomTag* old = FOverItem;
    // Stored before the two repaints, so both tiles are painted by the new state. Value is null
    // when the mouse leaves the tags, and the hook and the event get that null too.
    FOverItem = Value;
    if (old) old->Invalidate();
    if (Value) Value->Invalidate();
    DoOverTag(Value);
    if (OnOverTag) OnOverTag(this, Value);
}

// Writes the fields directly: no event is raised and no tile repainted, because the tag is just
// leaving the list.
void TCustomTagsControl::ForgetTag(const TCustomTag* vTag) {
    if (FOverItem == vTag) FOverItem = nullptr;
    if (FSelectedItem == vTag) FSelectedItem = nullptr;
}

void TCustomTagsControl::SetSelectedItem(TCustomTag* Value) {
    // Null is refused unless FSelectNull is set, so a click on blank space normally keeps the
    // selection.
    if (FSelectedItem == Value || (Value == nullptr && !FSelectNull)) return;
    TCustomTag* old = FSelectedItem;
    FSelectedItem = Value;
    if (old) old->Invalidate();
    if (Value) {
        Value->Invalidate();
        // Scrolls just far enough to show the row. With 3 columns, 2 full rows and TopIndex 0, tag
        // 10 is in row 3, so TopIndex becomes 3 - 2 + 1 = 2 and rows 2 and 3 are shown. Value has
        // to be in FItems for the row to mean anything.
        const Integer row = Integer(FItems->IndexOf(Value)) / Cols();
        if (row < TopIndex())
            SetTopIndex(row);
        else if (row >= TopIndex() + Rows())
            SetTopIndex(row - Rows() + 1);
    }
    // The hook for derived classes runs before the event; both get null when the selection is
    // cleared.
    DoSelectTag(Value);
    if (OnSelectTag) OnSelectTag(this, Value);
}

// ---- selection

Int64 TCustomTagsControl::SelectedIndex() const {
    return FSelectedItem ? FItems->IndexOf(FSelectedItem) : -1;
}

// A position outside the list is ignored, which is what stops the Select methods at both ends.
// With 10 tags in 4 columns, down from 8 asks for 12 and up from 2 asks for -2; neither moves the
// selection.
void TCustomTagsControl::SelectAt(Int64 Index) {
    if (Index >= 0 && Index < FItems->Count()) SetSelectedItem(FItems->Items(Index));
}

void TCustomTagsControl::SelectFirst() {
    SelectAt(0);
}

// With nothing selected, this and the other stepping methods start at the first tag.
void TCustomTagsControl::SelectNext() {
    const Int64 at = SelectedIndex();
    SelectAt(at < 0 ? 0 : at + 1);
}

void TCustomTagsControl::SelectPrior() {
    const Int64 at = SelectedIndex();
    SelectAt(at < 0 ? 0 : at - 1);
}

void TCustomTagsControl::SelectUp() {
    const Int64 at = SelectedIndex();
    SelectAt(at < 0 ? 0 : at - Cols());
}

void TCustomTagsControl::SelectDown() {
    const Int64 at = SelectedIndex();
    SelectAt(at < 0 ? 0 : at + Cols());
}

TCustomTag* TCustomTagsControl::FindID(Integer vID) const {
    return FItems->Find(vID);
}

TCustomTag* TCustomTagsControl::FindName(const std::string& vName) const {
    for (TCustomTag* tag : *FItems)
        if (tag->Name() == vName) return tag;
    return nullptr;
}

TCustomTag* TCustomTagsControl::FindCode(const std::string& vCode) const {
    return FItems->Find(vCode);
}

// ---- geometry

TTagsButtonsLocation TCustomTagsControl::ButtonsSide() const {
    // Only the default side follows the reading direction; a side set explicitly is not mirrored.
    if (FButtonsLocation != tblDefault) return FButtonsLocation;
    return UseRightToLeftAlignment() ? tblLeft : tblRight;
}

// The strip runs along the whole edge, though the buttons fill only its first 64 pixels. Empty
// when the buttons are off.
TRect TCustomTagsControl::ButtonsRect() {
    if (!FShowButtons) return {};
    const TRect c = ClientRect();
    switch (ButtonsSide()) {
    case tblLeft:
        return {c.Left, c.Top, c.Left + ButtonSize, c.Bottom};
    case tblTop:
        return {c.Left, c.Top, c.Right, c.Top + ButtonSize};
    case tblBottom:
        return {c.Left, c.Bottom - ButtonSize, c.Right, c.Bottom};
    default:
        return {c.Right - ButtonSize, c.Top, c.Right, c.Bottom};
    }
}

// Up comes first and Down one ButtonSize further along the strip. In a client area of 400 by 120
// with the strip on the right, Up is {368, 0, 400, 32} and Down {368, 32, 400, 64}.
TRect TCustomTagsControl::ButtonRect(TTagsControlBtn vButton) {
    const TRect strip = ButtonsRect();
    if (vButton == tcbNone || IsEmptyRect(strip)) return {};
    const Integer step = vButton == tcbUp ? 0 : ButtonSize;
    const TTagsButtonsLocation side = ButtonsSide();
    if (side == tblTop || side == tblBottom)
        return {strip.Left + step, strip.Top, strip.Left + step + ButtonSize, strip.Top + ButtonSize};
    return {strip.Left, strip.Top + step, strip.Left + ButtonSize, strip.Top + step + ButtonSize};
}

// Takes off the same side that ButtonsRect occupies; the two switches must be kept in step, or
// tiles and buttons would overlap.
TRect TCustomTagsControl::TagsRect() {
    TRect r = ClientRect();
    if (!FShowButtons) return r;
    switch (ButtonsSide()) {
    case tblLeft:
        r.Left += ButtonSize;
        break;
    case tblTop:
        r.Top += ButtonSize;
        break;
    case tblBottom:
        r.Bottom -= ButtonSize;
        break;
    default:
        r.Right -= ButtonSize;
        break;
    }
    return r;
}

Integer TCustomTagsControl::Rows() {
    // Counts whole rows only: a height of 120 with 96-pixel tiles gives 1, though a cut-off second
    // row is still drawn. The limit of 0 covers a client area lower than the strip.
    return std::max(0, TagsRect().Height() / FTagSize);
}

Integer TCustomTagsControl::Cols() {
    // At least 1 even when the control is narrower than a tile, because GetVCount, TileRect and
    // SetSelectedItem divide by it.
    return std::max(1, TagsRect().Width() / FTagSize);
}

Integer TCustomTagsControl::GetVCompletedItems(Integer /*Height*/) {
    return Rows();
}

Integer TCustomTagsControl::GetVCount() {
    // The base control may ask before Created has made the list.
    if (!FItems) return 0;
    const Integer cols = Cols();
    // Rounds up so that a partly filled last row counts: 10 tags in 3 columns give (10 + 2) / 3 =
    // 4.
    return Integer((FItems->Count() + cols - 1) / cols);
}

// A null tag becomes position -1, for which TileRect answers an empty rectangle.
TRect TCustomTagsControl::TagRect(const TCustomTag* vTag) {
    return TileRect(vTag ? FItems->IndexOf(vTag) : -1);
}

// Places tiles relative to the top row. With 3 columns, 96-pixel tiles, TopIndex 1 and an area
// starting at 0, 0, index 7 is row 2, column 1, and gives {96, 96, 192, 192}. A tile in a row
// above TopIndex gets a rectangle above the area, not an empty one.
TRect TCustomTagsControl::TileRect(Int64 Index) {
    if (Index < 0) return {};
    const Int64 index = Index;
    const TRect area = TagsRect();
    const Integer cols = Cols();
    const Integer row = Integer(index / cols), col = Integer(index % cols);
    const Integer top = area.Top + (row - TopIndex()) * FTagSize;
    // Only the top edge is tested, so a row cut off by the bottom edge still gets its tiles.
    if (top >= area.Bottom) return {};
    // In right-to-left layout column 0 touches the right edge and the columns grow leftwards.
    const Integer left = UseRightToLeftAlignment() ? area.Right - (col + 1) * FTagSize : area.Left + col * FTagSize;
    return {left, top, left + FTagSize, top + FTagSize};
}

// The inverse of TileRect; a change to the layout there has to be made here too.
TCustomTag* TCustomTagsControl::TagAt(Integer X, Integer Y) {
    const TRect area = TagsRect();
    if (!Contains(area, X, Y)) return nullptr;
    // Right is exclusive, so the last pixel inside the area, Right - 1, gives column 0.
    const Integer col = UseRightToLeftAlignment() ? (area.Right - 1 - X) / FTagSize : (X - area.Left) / FTagSize;
    // Space may be left beside the last column: in a 368-pixel area with 96-pixel tiles, X = 300
    // gives column 3 of 3. Without this test the point would count as the first tile of the next
    // row.
    if (col >= Cols()) return nullptr;
    const Int64 index = Int64((Y - area.Top) / FTagSize + TopIndex()) * Cols() + col;
    return index < FItems->Count() ? FItems->Items(index) : nullptr;
}

TTagsControlBtn TCustomTagsControl::ButtonAt(Integer X, Integer Y) {
    if (!FShowButtons) return tcbNone;
    for (TTagsControlBtn button : {tcbUp, tcbDown})
        if (Contains(ButtonRect(button), X, Y)) return button;
    return tcbNone;
}

// ---- clicks

void TCustomTagsControl::TagClick() {
    if (FSelectedItem && OnTagClick) OnTagClick(this, FSelectedItem);
}

void TCustomTagsControl::ButtonClick(TTagsControlBtn vButton) {
    if (vButton == tcbUp) SetTopIndex(TopIndex() - 1);
    if (vButton == tcbDown) SetTopIndex(TopIndex() + 1);
}

// ---- painting

void TCustomTagsControl::DrawButton(TCanvas& Canvas, TTagsControlBtn vButton) {
    const TRect square = ButtonRect(vButton);
    const TRect inner = Inset(square, 2);
    Canvas.Brush().SetColor(FColorTag);
    Canvas.FillRect(inner);
    prmGraphics::DrawSign(Canvas, inner, vButton == tcbUp ? sinUp : sinDown, false, true, Canvas.Font().Color());
    prmGraphics::DrawFlatEdge(Canvas, inner, FOverButton == vButton ? EdgeFocused : EdgePlain, false);
    Canvas.Brush().SetColor(Color());
    Canvas.ExcludeClipRect(inner);
    Canvas.FillRect(square);
    Canvas.ExcludeClipRect(square);
}

// The buttons must come before the strip fill, which then colours only what they left. The strip
// is excluded last, so the tags can't draw into it.
void TCustomTagsControl::DrawButtons(TCanvas& Canvas) {
    DrawButton(Canvas, tcbUp);
    DrawButton(Canvas, tcbDown);
    const TRect strip = ButtonsRect();
    Canvas.Brush().SetColor(Color());
    Canvas.FillRect(strip);
    Canvas.ExcludeClipRect(strip);
}

void TCustomTagsControl::DrawTags(TCanvas& Canvas) {
    const TRect area = TagsRect();
    const TRect clip = Canvas.ClipRect();
    // A form designer shows what the control looks like: 101 sample tags.
    TCustomTags samples;
    const bool designing = TCustomControlHelper(*this).DesigningState();
    if (designing) {
        // The samples need the control for their colours and for the code strip.
        samples.SetControl(this);
        for (Integer id = 0; id <= 100; ++id) {
            TCustomTag* tag = samples.AddTag();
            tag->SetID(id);
            tag->SetName("Demo");
            tag->SetCode(std::to_string(id));
        }
    }
    const TCustomTags& tags = designing ? samples : *FItems;
    // Begins with the first tile of the top row: TopIndex 2 with 3 columns starts at index 6.
    for (Int64 i = Int64(TopIndex()) * Cols(); i < tags.Count(); ++i) {
        TCustomTag* tag = tags.Items(i);
        const TRect tile = TileRect(i);
        // Tiles come in row order, so once one lies below the area, all later ones do too.
        if (IsEmptyRect(tile)) break;
        if (Meets(tile, clip)) {
            // Each tag starts from the control's font, whatever the tag before it left on the
            // canvas.
            Canvas.Font().Assign(Font());
            tag->Paint(Canvas, tile);
        }
        // Excluded whether painted or not, so the fill after the loop touches only the gaps and
        // the space behind the last tag.
        Canvas.ExcludeClipRect(tile);
    }
    Canvas.Brush().SetColor(Color());
    Canvas.FillRect(area);
}

// Paints front to back: buttons, tags, then the background. Each step excludes what it has
// painted, so the fills that follow don't cover it. Turning the order round would wipe the tiles.
void TCustomTagsControl::Paint() {
    if (IsUpdating() || !FItems) return;
    TCanvas& canvas = *Canvas();
    canvas.Font().Assign(Font());
    canvas.Pen().SetColor(Color());
    canvas.Brush().SetColor(Color());
    if (FShowButtons) DrawButtons(canvas);
    DrawTags(canvas);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
}

// ---- input

void TCustomTagsControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    // A press anywhere in the strip, even beside the buttons, leaves the selection alone.
    if (Button != mbLeft || Contains(ButtonsRect(), X, Y)) return;
    // On blank space TagAt answers null, which clears the selection only when FSelectNull allows
    // it.
    SetSelectedItem(TagAt(X, Y));
}

void TCustomTagsControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
    // Both are set on every move, so leaving a tile or a button clears its highlight; the strip
    // and the tags area don't overlap.
    SetOverItem(TagAt(X, Y));
    SetOverButton(ButtonAt(X, Y));
}

void TCustomTagsControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseUp(Button, Shift, X, Y);
    // The press has already selected the tag under it, so a release over a different tag is no
    // click.
    if (FSelectedItem && TagAt(X, Y) == FSelectedItem) TagClick();
    const TTagsControlBtn button = ButtonAt(X, Y);
    if (button != tcbNone && button == FOverButton) ButtonClick(button);
}

void TCustomTagsControl::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomScrollControl::KeyDown(Key, Shift);
    switch (Key) {
    case VkReturn:
        // Enter acts as a click on the selected tag; TagClick does nothing without one.
        TagClick();
        break;
    case VkLeft:
        SelectNext();
        break;
    case VkRight:
        SelectPrior();
        break;
    case VkUp:
        SelectUp();
        break;
    case VkDown:
        SelectDown();
        break;
    default:
        break;
    }
}

void TCustomTagsControl::DoEnter() {
    // The edge of the selected tile depends on the focus, so its tile is repainted on entering and
    // leaving.
    if (FSelectedItem) FSelectedItem->Invalidate();
}

void TCustomTagsControl::DoExit() {
    if (FSelectedItem) FSelectedItem->Invalidate();
}

void TCustomTagsControl::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TprmCustomScrollControl::ChangeScale(M, D, DpiChange);
    // Tiles grow with the resolution: 96 pixels scaled by 144 / 96 become 144. D is tested first
    // because it is the divisor, and SetTagSize drops a result of 0.
    if (DpiChange && D != 0) SetTagSize(tkGraphics::MulDiv(FTagSize, M, D));
}
