#pragma once

// The framework's controls and forms (unit prmCtrls):
// - control groups switched in one call, anchors mirrored for right-to-left
//   layouts, and the two-column tooltip (prmCtrls.cpp);
// - the label, the text label, the panel and the on/off switch
//   (prmCtrlsLabels.cpp);
// - TprmForm, the base of every screen: parameters, seed and session,
//   privileges, close validation, application events, the side strip
//   (prmCtrlsForms.cpp), remembered values and the form menu's five commands
//   (prmCtrlsDefaults.cpp);
// - TprmMainForm, the main window: tracking of the other forms, Ctrl+Tab,
//   closing the application, menus from the seeds, the clock thread, and the
//   owner-drawn menu look (prmCtrlsMainForm.cpp).
// Main thread only, the clock thread excepted (it only queues its tick).

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkFormMenu.h"
#include "platform/toolkit/tkGraphicControl.h"
#include "platform/toolkit/tkHintWindow.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TprmForm;
class TprmPanel;

// ============================================================================
// Control utilities
// ============================================================================

namespace prmCtrls {

// nullptr entries are skipped everywhere.
void ShowControls(const std::vector<TControl*>& vControls, bool vVisible);
// Enabled for all; every TEdit also becomes read-only exactly when disabled;
// a colour other than clNone goes to every control.
void EnableControls(const std::vector<TControl*>& vControls, bool vEnabled, TColor vColor = clNone);
// With exactly two colours: entry 0 for disabled, entry 1 for enabled
// controls; read-only states stay.
void EnableControls(const std::vector<TControl*>& vControls, bool vEnabled, const std::vector<TColor>& vColors);
void ReadOnlyControls(const std::vector<TEdit*>& vEdits, bool vReadOnly, TColor vColor = clNone);
// With exactly two colours: entry 0 for editable, entry 1 for read-only edits.
void ReadOnlyControls(const std::vector<TEdit*>& vEdits, bool vReadOnly, const std::vector<TColor>& vColors);
bool IsReadOnly(const TEdit* vEdit);
// Enabled, then the colour.
void UpdateState(TControl* vControl, bool vEnabled, TColor vColor);

// For a control at its own bounds that follows its parent's direction, an
// anchor to the left only becomes one to the right and the other way round;
// then the same for the controls inside it.
void FlipAnchors(TControl* vControl);
// FlipAnchors for the controls inside vControl, framework forms excepted.
void FlipControls(TControl* vControl);

// Translucent windows: Qt sets a window's opacity wherever the window system
// composites, so both answer true here.
bool IsLayeredSupported();
bool IsDropShadowSupported();

// Visits the controls inside vRoot depth first, a control's own controls
// before the control, vRoot last.
void WalkControlsPostOrder(TControl* vRoot, const std::function<void(TControl*)>& vVisit);

// How a framework form translates its texts: the language supports install
// these when their library loads. Without them a language change leaves a
// form's texts as they are and "Save All Language terms" records none.
struct TFormLanguageHooks {
    // Shows the form's texts in the current language.
    std::function<void(TControl* vForm)> Read;
    // Records the form's texts as source texts of the section vSource.
    std::function<void(TControl* vForm, const std::string& vSource)> Write;
};
// Installs the hooks (empty ones: none); answers those installed before.
TFormLanguageHooks SetFormLanguageHooks(TFormLanguageHooks vHooks);
const TFormLanguageHooks& FormLanguageHooks();

} // namespace prmCtrls

// A control whose privileges are applied by name (data-aware controls).
class ISecurity {
public:
    static constexpr std::string_view IID = "{C406C992-EC1B-4C58-8DB6-CAEB3FEC4668}";
    virtual std::string GetDBField() = 0;
    virtual void LoadSecurity(TPrivileges* vPrivileges) = 0;

protected:
    ~ISecurity() = default;
};

// ============================================================================
// Tooltips
// ============================================================================

// Lines "name=value" are data rows (a name cell of 80 pixels and a value
// cell), other lines title rows across the whole width.
class TCustomToolTip : public THintWindow {
public:
    struct TRow {
        bool IsData = false;
        std::string Name;
        std::string Value;
        std::string Text;
    };

    TCustomToolTip();
    std::string ClassName() const override { return "TCustomToolTip"; }

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TColor TitleColor() const { return FTitleColor; }
    void SetTitleColor(TColor Value);
    bool Activated() const { return FActivated; }

