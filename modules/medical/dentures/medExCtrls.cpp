/*
 * Draws and drives a scrollable board in which each book heads a row of the rooms whose Parent is
 * its ID. The control owns one TCustomRooms list, the list owns the rooms, and each room reaches
 * the control through the list for colours and repainting. Reload refills the list inside an
 * update, and Paint then walks it from TopIndex and LeftIndex. Mouse input takes the opposite way,
 * from a point to a room, and ends in SetSelectedItem or SetOverItem. Both directions share
 * FRoomSize as the side of a square cell and mirror the columns for right-to-left layouts.
 */
#include "modules/medical/dentures/medExCtrls.h"

#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <string>

namespace {

constexpr TColor sRoomEdgeOver = 0x800000;
constexpr TColor sRoomEdgeSelected = 0xEB6325;
constexpr TColor sRoomEdge = 0xE1D5CB;

TRect RoomShrunk(const TRect& vRect, Integer vBy) {
    return TRect{vRect.Left + vBy, vRect.Top + vBy, vRect.Right - vBy, vRect.Bottom - vBy};
}

// FrameRect draws with the brush, so the brush colour is borrowed and put back; callers may rely
// on the fill colour they set earlier.
void RoomEdge(TCanvas& vCanvas, const TRect& vRect, TColor vColor) {
    const TColor brush = vCanvas.Brush().Color();
    vCanvas.Brush().SetColor(vColor);
    vCanvas.FrameRect(vRect);
    vCanvas.Brush().SetColor(brush);
}

} // namespace

// ---- a cell -------------------------------------------------------------------------------------

TCustomRoomsControl* TCustomRoom::Control() const {
    // Null while the room is in no list, so the colour methods and Invalidate test it first.
    return FItems ? FItems->Control() : nullptr;
}

TColor TCustomRoom::ColorOuter() const {
    return Control() ? Control()->Color() : clWindow;
}

// The room's own colour wins. Without one, a book blends into the board's background and a room
// takes the board's ColorRoom. With no control the result may be clNone.
TColor TCustomRoom::ColorRoom() const {
    if (Color != clNone || Control() == nullptr) return Color;
    return IsBook ? Control()->Color() : Control()->ColorRoom;
}

// The board's ColorInfo applies only to a room without a colour of its own; a coloured room gets
// clInfoBk.
TColor TCustomRoom::ColorInfo() const {
    return Control() && Color == clNone ? Control()->ColorInfo : clInfoBk;
}

void TCustomRoom::Invalidate() {
    if (TCustomRoomsControl* control = Control()) control->InvalidateClientRect(control->GetRoomRect(ID));
}

// The 2-pixel margin keeps neighbours apart: cells at 0..100 and 100..200 draw 2..98 and 102..198,
// leaving a gap of 4 pixels in the outer colour.
void TCustomRoom::Paint(TCanvas& vCanvas, const TRect& vRect, const TRoomDrawOptions& vOptions) {
    vCanvas.Brush().SetColor(ColorOuter());
    vCanvas.FillRect(vRect);
    DoPaint(vCanvas, RoomShrunk(vRect, 2), vOptions);
}

// A vColor of clNone keeps the canvas font's colour. Font colour and brush style are restored,
// since the next text or fill on the same canvas depends on them.
void TCustomRoom::DoPaintInfo(TCanvas& vCanvas, const std::string& vText, const TRect& vRect, TTextFlags vFlags,
                              TColor vColor) {
    if (vText.empty()) return;
    const TColor saved = vCanvas.Font().Color();
    if (vColor != clNone) vCanvas.Font().SetColor(vColor);
    if (Control() && Control()->UseRightToLeftAlignment()) vFlags += TTextFlags{txtRtlReading};
    const TBrushStyle brush = vCanvas.Brush().Style();
    // A clear brush keeps the text from painting a box over the fill beneath it.
    vCanvas.Brush().SetStyle(bsClear);
    prmTextUtils::DrawString(vCanvas, vText, vRect, vFlags);
    vCanvas.Brush().SetStyle(brush);
    vCanvas.Font().SetColor(saved);
}

