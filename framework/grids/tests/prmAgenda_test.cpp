/*
 * Checks the agenda grid and its item collections against records built in memory. The first tests
 * use bare collections and date ranges; the grid tests go through MakeAgenda, which hands records
 * to a TTestAgenda whose reload turns them into TTestItem objects. A reload replaces those
 * objects, so the tests carry ids across it and look the items up again. What the grid reports is
 * kept in counters and lists, which a test empties before the step it measures.
 */
#include "framework/grids/prmAgenda.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TDateTime Day(Word Y, Word M, Word D) {
    return rtl::EncodeDate(Y, M, D);
}
// A time without a day, so a fraction below 1; the day travels separately in TRecord.
TDateTime At(Word H, Word N) {
    return rtl::EncodeTime(H, N, 0, 0);
}

// One appointment as a module's table holds it.
struct TRecord {
    Integer id;
    TDateTime day;
    // The end may be earlier than the start: 23:30 to 00:45 ends after midnight.
    TDateTime from, to;
    std::string name;
};

class TTestItem : public TAgendaItem {
public:
    using TAgendaItem::TAgendaItem;
    bool Editable = true;
    bool Done = false;
    // Owned by the test and null when nobody counts. It lives outside the item because an accepted
    // edit reloads the grid and replaces the item.
    Integer* Edits = nullptr;

protected:
    // Agrees to whatever reaches it, so Editable alone decides whether an edit takes place.
    bool DoEdit() override {
        if (Edits) ++*Edits;
        return true;
    }
    void DoGetCanEdit(bool& CanEdit) const override { CanEdit = Editable; }
    void DoGetIsDone(bool& Done_) const override { Done_ = Done; }
    void DoGetTexts(Integer vID, std::string& Text) const override {
        if (vID == 9) Text = "note " + std::to_string(ID());
    }
};

// Loads its items from Records on every reload.
class TTestItems : public TAgendaGridItems {
public:
    using TAgendaGridItems::TAgendaGridItems;
    std::vector<TRecord> Records;
    Integer Reloads = 0;

protected:
    // Clear comes first, or each reload would add the records once more. The new items carry the
    // old ids but are other objects, so a pointer taken before a reload must not be used after it.
    void DoReloadItems() override {
        ++Reloads;
        Clear();
        for (const TRecord& r : Records) {
            auto* item = TAgendaItem::Create<TTestItem>(this);
            item->SetID(r.id);
            item->SetName(r.name);
            item->SetFromTime(r.from);
            item->SetToTime(r.to);
            // The item joins a day band here; with day 0 it is in none.
            item->SetDate(r.day);
        }
    }
};

class TTestAgenda : public TAgendaGrid {
public:
    Integer RangeChanges = 0;
    // Ids in the order they were reported. 0 stands for "nothing selected", so no record may use
    // it as an id.
    std::vector<Integer> Selected;

    TTestAgenda() {
        OnDateRangeChanged = [this](TAgendaGrid*) { ++RangeChanges; };
        OnSelectItemChanged = [this](TAgendaGrid*, TAgendaItem* Item) { Selected.push_back(Item ? Item->ID() : 0); };
    }
    // The cast holds because DoCreateItems makes nothing but TTestItems.
    TTestItems& TestItems() { return static_cast<TTestItems&>(*Items()); }

protected:
    // The name column comes first with the largest weight; the painting test relies on that when
    // it picks a pixel inside it.
    void DoCreateColumns() override {
        TagnColumn::Create(&Columns(), TAgendaItem::TextName, "الموعد", 280);
        TagnColumn::Create(&Columns(), TAgendaItem::TextFromTime, "من", 150);
        TagnColumn::Create(&Columns(), TAgendaItem::TextToTime, "إلى", 80, clNavy);
        TagnColumn::Create(&Columns(), TAgendaItem::TextPeriod, "المدة", 80);
    }
    std::unique_ptr<TAgendaItems> DoCreateItems() override { return rtl::New<TTestItems>(this); }
};

