// The room plan's geometry without a window (rows, bars, hit tests, the time
// axis, scrolling and the drop of a dragged bar), its values, and what the
// control paints offscreen: bars by state, the selected bar, the clock, a
// cell without a frame, both reading directions.
#include "modules/hotel/controls/htlExtCtrls.h"

#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The hour matters: the axis keeps the time of day of the date it is given, so it starts at 10:00
// and a stay from midnight begins in the middle of a 28-pixel day column.
const TDateTime kDay = rtl::EncodeDate(2026, 3, 10) + rtl::EncodeTime(10, 0, 0, 0);

// A plan of width 1000 (the column 140, 30 days of 28 pixels) and the given height.
void Frame(TReceptionPlan& vPlan, Integer vHeight, bool vRtl = false) {
    // The tests that probe pixels count on these numbers: 1000 less the 140 of the column leaves
    // 860, and 860 / 30 gives 28 whole pixels a day, with 20 left over at the far side.
    vPlan.SetVirtualRect({0, 0, 1000, vHeight});
    vPlan.SetRightToLeft(vRtl);
    vPlan.SetDate(kDay);
}

// Adds a bar and hands back a borrowed pointer: the plan takes over the item, so the pointer is
// good only while the plan keeps it. Bars that a test looks up again with FindItem need a UID of
// their own; the others can share the default "b".
TCustomReceptionItem* Bar(TReceptionPlan& vPlan, Integer vPart, TDateTime vFrom, TDateTime vTo, TRCMState vState = 4,
                          const std::string& vUID = "b") {
    auto item = std::make_unique<TReceptionItem>();
    item->UID = vUID;
    item->SetPart(vPart);
    item->SetState(vState);
    item->SetStartDate(vFrom);
    item->SetEndDate(vTo);
    return vPlan.Add(std::move(item));
}

// The result of GetPartRect is dropped, so a caller must pass the ID of a registered room to get a
// rectangle worth comparing.
TRect PartRect(const TReceptionPlan& vPlan, Integer vID) {
    TRect R;
    (void)vPlan.GetPartRect(vPlan.FindPart(vID), R);
    return R;
}

} // namespace

