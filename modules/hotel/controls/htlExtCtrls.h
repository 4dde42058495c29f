#pragma once

// The reception's room plan (unit htlExtCtrls): the hotel's rooms as rows,
// grouped in sections, down a column on one side, and a time axis of days
// across the rest, with every booking a rounded bar in its room's row.
//
// TReceptionPlan is the plan without a window: its four lists (sections,
// rooms, room states, bars), the time axis, the rows, the bars' rectangles,
// the hit tests, the scrolling by sections, the selection and the blinking.
// It is tested without a display. TReceptionManager is the control that
// paints it, follows the mouse, shows the hint and runs the clock. The cell
// painting (DrawCell) is here too; the hint is the framework's
// TCustomRCMToolTip, 230/255 opaque.
// The plan knows nothing of the database; htlDBCtrls fills it.

#include "framework/controls/prmCtrls.h"
#include "framework/objects/prmTextUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum TReceptionDisplay : int { adDay, adWeek, adMonth, adYear };

// A booking state code: -100 struck off, -1 cancelled, 1 temporary, 4
// confirmed, 100 active, 200 pending, 400 finished.
using TRCMState = Integer;

namespace TRCMStateHelper {
inline bool IsPreActive(TRCMState v) { return v == 1 || v == 4; }
inline bool IsVisible(TRCMState v) { return v == 1 || v == 4 || v == 100 || v == 200; }
} // namespace TRCMStateHelper

class TReceptionPlan;
class TSectionItem;

class TPartStateItem {
public:
    std::string Name;
    Integer ID = 0;
    TColor Color = clWhite;
    bool DenyCheckIn = false;
    bool DenyRegister = false;
};

// One room row.
class TPartItem {
public:
    explicit TPartItem(TReceptionPlan* vPlan) : FPlan(vPlan) {}
    virtual ~TPartItem();

    std::string Name;
    Integer ID = 0;
    Integer Index = 0;
    TColor Color = clBlack;
    Integer State = 0;
    std::string Beds;
    std::string Tier;
    Int64 Tag = 0;

    TReceptionPlan* Plan() const { return FPlan; }
    TSectionItem* Section() const { return FSection; }
    // Moves the room from its section's rooms to the new one's.
    void SetSection(TSectionItem* Value);
    Integer SectionID() const;
    TPartStateItem* StateItem() const;
    std::string StateName() const;
    std::string SectionCode() const;
    std::string SectionName() const;
    std::string SectionParent() const;
    bool DenyCheckIn() const;
    bool DenyRegister() const;
    // The hint's names and values, in order; a value "-" is a title row.
    virtual std::vector<std::pair<std::string, std::string>> GetHint() const;
    virtual void DblClick() {}

private:
    TReceptionPlan* FPlan;
    TSectionItem* FSection = nullptr;
};

class TSectionItem {
public:
    ~TSectionItem();
    std::string Name;
    Integer ID = 0;
    TColor Color = clBlack;
    std::string Code;
    // The name of the section's hotel.
    std::string Parent;
    // Its rooms, in the order they joined (not owned).
    std::vector<TPartItem*> Parts;
};

// One booking bar.
class TCustomReceptionItem {
public:
    TCustomReceptionItem() = default;
    virtual ~TCustomReceptionItem() = default;

    TReceptionPlan* Manager() const { return FManager; }

    // The whole day only.
    TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(TDateTime Value);
    TDateTime EndDate() const { return FEndDate; }
    void SetEndDate(TDateTime Value);
    Integer Part() const { return FPart; }
    void SetPart(Integer Value);
    TRCMState State() const { return FState; }
    void SetState(TRCMState Value);

    std::string Note;
    std::string Name;
    std::string Code;
    std::string UID;
    Integer GID = 0;
    std::string Subject;
    bool Blinked = false;
    // Named extra values of the bar.
    std::map<std::string, std::string> Params;

    // The bar's room, looked up by Part in the plan's rooms.
    TPartItem* PartItem() const;
    // StartDate + the plan's check-in hour; EndDate + its check-out hour.
    TDateTime FromDate() const;
    TDateTime ToDate() const;
    bool Visible() const;
    // Temporary and its check-in hour passed; active and its check-out hour passed.
    bool IsCanceling() const;
    bool IsPending() const;
    bool IsBlinking() const { return IsCanceling() || IsPending(); }
    std::vector<std::pair<std::string, std::string>> GetHint() const;