    // Shows the text at the screen point, without activation.
    virtual void ShowHint(TPoint vPoint, const std::string& vText);
    void ActivateHint(const TRect& Rect, const std::string& Hint) override;
    void ReleaseHandle() override;
    // The bounds at (0, 0) for the tooltip's own text.
    TRect CalcHintRect(Integer MaxWidth, const std::string& Hint, void* Data) override;
    TRect CalcHintBoundsRect(TPoint vPoint);
    Integer CalcHintWidth() { return CalcHintWidth(Caption()); }
    Integer CalcHintWidth(const std::string& vText);
    Integer CalcHintHeight() { return CalcHintHeight(Caption()); }
    Integer CalcHintHeight(const std::string& vText);
    Integer CellHeight();
    Integer CellSpacing() const { return 1; }

    // The rows of a text; a data row's value is that of the first line of its name.
    static std::vector<TRow> Rows(const std::string& vText);

    void Paint() override;

private:
    bool FActivated = false;
    TColor FBorderColor = 0x800000;
    TColor FTitleColor = 0xC08000;
};

// A tooltip that may be translucent; mouse input passes through it.
class TCustomRCMToolTip : public TCustomToolTip {
public:
    TCustomRCMToolTip();
    std::string ClassName() const override { return "TCustomRCMToolTip"; }

    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool Value);
    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(Byte Value);
    bool DropShadow() const { return FDropShadow; }
    void SetDropShadow(bool Value) { FDropShadow = Value; }

    void ShowHint(TPoint vPoint, const std::string& vText) override;
    void ActivateHint(const TRect& Rect, const std::string& Hint) override;
    void Paint() override;

private:
    bool FAlphaBlend = false;
    Byte FAlphaBlendValue = 255;
    bool FDropShadow = true;
};

// ============================================================================
// Labels, panels and switch
// ============================================================================

enum TEllipsisPosition : int { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
// The toolkit's bevel kinds (bvNone, bvLowered, bvRaised, bvSpace) and
// border styles (bsNoBorder, bsSingleBorder) serve the panel.
using TBevelCut = TPanelBevel;
enum TVerticalAlignment : int { taAlignTop, taAlignBottom, taVerticalCenter };

class TprmCustomLabel : public TGraphicControl {
public:
    TprmCustomLabel();
    std::string ClassName() const override { return "TprmCustomLabel"; }

    // The text drawn: the caption here.
    virtual std::string GetLabelText() const { return Caption(); }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
    void SetEllipsisPosition(TEllipsisPosition Value);
    // While on, the label is visible exactly when its text is not empty.
    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool Value);

    TLabelStyle LabelStyle() const { return FBorderInfo.LabelStyle; }
    void SetLabelStyle(TLabelStyle Value);
    const std::string& LabelText() const { return FBorderInfo.LabelText; }
    void SetLabelText(const std::string& Value);
    Integer LabelWidth() const { return FBorderInfo.LabelWidth; }
    void SetLabelWidth(Integer Value);
    TprmLabelAlign LabelAlign() const { return FBorderInfo.LabelAlign; }
    void SetLabelAlign(TprmLabelAlign Value);
    TAlignment LabelAlignment() const { return FBorderInfo.LabelAlignment; }
    void SetLabelAlignment(TAlignment Value);
    TprmTextLayout LabelLayout() const { return FBorderInfo.LabelLayout; }
    void SetLabelLayout(TprmTextLayout Value);
    TColor LabelTextColor() const { return FBorderInfo.LabelTextColor; }
    void SetLabelTextColor(TColor Value);
    TColor LabelColor() const { return FBorderInfo.LabelColor; }
    void SetLabelColor(TColor Value);
    TColor BorderColor() const { return FBorderInfo.BorderColor; }
    void SetBorderColor(TColor Value);
    const TNCBorderInfo& BorderInfo() const { return FBorderInfo; }

    void Paint() override;
    // With Ctrl held and a text: the text goes to the clipboard while the
    // label shows "msgCoping" for a moment.
    void Click() override;

protected:
    void TextChanged() override;
    void ApplyAutoHide();

private:
    TNCBorderInfo FBorderInfo;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    TEllipsisPosition FEllipsisPosition = epNone;
    bool FAutoHide = false;
};

class TprmLabel : public TprmCustomLabel {
public:
    TprmLabel();
    std::string ClassName() const override { return "TprmLabel"; }
};

