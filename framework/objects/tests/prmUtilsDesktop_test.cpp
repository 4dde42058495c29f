/*
 * Checks the desktop helpers: density, popup placement, paint locks, clipboard, keyboard layouts,
 * host and session names, serial ports and GUIDs. The helpers reach the screen and clipboard
 * through one process-wide desktop, so the fixture installs a recording desktop before a test and
 * removes it afterwards. Tests that depend on the machine use a temporary system root or separate
 * namespaces instead. The last group installs the toolkit's desktop and works with real Qt
 * widgets.
 */
#include "framework/objects/prmUtilsDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/objects/prmUtils.h"
#include "platform/os/osMachine.h"
#include "platform/os/tests/osNamespaceChild.h"
#include "platform/rtl/rtlUnicode.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

namespace {

namespace fs = std::filesystem;
using osDesktop::CF_TEXT;
using osDesktop::CF_UNICODETEXT;

// A desktop of the test's own: a fresh in-process clipboard, the layouts,
// density and main window the test gives, and a record of redraw switches.
class TTestDesktop : public osDesktop::TDefaultDesktop {
public:
    std::vector<uint16_t> KeyboardLayouts() const override { return Layouts; }
    // With no layouts there is nothing to index, so 0 is returned; at() would throw on the empty
    // list.
    uint16_t ActiveKeyboardLayout() const override { return Layouts.empty() ? 0 : Layouts.at(Active); }
    void ActivateKeyboardLayout(size_t Index) override { Active = Index; }
    int PixelsPerInch() const override { return Dpi; }
    bool HasMdiMainWindow() const override { return Mdi; }
    void SetMainWindowRedraw(bool Enabled) override { Redraws.push_back(Enabled); }

