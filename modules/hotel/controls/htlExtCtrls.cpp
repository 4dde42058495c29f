/*
 * Lays out, paints and handles the mouse for a room plan: sections of rooms down one side, dates
 * across the top and a bar for each visible booking. TReceptionPlan owns the sections, rooms, room
 * states and bookings and computes rectangles and hit tests from its virtual rect, display and top
 * row; TReceptionManager is the control that feeds it the client rect, paints it and turns mouse
 * and scroll events into selection and moves. SyncGeometry must run before a hit test or a paint,
 * as the plan knows no window. Painting goes front to back, each painted piece being excluded from
 * the canvas before what lies behind it is filled. Rooms, sections and bookings refer to each
 * other by raw pointers, so the clearing methods and Reload drop those pointers before the objects
 * die.
 */
#include "modules/hotel/controls/htlExtCtrls.h"

#include "modules/hotel/records/htlConsts.h"

#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkGraphics.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor kCellColor = tkGraphics::RGB(0xFD, 0xFD, 0xFD);
constexpr TColor kSelectedColor = tkGraphics::RGB(0xFF, 0x14, 0x93);
constexpr TColor kBlinkColor = tkGraphics::RGB(0xFF, 0xFA, 0xFA);
constexpr TColor kOverPartColor = tkGraphics::RGB(0xDC, 0xDC, 0xDC);
constexpr TColor kNetLineColor = tkGraphics::RGB(0xFF, 0x45, 0x00);

// Negative amounts grow the rect, which PaintItem uses to step back outwards. A rect too small to
// shrink comes out inverted, which IsEmpty reports as empty.
TRect Shrunk(TRect R, Integer dx, Integer dy) {
    R.Left += dx;
    R.Right -= dx;
    R.Top += dy;
    R.Bottom -= dy;
    return R;
}

// Left and top belong to the rect, right and bottom do not, so two touching rects never both hold
// a pixel: 0 to 10 holds 0 and 9 but not 10.
bool Holds(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

bool IsEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// Rounded a * b / c, as the platform's multiply-divide; 0 for no divisor.
Integer MulDivRound(Int64 a, Int64 b, Int64 c) {
    if (c == 0) return 0;
    // The product of a pixel width and a span in seconds passes 32 bits, hence the wide types. 700
    // * 129600 / 604800 gives 150; an exact half goes away from zero.
    const double value = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
    return static_cast<Integer>(std::llround(value));
}

} // namespace

// ============================================================================
// rooms, sections, bars
// ============================================================================

TPartItem::~TPartItem() { SetSection(nullptr); }

// Keeps both sides of the link in step: the room leaves the old section's Parts and is appended to
// the new one's. The order of Parts is the order of the rows on screen. The room's destructor
// calls this with nullptr, so no section is left pointing at a dead room.
void TPartItem::SetSection(TSectionItem* Value) {
    if (FSection == Value) return;
    if (FSection != nullptr) std::erase(FSection->Parts, this);
    FSection = Value;
    if (FSection != nullptr) FSection->Parts.push_back(this);
}

Integer TPartItem::SectionID() const { return FSection != nullptr ? FSection->ID : 0; }

// Looked up by id at each call instead of being cached, so the room states can be cleared and
// registered again without leaving rooms with a dead pointer. A state id that is not registered
// counts as no state.
TPartStateItem* TPartItem::StateItem() const {
    return State != 0 && FPlan != nullptr ? FPlan->FindPartState(State) : nullptr;
}

std::string TPartItem::StateName() const {
    TPartStateItem* state = StateItem();
    return state != nullptr ? state->Name : prmLangs::_("msgState");
}

std::string TPartItem::SectionCode() const { return FSection != nullptr ? FSection->Code : std::string(); }
std::string TPartItem::SectionName() const { return FSection != nullptr ? FSection->Name : std::string(); }
std::string TPartItem::SectionParent() const { return FSection != nullptr ? FSection->Parent : std::string(); }

// A room without a state, or with an unknown one, denies nothing; DenyRegister follows the same
// rule.
bool TPartItem::DenyCheckIn() const {
    TPartStateItem* state = StateItem();
    return state != nullptr && state->DenyCheckIn;
}

bool TPartItem::DenyRegister() const {
    TPartStateItem* state = StateItem();
    return state != nullptr && state->DenyRegister;
}

std::vector<std::pair<std::string, std::string>> TPartItem::GetHint() const {
    // The value "-" marks a heading: HintText prints such a pair as its title alone.
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"msgInfo", "-"}, {"msgID", std::to_string(ID)}, {"msgName", Name}};
    if (FSection != nullptr) {
        pairs.emplace_back("msgSectionCode", FSection->Code);
        pairs.emplace_back("msgSectionName", FSection->Name);
        pairs.emplace_back("msgSectionParent", FSection->Parent);
    }
    if (TPartStateItem* state = StateItem()) pairs.emplace_back("msgState", state->Name);
    return pairs;
}

TSectionItem::~TSectionItem() {
    // The loop needs a copy, since SetSection(nullptr) erases the room from Parts and would break
    // an iteration over Parts itself.
    const std::vector<TPartItem*> parts = Parts;
    for (TPartItem* part : parts) part->SetSection(nullptr);
}

void TCustomReceptionItem::SetStartDate(TDateTime Value) {
    // Only the day is kept; the hour comes from the plan's time line when FromDate or ToDate is
    // asked for.
    FStartDate = rtl::DateOf(Value);
    if (FManager != nullptr) FManager->PlanChanged();
}

void TCustomReceptionItem::SetEndDate(TDateTime Value) {
    FEndDate = rtl::DateOf(Value);
    if (FManager != nullptr) FManager->PlanChanged();
}

void TCustomReceptionItem::SetPart(Integer Value) {
    FPart = Value;
    // The cached room belongs to the old id; PartItem finds the new one when next asked. No redraw
    // is requested here, which is why SendTo calls PlanChanged itself.
    FPartItem = nullptr;
}

void TCustomReceptionItem::SetState(TRCMState Value) {
    if (FState == Value) return;
    const TRCMState old = FState;
    // The new state is stored before the notification, so a handler that reads the booking already
    // sees it. Setting the same state again notifies nobody.
    FState = Value;
    DoStateChange(old, Value);
}

void TCustomReceptionItem::DoStateChange(TRCMState vOld, TRCMState vNew) {
    if (FManager != nullptr) FManager->DoItemStateChange(this, vOld, vNew);
}

TPartItem* TCustomReceptionItem::PartItem() const {
    // A found room is cached, a miss is not, so a booking added before its room finds it once the
    // room is registered. ClearParts has to reset this cache.
    if (FPartItem == nullptr && FManager != nullptr) FPartItem = FManager->FindPart(FPart);
    return FPartItem;
}

TDateTime TCustomReceptionItem::FromDate() const {
    // A start of 10 March with the plan's default line start of 14:00 gives 10 March 14:00; ToDate
    // adds the line end, 12:00 by default, to the end day.
    return FManager != nullptr ? TDateTime(FStartDate + FManager->TimeLineStart()) : FStartDate;
}

TDateTime TCustomReceptionItem::ToDate() const {
    // Without a plan there is no closing hour, so the end is the last millisecond of the end day.
    return FManager != nullptr ? TDateTime(FEndDate + FManager->TimeLineEnd())
                               : TDateTime(FEndDate + 1 - 1.0 / rtl::MSecsPerDay);
}

