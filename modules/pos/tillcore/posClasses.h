#pragma once

// The touch toolkit's frames: light controls without a native look that
// measure themselves into nested rectangles (margin, border, padding, inner
// and content), paint every ring through the current theme, carry small
// clickable or decorative sub-frames along their edges, and take keys from
// their touch form instead of from the keyboard focus. Also the pair frame
// (caption label on the left, a square button on the right), the navigated
// frame (a strip of paging buttons and a status text along the bottom), the
// process-wide engine that routes keys to a focused frame, and the touch
// forms that own the focus among their frames.
//
// Keys are the platform's virtual-key numbers (tkKeys.h) for key downs and
// UTF-16 code units for typed characters. Right to left, the frames mirror
// their rectangles themselves.

#include "modules/pos/tillcore/posDraws.h"
#include "modules/pos/tillcore/posThemes.h"
#include "modules/pos/tillcore/posUtils.h"
#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlSet.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class TposWinFrame;
class TposFrame;
class TposFocusFrame;
class TposForm;
class TposPairFrame;
class TposNavigatedFrame;
class TposSubFrames;

enum TposFrameStyleItem : int { fsMouseClick, fsBorder, fsFocused };
using TposFrameStyle = TSet<TposFrameStyleItem, 8>;
enum TposOpaqueStyle : int { opqNone, opqOpaque, opqInner, opqLatter };
enum TposFrameInput : int { fiText, fiTab, fiFocus, fiArrow, fiKeys, fiReadOnly };
using TposFrameInputs = TSet<TposFrameInput, 8>;
enum TposFrameUpdateFlag : int { uflgInvalidate, uflgMeasure };
using TposFrameUpdateFlags = TSet<TposFrameUpdateFlag, 8>;
enum TposBorder : int { brdLeft, brdTop, brdRight, brdBottom };
using TposBorders = TSet<TposBorder, 8>;
enum TRightToLeftMode : int { rtlDefault, rtlLeftToRight, rtlRightToLeft };

inline TposDrawStates cRightToLeftStates(bool RightToLeft) {
    return RightToLeft ? TposDrawStates{pdsRightToLeft} : TposDrawStates{};
}
inline TBiDiMode cLeftToRightByBool(bool RightToLeft) {
    return RightToLeft ? bdRightToLeft : bdLeftToRight;
}
bool RTLModeToRTL(bool Value, TRightToLeftMode Mode);

// What forms tell their children when the input language changes.
class ILanguageAware {
public:
    virtual ~ILanguageAware() = default;
    virtual void LanguageChanged(Word LangID) = 0;
};

struct TposFindItem {
    std::string Text;
    Integer Data = 0;
    void Clear() {
        Text.clear();
        Data = 0;
    }
};

// ---------------------------------------------------------------- sub-frames

enum TposSubFramePlace : int { sbpOuter, sbpInner };
enum TposSubFrameSide : int { sbpLeft, sbpRight, sbpTop, sbpBottom, sbpClient };

// A strip along one side of a frame's outer or inner rectangle; not a control.
class TposSubFrame {
public:
    // Added to ASubFrames (which then owns it) when one is given.
    TposSubFrame(TposSubFrames* ASubFrames, TposWinFrame* AParentFrame);
    virtual ~TposSubFrame() = default;
    TposSubFrame(const TposSubFrame&) = delete;
    TposSubFrame& operator=(const TposSubFrame&) = delete;

