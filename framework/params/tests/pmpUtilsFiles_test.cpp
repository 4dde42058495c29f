/*
 * Exercises the file, log, compression and ZIP helpers of pmpUtils on real files in temporary
 * folders, comparing raw bytes wherever the encoding matters. Byte arrays pass through small
 * converters into std::string, so that contents with embedded zero bytes compare in full. The log
 * tests point XDG_DATA_HOME at the temporary folder and poll for the result. Compression is
 * checked as a round trip and, in both directions, against gzip and python3. AppIsDaemon and
 * AppLogFileName are process-wide, so the test that changes them has to set them back.
 */
#include "framework/params/pmpUtils.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Builds the expected log bytes. ASCII takes two bytes per character here, so ";n=5\r\n\r\n" with
// its 8 characters becomes 16 bytes.
std::string Utf16Bytes(std::string_view Text) {
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(Text);
    return std::string(bytes.begin(), bytes.end());
}

// A missing file reads as an empty string because FileBytes answers no bytes for it. WaitForFile
// depends on that while the log file does not exist yet.
std::string ReadAll(const std::string& FileName) {
    const TBytes bytes = pmpUtils::FileBytes(FileName);
    return std::string(bytes.begin(), bytes.end());
}

// Runs a fixed command line of this test (paths from its own temp folder) and
// answers its exit status.
int RunCommand(const std::string& Command) {
    // The command goes through the shell, so pipes and redirections work. A pipeline reports the
    // status of its last command, which makes cmp decide in the tests below. Compare the answer
    // with 0 only, since other values are encoded by the platform.
    return std::system(Command.c_str());
}

bool HavePython() {
    // The static runs the probe once per process. Both modules are imported because a Python build
    // can lack zlib, and a missing python3 gives a non-zero status as well.
    static const bool have = RunCommand("python3 -c 'import zlib, zipfile' > /dev/null 2>&1") == 0;
    return have;
}

