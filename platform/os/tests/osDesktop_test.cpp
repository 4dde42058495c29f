/*
 * Checks the clipboard format registry, the built-in desktop's answers and the swapping of the
 * desktop that Desktop() returns. The clipboard test works on a TDefaultDesktop of its own, so its
 * data stays out of the shared one. The last test does change the shared desktop and has to put
 * the default back, since the test of default values relies on it within one process.
 */
#include "platform/os/osDesktop.h"

#include <gtest/gtest.h>

#include "platform/rtl/rtlUnicode.h"

namespace {

using namespace osDesktop;

TEST(osDesktop, RegisteredFormatsKeepTheirNumberWhateverTheCase) {
    const TClipFormat png = RegisterClipboardFormat("PNG");
    EXPECT_GE(png, 0xC000);
    EXPECT_EQ(RegisterClipboardFormat("png"), png);
    const TClipFormat mime = RegisterClipboardFormat("image/png");
    EXPECT_NE(mime, png);
    EXPECT_EQ(ClipboardFormatName(png), "PNG");
    EXPECT_EQ(ClipboardFormatName(mime), "image/png");
    EXPECT_EQ(ClipboardFormatName(CF_TEXT), "");
    // Zero answers an empty name, so callers can tell it from a registered format.
    EXPECT_EQ(RegisterClipboardFormat(""), 0);
    EXPECT_EQ(ClipboardFormatName(CF_PICTURE()), "Picture");
}

TEST(osDesktop, TheDefaultIsA96DpiDesktopWithoutKeysLayoutsOrMainWindow) {
    IDesktop& desktop = Desktop();
    EXPECT_EQ(desktop.PixelsPerInch(), 96);
    EXPECT_FALSE(desktop.IsKeyDown(0x10));
    EXPECT_EQ(desktop.CharFromVirtualKey(0x41), "");
    EXPECT_TRUE(desktop.KeyboardLayouts().empty());
    EXPECT_EQ(desktop.ActiveKeyboardLayout(), 0);
    EXPECT_FALSE(desktop.HasMdiMainWindow());
}

TEST(osDesktop, TheDefaultClipboardKeepsEachFormatInTheProcess) {
    TDefaultDesktop desktop;
    const TClipFormat mine = RegisterClipboardFormat("kv/test");
    EXPECT_FALSE(desktop.HasClipboardFormat(mine));
    EXPECT_TRUE(desktop.ClipboardData(mine).empty());
    EXPECT_EQ(desktop.ClipboardText(), "");

    // The bytes after the first zero must not show up in the text: "a", "b", 0, "x" reads back as
    // "ab".
    desktop.SetClipboardData(CF_TEXT, TBytes{'a', 'b', 0, 'x'});
    desktop.SetClipboardData(mine, TBytes{1, 2, 3});
    EXPECT_EQ(desktop.ClipboardData(mine), (TBytes{1, 2, 3}));
    EXPECT_EQ(desktop.ClipboardText(), "ab");

    // Unicode text comes first; a later put replaces the format's data alone.
    TBytes unicode = rtl::Utf8ToUtf16LEBytes("\u0645\u0631\u062D\u0628\u0627");
    // Appends a two-byte UTF-16 terminator and then a "z", which the text read back must leave
    // out.
    unicode.insert(unicode.end(), {0, 0, 'z', 0});
    desktop.SetClipboardData(CF_UNICODETEXT, unicode);
    EXPECT_EQ(desktop.ClipboardText(), "\u0645\u0631\u062D\u0628\u0627");
    desktop.SetClipboardData(mine, TBytes{9});
    EXPECT_EQ(desktop.ClipboardData(mine), TBytes{9});
    EXPECT_TRUE(desktop.HasClipboardFormat(CF_TEXT));

    desktop.EmptyClipboard();
    EXPECT_FALSE(desktop.HasClipboardFormat(mine));
    EXPECT_FALSE(desktop.HasClipboardFormat(CF_TEXT));
    EXPECT_EQ(desktop.ClipboardText(), "");
}

// Overrides the resolution alone, so 144 instead of 96 shows which desktop answered.
class TCountingDesktop : public TDefaultDesktop {
public:
    int PixelsPerInch() const override { return 144; }
};

TEST(osDesktop, AnInstalledDesktopAnswersUntilItIsTakenAway) {
    auto installed = std::make_shared<TCountingDesktop>();
    // SetDesktop returns the desktop installed before; null here means none was, although
    // Desktop() still answers with the default.
    EXPECT_EQ(SetDesktop(installed), nullptr);
    EXPECT_EQ(&Desktop(), installed.get());
    EXPECT_EQ(Desktop().PixelsPerInch(), 144);
    // Installing null hands back the earlier desktop and brings the default into use again.
    EXPECT_EQ(SetDesktop(nullptr), installed);
    EXPECT_EQ(Desktop().PixelsPerInch(), 96);
}

} // namespace