// A label of several lines in a flat frame.
class TprmTextLabel : public TprmCustomLabel {
public:
    TprmTextLabel();
    std::string ClassName() const override { return "TprmTextLabel"; }
    std::string GetLabelText() const override;
    TStrings& Lines() { return *FLines; }
    void SetLines(const TStrings& Value);
    void Paint() override;

private:
    std::unique_ptr<TStringList> FLines;
};

class TprmCustomPanel : public TprmCustomControl {
public:
    TprmCustomPanel();
    std::string ClassName() const override { return "TprmCustomPanel"; }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment Value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    Integer BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(Integer Value);
    Integer BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(Integer Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // The panel is a tool control unless locked.
    bool IsToolControl() const { return !FLocked; }

    // The frame of the base control, then the border, then each bevel.
    Integer NCSize() override;
    void Paint() override;

protected:
    void PaintNC(TCanvas& WindowCanvas) override;

private:
    void EdgesChanged();

    TAlignment FAlignment = taCenter;
    bool FAutoSizeDocking = false;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvNone;
    Integer FBevelWidth = 1;
    Integer FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNoBorder;
    bool FFullRepaint = true;
    bool FLocked = false;
    bool FParentBackgroundSet = false;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
    bool FAutoSize = false;
    bool FParentBackground = true;
    bool FParentColor = true;
};

class TprmPanel : public TprmCustomPanel {
public:
    std::string ClassName() const override { return "TprmPanel"; }
};

enum TISwitchState : int { issON, issOFF };
class TISwitch;
using TOnISwitchStateChange = std::function<void(TISwitch* Sender, TISwitchState& vNewState)>;

class TISwitch : public TCustomControl {
public:
    TISwitch();
    std::string ClassName() const override { return "TISwitch"; }

    TISwitchState State() const { return FState; }
    // A new state is stored, painted, and offered to OnStateChange, which may
    // change it (then it is painted again).
    void SetState(TISwitchState Value);
    bool IsON() const { return FState == issON; }
    void SetIsON(bool Value) { SetState(Value ? issON : issOFF); }
    bool IsOff() const { return FState == issOFF; }
    void Toggle() { SetState(FState == issON ? issOFF : issON); }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);

    // The caption's part and the button's part of the client area.
    TRect CaptionRect() const;
    TRect ButtonRect() const;

    TOnISwitchStateChange OnStateChange;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    bool InButton(Integer X, Integer Y) const;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DoEnter() override { Invalidate(); }
    void DoExit() override { Invalidate(); }
    // The font size follows the height: height div 3 + 1.
    void Resize() override;

private:
    TISwitchState FState = issOFF;
    std::string FCaption;
    TPoint FLastDown{-1, -1};
    bool FClickPending = false;
};

// ============================================================================
// The framework form
// ============================================================================

enum TCreateFormStyle : int { cfsNormal, cfsModal, cfsSDI, cfsMDI };

