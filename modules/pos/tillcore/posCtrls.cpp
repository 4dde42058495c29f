/*
 * Implements touch controls that keep their own state and paint themselves through the current
 * theme. Setters mostly return early on an equal value, then store, repaint and notify, so
 * handlers read the new state. An edit's text changes funnel through SetText, apart from the
 * silent Clear, and its lookups turn a number into text on the same path. The stepped edits build
 * on the edit: their glyph buttons and arrow keys both end in Next or Prior, which the spin box
 * applies to the number in its text and the select box to an index into its list.
 */
#include "modules/pos/tillcore/posCtrls.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkKeys.h"

#include <QWidget>

#include <algorithm>

namespace {

// The frame's sound of a press.
void PlayClick() {
    posThemes::Themes().PlaySound("CLICK", false, false);
}

bool CtrlHeld() {
    return posUtils::IsKeyState(0x11);
}

} // namespace

// ---------------------------------------------------------------- button

TposButton::TposButton() {
    SetStyle({fsMouseClick, fsFocused});
    SetOpaqueStyle(opqNone);
    SetBounds(Left(), Top(), 60, 22);
}

void TposButton::SetCaption(const std::string& Value) {
    if (FText == Value) return;
    FText = Value;
    Invalidate();
}

void TposButton::Click() {
    PlayClick();
    TposPairFrame::Click();
    // Toggled after the inherited click, so whatever that runs still sees the state from before
    // the press.
    if (AutoActive()) SetActive(!Active());
}

// A double click also runs the whole Click, with its sound and active toggle.
void TposButton::DblClick() {
    TposPairFrame::DblClick();
    Click();
}

bool TposButton::KeyDown(Word& Key, TShiftState /*Shift*/) {
    if (Enabled() && Key == tkKeys::VkReturn) Click();
    return false;
}

void TposButton::PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) {
    TposDrawStates states = cRightToLeftStates(UseRightToLeft()) + GetState();
    states.Include(pdsBorder);
    if (Focused()) states.Include(pdsFocused);
    if (Active()) states.Include(pdsActive);
    if (Down()) states.Include(pdsDown);
    if (!Enabled()) states.Include(pdsDisabled);
    if (AutoFit()) states.Include(pdsAutoFit);
    std::string caption;
    GetText(caption);
    // An empty caption shows the control's name at design time only, and FText stays empty.
    if (caption.empty() && Designing()) caption = Name();
    const TRect text = TposTheme::CalcTextMargin(R, TextMargin());
    TposTheme& theme = posThemes::Theme();
    theme.PaintButton(Canvas, caption, shpNone, R, text, theme.CalcTextColor(Color), Color, clDefault, BorderSize(),
                      states);
}

// ---------------------------------------------------------------- check box

TposCheckBox::TposCheckBox() {
    SetStyle({fsMouseClick, fsFocused});
    SetOpaqueStyle(opqNone);
    ButtonFrame()->SetSide(sbpLeft);
    ButtonFrame()->SetShape(shpCross);
    ButtonFrame()->SetVisible(true);
    SetTabStop(true);
}

void TposCheckBox::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    ButtonFrame()->SetShape(Value ? shpCheck : shpCross);
    Invalidate();
}

void TposCheckBox::Click() {
    // The mark flips before the inherited click, so click handlers read the new value. A read-only
    // box keeps its mark but still sounds and clicks.
    if (!FReadOnly) SetChecked(!FChecked);
    TposButton::Click();
}

TposFrameInputs TposCheckBox::GetInputs() const {
    // Starts from the focus frame's inputs and adds fiKeys, without which the form's KeyPress
    // would pass no characters on. When read-only, fiReadOnly stops that forwarding.
    TposFrameInputs inputs = TposFocusFrame::GetInputs();
    inputs.Include(fiKeys);
    if (FReadOnly) {
        inputs.Include(fiReadOnly);
        inputs.Exclude(fiFocus);
    }
    return inputs;
}