    TposWinFrame* ParentFrame() const { return FParentFrame; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    TposSubFramePlace Place() const { return FPlace; }
    void SetPlace(TposSubFramePlace Value) { FPlace = Value; }
    TposSubFrameSide Side() const { return FSide; }
    void SetSide(TposSubFrameSide Value) { FSide = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool Interactive() const { return FInteractive; }
    void SetInteractive(bool Value) { FInteractive = Value; }
    const TRect& BoundRect() const { return FBoundRect; }

    // The click sound.
    virtual void Click();
    virtual Integer GetSize() = 0;
    virtual bool UseRightToLeft() const;
    virtual void ChangeScale(Integer /*M*/, Integer /*D*/) {}
    virtual void DoUpdateMeasure(const TRect& /*OuterRect*/, const TRect& /*BoundRect*/) {}
    virtual TposSubFrame* FrameAt(Integer X, Integer Y);
    virtual void Paint(TCanvas& /*Canvas*/, TColor /*BackColor*/) {}
    virtual void Invalidate();
    // Takes the sub-frame's strip of Rect and answers it (also BoundRect).
    TRect MeasureRect(const TRect& Rect);

private:
    TposWinFrame* FParentFrame;
    bool FEnabled = true;
    TposSubFramePlace FPlace = sbpOuter;
    TposSubFrameSide FSide = sbpLeft;
    bool FVisible = true;
    bool FInteractive = false;
    TRect FBoundRect;
};

// Owns its sub-frames.
class TposSubFrames {
public:
    TposSubFrames() = default;
    TposSubFrames(const TposSubFrames&) = delete;
    TposSubFrames& operator=(const TposSubFrames&) = delete;

    Integer Count() const { return Integer(FItems.size()); }
    TposSubFrame* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
    void Add(TposSubFrame* Item) { FItems.emplace_back(Item); }
    Integer IndexOf(const TposSubFrame* Item) const;
    void Clear() { FItems.clear(); }

    virtual ~TposSubFrames() = default;
    virtual void Paint(TposSubFramePlace Place, TCanvas& Canvas, const TRect& Rect, TColor Color);
    // The visible interactive sub-frame under the point (a container's child).
    TposSubFrame* GetByXY(const TRect& Rect, Integer X, Integer Y);
    TRect GetRect(const TposSubFrame* Item, const TRect& Rect) const;
    // Places the place's sub-frames along the sides of Rect; answers the rest.
    TRect MeasureRect(TposSubFramePlace Place, const TRect& Rect);

private:
    std::vector<std::unique_ptr<TposSubFrame>> FItems;
};

class TposCustomShapeSubFrame : public TposSubFrame {
public:
    using TposSubFrame::TposSubFrame;
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    Integer GetSize() override { return FSize; }
    void ChangeScale(Integer M, Integer D) override;
    void Paint(TCanvas& Canvas, TColor BackColor) override;
    virtual TposShapeKind GetShape() = 0;
    virtual void DoUpdatePaintState(TposDrawStates& /*States*/) {}

private:
    Integer FSize = 0;
};

class TposShapeSubFrame : public TposCustomShapeSubFrame {
public:
    using TposCustomShapeSubFrame::TposCustomShapeSubFrame;
    TposShapeKind Shape() const { return FShape; }
    void SetShape(TposShapeKind Value) { FShape = Value; }
    TposShapeKind GetShape() override { return FShape; }

private:
    TposShapeKind FShape = shpNone;
};

// A square button as tall as the frame's content unless sized; its click
// reaches the pair frame's ButtonClick.
class TposButtonSubFrame : public TposShapeSubFrame {
public:
    using TposShapeSubFrame::TposShapeSubFrame;
    void Click() override;
    Integer GetSize() override;
};

class TposCustomTextSubFrame : public TposSubFrame {
public:
    using TposSubFrame::TposSubFrame;
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    Integer GetSize() override { return FSize; }
    void ChangeScale(Integer M, Integer D) override;
    void Paint(TCanvas& Canvas, TColor BackColor) override;
    virtual std::string GetText() = 0;
    virtual void DoUpdatePaintState(TposDrawStates& /*States*/) {}

private:
    Integer FSize = 0;
};

// Shows the navigated parent frame's status text.
class TposTextSubFrame : public TposCustomTextSubFrame {
public:
    using TposCustomTextSubFrame::TposCustomTextSubFrame;
    std::string GetText() override;
    Integer GetWidth() { return Integer(std::lround(GetSize() * 4.6 / 2.9)); }
};

class TposLabelSubFrame : public TposSubFrame {
public:
    using TposSubFrame::TposSubFrame;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    bool Dots() const { return FDots; }
    void SetDots(bool Value) { FDots = Value; }
    Integer GetSize() override { return FSize; }
    void Paint(TCanvas& Canvas, TColor BackColor) override;

private:
    std::string FCaption;
    Integer FSize = 0;
    bool FDots = false;
};

// A strip holding sub-frames of its own, measured over its bound rectangle.
class TposCustomContainerFrame : public TposSubFrame {
public:
    TposCustomContainerFrame(TposSubFrames* ASubFrames, TposWinFrame* AParentFrame);
    TposSubFrames& SubFrames() { return *FSubFrames; }
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    Integer GetSize() override { return FSize; }
    void ChangeScale(Integer M, Integer D) override;
    void DoUpdateMeasure(const TRect& OuterRect, const TRect& BoundRect) override;
    TposSubFrame* FrameAt(Integer X, Integer Y) override;
    void Paint(TCanvas& Canvas, TColor BackColor) override;

private:
    std::unique_ptr<TposSubFrames> FSubFrames;
    Integer FSize = 0;
};

class TposContainerFrame : public TposCustomContainerFrame {
public:
    using TposCustomContainerFrame::TposCustomContainerFrame;
};

// ---------------------------------------------------------------- handlers

// One behaviour given to several frames without subclassing them. A frame
// holds it without owning it; the last frame to let go frees it when
// FreeOnRelease says so.
class TposHandler {
public:
    virtual ~TposHandler() = default;
    Integer UseCount = 0;
    virtual bool FreeOnRelease() { return true; }
    virtual void Click(TposFrame* /*Sender*/) {}
    virtual bool KeyDown(TposFrame* /*Sender*/, Word& /*Key*/, TShiftState /*Shift*/) { return false; }
    virtual bool KeyPress(TposFrame* /*Sender*/, char16_t& /*Key*/) { return false; }
};

class TposPairHandler : public TposHandler {
public:
    virtual void ButtonClick(TposFrame* /*Sender*/) {}
};

// ---------------------------------------------------------------- frames

class TposFrame : public TControl {
public:
    TposFrame();
    ~TposFrame() override;
    std::string ClassName() const override { return "TposFrame"; }

    // Measure and repaint wait for the last EndUpdate.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool InUpdating() const { return FUpdateCount > 0; }
    void Measure(bool InvalidateIt);
    virtual void Invalidate();
    virtual void InvalidateRect(const TRect& R);

    TposFrameStyle Style() const { return FStyle; }
    void SetStyle(TposFrameStyle Value) { FStyle = Value; }
    TposOpaqueStyle OpaqueStyle() const { return FOpaqueStyle; }
    void SetOpaqueStyle(TposOpaqueStyle Value) { FOpaqueStyle = Value; }
    Integer BorderSize() const { return FBorderSize; }
    void SetBorderSize(Integer Value);
    Integer Margin() const { return FMargin; }
    void SetMargin(Integer Value);
    Integer Padding() const { return FPadding; }
    void SetPadding(Integer Value);
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool Pending() const { return FPending; }
    void SetPending(bool Value);
    bool Opaque() const { return FOpaque; }
    void SetOpaque(bool Value);
    bool AutoActive() const { return FAutoActive; }
    void SetAutoActive(bool Value) { FAutoActive = Value; }
    const std::string& ThemeID() const { return FThemeID; }
    void SetThemeID(const std::string& Value);
    // Whether the frame follows its parent's reading direction.
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    // Right-to-left alignment, the parent's while ParentBiDiMode.
    bool UseRightToLeft() const;

    // Whether the parent touch form has this frame as its focused frame.
    bool Focused() const;
    TCustomForm* ParentFrom() const;
    TposForm* ParentPosFrom() const;
    TposHandler* Handler() const { return FHandler; }
    void SetHandler(TposHandler* Value);
    TposSubFrames& SubFrames() { return *FSubFrames; }
    TposSubFrame* ActiveSubFrame() const { return FActiveSubFrame; }
    bool ActiveSubFrameDown() const { return FActiveSubFrameDown; }

    Integer GetMargin() const;
    Integer GetBorderSize() const;
    Integer GetPadding() const;
    TRect GetFrameRect() const;
    virtual TRect GetOuterRect() const {
        EnsureMeasured();
        return FOuterRect;
    }
    virtual TRect GetInnerRect() const {
        EnsureMeasured();
        return FInnerRect;
    }
    virtual TRect GetContentRect() const { return GetInnerRect(); }
    Integer ContentWidth() const { return GetContentRect().Width(); }
    Integer ContentHeight() const { return GetContentRect().Height(); }
    TColor GetBackColor() const;
    TColor ThemeColor() const { return FThemeColor; }
    TposTextStyle GetTextStyle() const;
    TposDrawStates GetState() const;
    virtual TposFrameInputs GetInputs() const { return {}; }

    virtual std::string GetDefaultThemeID() const { return {}; }
    virtual void UpdateColors();
    // The handler's answer, false without one.
    virtual bool KeyDown(Word& Key, TShiftState Shift);
    virtual bool KeyPress(char16_t& Key);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}

    // The platform's events, reached by the frame's widget (and tests).
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void Resize();
    // The wheel turned by Delta (positive away from the user); true when taken.
    virtual bool MouseWheel(TShiftState /*Shift*/, Integer /*Delta*/) { return false; }
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;
    void Loaded() override;
    // Paints the frame on the canvas (its widget's paint event calls it).
    void Paint(TCanvas& Canvas);
    void PaintOn(QPainter& Painter);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnFocused;
    std::function<void(TMouseButton, TShiftState, Integer, Integer)> OnMouseDown;
    std::function<void(TShiftState, Integer, Integer)> OnMouseMove;
    std::function<void(TMouseButton, TShiftState, Integer, Integer)> OnMouseUp;

protected:
    virtual void DoMeasure();
    virtual void PaintOuter(TCanvas& Canvas, const TRect& R, TColor Color);
    virtual void PaintInner(TCanvas& Canvas, const TRect& R, TColor Color);
    virtual void PaintContent(TCanvas& /*Canvas*/, const TRect& /*R*/, TColor /*Color*/) {}
    virtual void PaintBackground(TCanvas& Canvas, const TRect& R, TColor Color);
    virtual void PaintBorder(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color);
    virtual void Snap();
    virtual void ExcludeClipRect(TCanvas& Canvas, const TRect& R);
    virtual void HandlerChanged() {}
    virtual void DoGetTextStyle(TposTextStyle& /*Style*/) const {}
    virtual void DoGetState(TposDrawStates& /*States*/) const {}
    void BiDiModeChanged() override;
    virtual void EnabledChanged() { Invalidate(); }
    bool Loading() const { return ComponentState().Contains(csLoading); }
    bool Designing() const { return ComponentState().Contains(csDesigning); }

    bool FAutoActive = false;
    TColor FThemeColor = clDefault;
    // Set by TposWinFrame's mouse handling.
    TposSubFrame* FActiveSubFrame = nullptr;
    bool FActiveSubFrameDown = false;
    bool FCaptured = false;

private:
    void SetFocused(bool Value);
    // Measures a frame whose size changed while no resize reached it (a
    // hidden widget hears of its size only when shown).
    void EnsureMeasured() const;

    bool FFocused = false;
    TposFrameStyle FStyle{fsBorder};
    TposOpaqueStyle FOpaqueStyle = opqOpaque;
    Integer FBorderSize = 1;
    bool FActive = false;
    Cardinal FUpdateCount = 0;
    TposFrameUpdateFlags FUpdateFlags;
    Integer FMargin = 1;
    Integer FPadding = 0;
    TposHandler* FHandler = nullptr;
    std::unique_ptr<TposSubFrames> FSubFrames;
    std::string FThemeID;
    bool FOpaque = true;
    bool FDown = false;
    bool FPending = false;
    TRect FOuterRect;
    TRect FInnerRect;
    bool FParentBiDiMode = true;
    bool FMeasuredRightToLeft = false;
    TRect FMeasuredClient{0, 0, -1, -1};
};

class TposFocusFrame : public TposFrame {
public:
    TposFocusFrame();
    ~TposFocusFrame() override;
    std::string ClassName() const override { return "TposFocusFrame"; }

