/*
 * Paints and runs a push button for which Qt supplies the events, and gives two edits their
 * numeric and stepping behaviour and a memo its frame. An event filter passes paint and mouse-over
 * events to the button, whose setters store a value and ask for a repaint where the look depends
 * on it. A click locks the button through a count that painting also reads, so the disabled look
 * and the refusal of clicks share one state. In the spin edit a press in the frame steps once and
 * starts a timer; FActiveButton and FTimed carry the press from tick to tick until the mouse is
 * released or leaves.
 */
#include "framework/controls/prmCtrlsButtons.h"

#include "framework/objects/prmTextUtils.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkImgList.h"
#include "platform/toolkit/tkMenus.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <optional>

namespace {

constexpr Word VkUp = 0x26;
constexpr Word VkDown = 0x28;
constexpr TColor DefaultButtonPen = 0xEB6325;
constexpr TColor CancelButtonPen = 0x481DE1;
constexpr TColor PlainButtonPen = 0xE1D5CB;
constexpr TColor ButtonColor = 0xF9F5F1;

// Paints the button in place of Qt's look and follows the mouse over it.
class TButtonPainter : public QObject {
public:
    // The button owns this object through FPainter, so a plain back pointer is enough.
    explicit TButtonPainter(TprmButton* Button) : FButton(Button) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* button = qobject_cast<QPushButton*>(Watched);
        if (!button) return false;
        switch (Event->type()) {
        case QEvent::Paint: {
            QPainter painter(button);
            TCanvas canvas(painter);
            // PaintButton measures and writes the caption with the canvas font, so the button's
            // font has to be in place before the call.
            canvas.Font().Assign(FButton->Font());
            FButton->PaintButton(canvas, button->isDown(), button->hasFocus());
            // True ends the event here; with false Qt would go on and draw its own button over
            // this picture.
            return true;
        }
        case QEvent::Enter:
            FButton->SetMouseOver(true);
            break;
        case QEvent::Leave:
            FButton->SetMouseOver(false);
            break;
        default:
            break;
        }
        // Enter and Leave are only watched: false lets Qt handle them as well.
        return false;
    }

private:
    TprmButton* FButton;
};

} // namespace

// ---------------------------------------------------------------- button

TprmButton::TprmButton() : FPainter(std::make_unique<TButtonPainter>(this)) {
    SetColor(ButtonColor);
    SetBounds(Left(), Top(), Width(), 24);
    // Without a widget there is nothing to filter or connect; the destructor makes the same test.
    if (!Button()) return;
    Button()->installEventFilter(FPainter.get());
    // Makes Qt repaint the widget when the mouse enters or leaves it.
    Button()->setAttribute(Qt::WA_Hover);
    // A handler that raises is reported, never thrown through Qt.
    QObject::disconnect(Button(), &QPushButton::clicked, nullptr, nullptr);
    // The connections to clicked were dropped just before, so one press runs Click once, through
    // this lambda.
    QObject::connect(Button(), &QPushButton::clicked, [this] {
        try {
            Click();
        } catch (...) {
            tkForms::EnsureApplication().HandleException(std::current_exception());
        }
    });
}

TprmButton::~TprmButton() {
    // The filter comes off while the fields it paints from still exist; the base class is
    // destroyed only afterwards.
    if (Button()) Button()->removeEventFilter(FPainter.get());
}

// Repaints even for the list already set, unlike SetImageIndex. The list is not owned and must
// outlive its use here.
void TprmButton::SetImages(TCustomImageList* Value) {
    FImageList = Value;
    Invalidate();
}

void TprmButton::SetImageIndex(Integer Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Invalidate();
}

void TprmButton::SetHotColor(TColor Value) {
    if (Value == FHotColor) return;
    FHotColor = Value;
    // The hot colour is read only in the hot style, so the flat look needs no repaint.
    if (FHotStyle) Invalidate();
}

void TprmButton::SetHotStyle(bool Value) {
    if (Value == FHotStyle) return;
    FHotStyle = Value;
    Invalidate();
}

void TprmButton::SetSign(TSignKind Value) {
    if (Value == FSign) return;
    FSign = Value;
    Invalidate();
}