    bool Edit();
    // Its StartDate becomes the date (EndDate kept).
    void MoveToDate(TDateTime vDate);
    void SendTo(Integer vPart);
    virtual void Click() {}
    virtual void DblClick() { (void)Edit(); }

protected:
    virtual bool DoEdit() { return false; }
    virtual void DoStateChange(TRCMState vOld, TRCMState vNew);

private:
    friend class TReceptionPlan;
    TReceptionPlan* FManager = nullptr;
    TDateTime FStartDate;
    TDateTime FEndDate;
    Integer FPart = 0;
    TRCMState FState = 1;
    mutable TPartItem* FPartItem = nullptr;
};

using TReceptionItem = TCustomReceptionItem;

// The plan without its window.
class TReceptionPlan {
public:
    static constexpr Integer HeaderHeight = 35;
    static constexpr Integer FooterHeight = 18;
    static constexpr Integer ColumnWidth = 140;
    static constexpr Integer RoomRowHeight = 60;

    TReceptionPlan();
    virtual ~TReceptionPlan();
    TReceptionPlan(const TReceptionPlan&) = delete;
    TReceptionPlan& operator=(const TReceptionPlan&) = delete;

    // ---- the lists
    const std::vector<std::unique_ptr<TCustomReceptionItem>>& Items() const { return FItems; }
    const std::vector<std::unique_ptr<TSectionItem>>& Sections() const { return FSections; }
    const std::vector<std::unique_ptr<TPartItem>>& Parts() const { return FParts; }
    const std::vector<std::unique_ptr<TPartStateItem>>& PartStates() const { return FPartStates; }
    // Joins the bar to the plan, which owns it from then on.
    TCustomReceptionItem* Add(std::unique_ptr<TCustomReceptionItem> vItem);
    TSectionItem* RegisterSection(Integer vID, const std::string& vCode, const std::string& vName,
                                  const std::string& vParent, TColor vColor);
    // The room joins section vSectionID when the plan has it.
    TPartItem* RegisterPart(Integer vSectionID, Integer vID, Integer vState, const std::string& vName,
                            const std::string& vTier, TColor vColor);
    TPartStateItem* RegisterPartState(Integer vID, const std::string& vName, bool vDenyCheckIn, bool vDenyRegister,
                                      TColor vColor);
    TSectionItem* FindSection(Integer vID) const;
    TPartItem* FindPart(Integer vID) const;
    TPartStateItem* FindPartState(Integer vID) const;
    TCustomReceptionItem* FindItem(const std::string& vUID) const;
    void ClearPartStates();
    void ClearParts();
    void ClearSections();
    void ClearItems();