// Fills with whatever brush colour the caller has set; DoPaint selects ColorRoom just before the
// call. The ID stands in for an empty Code.
void TCustomRoom::DoPaintRoomInfo(TCanvas& vCanvas, const TRect& vRect, const TRoomDrawOptions& /*vOptions*/) {
    vCanvas.FillRect(vRect);
    const TRect inner = RoomShrunk(vRect, 1);
    DoPaintInfo(vCanvas, Code.empty() ? std::to_string(ID) : Code, inner, TTextFlags{txtLeft, txtTop, txtSingleLine},
                0x0000FF);
    DoPaintInfo(vCanvas, Doctor, inner, TTextFlags{txtCenter, txtMiddle, txtSingleLine, txtEndEllipsis}, 0x800000);
    DoPaintInfo(vCanvas, Patient, inner, TTextFlags{txtCenter, txtBottom, txtSingleLine, txtClips, txtEndEllipsis},
                0x000080);
}

void TCustomRoom::DoPaint(TCanvas& vCanvas, const TRect& vRect, const TRoomDrawOptions& vOptions) {
    // Being under the mouse is tested first, so a cell that is both over and selected shows the
    // over edge.
    const TColor edge = this == vOptions.OverItem ? sRoomEdgeOver
                        : this == vOptions.SelectedItem ? sRoomEdgeSelected
                                                        : sRoomEdge;
    if (IsBook) {
        vCanvas.Brush().SetColor(ColorRoom());
        vCanvas.FillRect(vRect);
        DoPaintInfo(vCanvas, Name, vRect, TTextFlags{txtCenter, txtMiddle, txtWordBreak}, clNone);
        RoomEdge(vCanvas, vRect, edge);
        return;
    }
    // The name strip follows the current font: with a text height of 13 it is 15 pixels, so a cell
    // drawn at 2..98 has its strip at 83..98 and the room details at 2..83.
    const Integer strip = vCanvas.TextHeight("Ay") + 2;
    const TRect info{vRect.Left, vRect.Bottom - strip, vRect.Right, vRect.Bottom};
    vCanvas.Brush().SetColor(ColorInfo());
    vCanvas.FillRect(info);
    // A name longer than the strip ends in an ellipsis rather than cut off.
    DoPaintInfo(vCanvas, Name, info, TTextFlags{txtCenter, txtMiddle, txtSingleLine, txtClips, txtEndEllipsis}, clNone);
    RoomEdge(vCanvas, info, edge);
    vCanvas.Brush().SetColor(ColorRoom());
    DoPaintRoomInfo(vCanvas, TRect{vRect.Left, vRect.Top, vRect.Right, info.Top}, vOptions);
    // Drawn last, because the fill in DoPaintRoomInfo would cover an earlier outer edge.
    RoomEdge(vCanvas, vRect, edge);
}

// ---- the list -----------------------------------------------------------------------------------

TCustomRoom* TCustomRooms::Add(std::unique_ptr<TCustomRoom> vRoom) {
    // The list takes ownership. The returned pointer survives later additions, as the vector moves
    // only the owning pointers, but ends with Clear.
    vRoom->FItems = this;
    FItems.push_back(std::move(vRoom));
    return FItems.back().get();
}

// Rooms are detached before they are destroyed, so during their destruction Control() is null and
// nothing reaches back to the board.
void TCustomRooms::Clear() {
    for (const std::unique_ptr<TCustomRoom>& room : FItems)
        room->FItems = nullptr;
    FItems.clear();
}

void TCustomRooms::Reload() {
    if (FControl == nullptr || FControl->ComponentState().Contains(csDesigning)) return;
    FControl->BeginUpdate();
    // Ends the update on every way out, including an exception from DoReload; otherwise the board
    // would stay in its updating state and Paint would keep returning early.
    struct TEndUpdate {
        TCustomRoomsControl* Control;
        ~TEndUpdate() { Control->EndUpdate(); }
    } end{FControl};
    Clear();
    // The control holds plain pointers to the selected and over rooms, which Clear has just
    // destroyed; SetSelectedItem and SetOverItem would call Invalidate through them.
    FControl->ForgetItems();
    DoReload();
}

