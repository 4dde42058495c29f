/*
 * Writes small icon files into a temporary folder, loads them as application resources and checks
 * look-up, drawing and failure. Loading fills a 16 and a 24 pixel list side by side, so one index
 * serves both, and names lead to that index through aliases and a fallback. Solid colours let a
 * single pixel tell which file an image came from. The last test goes through the shared resources
 * of prmEngines, which the fixture finalizes after each test.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/prmUtils.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include <filesystem>
#include <fstream>

namespace {

// Icon files store numbers with the low byte first, whatever the machine's own order: 40 goes out
// as 28 00 in hex.
void Put16(std::string& Out, uint16_t V) { Out.append({char(V & 0xFF), char(V >> 8)}); }
void Put32(std::string& Out, uint32_t V) { Put16(Out, uint16_t(V & 0xFFFF)), Put16(Out, uint16_t(V >> 16)); }

// An .ico file holding one 32-bit icon of each size, filled with Colour.
void WriteIco(const std::string& File, std::initializer_list<int> Sizes, QColor Colour) {
    // Kept apart because the directory entries must precede the images, yet need each image's size
    // and offset.
    std::string header, images;
    Put16(header, 0), Put16(header, 1), Put16(header, uint16_t(Sizes.size()));
    // The images start after the 6-byte header and one 16-byte entry per size: with two sizes at 6
    // + 32 = 38.
    uint32_t offset = 6 + 16 * uint32_t(Sizes.size());
    for (int size : Sizes) {
        std::string image;
        // The bitmap header gives twice the height because the colour rows and the mask rows count
        // together: 32 for a 16 pixel icon.
        Put32(image, 40), Put32(image, uint32_t(size)), Put32(image, uint32_t(size * 2));
        Put16(image, 1), Put16(image, 32);
        for (int i = 0; i < 6; ++i) Put32(image, 0);
        // Pixels go out as blue, green, red and an opaque alpha. The format stores rows bottom up,
        // which makes no difference with a single colour.
        for (int p = 0; p < size * size; ++p)
            image.append({char(Colour.blue()), char(Colour.green()), char(Colour.red()), char(0xFF)});
        // The mask has one bit per pixel, with rows padded to 4 bytes: 16 pixels give 1 * 4 * 16 =
        // 64 bytes, 24 pixels give 96.
        image.append(size_t(((size + 31) / 32) * 4 * size), '\0');  // the AND mask
        header.append({char(size), char(size), 0, 0});
        Put16(header, 1), Put16(header, 32), Put32(header, uint32_t(image.size())), Put32(header, offset);
        // A 16 pixel image takes 40 + 1024 + 64 = 1128 bytes, so the one after it starts at 38 +
        // 1128 = 1166.
        offset += uint32_t(image.size());
        images += image;
    }
    // An ofstream does not create folders, and names such as a/Save.ico need theirs first.
    std::filesystem::create_directories(std::filesystem::path(File).parent_path());
    std::ofstream(File, std::ios::binary) << header << images;
}

class PrmEnginesIcons : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override { prmEngines::Finalize(); }
    // Ends in a slash so that file names can be appended directly.
    std::string Folder() const { return FDir.Path().string() + "/"; }
    kvtest::TempDir FDir;
};

} // namespace

TEST_F(PrmEnginesIcons, LoadsIcoFilesFromSubFoldersFirstNameWins) {
    WriteIco(Folder() + "a/Save.ico", {16, 24}, Qt::red);
    WriteIco(Folder() + "b/save.ico", {16, 24}, Qt::blue);
    WriteIco(Folder() + "open.ico", {16, 24}, Qt::green);
    WriteIco(Folder() + "notes.txt", {16}, Qt::black);  // not an .ico
    TStringList listed;
    prmUtils::EnumFilesTree(Folder(), "*.ico", &listed, true);
    ASSERT_EQ(listed.Count(), 3);
    const bool redFirst = listed[0].find("/a/") != std::string::npos || listed[1].find("/a/") != std::string::npos;

    TprmAppResources resources;
    resources.LoadResource(FDir.Path().string());
    // The path was passed without its final slash; loading adds it.
    EXPECT_EQ(resources.Path(), Folder());
    // Three icon files give two icons, since Save and save count as the same name.
    EXPECT_EQ(resources.IconCount(), 2);
    EXPECT_EQ(resources.Icons16()->Count(), 2);
    EXPECT_EQ(resources.Icons24()->Count(), 2);
    const Integer save = resources.GetIconIndex("SAVE");
    ASSERT_GE(save, 0);
    EXPECT_EQ(resources.Icons24()->GetImage(save).pixelColor(3, 3), QColor(redFirst ? Qt::red : Qt::blue));
    EXPECT_EQ(resources.GetIconIndex("missing"), -1);
    EXPECT_EQ(resources.GetIconIndex(""), -1);
}

TEST_F(PrmEnginesIcons, AliasesAndTheFallbackName) {
    WriteIco(Folder() + "save.ico", {16, 24}, Qt::red);
    WriteIco(Folder() + "open.ico", {16, 24}, Qt::green);
    // Each line maps an alias to an icon name. The second one leads to a name that has no icon, to
    // test an alias that fails.
    std::ofstream(Folder() + "icons.conf") << "disk=save\nfolder=nothing\n";
    TprmAppResources resources;
    resources.LoadResource(Folder());
    const Integer save = resources.GetIconIndex("save");
    const Integer open = resources.GetIconIndex("open");
    struct Case {
        const char* Name;
        const char* Fallback;
        Integer Expected;
    } cases[] = {{"disk", "", save},         {"Disk", "", save},      {"", "open", open},
                 {"unknown", "open", open},  {"folder", "", -1},      {"folder", "open", open},
                 {"unknown", "", -1},        {"save", "open", save},  {"", "", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + "|" + c.Fallback);
        // The fallback counts only when the name, after its alias, finds nothing: folder becomes
        // nothing, which is missing, so open is used. With save the fallback is ignored.
        EXPECT_EQ(resources.FindIconIndex(c.Name, c.Fallback), c.Expected);
    }
}

TEST_F(PrmEnginesIcons, AFileWithoutA24PixelIconStopsTheNextOne) {
    WriteIco(Folder() + "x/first.ico", {16}, Qt::red);
    WriteIco(Folder() + "y/second.ico", {16, 24}, Qt::green);
    TprmAppResources resources;
    try {
        resources.LoadResource(Folder());
        FAIL() << "the load went on";
    } catch (const EprmException& E) {
        // The first file added a 16 pixel image but no 24 pixel one. The counts 0 and 1 would give
        // later icons different indexes in the two lists, so the next file is refused.
        EXPECT_STREQ(E.what(), "Icons24 Images is not empty0<>1");
    }
}

TEST_F(PrmEnginesIcons, MissingFolderLoadsNothing) {
    TprmAppResources resources;
    resources.LoadResource(Folder() + "none");
    EXPECT_EQ(resources.IconCount(), 0);
}

TEST_F(PrmEnginesIcons, TheScreenListFollowsTheUserScale) {
    TprmAppResources resources;
    prmEngines::Core()->SetScale(125);
    EXPECT_EQ(resources.Icons(), resources.Icons24());
    prmEngines::Core()->SetScale(100);
    // On a denser screen the larger list may be right even at 100 percent, so the check is limited
    // to ordinary screens.
    if (tkGraphics::ScreenPixelsPerInch() <= 110) {
        EXPECT_EQ(resources.Icons(), resources.Icons16());
    }
    prmEngines::Core()->SetScale(0);
}

TEST_F(PrmEnginesIcons, CopiesAndDrawingByName) {
    WriteIco(Folder() + "save.ico", {16, 24}, Qt::red);
    TprmAppResources resources;
    resources.LoadResource(Folder());
    TprmAppIcons* icons = resources.Icons24();
    EXPECT_EQ(icons->Name(), "Icons24");
    EXPECT_EQ(icons->Parent(), &resources);

    const auto png = icons->GetPNG("save");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), 24);
    EXPECT_EQ(png->Height(), 24);
    EXPECT_TRUE(png->Image().hasAlphaChannel());
    // The last pixel of a 24 by 24 image, which shows that the icon fills it.
    EXPECT_EQ(png->Image().pixelColor(23, 23), QColor(Qt::red));
    EXPECT_EQ(icons->GetPNG("unknown"), nullptr);
    EXPECT_EQ(icons->GetPNG(-1), nullptr);
    EXPECT_EQ(icons->GetICO(-1), nullptr);
    const auto ico = icons->GetICO(0);
    ASSERT_NE(ico, nullptr);
    EXPECT_EQ(ico->pixmap(24, 24).toImage().pixelColor(5, 5), QColor(Qt::red));
    const auto bitmap = resources.Icons16()->Bitmaps("Save");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 16);
    EXPECT_EQ(bitmap->Image().pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(resources.Icons16()->Bitmaps("unknown"), nullptr);

    QImage canvasImage(40, 30, QImage::Format_RGB32);
    canvasImage.fill(Qt::white);
    {
        // The canvas lives in its own block so that drawing has ended before the image's pixels
        // are read.
        TCanvas canvas(&canvasImage);
        icons->Draw(canvas, 0, 0, "save", true);
        icons->Draw(canvas, 0, 0, "unknown", true);  // nothing
        // The small icon covers x 24 to 39 and y 0 to 15, so (30, 5) lies inside it and (30, 25)
        // below it.
        resources.Icons16()->Draw(canvas, 24, 0, "save", false);
    }
    EXPECT_EQ(canvasImage.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(canvasImage.pixelColor(30, 25), QColor(Qt::white));
    // Drawn as disabled, the red icon must come out grey, with equal channels, and still differ
    // from the white background.
    const QColor greyed = canvasImage.pixelColor(30, 5);
    EXPECT_EQ(greyed.red(), greyed.green());
    EXPECT_EQ(greyed.green(), greyed.blue());
    EXPECT_NE(greyed, QColor(Qt::white));
}

TEST_F(PrmEnginesIcons, ASeedLooksItsIconUpOnce) {
    WriteIco(Folder() + "save.ico", {16, 24}, Qt::red);
    WriteIco(Folder() + "submenu.ico", {16, 24}, Qt::green);
    prmEngines::AppRes()->LoadResource(Folder());
    const Integer save = prmEngines::AppRes()->GetIconIndex("save");
    const Integer submenu = prmEngines::AppRes()->GetIconIndex("submenu");
    ASSERT_GE(save, 0);

    TProcSeed seed("Save", TExecuteProc());
    EXPECT_EQ(seed.GetIconIndex(), save);
    // An alias wins over an icon of the same name, so a fresh look-up now gives another index than
    // the one the seed holds.
    prmEngines::AppRes()->Aliases()->Add("save=submenu");
    EXPECT_EQ(prmEngines::AppRes()->FindIconIndex("save", ""), submenu);
    EXPECT_EQ(seed.GetIconIndex(), save);  // kept from the first look-up

    TSubMenuSeed menu("Reports");  // no icon of its name: the fallback "SubMenu"
    EXPECT_EQ(menu.GetIconIndex(), submenu);
    TProcSeed none("Nothing", TExecuteProc());
    EXPECT_EQ(none.GetIconIndex(), -1);
}