// Runs one geometry check over several plan heights. The expected values follow from the height
// less the 35 pixels of the header, shared among the sections and then among their rooms.
TEST(htlExtCtrls, ThePlansRowsBarsAndHitTestsFollowItsSectionsAndRooms) {
    struct TGeometryCase {
        const char* Name;
        Integer Height;      // of the plan (the column is 35 less)
        bool FullHeight;
        std::vector<Integer> Rooms;  // per section
        std::vector<Integer> Rows;   // the rooms' row heights, in order
        Integer SectionHeight;       // of the first section
    };
    // In the lower column 150 - 35 = 115 pixels are split among three rooms: 115 / 3 = 38, and the
    // last row takes the odd pixel, 39. With the full height, 216 - 35 = 181 gives 60, 60 and 61,
    // where a plain plan of enough height stays at 60 a room.
    const TGeometryCase cases[] = {
        {"no sections", 600, false, {}, {}, 60},
        {"a section without rooms", 600, false, {0}, {}, 60},
        {"three rooms", 600, false, {3}, {60, 60, 60}, 180},
        {"three rooms in a lower column", 150, false, {3}, {38, 38, 39}, 115},
        {"the full height, 181 pixels", 216, true, {3}, {60, 60, 61}, 181},
    };
    for (const TGeometryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TReceptionPlan plan;
        Frame(plan, c.Height);
        plan.SetFullHeight(c.FullHeight);
        // Incremented before use, so the first room is 101 and IDs run on across sections.
        Integer id = 100;
        for (size_t s = 0; s < c.Rooms.size(); ++s) {
            (void)plan.RegisterSection(static_cast<Integer>(s + 1), "", "s", "", 0);
            for (Integer r = 0; r < c.Rooms[s]; ++r) (void)plan.RegisterPart(static_cast<Integer>(s + 1), ++id, 0, "r", "", 0);
        }
        // Rooms.size() counts the sections, not the rooms: one section in a plan of 600 gives 565,
        // whatever number of rooms it holds. Without sections there is nothing to divide by and 60
        // is expected.
        EXPECT_EQ(plan.DefRowHeight(), c.Rooms.empty() ? 60 : (c.Height - 35) / static_cast<Integer>(c.Rooms.size()));
        if (!plan.Sections().empty()) {
            // The first case has no section to measure, so its SectionHeight of 60 is not
            // compared. A section without rooms still takes 60 pixels.
            EXPECT_EQ(plan.SectionHeight(*plan.Sections()[0]), c.SectionHeight);
        }
        std::vector<Integer> rows;
        // The first row starts right under the header; afterwards top carries the bottom of the
        // previous row, so a gap or an overlap between rows fails at the row where it occurs.
        Integer top = 35;
        for (const auto& part : plan.Parts()) {
            const TRect R = PartRect(plan, part->ID);
            rows.push_back(R.Height());
            EXPECT_EQ(R.Top, top) << "the rows follow each other";
            // The probes lie one pixel inside the row, because a Y exactly on a boundary counts
            // for the row above it.
            EXPECT_EQ(plan.YToPartItem(R.Top + 1), part.get()) << "the row's hit test finds it";
            EXPECT_EQ(plan.YToPartItem(R.Bottom - 1), part.get());
            // Adding a bar while walking the rooms is fine here, since it goes to the plan's items
            // and leaves the list of parts alone.
            const TRect bar = plan.GetItemRect(*Bar(plan, part->ID, kDay, kDay + 2));
            EXPECT_EQ(bar.Top, R.Top) << "a bar lies in its room's row";
            EXPECT_EQ(bar.Bottom, R.Bottom);
            top = R.Bottom;
        }
        EXPECT_EQ(rows, c.Rows);
        // True only for the case without sections. Room 101 was not registered there, so its bar
        // has no row to lie in.
        if (c.Rooms.empty()) {
            EXPECT_EQ(plan.YToPartItem(100), nullptr) << "nothing hit";
            EXPECT_EQ(plan.GetItemRect(*Bar(plan, 101, kDay, kDay + 2)), TRect{}) << "no bar rectangle";
        }
    }
}

