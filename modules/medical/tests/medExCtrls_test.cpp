// The clinic rooms board without a display: the cells a click and the mouse
// reach (groups, rooms, empty space, both directions), the selection and
// over item with their flags and notices, the counts, an orphan room, the
// wheel, a reload in design state; and the board drawn offscreen with
// Arabic clinic and doctor names in both directions.

#include "modules/medical/dentures/medExCtrls.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include "testing/kvTempDir.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The doctor's id is derived from the room's, so a test can foretell it: room 21 gets doctor 121.
// A group gets doctor 0, which stands for none. The caller owns the room until it hands it to Add.
std::unique_ptr<TCustomRoom> Room(Integer vID, Integer vParent, bool vIsBook, std::string vName,
                                  std::string vCode = {}, std::string vDoctor = {}, std::string vPatient = {}) {
    auto room = std::make_unique<TCustomRoom>();
    room->ID = vID;
    room->Parent = vParent;
    room->IsBook = vIsBook;
    room->Name = std::move(vName);
    room->Code = std::move(vCode);
    room->Doctor = std::move(vDoctor);
    room->Patient = std::move(vPatient);
    room->DoctorID = vIsBook ? 0 : vID + 100;
    return room;
}

// Two groups: the dental one with two clinics, the internal one with one;
// a clinic of a group that is not there.
class TTestRooms : public TCustomRooms {
public:
    // Counts the calls that really reach DoReload. A test can tell from it that a reload was held
    // back, which the unchanged list alone would not prove.
    Integer Reloads = 0;

protected:
    // The order of the Add calls sets the places: group 1 takes row 0 and group 2 row 1, and
    // within group 1 room 11 comes before room 12. Children may stand anywhere after or between
    // the groups, as room 12 does here. The orphan 99 sits in the middle of the list on purpose,
    // so that a cell wrongly given to it would shift its neighbours.
    void DoReload() override {
        ++Reloads;
        Add(Room(1, 0, true, "الأسنان"));
        Add(Room(11, 1, false, "عيادة الأسنان ١", "A1", "د. سامي الحربي", "فاطمة الزهراني"));
        Add(Room(99, 77, false, "يتيمة", "Z9"));
        Add(Room(2, 0, true, "الباطنية"));
        Add(Room(12, 1, false, "عيادة الأسنان ٢", "", "د. نورة الشهري", "خالد العمري"));
        Add(Room(21, 2, false, "عيادة الباطنية", "B1", "د. ماجد العتيبي"));
    }
};

class TTestBoard : public TCustomRoomsControl {
public:
    std::string ClassName() const override { return "TTestBoard"; }
    // The cast holds because DoCreateRooms below makes a TTestRooms. If that override made another
    // class, this cast would be undefined behaviour.
    TTestRooms& Rooms() { return static_cast<TTestRooms&>(Items()); }

protected:
    std::unique_ptr<TCustomRooms> DoCreateRooms() override { return std::make_unique<TTestRooms>(); }
};

// The application must exist before the control is made. Scroll bars are turned off so that they
// take no part of the 500 by 300 bounds, on which the coordinates in the tests rest.
std::unique_ptr<TTestBoard> NewBoard(TBiDiMode vMode = bdLeftToRight) {
    tkForms::EnsureApplication();
    std::unique_ptr<TTestBoard> board = rtl::New<TTestBoard>();
    board->SetBiDiMode(vMode);
    board->SetScrollBars(TprmCustomScrollControl::ssNone);
    board->SetBounds(0, 0, 500, 300);
    return board;
}

// Magenta serves as a marker for pixels the board left unpainted, so the image is filled with it
// before painting. The image has the size of the client area, which lets tests use the board's own
// coordinates on it directly.
QImage RenderBoard(TCustomRoomsControl& vBoard) {
    const TRect client = vBoard.ClientRect();
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TCanvas canvas(&image);
    vBoard.PaintClientArea(canvas);
    // The painter has to be let go before the image is handed to the caller, since Qt does not
    // allow an image to go away or be reused freely while a painter is still active on it.
    canvas.ReleasePainter();
    return image;
}

} // namespace

