#pragma once

// The clinic rooms board (unit medExCtrls): a scrolled board of square
// cells, RoomSize pixels a side. Each row holds one group cell (a parent: a
// clinic group) at the leading edge (the left, or the right when the
// control reads right to left) and beside it the cells of the rooms of that
// group (the children: clinics with the doctor and patient in them, the
// room's name in a strip at the bottom). A room whose Parent names no group
// is shown nowhere. The control tracks the cell under the mouse (the over
// item) and the cell clicked (the selected item) and tells both; it reloads
// its rooms through the list's DoReload, which the base leaves empty.
// Rows scroll by TopIndex, children by LeftIndex. Main thread only.

#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmTextUtils.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomRoom;
class TCustomRooms;
class TCustomRoomsControl;

enum TRoomDrawState : int {
    rdsDown,
    rdsSelected,
    rdsCurrent,
    rdsFixed,
    rdsRightToLeft,
    rdsTopCell,
    rdsBottomCell,
    rdsFirstCell,
    rdsLastCell,
    rdsOpened
};
using TRoomDrawStates = TSet<TRoomDrawState, 16>;

// What every paint call is handed; the control passes no states.
struct TRoomDrawOptions {
    TCustomRoom* OverItem = nullptr;
    TCustomRoom* SelectedItem = nullptr;
    TRoomDrawStates States;
};

using TOnSelectRoom = std::function<void(TCustomRoomsControl* Sender, TCustomRoom* vRoom)>;
using TOnOverRoom = std::function<void(TCustomRoomsControl* Sender, TCustomRoom* vRoom)>;

// One cell: a group (IsBook) or a room of the group whose ID is its Parent.
class TCustomRoom : public TObject {
public:
    std::string ClassName() const override { return "TCustomRoom"; }

    std::string Name;
    bool IsBook = false;
    Integer ID = 0;
    Integer Parent = 0;
    // clNone: the control's colours.
    TColor Color = clNone;
    std::string Code;
    std::string Doctor;
    std::string Patient;
    Integer DoctorID = 0;

    // The list holding the cell; nullptr when free-standing.
    TCustomRooms* Items() const { return FItems; }
    // The list's control; nullptr outside a list or without a control.
    TCustomRoomsControl* Control() const;

    // The 2-pixel gutter in ColorOuter around what DoPaint draws inside it.
    void Paint(TCanvas& vCanvas, const TRect& vRect, const TRoomDrawOptions& vOptions);
    TColor ColorOuter() const;
    TColor ColorRoom() const;
    TColor ColorInfo() const;
    // Repaints the cell's rectangle in its control.
    void Invalidate();

protected:
    // Text into vRect with the flags, in vColor unless clNone (right-to-left
    // reading in a right-to-left control); nothing for empty text.
    virtual void DoPaintInfo(TCanvas& vCanvas, const std::string& vText, const TRect& vRect, TTextFlags vFlags,
                             TColor vColor);
    // The code (else the id) in red at the top, the doctor in navy in the
    // middle, the patient in maroon at the bottom.
    virtual void DoPaintRoomInfo(TCanvas& vCanvas, const TRect& vRect, const TRoomDrawOptions& vOptions);
    virtual void DoPaint(TCanvas& vCanvas, const TRect& vRect, const TRoomDrawOptions& vOptions);

private:
    friend class TCustomRooms;
    TCustomRooms* FItems = nullptr;
};

// The cells, owned, in order.
class TCustomRooms {
public:
    virtual ~TCustomRooms() = default;

    TCustomRoomsControl* Control() const { return FControl; }
    void SetControl(TCustomRoomsControl* vControl) { FControl = vControl; }

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TCustomRoom* Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)).get(); }
    // Appends the cell, which the list owns from then on.
    TCustomRoom* Add(std::unique_ptr<TCustomRoom> vRoom);
    void Clear();

    // Nothing without a control or in design state; else, inside the
    // control's update (ended also when DoReload fails): the cells cleared,
    // the selection and the over item dropped without telling, DoReload.
    void Reload();
    // The first cell of that id; nullptr for none.
    TCustomRoom* Find(Integer vID) const;
    Integer ParentCount() const;
    // The rooms whose Parent is vID.
    Integer ChildCount(Integer vID) const;
    // The most rooms of one group; 0 without groups.
    Integer MaxChildCount() const;
    // The vIndex-th group (from 0); nullptr past the end.
    TCustomRoom* GetParents(Integer vIndex) const;
    // The vIndex-th room of group vID; nullptr past the end.
    TCustomRoom* GetChilds(Integer vID, Integer vIndex) const;