bool TCustomReceptionItem::Visible() const {
    // The plan's start may carry a time of day while the booking's dates are midnights. Without
    // DateOf a booking that ends on the first day shown would be dropped. Touching the range at
    // either end is enough to be visible.
    return FManager != nullptr && PartItem() != nullptr && !(FEndDate < rtl::DateOf(FManager->StartDate())) &&
           !(FStartDate > FManager->EndDate());
}

bool TCustomReceptionItem::IsCanceling() const {
    // True from the arrival moment on: for a start of 10 March and a line start of 14:00, from
    // 14:00 that day while the state is still 1. IsPending does the same for state 100 with the
    // departure moment.
    return FState == 1 && FManager != nullptr && FManager->Now() >= FromDate();
}

bool TCustomReceptionItem::IsPending() const {
    return FState == 100 && FManager != nullptr && FManager->Now() >= ToDate();
}

std::vector<std::pair<std::string, std::string>> TCustomReceptionItem::GetHint() const {
    return {{"msgBooking", "-"},
            {"msgName", Name},
            {"msgSubject", Subject},
            {"msgNote", Note},
            {"msgStartDate", rtl::FormatDateTime("yyyy-mm-dd", FStartDate)},
            {"msgEndDate", rtl::FormatDateTime("yyyy-mm-dd", FEndDate)},
            {"msgState", htlExtCtrls::GetRCMStateName(FState)}};
}

bool TCustomReceptionItem::Edit() {
    const bool done = DoEdit();
    if (done && FManager != nullptr) FManager->PlanChanged();
    return done;
}

void TCustomReceptionItem::MoveToDate(TDateTime vDate) {
    if (FManager == nullptr) return;
    SetStartDate(vDate);
}

void TCustomReceptionItem::SendTo(Integer vPart) {
    SetPart(vPart);
    if (FManager != nullptr) FManager->PlanChanged();
}

// ============================================================================
// TReceptionPlan: lists and settings
// ============================================================================

TReceptionPlan::TReceptionPlan()
    : FDate(rtl::Now()), FTimeLineStart(rtl::EncodeTime(14, 0, 0, 0)), FTimeLineEnd(rtl::EncodeTime(12, 0, 0, 0)) {}

TReceptionPlan::~TReceptionPlan() {
    FSelected = nullptr;
    FOverItem = nullptr;
    FItems.clear();
    // Sections go before rooms: a section's destructor detaches its rooms, so the rooms' own
    // destructors no longer reach for a section.
    FSections.clear();
    FParts.clear();
    FPartStates.clear();
}

TCustomReceptionItem* TReceptionPlan::Add(std::unique_ptr<TCustomReceptionItem> vItem) {
    if (vItem == nullptr) return nullptr;
    vItem->FManager = this;
    // A room cached under another plan must not survive the change of owner. The plan owns the
    // booking from here; the returned pointer is good until ClearItems or the end of the plan. A
    // booking added later lies on top of earlier ones.
    vItem->FPartItem = nullptr;
    FItems.push_back(std::move(vItem));
    return FItems.back().get();
}

TSectionItem* TReceptionPlan::RegisterSection(Integer vID, const std::string& vCode, const std::string& vName,
                                              const std::string& vParent, TColor vColor) {
    auto section = std::make_unique<TSectionItem>();
    section->ID = vID;
    section->Code = vCode;
    section->Name = vName;
    section->Parent = vParent;
    section->Color = vColor;
    FSections.push_back(std::move(section));
    return FSections.back().get();
}

TPartItem* TReceptionPlan::RegisterPart(Integer vSectionID, Integer vID, Integer vState, const std::string& vName,
                                        const std::string& vTier, TColor vColor) {
    auto part = std::make_unique<TPartItem>(this);
    part->ID = vID;
    part->State = vState;
    part->Name = vName;
    part->Tier = vTier;
    part->Color = vColor;
    part->Index = static_cast<Integer>(FParts.size());
    // The section must be registered before its rooms. With an unknown section id the room is
    // still kept and found by id, but it has no row, so its bookings get no bar.
    part->SetSection(FindSection(vSectionID));
    FParts.push_back(std::move(part));
    return FParts.back().get();
}

TPartStateItem* TReceptionPlan::RegisterPartState(Integer vID, const std::string& vName, bool vDenyCheckIn,
                                                  bool vDenyRegister, TColor vColor) {
    auto state = std::make_unique<TPartStateItem>();
    state->ID = vID;
    state->Name = vName;
    state->DenyCheckIn = vDenyCheckIn;
    state->DenyRegister = vDenyRegister;
    state->Color = vColor;
    FPartStates.push_back(std::move(state));
    return FPartStates.back().get();
}

TSectionItem* TReceptionPlan::FindSection(Integer vID) const {
    for (const auto& section : FSections)
        if (section->ID == vID) return section.get();
    return nullptr;
}

TPartItem* TReceptionPlan::FindPart(Integer vID) const {
    // Id 0 means no room, so a booking without a room never matches one.
    if (vID == 0) return nullptr;
    for (const auto& part : FParts)
        if (part->ID == vID) return part.get();
    return nullptr;
}

TPartStateItem* TReceptionPlan::FindPartState(Integer vID) const {
    for (const auto& state : FPartStates)
        if (state->ID == vID) return state.get();
    return nullptr;
}

TCustomReceptionItem* TReceptionPlan::FindItem(const std::string& vUID) const {
    // An empty UID finds nothing, so bookings without a UID are not picked up when Reload restores
    // an empty selection.
    if (vUID.empty()) return nullptr;
    for (const auto& item : FItems)
        if (item->UID == vUID) return item.get();
    return nullptr;
}

void TReceptionPlan::ClearPartStates() { FPartStates.clear(); }

void TReceptionPlan::ClearParts() {
    FSelectedPart = nullptr;
    FOverPart = nullptr;
    // The bookings outlive the rooms here; their cached pointers must go first. Later calls of
    // PartItem search by id again, so freshly registered rooms with the same ids are found.
    for (const auto& item : FItems) item->FPartItem = nullptr;
    FParts.clear();
}

void TReceptionPlan::ClearSections() {
    FSelectedSection = nullptr;
    // Destroying the sections detaches their rooms. The rooms stay in the plan but have no row
    // until they are given a section again.
    FSections.clear();
}

void TReceptionPlan::ClearItems() {
    FSelected = nullptr;
    FOverItem = nullptr;
    FItems.clear();
}

void TReceptionPlan::SetDisplay(TReceptionDisplay Value) {
    FDisplay = Value;
    PlanChanged();
}

void TReceptionPlan::SetDate(TDateTime Value) {
    FDate = Value;
    PlanChanged();
}

void TReceptionPlan::SetShowFooter(bool Value) {
    FShowFooter = Value;
    PlanChanged();
}

void TReceptionPlan::SetShowNet(bool Value) {
    FShowNet = Value;
    PlanChanged();
}

void TReceptionPlan::SetFullHeight(bool Value) {
    FFullHeight = Value;
    // The row heights change with the mode, so scrolling starts again at the first section and the
    // bar gets a new page size.
    FTopRow = 0;
    UpdateScrollBar();
    PlanChanged();
}

void TReceptionPlan::SetPeriod(Integer Value) {
    FPeriod = std::max(Value, 15);
    PlanChanged();
}

