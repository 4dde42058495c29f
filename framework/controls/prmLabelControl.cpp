// The label panel: its items, row fills, the list and the sheet painting.

#include "framework/controls/prmLabelControl.h"

#include "framework/objects/prmUtilsMoney.h"

#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <map>

// --- items -----------------------------------------------------------------------------------

TLabelItem::TLabelItem(std::string vLabelText, std::string vCaption, TLabelStyle vStyle, TColor vColor,
                       TColor vLabelTextColor, bool vLTR)
    : FLabelText(std::move(vLabelText)), FColor(vColor), FCaption(std::move(vCaption)), FLabelStyle(vStyle),
      FLabelTextColor(vLabelTextColor), FLTR(vLTR) {}

// The raw pointer is taken before the move, since Item is empty afterwards. The list owns the
// object, so a returned pointer is good only while the item stays in the list; Clear ends it.
TLabelItem* TLabelItems::AddItem(std::unique_ptr<TLabelItem> Item) {
    TLabelItem* item = Item.get();
    Add(std::move(Item));
    return item;
}

// Numbers items as they enter the list. The post-increment gives the first item after
// BeginRowFills row 0, the next row 1. A later AtRow on the returned item overrides its number but
// does not turn the counter back.
void TLabelItems::Added(TLabelItem* Item) {
    TprmObjectList<TLabelItem>::Added(Item);
    if (FRowFills) Item->SetRow(FRow++);
}

TLabelItem* TLabelItems::CreateLabel(const std::string& vLabel, const std::string& vText, TColor vColor,
                                     TColor vTextColor, bool vLTR) {
    return AddItem(std::make_unique<TLabelItem>(vLabel, vText, elsLabel, vColor, vTextColor, vLTR));
}

// Formats the number and hands over to the string overload, as the other typed creators do. The
// item keeps only the text, so a changed amount needs a new item or SetCaption.
TLabelItem* TLabelItems::CreateLabel(const std::string& vLabel, Integer vValue, TColor vColor, TColor vTextColor) {
    return CreateLabel(vLabel, std::to_string(vValue), vColor, vTextColor);
}

TLabelItem* TLabelItems::CreateLabel(const std::string& vLabel, Currency vValue, TColor vColor, TColor vTextColor) {
    return CreateLabel(vLabel, rtl::CurrToStr(vValue), vColor, vTextColor);
}

TLabelItem* TLabelItems::CreateQuantity(const std::string& vLabel, Currency vValue, TColor vColor, TColor vTextColor) {
    return CreateLabel(vLabel, prmUtils::QuantityToStr(vValue), vColor, vTextColor);
}

TLabelItem* TLabelItems::CreateMoney(const std::string& vLabel, Currency vValue, TColor vColor, TColor vTextColor) {
    return CreateLabel(vLabel, prmUtils::MoneyToStr(vValue), vColor, vTextColor);
}

TLabelItem* TLabelItems::CreateDate(const std::string& vLabel, TDateTime vDate, TColor vColor, TColor vTextColor) {
    return CreateLabel(vLabel, rtl::FormatDateTime("yyyy-mm-dd", vDate), vColor, vTextColor);
}

TLabelItem* TLabelItems::CreateDateTime(const std::string& vLabel, TDateTime vDate, TColor vColor, TColor vTextColor) {
    return CreateLabel(vLabel, rtl::FormatDateTime("yyyy-mm-dd hh:nn", vDate), vColor, vTextColor);
}

TLabelItem* TLabelItems::CreateCaption(const std::string& vCaption, TColor vColor, TColor vTextColor) {
    return AddItem(std::make_unique<TLabelItem>(std::string(), vCaption, elsNone, vColor, vTextColor, false));
}

void TLabelItems::BeginRowFills() {
    FRowFills = true;
    FRow = 0;
}

void TLabelItems::EndRowFills() {
    FRowFills = false;
    FRow = 0;
}

// Wraps the numbering into a further column. With vCount 3, items take rows 0, 1 and 2; a call
// then finds the counter at 3 and sets it to 0, so the next item stands beside the first. Between
// items of one column the call changes nothing, so it can be made after each of them.
void TLabelItems::ResetRowFills(Integer vCount) {
    if (FRowFills && FRow >= vCount) FRow = 0;
}

Integer TLabelItems::RowCount(Integer vRow) const {
    Integer count = 0;
    for (const TLabelItem* item : *this)
        if (item->Row() == vRow) ++count;
    return count;
}

// The search starts from 0, so a negative row number never lowers the result and an empty list
// gives 0.
Integer TLabelItems::MaxRow() const {
    Integer row = 0;
    for (const TLabelItem* item : *this)
        row = std::max(row, item->Row());
    return row;
}