protected:
    virtual void DoReload() {}

private:
    std::vector<std::unique_ptr<TCustomRoom>> FItems;
    TCustomRoomsControl* FControl = nullptr;
};

class TCustomRoomsControl : public TprmCustomScrollControl {
public:
    TCustomRoomsControl();
    ~TCustomRoomsControl() override;
    std::string ClassName() const override { return "TCustomRoomsControl"; }

    TCustomRooms& Items() const { return *FItems; }
    Integer RoomSize() const { return FRoomSize; }
    void SetRoomSize(Integer vValue);
    TCustomRoom* OverItem() const { return FOverItem; }
    TCustomRoom* SelectedItem() const { return FSelectedItem; }
    // Nothing for the current one, for nil unless SelectNull, for a group
    // unless SelectBook; else the two cells repainted and the change told.
    void SetSelectedItem(TCustomRoom* vRoom);
    // Nothing for the current one or for a group unless OverBook (nil is
    // always taken); else repainted and told.
    void SetOverItem(TCustomRoom* vRoom);

    bool SelectNull = false;
    bool SelectBook = false;
    bool OverBook = false;
    TColor ColorInfo = clInfoBk;
    TColor ColorRoom = 0xF9F5F1;
    TOnSelectRoom OnSelectRoom;
    TOnOverRoom OnOverRoom;

    Integer SelectedItemID() const;
    Integer SelectedChildItemID() const;
    Integer SelectedChildItemDrID() const;
    Integer OverItemID() const;
    Integer OverChildItemID() const;

    // The cell's rectangle in client coordinates; empty for no such cell.
    TRect GetRoomRect(Integer vID) const;
    // The cell at a client point; nullptr for none.
    TCustomRoom* XYToRoom(Integer X, Integer Y) const;
    // The group of the row at Y; nullptr below the last.
    TCustomRoom* YToRoom(Integer Y) const;
    // The groups' column along the leading edge, and the rest.
    TRect ParentsRect() const;
    TRect RoomsRect() const;

    // The scroll control's sizes: one row a group, one column a room.
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCompletedItems(Integer Height) override;
    Integer GetVCount() override;
    Integer GetHCompletedItems() override;
    Integer GetHCount() override;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    // TopIndex less a quarter of the wheel's delta: 30 rows a notch.
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;

protected:
    void Created() override;
    // The list the control shows; the base's holds what it is given.
    virtual std::unique_ptr<TCustomRooms> DoCreateRooms() { return std::make_unique<TCustomRooms>(); }
    virtual void DoSelectRoom(TCustomRoom* /*vRoom*/) {}
    virtual void DoOverRoom(TCustomRoom* /*vRoom*/) {}
    virtual void DrawParents(TCanvas& vCanvas, const TRect& vRect);
    virtual void DrawRooms(TCanvas& vCanvas, const TRect& vRect);
    virtual void DrawParentRooms(TCanvas& vCanvas, const TRect& vRow, Integer vID);
    void VMove(Integer Delta) override;
    void HMove(Integer Delta) override;

private:
    friend class TCustomRooms;
    // Reload's start: both references dropped without telling.
    void ForgetItems() { FSelectedItem = FOverItem = nullptr; }
    TRoomDrawOptions DrawOptions() const { return {FOverItem, FSelectedItem, {}}; }
    // The cell beside vFrom, one RoomSize away from the leading edge.
    TRect NextCell(const TRect& vFrom) const;

    std::unique_ptr<TCustomRooms> FItems;
    Integer FRoomSize = 96;
    TCustomRoom* FOverItem = nullptr;
    TCustomRoom* FSelectedItem = nullptr;
};

// The board with its settings published.
class TRoomsControl : public TCustomRoomsControl {
public:
    std::string ClassName() const override { return "TRoomsControl"; }
};