    Integer TabOrder() const { return FTabOrder; }
    void SetTabOrder(Integer Value) { FTabOrder = Value; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }

    bool KeyDown(Word& Key, TShiftState Shift) override;
    bool KeyPress(char16_t& Key) override;
    TposFrameInputs GetInputs() const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

    virtual bool DoKeyDown(Word& /*Key*/, TShiftState /*Shift*/) { return false; }
    virtual bool DoKeyPress(char16_t& /*Key*/) { return false; }
    // A hook for frames that take whole texts.
    virtual bool ReceiveText(const std::string& /*S*/) { return false; }
    // Becomes the focused frame of its touch form.
    virtual void SetFocus() override;
    // Sends the character 8.
    virtual void BackSpace();
    void TrySetFocus();

private:
    Integer FTabOrder = 0;
    bool FTabStop = false;
};

class TposWinFrame : public TposFocusFrame {
public:
    TposWinFrame();
    std::string ClassName() const override { return "TposWinFrame"; }

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    virtual void DoMouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void DoMouseMove(TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void DoMouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
};

// ---------------------------------------------------------------- pair and navigated frames

class TposPairFrame : public TposWinFrame {
public:
    TposPairFrame();
    std::string ClassName() const override { return "TposPairFrame"; }

    TposLabelSubFrame* LabelFrame() const { return FLabelFrame; }
    TposButtonSubFrame* ButtonFrame() const { return FButtonFrame; }
    bool AutoFit() const { return FAutoFit; }
    void SetAutoFit(bool Value);
    Integer TextMargin() const { return FTextMargin; }
    void SetTextMargin(Integer Value);
    bool LabelHint() const { return FLabelHint; }
    void SetLabelHint(bool Value);
    const std::string& LabelCaption() const { return FLabelFrame->Caption(); }
    void SetLabelCaption(const std::string& Value);
    Integer LabelWidth() const { return FLabelFrame->Size(); }
    void SetLabelWidth(Integer Value);
    bool ButtonShow() const { return FButtonFrame->Visible(); }
    void SetButtonShow(bool Value);
    TposShapeKind ButtonShape() const { return FButtonFrame->Shape(); }
    void SetButtonShape(TposShapeKind Value);