// FixupTime divides by this value, so it must not be 0.
void TReceptionPlan::SetTimeSeparating(Integer Value) { FTimeSeparating = std::max(Value, 1); }

void TReceptionPlan::SetTopRow(Integer Value) {
    // The top row counts sections, not rooms. With 5 sections a value of 9 becomes 4 and -1
    // becomes 0; without sections the result is 0.
    const Integer last = std::max<Integer>(0, static_cast<Integer>(FSections.size()) - 1);
    Value = std::clamp(Value, 0, last);
    if (Value == FTopRow) return;
    FTopRow = Value;
    PlanChanged();
    UpdateScrollBar();
}

void TReceptionPlan::SetTimeLineStart(TDateTime Value) { FTimeLineStart = rtl::TimeOf(Value); }
void TReceptionPlan::SetTimeLineEnd(TDateTime Value) { FTimeLineEnd = rtl::TimeOf(Value); }

void TReceptionPlan::SetVirtualRect(const TRect& Value) { FVirtualRect = Value; }
void TReceptionPlan::SetRightToLeft(bool Value) { FRightToLeft = Value; }

// ============================================================================
// TReceptionPlan: time axis and rectangles
// ============================================================================

Integer TReceptionPlan::PeriodCount() const {
    // The number of columns, which are days except in the year display, where they are months. A
    // month is a fixed 30 days, not a calendar month.
    switch (FDisplay) {
    case adDay: return 1;
    case adWeek: return 7;
    case adMonth: return 30;
    case adYear: return 12;
    }
    return 0;
}

// The week and month displays begin one day before FDate, so the previous day stays in view; the
// year display begins on the first of FDate's month.
TDateTime TReceptionPlan::StartDate() const {
    switch (FDisplay) {
    case adWeek:
    case adMonth: return FDate - 1;
    case adYear: return rtl::StartOfTheMonth(FDate);
    case adDay: break;
    }
    return FDate;
}

TDateTime TReceptionPlan::EndDate() const {
    switch (FDisplay) {
    case adDay: return FDate;
    case adYear: return rtl::IncMonth(StartDate(), 12);
    case adWeek:
    case adMonth: break;
    }
    // For FDate 10 March the week runs from 9 March to 16 March, 7 days. The day display returned
    // FDate above, so its span is 0 and no bar can be placed in it.
    return StartDate() + PeriodCount();
}

Integer TReceptionPlan::TotalDays() const {
    // The small addend keeps a difference that comes out a hair under a whole number, such as
    // 6.9999999999, from losing a day. The year display gives 365 or 366.
    return static_cast<Integer>(std::trunc(EndDate() - StartDate() + 1e-9));
}

TDateTime TReceptionPlan::PeriodDate(Integer vIndex) const {
    switch (FDisplay) {
    case adWeek:
    case adMonth: return StartDate() + vIndex;
    case adYear: return rtl::IncMonth(StartDate(), vIndex);
    case adDay: break;
    }
    return FDate;
}

std::string TReceptionPlan::PeriodCaption(Integer vIndex) const {
    const TDateTime date = PeriodDate(vIndex);
    // The "\r" starts a second line with the day's name; the year's columns are months, so they
    // carry no day name.
    if (FDisplay == adMonth) return rtl::FormatDateTime("dd", date) + "\r" + htlExtCtrls::DayName(date);
    if (FDisplay == adYear) return rtl::FormatDateTime("dd-mm", date);
    return rtl::FormatDateTime("dd-mm", date) + "\r" + htlExtCtrls::DayName(date);
}

void TReceptionPlan::Next() {
    // Moves by one whole display. The year goes through IncMonth because its PeriodCount of 12
    // counts months, not days.
    SetDate(FDisplay == adYear ? rtl::IncMonth(FDate, 12) : TDateTime(FDate + PeriodCount()));
}

void TReceptionPlan::Prior() {
    SetDate(FDisplay == adYear ? rtl::IncMonth(FDate, -12) : TDateTime(FDate - PeriodCount()));
}

TRect TReceptionPlan::HeaderRect() const {
    const TRect v = FVirtualRect;
    return {v.Left, v.Top, v.Right, v.Top + HeaderHeight};
}

TRect TReceptionPlan::FooterRect() const {
    const TRect v = FVirtualRect;
    // A hidden footer still gives a rect of no height at the bottom edge, so SectionsRect can use
    // its Top without asking whether the footer is shown.
    return FShowFooter ? TRect{v.Left, v.Bottom - FooterHeight, v.Right, v.Bottom} : TRect{v.Left, v.Bottom, v.Right, v.Bottom};
}

TRect TReceptionPlan::SectionsRect() const {
    const TRect v = FVirtualRect;
    const Integer top = HeaderRect().Bottom;
    const Integer bottom = FooterRect().Top;
    return FRightToLeft ? TRect{v.Right - ColumnWidth, top, v.Right, bottom} : TRect{v.Left, top, v.Left + ColumnWidth, bottom};
}

TRect TReceptionPlan::CornerRect() const {
    const TRect column = SectionsRect();
    return {column.Left, FVirtualRect.Top, column.Right, FVirtualRect.Top + HeaderHeight};
}

Integer TReceptionPlan::PeriodWidth() const {
    const Integer count = PeriodCount();
    // Whole pixels only: 645 pixels for 7 columns give 92 each and leave 1 over.
    return count == 0 ? 0 : (FVirtualRect.Width() - ColumnWidth) / count;
}

TRect TReceptionPlan::AreaRect() const {
    const TRect column = SectionsRect();
    // Built from whole columns, so the grid, the header cells and the bars share the same edges.
    // The pixels left over lie outside the area and are filled at the end of Paint.
    const Integer width = PeriodWidth() * PeriodCount();
    return FRightToLeft ? TRect{column.Left - width, column.Top, column.Left, column.Bottom}
                        : TRect{column.Right, column.Top, column.Right + width, column.Bottom};
}

Integer TReceptionPlan::DefRowHeight() const {
    // The test for no sections also guards the division.
    return FSections.empty() ? RoomRowHeight : SectionsRect().Height() / static_cast<Integer>(FSections.size());
}

// The hit tests, the section column and the net all take their heights from here, which keeps them
// aligned. Outside the full height mode a section has one RoomRowHeight per room, at least one row
// even when empty, and at most the height of the column.
Integer TReceptionPlan::SectionHeight(const TSectionItem& vSection) const {
    if (FFullHeight) return DefRowHeight();
    if (vSection.Parts.empty()) return RoomRowHeight;
    return std::min<Integer>(SectionsRect().Height(), static_cast<Integer>(vSection.Parts.size()) * RoomRowHeight);
}

// Visits the sections from the top row down with their top and height until vVisit returns false
// or a section would start below the column.
template <class Visit> void TReceptionPlan::WalkSections(Visit vVisit) const {
    const TRect column = SectionsRect();
    Integer top = column.Top;
    for (size_t i = static_cast<size_t>(FTopRow); i < FSections.size(); ++i) {
        if (top > column.Bottom) return;
        const Integer height = SectionHeight(*FSections[i]);
        if (!vVisit(*FSections[i], top, height)) return;
        top += height;
    }
}

