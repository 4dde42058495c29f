#pragma once

// The bases of the framework's self-drawn controls and forms (part of the
// unit prmControls, which includes this header):
// - TprmCustomControl: a flat frame by skin style, an optional caption strip
//   with caption buttons, side label and button area, all painted and
//   hit-tested inside the widget around the inset client area (hit codes 1999
//   for the strip, 2000 + i for caption button i); an update counter that
//   holds back repaints and scroll-bar work; a context menu built on demand;
//   a font height from the font's metrics; mirrored in right-to-left mode.
// - TprmCustomScrollControl: scrolls by whole items (TopIndex, LeftIndex) and
//   drives the standard scroll bars from item counts, with bars past 32767
//   items scaled to 16-bit positions.
// - TprmCustomForm, IDroopyControl (an edit and its drop-down window),
//   TCustomControlHelper and Play (wave sounds through the toolkit's sound
//   backend).
// Make controls with rtl::New, so that Created runs the steps that ask
// virtual operations. Main thread only.

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesRoot.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkImgList.h"

#include <functional>
#include <string>

class TprmCustomControl;
class TprmCaptionBtn;

using TOnBuildMenu = std::function<void(TPoint& MousePos, bool& Handled)>;
using TprmControlNotify = std::function<void(TprmCustomControl* Sender)>;

// Hit codes of the caption strip and of caption button i (2000 + i).
inline constexpr Integer HTPRMCAPTION = 1999;
inline constexpr Integer HTPRMCAPTIONBTN = 2000;

// One button of a caption strip, owned by its control's caption buttons.
class TprmCaptionBtn : public TprmObject {
public:
    using TOnClick = std::function<void(TprmCaptionBtn* Sender)>;

    // Makes a button and hands it to vControl's caption buttons, which own it.
    static TprmCaptionBtn* Create(TprmCustomControl* vControl, TCustomImageList* vImages, Integer vImageIndex,
                                  TOnClick vOnClick);
    TprmCaptionBtn(TprmCustomControl* vControl, TCustomImageList* vImages, Integer vImageIndex, TOnClick vOnClick);
    std::string ClassName() const override { return "TprmCaptionBtn"; }

    TCustomImageList* Images() const { return FImages; }
    TprmCustomControl* Control() const { return FControl; }
    Integer ImageIndex() const { return FImageIndex; }
    const TOnClick& OnClick() const { return FOnClick; }

    // Draws the image centred in vRect.
    void Paint(TCanvas& vCanvas, const TRect& vRect) const;
    void Execute();

private:
    TCustomImageList* FImages;
    TprmCustomControl* FControl;
    Integer FImageIndex;
    TOnClick FOnClick;
};

class TprmCaptionBtns : public TprmObjectList<TprmCaptionBtn> {
public:
    TprmCaptionBtns() : TprmObjectList<TprmCaptionBtn>(true) {}
    std::string ClassName() const override { return "TprmCaptionBtns"; }
};

class TprmCustomControl : public TCustomControl {
public:
    TprmCustomControl();
    ~TprmCustomControl() override;
    std::string ClassName() const override { return "TprmCustomControl"; }
    // Runs Created; rtl::New calls it.
    virtual void AfterConstruction() { Created(); }