TEST(htlExtCtrls, BoundariesEdgesAndOverlapsAndTheRightToLeftMirror) {
    TReceptionPlan plan;
    Frame(plan, 600);
    (void)plan.RegisterSection(1, "A", "الأول", "فندق الواحة", 0);
    (void)plan.RegisterSection(2, "B", "الثاني", "فندق الواحة", 0);
    (void)plan.RegisterPart(1, 101, 0, "101", "", 0);
    (void)plan.RegisterPart(2, 201, 0, "201", "", 0);
    // Each section has one room of 60 pixels, so the rows are 35..95 and 95..155. Y = 95 is still
    // room 101, and 96 is the first pixel that finds room 201.
    EXPECT_EQ(plan.YToPartItem(35 + 60)->ID, 101) << "a Y on the boundary belongs to the upper section";
    EXPECT_EQ(plan.YToPartItem(35 + 61)->ID, 201);
    // The section's name takes the inner third of the column, 140 / 3 = 46 in whole pixels, and
    // the room part starts after it.
    EXPECT_FALSE(plan.XInPartRect(46)) << "the inner third's edge is not the room part";
    EXPECT_TRUE(plan.XInPartRect(47));
    // Y = 60 is within the row of room 101, so it is X = 20, left of 46, that makes the hit test
    // answer null.
    EXPECT_EQ(plan.PartHitTest(20, 60), nullptr) << "the section's name is no room";

    const TDateTime start = plan.StartDate();
    // The axis starts one day before the date set, so the day before is in view, and keeps its
    // 10:00.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", start), "2026-03-09 10:00");
    const TRect area = plan.AreaRect();
    EXPECT_EQ(area, (TRect{140, 35, 980, 600})) << "30 days of 28 pixels beside the column";
    // The axis covers start to start + 30. The first bar begins 5 days too early, the second ends
    // 10 days too late, and the third begins after the end, so two are cut and one is not shown.
    TCustomReceptionItem* early = Bar(plan, 101, start - 5, start + 2, 4, "early");
    TCustomReceptionItem* late = Bar(plan, 201, start + 28, start + 40, 4, "late");
    TCustomReceptionItem* outside = Bar(plan, 201, start + 40, start + 45, 4, "outside");
    EXPECT_EQ(plan.GetItemRect(*early).Left, area.Left) << "cut at the axis's start";
    EXPECT_EQ(plan.GetItemRect(*late).Right, area.Right) << "cut at its end";
    EXPECT_FALSE(outside->Visible()) << "a bar past the range is not painted";
    const TRect mid = plan.GetItemRect(*Bar(plan, 101, rtl::DateOf(start) + 3, rtl::DateOf(start) + 5, 4, "mid"));
    // 2 days 14 hours after the axis's start: 840 x 223200 / 2592000 = 72, and half a day's 28.
    EXPECT_EQ(mid.Left, 140 + 72 + 14) << "the stay starts in the middle of its day";
    // Two bars with the same room and dates share one rectangle, so only the order of adding can
    // decide which of them a point hits.
    TCustomReceptionItem* same1 = Bar(plan, 101, rtl::DateOf(start) + 10, rtl::DateOf(start) + 12, 4, "same1");
    TCustomReceptionItem* same2 = Bar(plan, 101, rtl::DateOf(start) + 10, rtl::DateOf(start) + 12, 4, "same2");
    const TRect R = plan.GetItemRect(*same1);
    EXPECT_EQ(plan.HitTest(R.Left + 2, R.Top + 2), same2) << "of two equal bars the later is hit";
    (void)same1;

    // This plan has one section where the other has two. The rectangles can still be compared,
    // because the first room starts at 35 and is 60 high in both.
    TReceptionPlan mirror;
    Frame(mirror, 600, true);
    (void)mirror.RegisterSection(1, "A", "الأول", "", 0);
    (void)mirror.RegisterPart(1, 101, 0, "101", "", 0);
    const TRect ltr = plan.GetItemRect(*plan.FindItem("mid"));
    const TRect rtl = mirror.GetItemRect(*Bar(mirror, 101, rtl::DateOf(start) + 3, rtl::DateOf(start) + 5, 4, "mid"));
    // Mirroring maps x to 1000 - x, which also swaps the edges: the left edge 226 of the stay
    // becomes the right edge 774.
    EXPECT_EQ(rtl, (TRect{1000 - ltr.Right, ltr.Top, 1000 - ltr.Left, ltr.Bottom})) << "right to left, the mirror image";
    // Left to right the room part is 46..140; mirrored it is 860..954, with the section's third
    // now at the far right.
    EXPECT_EQ(PartRect(mirror, 101), (TRect{860, 35, 1000 - 46, 95}));
    EXPECT_TRUE(mirror.XInPartRect(900));
    // The excluded edge is mirrored with the rest: 954 stands for 46 and is again not part of the
    // room.
    EXPECT_FALSE(mirror.XInPartRect(1000 - 46));
    TDateTime date;
    // X = 225 in one plan and 775 in the other are mirror images. The date read here is
    // overwritten by the next call, so date holds the mirror's value when compared and ltrDate is
    // read separately.
    ASSERT_TRUE(plan.XToDate(140 + 28 * 3 + 1, date));
    ASSERT_TRUE(mirror.XToDate(1000 - (140 + 28 * 3 + 1), date));
    TDateTime ltrDate;
    (void)plan.XToDate(140 + 28 * 3 + 1, ltrDate);
    EXPECT_DOUBLE_EQ(date.Value, ltrDate.Value) << "dates under the mouse mirrored too";

    // The day display has no span: no bars and no dates, nothing divided by 0.
    plan.SetDisplay(adDay);
    EXPECT_EQ(plan.GetItemRect(*plan.FindItem("mid")), TRect{});
    EXPECT_FALSE(plan.XToDate(500, date));
}