bool TReceptionPlan::GetPartRect(const TPartItem* vPart, TRect& R) const {
    R = TRect{};
    if (vPart == nullptr) return false;
    const TRect column = SectionsRect();
    bool found = false;
    WalkSections([&](const TSectionItem& vSection, Integer vTop, Integer vHeight) {
        const auto at = std::find(vSection.Parts.begin(), vSection.Parts.end(), vPart);
        if (at == vSection.Parts.end()) return true;
        const Integer n = static_cast<Integer>(vSection.Parts.size());
        // The division drops pixels, and the last room takes them: 3 rooms in 100 pixels get 33,
        // 33 and 34. PaintSections and YToPartItem split in the same way; a change here has to be
        // made there too.
        const Integer each = vHeight / n;
        const Integer index = static_cast<Integer>(at - vSection.Parts.begin());
        const Integer top = vTop + index * each;
        if (top < column.Bottom) {
            const Integer bottom = index == n - 1 ? vTop + vHeight : top + each;
            // The outer third of the column holds the section's name, the rest the rooms.
            const Integer third = column.Width() / 3;
            R = FRightToLeft ? TRect{column.Left, top, column.Right - third, bottom}
                             : TRect{column.Left + third, top, column.Right, bottom};
            found = true;
        }
        // The room's section has been found, so the walk ends even if the row starts below the
        // column; then the result stays false.
        return false;
    });
    return found;
}

TRect TReceptionPlan::GetItemRect(const TCustomReceptionItem& vItem) const {
    TRect part;
    if (!GetPartRect(vItem.PartItem(), part)) return TRect{};
    const TRect area = AreaRect();
    const Integer width = PeriodWidth() * PeriodCount();
    const Int64 total = static_cast<Int64>(TotalDays()) * 86400;
    // Without a span (the day display) there is nowhere to place a bar.
    if (total <= 0 || width <= 0) return TRect{};
    const TDateTime start = StartDate();
    const auto offset = [&](TDateTime vDate) {
        // The offset is taken in seconds from the plan's start, and the small addend keeps a
        // rounding loss from dropping a second.
        return MulDivRound(width, static_cast<Int64>(std::trunc((vDate - start) * 86400 + 1e-6)), total);
    };
    // Half a column moves a bar from the middle of the arrival day to the middle of the departure
    // day, so one guest's departure and the next one's arrival share a day without overlapping.
    // With a plan starting at midnight on 9 March and 7 columns of 100 pixels, 10 to 12 March
    // spans 150 to 350 from the area's left edge.
    const Integer half = PeriodWidth() / 2;
    TRect R{0, part.Top, 0, part.Bottom};
    if (FRightToLeft) {
        R.Right = area.Right - offset(vItem.StartDate()) - half;
        R.Left = area.Right - offset(vItem.EndDate()) - half;
    } else {
        R.Left = area.Left + offset(vItem.StartDate()) + half;
        R.Right = area.Left + offset(vItem.EndDate()) + half;
    }
    // Bars are cut at the area's edges. One that lies wholly outside comes out inverted, and
    // callers skip it through IsEmpty.
    R.Right = std::min(R.Right, area.Right);
    R.Left = std::max(R.Left, area.Left);
    return R;
}

std::vector<std::pair<TPartItem*, TRect>> TReceptionPlan::PartRows() const {
    std::vector<std::pair<TPartItem*, TRect>> rows;
    for (const auto& part : FParts) {
        TRect R;
        if (GetPartRect(part.get(), R)) rows.emplace_back(part.get(), R);
    }
    return rows;
}

Integer TReceptionPlan::SectionsHeight() const {
    Integer sum = 0;
    const Integer limit = FVirtualRect.Height();
    for (size_t i = static_cast<size_t>(FTopRow); i < FSections.size(); ++i) {
        // The section that passes the limit is still included, so the net's lines reach down past
        // the visible edge instead of stopping short.
        sum += SectionHeight(*FSections[i]);
        if (sum > limit) break;
    }
    return sum;
}

Integer TReceptionPlan::CompletedRows() const {
    if (FFullHeight) return static_cast<Integer>(FSections.size());
    Integer sum = 0, count = 0;
    const Integer limit = AreaRect().Height();
    for (size_t i = static_cast<size_t>(FTopRow); i < FSections.size(); ++i) {
        sum += SectionHeight(*FSections[i]);
        // The section that passes the limit is counted as well: heights 60, 60 and 60 in 100
        // pixels give 2. UpdateScrollBar takes one off for this.
        ++count;
        if (sum > limit) break;
    }
    return count;
}

// ============================================================================
// TReceptionPlan: hit tests
// ============================================================================

TCustomReceptionItem* TReceptionPlan::HitTest(Integer X, Integer Y) const {
    // Backwards, so that of two overlapping bars the one added last is hit, the same one Paint
    // shows on top.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        if (!(*it)->Visible()) continue;
        const TRect R = GetItemRect(**it);
        if (!IsEmpty(R) && Holds(R, X, Y)) return it->get();
    }
    return nullptr;
}

bool TReceptionPlan::XInPartRect(Integer X) const {
    const TRect column = SectionsRect();
    const Integer third = column.Width() / 3;
    return FRightToLeft ? X > column.Left && X < column.Right - third : X > column.Left + third && X < column.Right;
}

TPartItem* TReceptionPlan::YToPartItem(Integer Y) const {
    if (FSections.empty()) return nullptr;
    const TRect area = AreaRect();
    TPartItem* found = nullptr;
    Integer top = area.Top;
    for (size_t i = static_cast<size_t>(FTopRow); i < FSections.size(); ++i) {
        if (top > area.Bottom) break;
        const TSectionItem& section = *FSections[i];
        const Integer height = SectionHeight(section);
        if (top <= Y && Y <= top + height) {
            const Integer n = static_cast<Integer>(section.Parts.size());
            if (n == 0) return nullptr;
            const Integer each = height / n;
            // More rooms than pixels: no row to point at.
            if (each == 0) return nullptr;
            // The minimum puts the leftover pixels in the last room: with 3 rooms in 100 pixels
            // each row is 33, and 99 / 33 would give index 3.
            found = section.Parts[static_cast<size_t>(std::min((Y - top) / each, n - 1))];
            break;
        }
        top += height;
    }
    return found;
}

bool TReceptionPlan::YToPartID(Integer Y, Integer& vPart) const {
    TPartItem* part = YToPartItem(Y);
    vPart = part != nullptr ? part->ID : 0;
    return part != nullptr;
}

TPartItem* TReceptionPlan::PartHitTest(Integer X, Integer Y) const {
    return XInPartRect(X) ? YToPartItem(Y) : nullptr;
}

bool TReceptionPlan::XToDate(Integer X, TDateTime& vDate) const {
    const TRect area = AreaRect();
    // Passing the area's own top makes this a test of X alone, so a drop above or below the rows
    // still gives a date.
    if (!Holds(area, X, area.Top) || area.Width() <= 0) return false;
    const Int64 minutes = static_cast<Int64>(TotalDays()) * 1440;
    if (minutes <= 0) return false;
    const Int64 at = FRightToLeft ? area.Right - X - 1 : X - area.Left - 1;
    // Minutes in proportion to the distance from the side where time begins, the right edge in
    // right-to-left mode. In a week 700 pixels wide, a distance of 350 gives 5040 minutes, 3.5
    // days after the start.
    const Int64 m = at * minutes / area.Width();
    vDate = StartDate() + static_cast<double>(m) / rtl::MinsPerDay;
    return true;
}

bool TReceptionPlan::XYToDate(Integer X, Integer Y, TDateTime& vDate) const {
    return Holds(AreaRect(), X, Y) && XToDate(X, vDate);
}