TEST(pmpUtilsFiles, ExtractFilePureNameCutsAtTheLastInnerDot) {
    struct Case {
        const char* Path;
        const char* Name;
    };
    // Both kinds of slash end the folder part, and a dot inside a folder name does not count. A
    // dot at the very end is kept with the name, while a leading dot is cut like any other and
    // leaves an empty name.
    const Case cases[] = {{"C:\\a\\report.final.pdf", "report.final"},
                          {"/srv/a/report.pdf", "report"},
                          {"name", "name"},
                          {"name.", "name."},
                          {".bashrc", ""},
                          {"dir.x/file", "file"},
                          {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(pmpUtils::ExtractFilePureName(c.Path), c.Name);
    }
    // The log tests spell out this same application name in their expected folders and file names,
    // so they change together with it.
    EXPECT_EQ(pmpUtils::APPName(), "basekit_tests");
    EXPECT_EQ(pmpUtils::VQCompanyName(), "Velqor");
    EXPECT_EQ(pmpUtils::VQPublicPath(), "/var/lib/Velqor/");
}

TEST(pmpUtilsFiles, AppendToFileWritesUtf16LineByLine) {
    kvtest::TempDir dir;
    // Neither "new" nor "folder" exists, so the first append has to create both levels before it
    // can open the file.
    const std::string file = dir.File("new/folder/log.txt");
    pmpUtils::AppendToFile("ab", file);
    pmpUtils::AppendToFile("\xC3\xA4\U0001F600", file);
    // The length is given because the literal holds zero bytes and would otherwise end after "a".
    // The first line takes 8 bytes. The second takes 2 for U+00E4, 4 for the surrogate pair D83D
    // DE00 in little-endian order and 4 for CR LF, 18 in all.
    EXPECT_EQ(ReadAll(file), std::string("a\0b\0\r\0\n\0\xE4\0\x3D\xD8\x00\xDE\r\0\n\0", 18));
}

TEST(pmpUtilsFiles, AppendToFileFailuresGiveTheSystemsReason) {
    kvtest::TempDir dir;
    const std::string folder = dir.File("a folder");
    std::filesystem::create_directories(folder);
    // Opening a folder for writing fails in the system call, and the text after the colon is the
    // system's own wording.
    EXPECT_EQ(kvtest::MessageOf<EFOpenError>([&] { pmpUtils::AppendToFile("x", folder); }),
              "Cannot open file \"" + folder + "\": Is a directory");
    const std::string plain = dir.File("plain");
    pmpUtils::AppendToFile("x", plain);
    // A plain file cannot have children, so creating the parent folder fails before any file is
    // opened. The rfind from position 0 is a prefix test, which leaves the system's reason after
    // the colon open.
    const std::string under = plain + "/sub";
    EXPECT_EQ(kvtest::MessageOf<EInOutError>([&] {
                  pmpUtils::AppendToFile("x", under + "/log.txt");
              }).rfind("Cannot create folder \"" + under + "\": ", 0),
              0u);
}

TEST(pmpUtilsFiles, LogFolderAndNames) {
    kvtest::TempDir dir;
    const kvtest::ScopedEnvironment data("XDG_DATA_HOME", dir.Path().string());
    EXPECT_EQ(pmpUtils::AppLogFolder(), dir.Path().string() + "/Velqor/Logs/basekit_tests/");
    // The daemon folder is fixed and ignores XDG_DATA_HOME, which is still set here. The checks
    // are EXPECT and not ASSERT, so a failed comparison does not skip the line that sets the flag
    // back; left on, it would send later log entries to the system folder.
    pmpUtils::AppIsDaemon = true;
    EXPECT_EQ(pmpUtils::AppLogFolder(), "/var/lib/Velqor/Logs/basekit_tests/");
    pmpUtils::AppIsDaemon = false;

    const TDateTime day = rtl::EncodeDate(2024, 3, 5);
    // The day is written as yymmdd in brackets, so 2024-03-05 gives 240305. An empty name stands
    // for the application's name.
    EXPECT_EQ(pmpUtils::AppLogName("", day), "basekit_tests[240305].log");
    EXPECT_EQ(pmpUtils::AppLogName("stock", day), "stock[240305].log");
    // The global name only replaces the default: an explicit "stock" still wins. It must be
    // cleared again, because the next test asks for the default log name.
    pmpUtils::AppLogFileName = "fixed";
    EXPECT_EQ(pmpUtils::AppLogName("", day), "fixed[240305].log");
    EXPECT_EQ(pmpUtils::AppLogName("stock", day), "stock[240305].log");
    pmpUtils::AppLogFileName.clear();
}

// Waits until the file holds Size bytes (the writes are queued).
std::string WaitForFile(const std::string& FileName, size_t Size) {
    // The steady clock keeps the ten-second limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string content;
    // On a timeout the content read so far is returned without an error, so a caller has to check
    // what it got. The file is read before the clock is looked at, hence at least once.
    while ((content = ReadAll(FileName)).size() < Size && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return content;
}

TEST(pmpUtilsFiles, LogAppMsgWritesTheDaysFile) {
    kvtest::TempDir dir;
    const kvtest::ScopedEnvironment data("XDG_DATA_HOME", dir.Path().string());
    const TDateTime before = rtl::Now();
    pmpUtils::LogAppMsg("first entry");
    pmpUtils::LogAppMsg("n=%d", {5});
    const TDateTime after = rtl::Now();
    // The file name carries the day, so entries on both sides of midnight would land in two files
    // and the rest of the test could not hold.
    ASSERT_EQ(rtl::DateOf(before), rtl::DateOf(after)) << "the test ran across midnight";

    const std::string file = dir.File("Velqor/Logs/basekit_tests/") + pmpUtils::AppLogName("", before);
    const std::string expectedEnd = Utf16Bytes(";first entry\r\n\r\n");
    // Six digits of time take 12 bytes and ";first entry" with two CR LF takes 16 characters or 32
    // bytes, so the second entry starts at byte 44. With its 12 + 16 bytes the wait is for 72.
    const size_t first = 2 * 6 + expectedEnd.size();
    const std::string content = WaitForFile(file, first + 2 * 6 + Utf16Bytes(";n=5\r\n\r\n").size());
    // This has to be an ASSERT: the code below reads 12 bytes straight from the buffer and cuts at
    // fixed offsets.
    ASSERT_GE(content.size(), first);
    // Each entry: the time as hhnnss, ";", the message, CR LF, and the CR LF
    // of the line itself; UTF-16LE without a byte-order mark.
    const std::string stamp = rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(content.data()), 12);
    // The second may turn over between the two clock readings, so the stamp may match either of
    // them.
    EXPECT_TRUE(stamp == rtl::FormatDateTime("hhnnss", before) || stamp == rtl::FormatDateTime("hhnnss", after))
        << stamp;
    EXPECT_EQ(content.substr(12, expectedEnd.size()), expectedEnd);
    // Comparing through to the end of the file, past the second stamp, shows that the entries kept
    // their order and that nothing follows them.
    EXPECT_EQ(content.substr(first + 12), Utf16Bytes(";n=5\r\n\r\n"));

    // A second plain string names the log, so the entry goes to a file of its own beside the
    // default one.
    pmpUtils::LogAppMsg("own file", "stock");
    const std::string stock = dir.File("Velqor/Logs/basekit_tests/") + pmpUtils::AppLogName("stock", before);
    EXPECT_EQ(WaitForFile(stock, 12 + Utf16Bytes(";own file\r\n\r\n").size()).substr(12),
              Utf16Bytes(";own file\r\n\r\n"));
}

TEST(pmpUtilsFiles, WholeFileWritesAndReads) {
    kvtest::TempDir dir;
    const std::string file = dir.File("t.txt");
    pmpUtils::TextToFileUtf16("abc", file);
    // Unlike AppendToFile, the whole-file writer adds no line end: three characters give exactly
    // six bytes. The flag of FileText then chooses between UTF-16LE (false) and UTF-8 (true).
    EXPECT_EQ(ReadAll(file), std::string("a\0b\0c\0", 6));
    EXPECT_EQ(pmpUtils::FileText(file, false), "abc");

    pmpUtils::TextToFile(std::string_view("\xEF\xBB\xBFhi\xC3\xA9"), file);
    EXPECT_EQ(pmpUtils::FileText(file, true), "\xEF\xBB\xBFhi\xC3\xA9") << "a byte-order mark stays a character";
    // The byte FF cannot occur in UTF-8. Reading does not fail on it but puts U+FFFD in its place,
    // which is EF BF BD in the result.
    pmpUtils::TextToFile(TBytes{0x68, 0xFF}, file);
    EXPECT_EQ(pmpUtils::FileText(file, true), "h\xEF\xBF\xBD");
    const char raw[] = {1, 2, 3};
    pmpUtils::TextToFile(raw, sizeof raw, file);
    EXPECT_EQ(pmpUtils::FileBytes(file), (TBytes{1, 2, 3}));

    // A missing file is no error for the readers, so a caller cannot tell it from an empty one by
    // the result.
    EXPECT_TRUE(pmpUtils::FileBytes(dir.File("missing")).empty());
    EXPECT_EQ(pmpUtils::FileText(dir.File("missing"), true), "");
}

std::string TextOf(const TBytes& Bytes) {
    return std::string(Bytes.begin(), Bytes.end());
}

TEST(pmpUtilsFiles, CompressionRoundTripsInBothFormats) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + " \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\n";
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "zlib");
        const TBytes packed = pmpUtils::CompressData(text, gzip);
        ASSERT_FALSE(packed.empty());
        EXPECT_LT(packed.size(), text.size());
        // A gzip stream starts with the magic bytes 1F 8B. A zlib stream starts with 78 for
        // deflate with a 32 KiB window.
        EXPECT_EQ(packed[0], gzip ? 0x1F : 0x78);
        EXPECT_EQ(TextOf(pmpUtils::DecompressData(packed.data(), packed.size(), gzip)), text);
        // The buffer starts with two foreign bytes to show that the call replaces its content and
        // does not append.
        TBytes output{9, 9};
        pmpUtils::DecompressData(packed.data(), packed.size(), gzip, output);
        EXPECT_EQ(TextOf(output), text);

        const std::string base64 = pmpUtils::CompressDataBase64(text, gzip);
        EXPECT_EQ(base64.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(pmpUtils::DecompressDataBase64(base64, gzip), text);

        // Empty input gives empty output in both directions, not a stream that holds only a
        // header. A null pointer is accepted together with the size 0.
        EXPECT_TRUE(pmpUtils::CompressData("", gzip).empty());
        EXPECT_TRUE(pmpUtils::DecompressData(nullptr, 0, gzip).empty());
        EXPECT_EQ(pmpUtils::DecompressDataBase64("", gzip), "");
    }
}