    // DoButtonClick, then OnButtonClick.
    void ButtonClick();
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;

    std::function<void()> OnButtonClick;

protected:
    // The pair handler's ButtonClick.
    virtual void DoButtonClick();
    void DoGetTextStyle(TposTextStyle& Style) const override;

private:
    TposLabelSubFrame* FLabelFrame;
    TposButtonSubFrame* FButtonFrame;
    bool FAutoFit = true;
    Integer FTextMargin = 1;
    bool FLabelHint = true;
};

enum TposNavButton : int { btnFirst, btnLast, btnNext, btnPrevious, btnText };
using TposNavButtons = TSet<TposNavButton, 8>;

class TposNavigatedFrame : public TposWinFrame {
public:
    TposNavigatedFrame();
    std::string ClassName() const override { return "TposNavigatedFrame"; }

    Integer NavButtonSize() const { return FNavButtonSize; }
    void SetNavButtonSize(Integer Value);
    TposNavButtons NavButtons() const { return FNavButtons; }
    void SetNavButtons(TposNavButtons Value);
    Integer NavButtonExtent() const { return FNavButtonExtent; }
    void SetNavButtonExtent(Integer Value);
    TposContainerFrame* Container() const { return FContainer; }
    void InvalidateStatusText();
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;

    virtual void ReloadNavButtons();
    virtual std::string GetStatusText() { return {}; }
    virtual void NextPage() = 0;
    virtual void PriorPage() = 0;
    virtual void FirstItem() = 0;
    virtual void LastItem() = 0;
    // Page Up and Page Down turn the page; true when Key was one of them.
    bool PageKey(Word Key);

private:
    Integer FNavButtonSize;
    TposNavButtons FNavButtons;
    Integer FNavButtonExtent;
    TposContainerFrame* FContainer;
};

class TposNavButtonSubFrame : public TposShapeSubFrame {
public:
    using TposShapeSubFrame::TposShapeSubFrame;
    TposNavButton Kind = btnNext;
    TposNavigatedFrame* NavFrame = nullptr;
    void Click() override;
    void DoUpdatePaintState(TposDrawStates& States) override { States.Exclude(pdsBorder); }
    Integer GetHeight() { return GetSize(); }
    Integer GetWidth() { return Integer(std::lround(GetSize() * 4.6 / 2.9)); }
};

// ---------------------------------------------------------------- engine

// One per process (posEngine): routes keys to its focused frame.
class TposEngine {
public:
    TposFocusFrame* FocusedFrame() const { return FFocusedFrame; }
    void SetFocusedFrame(TposFocusFrame* Value);
    bool SnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool Value) { FSnapToGrid = Value; }
    Integer GridSize() const { return FGridSize; }
    void SetGridSize(Integer Value) { FGridSize = Value; }