    // ---- settings
    TReceptionDisplay Display() const { return FDisplay; }
    void SetDisplay(TReceptionDisplay Value);
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime Value);
    bool ShowFooter() const { return FShowFooter; }
    void SetShowFooter(bool Value);
    bool ShowNet() const { return FShowNet; }
    void SetShowNet(bool Value);
    bool FullHeight() const { return FFullHeight; }
    // Also goes back to the first section.
    void SetFullHeight(bool Value);
    // Minutes; below 15 stores 15.
    Integer Period() const { return FPeriod; }
    void SetPeriod(Integer Value);
    // Minutes; below 1 stores 1.
    Integer TimeSeparating() const { return FTimeSeparating; }
    void SetTimeSeparating(Integer Value);
    // Kept within the sections.
    Integer TopRow() const { return FTopRow; }
    void SetTopRow(Integer Value);
    // The time of day only.
    TDateTime TimeLineStart() const { return FTimeLineStart; }
    void SetTimeLineStart(TDateTime Value);
    TDateTime TimeLineEnd() const { return FTimeLineEnd; }
    void SetTimeLineEnd(TDateTime Value);
    // The plan's clock (the bars' blinking); the system clock when unset.
    std::function<TDateTime()> Clock;
    TDateTime Now() const { return Clock ? Clock() : rtl::Now(); }
    // The area the plan lays itself out in; (0, 0, 200, 200) until set.
    TRect VirtualRect() const { return FVirtualRect; }
    void SetVirtualRect(const TRect& Value);
    bool RightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool Value);

    // ---- the time axis
    Integer PeriodCount() const;
    TDateTime StartDate() const;
    TDateTime EndDate() const;
    Integer TotalDays() const;
    TDateTime PeriodDate(Integer vIndex) const;
    std::string PeriodCaption(Integer vIndex) const;
    // One screen forwards or backwards.
    void Next();
    void Prior();

    // ---- rectangles
    TRect HeaderRect() const;
    TRect FooterRect() const;
    TRect SectionsRect() const;
    TRect CornerRect() const;
    Integer PeriodWidth() const;
    TRect AreaRect() const;
    Integer DefRowHeight() const;
    Integer SectionHeight(const TSectionItem& vSection) const;
    // The room's row in the column's room part; false (and an empty
    // rectangle) when it is not shown.
    bool GetPartRect(const TPartItem* vPart, TRect& R) const;
    // The bar's rectangle; empty when its room has no row.
    TRect GetItemRect(const TCustomReceptionItem& vItem) const;
    // Each visible room's row, in painting order (the rows hit tests use).
    std::vector<std::pair<TPartItem*, TRect>> PartRows() const;
    Integer SectionsHeight() const;
    Integer CompletedRows() const;

    // ---- hit tests
    // The last bar of the list whose rectangle holds the point.
    TCustomReceptionItem* HitTest(Integer X, Integer Y) const;
    bool XInPartRect(Integer X) const;
    TPartItem* YToPartItem(Integer Y) const;
    bool YToPartID(Integer Y, Integer& vPart) const;
    TPartItem* PartHitTest(Integer X, Integer Y) const;
    bool XToDate(Integer X, TDateTime& vDate) const;
    bool XYToDate(Integer X, Integer Y, TDateTime& vDate) const;
    // The time of day to the nearest TimeSeparating minutes, a half down.
    void FixupTime(TDateTime& vDate) const;
    // A drop of a bar dragged from vStart: within 5 pixels nothing moves;
    // else its start becomes the day under X. Whether it moved.
    bool DropItem(TCustomReceptionItem& vItem, TPoint vStart, Integer X, Integer Y);

    // ---- selection and hover
    TCustomReceptionItem* Selected() const { return FSelected; }
    void SetSelected(TCustomReceptionItem* Value);
    TPartItem* SelectedPart() const { return FSelectedPart; }
    void SetSelectedPart(TPartItem* Value);
    TSectionItem* SelectedSection() const { return FSelectedSection; }
    void SetSelectedSection(TSectionItem* Value);
    Integer SelectedPartID() const { return FSelectedPart != nullptr ? FSelectedPart->ID : 0; }
    std::string SelectedUID() const { return FSelected != nullptr ? FSelected->UID : std::string(); }
    void SetSelectedUID(const std::string& Value);
    TCustomReceptionItem* OverItem() const { return FOverItem; }
    TPartItem* OverPart() const { return FOverPart; }
    // Whether the bar is drawn highlighted: under the mouse or of its group.
    bool IsHighlighted(const TCustomReceptionItem& vItem) const;

    // ---- reloading
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }
    // Remembers the selection, refills the lists (DoReload) and selects again.
    void Reload();
    std::function<void()> OnReload;
    std::function<void()> OnSelctedChanged;
    std::function<void()> OnSelctedPartChanged;

    // ---- hooks of the control and of the database plan
    virtual void PlanChanged() {}
    virtual void InvalidateRect(const TRect& /*R*/) {}
    virtual void DoReload() {}
    // A booking in the room from the date; nothing here.
    virtual bool CreateItem(Integer /*vPart*/, TDateTime /*vDate*/) { return false; }
    virtual void DoPartDblClick(TPartItem* /*vPart*/) {}
    virtual bool DoChangePartState(TPartItem* /*vPart*/, Integer /*vOld*/, Integer /*vNew*/) { return false; }
    virtual void DoItemStateChange(TCustomReceptionItem* /*vItem*/, TRCMState /*vOld*/, TRCMState /*vNew*/) {}

protected:
    void SetOverItemDirect(TCustomReceptionItem* Value) { FOverItem = Value; }
    void SetOverPartDirect(TPartItem* Value) { FOverPart = Value; }
    virtual void UpdateScrollBar() {}

