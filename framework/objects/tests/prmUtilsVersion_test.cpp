#include "framework/objects/prmUtils.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>

using namespace prmUtils;

namespace {

// The framework library as built.
std::string LibraryFile() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&prmUtils::GetFileVersion), &info) == 0) return {};
    return info.dli_fname;
}

// The version note as `readelf -n` shows it, as "a.b.c.d".
std::string ReadelfVersion(const std::string& file) {
    const std::string notes = kvtest::RunTool({"readelf", "-n", file});
    const size_t owner = notes.find("\n  Velqor ");
    const std::string label = "description data: ";
    const size_t data = owner == std::string::npos ? owner : notes.find(label, owner);
    if (data == std::string::npos) return {};
    std::istringstream bytes(notes.substr(data + label.size()));
    unsigned b[16];
    for (unsigned& value : b)
        if (!(bytes >> std::hex >> value)) return {};
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += (i ? "." : "") + std::to_string(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 | b[4 * i + 3] << 24);
    return text;
}

} // namespace

TEST(prmUtilsVersion, VersionValueOfABuiltLibraryEqualsItsNote) {
    if (!kvtest::HaveTool("readelf")) GTEST_SKIP() << "readelf missing";
    const std::string library = LibraryFile();
    const std::string note = ReadelfVersion(library);
    ASSERT_FALSE(note.empty()) << kvtest::RunTool({"readelf", "-n", library});
    EXPECT_EQ(GetVersionValue(pvlFileVersion, library), note);
    EXPECT_EQ(GetFileVersion(library), note);
    // The running program is built with the same version.
    EXPECT_EQ(GetVersionValue(pvlFileVersion, ""), note);
}

TEST(prmUtilsVersion, OnlyTheFileVersionHasAValue) {
    const std::string library = LibraryFile();
    for (TprmVersionLabel label : {pvlCompanyName, pvlFileDescription, pvlInternalName, pvlLegalCopyright,
                                   pvlLegalTradeMarks, pvlOriginalFilename, pvlProductName, pvlProductVersion,
                                   pvlComments, pvlAuthor}) {
        SCOPED_TRACE(static_cast<int>(label));
        EXPECT_EQ(GetVersionValue(label, library), "");
        EXPECT_EQ(GetVersionValue(label, ""), "");
    }
    EXPECT_NE(GetVersionValue(pvlFileVersion, library), "");
}

TEST(prmUtilsVersion, FixedRecordHoldsTheFourParts) {
    TVSFixedFileInfo info;
    ASSERT_TRUE(GetVersionInfo(LibraryFile(), info));
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.dwStrucVersion, 0x00010000u);
    EXPECT_EQ(info.dwProductVersionMS, info.dwFileVersionMS);
    EXPECT_EQ(info.dwProductVersionLS, info.dwFileVersionLS);
    EXPECT_EQ(FormatVersionInfo(info), GetFileVersion(LibraryFile()));
}

TEST(prmUtilsVersion, FormatTakesTheSixteenBitHalves) {
    struct Case {
        Cardinal ms, ls;
        const char* text;
    };
    const Case cases[] = {
        {0x00030002, 0x00010000, "3.2.1.0"},
        {0xFFFFFFFF, 0xFFFFFFFF, "65535.65535.65535.65535"},
        {0, 0, "0.0.0.0"},
        {0x000A0000, 0x0000007B, "10.0.0.123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TVSFixedFileInfo info;
        info.dwFileVersionMS = c.ms;
        info.dwFileVersionLS = c.ls;
        EXPECT_EQ(FormatVersionInfo(info), c.text);
    }
}

TEST(prmUtilsVersion, FilesWithoutAVersion) {
    kvtest::TempDir temp;
    std::ofstream(temp.File("plain.so")) << "no module";
    TVSFixedFileInfo info;
    info.dwFileVersionMS = 7;
    EXPECT_FALSE(GetVersionInfo(temp.File("plain.so"), info));
    EXPECT_FALSE(GetVersionInfo(temp.File("missing.so"), info));
    EXPECT_EQ(GetFileVersion(temp.File("plain.so")), "");
    EXPECT_EQ(GetVersionValue(pvlFileVersion, temp.File("missing.so")), "");
}