class TprmForm : public TprmCustomForm,
                 public IHelpSupport,
                 public IMiscParamsSupport,
                 public ILanguageRead,
                 public IEventer {
public:
    TprmForm();
    ~TprmForm() override;
    std::string ClassName() const override { return "TprmForm"; }

    // A new form of class T owned by the application, loaded; the style is
    // the caller's note (the base ignores it).
    template <std::derived_from<TprmForm> T> static T* CreateAs(TCreateFormStyle vStyle = cfsNormal);
    // How dialogs are made: CreateModal, UpdateParams, ShowModal.
    template <std::derived_from<TprmForm> T> static T* CreateModal() { return CreateAs<T>(cfsModal); }

    // Runs once after the form is built (CreateAs and the first UpdateParams
    // or show call it): the form menu and the side strip.
    void Loaded() override;
    // The work of a destructor that asks the form's own
    // operations (saving its values): runs once, when a close frees the
    // form, when the main window frees it, and at the latest in the
    // destructor (where only this class's operations are reached).
    void BeforeDestruction();

    // ---- parameters
    void UpdateParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void UpdateParams(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues);
    std::shared_ptr<IMiscParams> GatherParams();
    void GatherParams(const std::shared_ptr<IMiscParams>& vParams);
    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }
    // True when this call took the lock.
    bool LockChange();
    void UnLockChange() { FChangeLocked = false; }
    bool ChangeLocked() const { return FChangeLocked; }

    // ---- seeds and session
    // The session in the "Session" param's object slot (never read from
    // text); EInvalidCast for an object of another class.
    TprmSession* GetSession();
    TprmSession* Session() { return GetSession(); }
    std::string GetSeedName();
    std::string SeedName() { return GetSeedName(); }
    TSeedItem* GetSeedItem();
    TSeedItem* SeedItem() { return GetSeedItem(); }
    virtual TSeedItems* GetSeedItems();
    TSeedItems* SeedItems() { return GetSeedItems(); }
    std::string GetHelpFileName() override;

    // ---- privileges and closing
    void UpdateSecurity();
    void UpdateSecurity(TPrivileges* vPrivileges);
    // Class-level in spirit: adds the privileges the form offers.
    virtual void EnumPrivileges(TSeedItem* /*vSeedItem*/, TCustomPrivileges* /*vPrivileges*/) {}
    virtual bool ValidateClose(Integer vCloseMode);
    bool CloseQuery() override;
    TCloseAction CloseAction() const { return FCloseAction; }
    void SetCloseAction(TCloseAction Value) { FCloseAction = Value; }

    // ---- application events and keys
    void LanguageChanged(const TprmLanguageInfo& Info) override;
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool& Handled) override;
    bool ProcessAppShortCut(TShiftState vShift, Word vKey);
    // True until the first idle moment was handled.
    bool Starting() const { return !FStartUp; }
    // F5 without modifiers asks for a refresh; Alt+Space opens the form menu.
    virtual void KeyDown(Word& Key, TShiftState Shift);
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

    // ---- placement and the side strip
    void ShowOnFront();
    void FitToWidth();
    void FitToClient();
    void Inflate(Integer vWidth);
    TRect OriginalBoundRect() const { return BoundsRect(); }
    void CorrectPosition();
    void InvalidateMDIClient() {}
    // The main window, when it is a framework main window other than this
    // form and this form is not embedded.
    IprmMainForm* prmMainForm();
    Integer SidesControlsWidth();
    bool NeedSidesControls() { return SidesControlsWidth() != 0; }
    bool TopSidesControls() const { return false; }
    TprmPanel* SideControlsPanel() const { return FSideControlsPanel; }
    bool IsCaptionStored() { return DoIsCaptionStored(); }
    void FlipChildren(bool vAllLevels);

    // ---- remembered values
    bool UseDefaults();
    void LoadDefaults(bool vAll);
    void SaveDefaults(bool vAll);
    std::unique_ptr<TprmDefaultItems> EnumDefaults(bool vAll);
    std::string EnumFavoritesStr();
    void DeleteDefaults();
    virtual std::string DefaultsProfileName();

    // ---- the form menu
    TFormMenu& FormMenu() { return FFormMenu; }
    // Runs the command of one of the five entries; false for another number.
    bool SysCommand(Cardinal vCommand);
    TMenuItem* SaveLanguageMnu() const { return FSaveLanguageMnu.get(); }
    TMenuItem* AboutFormMnu() const { return FAboutFormMnu.get(); }
    TMenuItem* CaptureFormMnu() const { return FCaptureFormMnu.get(); }
    TMenuItem* SaveDefaultsMnu() const { return FSaveDefaultsMnu.get(); }
    TMenuItem* DeleteDefaultsMnu() const { return FDeleteDefaultsMnu.get(); }
    void SaveLanguageClick();
    void AboutFormClick();
    void CaptureFormClick();
    void SaveDefaultsClick();
    void DeleteDefaultsClick();

    virtual bool AutoClose() { return true; }
    virtual bool MultiLanguageEnabled() { return true; }
    virtual bool DoGetIsEmbeded() { return false; }

