// Agenda items, their day index and date ranges; the agenda grid's bands,
// columns, painting and input.

#include "framework/grids/prmAgenda.h"

#include "framework/grids/prmGrids.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmTextUtils.h"

#include "platform/rtl/rtlDateTime.h"

#include <algorithm>

const TTypeInfo* RttiEnumTypeInfo(TDateRange) {
    // Built on the first call and kept for the rest of the program, so the returned pointer stays
    // valid.
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TDateRange", {"drDay", "drWeek", "drMonth", "drYear", "drFull"});
    return &info;
}

namespace {

// The unit's initialisation: range names are translated for display.
struct TAgendaRegistrar {
    // The global object's constructor runs during static initialisation, so the names are
    // registered without an explicit call.
    TAgendaRegistrar() { prmLangs::RegisterLangEnum<TDateRange>("types"); }
} agendaRegistrar;

// Reversed edges count as empty too, not only equal ones.
bool IsEmptyRect(const TRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// A is a copy because the helper needs a modifiable rectangle to wrap.
bool Meets(TRect A, const TRect& B) {
    return TprmRectHelper(A).Intersect(B);
}

std::string TimeText(TDateTime Time) {
    return rtl::FormatDateTime("hh:nn AM/PM", Time);
}

} // namespace

// Only the times of day count. A start later than the end means that the period runs past
// midnight, so the minutes up to midnight and those after it are added: 23:30 to 00:45 gives 30 +
// 45 = 75. Equal times give 0, not a whole day.
Integer prmAgenda::agnMinutesBetween(TDateTime From, TDateTime To) {
    const TDateTime from = rtl::TimeOf(From), to = rtl::TimeOf(To);
    if (from > to) return Integer(rtl::MinutesBetween(from, 1.0) + rtl::MinutesBetween(0.0, to));
    return Integer(rtl::MinutesBetween(from, to));
}

// ---------------------------------------------------------------- TAgendaItem

void TAgendaItem::SetDate(TDateTime Value) {
    const TDateTime day = rtl::DateOf(Value);
    if (day == FDate) return;
    // The day index finds an item's band by its current date. The item must leave the old band
    // before FDate changes and join the new one afterwards; in another order it would be looked up
    // under the wrong day.
    if (FItems) FItems->Dates().UnRegisterDate(this);
    FDate = day;
    if (FItems) FItems->Dates().RegisterDate(this);
}

void TAgendaItem::SetFromTime(TDateTime Value) {
    // The day part is dropped, as the item's day is held in FDate alone. Period relies on this
    // when it takes an end before the start as the next day.
    FFromTime = rtl::TimeOf(Value);
}

void TAgendaItem::SetToTime(TDateTime Value) {
    FToTime = rtl::TimeOf(Value);
}

Integer TAgendaItem::Period() const {
    return prmAgenda::agnMinutesBetween(FFromTime, FToTime);
}

std::string TAgendaItem::FromTimeText() const {
    return TimeText(FFromTime);
}

std::string TAgendaItem::ToTimeText() const {
    return TimeText(FToTime);
}

std::string TAgendaItem::PeriodText() const {
    // A TDateTime counts days, so minutes are divided by 1440: 90 minutes are 0.0625 and print as
    // 01:30.
    return rtl::FormatDateTime("hh:nn", TDateTime(Period() / 1440.0));
}

std::string TAgendaItem::GetTexts(Integer vID) const {
    std::string text;
    switch (vID) {
    case TextFromTime:
        text = FromTimeText();
        break;
    case TextToTime:
        text = ToTimeText();
        break;
    case TextPeriod:
        text = PeriodText();
        break;
    case TextName:
        text = FName;
        break;
    default:
        // Ids that aren't built in go to the hook, and the text stays empty if the hook doesn't
        // set it.
        DoGetTexts(vID, text);
        break;
    }
    return text;
}

bool TAgendaItem::CanEdit() const {
    // Items can be edited unless the hook changes the flag, which it receives by reference.
    bool can = true;
    DoGetCanEdit(can);
    return can;
}

bool TAgendaItem::IsDone() const {
    bool done = false;
    DoGetIsDone(done);
    return done;
}

bool TAgendaItem::Edit() {
    if (!CanEdit()) return false;
    const bool edited = DoEdit();
    if (edited) {
        // The list pointer is kept in a local because updating or reloading may replace the items,
        // this one included. The reload follows whatever DoUpdate returns, and no member is used
        // after it.
        TAgendaItems* items = FItems;
        (void)DoUpdate();
        if (items) items->Reload();
    }
    return edited;
}

bool TAgendaItem::Delete() {
    const bool deleted = DoDelete();
    if (deleted && FItems) {
        // FItems can't be read once this item has been freed, so the list is copied to a local
        // first. After the deletion only locals are used.
        TAgendaItems* items = FItems;
        items->Delete(this); // frees this item
        items->Reload();
    }
    return deleted;
}

// Fills and paints the item one pixel inside Rect, then takes that area out of the clip region. A
// background painted later therefore can't cover it.
void TAgendaItem::Paint(TCanvas& vCanvas, const TRect& Rect) {
    const TRect inner{Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
    vCanvas.Brush().SetColor(FColor);
    vCanvas.FillRect(inner);
    DoPaint(vCanvas, inner);
    vCanvas.ExcludeClipRect(inner);
}

// ---------------------------------------------------------------- lists and bands

TAgendaItem* TAgendaList::Find(Integer vID) const {
    for (TAgendaItem* item : *this)
        if (item->ID() == vID) return item;
    return nullptr;
}

std::string TAgnDateItem::AsString() const {
    return rtl::FormatDateTime("dddd dd-mm-yyyy", FDate);
}

// Dates are compared for exact equality, so the argument must be a whole day, such as the value
// SetDate stores. A date with a time part finds nothing.
TAgnDateItem* TAgnDateItems::Find(TDateTime vDate) const {
    for (TAgnDateItem* band : *this)
        if (band->Date() == vDate) return band;
    return nullptr;
}

// Unlike Find, this creates the missing band. The list takes ownership, so the raw pointer has to
// be fetched before the move.
TAgnDateItem* TAgnDateItems::GetDates(TDateTime vDate) {
    if (TAgnDateItem* band = Find(vDate)) return band;
    auto band = rtl::New<TAgnDateItem>(vDate);
    TAgnDateItem* result = band.get();
    Add(std::move(band));
    return result;
}

void TAgnDateItems::RegisterDate(TAgendaItem* vItem) {
    // Date 0 means that the item has no day; such an item stays in the list but appears in no
    // band.
    if (vItem->Date() == 0) return;
    GetDates(vItem->Date())->Items().Add(vItem);
}

void TAgnDateItems::UnRegisterDate(TAgendaItem* vItem) {
    if (vItem->Date() == 0) return;
    // Uses Find and not GetDates, so removing an item never creates a band.
    TAgnDateItem* band = Find(vItem->Date());
    if (band == nullptr) return;
    band->Items().Remove(vItem);
    // An emptied band goes as well, so the bands list only days that have items.
    if (band->Items().Count() == 0) Delete(band);
}

void TAgendaItems::Notify(TAgendaItem* Item, TCollectionNotification Action) {
    TAgendaList::Notify(Item, Action);
    // Every action other than an addition counts as leaving, so the item is also taken out of its
    // day's band.
    if (Action == cnAdded)
        FDates.RegisterDate(Item);
    else
        FDates.UnRegisterDate(Item);
}

std::string TAgendaItems::StartDateText() const {
    return rtl::FormatDateTime("dd-mm-yyyy", FStartDate);
}

std::string TAgendaItems::EndDateText() const {
    return rtl::FormatDateTime("dd-mm-yyyy", FEndDate);
}

void TAgendaGridItems::DoReload() {
    if (FGrid == nullptr || FGrid->IsUpdating()) return;
    prmGrids::TUpdateScope<TprmCustomControl> update(*FGrid);
    // The selection is remembered by id, since reloading may replace the item objects. The id has
    // to be read before ForgetItems clears the pointers, and those must be cleared before the
    // items change. Afterwards the new item with this id is selected; if it is gone, Find returns
    // null and the selection is reported as empty.
    const Integer id = FGrid->SelectedID();
    FGrid->ForgetItems();
    DoReloadItems();
    if (id != 0) FGrid->RestoreSelection(Find(id));
}

// ---------------------------------------------------------------- TDateRangeManager

TDateRangeManager TDateRangeManager::Create(TDateTime vDate, TDateRange vRange, std::function<void()> vUpdateProc) {
    TDateRangeManager manager;
    manager.FDate = vDate;
    manager.FRange = vRange;
    manager.UpdateProc = std::move(vUpdateProc);
    // The first calculation takes place in here, so the callback may run before the caller has
    // received the manager.
    manager.Update();
    return manager;
}

void TDateRangeManager::SetDate(TDateTime Value) {
    FDate = Value;
    Update();
}

void TDateRangeManager::SetRange(TDateRange Value) {
    FRange = Value;
    Update();
}

// Turns the date and the range kind into a calendar period that contains the date. With drWeek, a
// Wednesday gives that week's start and end, not seven days from the Wednesday. A zero date or
// drFull leaves both limits at zero, which stands for no limits.
void TDateRangeManager::Update() {
    const TDateTime d = rtl::DateOf(FDate);
    TDateTime start, end;
    if (d != 0) switch (FRange) {
        case drDay:
            start = end = d;
            break;
        case drWeek:
            start = rtl::StartOfTheWeek(d);
            end = rtl::EndOfTheWeek(d);
            break;
        case drMonth:
            start = rtl::StartOfTheMonth(d);
            end = rtl::EndOfTheMonth(d);
            break;
        case drYear:
            start = rtl::StartOfTheYear(d);
            end = rtl::EndOfTheYear(d);
            break;
        case drFull:
            break;
        }
    if (start == FStartDate && end == FEndDate) return;
    // Zero limits are stored unchanged, because the end of day 0 is not zero and would turn "no
    // limits" into a real date.
    if (start == 0 && end == 0) {
        FStartDate = FEndDate = 0.0;
    } else {
        FStartDate = rtl::StartOfTheDay(start);
        FEndDate = rtl::EndOfTheDay(end);
    }
    if (UpdateProc) UpdateProc();
}

std::string TDateRangeManager::StartEndText() const {
    if (FRange == drFull) return {};
    return rtl::Format("%s - %s", {rtl::FormatDateTime("yyyy-mm-dd hh:nn", FStartDate),
                                   rtl::FormatDateTime("yyyy-mm-dd hh:nn", FEndDate)});
}

// ---------------------------------------------------------------- TagnColumns

TagnColumn* TagnColumn::Create(TagnColumns* vColumns, Integer vID, const std::string& vTitle, Integer AWidth,
                               TColor vFontColor) {
    // The list owns the column; the returned pointer is valid only as long as the column stays in
    // that list.
    auto column = rtl::New<TagnColumn>(vColumns, vID, vTitle, AWidth, vFontColor);
    TagnColumn* result = column.get();
    vColumns->Add(std::move(column));
    return result;
}

Integer TagnColumns::SumWidth() const {
    Integer sum = 0;
    for (const TagnColumn* column : *this)
        sum += column->Width();
    return sum;
}

// Column widths are shares, not pixels: widths 100, 200 and 100 on a 200 pixel base give 50, 100
// and 50. Each cell starts where the previous ones end, so there are no gaps, but rounding can
// leave a remainder: three equal columns on 100 pixels take 33 each and leave one over. From right
// to left, column 0 lies at the right edge. A zero sum or a bad index gives an empty rectangle.
TRect TagnColumns::Rects(Integer vIndex, bool vRightToLeft, const TRect& vBase) const {
    const Integer sum = SumWidth();
    if (sum == 0 || vIndex < 0 || vIndex >= Count()) return {};
    const Integer width = vBase.Right - vBase.Left;
    Integer offset = 0;
    for (Integer i = 0; i < vIndex; ++i)
        offset += tkGraphics::MulDiv(width, Items(i)->Width(), sum);
    const Integer w = tkGraphics::MulDiv(width, Items(vIndex)->Width(), sum);
    if (vRightToLeft) return {vBase.Right - offset - w, vBase.Top, vBase.Right - offset, vBase.Bottom};
    return {vBase.Left + offset, vBase.Top, vBase.Left + offset + w, vBase.Bottom};
}

std::string TagnColumns::Texts(Integer vID, const TAgendaItem* vItem) const {
    return vItem ? vItem->GetTexts(vID) : std::string();
}

void TagnColumns::Hide(Integer vID) {
    for (TagnColumn* column : *this)
        if (column->ID() == vID) {
            // The column stays in the list with no width, so indexes don't shift and the other
            // columns share its space. The drawing loops skip columns of width 0.
            column->SetWidth(0);
            return;
        }
}

void TagnColumns::Paint(TCanvas& Canvas, const TAgnDateItem& Band, const TRect& BandRect, const TRect& Clip,
                        TagnPaintInfo& Info) {
    // One row rectangle moves down the band: header, items, then a blank row. This order has to
    // match BandHeight, ItemRect and ItemAt, or clicks and repaints would hit other rows than
    // those drawn.
    TRect row{BandRect.Left, BandRect.Top, BandRect.Right, BandRect.Top + Info.RowHeight};
    if (Meets(row, Clip)) DrawHeader(Canvas, Band, row, Clip, Info);
    row.Top += Info.RowHeight;
    row.Bottom += Info.RowHeight;
    // Read after the header, which removes its painted parts from the clip region. Items are
    // tested against what is left.
    const TRect clip = Canvas.ClipRect();
    for (Integer i = 0; i < Band.Items().Count(); ++i) {
        // Rows only move down, so once one starts below the visible area or the band, nothing
        // after it needs painting.
        if (row.Top >= Clip.Bottom || row.Top >= BandRect.Bottom) return;
        Info.Index = i;
        if (Meets(row, clip)) DrawItem(Canvas, *Band.Items().Items(i), row, Clip, Info);
        row.Top += Info.RowHeight;
        row.Bottom += Info.RowHeight;
    }
    Canvas.Brush().SetColor(Info.Color);
    Canvas.FillRect(row);
}

// Paints from front to back. Each finished part, first the day box, then the titles, then the
// coloured strip, is taken out of the clip region, so the wider fills that follow go around it.
// Changing the order would paint over the texts. The exclusions stay in force after the method
// returns.
void TagnColumns::DrawHeader(TCanvas& Canvas, const TAgnDateItem& Band, const TRect& Row, const TRect& /*Clip*/,
                             const TagnPaintInfo& Info) {
    TFont& font = Canvas.Font();
    const TFontStyles styles = font.Style();
    // The band of the grid's own date gets a different colour. Info.Date may carry a time, so it
    // is cut to the day before comparing.
    TColor boxColor = Band.Date() == rtl::DateOf(Info.Date) ? TAgendaGrid::OwnDayColor : TAgendaGrid::DayColor;
    const TRect box = Info.IsRightToLeft ? TRect{Row.Left, Row.Top, Row.Left + TAgendaGrid::DayBoxWidth, Row.Bottom}
                                         : TRect{Row.Right - TAgendaGrid::DayBoxWidth, Row.Top, Row.Right, Row.Bottom};
    const TColor fontColor = font.Color();
    // The text colour is derived from the box colour, and the previous one is put back before the
    // titles are drawn.
    font.SetColor(TColorHelper(boxColor).Contrast());
    Canvas.Brush().SetColor(boxColor);
    Canvas.FillRect(box);
    TTextFlags dayFlags{txtCenter, txtMiddle, txtSingleLine};
    if (Info.IsRightToLeft) dayFlags.Include(txtRtlReading);
    Canvas.Brush().SetStyle(bsClear);
    prmTextUtils::DrawString(Canvas, Band.AsString(), box, dayFlags);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.ExcludeClipRect(box);
    font.SetColor(fontColor);

    TFontStyles plain = styles;
    plain.Exclude(fsBold);
    font.SetStyle(plain);
    const TTextFlags titleFlags = Info.IsRightToLeft ? TTextFlags{txtRight, txtBottom, txtSingleLine, txtRtlReading}
                                                     : TTextFlags{txtLeft, txtBottom, txtSingleLine};
    Canvas.Brush().SetColor(Info.Color);
    for (Integer i = 0; i < Count(); ++i) {
        if (Items(i)->Width() == 0) continue;
        const TRect cell = Rects(i, Info.IsRightToLeft, Row);
        TRect used;
        prmTextUtils::DrawString(Canvas, Items(i)->Title(), cell, titleFlags, &used);
        // Only the area the text really used is excluded, so the strip and the background still
        // fill the rest of the cell.
        if (!IsEmptyRect(used)) Canvas.ExcludeClipRect(used);
    }
    font.SetStyle(styles);

    // The strip is one text line high at the bottom of the row and passes behind the titles, which
    // are already excluded.
    const TRect strip{Row.Left, Row.Bottom - Canvas.TextHeight("Ay"), Row.Right, Row.Bottom};
    Canvas.Brush().SetColor(boxColor);
    Canvas.FillRect(strip);
    Canvas.ExcludeClipRect(strip);
    Canvas.Brush().SetColor(Info.Color);
    Canvas.FillRect(Row);
}

void TagnColumns::DrawItem(TCanvas& Canvas, TAgendaItem& Item, const TRect& Row, const TRect& /*Clip*/,
                           const TagnPaintInfo& Info) {
    const bool selected = &Item == Info.SelectedItem;
    // The selection colour takes precedence; otherwise even and odd positions within the band
    // alternate between two shades.
    Canvas.Brush().SetColor(
        selected ? clHighlight
                 : (Info.Index % 2 == 0 ? tkGraphics::RGB(241, 245, 249) : tkGraphics::RGB(245, 245, 245)));
    Canvas.FillRect(Row);
    if (&Item == Info.OverItem) prmGraphics::DrawFlatEdge(Canvas, Row, tkGraphics::RGB(119, 136, 153), false);
    TFont& font = Canvas.Font();
    const TFontStyles styles = font.Style();
    // The strike-out for finished items is set on a copy of the style, so the original can be
    // restored for the next row.
    TFontStyles itemStyles = styles;
    if (Item.IsDone()) itemStyles.Include(fsStrikeOut);
    font.SetStyle(itemStyles);
    const TTextFlags flags = Info.IsRightToLeft
                                 ? TTextFlags{txtRight, txtMiddle, txtSingleLine, txtClips, txtRtlReading}
                                 : TTextFlags{txtLeft, txtMiddle, txtSingleLine, txtClips};
    Canvas.Brush().SetStyle(bsClear);
    for (Integer i = 0; i < Count(); ++i) {
        const TagnColumn* column = Items(i);
        if (column->Width() == 0) continue;
        font.SetColor(selected ? clWhite : (column->FontColor() != clNone ? column->FontColor() : clBlack));
        TRect cell = Rects(i, Info.IsRightToLeft, Row);
        // The cell shrinks by one pixel on each side, which keeps the text off the edge drawn
        // around the item under the mouse.
        cell = {cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1};
        prmTextUtils::DrawString(Canvas, Texts(column->ID(), &Item), cell, flags);
    }
    Canvas.Brush().SetStyle(bsSolid);
    font.SetStyle(styles);
}

// ---------------------------------------------------------------- TAgendaGrid

TAgendaGrid::TAgendaGrid() {
    SetAutoScrollBars(true);
    SetScrollBars(ssVertical);
    SetColor(clWhite);
}

TAgendaGrid::~TAgendaGrid() {
    FOverItem = nullptr;
    FSelectedItem = nullptr;
}

void TAgendaGrid::Created() {
    // Setters called earlier only store their values, because UpdateRange returns while FItems is
    // null. The items are therefore created first, and the call at the end passes the stored date
    // and range to them.
    FItems = DoCreateItems();
    if (!TCustomControlHelper(*this).DesigningState()) DoCreateColumns();
    TprmCustomScrollControl::Created();
    UpdateRange();
}

std::unique_ptr<TAgendaItems> TAgendaGrid::DoCreateItems() {
    return rtl::New<TAgendaGridItems>(this);
}

TprmForm* TAgendaGrid::ParentForm() {
    // Walks up the parents to the nearest TprmForm and remembers it. A failed search isn't
    // remembered, so it is repeated on the next call.
    if (FParentForm == nullptr)
        for (TWinControl* p = Parent(); p != nullptr && FParentForm == nullptr; p = p->Parent())
            FParentForm = dynamic_cast<TprmForm*>(p);
    return FParentForm;
}

void TAgendaGrid::SetDate(TDateTime Value) {
    if (FDate == Value) return;
    FDate = Value;
    UpdateRange();
}

void TAgendaGrid::SetDateRange(TDateRange Value) {
    if (FDateRange == Value) return;
    FDateRange = Value;
    UpdateRange();
    DoInvalidate();
}

// The range starts at the grid's own date, not at the start of a calendar period: day 44928 with
// drWeek gives 44928 to 44935. The time part is cut off, so a change of time within one day gives
// the same limits and raises no notification. The new limits are stored before the hook and the
// event run, so both can read them from the items.
void TAgendaGrid::UpdateRange() {
    if (!FItems) return;
    const TDateTime d = rtl::DateOf(FDate);
    TDateTime start = d, end = d;
    if (d != 0) {
        if (FDateRange == drWeek) end = d + 7;
        if (FDateRange == drMonth) end = d + 30;
        if (FDateRange == drYear) end = d + 365;
    }
    if (start == FItems->StartDate() && end == FItems->EndDate()) return;
    FItems->SetStartDate(start);
    FItems->SetEndDate(end);
    DoDateRangeChanged();
    if (OnDateRangeChanged) OnDateRangeChanged(this);
}

// Drops the pointers without repainting or notifying, so the items are not touched on the way.
void TAgendaGrid::ForgetItems() {
    FOverItem = nullptr;
    FSelectedItem = nullptr;
}

void TAgendaGrid::RestoreSelection(TAgendaItem* vItem) {
    // Cleared first so that SetSelectedItem sees a change and reports it even for the same item. A
    // null item is reported here directly, because SetSelectedItem would return early on null.
    FSelectedItem = nullptr;
    if (vItem) {
        SetSelectedItem(vItem);
        return;
    }
    DoSelectItemChanged(nullptr);
    if (OnSelectItemChanged) OnSelectItemChanged(this, nullptr);
}

// ---- geometry

Integer TAgendaGrid::RowHeight() const {
    // The row is 23 pixels high at 96 pixels per inch and scales with the screen: 46 at 192.
    return tkGraphics::MulDiv(23, CurrentPPI(), 96);
}

// Two rows are added to the items, the header and the blank row below: three items at 23 pixels
// give 5 * 23 = 115. A band without items takes no space.
Integer TAgendaGrid::BandHeight(const TAgnDateItem& Band) const {
    const Int64 count = Band.Items().Count();
    return count == 0 ? 0 : Integer(count + 2) * RowHeight();
}

// Counts only bands that fit completely, starting at the top one. With bands of 115 pixels and a
// height of 300, two fit, since the third would end at 345.
Integer TAgendaGrid::GetVCompletedItems(Integer Height) {
    if (!FItems) return 0;
    Integer fits = 0, used = 0;
    for (Int64 i = TopIndex(); i < FItems->Dates().Count(); ++i) {
        used += BandHeight(*FItems->Dates().Items(i));
        if (used > Height) break;
        ++fits;
    }
    return fits;
}

// A band scrolled off the top or starting below the client area gives an empty rectangle. One that
// starts inside may still reach past the bottom edge.
TRect TAgendaGrid::BandRect(Integer vIndex) {
    const TRect client = ClientRect();
    if (vIndex < TopIndex() || vIndex >= FItems->Dates().Count()) return {};
    Integer top = client.Top;
    for (Integer i = TopIndex(); i < vIndex; ++i)
        top += BandHeight(*FItems->Dates().Items(i));
    if (top >= client.Bottom) return {};
    return {client.Left, top, client.Right, top + BandHeight(*FItems->Dates().Items(vIndex))};
}

TRect TAgendaGrid::ItemRect(const TAgendaItem* vItem) {
    if (vItem == nullptr || vItem->Date() == 0) return {};
    TAgnDateItems& dates = FItems->Dates();
    const TAgnDateItem* band = dates.Find(vItem->Date());
    if (band == nullptr) return {};
    const TRect rect = BandRect(Integer(dates.IndexOf(band)));
    if (IsEmptyRect(rect)) return {};
    const Integer position = Integer(band->Items().IndexOf(vItem));
    // The added one skips the header: with the band at 0 and rows of 23 pixels, the second item,
    // position 1, starts at 46.
    const Integer top = rect.Top + (position + 1) * RowHeight();
    return {rect.Left, top, rect.Right, top + RowHeight()};
}

TAgendaItem* TAgendaGrid::ItemAt(Integer Y) {
    const Integer h = RowHeight();
    Integer top = ClientRect().Top;
    if (Y < top) return nullptr;
    for (Int64 i = TopIndex(); i < FItems->Dates().Count(); ++i) {
        TAgnDateItem* band = FItems->Dates().Items(i);
        const Integer bottom = top + BandHeight(*band);
        if (Y < bottom) {
            // The header row, then the items, then the blank row.
            const Integer index = (Y - top) / h - 1;
            return index >= 0 && index < band->Items().Count() ? band->Items().Items(index) : nullptr;
        }
        top = bottom;
    }
    return nullptr;
}

void TAgendaGrid::InvalidateItem(const TAgendaItem* vItem) {
    DoInvalidate(ItemRect(vItem));
}

// ---- selection and hover

void TAgendaGrid::SetOverItem(TAgendaItem* Value) {
    if (FOverItem == Value) return;
    // Both the old and the new row need repainting, one to lose the edge and the other to gain it.
    InvalidateItem(FOverItem);
    FOverItem = Value;
    InvalidateItem(FOverItem);
}

void TAgendaGrid::SetSelectedItem(TAgendaItem* Value) {
    if (FSelectedItem == Value) return;
    InvalidateItem(FSelectedItem);
    FSelectedItem = Value;
    if (FSelectedItem) {
        const TRect r = ItemRect(FSelectedItem);
        // A fully visible item needs only its own row repainted. Otherwise its band is scrolled to
        // the top, which moves every row, so the whole grid is repainted.
        if (!IsEmptyRect(r) && r.Bottom <= ClientRect().Bottom) {
            InvalidateItem(FSelectedItem);
        } else {
            const TAgnDateItem* band = FItems->Dates().Find(FSelectedItem->Date());
            if (band) SetTopIndex(Integer(FItems->Dates().IndexOf(band)));
            DoInvalidate();
        }
    }
    DoSelectItemChanged(FSelectedItem);
    if (OnSelectItemChanged) OnSelectItemChanged(this, FSelectedItem);
}

// ---- painting

void TAgendaGrid::Paint() {
    // Nothing is drawn during an update, when the items may be in the middle of being replaced.
    if (IsUpdating() || !FItems) return;
    TCanvas& canvas = *Canvas();
    canvas.Font().Assign(Font());
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(bsSolid);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetColor(clBlack);
    const TRect client = ClientRect();
    const TRect clip = canvas.ClipRect();
    Integer top = client.Top;
    for (Int64 i = TopIndex(); i < FItems->Dates().Count() && top < client.Bottom; ++i) {
        TAgnDateItem& band = *FItems->Dates().Items(i);
        const Integer height = BandHeight(band);
        if (height == 0) continue;
        // Drawing items leaves the last text colour in the canvas font, so each band starts from
        // the grid's font again.
        canvas.Font().Assign(Font());
        const TRect rect{client.Left, top, client.Right, top + height};
        TagnPaintInfo info;
        info.RowHeight = RowHeight();
        info.Color = Color();
        info.Date = FDate;
        info.OverItem = FOverItem;
        info.SelectedItem = FSelectedItem;
        info.IsRightToLeft = UseRightToLeftAlignment();
        FColumns.Paint(canvas, band, rect, clip, info);
        top += height;
    }
    // The area below the last band belongs to no row and has to be cleared here.
    const TRect rest{client.Left, top, client.Right, client.Bottom};
    if (top < client.Bottom && Meets(rest, clip)) {
        canvas.Brush().SetColor(Color());
        canvas.FillRect(rest);
    }
}

// ---- input

void TAgendaGrid::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomScrollControl::KeyDown(Key, Shift);
    // The arrow keys follow the order of the item list, not that of the bands. Without a
    // selection, Up starts at the last item and Down at the first; at either end the selection
    // stays where it is.
    const Int64 count = FItems->Count();
    const Int64 at = FSelectedItem ? FItems->IndexOf(FSelectedItem) : -1;
    switch (Key) {
    case VkReturn:
        // Editing may reload the list and replace the selected item, so nothing after this uses
        // the item or the position read above.
        if (FSelectedItem) (void)FSelectedItem->Edit();
        break;
    case VkUp:
        if (at < 0 && count > 0)
            SetSelectedItem(FItems->Items(count - 1));
        else if (at > 0)
            SetSelectedItem(FItems->Items(at - 1));
        break;
    case VkDown:
        if (at < 0 && count > 0)
            SetSelectedItem(FItems->Items(0));
        else if (at >= 0 && at + 1 < count)
            SetSelectedItem(FItems->Items(at + 1));
        break;
    default:
        break;
    }
}

void TAgendaGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // A click on a header, a blank row or the empty area finds no item and clears the selection.
    SetSelectedItem(ItemAt(Y));
    if (Shift.Contains(ssDouble) && FSelectedItem) (void)FSelectedItem->Edit();
}

void TAgendaGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
    SetOverItem(ItemAt(Y));
}

void TAgendaGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseUp(Button, Shift, X, Y);
    // The click counts only if the button is released over the item that is selected; dragging off
    // it first cancels the click.
    if (FSelectedItem && ItemAt(Y) == FSelectedItem) ClickItem();
}

void TAgendaGrid::ShowBuildMenu(TPoint MousePos) {
    prmEngines::MenuHolder()->Popup(this, MousePos.X, MousePos.Y);
}
