#pragma once

// The agenda: appointments (TAgendaItem) in an owning list that keeps a day
// index (TAgnDateItems, one band per day in the order the days first got an
// item), the grid-bound list that reloads through its grid, the date-range
// record other screens use (TDateRangeManager), and the agenda grid
// (TAgendaGrid) that shows the day bands with weighted text columns
// (TagnColumns). Modules derive from the item and the grid-bound list to load
// and edit their own records; nothing here touches a database.
//
// Main (user-interface) thread only.

#include "framework/graphics/prmControls.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

class TAgendaItems;
class TAgendaGrid;
class TprmForm;

enum TDateRange : int { drDay, drWeek, drMonth, drYear, drFull };
const TTypeInfo* RttiEnumTypeInfo(TDateRange);

namespace prmAgenda {
// Whole minutes from one time of day to another, across midnight when From
// is later than To.
Integer agnMinutesBetween(TDateTime From, TDateTime To);
} // namespace prmAgenda

class TAgendaItem : public TprmObject {
public:
    // Text ids of GetTexts.
    static constexpr Integer TextFromTime = 1, TextToTime = 2, TextPeriod = 3, TextName = 4;

    explicit TAgendaItem(TAgendaItems* vItems) : FItems(vItems) {}
    std::string ClassName() const override { return "TAgendaItem"; }

    // An item of class T appended to vItems, which owns it; answers it borrowed.
    template <typename T = TAgendaItem, typename... Args> static T* Create(TAgendaItems* vItems, Args&&... args);

    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& Value) { FNote = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TDateTime Date() const { return FDate; }
    // The date part; a new day moves the item to that day's band.
    void SetDate(TDateTime Value);
    TDateTime FromTime() const { return FFromTime; }
    void SetFromTime(TDateTime Value);
    TDateTime ToTime() const { return FToTime; }
    void SetToTime(TDateTime Value);
    TAgendaItems* Items() const { return FItems; }

    Integer Period() const;
    std::string FromTimeText() const;
    std::string ToTimeText() const;
    std::string PeriodText() const;
    std::string GetTexts(Integer vID) const;
    std::string Texts(Integer vID) const { return GetTexts(vID); }
    bool CanEdit() const;
    bool IsDone() const;

    // The item's editor; after a change the owning list reloads (which frees
    // this item: do not touch it afterwards).
    bool Edit();
    // Removes and frees the item when DoDelete agrees, then reloads the list.
    bool Delete();

    virtual void Paint(TCanvas& vCanvas, const TRect& Rect);
    virtual void Click() {}
    virtual void DblClick() { (void)Edit(); }
    virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void MouseMove(TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}

protected:
    virtual bool DoEdit() { return false; }
    virtual bool DoUpdate() { return false; }
    virtual bool DoDelete() { return false; }
    virtual void DoPaint(TCanvas& /*vCanvas*/, const TRect& /*Rect*/) {}
    virtual void DoGetTexts(Integer /*vID*/, std::string& /*Text*/) const {}
    virtual void DoGetIsDone(bool& /*Done*/) const {}
    virtual void DoGetCanEdit(bool& /*CanEdit*/) const {}

private:
    TDateTime FDate;
    TDateTime FToTime;
    TDateTime FFromTime;
    std::string FNote;
    TColor FColor = clWhite;
    TAgendaItems* FItems;
    std::string FName;
    Integer FID = 0;
};

class TAgendaList : public TprmObjectList<TAgendaItem> {
public:
    using TprmObjectList<TAgendaItem>::TprmObjectList;
    std::string ClassName() const override { return "TAgendaList"; }
    TAgendaItem* Find(Integer vID) const;
};

// One day band: the items of one day in the order they joined it.
class TAgnDateItem : public TprmObject {
public:
    explicit TAgnDateItem(TDateTime vDate) : FDate(vDate), FItems(false) {}
    std::string ClassName() const override { return "TAgnDateItem"; }
    TDateTime Date() const { return FDate; }
    TAgendaList& Items() { return FItems; }
    const TAgendaList& Items() const { return FItems; }
    // "dddd dd-mm-yyyy".
    std::string AsString() const;

private:
    TDateTime FDate;
    TAgendaList FItems;
};