Integer TLabelItems::MaxRowCount() const {
    // One pass over the items instead of one per row.
    std::map<Integer, Integer> perRow;
    for (const TLabelItem* item : *this)
        ++perRow[item->Row()];
    // Rows outside 0 .. Count - 1 are left out of the comparison. Five items at rows 0, 0, 1, 1, 1
    // give 3; three items at rows 0, 0, 7 give 2, row 7 being outside 0 .. 2.
    Integer most = 0;
    for (const auto& [row, count] : perRow)
        if (row >= 0 && row < Count()) most = std::max(most, count);
    return most;
}

TLabelItemInfo::TLabelItemInfo(const TprmLabelControl* /*vControl*/, std::string vCaption)
    : Caption(std::move(vCaption)) {}

// --- the control -----------------------------------------------------------------------------

TprmLabelControl::TprmLabelControl() : FItems(std::make_unique<TLabelItems>()) {
    SetLabelWidth(60);
    SetLabelAlign(rlaDefault);
    SetLabelAlignment(taLeftJustify);
    SetLabelLayout(dtlCenter);
    SetLabelTextColor(0x2A170F);
    SetLabelColor(0xF9F5F1);
    SetBorderColor(0xE1D5CB);
    SetCaptionHeight(0);
    SetShowCaption(false);
    SetSkinStyle(sknFlat);
    SetTabStop(false);
}

TprmLabelControl::~TprmLabelControl() = default;

// An equal value returns early, which saves a repaint. The sample comes before the repaint because
// its number of rows is worked out from this height.
void TprmLabelControl::SetItemHeight(Integer Value) {
    if (Value == FItemHeight) return;
    FItemHeight = Value;
    UpdateDesignSample();
    DoInvalidate();
}

void TprmLabelControl::SetItemWidth(Integer Value) {
    if (Value == FItemWidth) return;
    FItemWidth = Value;
    UpdateDesignSample();
    DoInvalidate();
}

void TprmLabelControl::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    DoInvalidate();
}

void TprmLabelControl::SetAdaptHeight(bool Value) {
    if (Value == FAdaptHeight) return;
    FAdaptHeight = Value;
    DoInvalidate();
}

void TprmLabelControl::SetDrawCells(bool Value) {
    if (Value == FDrawCells) return;
    FDrawCells = Value;
    DoInvalidate();
}

TLabelItem* TprmLabelControl::RegisterLabel(const std::string& vLabel, const std::string& vText, TColor vColor,
                                            TColor vTextColor, bool vLTR) {
    return FItems->CreateLabel(vLabel, vText, vColor, vTextColor, vLTR);
}

TLabelItem* TprmLabelControl::RegisterLabel(const std::string& vLabel, Integer vValue, TColor vColor,
                                            TColor vTextColor) {
    return FItems->CreateLabel(vLabel, vValue, vColor, vTextColor);
}

TLabelItem* TprmLabelControl::RegisterLabel(const std::string& vLabel, Currency vValue, TColor vColor,
                                            TColor vTextColor) {
    return FItems->CreateLabel(vLabel, vValue, vColor, vTextColor);
}

TLabelItem* TprmLabelControl::RegisterLabelQuantity(const std::string& vLabel, Currency vValue, TColor vColor,
                                                    TColor vTextColor) {
    return FItems->CreateQuantity(vLabel, vValue, vColor, vTextColor);
}

TLabelItem* TprmLabelControl::RegisterLabelMoney(const std::string& vLabel, Currency vValue, TColor vColor,
                                                 TColor vTextColor) {
    return FItems->CreateMoney(vLabel, vValue, vColor, vTextColor);
}

TLabelItem* TprmLabelControl::RegisterCaption(const std::string& vCaption, TColor vColor, TColor vTextColor) {
    return FItems->CreateCaption(vCaption, vColor, vTextColor);
}

// Appends to whatever the list already holds, and the numbering starts at "##0" on each call. The
// result counts the strings passed in, not the items in the list.
Integer TprmLabelControl::RegisterEntities(const std::vector<std::string>& vEntities) {
    for (size_t i = 0; i < vEntities.size(); ++i)
        FItems->CreateLabel("##" + std::to_string(i), vEntities[i]);
    return static_cast<Integer>(vEntities.size());
}

void TprmLabelControl::Clear() {
    FItems->Clear();
    DoInvalidate();
}

void TprmLabelControl::Fill(const TLabelControlFillProc& vProc) {
    // Ends the update in its destructor, so EndUpdate also runs when vProc throws. Otherwise the
    // control would stay in its updating state and Paint would go on returning early.
    struct TUpdate {
        TprmLabelControl& Control;
        ~TUpdate() { Control.EndUpdate(); }
    };
    BeginUpdate();
    const TUpdate update{*this};
    // Cleared inside the update and before the check of vProc: an empty vProc leaves an empty
    // list.
    FItems->Clear();
    if (vProc) vProc(*FItems);
}