std::unique_ptr<TTestAgenda> MakeAgenda(std::vector<TRecord> Records, Integer Height = 400) {
    // The application object must exist before the grid, as Qt makes no widget without one.
    tkForms::EnsureApplication();
    auto grid = rtl::New<TTestAgenda>();
    grid->SetName("Agenda");
    grid->SetBounds(0, 0, 600, Height);
    // Records go in before Reload, since items are made only there.
    grid->TestItems().Records = std::move(Records);
    grid->Reload();
    return grid;
}

// Three items on 10 March, one on 11, two on 12.
std::vector<TRecord> Week() {
    // The tens digit counts the day and the last digit the item within it. Item 21 stands alone on
    // its day at position 3 of the vector, where the reload test erases it.
    return {{11, Day(2024, 3, 10), At(9, 0), At(10, 0), "اجتماع الإدارة"},
            {12, Day(2024, 3, 10), At(11, 0), At(11, 30), "مكالمة مورد"},
            {13, Day(2024, 3, 10), At(23, 30), At(0, 45), "جرد المستودع"},
            {21, Day(2024, 3, 11), At(8, 0), At(9, 0), "زيارة عميل"},
            {31, Day(2024, 3, 12), At(10, 0), At(12, 0), "تدريب"},
            {32, Day(2024, 3, 12), At(13, 0), At(14, 0), "مراجعة الحسابات"}};
}

} // namespace

// ---------------------------------------------------------------- items

TEST(prmAgenda, PeriodsCrossMidnight) {
    struct Case {
        TDateTime from, to;
        Integer minutes;
        const char* text;
    };
    // From 23:30 to 00:45 is -1365 minutes; a day's 1440 added gives 75. Equal times give 0 and
    // not a whole day.
    const Case cases[] = {
        {At(23, 30), At(0, 45), 75, "01:15"},
        {At(10, 0), At(10, 0), 0, "00:00"},
        {At(9, 15), At(10, 45), 90, "01:30"},
        {At(0, 0), At(23, 59), 1439, "23:59"},
    };
    TAgendaItems items;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        auto* item = TAgendaItem::Create(&items);
        item->SetFromTime(k.from + 45000.0); // the date part is dropped
        item->SetToTime(k.to);
        EXPECT_EQ(item->Period(), k.minutes);
        EXPECT_EQ(item->PeriodText(), k.text);
        EXPECT_EQ(item->GetTexts(TAgendaItem::TextPeriod), k.text);
    }
    // The first case again, 23:30 to 00:45: the clock texts count twelve hours, and the hour after
    // midnight reads 12.
    auto* item = items.Items(0);
    EXPECT_EQ(item->FromTimeText(), "11:30 PM");
    EXPECT_EQ(item->GetTexts(TAgendaItem::TextToTime), "12:45 AM");
    // An unknown text id answers an empty text.
    EXPECT_EQ(item->GetTexts(77), "");
}

TEST(prmAgenda, DayBandsFollowTheItemsDays) {
    TAgendaItems items;
    auto* a = TAgendaItem::Create(&items);
    auto* b = TAgendaItem::Create(&items);
    auto* c = TAgendaItem::Create(&items);
    EXPECT_EQ(items.Dates().Count(), 0); // day 0: in no band
    // This later day is set first, so its band stays in front of 10 March. The half day does not
    // count for the band.
    b->SetDate(Day(2024, 3, 12) + 0.5);
    a->SetDate(Day(2024, 3, 10));
    c->SetDate(Day(2024, 3, 12));
    c->SetDate(Day(2024, 3, 12) + 0.25); // the same day again
    ASSERT_EQ(items.Dates().Count(), 2);
    EXPECT_EQ(items.Dates().Items(0)->Date(), Day(2024, 3, 12)); // the order days first came
    EXPECT_EQ(items.Dates().Items(0)->Items().Count(), 2);
    EXPECT_EQ(items.Dates().Items(0)->AsString(), "Tuesday 12-03-2024");
    // Moving the only item of a day removes its band.
    a->SetDate(Day(2024, 3, 12));
    ASSERT_EQ(items.Dates().Count(), 1);
    EXPECT_EQ(items.Dates().Items(0)->Items().Count(), 3);
    // Deleting through the collection takes the item out of its band as well: three become two.
    items.Delete(b);
    EXPECT_EQ(items.Dates().Items(0)->Items().Count(), 2);
    items.Clear();
    EXPECT_EQ(items.Dates().Count(), 0);
}

