#pragma once

// Forms with a side column of links (unit prmExtend).
//
// - The side column's containers, links and labels (prmExtend.cpp):
//   TTBXAlignmentPanel and TTBXPageScroller stack their controls along an
//   edge, each control with its own margins; TToolLink is a link with an
//   icon, a hover look, a hint and a click handler or a popup menu;
//   TTBXLabel groups links under a bold caption. RegisterToolLink and
//   RegisterToolLabel make them for a form.
// - TprmExForm (prmExtend.cpp): the framework form with that side column and
//   a Close (and, for modal forms, an OK) button.
// - TExDBForm (prmExtendDB.cpp): the data form with the side column filled
//   for record work: the navigator, the New, Edit and Delete buttons, the
//   links of the form's state, and Close turning into Cancel while a record
//   is entered or edited.
// Main thread only.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmDBNavigator.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TPopupMenu;
class TToolLink;

enum TExFormSideControlsStyle : int { scsNone, scsNormal, scsModal };

// ============================================================================
// Side column containers
// ============================================================================

struct TTBXMargins {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    bool operator==(const TTBXMargins&) const = default;
};

// A container that docks its controls along its edges in the order they
// were added (top ones downwards, bottom ones upwards, left and right ones
// inwards; the client one fills the rest), each inside its own margins. It
// lays them out itself, so the controls keep the toolkit's alNone; Dock
// answers where one sits. While updating (BeginUpdate) it neither lays out
// nor redraws. With AutoSize its height (or, docked left or right, its
// width) follows what it holds.
class TTBXStackPanel : public TCustomControl {
public:
    TTBXStackPanel();
    ~TTBXStackPanel() override;
    std::string ClassName() const override { return "TTBXStackPanel"; }

    // Places vControl in the panel at that edge with those margins.
    void AddControl(TControl* vControl, TAlign vDock, const TTBXMargins& vMargins = {});
    // Takes the control over: it is freed by FreeControls or with the panel.
    template <class T> T* Adopt(std::unique_ptr<T> vControl, TAlign vDock, const TTBXMargins& vMargins = {}) {
        T* result = vControl.get();
        FOwned.push_back(std::move(vControl));
        AddControl(result, vDock, vMargins);
        return result;
    }
    // Frees the controls the panel owns; the others leave it.
    void FreeControls();
    TAlign Dock(const TControl* vControl) const;
    TTBXMargins Margins(const TControl* vControl) const;
    void SetMargins(TControl* vControl, const TTBXMargins& vMargins);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    // Lays the controls out now (nothing while updating).
    void Layout();

    void Resize() override;
    void Paint() override;

protected:
    // How far the content is scrolled up (the page scroller).
    virtual Integer ContentOffset() const { return 0; }
    // The extent the docked controls need, after a layout.
    Integer ContentExtent() const { return FContentExtent; }
    virtual void LayoutDone() {}

private:
    struct TEntry {
        TControl* Control;
        TAlign Dock;
        TTBXMargins Margins;
    };
    TEntry* Find(const TControl* vControl);
    const TEntry* Find(const TControl* vControl) const;
    // Forgets the entries of controls that are no longer in the panel.
    void Prune();

    std::vector<TEntry> FEntries;
    std::vector<std::unique_ptr<TControl>> FOwned;
    Integer FUpdateCount = 0;
    Integer FContentExtent = 0;
    bool FAutoSize = false;
    bool FParentColor = true;
    bool FDoubleBuffered = true;
    bool FLayingOut = false;
};

// The top block of a side column.
class TTBXAlignmentPanel : public TTBXStackPanel {
public:
    std::string ClassName() const override { return "TTBXAlignmentPanel"; }
};

// The scrolling area that holds the links: the content moves with the wheel
// and ScrollBy; with AutoRange the range is what the links need.
class TTBXPageScroller : public TTBXStackPanel {
public:
    std::string ClassName() const override { return "TTBXPageScroller"; }