// Locks nest, and the button is repainted only when the count crosses between 0 and 1: true, true,
// false gives 1, 2, 1 and one repaint. Calls must come in pairs, since the count has no lower
// limit: a lone false leaves -1, and the next true only reaches 0, which still counts as unlocked.
void TprmButton::SetLocked(bool Value) {
    const bool before = Locked();
    if (Value)
        ++FLockedCount;
    else
        --FLockedCount;
    if (before != Locked()) Invalidate();
}

void TprmButton::SetMouseOver(bool Value) {
    if (Value == FIsOver) return;
    FIsOver = Value;
    Invalidate();
}

void TprmButton::Click() {
    // A handler that lets events through can bring a second click in here while the first still
    // runs; the lock turns it away.
    if (Locked()) return;
    // Drawn disabled and deaf to clicks until the handler is done, also when
    // it raises.
    SetLocked(true);
    struct TUnlock {
        TprmButton& Button;
        // Runs on return and on an exception alike, so the lock taken above is given back once in
        // either case.
        ~TUnlock() { Button.SetLocked(false); }
    } unlock{*this};
    if (!OnClick && FPopupMenu) {
        FPopupMenu->SetPopupComponent(this);
        const bool rtl = UseRightToLeftAlignment();
        // The menu hangs from the lower left corner, or the lower right one when aligned right to
        // left: a button of 75 by 24 gives (0, 24) or (75, 24), then moved to screen coordinates.
        QPoint corner(rtl ? Width() : 0, Height());
        if (Widget()) corner = Widget()->mapToGlobal(corner);
        FPopupMenu->Popup(corner.x(), corner.y());
    }
    TButton::Click();
    DoClick();
}

bool TprmButton::IsFocusedLook() const {
    return Default() || (Widget() && Widget()->hasFocus());
}

// Draws the image at the reading side and cuts its space off R, so that the caller centres the
// caption in what is left. With a list 16 wide and R from 0 to 75 the image starts at 3 and R then
// runs from 19 to 75; right to left it starts at 56 and R ends there. Without a list R stays
// whole.
void TprmButton::PaintImage(TCanvas& Canvas, TRect& R, TColor Brush) {
    if (!FImageList) return;
    const bool rtl = UseRightToLeftReading();
    const Integer width = FImageList->Width();
    const Integer x = rtl ? R.Right - 3 - width : R.Left + 3;
    const Integer y = R.Top + (R.Height() - FImageList->Height()) / 2;
    // No image chosen: the space is still filled and taken from R, so captions line up with those
    // of buttons that have an image.
    if (FImageIndex < 0) {
        Canvas.Brush().SetColor(Brush);
        Canvas.FillRect({x, R.Top, x + width, R.Bottom});
    } else {
        FImageList->Draw(Canvas, x, y, FImageIndex, GetEnabled());
    }
    if (rtl)
        R.Right -= 3 + width;
    else
        R.Left += 3 + width;
}