void TReceptionPlan::FixupTime(TDateTime& vDate) const {
    const double day = std::floor(vDate.Value + 1e-12);
    const double minutes = (vDate.Value - day) * rtl::MinsPerDay;
    // Rounds the time of day to the nearest step. With a step of 30, 10:20 is 20.67 steps and
    // becomes 10:30, while 10:15 is 20.5 and becomes 10:00. 23:50 rounds up to the next midnight.
    const double steps = minutes / FTimeSeparating;
    double whole = std::floor(steps + 1e-9);
    // An exact half goes down.
    if (steps - whole > 0.5 + 1e-9) whole += 1;
    vDate = day + whole * FTimeSeparating / rtl::MinsPerDay;
}

bool TReceptionPlan::DropItem(TCustomReceptionItem& vItem, TPoint vStart, Integer X, Integer Y) {
    // A move of at most 5 pixels both ways counts as a click, and the false result lets MouseUp
    // treat it as one. A real drop changes the date only; the row it lands on is not read.
    if (std::abs(vStart.X - X) <= 5 && std::abs(vStart.Y - Y) <= 5) return false;
    TDateTime date;
    if (!XToDate(X, date)) return false;
    vItem.MoveToDate(date);
    return true;
}

// ============================================================================
// TReceptionPlan: selection and reloading
// ============================================================================

void TReceptionPlan::SetSelected(TCustomReceptionItem* Value) {
    if (FSelected == Value) return;
    FSelected = Value;
    // Between BeginUpdate and EndUpdate the selection changes without calling the handler.
    if (!IsUpdating() && OnSelctedChanged) OnSelctedChanged();
    PlanChanged();
}

void TReceptionPlan::SetSelectedPart(TPartItem* Value) {
    if (FSelectedPart == Value) return;
    FSelectedPart = Value;
    if (!IsUpdating() && OnSelctedPartChanged) OnSelctedPartChanged();
    PlanChanged();
}

void TReceptionPlan::SetSelectedSection(TSectionItem* Value) {
    if (FSelectedSection == Value) return;
    FSelectedSection = Value;
    PlanChanged();
}

void TReceptionPlan::SetSelectedUID(const std::string& Value) {
    TCustomReceptionItem* item = FindItem(Value);
    // An unknown UID leaves the current selection as it is. A known one selects the booking and
    // then its room.
    if (item == nullptr) return;
    SetSelected(item);
    SetSelectedPart(item->PartItem());
}

bool TReceptionPlan::IsHighlighted(const TCustomReceptionItem& vItem) const {
    // Pointing at one booking lights up the others with the same GID; 0 means no group, so
    // bookings without one are not tied together.
    return FOverItem == &vItem || (FOverItem != nullptr && FOverItem->GID != 0 && FOverItem->GID == vItem.GID);
}

void TReceptionPlan::BeginUpdate() { ++FUpdateCount; }

void TReceptionPlan::EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
    // Calls may nest, and the refresh waits for the outermost end. A surplus EndUpdate cannot take
    // the count below 0.
    if (FUpdateCount == 0) {
        UpdateScrollBar();
        PlanChanged();
    }
}

void TReceptionPlan::Reload() {
    // The selection is remembered by UID and room id, because the objects behind the pointers may
    // be replaced during DoReload. The pointers are cleared before it runs.
    const std::string uid = SelectedUID();
    const Integer part = SelectedPartID();
    BeginUpdate();
    FSelected = nullptr;
    FSelectedPart = nullptr;
    FOverItem = nullptr;
    FOverPart = nullptr;
    struct TClose {
        TReceptionPlan& Plan;
        const std::string& UID;
        Integer Part;
        ~TClose() {
            // Restoring in a destructor makes it happen even when DoReload throws, so the update
            // count is balanced in either case. The fields are set directly, without the selection
            // handlers; a booking or room that is gone leaves nullptr.
            Plan.FSelected = Plan.FindItem(UID);
            Plan.FSelectedPart = Plan.FindPart(Part);
            Plan.EndUpdate();
        }
    };
    {
        TClose close{*this, uid, part};
        FTopRow = 0;
        DoReload();
    }
    // Runs after the inner block has closed, so the handler finds the selection restored and this
    // reload's update ended. It is not reached when DoReload throws.
    if (OnReload) OnReload();
}

// ============================================================================
// cells
// ============================================================================

namespace htlExtCtrls {

TDrawCellInfo NewDrawCellInfo(TColor vColor, TTextFlags vFlags, bool vFrame, bool vShadow) {
    TDrawCellInfo info;
    info.BKColor = vColor;
    info.Flags = vFlags;
    info.DrawFrame = vFrame;
    info.DrawShadow = vShadow;
    return info;
}

void DrawCell(TCanvas& vCanvas, const std::string& vText, const TRect& R) { DrawCell(vCanvas, vText, R, TDrawCellInfo()); }

// Paints the text's own patch first, excludes it, then fills the rest of the cell around it and
// excludes the whole cell. Without a frame only the patch is painted and excluded, and the rest is
// left for whatever is painted behind; PaintPart relies on this for the beds.
void DrawCell(TCanvas& vCanvas, const std::string& vText, const TRect& R, const TDrawCellInfo& vInfo) {
    if (vInfo.DrawFrame) prmGraphics::DrawFlatEdge(vCanvas, R, clBlack, false);
    vCanvas.Brush().SetColor(vInfo.BKColor);
    const TRect inner = Shrunk(R, 1, 1);
    TRect text = inner;
    if (!vText.empty()) {
        TTextFlags measure = vInfo.Flags;
        // This first call only measures: the text's rect comes back in text and nothing is drawn.
        measure.Include(txtCalcRect);
        prmTextUtils::DrawString(vCanvas, vText, inner, measure, &text);
    } else {
        // No text means no patch; otherwise the whole inner rect would be excluded here and never
        // filled.
        text = TRect{};
    }
    if (!IsEmpty(text)) vCanvas.FillRect(text);
    const std::string font = vCanvas.Font().Name();
    if (vInfo.DrawShadow) {
        TColor brush = vInfo.BKColor;
        vCanvas.Font().SetColor(TColorHelper(brush).Opposite());
        PaintShadowText(vCanvas, vText, inner, vInfo.Flags);
        vCanvas.Brush().SetColor(vInfo.BKColor);
    } else if (!vText.empty()) {
        vCanvas.Brush().SetStyle(bsClear);
        prmTextUtils::DrawString(vCanvas, vText, inner, vInfo.Flags);
        vCanvas.Brush().SetStyle(bsSolid);
    }
    vCanvas.Font().SetName(font);
    if (!IsEmpty(text)) prmGraphics::ExcludeRect(vCanvas, text);
    if (vInfo.DrawFrame) {
        vCanvas.FillRect(inner);
        prmGraphics::ExcludeRect(vCanvas, R);
    }
}

void PaintShadowText(TCanvas& vCanvas, const std::string& vText, const TRect& R, TTextFlags vFlags) {
    if (vText.empty()) return;
    // Read before the font turns silver, as the top copy needs the original colour. The font
    // colour is put back and the brush is left solid.
    const TColor font = vCanvas.Font().Color();
    vCanvas.Brush().SetStyle(bsClear);
    // The silver copies of depth 1 upwards: offsets (0, -1); lo -1, hi 0.
    TRect copy = R;
    copy.Offset(1, 0);
    vCanvas.Font().SetColor(clSilver);
    prmTextUtils::DrawString(vCanvas, vText, copy, vFlags);
    prmTextUtils::DrawString(vCanvas, vText, copy, vFlags);
    vCanvas.Font().SetColor(font);
    TRect text = R;
    text.Offset(1, 1);
    prmTextUtils::DrawString(vCanvas, vText, text, vFlags);
    vCanvas.Brush().SetStyle(bsSolid);
}

std::string DayName(TDateTime vDate) {
    // Sunday first, as the week's days count; the store gives each language its short form.
    static constexpr const char* kDays[7] = {"أحد", "اثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة", "سبت"};
    // Days count from 1 for Sunday, so the table is read at day - 1.
    const Integer day = rtl::DayOfWeek(vDate);
    return day >= 1 && day <= 7 ? prmLangs::_(kDays[day - 1]) : std::string();
}

std::string GetRCMStateName(TRCMState vState) {
    // States are listed one by one, so a new booking state shows the error text here until it is
    // added. 0 is not listed, being the pickers' "all" and not a state of a booking.
    switch (vState) {
    case 1:
    case 4:
    case 100:
    case 200:
    case 400:
    case -100:
    case -1: return htlConsts::BokStateTitle(vState);
    default: return prmLangs::_("msgBokStateError");
    }
}

std::string HintText(const std::vector<std::pair<std::string, std::string>>& vPairs) {
    std::string text;
    for (const auto& [name, value] : vPairs) {
        if (!text.empty()) text += "\n";
        // A pair with the value "-" gives only its title, the others "title=value". The pairs
        // msgInfo "-" and msgID "7" make two lines, the second ending in "=7".
        text += value == "-" ? prmLangs::_(name) : prmLangs::_(name) + "=" + value;
    }
    return text;
}

} // namespace htlExtCtrls