TEST(pmpUtilsFiles, CompressionHandlesIncompressibleAndVeryCompressibleData) {
    TXoshiro256SS random;
    // A fixed seed gives the same noise on every run. Deflate cannot shrink such data, so a
    // packing buffer must not count on the result being smaller than the input.
    random.Seed(3);
    TBytes noise(300000);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random.Next());
    const TBytes packed = pmpUtils::CompressData(noise.data(), noise.size(), true);
    EXPECT_EQ(pmpUtils::DecompressData(packed.data(), packed.size(), true), noise);

    // Deflate reaches about 1032 to 1 at best, so 20 MiB of zeros pack to some 20 KB. Unpacking
    // therefore has to grow its output to many hundred times the input.
    const std::string zeros(20 * 1024 * 1024, '\0');
    const TBytes small = pmpUtils::CompressData(zeros, false);
    EXPECT_LT(small.size(), 100000u);
    EXPECT_EQ(pmpUtils::DecompressData(small.data(), small.size(), false).size(), zeros.size());
}

TEST(pmpUtilsFiles, DecompressingBadDataRaisesAndClearsTheOutput) {
    TXoshiro256SS random;
    random.Seed(11);
    TBytes noise(4096);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random.Next());
    const TBytes packed = pmpUtils::CompressData(std::string(5000, 'x'), true);
    // A gzip stream ends with 8 bytes of checksum and length. Cutting 12 also takes 4 bytes of the
    // packed data, so the stream stops before its end marker.
    const TBytes truncated(packed.begin(), packed.end() - 12);
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "zlib");
        // The old content must be gone after the exception, so a caller that catches it finds
        // neither stale nor partial data.
        TBytes output{1, 2, 3};
        EXPECT_THROW(pmpUtils::DecompressData(noise.data(), noise.size(), gzip, output), EZDecompressionError);
        EXPECT_TRUE(output.empty());
        output = {1};
        // The truncated stream is a gzip one, so it is read as gzip in both rounds.
        EXPECT_THROW(pmpUtils::DecompressData(truncated.data(), truncated.size(), true, output), EZDecompressionError);
        EXPECT_TRUE(output.empty());
    }
    // The other format's data is refused too.
    EXPECT_THROW(pmpUtils::DecompressData(packed.data(), packed.size(), false), EZDecompressionError);
}