void TposCheckBox::DoGetTextStyle(TposTextStyle& Style) const {
    TposButton::DoGetTextStyle(Style);
    Style.Alignment = taLeftJustify;
}

void TposCheckBox::DoGetState(TposDrawStates& States) const {
    States.Include(pdsTextAlignment);
}

// ---------------------------------------------------------------- edit

TposEdit::TposEdit() {
    SetStyle({fsMouseClick, fsFocused});
    SetOpaqueStyle(opqNone);
    SetTabStop(true);
}

void TposEdit::SetText(const std::string& Value) {
    // An equal text raises no change event; it repaints only while the label shows its dots.
    if (FText == Value) {
        if (LabelFrame()->Dots()) Invalidate();
        return;
    }
    FText = Value;
    Invalidate();
    TextChanged();
}

void TposEdit::TextChanged() {
    DoTextChanged();
    if (OnTextChanged) OnTextChanged();
}

void TposEdit::SetMuliLine(bool Value) {
    if (FMuliLine == Value) return;
    FMuliLine = Value;
    Invalidate();
}

void TposEdit::SetPassword(bool Value) {
    if (FPassword == Value) return;
    FPassword = Value;
    Invalidate();
}

void TposEdit::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Repaint();
}

void TposEdit::SetLayout(TTextLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Repaint();
}

// DoDataChanging still sees the old number, and DoDataChanged runs once number and text are both
// in place. An equal value does nothing; calling Lookup directly refreshes the text for an
// unchanged number.
void TposEdit::SetData(Integer Value) {
    if (FData == Value) return;
    DoDataChanging();
    Lookup(Value);
    DoDataChanged(Value);
}

void TposEdit::Lookup(Integer Value) {
    FData = Value;
    // Starts from the current text, so a DoLookup that leaves its argument alone keeps what is
    // shown. Design time skips the lookup.
    std::string text = FText;
    if (!Designing()) DoLookup(Value, text);
    SetText(text);
    InternalDataChanged();
}

// Changes the number without a lookup, so the text stays as it is.
void TposEdit::SetInternalData(Integer Value) {
    if (FData == Value) return;
    FData = Value;
    InternalDataChanged();
}

Integer TposEdit::AsInteger() const {
    Integer value = 0;
    return rtl::TryStrToInt(FText, value) ? value : 0;
}

void TposEdit::SetAsInteger(Integer Value) {
    // Zero is stored as empty text, which AsInteger reads back as 0, so the round trip holds.
    SetText(Value == 0 ? std::string() : std::to_string(Value));
}

Currency TposEdit::AsCurrency() const {
    Currency value;
    return rtl::TryStrToCurr(FText, value) ? value : Currency();
}

void TposEdit::SetAsCurrency(Currency Value) {
    SetText(Value == Currency() ? std::string() : rtl::CurrToStr(Value));
}

void TposEdit::AppendText(const std::string& S) {
    if (S.empty()) return;
    if (S == "\b") {
        // Works on UTF-16 units because one UTF-8 letter may take several bytes. A character
        // outside the basic plane is two units, such as D83D DE00: the low one is popped, then the
        // high one.
        std::u16string units = rtl::Utf8ToUtf16(FText);
        if (!units.empty()) {
            units.pop_back();
            // A lone high surrogate left behind goes too.
            if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
        }
        SetText(rtl::Utf16ToUtf8(units));
    } else if (S == "\f") {
        SetText({});
    } else {
        SetText(FText + S);
    }
}

void TposEdit::Clear() {
    FData = 0;
    FText.clear();
}

void TposEdit::SetInfo(const std::string& AText, Integer AData) {
    // Set before the text, so an OnTextChanged handler already reads the new number. Neither the
    // lookup nor the data hooks run.
    FData = AData;
    SetText(AText);
}

void TposEdit::Click() {
    TposPairFrame::Click();
    ShowInput();
}

void TposEdit::ShowInput() {
    if (ComponentState().Contains(csDestroying)) return;
    // OnShowInput fires only if DoShowInput returns true, and the base version returns false.
    if (DoShowInput() && OnShowInput) OnShowInput();
}