    Integer Range() const { return FRange; }
    void SetRange(Integer Value);
    bool AutoRange() const { return FAutoRange; }
    void SetAutoRange(bool Value);
    // How far the content is scrolled, 0 .. Range - height.
    Integer Position() const { return FPosition; }
    void SetPosition(Integer Value);
    void ScrollBy(Integer Delta) { SetPosition(FPosition + Delta); }

    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;

protected:
    Integer ContentOffset() const override { return FPosition; }
    void LayoutDone() override;

private:
    Integer FRange = 0;
    bool FAutoRange = true;
    Integer FPosition = 0;
};

// ============================================================================
// Links and labels
// ============================================================================

using TLinkClick = std::function<void(TToolLink* Sender)>;

// A link: an icon and a caption in the link colour. The mouse over it paints
// the background in that colour and the text white; a click focuses the
// link, then runs OnClick.
class TToolLink : public TCustomControl {
public:
    TToolLink();
    ~TToolLink() override;
    std::string ClassName() const override { return "TToolLink"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    // The text colour (the link colour).
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    TColor EnterColor() const { return FEnterColor; }
    void SetEnterColor(TColor Value) { FEnterColor = Value; }
    TTBXMargins TextMargins() const { return FTextMargins; }
    void SetTextMargins(const TTBXMargins& Value);
    TCustomImageList* Images() const { return FImages; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImage(TCustomImageList* vImages, Integer vIndex);
    // Not owned.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    bool MouseInside() const { return FMouseInside; }

    // The height the caption, the icon and the margins need.
    void SizeToContent();
    // Focuses the link, then runs OnClick.
    void Click();
    // The mouse entered or left (the hover look).
    void DoMouseEnter();
    void DoMouseLeave();

    TLinkClick OnClick;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    std::string FCaption;
    TColor FFontColor = clWindowText;
    TColor FEnterColor = clNone;
    TTBXMargins FTextMargins;
    TCustomImageList* FImages = nullptr;
    Integer FImageIndex = -1;
    TPopupMenu* FPopupMenu = nullptr;
    bool FDoubleBuffered = true;
    bool FMouseInside = false;
    bool FPressed = false;
    std::unique_ptr<QObject> FHoverWatcher;
};

// A bold caption that groups the links below it; underlined in its own
// colour when it has a caption.
class TTBXLabel : public TCustomControl {
public:
    TTBXLabel();
    std::string ClassName() const override { return "TTBXLabel"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    bool Underline() const { return FUnderline; }
    TColor UnderlineColor() const { return FUnderlineColor; }
    void SetUnderline(bool vUnderline, TColor vColor);
    TTBXMargins TextMargins() const { return FTextMargins; }
    void SetTextMargins(const TTBXMargins& Value);
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    void SizeToContent();

    void Paint() override;

private:
    std::string FCaption;
    TColor FFontColor = clWindowText;
    bool FUnderline = false;
    TColor FUnderlineColor = clNone;
    TTBXMargins FTextMargins;
    bool FDoubleBuffered = true;
};

// What owns the links and labels of a form: the form itself. Controls the
// owner makes for a container are freed when the container is cleared for
// the next links, or with the owner.
class TprmLinkOwner {
public:
    virtual ~TprmLinkOwner();
    // Keeps the control and places it in vParent at the top (nowhere for no
    // parent: such a control stays invisible).
    template <class T> T* AdoptLink(std::unique_ptr<T> vControl, TWinControl* vParent) {
        T* result = vControl.get();
        PlaceLink(std::unique_ptr<TControl>(std::move(vControl)), vParent);
        return result;
    }
    // Frees the links kept for vParent; other controls leave it.
    void FreeLinks(TWinControl* vParent);
    // The links and labels kept, in the order made.
    std::vector<TControl*> Links() const;

private:
    void PlaceLink(std::unique_ptr<TControl> vControl, TWinControl* vParent);

    std::vector<std::unique_ptr<TControl>> FLinks;
};

namespace prmExtend {

// The dim grey of labels without their own colour (RGB 105, 105, 105) and
// the dark slate grey of their underline (RGB 47, 79, 79).
inline constexpr TColor LabelDefaultColor = 0x696969;
inline constexpr TColor LabelUnderlineColor = 0x4F4F2F;
// Captions longer than this are cut by the column: the hint shows them.
inline constexpr Integer LongCaptionLength = 30;

// A link made for vForm in vParent: caption translated, the hint the caption
// for "-" (and for a caption of more than 30 characters), vData as its tag,
// vImage the name of a 16-pixel icon of the application's icons; the link
// colour vColor, or the hot-light colour lightened by 20 for clNone.
TToolLink* RegisterToolLink(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption,
                            TLinkClick vOnClick, Int64 vData, bool vEnabled = true, const std::string& vImage = {},
                            const std::string& vHint = {}, TColor vColor = clNone);
// The same with an object as the data: its address is the tag, the object
// the tag object.
TToolLink* RegisterToolLink(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption,
                            TLinkClick vOnClick, TObject* vData, bool vEnabled = true, const std::string& vImage = {},
                            const std::string& vHint = {}, TColor vColor = clNone);
// A bold label in vColor (dim grey for clNone); a caption is translated and
// underlined in dark slate grey.
TTBXLabel* RegisterToolLabel(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption,
                             TColor vColor = clNone);
// A link that opens vPopupMenu (not owned) under it when clicked.
TToolLink* RegisterPopupLink(TprmLinkOwner& vForm, TWinControl* vParent, const std::string& vCaption,
                             TPopupMenu* vPopupMenu, Int64 vTag, bool vEnabled, const std::string& vImage,
                             const std::string& vHint, TColor vColor);
// The side column's top block and links page, in vPanel: the block sized
// to what it holds and docked at vDock, the page filling the rest.
std::unique_ptr<TTBXAlignmentPanel> MakeAlignmentPanel(TWinControl* vPanel, TAlign vDock);
std::unique_ptr<TTBXPageScroller> MakeLinksPage(TWinControl* vPanel, int vTabOrder);
// Where a popup link opens its menu: under the link, at its right end in a
// right-to-left layout, else at its left end (screen coordinates).
TPoint PopupPoint(const TToolLink& vLink);
// Opens the link's popup menu at PopupPoint.
void PopupLinkClick(TToolLink* vLink);
// Rebuilds the links of vParent: no layout and no redrawing while vForm's
// links there are freed and vBuild makes the new ones; then it lays out,
// redraws at once and queues one more repaint (owned by vQueueOwner).
void RebuildLinks(TprmLinkOwner& vForm, TWinControl* vParent, const void* vQueueOwner,
                  const std::function<void()>& vBuild);

} // namespace prmExtend

// ============================================================================
// The form with side links
// ============================================================================

class TprmExForm : public TprmForm, public TprmLinkOwner {
public:
    TprmExForm();
    ~TprmExForm() override;
    std::string ClassName() const override { return "TprmExForm"; }

    TTBXAlignmentPanel* AlignmentPanel() const { return FAlignmentPanel; }
    TTBXPageScroller* LinksPage() const { return FLinksPage; }
    TprmCloseBtn* CloseBtn() const { return FCloseBtn.get(); }
    TprmButton* OKBtn() const { return FOKBtn.get(); }
    TExFormSideControlsStyle SideControlsStyle() { return DoGetSideControlsStyle(); }

    TToolLink* RegisterToolLink(const std::string& vCaption, TLinkClick vOnClick, Int64 vTag = 0, bool vEnabled = true,
                                const std::string& vImage = {}, const std::string& vHint = {}, TColor vColor = clNone);
    template <class T>
    TToolLink* RegisterToolLink(const std::string& vCaption, TLinkClick vOnClick, T* vData, bool vEnabled = true,
                                const std::string& vImage = {}, const std::string& vHint = {}, TColor vColor = clNone) {
        return AddObjectLink(vCaption, std::move(vOnClick), const_cast<std::remove_const_t<T>*>(vData), vEnabled,
                             vImage, vHint, vColor);
    }
    // A link that opens vPopupMenu (not owned) under it.
    TToolLink* RegisterToolLink(const std::string& vCaption, TPopupMenu* vPopupMenu, Int64 vTag = 0,
                                bool vEnabled = true, const std::string& vImage = {}, const std::string& vHint = {},
                                TColor vColor = clNone);
    // None when vCheck is false.
    TTBXLabel* RegisterToolLabel(const std::string& vCaption, TColor vFontColor = clNone, bool vCheck = true);
    // A framework button "_<Name>" captioned with the translation of
    // "msg<Name>", at the top or bottom of the side column, with the 24-pixel
    // icon of that name.
    TprmButton* RegisterToolButton(const std::string& vName, TNotifyProc vOnClick, bool vTop);
    void BuildLinks() { BuildLinks(DoGetLinksParent()); }
    void BuildLinks(TWinControl* vParent);
    void PopupLinkClick(TToolLink* Sender) { prmExtend::PopupLinkClick(Sender); }

protected:
    virtual TExFormSideControlsStyle DoGetSideControlsStyle() { return scsNone; }
    virtual void DoBuildLinks() {}
    virtual TWinControl* DoGetLinksParent() { return FLinksPage; }

    // 120 points with a side column, else none.
    Integer DoGetSidesControlsWidth() override;
    void DoCreateSidesControls(TprmPanel* vPanel) override;

private:
    TToolLink* AddObjectLink(const std::string& vCaption, TLinkClick vOnClick, void* vData, bool vEnabled,
                             const std::string& vImage, const std::string& vHint, TColor vColor);

    std::unique_ptr<TTBXAlignmentPanel> FAlignmentPanelOwned;
    std::unique_ptr<TTBXPageScroller> FLinksPageOwned;
    TTBXAlignmentPanel* FAlignmentPanel = nullptr;
    TTBXPageScroller* FLinksPage = nullptr;
    std::unique_ptr<TprmCloseBtn> FCloseBtn;
    std::unique_ptr<TprmButton> FOKBtn;
    std::vector<std::unique_ptr<TprmButton>> FToolButtons;
};

// ============================================================================
// The data form with side column and record buttons
// ============================================================================

// A framework button that follows the record state of its data form.
class TprmDBButton : public TprmButton, public IDBControl {
public:
    std::string ClassName() const override { return "TprmDBButton"; }
    void DBStateChanged(TprmDBState State) override { DoDBStateChanged(State); }
    // The button's form when it is a data form.
    TprmDBForm* ParentDBForm() const { return prmDBCtrls::DBFormOf(this); }

protected:
    virtual void DoDBStateChanged(TprmDBState /*State*/) {}
    // Captions: the translation with its access key; and the icon of that name.
    void SetLook(std::string_view vMsgID, const std::string& vIcon);
    // Visible only while it was and the form is not read-only.
    void FollowReadOnly();
};

class TprmNewBtn : public TprmDBButton {
public:
    std::string ClassName() const override { return "TprmNewBtn"; }

protected:
    void DoClick() override;
    void DoDBStateChanged(TprmDBState State) override;
};

// Edit in browse; Save (a post) while a record is new or edited.
class TprmEditBtn : public TprmDBButton {
public:
    std::string ClassName() const override { return "TprmEditBtn"; }

protected:
    void DoClick() override;
    void DoDBStateChanged(TprmDBState State) override;
};

class TprmDeleteBtn : public TprmDBButton {
public:
    std::string ClassName() const override { return "TprmDeleteBtn"; }

protected:
    void DoClick() override;
    void DoDBStateChanged(TprmDBState State) override;
};

// Close in browse (a modal form ends with Cancel, another closes); Cancel
// while a record is new or edited.
class TprmDBCloseBtn : public TprmDBButton {
public:
    std::string ClassName() const override { return "TprmDBCloseBtn"; }

protected:
    void DoClick() override;
    void DoDBStateChanged(TprmDBState State) override;
};

class TExDBForm : public TprmDBForm, public TprmLinkOwner {
public:
    TExDBForm();
    ~TExDBForm() override;
    std::string ClassName() const override { return "TExDBForm"; }

    TTBXAlignmentPanel* AlignmentPanel() const { return FAlignmentPanel; }
    TTBXPageScroller* LinksPage() const { return FLinksPage; }
    TprmDBNavigator* DBNavigator() const { return FDBNavigator; }
    TprmNewBtn* NewBtn() const { return FNewBtn; }
    TprmEditBtn* EditBtn() const { return FEditBtn; }
    TprmDeleteBtn* DeleteBtn() const { return FDeleteBtn; }
    TprmDBCloseBtn* CloseBtn() const { return FCloseBtn.get(); }

    // The caption of the find link ("بحث  (F3)") and of its label ("خيارات").
    static constexpr std::string_view FindLinkCaption = "\xD8\xA8\xD8\xAD\xD8\xAB  (F3)";
    static constexpr std::string_view OptionsLabelCaption = "\xD8\xAE\xD9\x8A\xD8\xA7\xD8\xB1\xD8\xA7\xD8\xAA";

    void BuildLinks(TprmDBState State);
    TToolLink* RegisterToolLink(const std::string& vCaption, TLinkClick vOnClick, Int64 vTag = 0, bool vEnabled = true,
                                const std::string& vImage = {}, const std::string& vHint = {}, TColor vColor = clNone);
    TToolLink* RegisterToolLink(const std::string& vCaption, TLinkClick vOnClick, TObject* vData, bool vEnabled = true,
                                const std::string& vImage = {}, const std::string& vHint = {}, TColor vColor = clNone);
    TToolLink* RegisterToolLink(const std::string& vCaption, TPopupMenu* vPopupMenu, Int64 vTag = 0,
                                bool vEnabled = true, const std::string& vImage = {}, const std::string& vHint = {},
                                TColor vColor = clNone);
    TTBXLabel* RegisterToolLabel(const std::string& vCaption, bool vCheck = true);
    // Runs the find: a record found becomes the current one.
    void FindRecord();

    // F3 runs the find when the table binding names a find class.
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    virtual void DoUpdateDBNavigator(Int64 vID);
    virtual bool DoUseDBControls() { return true; }
    virtual bool DBControlsVisible() { return true; }
    virtual void DoBuildLinks(TprmDBState /*State*/) {}

    void DoParamsUpdated() override;
    void DoLanguageChanged(const TprmLanguageInfo& Info) override;
    void DoStartUp() override;
    void DoUpdateSecurity(TPrivileges* vPrivileges) override;
    // Always 90 points.
    Integer DoGetSidesControlsWidth() override { return 90; }
    void DoCreateSidesControls(TprmPanel* vPanel) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoLoadID(Int64 vID) override;

private:
    template <class T> T* AddRecordButton(TTBXMargins vMargins, int vTabOrder, const std::string& vIcon);

    std::unique_ptr<TTBXAlignmentPanel> FAlignmentPanelOwned;
    std::unique_ptr<TTBXPageScroller> FLinksPageOwned;
    TTBXAlignmentPanel* FAlignmentPanel = nullptr;
    TTBXPageScroller* FLinksPage = nullptr;
    TprmNewBtn* FNewBtn = nullptr;
    TprmEditBtn* FEditBtn = nullptr;
    TprmDeleteBtn* FDeleteBtn = nullptr;
    TprmDBNavigator* FDBNavigator = nullptr;
    std::unique_ptr<TprmDBCloseBtn> FCloseBtn;
};

namespace prmExtend {
// The side margins of the record buttons in a column of vPanelWidth pixels:
// what the column has beyond 100 points goes to the side away from the
// reading start, so the buttons stay about 100 points wide; 2 otherwise.
// Top and bottom 1.
TTBXMargins RecordButtonMargins(Integer vPanelWidth, bool vRightToLeft);
} // namespace prmExtend