TEST(htlExtCtrls, TheSettingsKeepTheirBoundsAndADropMovesOnlyPastFivePixels) {
    TReceptionPlan plan;
    Frame(plan, 600);
    // The top row is held between 0 and the last section's index: without sections 100 becomes 0,
    // and with five sections it becomes 4.
    plan.SetTopRow(100);
    EXPECT_EQ(plan.TopRow(), 0) << "no sections";
    for (Integer s = 1; s <= 5; ++s) (void)plan.RegisterSection(s, "", "", "", 0);
    plan.SetTopRow(100);
    EXPECT_EQ(plan.TopRow(), 4);
    // A period below the lower bound is raised to 15, not refused.
    plan.SetPeriod(10);
    EXPECT_EQ(plan.Period(), 15);
    // Zero and negative steps both become 1, which keeps the step usable as a divisor.
    plan.SetTimeSeparating(0);
    EXPECT_EQ(plan.TimeSeparating(), 1);
    plan.SetTimeSeparating(-3);
    EXPECT_EQ(plan.TimeSeparating(), 1);
    // The rounding cases below depend on this step of 15 minutes.
    plan.SetTimeSeparating(15);
    struct TFixCase {
        Word H, M, S;
        const char* Expected;
    };
    // Times go to the nearest quarter of an hour: 10:07 down to 10:00 and 10:08 up to 10:15.
    // 10:07:30 lies exactly between the two and is expected to go down.
    for (const TFixCase& c : {TFixCase{10, 7, 0, "10:00"}, TFixCase{10, 8, 0, "10:15"}, TFixCase{10, 7, 30, "10:00"}}) {
        TDateTime time = rtl::EncodeDate(2026, 3, 10) + rtl::EncodeTime(c.H, c.M, c.S, 0);
        plan.FixupTime(time);
        EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", time), std::string("2026-03-10 ") + c.Expected + ":00");
    }

    TReceptionPlan drag;
    Frame(drag, 600);
    (void)drag.RegisterSection(1, "", "", "", 0);
    (void)drag.RegisterPart(1, 101, 0, "101", "", 0);
    TCustomReceptionItem* item = Bar(drag, 101, rtl::EncodeDate(2026, 3, 12), rtl::EncodeDate(2026, 3, 14));
    // The point where the mouse went down. Each drop below is measured from it, not from where an
    // earlier drop left the bar.
    const TPoint from{400, 60};
    EXPECT_FALSE(drag.DropItem(*item, from, 405, 65)) << "5 pixels right and down move nothing";
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", item->StartDate()), "2026-03-12");
    // Six pixels on one axis are enough; Y has not changed.
    EXPECT_TRUE(drag.DropItem(*item, from, 406, 60));
    // The expected day is read from the same X as the drop, and its time is cut off because a
    // dropped bar starts at midnight.
    TDateTime under;
    ASSERT_TRUE(drag.XToDate(406, under));
    EXPECT_EQ(item->StartDate().Value, rtl::DateOf(under).Value) << "the start becomes the day under the point";
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", item->EndDate()), "2026-03-14") << "the end kept";
    EXPECT_TRUE(drag.DropItem(*item, from, 400, 66)) << "6 pixels down move it too";
}