TEST(pmpUtilsFiles, StockToolsReadWhatIsPacked) {
    if (!HavePython()) GTEST_SKIP() << "python3 with zlib and zipfile is not installed";
    kvtest::TempDir dir;
    const std::string text = "Stock report \xD9\x85\xD8\xAE\xD8\xB2\xD9\x86\n" + std::string(3000, 'z');
    const std::string textFile = dir.File("text.txt");
    pmpUtils::TextToFile(std::string_view(text), textFile);

    pmpUtils::TextToFile(pmpUtils::CompressData(text, true), dir.File("text.gz"));
    // The pipe hands the unpacked bytes to cmp, which compares them with the original file. If
    // gzip fails, its output falls short and cmp reports the difference.
    EXPECT_EQ(RunCommand("gzip -dc " + dir.File("text.gz") + " | cmp -s - " + textFile), 0) << "gzip -dc";

    pmpUtils::TextToFile(pmpUtils::CompressData(text, false), dir.File("text.z"));
    EXPECT_EQ(RunCommand("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1], "
                         "\"rb\").read()))' " +
                         dir.File("text.z") + " | cmp -s - " + textFile),
              0)
        << "python zlib";

    // The name is not ASCII, so Python finds the entry under it only if the archive marks its
    // names as UTF-8; without the mark they are read as code page 437. testzip also checks the CRC
    // of the entries.
    pmpUtils::TextToFile(pmpUtils::ZipString("report/\xC3\xA9.txt", text), dir.File("text.zip"));
    EXPECT_EQ(
        RunCommand("python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
                   "sys.stdout.buffer.write(z.read(\"report/\\u00e9.txt\"))' " +
                   dir.File("text.zip") + " | cmp -s - " + textFile),
        0)
        << "python zipfile";
}

