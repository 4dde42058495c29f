/*
 * Builds a virtual list that draws only the rows in view, and on top of it a month edit with its
 * drop-down. The edit owns the drop-down, creates it on first opening and passes keys to it while
 * it is visible; the drop-down points back to the edit and hands it the chosen month on closing.
 * Selection goes through Select, which keeps the row in range and in view. On destruction the edit
 * must cut the back pointer before the drop-down is freed.
 */
#pragma once

// Small controls on the framework's bases, for the demo and the paging
// benchmark: a list of numbered rows that scrolls by item, an edit with a
// side label and an arrow button, and the drop-down list it opens.

#include "framework/graphics/prmControls.h"
#include "framework/objects/prmTextUtils.h"

#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>

namespace prmDemo {

// Windows virtual-key codes.
constexpr Word VkUp = 0x26, VkDown = 0x28, VkPageUp = 0x21, VkPageDown = 0x22, VkReturn = 0x0D, VkEscape = 0x1B;

// Rows "Row n" (right to left: "صف n"), one selected.
class TDemoRowList : public TprmCustomScrollControl {
public:
    Integer RowCount = 100000;
    Integer Selected = 0;

    // Painting, hit testing and the count of visible rows all use this height, so they agree on
    // where a row lies.
    Integer RowHeight() const { return FontHeight() + 4; }
    // Counts whole rows only: a height of 200 with rows of 19 gives 10. A negative height gives 0.
    Integer GetVCompletedItems(Integer Height) override { return std::max(0, Height / RowHeight()); }
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCount() override { return RowCount; }
    virtual std::string RowText(Integer Row) const {
        // Rows count from 0 but are shown from 1, so row 49995 reads "Row 49996".
        return (UseRightToLeftAlignment() ? "صف " : "Row ") + std::to_string(Row + 1);
    }

    void Paint() override {
        TCanvas& c = *Canvas();
        const TRect client = ClientRect();
        const Integer h = RowHeight();
        TTextFlags flags{txtSingleLine, txtMiddle};
        if (UseRightToLeftAlignment()) flags += TTextFlags{txtRtlReading, txtRight};
        c.Font().SetColor(clBlack);
        // Starts at the top row and stops below the client area, so the cost depends on the height
        // and not on RowCount. The last row drawn may be cut off.
        for (Integer row = TopIndex(), y = 0; row < RowCount && y < client.Bottom; ++row, y += h) {
            const TRect r{0, y, client.Right, y + h};
            c.Brush().SetColor(row == Selected ? tkGraphics::RGB(191, 219, 254)
                                               : (row % 2 ? tkGraphics::RGB(248, 250, 252) : clWhite));
            c.FillRect(r);
            // A clear brush keeps the text from painting a background over the row's colour; the
            // solid style returns for the next fill.
            c.Brush().SetStyle(bsClear);
            prmTextUtils::DrawString(c, RowText(row), {r.Left + 6, r.Top, r.Right - 6, r.Bottom}, flags);
            c.Brush().SetStyle(bsSolid);
        }
    }

    void KeyDown(Word& Key, TShiftState /*Shift*/) override {
        switch (Key) {
        case VkUp:
            Select(Selected - 1);
            break;
        case VkDown:
            Select(Selected + 1);
            break;
        case VkPageUp:
            Select(Selected - VertCount());
            break;
        case VkPageDown:
            Select(Selected + VertCount());
            break;
        default:
            return;
        }
        // Zero marks the key as used. Other keys have returned above and keep their value.
        Key = 0;
    }

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
        // With top row 10, a row height of 19 and Y 40 this gives 10 + 2 = 12. A click below the
        // last row selects the last one.
        Select(TopIndex() + Y / RowHeight());
    }

    // Selects the row and scrolls it into sight.
    void Select(Integer Row) {
        // The inner max keeps the upper bound at 0 for an empty list, as clamp needs bounds in
        // order.
        Selected = std::clamp(Row, 0, std::max(0, RowCount - 1));
        // Scrolls no further than needed. With top row 0 and 10 visible rows, selecting row 12
        // makes 12 - 10 + 1 = 3 the top row, so 12 becomes the last one in view.
        if (Selected < TopIndex())
            SetTopIndex(Selected);
        else if (Selected >= TopIndex() + VertCount())
            SetTopIndex(Selected - VertCount() + 1);
        DoInvalidate();
    }

protected:
    void VMove(Integer /*Delta*/) override { DoInvalidate(); }
};

// Each of the two classes uses the other, so the drop-down's methods that need the full edit are
// defined at the end.
class TDemoEdit;