    // The focused frame's answer; the delete key nobody took becomes the
    // character 24.
    bool KeyDown(Word& Key, TShiftState Shift);
    bool KeyPress(char16_t& Key);
    // KeyPress for each character (UTF-16 units) of Keys.
    void ProcessKeys(const std::string& Keys);
    void ShortCut(Word Key, TShiftState Shift, bool& Handled);
    void FocusNext();
    void FocusPrior() {}
    // A frame going away lets go of the engine's focus.
    void FrameFreed(const TposFrame* Frame);

private:
    TposFocusFrame* FFocusedFrame = nullptr;
    bool FSnapToGrid = true;
    Integer FGridSize = 2;
};

TposEngine& posEngine();
// Whether the engine exists (it is made on first use).
bool posEngineExists();

// ---------------------------------------------------------------- forms

class TposForm : public TCustomForm {
public:
    TposForm();
    ~TposForm() override;
    std::string ClassName() const override { return "TposForm"; }
    // The language of the input, then the scale and the theme (create through
    // rtl::New, or call it once the form is built).
    virtual void AfterConstruction();

    TposFocusFrame* FocusedFrame() const { return FFocusedFrame; }
    void SetFocusedFrame(TposFocusFrame* Value);
    bool AllowFocus() const { return FAllowFocus; }
    void SetAllowFocus(bool Value);