protected:
    // ---- hooks, empty unless noted
    virtual void DoEnterSizeMove() {}
    virtual void DoExitSizeMove() {}
    virtual void DoRegisterSysMenu() {}
    virtual void DoGetSeedName(std::string& /*vName*/) {}
    virtual void DoFixupParams(const std::shared_ptr<IMiscParams>& /*vParams*/) {}
    // The form's icon from the seed's icon.
    virtual void DoParamsChanged();
    virtual void DoParamsUpdated() {}
    virtual void DoLanguageChanged(const TprmLanguageInfo& Info);
    virtual std::string SupportLangSource() { return {}; }
    virtual void DoDeleteDefaults() {}
    virtual void DoStartUp() {}
    virtual void DoAppIdleEvent() {}
    virtual void DoAppRestore() {}
    virtual void DoAppActivate() {}
    virtual void DoAppDeactivate() {}
    virtual void DoAppMessage(TMsg& /*Msg*/, bool& /*Handled*/) {}
    virtual void DoProcessAppShortCut(TShiftState /*vShift*/, Word /*vKey*/, bool& /*Handled*/) {}
    virtual TColor DefaultColor() { return clNone; }
    virtual void DoFlipControls(bool vAllLevels);
    virtual void DoSaveDefaults(TprmDefaultItems& vItems);
    virtual void DoLoadDefaults(TprmDefaultItems& vItems);
    virtual bool DoUseDefaults() { return false; }
    virtual void DoGatherParams(const std::shared_ptr<IMiscParams>& /*vParams*/) {}
    virtual void DoInitCloseValidators(Integer /*vCloseMode*/) {}
    virtual void DoAcceptClose(Integer /*vCloseMode*/, bool& /*vCanClose*/) {}
    virtual void DoDefaultsLoaded() {}
    virtual void DoUpdateSecurity(TPrivileges* /*vPrivileges*/) {}
    virtual void DoReadCustomDefaults(bool /*vAll*/, TprmDefaultItems& /*vItems*/) {}
    virtual void DoWriteCustomDefaults(bool /*vAll*/, TprmDefaultItems& /*vItems*/) {}
    virtual bool DoIsCaptionStored() { return GetSeedItem() == nullptr; }
    virtual void DoRequestRefresh() {}
    // The side strip's width in points; 0: no strip.
    virtual Integer DoGetSidesControlsWidth() { return 0; }
    virtual void DoCreateSidesControls(TprmPanel* /*vPanel*/) {}
    virtual void DoHide();
    // The caption changed: the main window learns it after the current event.
    virtual void CaptionChanged();

    void DoShow() override;
    void DoClose(TCloseAction& Action) override;
    TApplicationEvents* Events() const { return FEvents.get(); }
    // BeforeDestruction ran: the application's events no longer reach the form.
    bool ClosingForGood() const { return FBeforeDestructionDone; }
    // The favourites of the form's session, else of the current session.
    TprmFavoriteItems* CurrentFavorites();

private:
    void EnsureLoaded();
    void UpdateScale();
    void CreateSidesControls();
    void RegisterSysMenu();
    void SupportDefaults(TprmDefaultItems& vItems, bool vWrite, bool vAll);
    void HandleIdle();
    bool IsFromFavorite();

    std::unique_ptr<TMenuItem> FSaveLanguageMnu;
    std::unique_ptr<TMenuItem> FDeleteDefaultsMnu;
    std::unique_ptr<TMenuItem> FSaveDefaultsMnu;
    std::unique_ptr<TMenuItem> FAboutFormMnu;
    std::unique_ptr<TMenuItem> FCaptureFormMnu;
    TCloseAction FCloseAction = caFree;
    std::unique_ptr<TApplicationEvents> FEvents;
    bool FStartUp = false;
    std::shared_ptr<IMiscParams> FParams;
    bool FDisableSaveDefault = false;
    std::string FSeedName;
    TprmSession* FSession = nullptr;
    bool FChangeLocked = false;
    bool FScaled = false;
    TprmPanel* FSideControlsPanel = nullptr;
    std::unique_ptr<TprmPanel> FSideControlsPanelOwned;
    bool FCreateSidesControls = false;

    bool FLoaded = false;
    bool FBeforeDestructionDone = false;
    TFormMenu FFormMenu;
    // The event bus and the queued caption notices hold the form through
    // these: a notice that runs after the form is gone finds nothing.
    std::shared_ptr<IEventer> FEventerProxy;
    std::shared_ptr<TprmForm*> FSelfRef;
    std::unique_ptr<QObject> FWindowWatcher;
};

template <std::derived_from<TprmForm> T> T* TprmForm::CreateAs(TCreateFormStyle /*vStyle*/) {
    auto form = std::make_unique<T>();
    T* result = form.get();
    result->EnsureLoaded();
    tkForms::EnsureApplication().AddForm(std::move(form));
    return result;
}

// ============================================================================
// The main window
// ============================================================================

class TprmMainForm;