TEST(prmAgenda, DateRangeManagerGivesStartAndEnd) {
    Integer updates = 0;
    // Create itself calls the callback once, which is the first update counted.
    TDateRangeManager month = TDateRangeManager::Create(Day(2024, 3, 15) + 0.6, drMonth, [&] { ++updates; });
    EXPECT_EQ(month.StartEndText(), "2024-03-01 00:00 - 2024-03-31 23:59");
    EXPECT_EQ(updates, 1);
    // No callback, yet the new date is kept: the week that follows is 18 to 24 March, while 15
    // March would have given 11 to 17.
    month.SetDate(Day(2024, 3, 20)); // same month: nothing changed
    EXPECT_EQ(updates, 1);
    month.SetRange(drWeek);
    EXPECT_EQ(month.StartEndText(), "2024-03-18 00:00 - 2024-03-24 23:59"); // Monday to Sunday
    month.SetRange(drYear);
    EXPECT_EQ(month.StartEndText(), "2024-01-01 00:00 - 2024-12-31 23:59");
    month.SetRange(drDay);
    EXPECT_EQ(month.StartEndText(), "2024-03-20 00:00 - 2024-03-20 23:59");
    // A full range has no bounds: its text is empty and its start is 0.
    month.SetRange(drFull);
    EXPECT_EQ(month.StartEndText(), "");
    EXPECT_EQ(month.FStartDate, 0.0);
    // A date of 0 gives no range even for a month, and the callback may be null.
    TDateRangeManager none = TDateRangeManager::Create(0.0, drMonth, nullptr);
    EXPECT_EQ(none.FStartDate, 0.0);
    EXPECT_EQ(none.FEndDate, 0.0);
    TDateRangeManager fresh;
    EXPECT_EQ(fresh.FRange, drDay);
}

TEST(prmAgenda, ReloadKeepsTheSelectionById) {
    auto grid = MakeAgenda(Week());
    EXPECT_EQ(grid->Dates().Count(), 3);
    grid->SetSelectedItem(grid->Items()->Find(21));
    // Kept to compare addresses only; after the reload it must not be dereferenced.
    TAgendaItem* before = grid->SelectedItem();
    // Drops the report of the selection just made, so that the list holds only what the reload
    // reports.
    grid->Selected.clear();
    grid->Reload();
    ASSERT_NE(grid->SelectedItem(), nullptr);
    EXPECT_NE(grid->SelectedItem(), before); // a new item of the same id
    EXPECT_EQ(grid->SelectedID(), 21);
    // Reported once although the id is the same, because the selected object is a new one.
    EXPECT_EQ(grid->Selected, (std::vector<Integer>{21}));
    // The record is gone: no selection, and the grid says so.
    grid->TestItems().Records.erase(grid->TestItems().Records.begin() + 3);
    grid->Reload();
    EXPECT_EQ(grid->SelectedItem(), nullptr);
    EXPECT_EQ(grid->Selected, (std::vector<Integer>{21, 0}));
    // An accepted edit reloads; a refused one does nothing.
    Integer edits = 0;
    // Looked up after the last reload, which replaced the earlier items.
    auto* item = static_cast<TTestItem*>(grid->Items()->Find(31));
    item->Edits = &edits;
    item->Editable = false;
    EXPECT_FALSE(item->Edit());
    EXPECT_EQ(edits, 0);
    const Integer reloads = grid->TestItems().Reloads;
    item->Editable = true;
    // The reload happens inside this call, so the item must not be touched afterwards; the checks
    // read the test's counter and the collection.
    EXPECT_TRUE(item->Edit());
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(grid->TestItems().Reloads, reloads + 1);
}