bool TposEdit::CopyToClipboard() {
    // A password never leaves the edit.
    if (FPassword) return false;
    TBytes units = rtl::Utf8ToUtf16LEBytes(FText);
    // CF_UNICODETEXT ends with a zero UTF-16 unit, hence two zero bytes: "AB" goes out as 41 00 42
    // 00 00 00.
    units.push_back(0);
    units.push_back(0);
    osDesktop::Desktop().SetClipboardData(osDesktop::CF_UNICODETEXT, units);
    return true;
}

void TposEdit::PasteFromClipboard() {
    // Pasted text goes to the end. It follows AppendText's rules, so an empty clipboard changes
    // nothing and one holding just a backspace character deletes the last character.
    AppendText(osDesktop::Desktop().ClipboardText());
}

TposFrameInputs TposEdit::GetInputs() const {
    TposFrameInputs inputs = TposFocusFrame::GetInputs();
    inputs.Include(fiText);
    if (FReadOnly) {
        inputs.Include(fiReadOnly);
        inputs.Exclude(fiFocus);
    }
    return inputs;
}

bool TposEdit::DoKeyPress(char16_t& Key) {
    // A refused character goes to the pair frame's handling and never edits the text here. The
    // stepped edits refuse every character this way.
    if (!DoAcceptChar(Key)) return TposPairFrame::DoKeyPress(Key);
    switch (Key) {
    case 8:
        AppendText("\b");
        return true;
    case 12:
    case 24:
        SetText({});
        return true;
    case 13:
        // Enter counts as a click only with Ctrl held; alone it is reported unhandled.
        if (CtrlHeld()) {
            Click();
            return true;
        }
        return false;
    default:
        break;
    }
    // No unit in this range is a surrogate, so converting a single unit gives a whole character.
    // Anything outside it is reported unhandled.
    if (Key >= 0x20 && Key <= 0x6D2) {
        SetText(FText + rtl::Utf16ToUtf8(std::u16string(1, Key)));
        return true;
    }
    return false;
}

void TposEdit::DoGetTextStyle(TposTextStyle& Style) const {
    TposPairFrame::DoGetTextStyle(Style);
    Style.SingleLine = !FMuliLine;
    Style.Wordbreak = FMuliLine;
    Style.Alignment = FAlignment;
}

void TposEdit::PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) {
    // Worked out on each paint, so handlers assigned or removed since the last one are taken into
    // account.
    LabelFrame()->SetDots(bool(OnClick) || bool(OnButtonClick));
    TposTheme& theme = posThemes::Theme();
    const TColor border = theme.CalcBorderColor(Color);
    theme.PaintButtonRect(Canvas, R, 1, border, border, Color, {pdsBorder});
    TRect r = R;
    posUtils::InflateRect(r, -BorderSize(), -BorderSize());
    const TposTextStyle style = GetTextStyle();
    TRect t = r;
    std::string text;
    GetText(text);
    if (text.empty() && Designing()) text = Name();
    // One star per UTF-16 unit, not per byte: four two-byte letters give four stars, not eight.
    if (FPassword) text = std::string(rtl::Utf16Length(text), '*');
    posUtils::InflateRect(t, -TextMargin(), -TextMargin());
    // Takes the rectangle by reference and runs first, so an override can shrink the room left for
    // the main text.
    PaintSubText(Canvas, t, Color);
    if (!FMuliLine) t = TposTheme::CalcTextMargin(t, 0);
    theme.PaintText(Canvas, text, t, theme.CalcTextColor(Color), Color, style);
}

// ---------------------------------------------------------------- image, shape, panel

TposImage::TposImage() : FPicture(std::make_unique<TPicture>()) {}

void TposImage::SetPicture(const TPicture& Value) {
    FPicture->Assign(Value.Image());
    PictureChanged();
}

