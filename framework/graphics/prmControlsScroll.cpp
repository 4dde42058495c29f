// Controls that scroll by whole items: the first visible row and column, the
// standard scroll bars driven from item counts, scroll codes and the wheel.

#include "framework/graphics/prmControls.h"

#include <algorithm>

namespace {
// Scroll positions travel as signed 16-bit values.
constexpr Integer MaxScrollPos = 32767;
// Both loops in DoMouseWheel turn accumulated wheel movement into row steps by this amount.
constexpr Integer WheelNotch = 120;
} // namespace

TprmCustomScrollControl::TprmCustomScrollControl() {
    // The bars' area exists from the start, as a window's would;
    // hidden bars take no room.
    ShowScrollBar(sbVertical, false);
    // Called directly because the FShow fields start false, so SetShowVScroll(false) and
    // SetShowHScroll(false) would return without reaching the bars.
    ShowScrollBar(sbHorizontal, false);
}

// The item counts are virtual, so the first bar update waits until construction is over; in the
// constructor a descendant's overrides would not be called yet.
void TprmCustomScrollControl::Created() {
    TprmCustomControl::Created();
    UpdateScrollBars();
}

void TprmCustomScrollControl::SetTopIndex(Integer Value) {
    const Integer v = GetVCompletedItems();
    // The last page stays full: with 100 rows and 10 fitting, 95 becomes 90. A list shorter than
    // the view gives 0.
    const Integer n = Value <= 0 ? 0 : std::min(Value, std::max(GetVCount() - v, 0));
    if (n == FTopIndex) return;
    const Integer old = FTopIndex;
    FTopIndex = n;
    // VMove runs after FTopIndex has changed and gets the shift of the content: going from row 5
    // to row 8 passes -3.
    VMove(old - n);
    UpdateScrollBars();
}

// Unlike SetTopIndex, this stops at the last column rather than the last full page: with 5
// columns, 9 becomes 4.
void TprmCustomScrollControl::SetLeftIndex(Integer Value) {
    Integer n = 0;
    if (Value > 0) n = Value < GetHCount() ? Value : GetHCount() - 1;
    // Without columns the line above yields -1, which is raised to 0 here.
    n = std::max(n, 0);
    if (n == FLeftIndex) return;
    const Integer old = FLeftIndex;
    FLeftIndex = n;
    HMove(old - n);
    UpdateScrollBars();
}

void TprmCustomScrollControl::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    // UpdateScrollBars returns at once for ssNone and so would leave the old bars showing;
    // ShowScrolls hides them.
    ShowScrolls();
}

void TprmCustomScrollControl::SetAutoScrollBars(bool Value) {
    if (FAutoScrollBars == Value) return;
    FAutoScrollBars = Value;
    ShowScrolls();
}

bool TprmCustomScrollControl::VScrollVisible() {
    return (FScrollBars == ssVertical || FScrollBars == ssBoth) &&
           (!FAutoScrollBars || GetVCompletedItems() < GetVCount());
}

bool TprmCustomScrollControl::HScrollVisible() {
    return (FScrollBars == ssHorizontal || FScrollBars == ssBoth) &&
           (!FAutoScrollBars || GetHCompletedItems() < GetHCount());
}

TRect TprmCustomScrollControl::VirtualRect() {
    return ClientRect();
}
Integer TprmCustomScrollControl::VirtualHeight() {
    return VirtualRect().Height();
}
Integer TprmCustomScrollControl::VirtualWidth() {
    return VirtualRect().Width();
}

void TprmCustomScrollControl::ShowScrolls() {
    SetShowVScroll(VScrollVisible());
    SetShowHScroll(HScrollVisible());
}

void TprmCustomScrollControl::SetShowVScroll(bool Value) {
    if (FShowVScroll == Value) return;
    // Stored before the bar changes, so a nested call with the same value, say through Resize,
    // ends at the check above.
    FShowVScroll = Value;
    ShowScrollBar(sbVertical, Value);
}

void TprmCustomScrollControl::SetShowHScroll(bool Value) {
    if (FShowHScroll == Value) return;
    FShowHScroll = Value;
    ShowScrollBar(sbHorizontal, Value);
}