// The full ItemHeight holds while designing, without AdaptHeight, or when the items fit. Ten items
// of 23 need 230; at a control height of 100 each gets 100 / 10 = 10. With fewer pixels than items
// the division gives 0, which callers must expect.
Integer TprmLabelControl::GetItemHeight() const {
    const Integer count = static_cast<Integer>(FItems->Count());
    if (Designing() || count == 0 || !FAdaptHeight) return FItemHeight;
    const Integer height = Height();
    // The product is taken in 64 bits so that many items or a large ItemHeight cannot overflow it.
    if (static_cast<Int64>(height) < static_cast<Int64>(count) * FItemHeight) return height / count;
    return FItemHeight;
}

TLabelItem* TprmLabelControl::ItemAt(Integer Y) const {
    const Integer lineHeight = GetItemHeight();
    // A line height of 0 (no ItemHeight, or more items than pixels) hits nothing.
    if (lineHeight <= 0 || Y < 0 || FItems->Count() == 0) return nullptr;
    // With lines of 23, Y 0 to 22 gives index 0 and Y 23 gives index 1. The index is the item's
    // place in the list.
    const Integer index = Y / lineHeight;
    return index < FItems->Count() ? FItems->Items(index) : nullptr;
}

// The same pointer goes to both calls, so an override of DoLabelClick must not remove vItem from
// the list: OnLabelClick would receive a dangling pointer.
void TprmLabelControl::LabelClick(TLabelItem* vItem) {
    DoLabelClick(vItem);
    if (OnLabelClick) OnLabelClick(this, vItem);
}

void TprmLabelControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (TLabelItem* item = ItemAt(Y)) LabelClick(item);
}

void TprmLabelControl::Loaded() {
    TprmCustomControl::Loaded();
    UpdateDesignSample();
}

// Writes the fields directly and not through the setters, so no sample is rebuilt and no repaint
// is asked for here. A width of 230 scaled by 144 / 96 becomes 345.
void TprmLabelControl::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TprmCustomControl::ChangeScale(M, D, DpiChange);
    FItemHeight = tkGraphics::MulDiv(FItemHeight, M, D);
    FItemWidth = tkGraphics::MulDiv(FItemWidth, M, D);
}

// Throws away the present items, hence the design check first: at run time this would wipe the
// items of the screen.
void TprmLabelControl::UpdateDesignSample() {
    if (!Designing()) return;
    FItems->Clear();
    // The extra row covers the part line at the bottom: a client height of 100 with lines of 23
    // gives 4 + 1 = 5 rows. The max keeps an ItemHeight of 0 from dividing by zero.
    const Integer rows = ClientHeight() / std::max(FItemHeight, 1) + 1;
    const Integer cols = std::max(ClientWidth() / std::max(FItemWidth, 1), 1);
    for (Integer r = 0; r < rows; ++r) {
        const std::string text = "Item" + std::to_string(r);
        for (Integer c = 0; c < cols; ++c) {
            // Rows 0, 3, 6 and so on become coloured captions, the rest labels, so the sample
            // shows both kinds of box.
            if (r % 3 != 0)
                FItems->CreateLabel(text, text)->AtRow(r);
            else
                FItems->CreateCaption(text, 0xF4D4B5, Font().Color())->AtRow(r);
        }
    }
}

// --- painting --------------------------------------------------------------------------------

void TprmLabelControl::PrepareBox(TCanvas& Canvas, TLabelPaintInfo& Info, const TLabelItem& Item) {
    // Info is one object reused for all items of a paint. Whatever differs between items has to be
    // set here each time, or a box would inherit it from the one before.
    Info.BorderInfo.LabelStyle = Item.LabelStyle();
    Info.BorderInfo.LabelText = Item.LabelText();
    Info.BorderInfo.LabelLTR = Item.LTR();
    Info.BorderInfo.Caption = Item.Caption();
    Info.Alignment = FAlignment;
    Info.BorderInfo.Color = Item.Color() == clNone ? Color() : Item.Color();
    // The brush gets the control's colour, not the item's; the box's own colour travels in
    // Info.BorderInfo.Color.
    Canvas.Brush().SetColor(Color());
    Canvas.Font().SetColor(Item.LabelTextColor() == clNone ? Font().Color() : Item.LabelTextColor());
}

// The box, then out of the clip so that the background fill leaves it alone.
void TprmLabelControl::DrawBox(TCanvas& Canvas, const TRect& R, const TLabelPaintInfo& Info) const {
    prmGraphics::DrawLabel(Canvas, R, Info);
    Canvas.ExcludeClipRect(R);
}