TEST(pmpUtilsFiles, WhatStockToolsPackIsRead) {
    if (!HavePython()) GTEST_SKIP() << "python3 with zlib and zipfile is not installed";
    kvtest::TempDir dir;
    const std::string text = "from the tools \xE2\x82\xAC " + std::string(1000, 'q');
    pmpUtils::TextToFile(std::string_view(text), dir.File("in.txt"));
    // Given a file name, gzip stores it in the header, so reading this stream includes skipping an
    // optional field.
    ASSERT_EQ(RunCommand("gzip -c " + dir.File("in.txt") + " > " + dir.File("in.gz")), 0);
    const TBytes gz = pmpUtils::FileBytes(dir.File("in.gz"));
    EXPECT_EQ(TextOf(pmpUtils::DecompressData(gz.data(), gz.size(), true)), text);

    // One entry is deflated and the other stored, so both ways of reading entry data are used.
    ASSERT_EQ(
        RunCommand(
            "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[2], \"w\", zipfile.ZIP_DEFLATED); "
            "z.write(sys.argv[1], \"a.txt\"); z.writestr(\"b.txt\", \"stored\", zipfile.ZIP_STORED); z.close()' " +
            dir.File("in.txt") + " " + dir.File("in.zip")),
        0);
    const TBytes zip = pmpUtils::FileBytes(dir.File("in.zip"));
    EXPECT_EQ(pmpUtils::UnZipString("a.txt", zip), text);
    EXPECT_EQ(pmpUtils::UnZipString("b.txt", zip), "stored");
    // An unknown name gives an empty string, the same answer as for an entry without content.
    EXPECT_EQ(pmpUtils::UnZipString("c.txt", zip), "");
}

TEST(pmpUtilsFiles, UnZipStringRefusesDamagedArchives) {
    const TBytes archive = pmpUtils::ZipString("x.txt", "hello hello hello");
    EXPECT_EQ(pmpUtils::UnZipString("x.txt", archive), "hello hello hello");
    EXPECT_EQ(pmpUtils::UnZipString("x.txt", pmpUtils::ZipString("x.txt", "")), "");
    EXPECT_EQ(pmpUtils::UnZipString("x.txt", TBytes{'n', 'o', 't', ' ', 'z', 'i', 'p'}), "");
    EXPECT_EQ(pmpUtils::UnZipString("x.txt", TBytes{}), "");

    TBytes damaged = archive;
    // The local header takes 30 bytes and the name "x.txt" 5, so this inverts the third byte of
    // the packed data.
    damaged[30 + 5 + 2] ^= 0xFF; // inside the packed data
    EXPECT_EQ(pmpUtils::UnZipString("x.txt", damaged), "");

    // Sizes and offsets that point outside the bytes are not followed.
    const size_t central = archive.size() - 22 - (46 + 5);
    // One entry and no archive comment put the end record in the last 22 bytes and the central
    // header, 46 bytes plus the 5 of the name, right before it. The offsets below count from
    // there.
    TBytes huge = archive;
    // Bytes 24 to 27 hold the unpacked size. The small archive cannot back such a size, so the
    // entry must be refused.
    huge[central + 24] = huge[central + 25] = huge[central + 26] = huge[central + 27] = 0xFF; // 4 GiB
    EXPECT_EQ(pmpUtils::UnZipString("x.txt", huge), "");
    TBytes outside = archive;
    // Changing the low byte turns the offset from 0 into 240, more than this short archive holds.
    outside[central + 42] = 0xF0; // local header offset past the end
    EXPECT_EQ(pmpUtils::UnZipString("x.txt", outside), "");
    TBytes entries = archive;
    // Byte 10 of the end record is the low byte of the entry count, so 1 becomes 255. Asking for a
    // name that is not there keeps the search from stopping at the one real entry.
    entries[archive.size() - 22 + 10] = 0xFF; // more entries than there are
    EXPECT_EQ(pmpUtils::UnZipString("y.txt", entries), "");
}

} // namespace