TEST(htlExtCtrls, BarsBlinkByTheirStateAndTheClockAndTheHintsReadTheirValues) {
    TReceptionPlan plan;
    Frame(plan, 600);
    (void)plan.RegisterSection(1, "A1", "الطابق الأول", "فندق الواحة", 0);
    // The room names state 3 before that state is registered on the next line; its hint and
    // DenyCheckIn must still answer from the state when they are read further down.
    TPartItem* room = plan.RegisterPart(1, 101, 3, "101", "مزدوجة", 0);
    (void)plan.RegisterPartState(3, "صيانة", true, false, clRed);
    TDateTime now = rtl::EncodeDate(2026, 3, 12) + rtl::EncodeTime(13, 59, 0, 0);
    // The lambda holds now by reference, so assigning to now later moves the plan's clock without
    // setting it again.
    plan.Clock = [&now] { return now; };
    // The two bars meet on 12 March: the temporary one (state 1) begins that day and the active
    // one (state 100) ends on it. At 13:59 the limit of 12:00 has passed and that of 14:00 has
    // not.
    TCustomReceptionItem* temporary = Bar(plan, 101, rtl::EncodeDate(2026, 3, 12), rtl::EncodeDate(2026, 3, 14), 1, "t");
    TCustomReceptionItem* active = Bar(plan, 101, rtl::EncodeDate(2026, 3, 10), rtl::EncodeDate(2026, 3, 12), 100, "a");
    EXPECT_FALSE(temporary->IsBlinking()) << "before 14:00 of its first day";
    EXPECT_TRUE(active->IsBlinking()) << "past 12:00 of its last day";
    // Exactly 14:00 already counts as past the limit.
    now = rtl::EncodeDate(2026, 3, 12) + rtl::EncodeTime(14, 0, 0, 0);
    EXPECT_TRUE(temporary->IsCanceling());
    // Same dates and same time as the temporary bar, so only state 4 keeps it from blinking.
    EXPECT_FALSE(Bar(plan, 101, rtl::EncodeDate(2026, 3, 12), rtl::EncodeDate(2026, 3, 14), 4, "c")->IsBlinking());

    // A hint is an ordered list of key and value pairs, with the title first and the room's state
    // last; the keys are translated only when HintText joins them.
    const std::vector<std::pair<std::string, std::string>> hint = room->GetHint();
    EXPECT_EQ(hint.front(), (std::pair<std::string, std::string>{"msgInfo", "-"}));
    EXPECT_EQ(hint.back(), (std::pair<std::string, std::string>{"msgState", "صيانة"}));
    EXPECT_TRUE(room->DenyCheckIn());
    const std::string text = htlExtCtrls::HintText(temporary->GetHint());
    EXPECT_EQ(text.substr(0, text.find('\n')), prmLangs::_("msgBooking")) << "a \"-\" value is a title row";
    EXPECT_NE(text.find(prmLangs::_("msgStartDate") + "=2026-03-12"), std::string::npos) << text;
    // State numbers without a caption of their own, such as 0 and 7, share the error caption; 100
    // has its own.
    EXPECT_EQ(htlExtCtrls::GetRCMStateName(0), prmLangs::_("msgBokStateError"));
    EXPECT_EQ(htlExtCtrls::GetRCMStateName(7), prmLangs::_("msgBokStateError"));
    EXPECT_NE(htlExtCtrls::GetRCMStateName(100), htlExtCtrls::GetRCMStateName(7));
}