TEST(prmAgenda, AnAgreedDeleteFreesTheItemAndReloads) {
    class TDeletable : public TAgendaItem {
    public:
        using TAgendaItem::TAgendaItem;
        bool Agree = false;

    protected:
        bool DoDelete() override { return Agree; }
    };
    TAgendaItems items;
    auto* item = TAgendaItem::Create<TDeletable>(&items);
    item->SetDate(Day(2024, 3, 10));
    EXPECT_FALSE(item->Delete());
    EXPECT_EQ(items.Count(), 1);
    item->Agree = true;
    // The pointer is dead after this, so only the collection is asked. The day's band went with
    // its only item.
    EXPECT_TRUE(item->Delete());
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(items.Dates().Count(), 0);
}

// ---------------------------------------------------------------- grid

TEST(prmAgenda, ABandIsItsItemsPlusHeaderAndBlankRow) {
    auto grid = MakeAgenda(Week());
    const Integer h = grid->RowHeight();
    const TAgnDateItem& first = *grid->Dates().Items(0);
    // Three items, a header and a blank row make five rows.
    EXPECT_EQ(grid->BandHeight(first), 5 * h);
    struct Case {
        Integer y;
        Integer id;
    };
    // In rows, 10 March takes 0 to 4, 11 March 5 to 7 and 12 March 8 to 11. The paired positions
    // are the first and last pixel of a row, where an error of one would show. Headers, blank rows
    // and the space below the last band answer no item.
    const Case cases[] = {{0, 0},          {h - 1, 0},      {h, 11},        {2 * h - 1, 11}, {2 * h, 12},
                          {4 * h - 1, 13}, {4 * h, 0},      {5 * h - 1, 0}, {5 * h, 0},      {6 * h, 21},
                          {7 * h, 0},      {9 * h + 1, 31}, {20 * h, 0}};
    for (const Case k : cases) {
        SCOPED_TRACE(k.y);
        TAgendaItem* item = grid->ItemAt(k.y);
        EXPECT_EQ(item ? item->ID() : 0, k.id);
    }
    EXPECT_EQ(grid->ItemRect(grid->Items()->Find(12)), (TRect{0, 2 * h, grid->ClientRect().Right, 3 * h}));
    // The vertical count is in bands, three here, not in the six items.
    EXPECT_EQ(grid->GetVCount(), 3);
}

TEST(prmAgenda, ColumnsShareTheRowByWeight) {
    TagnColumns columns;
    // Each weight doubles as the column's id, which is why Hide(150) below hides the second one.
    for (Integer w : {280, 150, 80, 80})
        TagnColumn::Create(&columns, w, "", w);
    // As wide as the weights' sum, 590, so each column gets its weight in pixels.
    const TRect row{0, 0, 590, 23};
    const TRect ltr[] = {{0, 0, 280, 23}, {280, 0, 430, 23}, {430, 0, 510, 23}, {510, 0, 590, 23}};
    // Mirrored in the row: the first column spans 590 - 280 = 310 to 590.
    const TRect rtl[] = {{310, 0, 590, 23}, {160, 0, 310, 23}, {80, 0, 160, 23}, {0, 0, 80, 23}};
    for (Integer i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns.Rects(i, false, row), ltr[i]);
        EXPECT_EQ(columns.Rects(i, true, row), rtl[i]);
    }
    // An index past the last column answers an empty rectangle.
    EXPECT_EQ(columns.Rects(4, false, row), TRect{});
    // A hidden column keeps its place, zero wide.
    columns.Hide(150);
    EXPECT_EQ(columns.Rects(1, false, row).Width(), 0);
    // The remaining weights add up to 440: 590 * 280 / 440 gives 375, and 590 * 80 / 440 gives 107
    // more, hence 482.
    EXPECT_EQ(columns.Rects(2, false, row), (TRect{375, 0, 482, 23}));
    EXPECT_EQ(columns.Texts(4, nullptr), "");
    // Without columns the weights add up to 0, and the answer is still an empty rectangle.
    TagnColumns empty;
    EXPECT_EQ(empty.Rects(0, false, row), TRect{});
}