void TposImage::PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Color);
    if (Designing()) {
        Canvas.Pen().SetStyle(psDot);
        Canvas.Pen().SetColor(Canvas.Font().Color());
        posUtils::PaintRect(Canvas, R);
    } else {
        Canvas.FillRect(R);
    }
    // The background is already filled, so an empty picture still leaves a painted area.
    if (FPicture->Empty()) return;
    Integer w = TposTheme::CalcScale(FPicture->Width());
    Integer h = TposTheme::CalcScale(FPicture->Height());
    const Integer cw = R.Width();
    const Integer ch = R.Height();
    // Pictures are only ever shrunk to fit; one that fits keeps its theme-scaled size and is
    // centred.
    if (cw < w || ch < h) {
        // A zero size would break the ratio division, so the whole area is used instead.
        if (w <= 0 || h <= 0) {
            w = cw;
            h = ch;
        } else {
            // Fits the longer side first, then the other if it overflows. For 800x600 in 100x50, w
            // becomes 100 and h 75, which is too tall, so h becomes 50 and w 66; the picture then
            // starts 17 from the left.
            const double ratio = double(w) / h;
            if (w > h) {
                w = cw;
                h = Integer(cw / ratio);
                if (h > ch) {
                    h = ch;
                    w = Integer(ratio * ch);
                }
            } else {
                h = ch;
                w = Integer(ratio * ch);
                if (w > cw) {
                    w = cw;
                    h = Integer(cw / ratio);
                }
            }
        }
    }
    TRect target{0, 0, w, h};
    target.Offset(R.Left + (cw - w) / 2, R.Top + (ch - h) / 2);
    Canvas.StretchDraw(target, FPicture->Image());
    // Keeps later painting on this canvas off the picture.
    ExcludeClipRect(Canvas, target);
}

void TposShape::SetShape(TposShapeKind Value) {
    if (FShape == Value) return;
    FShape = Value;
    Invalidate();
}

void TposShape::PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Color);
    if (Designing()) {
        Canvas.Pen().SetStyle(psDot);
        Canvas.Pen().SetColor(Canvas.Font().Color());
        posUtils::PaintRect(Canvas, R);
    } else {
        Canvas.FillRect(R);
    }
    posDraws::DrawShape(Canvas, R, FShape, false, true, UseRightToLeft(), 0, Canvas.Font().Color());
}

TposPanel::TposPanel() = default;

void TposPanel::SetThemeID(const std::string& Value) {
    if (FThemeID == Value) return;
    FThemeID = Value;
    UpdateColors();
    Invalidate();
}

// Caches the theme's colour, which GetBackColor then uses while a theme ID is set. After a theme
// switch this must run again, or the panel keeps the old colour. An unknown ID gives clDefault.
void TposPanel::UpdateColors() {
    if (FThemeID.empty()) {
        FThemeColor = Color();
        return;
    }
    TposThemeAttribute* attribute = posThemes::Theme().Attribute(FThemeID);
    FThemeColor = attribute ? attribute->BackColor() : clDefault;
}

TColor TposPanel::GetBackColor() const {
    TColor c = !FThemeID.empty() ? FThemeColor : Color();
    // Falls back in steps: the theme attribute's colour, the panel's own, then the theme's control
    // background. ColorToRGB comes last, since resolving earlier would hide the clDefault these
    // tests look for.
    if (c == clDefault) c = Color();
    if (c == clDefault) c = posThemes::Theme().Control()->BackColor();
    return tkGraphics::ColorToRGB(c);
}

void TposPanel::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas) return;
    canvas->Brush().SetStyle(bsSolid);
    canvas->Brush().SetColor(GetBackColor());
    if (ComponentState().Contains(csDesigning)) {
        canvas->Pen().SetStyle(psDot);
        canvas->Pen().SetColor(Font().Color());
        canvas->Rectangle(ClientRect());
    } else {
        canvas->FillRect(ClientRect());
    }
}

TControl* TposPanel::AddChild(std::unique_ptr<TControl> Child) {
    // Taken before the move, which empties Child. The panel keeps ownership: the returned pointer
    // must not be deleted by the caller and dies with FreeChildren.
    TControl* child = Child.get();
    child->SetParent(this);
    FChildren.push_back(std::move(Child));
    return child;
}