void TprmLabelControl::DrawList(TCanvas& Canvas, TLabelPaintInfo& Info) {
    const TRect client = ClientRect();
    const Integer lineHeight = GetItemHeight();
    if (lineHeight <= 0) return;
    // One pixel stays free at the left and right; the line's top pixel is kept free when the box
    // is drawn, which separates neighbouring boxes.
    TRect line{client.Left + 1, client.Top, client.Right - 1, client.Top + lineHeight};
    for (const TLabelItem* item : *FItems) {
        if (line.Top > client.Bottom) break;
        PrepareBox(Canvas, Info, *item);
        DrawBox(Canvas, TRect{line.Left, line.Top + 1, line.Right, line.Bottom}, Info);
        line.Top += lineHeight;
        line.Bottom += lineHeight;
    }
}

// Paints the items as a grid, row by row. Works with FItemHeight itself, not GetItemHeight, so
// AdaptHeight has no effect on the sheet.
void TprmLabelControl::DrawSheet(TCanvas& Canvas, TLabelPaintInfo& Info) {
    const TRect client = ClientRect();
    if (FItemHeight <= 0) return;
    const bool rtl = UseRightToLeftAlignment();
    const Integer maxRow = FItems->MaxRow();
    const Integer cols = std::max(FItems->MaxRowCount(), 1);
    // Cells shrink when the widest row does not fit: a client width of 500 gives 2 columns the
    // full 230, but 3 columns 500 / 3 = 166. More columns than pixels give 0, and then no item box
    // is drawn.
    const Integer cellWidth = std::min(FItemWidth, client.Width() / cols);
    TRect row{client.Left + 1, client.Top, client.Right - 1, client.Top + FItemHeight};
    const auto shrunk = [](TRect R) { return TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}; };
    for (Integer r = 0; r <= maxRow && row.Top < client.Bottom; ++r) {
        TRect cell = rtl ? TRect{row.Right - cellWidth, row.Top, row.Right, row.Bottom}
                         : TRect{row.Left, row.Top, row.Left + cellWidth, row.Bottom};
        // The whole list is scanned for each row, so items need not be sorted by row; within a row
        // their list order decides the column. An item with a negative row is never reached.
        for (const TLabelItem* item : *FItems) {
            if (item->Row() != r) continue;
            if (cell.Right <= client.Left || cell.Left >= client.Right || cellWidth <= 0) break;
            PrepareBox(Canvas, Info, *item);
            DrawBox(Canvas, shrunk(cell), Info);
            const Integer step = rtl ? -cellWidth : cellWidth;
            cell.Left += step;
            cell.Right += step;
        }
        row.Top += FItemHeight;
        row.Bottom += FItemHeight;
    }
    // The rest of the width: one empty box a row.
    if (cols * cellWidth >= Width() - LabelWidth()) return;
    TLabelPaintInfo filler = Info;
    filler.BorderInfo.LabelStyle = elsNone;
    filler.BorderInfo.LabelText.clear();
    filler.BorderInfo.Caption.clear();
    filler.BorderInfo.Color = Color();
    filler.BorderInfo.BorderColor = 0xF5F5F5;
    // With 2 columns of 230, 460 pixels are used. At LabelWidth 60 a control 600 wide gets the
    // filler, since 460 < 540; one 500 wide does not, since 460 >= 440.
    const Integer used = cols * cellWidth;
    for (Integer r = 0; r <= maxRow; ++r) {
        const Integer top = client.Top + r * FItemHeight;
        if (top >= client.Bottom) break;
        const TRect strip = rtl ? TRect{client.Left + 1, top, client.Right - 1 - used, top + FItemHeight}
                                : TRect{client.Left + 1 + used, top, client.Right - 1, top + FItemHeight};
        // Shrinking takes one pixel from each side, so a strip of 2 or less has no width left. The
        // strips are equally wide, so the first narrow one ends the loop.
        if (strip.Right - strip.Left <= 2) break;
        Canvas.Brush().SetColor(Color());
        DrawBox(Canvas, shrunk(strip), filler);
    }
}

void TprmLabelControl::Paint() {
    TprmCustomControl::Paint();
    if (IsUpdating()) return;
    TCanvas& canvas = *Canvas();
    if (FItems->Count() > 0) {
        canvas.Font().Assign(Font());
        TLabelPaintInfo info;
        info.BorderInfo = BorderInfo();
        info.Wrap = false;
        info.Layout = tlCenter;
        info.BorderInfo.RTL = UseRightToLeftAlignment();
        if (FDrawCells)
            DrawSheet(canvas, info);
        else
            DrawList(canvas, info);
    }
    // The background comes last: DrawBox has excluded the finished boxes from the clip, so this
    // fill reaches only the space around them. Moving it ahead of the boxes would paint the area
    // twice. Without items it fills the whole client area.
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
}