TEST(prmAgenda, RangeChangesOnlyWhenTheDayOrKindDoes) {
    auto grid = MakeAgenda({});
    // Drops whatever was reported while the grid was built.
    grid->RangeChanges = 0;
    grid->SetDate(Day(2024, 1, 10) + 0.25);
    EXPECT_EQ(grid->RangeChanges, 1); // a week from 10 January
    EXPECT_EQ(grid->Items()->EndDate(), Day(2024, 1, 17));
    grid->SetDateRange(drMonth);
    EXPECT_EQ(grid->RangeChanges, 2);
    // The range starts at the grid's own day, not at the first of the month as TDateRangeManager's
    // does; 9 February is 30 days on.
    EXPECT_EQ(grid->Items()->StartDate(), Day(2024, 1, 10));
    EXPECT_EQ(grid->Items()->EndDate(), Day(2024, 2, 9));
    EXPECT_EQ(grid->Items()->StartDateText(), "10-01-2024");
    EXPECT_EQ(grid->Items()->EndDateText(), "09-02-2024");
    // Neither the same kind nor another time of the same day counts as a change, so the counter
    // stays at 2.
    grid->SetDateRange(drMonth);
    grid->SetDate(Day(2024, 1, 10) + 0.75); // another time of the same day
    EXPECT_EQ(grid->RangeChanges, 2);
}

TEST(prmAgenda, UpAndDownFollowTheItemList) {
    auto grid = MakeAgenda(Week());
    Word key = TAgendaGrid::VkDown;
    // With nothing selected, Down takes the first item of the list and Up, further on, the last.
    grid->KeyDown(key, {});
    EXPECT_EQ(grid->SelectedID(), 11);
    grid->SetSelectedItem(nullptr);
    key = TAgendaGrid::VkUp;
    grid->KeyDown(key, {});
    EXPECT_EQ(grid->SelectedID(), 32);
    grid->KeyDown(key, {});
    EXPECT_EQ(grid->SelectedID(), 31);
    key = TAgendaGrid::VkDown;
    grid->KeyDown(key, {});
    grid->KeyDown(key, {}); // past the end: nothing
    EXPECT_EQ(grid->SelectedID(), 32);
    // The mouse: a press selects, on the header nothing.
    const Integer h = grid->RowHeight();
    // Row 0 is the band's header, so h + 3 lies three pixels into the first item.
    grid->MouseDown(mbLeft, {ssLeft}, 50, h + 3);
    EXPECT_EQ(grid->SelectedID(), 11);
    // Item 12 is under the pointer, but the right button leaves the selection at 11.
    grid->MouseDown(mbRight, {ssRight}, 50, 2 * h + 3);
    EXPECT_EQ(grid->SelectedID(), 11);
    // Moving marks the item under the pointer without selecting it; leaving the grid clears the
    // mark.
    grid->MouseMove({}, 50, 2 * h + 3);
    EXPECT_EQ(grid->OverItem()->ID(), 12);
    grid->MouseLeave();
    EXPECT_EQ(grid->OverItem(), nullptr);
    // A press on the header clears the selection.
    grid->MouseDown(mbLeft, {ssLeft}, 50, 3);
    EXPECT_EQ(grid->SelectedItem(), nullptr);
}