// Books and rooms are searched together and the first match wins, so an ID must be unique across
// both for GetRoomRect and Invalidate to find the right cell.
TCustomRoom* TCustomRooms::Find(Integer vID) const {
    for (const std::unique_ptr<TCustomRoom>& room : FItems)
        if (room->ID == vID) return room.get();
    return nullptr;
}

Integer TCustomRooms::ParentCount() const {
    return static_cast<Integer>(std::count_if(FItems.begin(), FItems.end(), [](const auto& vRoom) { return vRoom->IsBook; }));
}

Integer TCustomRooms::ChildCount(Integer vID) const {
    return static_cast<Integer>(std::count_if(FItems.begin(), FItems.end(), [vID](const auto& vRoom) {
        return !vRoom->IsBook && vRoom->Parent == vID;
    }));
}

// The longest row sets the horizontal scroll range. Rooms whose Parent matches no book count
// nowhere.
Integer TCustomRooms::MaxChildCount() const {
    Integer most = 0;
    for (const std::unique_ptr<TCustomRoom>& room : FItems)
        if (room->IsBook) most = std::max(most, ChildCount(room->ID));
    return most;
}

TCustomRoom* TCustomRooms::GetParents(Integer vIndex) const {
    // The index falls only on books, because the test short-circuits. For index 1 the first book
    // compares 1 and leaves 0, and the second book matches.
    for (const std::unique_ptr<TCustomRoom>& room : FItems)
        if (room->IsBook && vIndex-- == 0) return room.get();
    return nullptr;
}

TCustomRoom* TCustomRooms::GetChilds(Integer vID, Integer vIndex) const {
    for (const std::unique_ptr<TCustomRoom>& room : FItems)
        if (!room->IsBook && room->Parent == vID && vIndex-- == 0) return room.get();
    return nullptr;
}

// ---- the board ----------------------------------------------------------------------------------

TCustomRoomsControl::TCustomRoomsControl() {
    SetColor(clWindow);
    SetBorderColor(0xE1D5CB);
}

TCustomRoomsControl::~TCustomRoomsControl() {
    // FItems is still null if Created never ran.
    if (FItems) FItems->Clear();
}

void TCustomRoomsControl::Created() {
    TprmCustomScrollControl::Created();
    FItems = DoCreateRooms();
    if (!FItems) FItems = std::make_unique<TCustomRooms>();
    // The list must know its control before Reload, which returns at once without one.
    FItems->SetControl(this);
    SetScrollBars(ssBoth);
    FItems->Reload();
}

void TCustomRoomsControl::SetRoomSize(Integer vValue) {
    if (vValue == FRoomSize) return;
    FRoomSize = vValue;
    // The number of whole cells that fit depends on the room size, so the scroll bars must follow
    // it.
    UpdateScrollBars();
    DoInvalidate();
}

void TCustomRoomsControl::SetSelectedItem(TCustomRoom* vRoom) {
    // With SelectNull off, a click on an empty place keeps the selection; with SelectBook off, so
    // does a click on a book.
    if (vRoom == FSelectedItem || (vRoom == nullptr && !SelectNull) || (vRoom && vRoom->IsBook && !SelectBook))
        return;
    TCustomRoom* old = FSelectedItem;
    // Stored before the repaints and notifications, so a handler that asks for the selection
    // already sees the new room.
    FSelectedItem = vRoom;
    if (old) old->Invalidate();
    if (vRoom) vRoom->Invalidate();
    DoSelectRoom(vRoom);
    if (OnSelectRoom) OnSelectRoom(this, vRoom);
}

void TCustomRoomsControl::SetOverItem(TCustomRoom* vRoom) {
    // Null is accepted here, unlike in SetSelectedItem, so leaving the cells clears the highlight.
    // A refused book leaves the former over item in place.
    if (vRoom == FOverItem || (vRoom && vRoom->IsBook && !OverBook)) return;
    TCustomRoom* old = FOverItem;
    FOverItem = vRoom;
    if (old) old->Invalidate();
    if (vRoom) vRoom->Invalidate();
    DoOverRoom(vRoom);
    if (OnOverRoom) OnOverRoom(this, vRoom);
}