class TAgnDateItems : public TprmObjectList<TAgnDateItem> {
public:
    TAgnDateItems() : TprmObjectList<TAgnDateItem>(true) {}
    std::string ClassName() const override { return "TAgnDateItems"; }
    TAgnDateItem* Find(TDateTime vDate) const;
    TAgnDateItem* GetDates(TDateTime vDate);
    void RegisterDate(TAgendaItem* vItem);
    void UnRegisterDate(TAgendaItem* vItem);
};

class TAgendaItems : public TAgendaList {
public:
    TAgendaItems() : TAgendaList(true) {}
    std::string ClassName() const override { return "TAgendaItems"; }

    TAgnDateItems& Dates() { return FDates; }
    const TAgnDateItems& Dates() const { return FDates; }
    TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(TDateTime Value) { FStartDate = Value; }
    TDateTime EndDate() const { return FEndDate; }
    void SetEndDate(TDateTime Value) { FEndDate = Value; }
    // "dd-mm-yyyy".
    std::string StartDateText() const;
    std::string EndDateText() const;

    void Reload() { DoReload(); }

protected:
    void Notify(TAgendaItem* Item, TCollectionNotification Action) override;
    void DoClear() override { FDates.Clear(); }
    virtual void DoReload() {}

private:
    TAgnDateItems FDates;
    TDateTime FEndDate;
    TDateTime FStartDate;
};

template <typename T, typename... Args> T* TAgendaItem::Create(TAgendaItems* vItems, Args&&... args) {
    auto item = rtl::New<T>(vItems, std::forward<Args>(args)...);
    T* result = item.get();
    vItems->Add(std::unique_ptr<TAgendaItem>(std::move(item)));
    return result;
}

// The items of a grid: a reload runs through the grid and keeps its selection.
class TAgendaGridItems : public TAgendaItems {
public:
    explicit TAgendaGridItems(TAgendaGrid* vGrid) : FGrid(vGrid) {}
    std::string ClassName() const override { return "TAgendaGridItems"; }
    TAgendaGrid* Grid() const { return FGrid; }

protected:
    void DoReload() override;
    virtual void DoReloadItems() {}

private:
    TAgendaGrid* FGrid;
};

// The start and end of a range kind around a date, for screens that filter by it.
struct TDateRangeManager {
    TDateTime FDate;
    TDateRange FRange = drDay;
    TDateTime FStartDate;
    TDateTime FEndDate;
    std::function<void()> UpdateProc;

    static TDateRangeManager Create(TDateTime vDate, TDateRange vRange, std::function<void()> vUpdateProc);
    void SetDate(TDateTime Value);
    void SetRange(TDateRange Value);
    void Update();
    // "yyyy-mm-dd hh:nn - yyyy-mm-dd hh:nn"; empty for drFull.
    std::string StartEndText() const;
};

// ---------------------------------------------------------------- agenda grid

class TagnColumns;

// One text column of the item rows; its width is a weight of the row width.
class TagnColumn : public TprmObject {
public:
    TagnColumn(TagnColumns* vColumns, Integer vID, std::string vTitle, Integer AWidth, TColor vFontColor)
        : FWidth(AWidth), FTitle(std::move(vTitle)), FColumns(vColumns), FID(vID), FFontColor(vFontColor) {}
    std::string ClassName() const override { return "TagnColumn"; }
    // A column appended to vColumns, which owns it.
    static TagnColumn* Create(TagnColumns* vColumns, Integer vID, const std::string& vTitle, Integer AWidth,
                              TColor vFontColor = clNone);

    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    TagnColumns* Columns() const { return FColumns; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }

private:
    Integer FWidth;
    std::string FTitle;
    TagnColumns* FColumns;
    Integer FID;
    TColor FFontColor;
};

// What the columns paint a band with.
struct TagnPaintInfo {
    Integer RowHeight = 0;
    Integer Index = 0;
    TColor Color = clWhite;
    TDateTime Date;
    TAgendaItem* OverItem = nullptr;
    TAgendaItem* SelectedItem = nullptr;
    bool IsRightToLeft = false;

    void Init() { *this = TagnPaintInfo{}; }
};

class TagnColumns : public TprmObjectList<TagnColumn> {
public:
    TagnColumns() : TprmObjectList<TagnColumn>(true) {}
    std::string ClassName() const override { return "TagnColumns"; }