// Month counts from 0, so 4 is May.
inline std::string MonthName(Integer Month, bool Arabic) {
    static const char* const english[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const arabic[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                         "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
    return Arabic ? arabic[Month % 12] : english[Month % 12];
}

// The month list an edit drops down; it never takes the focus.
class TDemoDropDown : public TDemoRowList, public IDroopyControl {
public:
    TDemoEdit* Edit = nullptr;

    TDemoDropDown() {
        RowCount = 12;
        SetSkinStyle(sknFlat);
        SetScrollBars(ssVertical);
    }
    std::string RowText(Integer Row) const override { return MonthName(Row, UseRightToLeftAlignment()); }

    void DropperKeyDown(Word& Key, TShiftState Shift) override { KeyDown(Key, Shift); }
    bool DropperMouseWheel(Integer WheelDelta, TShiftState Shift, TPoint MousePos) override {
        return DoMouseWheel(Shift, WheelDelta, MousePos.X, MousePos.Y);
    }
    bool IsDropped(const TControl* Control) override { return tkControls::IsWithin(Control, this); }
    void CloseUp(bool Accept) override;
    void Release() override;
    void DropperChanged() override;
    QWidget* GetHandle() const override { return TprmCustomControl::GetHandle(); }
    TSize GetSize() const override { return TprmCustomControl::GetSize(); }

    void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) override {
        // The press has already selected the row under the mouse, so the release only has to
        // accept it.
        CloseUp(true);
    }

protected:
    bool IsPopup() const override { return true; }
};

// An edit of a month: label on the leading side, arrow button on the other;
// the arrow (or Down) opens the month list.
class TDemoEdit : public TprmCustomControl {
public:
    Integer Month = 0;

    TDemoEdit() {
        SetLabelStyle(elsLabel);
        SetButtonStyle(ebsArrow);
    }
    ~TDemoEdit() override {
        // Clears the back pointer and closes the list while the edit still exists.
        if (FDropDown) FDropDown->Release();
    }

    void DropDown() {
        if (!FDropDown) {
            FDropDown = rtl::New<TDemoDropDown>();
            FDropDown->SetName(Name() + "DropDown");
            FDropDown->Edit = this;
        }
        // Direction, size and selection are set at each opening, since they may have changed. The
        // bounds come first because scrolling to the month depends on how many rows fit.
        FDropDown->SetBiDiMode(BiDiMode());
        // Shows 8 of the 12 months. The extra 4 in width are 2 on each side, matching the start 2
        // to the left of the client area.
        FDropDown->SetBounds(0, 0, ClientRectInWindow().Width() + 4, 8 * FDropDown->RowHeight() + 4);
        FDropDown->DropperChanged();
        const QPoint below = Widget()->mapToGlobal(QPoint(ClientRectInWindow().Left - 2, Height()));
        FDropDown->ShowDropDown(below.x(), below.y());
    }
    TDemoDropDown* DropDownList() const { return FDropDown.get(); }

    void Paint() override {
        TCanvas& c = *Canvas();
        TTextFlags flags{txtSingleLine, txtMiddle};
        if (UseRightToLeftAlignment()) flags += TTextFlags{txtRtlReading, txtRight};
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(clBlack);
        const TRect r = ClientRect();
        prmTextUtils::DrawString(c, MonthName(Month, UseRightToLeftAlignment()),
                                 {r.Left + 4, r.Top, r.Right - 4, r.Bottom}, flags);
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        // While the list is open, all keys end here, so Down moves the selection instead of
        // opening it again.
        if (FDropDown && FDropDown->GetHandle()->isVisible()) {
            if (Key == VkReturn || Key == VkEscape)
                FDropDown->CloseUp(Key == VkReturn);
            else
                FDropDown->DropperKeyDown(Key, Shift);
            return;
        }
        if (Key == VkDown) DropDown();
    }
    void NCMouseDown(TMouseButton Button, Integer HitCode, Integer X, Integer Y) override {
        TprmCustomControl::NCMouseDown(Button, HitCode, X, Y);
        const TRect client = ClientRectInWindow();
        // The button lies outside the client area, on its left when reading right to left. With a
        // right edge of 280 and a width of 20 it covers X from 280 to 299.
        const bool onButton = UseRightToLeftReading() ? X < client.Left && X >= client.Left - ButtonWidth()
                                                      : X >= client.Right && X < client.Right + ButtonWidth();
        if (onButton) DropDown();
    }
    void SetMonth(Integer Value) {
        Month = Value;
        // Keeps the list's selection in step. Select does not call back into the edit, so this
        // cannot loop.
        if (FDropDown) FDropDown->DropperChanged();
        DoInvalidate();
    }

private:
    std::unique_ptr<TDemoDropDown> FDropDown;
};

inline void TDemoDropDown::CloseUp(bool Accept) {
    if (Accept && Edit) Edit->SetMonth(Selected);
    CloseDropDown();
}

inline void TDemoDropDown::Release() {
    // Comes before closing, so that from here on CloseUp and DropperChanged no longer touch the
    // edit.
    Edit = nullptr;
    CloseDropDown();
}

inline void TDemoDropDown::DropperChanged() {
    if (Edit) Select(Edit->Month);
}

} // namespace prmDemo