// Draws background, image and then sign or caption, with r shrinking or moving on the way. The hot
// style has a rounded box coloured by state, the other a flat edge that shifts its content when
// pressed.
void TprmButton::PaintButton(TCanvas& Canvas, bool Pressed, bool HasFocus) {
    TRect r{0, 0, Width(), Height()};
    const bool enabled = GetEnabled();
    if (FHotStyle) {
        Canvas.Pen().SetColor(Default() ? DefaultButtonPen : Cancel() ? CancelButtonPen : PlainButtonPen);
        TColor brush = Color();
        // The first state that holds decides the fill: disabled (or locked), then focus, then
        // mouse-over, then the button's own colour.
        if (!enabled)
            brush = prmGraphics::LightenColor(tkGraphics::ColorToRGB(clBtnFace), 60);
        else if (IsFocusedLook() && HasFocus)
            brush = prmGraphics::LightenColor(tkGraphics::ColorToRGB(FHotColor), 30);
        else if (FIsOver)
            brush = prmGraphics::LightenColor(tkGraphics::ColorToRGB(FHotColor), 40);
        Canvas.Brush().SetColor(brush);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, 5, 5);
        PaintImage(Canvas, r, brush);
        // The text colour is computed from the fill, so system colours are resolved to real ones
        // first.
        TColor resolved = tkGraphics::ColorToRGB(brush);
        Canvas.Font().SetColor(enabled ? TColorHelper(resolved).Opposite() : clGray);
        if (FSign != sinNone) {
            // Plus and minus get 3 pixels of air on each side: an area of 24 by 24 becomes 3 to
            // 21. Other signs use the whole area.
            if (FSign == sinPlus || FSign == sinMinus) r = {r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
            prmGraphics::DrawSign(Canvas, r, FSign, Pressed, enabled, 0);
            // A sign takes the place of the caption, which is not drawn then.
            return;
        }
    } else {
        Canvas.Brush().SetColor(clBtnFace);
        Canvas.FillRect(r);
        prmGraphics::DrawFlatEdge(Canvas, r, Pressed ? clBtnShadow : clGray, false);
        // Both edges move by one pixel, so the size stays and image and caption appear to sink.
        if (Pressed) r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        PaintImage(Canvas, r, clBtnFace);
        Canvas.Font().SetColor(enabled || Pressed ? Font().Color() : clBtnShadow);
        // Measured from the button and not from r, so the focus frame stays put when the content
        // sinks or an image narrows r.
        if (IsFocusedLook() && HasFocus) Canvas.DrawFocusRect({3, 3, Width() - 3, Height() - 3});
    }
    const std::string caption = prmTextUtils::CaptionText(Caption());
    // A clear brush lets the text stand on the fill already painted instead of on a box of its
    // own.
    Canvas.Brush().SetStyle(bsClear);
    // Centres in the remaining area: r from 19 to 75 and a text 30 wide give 19 + (56 - 30) / 2 =
    // 32.
    const Integer x = r.Left + (r.Width() - Canvas.TextWidth(caption)) / 2;
    const Integer y = r.Top + (r.Height() - Canvas.TextHeight(caption)) / 2;
    Canvas.TextOut(x, y, caption);
}

// ---------------------------------------------------------------- number edit

void TprmNumberEdit::Correct() {
    // A plain amount stays text all the way, because a double holds only about 15 to 17
    // significant digits and would change a longer one. Only expressions go through AsDouble.
    if (const std::optional<std::string> decimal = prmEditText::PlainDecimal(Text()))
        SetText(prmEditText::WriteDecimal(*decimal, TextFormat()));
    else
        SetAsDouble(AsDouble());
}

std::string TprmNumberEdit::AsDecimal() const {
    if (const std::optional<std::string> decimal = prmEditText::PlainDecimal(Text())) return *decimal;
    return prmEditText::DoubleDecimal(AsDouble());
}

void TprmNumberEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmCompleteEdit::GatherParams(Params);
    if (Params) Params->GetParam(Name())->SetAsCurrency(AsCurrency());
}

// Clearing Text swallows the key. Enter is tested first, because the filter below would drop it
// like other control characters.
void TprmNumberEdit::KeyPress(std::string& Text) {
    const char32_t c = prmEditText::FirstCharacter(Text);
    if (c == '\r' || c == '\n') {
        Correct();
        SelectAll();
        Text.clear();
        return;
    }
    const bool clipboardKey = c == 0x03 || c == 0x16 || c == 0x18;
    const bool allowed =
        c == 0x08 || (c >= '0' && c <= '9') || std::u32string_view(U"*+,-./").find(c) != std::u32string_view::npos;
    if (!allowed && !clipboardKey) {
        Text.clear();
        return;
    }
    // Done before the inherited handler runs, so that it already sees the point: "1,5" arrives as
    // "1.5".
    if (c == ',') Text = ".";
    TprmCompleteEdit::KeyPress(Text);
}

void TprmNumberEdit::ValidateEdit() {
    TprmCompleteEdit::ValidateEdit();
    Correct();
}

// ---------------------------------------------------------------- spin edit

TprmSpinEdit::TprmSpinEdit() {
    SetButtonStyle(ebsNone);
    // While the base constructor runs, virtual calls do not reach this class, so the layout is
    // asked for again here to let DoAdjustNCInsets add the button width.
    UpdateNCLayout();
}

TprmSpinEdit::~TprmSpinEdit() {
    // The timer's callback holds this object's pointer and must not fire after it is gone.
    Clock().Stop(SpinRepeatTimerId);
}

// The upper bound is tested first. With 0 to 100, 130 gives 100 and -5 gives 0.
Integer TprmSpinEdit::CorrectValue(Integer Value) const {
    if (Value > FMax) return FMax;
    if (Value < FMin) return FMin;
    return Value;
}