// ============================================================================
// TReceptionManager
// ============================================================================

TReceptionManager::TReceptionManager() : FHint(std::make_unique<TCustomRCMToolTip>()) {
    SetColor(clWhite);
    FHint->SetColor(clWhite);
    FHint->SetBorderColor(tkGraphics::RGB(0x25, 0x63, 0xEB));
    FHint->SetTitleColor(tkGraphics::RGB(0xF1, 0xF5, 0xF9));
    FHint->SetAlphaBlendValue(230);
    FHint->SetAlphaBlend(true);
    FHint->SetDropShadow(true);
    SetTabStop(true);
    ShowScrollBar(sbVertical, true);
    FTimer.SetInterval(700);
    // Tick drives the clock and the blinking. The handler is set before the timer is enabled.
    FTimer.OnTimer = [this] { Tick(); };
    FTimer.SetEnabled(true);
}

TReceptionManager::~TReceptionManager() {
    // The handler holds this, so the timer is stopped and the handler dropped before the members
    // are destroyed.
    FTimer.SetEnabled(false);
    FTimer.OnTimer = nullptr;
}

std::string TReceptionManager::ClockText() const {
    // While Ctrl is held the clock shows the date. A CtrlHeld function, when set, replaces the
    // question to the keyboard.
    const bool ctrl = CtrlHeld ? CtrlHeld() : (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    // The time with colons whatever the process's time separator.
    return ctrl ? rtl::FormatDateTime("yy-mm-dd", Now()) : rtl::FormatDateTime("hh\":\"nn\":\"ss", Now());
}

void TReceptionManager::Tick() {
    SyncGeometry();
    InvalidateClientRect(CornerRect());
    for (const auto& item : Items()) {
        // Only the clock and the blinking bars are repainted; the repaint itself flips a bar
        // between its two font colours in PaintItem.
        if (!item->IsBlinking()) continue;
        const TRect R = GetItemRect(*item);
        if (!IsEmpty(R)) InvalidateClientRect(R);
    }
}

void TReceptionManager::SyncGeometry() {
    // The plan's rectangles all derive from these two settings, so the mouse and paint methods
    // call this first.
    SetVirtualRect(ClientRect());
    SetRightToLeft(UseRightToLeftAlignment());
}

void TReceptionManager::BiDiModeChanged() {
    FHint->SetBiDiMode(BiDiMode());
    SyncGeometry();
    Invalidate();
}

void TReceptionManager::Resize() {
    SyncGeometry();
    UpdateScrollBar();
}

void TReceptionManager::UpdateScrollBar() {
    // Skipped during an update, since the outermost EndUpdate calls it again. The bar counts in
    // sections: 10 sections with 4 counted give a maximum of 9 and a page of 3.
    if (IsUpdating()) return;
    TScrollInfo info;
    info.Min = 0;
    info.Max = std::max<Integer>(0, static_cast<Integer>(Sections().size()) - 1);
    info.Page = std::max(0, CompletedRows() - 1);
    info.Pos = TopRow();
    SetScrollInfo(sbVertical, info, true);
}

void TReceptionManager::Scroll(TScrollBarKind Kind, TScrollCode Code, Integer Pos) {
    if (Kind != sbVertical) return;
    switch (Code) {
    // No range check is needed here, because SetTopRow clamps the value.
    case scLineUp: SetTopRow(TopRow() - 1); break;
    case scLineDown: SetTopRow(TopRow() + 1); break;
    case scPageUp: SetTopRow(TopRow() - CompletedRows()); break;
    case scPageDown: SetTopRow(TopRow() + CompletedRows()); break;
    case scPosition:
    case scTrack: SetTopRow(Pos); break;
    default: break;
    }
}

bool TReceptionManager::DoMouseWheel(TShiftState /*Shift*/, Integer WheelDelta, Integer /*X*/, Integer /*Y*/) {
    // One section per wheel event, whatever the size of the delta.
    SetTopRow(TopRow() + (WheelDelta < 0 ? 1 : -1));
    return true;
}

void TReceptionManager::SetOverItem(TCustomReceptionItem* Value) {
    if (OverItem() == Value) return;
    SetOverItemDirect(Value);
    Invalidate();
    if (Value != nullptr) {
        // Bookings and rooms share one hint, so only one of the two may be hovered. The direct
        // setter clears the room without releasing the hint that is about to be shown.
        SetOverPartDirect(nullptr);
        const TRect R = GetItemRect(*Value);
        if (!IsEmpty(R) && Widget() != nullptr) {
            const QPoint at = Widget()->mapToGlobal(QPoint(RightToLeft() ? R.Right : R.Left, R.Bottom));
            FHint->ShowHint({at.x(), at.y()}, htlExtCtrls::HintText(Value->GetHint()));
        }
    } else {
        FHint->ReleaseHandle();
    }
}

void TReceptionManager::SetOverPart(TPartItem* Value) {
    if (OverPart() == Value) return;
    SetOverPartDirect(Value);
    Invalidate();
    TRect R;
    if (Value != nullptr) {
        SetOverItemDirect(nullptr);
        if (GetPartRect(Value, R) && Widget() != nullptr) {
            const QPoint at = Widget()->mapToGlobal(RightToLeft() ? QPoint(R.Left - 10, R.Top + 10) : QPoint(R.Right + 10, R.Top + 10));
            FHint->ShowHint({at.x(), at.y()}, htlExtCtrls::HintText(Value->GetHint()));
            return;
        }
    }
    FHint->ReleaseHandle();
}

void TReceptionManager::MouseMove(TShiftState /*Shift*/, Integer X, Integer Y) {
    SyncGeometry();
    FLastMouse = {X, Y};
    TCustomReceptionItem* item = HitTest(X, Y);
    // SetOverPart clears the hovered booking directly when it has a room, so the
    // SetOverItem(nullptr) that follows returns at once and does not hide the hint just shown.
    if (item == nullptr) SetOverPart(PartHitTest(X, Y));
    SetOverItem(item);
}

void TReceptionManager::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    SyncGeometry();
    FLastMouse = {X, Y};
    if (Button != mbLeft) return;
    SetFocus();
    FDragged = nullptr;
    // A drag starts only with Ctrl held; a plain press is handled as a click on release.
    if (Shift.Contains(ssCtrl)) {
        FDragged = HitTest(X, Y);
        FDragStart = {X, Y};
    }
}