    // ---- properties
    TSkinStyle SkinStyle() const { return FBorderInfo.SkinStyle; }
    void SetSkinStyle(TSkinStyle Value);
    TButtonStyle ButtonStyle() const { return FBorderInfo.ButtonStyle; }
    void SetButtonStyle(TButtonStyle Value);
    Integer ButtonWidth() const { return FBorderInfo.ButtonWidth; }
    void SetButtonWidth(Integer Value);
    TLabelStyle LabelStyle() const { return FBorderInfo.LabelStyle; }
    void SetLabelStyle(TLabelStyle Value);
    TprmLabelAlign LabelAlign() const { return FBorderInfo.LabelAlign; }
    void SetLabelAlign(TprmLabelAlign Value);
    TAlignment LabelAlignment() const { return FBorderInfo.LabelAlignment; }
    void SetLabelAlignment(TAlignment Value);
    TprmTextLayout LabelLayout() const { return FBorderInfo.LabelLayout; }
    void SetLabelLayout(TprmTextLayout Value);
    const std::string& LabelText() const { return FBorderInfo.LabelText; }
    void SetLabelText(const std::string& Value);
    Integer LabelWidth() const { return FBorderInfo.LabelWidth; }
    void SetLabelWidth(Integer Value);
    Integer LabelMargin() const { return FBorderInfo.LabelMargin; }
    void SetLabelMargin(Integer Value);
    TColor LabelTextColor() const { return FBorderInfo.LabelTextColor; }
    void SetLabelTextColor(TColor Value);
    TColor LabelColor() const { return FBorderInfo.LabelColor; }
    void SetLabelColor(TColor Value);
    TColor BorderColor() const { return FBorderInfo.BorderColor; }
    void SetBorderColor(TColor Value);
    Integer CaptionHeight() const { return FCaptionHeight; }
    void SetCaptionHeight(Integer Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    Integer FontHeight() const { return FFontHeight; }
    const std::string& UpdateText() const { return FUpdateText; }
    const TNCBorderInfo& BorderInfo() const { return FBorderInfo; }
    TprmCaptionBtns& CaptionBtns() { return FCaptionBtns; }

    TOnBuildMenu OnBuildMenu;
    TprmControlNotify OnCaptionMouseDown;

    // ---- public operations
    void CalcFontHeight();
    void SetFocus();
    bool ShowContextPopup(TPoint MousePos);
    bool ShowContextPopup(Integer X, Integer Y) { return ShowContextPopup(TPoint{X, Y}); }
    // At the mouse cursor.
    bool ShowContextPopup();
    void BeginUpdate();
    void BeginUpdate(const std::string& vText);
    void EndUpdate();
    virtual bool IsUpdating() const;

    // The widget that stands for the control's window handle (never created here).
    QWidget* GetHandle() const { return Widget(); }
    TSize GetSize() const { return {Width(), Height()}; }
    // Lays the frame out again and repaints it.
    void InvalidateNoneClient();
    virtual void DoInvalidate();
    virtual void DoInvalidate(const TRect& Rect);
    // The bottom 50 pixels of the client area.
    TRect UpdateTextRect() const;
    void DrawUpdateText();
    void SetUpdateText(const std::string& Text);

    // ---- frame and caption buttons
    virtual Integer NCSize();
    virtual Integer DoGetCaptionHeight();
    virtual std::string DoGetCaption();
    // Caption button Index in client coordinates (above the client area);
    // empty when there is no such button.
    TRect GetCaptionBtnRect(Integer Index);
    void CaptionMouseDown();
    virtual void RedrawBorder(void* Region);
    virtual void DoRedrawBorder(TNCBorderInfo& Info);

    // ---- toolkit events
    void Loaded() override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    Integer NCHitTest(Integer X, Integer Y) override;
    void NCMouseDown(TMouseButton Button, Integer HitCode, Integer X, Integer Y) override;
    void NCMouseUp(TMouseButton Button, Integer HitCode, Integer X, Integer Y) override;
    void ContextPopup(TPoint MousePos, bool& Handled) override;

protected:
    virtual void Created();
    virtual void DoBuildMenu(TPoint& /*MousePos*/, bool& Handled) { Handled = false; }
    virtual void DoShowCaption(bool /*Value*/) {}
    virtual void ShowBuildMenu(TPoint /*MousePos*/) {}
    virtual void DoCreateRuntimeItems() {}
    virtual bool IsPopup() const { return false; }
    virtual void CreateCaptionButtons() {}
    virtual void SetUpdateState(bool /*Updating*/) {}
    virtual void DoCaptionMouseDown() {}
    virtual void DoCalcFontHeight(Integer& Height);
    // The frame's widths once the base has laid them out; a descendant that
    // draws more outside its client area widens them here.
    virtual void DoAdjustNCInsets(TRect& /*Insets*/) {}
    // Lays the frame out again (after a change DoAdjustNCInsets depends on).
    void RelayoutNC() { UpdateNCInsets(); }

    void FontChanged() override;
    void BiDiModeChanged() override;
    void PaintNC(TCanvas& WindowCanvas) override;
    void Paint() override;
    void PaintOver() override;

private:
    bool IsCaptionBtnCode(Integer HitCode) const;
    // The client area's place in the window, from the frame's parts.
    void UpdateNCInsets();
    // A setter's tail: the frame changed.
    template <typename T> void SetBorderField(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        InvalidateNoneClient();
    }

    Integer FFontHeight = 0;
    bool FShowCaption = false;
    TprmCaptionBtns FCaptionBtns;
    Integer FUpdateCount = 0;
    Integer FCaptionHeight = 0;
    std::string FUpdateText;
    TNCBorderInfo FBorderInfo;
    std::string FCaption;
    bool FTabStop = true;
    bool FDestroying = false;
};

class TprmCustomScrollControl : public TprmCustomControl {
public:
    enum TScrollStyle : int { ssNone, ssHorizontal, ssVertical, ssBoth };