TEST(prmAgenda, SelectingBelowTheViewMakesItsBandTheTop) {
    std::vector<TRecord> records;
    // One item a day, so each band is three rows high and item n sits in band n - 1.
    for (Word d = 1; d <= 20; ++d)
        records.push_back({Integer(d), Day(2024, 4, d), At(9, 0), At(10, 0), "يوم " + std::to_string(d)});
    auto grid = MakeAgenda(records, 300);
    grid->SetSelectedItem(grid->Items()->Find(9));
    EXPECT_EQ(grid->TopIndex(), 8);
    TRect r = grid->ItemRect(grid->SelectedItem());
    // The band's header takes the top row, so the item starts one row down.
    EXPECT_EQ(r.Top, grid->RowHeight());
    grid->SetSelectedItem(grid->Items()->Find(10)); // in view: the top stays
    EXPECT_EQ(grid->TopIndex(), 8);
}

// ---------------------------------------------------------------- painting

TEST(prmAgenda, PaintsDayBandsInBothDirectionsWithArabicTexts) {
    kvtest::TempDir dir;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto grid = MakeAgenda(Week());
        if (rtl) grid->SetBiDiMode(bdRightToLeft);
        // The grid's day is the second band, which the pink box is checked on.
        grid->SetDate(Day(2024, 3, 11));
        grid->SetSelectedItem(grid->Items()->Find(12));
        static_cast<TTestItem*>(grid->Items()->Find(31))->Done = true;
        const QImage image = grid->Grab();
        // The pictures go to this folder when it is set, else to the temporary one.
        const char* env = std::getenv("KV_TREES_PNG_DIR");
        const std::string name = rtl ? "agenda_rtl.png" : "agenda_ltr.png";
        ASSERT_TRUE(image.save(QString::fromStdString(env ? std::string(env) + "/" + name : dir.File(name)), "PNG"));
        kvtest::ExpectNotBlank(image, name);
        kvtest::ExpectLaidOut(*grid->Widget(), rtl);
        // The selected row's name, as its cell paints it.
        ASSERT_NE(grid->SelectedItem(), nullptr);
        kvtest::ExpectShownText(QString::fromStdString(grid->Columns().Texts(TAgendaItem::TextName, grid->SelectedItem())),
                                "the selected row's name");
        const TRect client = grid->ClientRectInWindow();
        const Integer h = grid->RowHeight();
        // The day box: 160 pixels at the row's end (its start in right to left).
        const int boxX = rtl ? client.Left + 3 : client.Left + client.Width() - 3;
        const int otherX = rtl ? client.Left + client.Width() - 3 : client.Left + 3;
        // Y counts from the top of the client area, while X is already a position in the image.
        auto colour = [&](int X, int Y) { return QColor(image.pixel(X, client.Top + Y)); };
        EXPECT_EQ(colour(boxX, 2), QColor(200, 230, 245));         // 10 March: blue
        // The first band ends after five rows; two pixels further is the second band's header.
        EXPECT_EQ(colour(boxX, 5 * h + 2), QColor(244, 193, 255)); // the grid's own day: pink
        EXPECT_NE(colour(otherX, 2), QColor(200, 230, 245));
        // Item rows alternate; the selected one is highlighted. (The name
        // column's far side holds no text.)
        const int nameX = rtl ? client.Left + client.Width() - 200 : client.Left + 200;
        EXPECT_EQ(colour(nameX, h + h / 2), QColor(241, 245, 249));
        // Row 2 holds the selected item 12, so it must show neither of the two plain row colours.
        EXPECT_NE(colour(nameX, 2 * h + h / 2), QColor(241, 245, 249));
        EXPECT_NE(colour(nameX, 2 * h + h / 2), QColor(245, 245, 245));
        EXPECT_EQ(colour(nameX, 3 * h + h / 2), QColor(241, 245, 249));
        EXPECT_EQ(colour(nameX, 4 * h + h / 2), QColor(Qt::white)); // the blank row
    }
}