void TReceptionManager::MouseUp(TMouseButton Button, TShiftState /*Shift*/, Integer X, Integer Y) {
    SyncGeometry();
    if (Button != mbLeft) return;
    if (FDragged != nullptr) {
        TCustomReceptionItem* dragged = FDragged;
        // Cleared before the drop, so no drag is left over whatever moving the booking sets off. A
        // refused drop goes on as a click.
        FDragged = nullptr;
        if (DropItem(*dragged, FDragStart, X, Y)) return;
    }
    ClickAt(X, Y);
}

void TReceptionManager::ClickAt(Integer X, Integer Y) {
    SyncGeometry();
    TCustomReceptionItem* item = HitTest(X, Y);
    SetSelected(item);
    if (item != nullptr) {
        // The booking is already selected when its handler runs. The handler must not destroy it,
        // because its room is read two lines on.
        item->Click();
        SetSelectedSection(nullptr);
        SetSelectedPart(item->PartItem());
    } else {
        SetSelectedPart(PartHitTest(X, Y));
    }
}

void TReceptionManager::DblClick() { DblClickAt(FLastMouse.X, FLastMouse.Y); }

void TReceptionManager::DblClickAt(Integer X, Integer Y) {
    SyncGeometry();
    FHint->ReleaseHandle();
    if (TCustomReceptionItem* item = HitTest(X, Y)) {
        item->DblClick();
        // Nothing touches the booking after its handler, so a handler that reloads the plan is
        // fine here. The room's branch differs: the room is passed on after its DblClick and must
        // still exist.
        return;
    }
    TPartItem* part = YToPartItem(Y);
    if (part != nullptr && XInPartRect(X)) {
        part->DblClick();
        DoPartDblClick(part);
    }
}

void TReceptionManager::DoExit() {
    FHint->ReleaseHandle();
    SetOverItemDirect(nullptr);
    SetOverPartDirect(nullptr);
}

void TReceptionManager::Paint() {
    TCanvas* canvas = Canvas();
    if (canvas == nullptr) return;
    SyncGeometry();
    canvas->Font() = Font();
    canvas->Pen().SetWidth(1);
    PaintCorner(*canvas);
    PaintHeader(*canvas);
    PaintFooter(*canvas);
    // Backwards, because what is painted first is excluded and so ends up on top: the booking
    // added last covers earlier ones.
    for (auto it = Items().rbegin(); it != Items().rend(); ++it) {
        TCustomReceptionItem& item = **it;
        if (!item.Visible()) continue;
        const TRect R = GetItemRect(item);
        if (IsEmpty(R)) continue;
        // PaintItem makes the font 2 smaller. Without restoring it the text would shrink from bar
        // to bar.
        const TFont font = canvas->Font();
        PaintItem(*canvas, item, R);
        canvas->Font() = font;
        canvas->Pen().SetWidth(1);
        canvas->Brush().SetStyle(bsSolid);
    }
    canvas->Brush().SetColor(Color());
    // The bars are already excluded, so this fills only the space around them, and the net drawn
    // next runs behind them. The area is excluded after the net, or the last fill would wipe it
    // out.
    canvas->FillRect(AreaRect());
    if (ShowNet()) PaintNet(*canvas);
    prmGraphics::ExcludeRect(*canvas, AreaRect());
    PaintSections(*canvas);
    canvas->Brush().SetColor(Color());
    // Fills what no painter has claimed, such as the pixels left over by the whole columns.
    canvas->FillRect(ClientRect());
}

void TReceptionManager::PaintCorner(TCanvas& vCanvas) {
    TRect R = Shrunk(CornerRect(), 4, 2);
    TSegmentsDrawInfo info;
    info.OnColor = ClockOnColor;
    info.OffColor = ClockOffColor;
    info.BKColor = kCellColor;
    prmGraphics::DrawSegments(vCanvas, ClockText(), R, info);
    prmGraphics::ExcludeRect(vCanvas, R);
    R = CornerRect();
    vCanvas.Brush().SetColor(kCellColor);
    vCanvas.Pen().SetColor(clNavy);
    vCanvas.FillRect(R);
    prmGraphics::ExcludeRect(vCanvas, R);
}

void TReceptionManager::PaintHeader(TCanvas& vCanvas) {
    const TRect header = HeaderRect();
    const TRect area = AreaRect();
    const Integer width = PeriodWidth();
    vCanvas.Brush().SetColor(kCellColor);
    const TDateTime today = Date();
    // A control narrower than the section column gives a width of 0 or less, and then no cells are
    // drawn.
    for (Integer i = 0; i < PeriodCount() && width > 0; ++i) {
        const TRect cell = RightToLeft() ? TRect{area.Right - (i + 1) * width, header.Top, area.Right - i * width, header.Bottom}
                                         : TRect{area.Left + i * width, header.Top, area.Left + (i + 1) * width, header.Bottom};
        const TDateTime date = PeriodDate(i);
        const TColor color = prmGraphics::GetDayColor(date, date == today);
        htlExtCtrls::DrawCell(vCanvas, PeriodCaption(i), cell,
                              htlExtCtrls::NewDrawCellInfo(color, {txtCenter, txtMiddle, txtWordBreak, txtClips}, true, true));
    }
    vCanvas.Brush().SetColor(Color());
    vCanvas.FillRect(header);
}

void TReceptionManager::PaintFooter(TCanvas& vCanvas) {
    if (!ShowFooter()) return;
    const TRect footer = FooterRect();
    prmGraphics::DrawFlatEdge(vCanvas, footer, clBlack, false);
    const TRect inner = Shrunk(footer, 1, 1);
    vCanvas.Brush().SetColor(kCellColor);
    // A hovered booking's note comes first, then a hovered room's name; otherwise the footer is
    // empty.
    const std::string text = OverItem() != nullptr ? OverItem()->Note : OverPart() != nullptr ? OverPart()->Name : std::string();
    if (!text.empty()) {
        TRect used;
        prmTextUtils::DrawString(vCanvas, text, inner, {txtLeft, txtTop}, &used);
        prmGraphics::ExcludeRect(vCanvas, used);
    }
    vCanvas.FillRect(inner);
    prmGraphics::ExcludeRect(vCanvas, footer);
}