    std::vector<uint16_t> Layouts;
    size_t Active = 0;
    int Dpi = 96;
    bool Mdi = true;
    // Holds one entry per switch, in order, so a test can tell a nested lock that switched nothing
    // from one that did.
    std::vector<bool> Redraws;
};

class prmUtilsDesktop : public ::testing::Test {
protected:
    // The test and the installed desktop share one object, so changes a test makes to Desktop take
    // effect at once.
    void SetUp() override { osDesktop::SetDesktop(Desktop); }
    // Removes the desktop again; otherwise later tests would run against this one's settings.
    void TearDown() override { osDesktop::SetDesktop(nullptr); }
    std::shared_ptr<TTestDesktop> Desktop = std::make_shared<TTestDesktop>();
};

TEST_F(prmUtilsDesktop, PointsBecomePixelsByTheScreensDensity) {
    // 10 points at 96 per inch are 10 * 96 / 72 = 13.3, so 13 pixels; at 144 they are exactly 20.
    // A single point is 1.33 pixels at 96, which becomes 1.
    EXPECT_EQ(prmUtils::PointsToPixels(10), 13);
    EXPECT_EQ(prmUtils::PixelsPerPoint(), 1);
    Desktop->Dpi = 144;
    EXPECT_EQ(prmUtils::PointsToPixels(10), 20);
    EXPECT_EQ(prmUtils::PixelsPerPoint(), 2);
    // TearDown clears the desktop a second time, which does no harm.
    osDesktop::SetDesktop(nullptr);
    EXPECT_EQ(prmUtils::PixelsPerInch(), 96) << "the no-display default";
}

// The popup goes below the control if it fits there, else above if it fits there, else to the side
// with more room. In the second case 720 + 200 passes 800, so it ends at the control's top, 700.
// When neither side fits it may run off the desktop vertically, as with 1020 or -200.
TEST(prmUtilsDesktopPopup, GoesBelowOrAboveTheControlAndStaysOnTheDesktop) {
    const TRect desktop{0, 0, 1000, 800};
    const struct {
        const char* name;
        TRect control;
        TRect popup;
        // Lines up the right edges instead of the left ones: 600 - 250 puts the left edge at 350.
        // Horizontally the popup is then pushed back inside: 900 + 250 passes 1000, so it moves to
        // 750.
        bool rightAligned;
        TRect expected;
    } cases[] = {
        {"room below", {100, 100, 300, 120}, {0, 0, 250, 200}, false, {100, 120, 350, 320}},
        {"near the bottom, room above", {100, 700, 300, 720}, {0, 0, 250, 200}, false, {100, 500, 350, 700}},
        {"too tall for both, more room below", {100, 300, 300, 320}, {0, 0, 250, 700}, false, {100, 320, 350, 1020}},
        {"too tall for both, more room above", {100, 500, 300, 520}, {0, 0, 250, 700}, false, {100, -200, 350, 500}},
        {"right aligned", {400, 100, 600, 120}, {0, 0, 250, 200}, true, {350, 120, 600, 320}},
        {"pushed in from the right", {900, 100, 980, 120}, {0, 0, 250, 200}, false, {750, 120, 1000, 320}},
        {"pushed in from the left", {10, 100, 60, 120}, {0, 0, 250, 200}, true, {0, 120, 250, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRect placed = prmUtils::GetPopupRect(c.control, c.popup, desktop, c.rightAligned);
        EXPECT_EQ(placed, c.expected) << placed.Left << "," << placed.Top << "," << placed.Right << ","
                                      << placed.Bottom;
    }
}

// Locks are counted. The first one switches redrawing off and the last unlock switches it on;
// those in between change the count alone.
TEST_F(prmUtilsDesktop, TwoPaintLocksAndOneUnlockKeepTheMainWindowLocked) {
    prmUtils::LockMainFormPaint();
    prmUtils::LockMainFormPaint();
    prmUtils::UnLockMainFormPaint();
    EXPECT_EQ(prmUtils::MainFormPaintLocks(), 1);
    EXPECT_EQ(Desktop->Redraws, std::vector<bool>{false});
    prmUtils::UnLockMainFormPaint();
    EXPECT_EQ(prmUtils::MainFormPaintLocks(), 0);
    EXPECT_EQ(Desktop->Redraws, (std::vector<bool>{false, true}));
    prmUtils::UnLockMainFormPaint(); // unpaired: nothing
    EXPECT_EQ(prmUtils::MainFormPaintLocks(), 0);
    EXPECT_EQ(Desktop->Redraws.size(), 2u);

    Desktop->Mdi = false; // a main window without children is never switched
    prmUtils::LockMainFormPaint();
    prmUtils::UnLockMainFormPaint();
    // Still the two switches from before, so neither call reached the window.
    EXPECT_EQ(Desktop->Redraws.size(), 2u);
    EXPECT_EQ(prmUtils::MainFormPaintLocks(), 0);
}

TEST_F(prmUtilsDesktop, ClipboardTextIsUtf16WithANulUnderItsFormat) {
    const std::string arabic = "\u0645\u0631\u062D\u0628\u0627 1";
    prmUtils::SetClipboardText(CF_UNICODETEXT, arabic);
    TBytes expected = rtl::Utf8ToUtf16LEBytes(arabic);
    // The stored data ends in a 16-bit zero. Here seven characters take 14 bytes, and the
    // terminator makes 16.
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(Desktop->ClipboardData(CF_UNICODETEXT), expected);
    EXPECT_EQ(prmUtils::GetClipboardText(CF_UNICODETEXT), arabic);

    // Other formats stay; an absent format reads the ordinary text.
    prmUtils::SetClipboardText(prmUtils::CF_PNG(), "x");
    // Storing under another format did not clear the clipboard.
    EXPECT_EQ(prmUtils::GetClipboardText(CF_UNICODETEXT), arabic);
    EXPECT_EQ(prmUtils::GetClipboardText(prmUtils::CF_IMAGEPNG()), arabic);

    // Empty text changes nothing.
    prmUtils::SetClipboardText(CF_UNICODETEXT, "");
    EXPECT_EQ(prmUtils::GetClipboardText(CF_UNICODETEXT), arabic);
}

// The formats are tried in the order given, not in the order they were stored. In the first case
// CF_PNG is absent, so the data of CF_IMAGEPNG is returned and CF_TEXT is not reached.
TEST_F(prmUtilsDesktop, ClipboardStreamTakesTheFirstFormatHeld) {
    Desktop->SetClipboardData(prmUtils::CF_IMAGEPNG(), TBytes{0x89, 'P', 'N', 'G'});
    Desktop->SetClipboardData(CF_TEXT, TBytes{'t'});
    const struct {
        const char* name;
        std::vector<osDesktop::TClipFormat> formats;
        TBytes expected;
    } cases[] = {
        {"first held", {prmUtils::CF_PNG(), prmUtils::CF_IMAGEPNG(), CF_TEXT}, {0x89, 'P', 'N', 'G'}},
        {"none held: the last, empty", {prmUtils::CF_PNG(), CF_UNICODETEXT}, {}},
        {"no formats: 8-bit text", {}, {'t'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the stream. It exists even when no format is held, and is then empty.
        std::unique_ptr<TMemoryStream> stream = prmUtils::GetClipboardStream(c.formats);
        ASSERT_NE(stream, nullptr);
        // The stream comes back rewound, ready to read from its start.
        EXPECT_EQ(stream->Position(), 0);
        TBytes got(static_cast<size_t>(stream->Size()));
        if (!got.empty()) stream->ReadBuffer(got.data(), static_cast<int64_t>(got.size()));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(prmUtilsDesktop, AStreamGoesUnderItsFormatAndAs8BitText) {
    TBytesStream stream(TBytes{'a', ';', 'b', '\n'});
    // Leaves the position in the middle, to show that the copy takes the whole stream and not just
    // the rest.
    stream.SetPosition(2);
    prmUtils::CopyStreamToClipboard(prmUtils::CF_PNG(), stream);
    EXPECT_EQ(Desktop->ClipboardData(prmUtils::CF_PNG()), (TBytes{'a', ';', 'b', '\n'}));
    EXPECT_EQ(Desktop->ClipboardData(CF_TEXT), (TBytes{'a', ';', 'b', '\n'}));
}

TEST_F(prmUtilsDesktop, KeyboardLayoutSwitchesByPrimaryLanguage) {
    // en-US, ar-SA, ar-EG, then fr-FR beyond the five looked at.
    Desktop->Layouts = {0x0409, 0x0401, 0x0C01, 0x0407, 0x0410, 0x040C};
    // The primary language is the low ten bits of the identifier, so 0x0801 and 0x0401 both give
    // 0x01. The result is the primary language that was active before the switch, here English,
    // 0x09.
    EXPECT_EQ(prmUtils::SetKeyboardLayout(0x0801), 0x09) << "ar-IQ takes the first Arabic layout";
    EXPECT_EQ(Desktop->Active, 1u);
    EXPECT_EQ(prmUtils::SetKeyboardLayout(0x0409), 0x01);
    EXPECT_EQ(Desktop->Active, 0u);
    // The wanted layout is sixth in the list. It is not found, so the result is 0 and the active
    // layout stays as it was.
    EXPECT_EQ(prmUtils::SetKeyboardLayout(0x040C), 0) << "only five layouts are looked at";
    EXPECT_EQ(Desktop->Active, 0u);
    EXPECT_FALSE(prmUtils::IsKeyState(0x11));
    EXPECT_EQ(prmUtils::GetCharFromVirtualKey(0x41), "");
}

// An empty name means this machine, and case does not matter. The match is on the exact name:
// another loopback address or a trailing dot makes the host count as remote.
TEST(prmUtilsDesktopSession, LocalHostNames) {
    const struct {
        const char* host;
        bool local;
    } cases[] = {{"", true},           {"localhost", true}, {"LOCALHOST", true},  {"127.0.0.1", true},
                 {"127.0.0.2", false}, {"pc1", false},      {"localhost.", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(prmUtils::IsLocalHost(c.host), c.local);
    }
}

TEST(prmUtilsDesktopSession, RemoteSessionNameIsComputerAtUserAndTheSessionWhenRemote) {
    kvtest::TempDir temp;
    const std::string passwd = temp.File("passwd");
    std::ofstream(passwd) << "clerk1:x:0:0:Clerk:/:/bin/sh\n";
    // Separate host name and mount namespaces let the test take on a computer name and a user list
    // without changing the machine's own. The function returns a description of what failed, or an
    // empty string.
    OSTEST_IN_NAMESPACES(CLONE_NEWUTS | CLONE_NEWNS, [&] {
        if (std::string failure = ostest::BecomeHostAndUser("PC1", passwd); !failure.empty()) return failure;
        // The tests may themselves be run over SSH, so its variables are cleared before the local
        // case.
        for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"})
            ::unsetenv(name);
        ::setenv("DISPLAY", ":0", 1);
        ::setenv("XDG_SESSION_ID", "7", 1);
        std::string failures;
        // The session number is already set here but must not appear, because the session is
        // local.
        if (prmUtils::RemoteSessionName() != "PC1@clerk1") failures += "local: " + prmUtils::RemoteSessionName() + "\n";
        ::setenv("SSH_CONNECTION", "10.0.0.5 52000 10.0.0.1 22", 1);
        // The session number follows the user name without a separator: "clerk1" and "7" give
        // "clerk17".
        if (prmUtils::RemoteSessionName() != "PC1@clerk17")
            failures += "remote: " + prmUtils::RemoteSessionName() + "\n";
        return failures;
    });
}

TEST(prmUtilsDesktopSession, ComPortsAreSortedDevicePaths) {
    kvtest::TempDir temp;
    // Builds the device tree out of alphabetical order, so that the sorted result does not come
    // from the order of creation.
    for (const char* name : {"ttyUSB1", "ttyS0", "ttyACM0"})
        fs::create_directories(temp.Path() / "class" / "tty" / name / "device");
    const std::string before = osMachine::SetSysRoot(temp.Path().string());
    std::unique_ptr<TStringList> sorted = prmUtils::EnumComPorts();
    TStringList appended;
    appended.Add("first");
    prmUtils::EnumComPorts(appended);
    // Puts the old root back before the first assertion, since a failing ASSERT leaves the test at
    // once and would keep the temporary root for later tests.
    osMachine::SetSysRoot(before);
    ASSERT_NE(sorted, nullptr);
    EXPECT_TRUE(sorted->Sorted());
    EXPECT_EQ(sorted->Text(), "/dev/ttyACM0\n/dev/ttyS0\n/dev/ttyUSB1\n");
    // The overload that takes a list keeps what is in it and adds the ports after it, themselves
    // in order.
    EXPECT_EQ(appended.Text(), "first\n/dev/ttyACM0\n/dev/ttyS0\n/dev/ttyUSB1\n");
}

TEST(prmUtilsDesktopSession, NewGuidsInTheirThreeForms) {
    const std::string guid = prmUtils::prmCreateGUID();
    // 32 digits and 4 hyphens make 36 characters, and the two braces 38. The text form has the
    // digits alone, in lower case.
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid.front(), '{');
    EXPECT_EQ(guid.back(), '}');
    EXPECT_EQ(prmUtils::prmCreateUUID().size(), 36u);
    const std::string digits = prmUtils::prmCreateUUIDText();
    EXPECT_EQ(digits.size(), 32u);
    EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(prmUtils::prmCreateUUIDText(), digits);
}

} // namespace

// --- over the toolkit's desktop

#include "framework/objects/prmUtilsFiles.h"
#include "platform/toolkit/tkDesktop.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkForms.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QTimer>

namespace {

// The application and the Qt desktop (the other tests put their own desktops in and take them out).
TApplication& QtDesktop() {
    TApplication& application = tkForms::EnsureApplication();
    // Called by each Qt test for itself, because the fixture above leaves no desktop installed
    // when it is done.
    tkDesktop::Install();
    return application;
}

TEST(prmUtilsDesktopQt, PaintLockStopsAndRestoresTheMainFormsUpdates) {
    TApplication& application = QtDesktop();
    TCustomForm* main = application.CreateForm(std::make_unique<TCustomForm>());
    // The paint lock acts on a main window of the MDI kind, so with another style updates would
    // stay enabled.
    main->SetFormStyle(fsMDIForm);
    prmUtils::LockMainFormPaint();
    prmUtils::LockMainFormPaint();
    EXPECT_FALSE(main->Widget()->updatesEnabled());
    prmUtils::UnLockMainFormPaint();
    // One of the two locks is still held, so updates must remain off.
    EXPECT_FALSE(main->Widget()->updatesEnabled());
    prmUtils::UnLockMainFormPaint();
    EXPECT_TRUE(main->Widget()->updatesEnabled());
    EXPECT_EQ(prmUtils::MainFormPaintLocks(), 0);
    // The application owns the form and destroys it here; main must not be used afterwards.
    application.FreeForm(main);
}

TEST(prmUtilsDesktopQt, PopupNextToAControlInScreenCoordinates) {
    QtDesktop();
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    TPanel parent;
    parent.SetBounds(100, 50, 400, 300);
    TPanel control;
    control.SetParent(&parent);
    control.SetBounds(20, 30, 150, 22);
    const QPoint origin = parent.Widget()->mapToGlobal(QPoint(0, 0));
    // The control's own bounds, in its parent's coordinates: 20 + 150 and 30 + 22. That is why the
    // expected values start from the parent's origin on the screen.
    const TRect area{20, 30, 170, 52};
    // Left to right: below the area, left edges together, 1 more on the left, 3 more on the right.
    TRect popup = prmUtils::GetPopupRectControl(&control, area, {0, 0, 200, 100});
    // The popup grows from 200 to 204 wide, and its top edge overlaps the last row of the area by
    // one pixel.
    EXPECT_EQ(popup, (TRect{origin.x() + 20 - 1, origin.y() + 52 - 1, origin.x() + 20 + 200 + 3, origin.y() + 52 + 100}));
    // Right to left: right edges together, 3 more on the left.
    control.SetBiDiMode(bdRightToLeft);
    popup = prmUtils::GetPopupRectControl(&control, area, {0, 0, 200, 100});
    // The margins change sides with the reading direction: 3 on the left, 1 on the right.
    EXPECT_EQ(popup, (TRect{origin.x() + 170 - 200 - 3, origin.y() + 52 - 1, origin.x() + 170 + 1, origin.y() + 52 + 100}));
    EXPECT_LE(popup.Right, screen.width() + 1);
}

TEST(prmUtilsDesktopQt, SelectFolderGivesNothingOnCancel) {
    QtDesktop();
    // Queued before the call because SelectFolder does not return while its dialog is open. The
    // timer fires inside the dialog's event loop and rejects it; without it the test would wait
    // for a user.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    });
    EXPECT_EQ(prmUtils::SelectFolder("Backups"), "");
}

} // namespace