void TprmSpinEdit::SetMax(Integer Value) {
    FMax = Value;
    if (AsInteger() > FMax) SetAsInteger(FMax);
}

void TprmSpinEdit::SetMin(Integer Value) {
    FMin = Value;
    if (AsInteger() < FMin) SetAsInteger(FMin);
}

void TprmSpinEdit::DoStep(Integer Direction) {
    if (Direction == 0) Direction = 1;
    // Clamped after the step, so the value stops at the bound: 98 with an increment of 5 and a
    // maximum of 100 becomes 103 and then 100.
    SetAsInteger(CorrectValue(AsInteger() + Direction * FIncrement));
}

TRect TprmSpinEdit::UpButtonRect() const {
    TRect r = EdgeButtonRect();
    r.Bottom = (r.Top + r.Bottom) / 2;
    return r;
}

// Starts one row below the middle. With an edge area from 0 to 21 the upper button covers rows 0
// to 9 and this one starts at 11; row 10 belongs to neither.
TRect TprmSpinEdit::DownButtonRect() const {
    TRect r = EdgeButtonRect();
    r.Top = (r.Top + r.Bottom) / 2 + 1;
    return r;
}

void TprmSpinEdit::KillRepeater() {
    Clock().Stop(SpinRepeatTimerId);
    FTimed = false;
    FActiveButton = abdNone;
}

void TprmSpinEdit::Loaded() {
    TprmCustomEdit::Loaded();
    // Writing the value back makes the text show the number it is read as. No bound is applied
    // here.
    if (!ComponentState().Contains(csDesigning)) SetAsInteger(AsInteger());
}

void TprmSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VkUp || Key == VkDown) {
        // Ctrl must be held alone: Ctrl+Shift steps by 1. The 5 counts increments, so with an
        // increment of 2 Ctrl+Up adds 10.
        const Integer step = Shift == TShiftState{ssCtrl} ? 5 : 1;
        DoStep(Key == VkUp ? step : -step);
        // Zero marks the key as used, so the arrow does not act a second time.
        Key = 0;
        return;
    }
    TprmCustomEdit::KeyDown(Key, Shift);
}

void TprmSpinEdit::KeyPress(std::string& Text) {
    TprmCustomEdit::KeyPress(Text);
    const char32_t c = prmEditText::FirstCharacter(Text);
    // Filters what the inherited handler let through. A minus sign cannot be typed, and control
    // characters other than backspace are dropped too.
    if (!Text.empty() && c != 0x08 && c != '.' && !(c >= '0' && c <= '9')) Text.clear();
}