// What the control paints, in both reading directions: a filled bar, an
// outlined one (state -100), a cross-hatched one (-1), the selected one in
// deep pink; the clock in the corner shows the date while Ctrl is held.
TEST(htlExtCtrls, TheControlPaintsBarsByStateTheSelectedOneAndTheClock) {
    // Qt needs an application object before the first widget is created.
    tkForms::EnsureApplication();
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        TReceptionManager plan;
        plan.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        plan.Widget()->resize(1000, 600);
        // Hidden so that it takes none of the 1000 pixels the geometry is worked out for.
        plan.ShowScrollBar(sbVertical, false);
        plan.SetDate(kDay);
        const TColor green = tkGraphics::RGB(0x00, 0x80, 0x00);
        (void)plan.RegisterSection(1, "A", "الأول", "", 0);
        for (Integer id : {101, 102, 103, 104}) (void)plan.RegisterPart(1, id, 0, std::to_string(id), "", green);
        // Midnight of the first day on the axis. The bars below run for four whole days, 4 x 28 =
        // 112 pixels, which leaves room for the probes inside them.
        const TDateTime day = rtl::DateOf(plan.StartDate());
        TCustomReceptionItem* filled = Bar(plan, 101, day + 2, day + 6, 4, "filled");
        TCustomReceptionItem* outline = Bar(plan, 102, day + 2, day + 6, -100, "outline");
        TCustomReceptionItem* hatched = Bar(plan, 103, day + 2, day + 6, -1, "hatched");
        TCustomReceptionItem* selected = Bar(plan, 104, day + 2, day + 6, 4, "selected");
        plan.SetSelected(selected);
        // Replaces the keyboard query, so the test can choose either text of the clock without a
        // key being pressed.
        plan.CtrlHeld = [] { return true; };
        EXPECT_EQ(plan.ClockText(), rtl::FormatDateTime("yy-mm-dd", plan.Now()));
        plan.CtrlHeld = [] { return false; };
        // No Clock is set here, so the time is not known beforehand and only its form is checked:
        // eight characters with colons at 2 and 5.
        const std::string clock = plan.ClockText();
        EXPECT_TRUE(clock.size() == 8 && clock[2] == ':' && clock[5] == ':') << clock << ": hh:nn:ss";
        const QImage image = plan.Grab().convertToFormat(QImage::Format_RGB32);
        // Only for looking at the result: with the variable set, the picture of each direction is
        // saved to that folder; otherwise nothing is written.
        if (const char* dir = std::getenv("KV_PNG_DIR"))
            image.save(QString::fromUtf8(dir) + (rtl ? "/htlReceptionPlan-rtl.png" : "/htlReceptionPlan-ltr.png"));
        // GetItemRect works on the virtual rectangle, so it is set to the client area and the
        // direction that were just painted; otherwise the probes would read the wrong pixels of
        // the image.
        plan.SetVirtualRect(plan.ClientRect());
        plan.SetRightToLeft(rtl);
        // Reads a pixel counted from the bar's left edge and its middle height. The mask drops the
        // alpha byte, so results compare with plain RRGGBB values.
        const auto at = [&](TCustomReceptionItem* vItem, Integer dx, Integer dy) {
            const TRect R = plan.GetItemRect(*vItem);
            return image.pixel(R.Left + dx, (R.Top + R.Bottom) / 2 + dy) & 0xFFFFFF;
        };
        // Six pixels in from the top left corner: past the edge, so it shows the fill.
        const auto mid = [&](TCustomReceptionItem* vItem) {
            const TRect R = plan.GetItemRect(*vItem);
            return image.pixel(R.Left + 6, R.Top + 6) & 0xFFFFFF;
        };
        EXPECT_EQ(mid(filled), 0x008000u) << "filled in the room's colour";
        EXPECT_EQ(mid(outline), 0xFFFFFFu) << "an outline: the inside is the plan's white";
        EXPECT_EQ(at(outline, 1, 0), 0x008000u) << "its edge in the room's colour";
        // Samples 16 x 12 pixels inside the hatched bar. The second counter takes every pixel that
        // is not exactly the room's green.
        Integer green_ = 0, white = 0;
        for (Integer dx = 4; dx < 20; ++dx)
            for (Integer dy = -6; dy < 6; ++dy) (at(hatched, dx, dy) == 0x008000u ? green_ : white) += 1;
        EXPECT_GT(green_, 0) << "cross-hatched: lines of the colour";
        EXPECT_GT(white, 0) << "and the white between them";
        // This bar has the same state and room colour as the filled one, so the selection alone
        // changes its colour.
        EXPECT_EQ(mid(selected), 0xFF1493u) << "the selected bar in deep pink";
        const TRect corner = plan.CornerRect();
        EXPECT_EQ(image.pixel(corner.Left + 1, corner.Top + 1) & 0xFFFFFF, 0xFDFDFDu) << "the clock's corner";
    }
}