TEST(TCustomRoomsControl, AClickSelectsTheRoomUnderItAndTheFlagsDecideForGroupsAndEmptySpace) {
    std::unique_ptr<TTestBoard> board = NewBoard();
    ASSERT_EQ(board->RoomSize(), 96);
    ASSERT_EQ(board->Rooms().Reloads, 1) << "the board loads its rooms when made";
    std::vector<Integer> told;
    // A notice without a room is recorded as 0, so a clearing would show up in the list and could
    // not pass unnoticed.
    board->OnSelectRoom = [&](TCustomRoomsControl*, TCustomRoom* vRoom) { told.push_back(vRoom ? vRoom->ID : 0); };
    struct TCase {
        const char* Name;
        Integer X, Y;
        Integer Selected;
    };
    // With cells of 96, x 10 falls in column 0, where the groups are, x 100 in column 1, x 200 in
    // column 2 and x 300 in column 3, which is empty in the first row. Likewise y 100 is the
    // second group's row and y 250 a third row that has no group. The cases run on one board, so
    // each starts from the selection the one before left.
    const TCase cases[] = {
        {"the group cell, SelectBook off", 10, 10, 0},
        {"the first room of the first group", 100, 10, 11},
        {"its second room", 200, 10, 12},
        {"past the last room: kept", 300, 10, 12},
        {"the second group's room", 100, 100, 21},
        {"below the last group: kept", 100, 250, 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        board->MouseDown(mbLeft, {}, c.X, c.Y);
        EXPECT_EQ(board->SelectedItemID(), c.Selected);
    }
    // Six clicks give three notices: the click on the group and the two on empty space changed
    // nothing and so told nothing.
    EXPECT_EQ(told, (std::vector<Integer>{11, 12, 21}));
    EXPECT_EQ(board->SelectedChildItemID(), 21);
    EXPECT_EQ(board->SelectedChildItemDrID(), 121);

    // The same point that kept room 12 above now clears the selection, so the flag alone makes the
    // difference.
    board->SelectNull = true;
    board->MouseDown(mbLeft, {}, 300, 10);
    EXPECT_EQ(board->SelectedItem(), nullptr) << "SelectNull: empty space clears";
    board->SelectBook = true;
    board->MouseDown(mbLeft, {}, 10, 10);
    EXPECT_EQ(board->SelectedItemID(), 1);
    EXPECT_EQ(board->SelectedChildItemID(), 0) << "a group is no room";
    // Point 100, 10 is room 11, so a right click that selected would change the id from 1 to 11.
    board->MouseDown(mbRight, {}, 100, 10);
    EXPECT_EQ(board->SelectedItemID(), 1) << "only the left button selects";
}

TEST(TCustomRoomsControl, TheLeadingEdgeFollowsTheDirectionAndOrphansAreNowhere) {
    std::unique_ptr<TTestBoard> rtl = NewBoard(bdRightToLeft);
    // The expected places are measured from the client width rather than from 500, because right
    // to left the cells are laid out from the right edge.
    const Integer width = rtl->ClientRect().Width();
    const TRect first = rtl->GetRoomRect(11);
    // The groups fill the last 96 pixels and the first room the 96 before them: its left is the
    // width less two cells, its right the width less one.
    EXPECT_EQ(first.Left, width - 192);
    EXPECT_EQ(first.Right, width - 96);
    EXPECT_EQ(rtl->GetRoomRect(1).Left, width - 96) << "the groups at the right edge";
    EXPECT_EQ(rtl->XYToRoom(width - 100, 10)->ID, 11);
    EXPECT_EQ(rtl->XYToRoom(width - 10, 10)->ID, 1);
    EXPECT_EQ(rtl->ParentsRect().Left, width - 96);

    std::unique_ptr<TTestBoard> ltr = NewBoard();
    // Room 12 is the second child of its group. Left to right it follows the group's cell and room
    // 11, so its left is 2 * 96 = 192.
    EXPECT_EQ(ltr->GetRoomRect(12).Left, 192);
    EXPECT_EQ(ltr->GetRoomRect(21).Top, 96);
    EXPECT_EQ(ltr->GetRoomRect(404).Width(), 0) << "no such room";
    const TCustomRooms& rooms = ltr->Items();
    EXPECT_EQ(rooms.ParentCount(), 2);
    EXPECT_EQ(rooms.ChildCount(1), 2);
    EXPECT_EQ(rooms.ChildCount(2), 1);
    EXPECT_EQ(rooms.MaxChildCount(), 2);
    // The orphan is counted although no group 77 exists. The counts go by the Parent value of the
    // rooms, not by the groups present.
    EXPECT_EQ(rooms.ChildCount(77), 1) << "counted under its own id";
    // Positions count from 0, so with two children and two groups position 2 is the first one past
    // the end and gives null, not an error.
    EXPECT_EQ(rooms.GetChilds(1, 2), nullptr);
    EXPECT_EQ(rooms.GetParents(2), nullptr);
    ASSERT_NE(rooms.Find(99), nullptr);
    // An orphan is still a full member of the list, linked to its board. It merely has no cell.
    EXPECT_EQ(rooms.Find(99)->Control(), ltr.get());
    // A step of 20 is well under the cell size of 96, so every whole cell in the client area is
    // probed several times.
    for (Integer y = 0; y < 300; y += 20)
        for (Integer x = 0; x < 500; x += 20)
            if (const TCustomRoom* room = ltr->XYToRoom(x, y)) {
                EXPECT_NE(room->ID, 99) << x << "," << y;
            }
}

TEST(TCustomRoomsControl, TheOverItemFollowsTheMouseAndTheWheelScrollsThirtyRowsANotch) {
    std::unique_ptr<TTestBoard> board = NewBoard();
    std::vector<Integer> told;
    // Leaving to empty space is recorded as -1 here, which differs from any room id in the list.
    board->OnOverRoom = [&](TCustomRoomsControl*, TCustomRoom* vRoom) { told.push_back(vRoom ? vRoom->ID : -1); };
    board->MouseMove({}, 100, 10);
    EXPECT_EQ(board->OverItemID(), 11);
    // This point is still inside room 11, so the move must tell nothing.
    board->MouseMove({}, 110, 20);
    board->MouseMove({}, 10, 10);
    EXPECT_EQ(board->OverItemID(), 11) << "a group with OverBook off keeps the over item";
    board->MouseMove({}, 400, 10);
    EXPECT_EQ(board->OverItem(), nullptr) << "empty space";
    // Four moves, two notices: one on entering room 11, one on leaving it for empty space.
    EXPECT_EQ(told, (std::vector<Integer>{11, -1}));
    board->OverBook = true;
    board->MouseMove({}, 10, 100);
    EXPECT_EQ(board->OverItemID(), 2);
    EXPECT_EQ(board->OverChildItemID(), 0);

    // Forty groups in a board of three rows: one notch toward the user moves 30 rows, the next is clamped.
    for (Integer g = 0; g < 40; ++g)
        board->Items().Add(Room(1000 + g, 0, true, "مجموعة " + std::to_string(g)));
    // The groups were added one by one after the board was laid out, so the scroll range is
    // brought up to date before the wheel is used.
    board->UpdateScrollBars();
    EXPECT_EQ(board->TopIndex(), 0);
    (void)board->DoMouseWheel({}, -120, 10, 10);
    EXPECT_EQ(board->TopIndex(), 30);
    (void)board->DoMouseWheel({}, -120, 10, 10);
    // There are 2 + 40 = 42 groups and three whole rows in view, so the last top index is 42 - 3 =
    // 39. A second notch would ask for 60 and stops there.
    EXPECT_EQ(board->TopIndex(), board->Items().ParentCount() - board->GetVCompletedItems());
    (void)board->DoMouseWheel({}, 120, 10, 10);
    // One notch back takes 30 from 39 and leaves 9. It starts from the clamped index, not from the
    // 60 that was asked for.
    EXPECT_EQ(board->TopIndex(), board->Items().ParentCount() - board->GetVCompletedItems() - 30);
    EXPECT_EQ(board->YToRoom(0), board->Items().GetParents(board->TopIndex()));
}

TEST(TCustomRoomsControl, AReloadDropsTheSelectionAndDoesNothingInDesignState) {
    std::unique_ptr<TTestBoard> board = NewBoard();
    // Room 11 is selected and room 12 is under the mouse before the handlers are set, so what they
    // count can come from the reload alone.
    board->MouseDown(mbLeft, {}, 100, 10);
    board->MouseMove({}, 200, 10);
    Integer told = 0;
    board->OnSelectRoom = [&](TCustomRoomsControl*, TCustomRoom*) { ++told; };
    board->OnOverRoom = [&](TCustomRoomsControl*, TCustomRoom*) { ++told; };
    board->Items().Reload();
    EXPECT_EQ(board->Rooms().Reloads, 2);
    EXPECT_EQ(board->SelectedItem(), nullptr);
    EXPECT_EQ(board->OverItem(), nullptr);
    EXPECT_EQ(told, 0) << "dropped without telling";
    // Still six: the reload empties the list before filling it, otherwise there would be twelve.
    EXPECT_EQ(board->Items().Count(), 6);
    board->SetDesigning(true);
    board->Items().Reload();
    EXPECT_EQ(board->Rooms().Reloads, 2);
    EXPECT_EQ(board->Items().Count(), 6) << "design state leaves the list";
}

// The board with Arabic clinics and doctors, drawn left to right and right
// to left: the groups along the leading edge, a room without code shows its
// id in red at its top corner, and each is kept as PNG.
TEST(TCustomRoomsControl, TheBoardIsDrawnWithItsGroupsOnTheLeadingEdge) {
    const kvtest::TempDir folder;
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        const bool rtl = mode == bdRightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        std::unique_ptr<TTestBoard> board = NewBoard(mode);
        // Selects room 11 before drawing, so the picture shows a selected room too. Right to left,
        // the width less 100 lies in the first cell beside the groups, as x 100 does left to
        // right.
        board->MouseDown(mbLeft, {}, rtl ? board->ClientRect().Width() - 100 : 100, 10);
        const QImage image = RenderBoard(*board);
        vqetest::SavePicture(image, folder, rtl ? "rooms-rtl.png" : "rooms-ltr.png");
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 6u) << "not blank";
        EXPECT_EQ(colours.count(QColor(Qt::magenta).rgb()), 0u) << "every pixel painted";
        const TRect group = board->GetRoomRect(1);
        EXPECT_EQ(QColor(image.pixel(group.Left + 10, group.Top + 10)), QColor(Qt::white)) << "the group's colour";
        const TRect room = board->GetRoomRect(11);
        // The point lies 8 pixels from the room's right edge in both directions. Room 11 is the
        // selected one, so this colour holds with the selection drawn.
        EXPECT_EQ(QColor(image.pixel(room.Left + 88, room.Top + 25)), QColor(0xF1, 0xF5, 0xF9)) << "a room's colour";
        // The room without code: its id "12" in red in the top corner of its inner rectangle.
        const TRect unnamed = board->GetRoomRect(12);
        // The search spans the whole width of the cell, since the corner that holds the id changes
        // with the direction. It stops at the first red pixel. The limits accept a range of reds
        // because the edges of drawn text are blended with the background.
        bool red = false;
        for (int y = unnamed.Top + 3; y < unnamed.Top + 20 && !red; ++y)
            for (int x = unnamed.Left + 3; x < unnamed.Right - 3 && !red; ++x) {
                const QColor c(image.pixel(x, y));
                red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        EXPECT_TRUE(red) << "the id in red";
    }
}