private:
    // The rows of the sections from TopRow: each section with its top and height.
    template <class Visit> void WalkSections(Visit vVisit) const;

    std::vector<std::unique_ptr<TCustomReceptionItem>> FItems;
    std::vector<std::unique_ptr<TSectionItem>> FSections;
    std::vector<std::unique_ptr<TPartItem>> FParts;
    std::vector<std::unique_ptr<TPartStateItem>> FPartStates;
    TReceptionDisplay FDisplay = adMonth;
    TDateTime FDate;
    bool FShowFooter = false;
    bool FShowNet = false;
    bool FFullHeight = false;
    Integer FPeriod = 60;
    Integer FTimeSeparating = 15;
    Integer FTopRow = 0;
    TDateTime FTimeLineStart;
    TDateTime FTimeLineEnd;
    TRect FVirtualRect{0, 0, 200, 200};
    bool FRightToLeft = false;
    TCustomReceptionItem* FSelected = nullptr;
    TPartItem* FSelectedPart = nullptr;
    TSectionItem* FSelectedSection = nullptr;
    TCustomReceptionItem* FOverItem = nullptr;
    TPartItem* FOverPart = nullptr;
    Integer FUpdateCount = 0;
};

// ---------------------------------------------------------------- cells

struct TDrawCellInfo {
    TColor BKColor = tkGraphics::RGB(0xFD, 0xFD, 0xFD);
    TTextFlags Flags{txtCenter, txtMiddle, txtWordBreak, txtClips};
    bool DrawFrame = true;
    bool DrawShadow = false;
};

namespace htlExtCtrls {

TDrawCellInfo NewDrawCellInfo(TColor vColor, TTextFlags vFlags, bool vFrame, bool vShadow);
// A cell: its frame, the text's own rectangle filled and the text; what it
// covers is excluded from the clip (the whole cell when framed, else only
// the text's rectangle).
void DrawCell(TCanvas& vCanvas, const std::string& vText, const TRect& R);
void DrawCell(TCanvas& vCanvas, const std::string& vText, const TRect& R, const TDrawCellInfo& vInfo);
// The header's shadowed text: two silver copies one pixel to the right of
// R's origin, the text one pixel right and down.
void PaintShadowText(TCanvas& vCanvas, const std::string& vText, const TRect& R, TTextFlags vFlags);
// The short name of vDate's weekday in the user's language.
std::string DayName(TDateTime vDate);
// The name of a booking state; "غير محدد" for a code that is none.
std::string GetRCMStateName(TRCMState vState);
// The hint window's text of the pairs: a row "name=value" per pair with the
// name translated; a value "-" makes a title row of the name alone.
std::string HintText(const std::vector<std::pair<std::string, std::string>>& vPairs);

} // namespace htlExtCtrls

// ---------------------------------------------------------------- control

class TReceptionManager : public TCustomControl, public TReceptionPlan {
public:
    TReceptionManager();
    ~TReceptionManager() override;
    std::string ClassName() const override { return "TReceptionManager"; }

    TColor ClockOnColor = tkGraphics::RGB(0x00, 0x00, 0xFF);
    TColor ClockOffColor = tkGraphics::RGB(0xF5, 0xF5, 0xF5);
    TCustomRCMToolTip& HintWindow() { return *FHint; }
    // Whether Ctrl is held: the clock shows the date (tests set it).
    std::function<bool()> CtrlHeld;
    // The corner's text: the time "hh:nn:ss", or the date "yy-mm-dd" while Ctrl is held.
    std::string ClockText() const;
    // One tick of the 700 ms timer: the clock and the blinking bars repaint.
    void Tick();
    TTimer& Timer() { return FTimer; }

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;
    void Scroll(TScrollBarKind Kind, TScrollCode Code, Integer Pos) override;
    void Resize() override;
    void DoExit() override;
    // A click at a client point: the bar there, else the room.
    void ClickAt(Integer X, Integer Y);
    // A double click at a client point.
    void DblClickAt(Integer X, Integer Y);
    void SetOverItem(TCustomReceptionItem* Value);
    void SetOverPart(TPartItem* Value);

    void PlanChanged() override { Invalidate(); }
    void InvalidateRect(const TRect& R) override { InvalidateClientRect(R); }

protected:
    void UpdateScrollBar() override;
    void BiDiModeChanged() override;

private:
    void PaintCorner(TCanvas& vCanvas);
    void PaintHeader(TCanvas& vCanvas);
    void PaintFooter(TCanvas& vCanvas);
    void PaintItem(TCanvas& vCanvas, TCustomReceptionItem& vItem, TRect R);
    void PaintNet(TCanvas& vCanvas);
    void PaintSections(TCanvas& vCanvas);
    void PaintPart(TCanvas& vCanvas, TPartItem& vPart, const TRect& R);
    void SyncGeometry();

    std::unique_ptr<TCustomRCMToolTip> FHint;
    TTimer FTimer;
    TPoint FLastMouse;
    TPoint FDragStart;
    TCustomReceptionItem* FDragged = nullptr;
};