void TposPanel::FreeChildren() {
    FChildren.clear();
}

void TposPanel::FreeChildren(const std::string& Class) {
    std::erase_if(FChildren, [&Class](const std::unique_ptr<TControl>& C) { return C->ClassName() == Class; });
}

// ---------------------------------------------------------------- stepped edits

TposNextShapeSubFrame::TposNextShapeSubFrame(TposSubFrames* ASubFrames, TposWinFrame* AParentFrame)
    : TposShapeSubFrame(ASubFrames, AParentFrame) {}

void TposNextShapeSubFrame::Click() {
    TposSubFrame::Click();
    // On a parent that is not a stepped edit the cast gives null, and only the inherited click
    // happens.
    if (auto* spin = dynamic_cast<TposCustomSpinEdit*>(ParentFrame())) spin->Next();
}

Integer TposNextShapeSubFrame::GetSize() {
    if (Size() != 0) return Size();
    // A size set explicitly wins; otherwise the button follows its parent, so a content height of
    // 22 gives 32.
    return ParentFrame() ? ParentFrame()->ContentHeight() + 10 : 0;
}

void TposProirShapeSubFrame::Click() {
    TposSubFrame::Click();
    if (auto* spin = dynamic_cast<TposCustomSpinEdit*>(ParentFrame())) spin->Prior();
}

Integer TposProirShapeSubFrame::GetSize() {
    if (Size() != 0) return Size();
    return ParentFrame() ? ParentFrame()->ContentHeight() + 10 : 0;
}

TposCustomSpinEdit::TposCustomSpinEdit() {
    FNextBtn = new TposNextShapeSubFrame(&SubFrames(), this);
    FNextBtn->SetPlace(sbpOuter);
    FNextBtn->SetSide(sbpRight);
    FNextBtn->SetShape(shpPlus);
    FNextBtn->SetInteractive(true);
    FPriorBtn = new TposProirShapeSubFrame(&SubFrames(), this);
    FPriorBtn->SetPlace(sbpOuter);
    FPriorBtn->SetSide(sbpRight);
    FPriorBtn->SetShape(shpMinus);
    FPriorBtn->SetInteractive(true);
}

bool TposCustomSpinEdit::DoKeyDown(Word& Key, TShiftState Shift) {
    // With any modifier held nothing steps, which leaves combinations such as Ctrl+Enter to
    // subclasses.
    if (!Shift.Empty()) return false;
    switch (Key) {
    // Up goes back and Down goes forward, as when moving through a list.
    case tkKeys::VkUp:
    case 109:
        Prior();
        return true;
    case 107:
    case tkKeys::VkDown:
        Next();
        return true;
    default:
        return false;
    }
}

void TposSpinEdit::Next() {
    // Text that is not a number reads as 0, so the first step gives 1. At 100 nothing changes.
    if (AsInteger() < 100) SetAsInteger(AsInteger() + 1);
}

void TposSpinEdit::Prior() {
    // Stepping from 1 to 0 empties the text, as SetAsInteger shows zero as nothing.
    if (AsInteger() > 0) SetAsInteger(AsInteger() - 1);
}

void TposSpinEdit::Reset() {
    SetAsInteger(0);
}

TposSelectBox::TposSelectBox() : FItems(std::make_unique<TStringList>()) {
    SetBounds(Left(), Top(), 60, 22);
    SetTabStop(true);
    NextButton()->SetShape(shpUp);
    PriorButton()->SetShape(shpDown);
    SetButtonShape(shpEllipsis);
}

void TposSelectBox::SetItemIndex(Integer Value) {
    if (FItemIndex == Value) return;
    // Negative indexes pass and mean no selection. While loading the upper limit is not checked;
    // ItemSelected shows empty text for an index outside the list.
    if (!Loading() && Value >= FItems->Count()) throw Exception("ItemIndex out of bounds");
    FItemIndex = Value;
    ItemSelected();
    Changed();
    Invalidate();
}