    TprmCustomScrollControl();
    std::string ClassName() const override { return "TprmCustomScrollControl"; }

    Integer TopIndex() const { return GetTopIndex(); }
    void SetTopIndex(Integer Value);
    Integer LeftIndex() const { return GetLeftIndex(); }
    void SetLeftIndex(Integer Value);
    Integer VertCount() { return GetVCompletedItems(); }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool AutoScrollBars() const { return FAutoScrollBars; }
    void SetAutoScrollBars(bool Value);
    bool ShowVScroll() const { return FShowVScroll; }
    bool ShowHScroll() const { return FShowHScroll; }

    void UpdateScrollBars();
    void ShowScrolls();
    void SetShowVScroll(bool Value);
    void SetShowHScroll(bool Value);

    virtual Integer GetTopIndex() const { return FTopIndex; }
    virtual Integer GetLeftIndex() const { return FLeftIndex; }
    virtual bool HScrollVisible();
    virtual bool VScrollVisible();
    virtual Integer VirtualHeight();
    virtual Integer VirtualWidth();
    virtual TRect VirtualRect();
    virtual Integer GetVCompletedItems(Integer /*Height*/) { return 0; }
    virtual Integer GetVCompletedItems() { return GetVCompletedItems(VirtualHeight()); }
    virtual Integer GetVCount() { return 0; }
    virtual Integer GetHCompletedItems() { return 0; }
    virtual Integer GetHCount() { return 0; }
    virtual bool ProcessMouseWheel(TShiftState Shift, TPoint MousePos, Integer Delta);

    // ---- toolkit events
    void Scroll(TScrollBarKind Kind, TScrollCode Code, Integer Pos) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;
    void Resize() override;
    void ShowingChanged(bool Showing) override;

protected:
    void Created() override;
    virtual void VMove(Integer /*Delta*/) {}
    virtual void HMove(Integer /*Delta*/) {}
    void SetUpdateState(bool Updating) override;
    void BiDiModeChanged() override;

private:
    Integer FLeftIndex = 0;
    TScrollStyle FScrollBars = ssNone;
    bool FAutoScrollBars = true;
    bool FShowVScroll = false;
    bool FShowHScroll = false;
    Integer FTopIndex = 0;
    // Wheel turns smaller than a notch add up until they make one.
    Integer FWheelRest = 0;
};

// What an edit asks of its open drop-down window.
class IDroopyControl {
public:
    static constexpr const char* IID = "{27205CE5-B081-4E04-9A45-8AB8971359D4}";
    virtual ~IDroopyControl() = default;
    virtual void DropperKeyDown(Word& Key, TShiftState Shift) = 0;
    virtual bool DropperMouseWheel(Integer WheelDelta, TShiftState Shift, TPoint MousePos) = 0;
    // Whether Control is the drop-down or one of its controls.
    virtual bool IsDropped(const TControl* Control) = 0;
    virtual void CloseUp(bool Accept) = 0;
    // The edit goes away: the drop-down detaches and frees itself.
    virtual void Release() = 0;
    virtual void DropperChanged() = 0;
    virtual QWidget* GetHandle() const = 0;
    virtual TSize GetSize() const = 0;
};

class TprmCustomForm : public TCustomForm {
public:
    // Made without a form resource: it takes the application's font at once.
    TprmCustomForm();
    std::string ClassName() const override { return "TprmCustomForm"; }
    void Loaded() override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;

protected:
    virtual void DoBeforeChangeScale(Integer /*M*/, Integer /*D*/, bool /*DpiChange*/) {}

private:
    void TakeApplicationFont();
};

class TCustomControlHelper {
public:
    explicit TCustomControlHelper(const TControl& Self) : FSelf(Self) {}
    bool DesigningState() const { return FSelf.ComponentState().Contains(csDesigning); }
    bool DestroyState() const { return FSelf.ComponentState().Contains(csDestroying); }

private:
    const TControl& FSelf;
};

namespace prmControls {
// Plays the wave file (symbolic links followed) through the toolkit's sound
// backend. A missing file is ignored. With Interrupt clear nothing plays
// while another sound does; with Wait set it returns when the sound ends.
void Play(const std::string& FileName, bool Interrupt, bool Wait);
} // namespace prmControls