void TprmCustomScrollControl::UpdateScrollBars() {
    // Work skipped during an update is made up by SetUpdateState(false), which calls this again.
    if (FScrollBars == ssNone || IsUpdating()) return;
    ShowScrolls();
    if (FShowHScroll) {
        const Integer c = GetHCompletedItems();
        const Integer pos = UseRightToLeftAlignment() ? c - GetLeftIndex() : GetLeftIndex();
        SetScrollInfo(sbHorizontal, {0, std::max(0, c), 1, pos}, true);
    }
    if (FShowVScroll) {
        const Integer n = GetVCount();
        // With 100000 rows, 40 fitting and row 25000 on top, the scaled page is about 13 and the
        // position about 8192.
        if (n <= MaxScrollPos)
            SetScrollInfo(sbVertical, {0, std::max(0, n - 1), GetVCompletedItems(), TopIndex()}, true);
        else
            // Past 16 bits the bar stands for the list at a scale.
            SetScrollInfo(sbVertical,
                          {0, MaxScrollPos, tkGraphics::MulDiv(MaxScrollPos, GetVCompletedItems(), n),
                           tkGraphics::MulDiv(MaxScrollPos, TopIndex(), n)},
                          true);
    }
}

void TprmCustomScrollControl::Scroll(TScrollBarKind Kind, TScrollCode Code, Integer Pos) {
    if (Kind == sbVertical) {
        switch (Code) {
        case scLineUp:
            SetTopIndex(TopIndex() - 1);
            break;
        case scLineDown:
            SetTopIndex(TopIndex() + 1);
            break;
        case scPageUp:
            SetTopIndex(TopIndex() - GetVCompletedItems());
            break;
        case scPageDown:
            SetTopIndex(TopIndex() + GetVCompletedItems());
            break;
        case scPosition:
        case scTrack:
            // On the scaled bar, 32767 with 100000 rows and 40 fitting gives 100039, which
            // SetTopIndex cuts to 99960.
            if (GetVCount() <= MaxScrollPos)
                SetTopIndex(Pos);
            else
                SetTopIndex(tkGraphics::MulDiv(GetVCount() + GetVCompletedItems() - 1, Pos, MaxScrollPos));
            break;
        default:
            break;
        }
        return;
    }
    // r flips the step's sign: scLineUp adds 2 * 0 - 1 = -1 normally and 2 * 1 - 1 = +1 in
    // right-to-left mode.
    const Integer r = UseRightToLeftAlignment() ? 1 : 0;
    switch (Code) {
    case scLineUp:
    case scPageUp:
        // One column toward the left of the screen.
        SetLeftIndex(GetLeftIndex() + 2 * r - 1);
        break;
    case scLineDown:
    case scPageDown:
        SetLeftIndex(GetLeftIndex() - 2 * r + 1);
        break;
    case scPosition:
    case scTrack:
        // Undoes the mirroring in UpdateScrollBars: with 8 completed items, column 3 is shown at
        // position 5, and 8 - 5 gives 3 again.
        SetLeftIndex(r ? GetHCompletedItems() - Pos : Pos);
        break;
    default:
        break;
    }
}

// Delta counts rows, positive meaning down. The result is true even when the clamp in SetTopIndex
// leaves the row unchanged.
bool TprmCustomScrollControl::ProcessMouseWheel(TShiftState /*Shift*/, TPoint /*MousePos*/, Integer Delta) {
    SetTopIndex(TopIndex() + Delta);
    return true;
}

bool TprmCustomScrollControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) {
    // A turn toward the user (negative delta) moves down: one row a notch.
    FWheelRest += WheelDelta;
    bool handled = true;
    // Three turns of -50 reach -150: one step down, with -30 kept for the next event.
    while (FWheelRest <= -WheelNotch) {
        FWheelRest += WheelNotch;
        // The call stands left of &&, so an earlier false result cannot skip a step.
        handled = ProcessMouseWheel(Shift, {X, Y}, +1) && handled;
    }
    while (FWheelRest >= WheelNotch) {
        FWheelRest -= WheelNotch;
        handled = ProcessMouseWheel(Shift, {X, Y}, -1) && handled;
    }
    return handled;
}

void TprmCustomScrollControl::Resize() {
    TprmCustomControl::Resize();
    // The number of rows that fit depends on the height, so both bar visibility and page size may
    // change.
    UpdateScrollBars();
}

void TprmCustomScrollControl::ShowingChanged(bool Showing) {
    TprmCustomControl::ShowingChanged(Showing);
    if (Showing) UpdateScrollBars();
}

void TprmCustomScrollControl::SetUpdateState(bool Updating) {
    TprmCustomControl::SetUpdateState(Updating);
    if (!Updating) UpdateScrollBars();
}

void TprmCustomScrollControl::BiDiModeChanged() {
    TprmCustomControl::BiDiModeChanged();
    // The bars come back on their new side.
    SetShowVScroll(false);
    SetShowHScroll(false);
    // Both flags are now false, so ShowScrolls sees a change and really shows the needed bars
    // again. During an update they stay hidden until it ends.
    UpdateScrollBars();
}