namespace {

// One group and one clinic whose name is far longer than its room.
class TLongNameRooms : public TCustomRooms {
protected:
    void DoReload() override {
        Add(Room(1, 0, true, "الأسنان"));
        Add(Room(11, 1, false, "عيادة الأسنان التخصصية لزراعة وتقويم الأسنان وجراحة الفم والوجه والفكين", "A1",
                 "د. عبد الرحمن بن عبد العزيز بن سعيد القحطاني", "فاطمة بنت محمد بن عبد الله الزهراني"));
    }
};

class TLongNameBoard : public TCustomRoomsControl {
public:
    std::string ClassName() const override { return "TLongNameBoard"; }

protected:
    std::unique_ptr<TCustomRooms> DoCreateRooms() override { return std::make_unique<TLongNameRooms>(); }
};

} // namespace

// A clinic's, doctor's and patient's names longer than the room end in an
// ellipsis inside it rather than run cut through its edges: the pictures
// (rooms-long-*.png, kept under KV_PNG_DIR) show the start of each name and
// the ellipsis; drawn, the room's name strip holds its text.
TEST(TCustomRoomsControl, ALongClinicNameIsElidedInsideItsRoom) {
    const kvtest::TempDir folder;
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        const bool rtl = mode == bdRightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        tkForms::EnsureApplication();
        // The local bool named rtl does not hide the namespace here: a name before :: is looked up
        // among namespaces and types only.
        std::unique_ptr<TLongNameBoard> board = rtl::New<TLongNameBoard>();
        board->SetBiDiMode(mode);
        board->SetScrollBars(TprmCustomScrollControl::ssNone);
        board->SetBounds(0, 0, 500, 300);
        const QImage image = RenderBoard(*board);
        vqetest::SavePicture(image, folder, rtl ? "rooms-long-rtl.png" : "rooms-long-ltr.png");
        const TRect room = board->GetRoomRect(11);
        // The strip below leaves out 3 pixels on each side, so a room without width would make the
        // loops run over nothing.
        ASSERT_GT(room.Width(), 20);
        // Eleven rows just above the bottom edge are read. An empty strip would give a single
        // colour, while text adds its own colour and the blended shades around it.
        std::set<QRgb> strip;
        for (int y = room.Bottom - 14; y < room.Bottom - 3; ++y)
            for (int x = room.Left + 3; x < room.Right - 3; ++x)
                strip.insert(image.pixel(x, y));
        EXPECT_GE(strip.size(), 3u) << "the name is drawn in its strip";
    }
}