    void ApplyForm() { DoApplyForm(); }
    void CancelForm() { DoCancelForm(); }
    void FocusNext(bool Force);
    void FocusPrior() {}
    void InputLangChange();
    virtual void UpdateTheme();
    // Whether the form is the one the user works in.
    bool IsActiveForm() const;
    // Sets the control's bounds with L counted from the reading side: from the
    // right edge of the client area in a right-to-left form.
    void PlaceControl(TControl& Control, Integer L, Integer T, Integer W, Integer H);
    // Takes the application's reading direction (its language's): dialogs
    // read right to left in Arabic and left to right in English.
    void FollowApplicationBiDiMode();

    // Keys as the form sees them first (its key preview).
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyPress(char16_t& Key);
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;
    // The frame a frame's widget belongs to, for the forms' event filter.
    void FrameFreed(const TposFrame* Frame);

protected:
    virtual void DoApplyForm();
    virtual void DoCancelForm();
    virtual Integer DoGetScale();
    void DoShow() override;
    void DoClose(TCloseAction& Action) override;

private:
    TposFocusFrame* FFocusedFrame = nullptr;
    bool FAllowFocus = false;
    std::unique_ptr<QObject> FKeyFilter;
};

inline constexpr Integer CMStartUp = 2024;
inline constexpr Integer CMLogin = 2025;
inline constexpr Integer CMLogout = 2026;

// The application's main touch form: start-up, log-in and log-out hooks run
// after the event that asked for them.
class TposMainForm : public TposForm {
public:
    TposMainForm();
    ~TposMainForm() override;
    std::string ClassName() const override { return "TposMainForm"; }
    void Login();
    void Logout();
    bool StartedUp() const { return FStartUp; }
    // The application's idle moment: the first one posts the start-up.
    void AppIdleEvent(bool& Done);
    void AppShortCutEvent(Word Key, TShiftState Shift, bool& Handled);
    bool ProcessAppShortCut(TShiftState Shift, Word Key);

protected:
    virtual void DoAppIdleEvent(bool& /*Done*/) {}
    virtual void DoProcessAppShortCut(TShiftState /*Shift*/, Word /*Key*/, bool& /*Handled*/) {}
    virtual void DoStartUp() {}
    virtual void DoLogin() {}
    virtual void DoLogout() {}

private:
    void Post(Integer Message);

    bool FStartUp = false;
    std::shared_ptr<bool> FAlive;
    std::unique_ptr<class TApplicationEvents> FEvents;
};

// The main form when it is a touch main form, else nullptr.
TposMainForm* posMainForm();