// A temporary bar past 14:00 of its first day and an active one past 12:00 of
// its last day write their text in the opposite of the room's colour and
// snow white (#FFFAFA) on alternate ticks of the timer; a confirmed bar never
// turns white. The clock reads the time with colons.
TEST(htlExtCtrls, BlinkingBarsAlternateTheirTextColourOnEachTick) {
    tkForms::EnsureApplication();
    TReceptionManager plan;
    plan.Widget()->resize(1000, 600);
    plan.ShowScrollBar(sbVertical, false);
    plan.SetDate(kDay);
    TColor navy = tkGraphics::RGB(0x00, 0x00, 0x80);
    (void)plan.RegisterSection(1, "A", "الأول", "", 0);
    for (Integer id : {101, 102, 103}) (void)plan.RegisterPart(1, id, 0, std::to_string(id), "", navy);
    const TDateTime day = rtl::DateOf(plan.StartDate());
    // 14:30 on the fourth day is past both limits, 14:00 for the bar that starts that day and
    // 12:00 for the one that ends on it.
    TDateTime now = day + 3 + rtl::EncodeTime(14, 30, 0, 0);
    plan.Clock = [&now] { return now; };
    plan.CtrlHeld = [] { return false; };
    TCustomReceptionItem* temporary = Bar(plan, 101, day + 3, day + 8, 1, "temporary");
    TCustomReceptionItem* active = Bar(plan, 102, day, day + 3, 100, "active");
    // Takes the temporary bar's dates, so the two differ in state and room only.
    TCustomReceptionItem* confirmed = Bar(plan, 103, day + 3, day + 8, 4, "confirmed");
    // The pixel count below looks for exact colours, so the text needs broad letters with pixels
    // that are fully covered and not blended at the edges.
    for (TCustomReceptionItem* bar : {temporary, active, confirmed}) bar->Name = "WWWWWW";
    // Stops here if the states are not as planned, since the phases would then prove nothing.
    ASSERT_TRUE(temporary->IsBlinking() && active->IsBlinking());
    ASSERT_FALSE(confirmed->IsBlinking());
    EXPECT_EQ(plan.ClockText(), "14:30:00");
    const TColor opposite = TColorHelper(navy).Opposite();
    // A TColor holds red in its lowest byte and a QRgb holds it in the third, so the bytes are
    // taken apart and put together again.
    const QRgb oppositeRgb = qRgb(opposite & 0xFF, (opposite >> 8) & 0xFF, (opposite >> 16) & 0xFF);
    std::vector<std::string> phases;
    // Four ticks make two full cycles, which shows that the colour comes back and does not change
    // just once. Tick is called by hand in place of the timer.
    for (Integer tick = 0; tick < 4; ++tick) {
        plan.Tick();
        const QImage image = plan.Grab().convertToFormat(QImage::Format_RGB32);
        plan.SetVirtualRect(plan.ClientRect());
        std::string phase;
        for (TCustomReceptionItem* bar : {temporary, active, confirmed}) {
            const TRect R = plan.GetItemRect(*bar);
            Integer white = 0, dark = 0;
            // The two outermost pixels on each side are left out, so the bar's edge is not counted
            // as text.
            for (Integer x = R.Left + 2; x < R.Right - 2; ++x)
                for (Integer y = R.Top + 2; y < R.Bottom - 2; ++y) {
                    // Alpha is set to opaque because qRgb gives opaque values and the comparison
                    // covers all 32 bits.
                    const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
                    white += pixel == (0xFFFFFAFAu) ? 1 : 0;
                    dark += pixel == oppositeRgb ? 1 : 0;
                }
            // "w" means only snow white was found and "o" only the opposite colour; a mix, or no
            // text at all, gives "?" and fails the comparison.
            phase += white > 0 && dark == 0 ? "w" : dark > 0 && white == 0 ? "o" : "?";
        }
        phases.push_back(phase);
    }
    // The letters stand for the temporary, active and confirmed bar in that order, so "wwo" is the
    // white half of the cycle.
    EXPECT_EQ(phases, (std::vector<std::string>{"wwo", "ooo", "wwo", "ooo"}))
        << "the blinking bars white on every other tick, the confirmed one never";
}

TEST(htlExtCtrls, ACellWithoutAFrameFillsOnlyItsTextsRectangle) {
    tkForms::EnsureApplication();
    QImage image(200, 60, QImage::Format_RGB32);
    // Red is used by neither cell, so a pixel that is still red was not painted.
    image.fill(Qt::red);
    {
        // The block ends the canvas's life before the pixels are read, so its painting on the
        // image is finished by then.
        TCanvas canvas(&image);
        const TColor blue = tkGraphics::RGB(0, 0, 0xFF);
        htlExtCtrls::DrawCell(canvas, "101", TRect{0, 0, 200, 60},
                              htlExtCtrls::NewDrawCellInfo(blue, {txtLeft, txtTop, txtSingleLine}, false, false));
        // Drawn with the default settings, and without text, so that its face can be read in the
        // middle.
        htlExtCtrls::DrawCell(canvas, "", TRect{0, 30, 100, 60});
    }
    // Far right of the short text and one line above the second cell, which starts at 30, so
    // neither call may touch it.
    EXPECT_EQ(image.pixel(199, 29) & 0xFFFFFF, 0xFF0000u) << "the rest of the cell keeps what was there";
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0x0000FFu) << "the text's own rectangle filled";
    EXPECT_EQ(image.pixel(0, 30) & 0xFFFFFF, 0x000000u) << "a framed cell: its black edge";
    EXPECT_EQ(image.pixel(50, 45) & 0xFFFFFF, 0xFDFDFDu) << "and its face filled";
}