Integer TCustomRoomsControl::SelectedItemID() const {
    return FSelectedItem ? FSelectedItem->ID : 0;
}

Integer TCustomRoomsControl::SelectedChildItemID() const {
    // 0 means no selection or a selected book.
    return FSelectedItem && !FSelectedItem->IsBook ? FSelectedItem->ID : 0;
}

Integer TCustomRoomsControl::SelectedChildItemDrID() const {
    return FSelectedItem && !FSelectedItem->IsBook ? FSelectedItem->DoctorID : 0;
}

Integer TCustomRoomsControl::OverItemID() const {
    return FOverItem ? FOverItem->ID : 0;
}

Integer TCustomRoomsControl::OverChildItemID() const {
    return FOverItem && !FOverItem->IsBook ? FOverItem->ID : 0;
}

// The books' column is one cell wide on the leading side: with a client width of 500 and a size of
// 100 it is 0..100, or 400..500 right to left. RoomsRect takes the rest.
TRect TCustomRoomsControl::ParentsRect() const {
    const TRect client = ClientRect();
    return UseRightToLeftAlignment() ? TRect{client.Right - FRoomSize, client.Top, client.Right, client.Bottom}
                                     : TRect{client.Left, client.Top, client.Left + FRoomSize, client.Bottom};
}

TRect TCustomRoomsControl::RoomsRect() const {
    const TRect client = ClientRect();
    return UseRightToLeftAlignment() ? TRect{client.Left, client.Top, client.Right - FRoomSize, client.Bottom}
                                     : TRect{client.Left + FRoomSize, client.Top, client.Right, client.Bottom};
}

TRect TCustomRoomsControl::NextCell(const TRect& vFrom) const {
    TRect next = vFrom;
    next.Offset(UseRightToLeftAlignment() ? -FRoomSize : FRoomSize, 0);
    return next;
}

TCustomRoom* TCustomRoomsControl::YToRoom(Integer Y) const {
    // Division truncates towards zero, so without this test a Y of -50 would land on the first
    // visible row.
    if (Y < 0) return nullptr;
    const Integer index = TopIndex() + Y / FRoomSize;
    return index < FItems->ParentCount() ? FItems->GetParents(index) : nullptr;
}

TCustomRoom* TCustomRoomsControl::XYToRoom(Integer X, Integer Y) const {
    TCustomRoom* group = YToRoom(Y);
    if (group == nullptr) return nullptr;
    const Integer column = UseRightToLeftAlignment() ? (ClientRect().Width() - X) / FRoomSize : X / FRoomSize;
    if (column == 0) return group;
    // Column 0 holds the book, hence the -1: at size 100 and LeftIndex 4, an X of 250 gives column
    // 2 and child 5.
    const Integer child = column + LeftIndex() - 1;
    return child < FItems->ChildCount(group->ID) ? FItems->GetChilds(group->ID, child) : nullptr;
}

TRect TCustomRoomsControl::GetRoomRect(Integer vID) const {
    const TCustomRoom* room = FItems->Find(vID);
    // An unknown ID gives an empty rectangle.
    if (room == nullptr) return {};
    const Integer group = room->IsBook ? vID : room->Parent;
    TRect cell = ParentsRect();
    cell.Bottom = cell.Top + FRoomSize;
    // Steps down one cell for each group after the top one: with TopIndex 2, a group at index 4
    // and size 100, the cell starts 200 below the top.
    for (Integer i = TopIndex(); i < FItems->ParentCount(); ++i) {
        if (FItems->GetParents(i)->ID == group) break;
        cell.Offset(0, FRoomSize);
    }
    if (room->IsBook) return cell;
    cell = NextCell(cell);
    for (Integer i = LeftIndex(); i < FItems->ChildCount(group); ++i) {
        if (FItems->GetChilds(group, i) == room) break;
        cell = NextCell(cell);
    }
    return cell;
}