// Queues the main window's tick once a second until terminated.
class TprmTimeThread : public TThread {
public:
    explicit TprmTimeThread(TprmMainForm* vForm) : TThread(false), FForm(vForm) {}
    std::string ClassName() const override { return "TprmTimeThread"; }
    TprmMainForm* Form() const { return FForm; }
    // How many clock threads are running now (tests).
    static Integer RunningCount();

protected:
    void Execute() override;

private:
    TprmMainForm* FForm;
};

class TprmMainForm : public TprmForm, public IprmMainForm {
public:
    using TChildForms = std::vector<TCustomForm*>;

    TprmMainForm();
    ~TprmMainForm() override;
    std::string ClassName() const override { return "TprmMainForm"; }

    void Loaded() override;

    // ---- IprmMainForm
    void FormAdd(TCustomForm* Form) override;
    void FormRemove(TCustomForm* Form) override;
    void FormChanged(TCustomForm* Form) override;

    bool FullWindow() const { return FFullWindow; }
    void SetFullWindow(bool Value);
    bool SDIMode() const { return FSDIMode; }
    void SetSDIMode(bool Value) { FSDIMode = Value; }
    TCustomForm* LastActiveForm() const { return FLastActiveForm; }
    const TChildForms& ChildForms() const { return FChildForms; }
    const TChildForms& TempHideForms() const { return FTempHideForms; }
    bool ForceClose = false;
    TprmTimeThread* TimeThread() const { return FTimeThread.get(); }

    void ReloadMenu();
    void RefreshMenu();
    void EnumForms(TChildForms& vList);
    TChildForms EnumForms();
    bool CloseFormsQuery();
    void CloseForms();
    void HideTempForms();
    void UnhideTempForms();
    bool CloseQuery() override;

    // The clock's tick, on the main thread.
    virtual void DoCurrentTimeChanged() {}
    virtual void DoSeedsAction(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool& vResult);
    virtual void DoGaugeOperation(TGaugeOperation /*vOperation*/, bool /*vForSub*/, Integer /*vValue*/,
                                  const std::string& /*vText*/) {}

protected:
    virtual void DoFullWindowChanged(bool /*vFull*/) {}
    virtual void DoRegisterSeedList(TSeedsList* /*vList*/) {}
    virtual void DoExecuteSeedItem(const std::shared_ptr<IMiscParams>& /*vParams*/) {}
    virtual void DoMenuRefreshed() {}
    virtual bool UseTime() { return false; }
    virtual void DoAppShowHintEvent(std::string& /*vHintStr*/, bool& /*vCanShow*/, THintInfo& /*vHintInfo*/) {}
    virtual void DoAppHintEvent() {}
    virtual void DoFormAdd(TCustomForm* /*Form*/) {}
    virtual void DoFormChanged(TCustomForm* /*Form*/) {}
    virtual void DoFormRemove(TCustomForm* /*Form*/) {}
    virtual void DoActiveForm(TCustomForm* /*Form*/) {}

    void DoLanguageChanged(const TprmLanguageInfo& Info) override;
    void DoStartUp() override;
    void DoAppActivate() override;
    void DoAppDeactivate() override;
    void DoAppMessage(TMsg& Msg, bool& Handled) override;
    void DoProcessAppShortCut(TShiftState vShift, Word vKey, bool& Handled) override;
    bool DoUseDefaults() override { return false; }
    void HandleException(std::exception_ptr Error);

private:
    void SwitchForm(bool vNext);
    void StopClock();

    std::unique_ptr<TprmTimeThread> FTimeThread;
    bool FFullWindow = false;
    Qt::WindowFlags FSaveFlags;
    bool FSDIMode = true;
    TCustomForm* FLastActiveForm = nullptr;
    TChildForms FChildForms;
    TChildForms FTempHideForms;
    std::shared_ptr<ISeed> FSeedProxy;
    std::shared_ptr<IGauge> FGaugeProxy;
    std::shared_ptr<TprmMainForm*> FMainRef;
};

// The owner-drawn look of popup menu items (colours 0x00BBGGRR).
class TModernMenu {
public:
    // "-": 8 high; any other item 34 high and its caption's width + 120 wide, at least 200.
    static void MeasureItem(TCanvas& vCanvas, const TMenuItem& vItem, Integer& vWidth, Integer& vHeight);
    static void DrawItem(TCanvas& vCanvas, const TMenuItem& vItem, const TRect& vRect, bool vSelected);
};