void TReceptionManager::PaintItem(TCanvas& vCanvas, TCustomReceptionItem& vItem, TRect R) {
    TPartItem* part = vItem.PartItem();
    if (part == nullptr) return;
    TColor color = Selected() == &vItem ? kSelectedColor : part->Color;
    vCanvas.Brush().SetColor(Color());
    vCanvas.Pen().SetColor(Color());
    vCanvas.Rectangle(R);
    const bool highlighted = IsHighlighted(vItem);
    if (highlighted) R = Shrunk(R, 2, 2);
    vCanvas.Pen().SetColor(color);
    vCanvas.Pen().SetWidth(1);
    vCanvas.Brush().SetStyle(bsClear);
    vCanvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, 4, 4);
    R = Shrunk(R, 1, 1);
    vCanvas.Brush().SetColor(color);
    // State -100 is drawn as an outline, -1 crossed and the others filled.
    vCanvas.Brush().SetStyle(vItem.State() == -100 ? bsClear : vItem.State() == -1 ? bsCross : bsSolid);
    vCanvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, 4, 4);
    vCanvas.Brush().SetStyle(bsSolid);
    if (highlighted) {
        R = Shrunk(R, -1, -1);
        vCanvas.Pen().SetColor(clRed);
        vCanvas.Pen().SetWidth(2);
        vCanvas.Brush().SetStyle(bsClear);
        vCanvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, 4, 4);
        vCanvas.Brush().SetStyle(bsSolid);
        vCanvas.Pen().SetWidth(1);
        // Either way R ends one pixel inside the bar, so highlighting does not shift the text:
        // from a width of 40 a plain bar goes to 38, a highlighted one to 36, 34, 36 and 38.
        R = Shrunk(R, -1, -1);
    }
    TColor font = TColorHelper(color).Opposite();
    if (vItem.IsBlinking()) {
        // Flipped by each paint, so a repaint for another reason also changes the phase between
        // two ticks.
        vItem.Blinked = !vItem.Blinked;
        if (vItem.Blinked) font = kBlinkColor;
    }
    vCanvas.Font().SetColor(font);
    const std::string text = !vItem.Name.empty() ? vItem.Name : !vItem.Code.empty() ? " [" + vItem.Code + "]" : std::string();
    if (!text.empty()) {
        vCanvas.Font().SetSize(vCanvas.Font().Size() - 2);
        vCanvas.Brush().SetStyle(bsClear);
        prmTextUtils::DrawString(vCanvas, text, R, {txtRtlReading, txtCenter, txtMiddle, txtWordBreak, txtClips});
        vCanvas.Brush().SetStyle(bsSolid);
    }
    vCanvas.Font().SetColor(clBlack);
    prmGraphics::ExcludeRect(vCanvas, R);
}

void TReceptionManager::PaintNet(TCanvas& vCanvas) {
    const TRect area = AreaRect();
    const Integer width = PeriodWidth();
    const Integer count = PeriodCount();
    // The vertical lines end with the last section instead of running on to the bottom of the
    // area.
    const Integer bottom = area.Top + SectionsHeight();
    vCanvas.Pen().SetWidth(1);
    const auto line = [&](Integer x, TColor c) {
        vCanvas.Pen().SetColor(c);
        vCanvas.MoveTo(x, area.Top);
        vCanvas.LineTo(x, bottom);
    };
    if (RightToLeft()) {
        for (Integer i = 0; i <= count; ++i)
            line(area.Right - 1 - i * width + (i == count ? 1 : 0), i == 0 || i == count ? clNavy : clSilver);
    } else {
        for (Integer i = 0; i < count; ++i)
            line(area.Left + 1 + i * width - (i == count - 1 ? 1 : 0), i == 0 ? clNavy : clSilver);
    }
    vCanvas.Pen().SetColor(kNetLineColor);
    const Integer span = width * count;
    const Integer from = RightToLeft() ? area.Right - span : area.Left;
    Integer top = area.Top;
    vCanvas.MoveTo(from, top);
    vCanvas.LineTo(from + span, top);
    for (size_t i = static_cast<size_t>(TopRow()); i < Sections().size(); ++i) {
        top += SectionHeight(*Sections()[i]);
        vCanvas.MoveTo(from, top);
        vCanvas.LineTo(from + span, top);
    }
}

void TReceptionManager::PaintSections(TCanvas& vCanvas) {
    const TRect column = SectionsRect();
    const Integer third = column.Width() / 3;
    if (Sections().empty()) {
        // An empty plan still shows one cell, a RoomRowHeight high.
        htlExtCtrls::DrawCell(vCanvas, "Default", TRect{column.Left, column.Top, column.Right, column.Top + DefRowHeight()});
    } else {
        Integer top = column.Top;
        for (size_t i = static_cast<size_t>(TopRow()); i < Sections().size(); ++i) {
            if (top > column.Bottom) break;
            const TSectionItem& section = *Sections()[i];
            const Integer h = SectionHeight(section);
            const TRect name = RightToLeft() ? TRect{column.Right - third, top, column.Right, top + h}
                                             : TRect{column.Left, top, column.Left + third, top + h};
            const TRect rooms = RightToLeft() ? TRect{column.Left, top, column.Right - third, top + h}
                                              : TRect{column.Left + third, top, column.Right, top + h};
            htlExtCtrls::DrawCell(vCanvas, section.Name, name);
            const Integer n = static_cast<Integer>(section.Parts.size());
            if (n == 0) {
                htlExtCtrls::DrawCell(vCanvas, std::string(), rooms);
            } else {
                const Integer each = h / n;
                for (Integer k = 0; k < n; ++k) {
                    const Integer rowTop = top + k * each;
                    // The same split as in GetPartRect, the last room taking the leftover pixels,
                    // so that the bars stand level with their rooms.
                    const TRect R{rooms.Left, rowTop, rooms.Right, k == n - 1 ? top + h : rowTop + each};
                    PaintPart(vCanvas, *section.Parts[static_cast<size_t>(k)], R);
                }
            }
            top += h;
        }
    }
    vCanvas.Brush().SetColor(Color());
    vCanvas.FillRect(column);
}

void TReceptionManager::PaintPart(TCanvas& vCanvas, TPartItem& vPart, const TRect& R) {
    const Integer w = R.Width();
    const Integer h = R.Height();
    const TColor background = OverPart() == &vPart ? kOverPartColor : kCellColor;
    // Small pieces come first: the state's colour patch in the top right quarter, then the beds,
    // then the name cell over the whole row, which fills around both since they are already
    // excluded.
    if (TPartStateItem* state = vPart.StateItem())
        htlExtCtrls::DrawCell(vCanvas, std::string(), TRect{R.Right - w / 4, R.Top, R.Right, R.Top + h / 4},
                              htlExtCtrls::NewDrawCellInfo(state->Color, {txtRight, txtTop, txtWordBreak, txtClips}, true, false));
    if (!vPart.Beds.empty()) {
        const TFont font = vCanvas.Font();
        vCanvas.Font().SetName("Terminal");
        vCanvas.Font().SetSize(7);
        // Drawn without a frame, so just the text's patch is excluded and the name cell can still
        // fill the rest of this third.
        htlExtCtrls::DrawCell(vCanvas, vPart.Beds, TRect{R.Left, R.Top, R.Left + w / 3, R.Bottom},
                              htlExtCtrls::NewDrawCellInfo(background, {txtLeft, txtTop, txtWordBreak, txtClips}, false, false));
        vCanvas.Font() = font;
    }
    vCanvas.Font() = Font();
    vCanvas.Font().SetColor(vPart.Color);
    htlExtCtrls::DrawCell(vCanvas, vPart.Name, R,
                          htlExtCtrls::NewDrawCellInfo(background, {txtCenter, txtMiddle, txtWordBreak, txtClips}, true, false));
}