    Integer SumWidth() const;
    // Column vIndex within vBase: widths by weight, laid from the left (the
    // right in right to left); empty outside the list or with no weights.
    TRect Rects(Integer vIndex, bool vRightToLeft, const TRect& vBase) const;
    std::string Texts(Integer vID, const TAgendaItem* vItem) const;
    void Hide(Integer vID);

    void Paint(TCanvas& Canvas, const TAgnDateItem& Band, const TRect& BandRect, const TRect& Clip,
               TagnPaintInfo& Info);
    void DrawHeader(TCanvas& Canvas, const TAgnDateItem& Band, const TRect& Row, const TRect& Clip,
                    const TagnPaintInfo& Info);
    void DrawItem(TCanvas& Canvas, TAgendaItem& Item, const TRect& Row, const TRect& Clip, const TagnPaintInfo& Info);
};

using TOnSelectItemChanged = std::function<void(TAgendaGrid* Sender, TAgendaItem* vItem)>;
using TOnAgendaNotify = std::function<void(TAgendaGrid* Sender)>;

class TAgendaGrid : public TprmCustomScrollControl {
public:
    static constexpr Word VkReturn = 0x0D, VkUp = 0x26, VkDown = 0x28;
    static constexpr Integer DayBoxWidth = 160;
    static constexpr TColor OwnDayColor = tkGraphics::RGB(244, 193, 255);
    static constexpr TColor DayColor = tkGraphics::RGB(200, 230, 245);

    TAgendaGrid();
    ~TAgendaGrid() override;
    std::string ClassName() const override { return "TAgendaGrid"; }

    TAgendaItems* Items() const { return FItems.get(); }
    TagnColumns& Columns() { return FColumns; }
    TAgnDateItems& Dates() { return FItems->Dates(); }
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime Value);
    TDateRange DateRange() const { return FDateRange; }
    void SetDateRange(TDateRange Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TAgendaItem* OverItem() const { return FOverItem; }
    void SetOverItem(TAgendaItem* Value);
    TAgendaItem* SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TAgendaItem* Value);
    Integer SelectedID() const { return FSelectedItem ? FSelectedItem->ID() : 0; }
    // The framework form the grid sits on, or nullptr.
    TprmForm* ParentForm();

    TOnAgendaNotify OnDateRangeChanged;
    TOnSelectItemChanged OnSelectItemChanged;

    void Reload() { FItems->Reload(); }
    // Forgets the hover and selected items without events (their list is
    // about to be rebuilt).
    void ForgetItems();
    // Announces the selection after a rebuild, whatever it was before.
    void RestoreSelection(TAgendaItem* vItem);

    // ---- geometry
    Integer RowHeight() const;
    Integer BandHeight(const TAgnDateItem& Band) const;
    TRect BandRect(Integer vIndex);
    TRect ItemRect(const TAgendaItem* vItem);
    TAgendaItem* ItemAt(Integer Y);

    // ---- scroll control and toolkit events
    TRect VirtualRect() override { return ClientRect(); }
    Integer GetVCompletedItems(Integer Height) override;
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCount() override { return FItems ? Integer(FItems->Dates().Count()) : 0; }
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // The pointer left the control (or entered it): no hover item.
    void MouseLeave() { SetOverItem(nullptr); }

protected:
    void Created() override;
    virtual void DoDateRangeChanged() {}
    virtual void DoSelectItemChanged(TAgendaItem* /*vItem*/) {}
    virtual void DoCreateColumns() {}
    virtual std::unique_ptr<TAgendaItems> DoCreateItems();
    virtual void ClickItem() {}
    void VMove(Integer /*Delta*/) override { DoInvalidate(); }
    void ShowBuildMenu(TPoint MousePos) override;

private:
    void UpdateRange();
    void InvalidateItem(const TAgendaItem* vItem);

    std::unique_ptr<TAgendaItems> FItems;
    TAgendaItem* FOverItem = nullptr;
    TAgendaItem* FSelectedItem = nullptr;
    TDateTime FDate;
    TagnColumns FColumns;
    TDateRange FDateRange = drWeek;
    TprmForm* FParentForm = nullptr;
    bool FReadOnly = false;
};