void TposSelectBox::ItemSelected() {
    SetText(FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Strings(FItemIndex) : std::string());
}

void TposSelectBox::Changed() {
    if (OnChanged) OnChanged();
}

void TposSelectBox::SetItemText(const std::string& Value) {
    const Integer previous = FItemIndex;
    const Integer index = FItems->IndexOf(Value);
    // An unknown text gives index -1, which may blank the edit, so the text is set afterwards and
    // stays as free text. For a known one, ItemSelected restores the item's text even if the index
    // did not move.
    SetItemIndex(index);
    if (index < 0)
        SetText(Value);
    else
        ItemSelected();
    if (index != previous) Changed();
}

TObject* TposSelectBox::ItemData() const {
    return FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Objects(FItemIndex) : nullptr;
}

void TposSelectBox::SetItems(const TStrings& Value) {
    BeginUpdate();
    FItems->Assign(Value);
    // The index is kept across the swap, so the text is read again from the new list and turns
    // empty if the index is now past its end.
    ItemSelected();
    EndUpdate();
}

void TposSelectBox::SetAllowNull(bool Value) {
    if (FAllowNull == Value) return;
    // Only no selection and the first item trade places: allowing null moves item 0 to -1, and
    // forbidding it moves -1 to 0. A later item stays selected.
    if (FItemIndex <= 0) {
        if (Value)
            SetItemIndex(-1);
        else if (FItems->Count() > 0)
            SetItemIndex(0);
    }
    FAllowNull = Value;
    Invalidate();
}

void TposSelectBox::Loaded() {
    TposCustomSpinEdit::Loaded();
    // Without null allowed, a box that loaded with items but no selection takes the first.
    if (!FAllowNull && FItemIndex < 0 && FItems->Count() > 0) SetItemIndex(0);
}

TposFrameInputs TposSelectBox::GetInputs() const {
    TposFrameInputs inputs = TposCustomSpinEdit::GetInputs();
    if (FAllowEdit)
        inputs.Include(fiText);
    else
        inputs.Exclude(fiText);
    return inputs;
}

void TposSelectBox::Click() {
    // Steps before the inherited click, so click handlers see the new item.
    Next();
    TposCustomSpinEdit::Click();
}

bool TposSelectBox::DoKeyDown(Word& Key, TShiftState Shift) {
    if (TposCustomSpinEdit::DoKeyDown(Key, Shift)) return true;
    if (Key == tkKeys::VkSpace && Shift.Empty()) {
        Next();
        return true;
    }
    if (Key == tkKeys::VkReturn && Shift == TShiftState{ssCtrl}) {
        ButtonClick();
        return true;
    }
    return false;
}

void TposSelectBox::DoButtonClick() {
    TposCustomSpinEdit::DoButtonClick();
    ShowInput();
}

void TposSelectBox::Next() {
    const Integer count = FItems->Count();
    Integer i = FItemIndex + 1;
    // Wraps past the end: with three items, 2 is followed by -1 if null is allowed, otherwise by
    // 0.
    if (i >= count) i = FAllowNull ? -1 : 0;
    if (i != FItemIndex) SetItemIndex(i);
    // Runs even when the index stayed put, so free text is replaced by the item's own.
    ItemSelected();
}

void TposSelectBox::Prior() {
    const Integer count = FItems->Count();
    Integer i = FItemIndex - 1;
    // With three items and null allowed, 0 goes to -1 and then to 2; without null, 0 goes straight
    // to 2. An empty list gives -1, so nothing moves from there.
    if (i < -1 || (FItemIndex == 0 && !FAllowNull)) i = count - 1;
    if (i != FItemIndex) {
        SetItemIndex(i);
        Changed();
    }
    ItemSelected();
}

void TposSelectBox::Reset() {
    const Integer target = FAllowNull ? -1 : 0;
    if (FItemIndex != target) {
        SetItemIndex(target);
        Changed();
    }
    ItemSelected();
}