static bool Inside(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

Integer TprmSpinEdit::NCHitTest(Integer X, Integer Y) {
    if (Inside(UpButtonRect(), X, Y)) return SpinUpHitCode;
    if (Inside(DownButtonRect(), X, Y)) return SpinDownHitCode;
    return TprmCustomEdit::NCHitTest(X, Y);
}

// Any mouse button counts. The step comes before FActiveButton is set, so a click override still
// sees abdNone on the first step and the held button on repeats.
void TprmSpinEdit::NCMouseDown(TMouseButton /*Button*/, Integer HitCode, Integer /*X*/, Integer /*Y*/) {
    FActiveButton = abdNone;
    if (HitCode != SpinUpHitCode && HitCode != SpinDownHitCode) {
        SetFocus();
        return;
    }
    if (HitCode == SpinUpHitCode) {
        DoUpButtonClick();
        FActiveButton = abdUp;
    } else {
        DoDownButtonClick();
        FActiveButton = abdDown;
    }
    FTimed = true;
    Clock().Start(SpinRepeatTimerId, SpinRepeatFirstDelay, [this] { Repeat(); });
    DropDown();
}

// The second press of a quick pair comes as a double click; treated as a press, it steps and
// repeats like the first.
void TprmSpinEdit::NCDblClick(Integer HitCode, Integer X, Integer Y) {
    NCMouseDown(mbLeft, HitCode, X, Y);
}

// Timer tick for a held button. Held for 1250 ms, it has stepped at 0, 1000, 1100 and 1200 ms.
// With no button active the tick stops its own timer.
void TprmSpinEdit::Repeat() {
    if (FActiveButton == abdNone) {
        KillRepeater();
        return;
    }
    if (FActiveButton == abdUp)
        DoUpButtonClick();
    else
        DoDownButtonClick();
    // True only on the first tick. If the step just made ended the press through KillRepeater,
    // FTimed is already false and the timer is not started again.
    if (FTimed) {
        // After the first second the held button repeats faster.
        FTimed = false;
        Clock().Start(SpinRepeatTimerId, SpinRepeatDelay, [this] { Repeat(); });
    }
}

void TprmSpinEdit::NCMouseUp(TMouseButton Button, Integer HitCode, Integer X, Integer Y) {
    TprmCustomEdit::NCMouseUp(Button, HitCode, X, Y);
    CloseUp();
    KillRepeater();
}

void TprmSpinEdit::MouseLeave() {
    // Both fields are tested, since FTimed is false again once the fast repeat runs. Without a
    // press there is nothing to end.
    if (FActiveButton == abdNone && !FTimed) return;
    KillRepeater();
    CloseUp();
}

TRect TprmSpinEdit::ButtonColumn() const {
    const TRect client = ClientRectInWindow();
    const Integer width = ButtonWidth();
    if (UseRightToLeftAlignment()) return {client.Left - width, client.Top, client.Left, client.Bottom};
    return {client.Right, client.Top, client.Right + width, client.Bottom};
}

void TprmSpinEdit::DoAdjustNCInsets(TRect& Insets) {
    (UseRightToLeftReading() ? Insets.Left : Insets.Right) += ButtonWidth();
}

// Splits the column as UpButtonRect and DownButtonRect split theirs, so a change to the split
// belongs in all three. The white ground painted first stays visible as the line between the
// halves.
void TprmSpinEdit::DoRedrawBorder(TNCBorderInfo& Info) {
    TCanvas* canvas = WindowCanvas();
    if (!canvas) return;
    const TRect column = ButtonColumn();
    const Integer middle = (column.Top + column.Bottom) / 2;
    canvas->Brush().SetStyle(bsSolid);
    canvas->Brush().SetColor(clWhite);
    canvas->FillRect(column);
    const TRect halves[] = {{column.Left, column.Top, column.Right, middle},
                            {column.Left, middle + 1, column.Right, column.Bottom}};
    for (int i = 0; i < 2; ++i) {
        const TRect& half = halves[i];
        prmGraphics::DrawFlatEdge(*canvas, half, clGray, false);
        canvas->Brush().SetColor(Info.Color);
        // One pixel in from each side keeps the edge just drawn.
        canvas->FillRect({half.Left + 1, half.Top + 1, half.Right - 1, half.Bottom - 1});
        const Integer cx = (half.Left + half.Right) / 2;
        canvas->Brush().SetColor(clBlack);
        canvas->Pen().SetColor(clBlack);
        if (i == 0) {
            // For an upper half from 0 to 10, y is 6: the arrow's base lies at 7 and its tip at 5.
            // The lower arrow mirrors this from the top of its half.
            const Integer y = half.Bottom - 4;
            canvas->Polygon({{cx - 2, y + 1}, {cx + 2, y + 1}, {cx, y - 1}});
        } else {
            const Integer y = half.Top + 3;
            canvas->Polygon({{cx - 2, y - 1}, {cx + 2, y - 1}, {cx, y + 1}});
        }
    }
}

// ---------------------------------------------------------------- memo

TprmMemo::TprmMemo() : FBorderInfo(prmEditText::FrameworkBorderInfo(elsNone, 90)) {
    // The skin's frame width is reserved on all four sides, so PaintNC has room to draw the border
    // outside the text.
    const Integer frame = prmGraphics::NCSize(FBorderInfo.SkinStyle);
    SetNCInsets({frame, frame, frame, frame});
}

void TprmMemo::PaintNC(TCanvas& WindowCanvas) {
    TMemo::PaintNC(WindowCanvas);
    // Colour, enabled, focus and direction are filled into a copy for each paint; the field keeps
    // only what was configured.
    TNCBorderInfo info = FBorderInfo;
    info.Color = Color();
    info.Enabled = Enabled();
    info.Focused = Focused();
    info.RTL = UseRightToLeftAlignment();
    prmGraphics::DrawNCBorder(this, nullptr, info);
}