// Counts whole rows only: a height of 350 at size 100 gives 3.
Integer TCustomRoomsControl::GetVCompletedItems(Integer Height) {
    return FRoomSize > 0 ? Height / FRoomSize : 0;
}

Integer TCustomRoomsControl::GetVCount() {
    return FItems ? FItems->ParentCount() : 0;
}

Integer TCustomRoomsControl::GetHCompletedItems() {
    // The books' column does not scroll sideways and is taken off first: a width of 450 at size
    // 100 leaves 3 whole cells. The max keeps a narrow client from going negative.
    return FRoomSize > 0 ? std::max(ClientRect().Width() - FRoomSize, 0) / FRoomSize : 0;
}

Integer TCustomRoomsControl::GetHCount() {
    return FItems ? FItems->MaxChildCount() : 0;
}

void TCustomRoomsControl::DrawParents(TCanvas& vCanvas, const TRect& vRect) {
    TRect cell{vRect.Left, vRect.Top, vRect.Right, vRect.Top + FRoomSize};
    // Tests the cell's top, so a last row that fits only in part is still drawn.
    for (Integer i = TopIndex(); i < FItems->ParentCount() && cell.Top < vRect.Bottom; ++i) {
        FItems->GetParents(i)->Paint(vCanvas, cell, DrawOptions());
        cell.Offset(0, FRoomSize);
    }
}

void TCustomRoomsControl::DrawRooms(TCanvas& vCanvas, const TRect& vRect) {
    TRect row{vRect.Left, vRect.Top, vRect.Right, vRect.Top + FRoomSize};
    for (Integer i = TopIndex(); i < FItems->ParentCount() && row.Top < vRect.Bottom; ++i) {
        DrawParentRooms(vCanvas, row, FItems->GetParents(i)->ID);
        row.Offset(0, FRoomSize);
    }
}

void TCustomRoomsControl::DrawParentRooms(TCanvas& vCanvas, const TRect& vRow, Integer vID) {
    TRect cell = UseRightToLeftAlignment() ? TRect{vRow.Right - FRoomSize, vRow.Top, vRow.Right, vRow.Bottom}
                                           : TRect{vRow.Left, vRow.Top, vRow.Left + FRoomSize, vRow.Bottom};
    // Both sides are tested because cells advance to the right or, mirrored, to the left; either
    // way the loop stops once a cell leaves the row.
    for (Integer i = LeftIndex(); i < FItems->ChildCount(vID) && cell.Right > vRow.Left && cell.Left < vRow.Right;
         ++i) {
        FItems->GetChilds(vID, i)->Paint(vCanvas, cell, DrawOptions());
        cell = NextCell(cell);
    }
}

void TCustomRoomsControl::Paint() {
    TprmCustomScrollControl::Paint();
    // Skips drawing while the list may be half filled during Reload.
    if (IsUpdating()) return;
    TCanvas& canvas = *Canvas();
    // Set before any cell is drawn, since DoPaint measures the name strip with this font.
    canvas.Font().Assign(Font());
    canvas.Pen().SetColor(Color());
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
    DrawParents(canvas, ParentsRect());
    DrawRooms(canvas, RoomsRect());
}

void TCustomRoomsControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) SetSelectedItem(XYToRoom(X, Y));
}

void TCustomRoomsControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
    SetOverItem(XYToRoom(X, Y));
}

bool TCustomRoomsControl::DoMouseWheel(TShiftState /*Shift*/, Integer WheelDelta, Integer /*X*/, Integer /*Y*/) {
    // A positive delta moves towards the first groups.
    SetTopIndex(TopIndex() - WheelDelta / 4);
    return true;
}

void TCustomRoomsControl::VMove(Integer /*Delta*/) {
    // No pixels are shifted: painting works out each cell's place from TopIndex, so a scroll needs
    // only a repaint.
    DoInvalidate();
}

void TCustomRoomsControl::HMove(Integer /*Delta*/) {
    DoInvalidate();
}
