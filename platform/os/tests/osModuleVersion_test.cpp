/*
 * Checks that a four-part version is read from a note in an ELF file, with the linked library as
 * the good sample. The expected value comes from readelf's printout of the same note, so the
 * reader is not measured against itself. Images built by hand cover the 32-bit big-endian layout
 * and notes that must be refused, while patched or shortened copies of the library cover missing
 * section headers and damaged tables. The reader takes a path, so each altered image is first
 * written to a temporary file.
 */
#include "platform/os/osModuleVersion.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

using osModuleVersion::TModuleVersion;

namespace {

// Binary mode and the raw buffer keep every byte, zeros included. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The shared library this test links, as built.
std::string LibraryFile() {
    Dl_info info{};
    // dladdr finds the loaded object that holds an address, so a function of the library leads to
    // the library's path. It answers 0 when no object holds the address, and the path is then
    // empty.
    if (::dladdr(reinterpret_cast<void*>(&osModuleVersion::RunningProgram), &info) == 0) return {};
    return info.dli_fname;
}

// The version note as `readelf -n` prints it: the sixteen description bytes
// under the owner, read as four little-endian words.
bool ReadelfVersion(const std::string& file, TModuleVersion& version) {
    const std::string notes = kvtest::RunTool({"readelf", "-n", file});
    // The line break and the two blanks tie the match to the start of an owner line. The
    // description is searched from there on, so a note printed earlier cannot supply the bytes.
    const size_t owner = notes.find("\n  Velqor ");
    if (owner == std::string::npos) return false;
    const std::string label = "description data: ";
    const size_t data = notes.find(label, owner);
    if (data == std::string::npos) return false;
    std::istringstream bytes(notes.substr(data + label.size()));
    unsigned b[16];
    // The bytes are printed in hexadecimal with blanks between them; fewer than sixteen readable
    // ones count as no version.
    for (unsigned& value : b)
        if (!(bytes >> std::hex >> value)) return false;
    // A part is taken from the two low bytes of its word: 0F 27 00 00 gives 0x0F | 0x27 << 8 =
    // 9999.
    auto part = [&](int i) { return static_cast<uint16_t>(b[4 * i] | b[4 * i + 1] << 8); };
    version = {part(0), part(1), part(2), part(3)};
    return true;
}

// Writes the most significant byte first: 52 with a width of 4 becomes 00 00 00 34. It overwrites
// bytes in place, so out must already reach to at + width.
void PutBig(std::string& out, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        out[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

// A 32-bit big-endian ELF file whose only content is one note segment.
std::string BigEndianElf32(const std::string& owner, uint32_t type, const std::vector<uint32_t>& words) {
    // These are the sizes of the ELF32 file header and of one program header, so the note starts
    // at byte 84.
    const size_t header = 52, segment = 32;
    // The name size counts the closing zero, and the padded size rounds it up to a multiple of
    // four. A six-letter owner gives 7 and 8, and with four words the note takes 12 + 8 + 16 = 36
    // bytes.
    const size_t nameSize = owner.size() + 1, paddedName = (nameSize + 3) / 4 * 4;
    const size_t noteSize = 12 + paddedName + 4 * words.size();
    std::string elf(header + segment + noteSize, '\0');
    // The literal is split because E would otherwise be read as another hex digit of the escape.
    // After the magic come the 32-bit class, big-endian order and the ELF version. Fields not
    // written stay zero, e_shoff among them, so only the segment leads to the note.
    std::memcpy(elf.data(), "\x7F" "ELF\x01\x02\x01", 7);
    PutBig(elf, 0x1C, header, 4);  // e_phoff
    PutBig(elf, 0x2A, segment, 2); // e_phentsize
    PutBig(elf, 0x2C, 1, 2);       // e_phnum
    PutBig(elf, header, 4, 4);     // PT_NOTE
    // The file offset of the segment, followed by its size in the file and its alignment.
    PutBig(elf, header + 4, header + segment, 4);
    PutBig(elf, header + 16, noteSize, 4);
    PutBig(elf, header + 28, 4, 4);
    size_t at = header + segment;
    // The note header holds the name size without padding; the padding shows only in where the
    // description starts.
    PutBig(elf, at, nameSize, 4);
    PutBig(elf, at + 4, 4 * words.size(), 4);
    PutBig(elf, at + 8, type, 4);
    std::memcpy(elf.data() + at + 12, owner.c_str(), nameSize);
    at += 12 + paddedName;
    for (uint32_t word : words) {
        PutBig(elf, at, word, 4);
        at += 4;
    }
    return elf;
}

} // namespace

TEST(osModuleVersion, BuiltLibraryCarriesTheNoteReadelfShows) {
    if (!kvtest::HaveTool("readelf")) GTEST_SKIP() << "readelf missing";
    const std::string library = LibraryFile();
    ASSERT_FALSE(library.empty());
    TModuleVersion expected, version;
    ASSERT_TRUE(ReadelfVersion(library, expected)) << kvtest::RunTool({"readelf", "-n", library});
    ASSERT_TRUE(osModuleVersion::ReadModuleVersion(library, version));
    EXPECT_EQ(version, expected);
    EXPECT_NE(version, TModuleVersion{}); // the project has a version
}

TEST(osModuleVersion, RunningProgramCarriesItToo) {
    TModuleVersion program, library;
    ASSERT_TRUE(osModuleVersion::ReadModuleVersion(osModuleVersion::RunningProgram(), program));
    ASSERT_TRUE(osModuleVersion::ReadModuleVersion(LibraryFile(), library));
    EXPECT_EQ(program, library);
}

TEST(osModuleVersion, NoteSegmentsServeWithoutSectionHeaders) {
    kvtest::TempDir temp;
    std::string elf = ReadFile(LibraryFile());
    // The offsets patched below belong to the 64-bit header, so another class has to stop the test
    // here.
    ASSERT_EQ(elf[4], 2); // a 64-bit little-endian build
    // With neither offset nor count of a section table, the note can be reached only through the
    // program headers.
    std::memset(elf.data() + 0x28, 0, 8); // e_shoff
    std::memset(elf.data() + 0x3C, 0, 2); // e_shnum
    WriteFile(temp.File("stripped.so"), elf);
    TModuleVersion version, expected;
    ASSERT_TRUE(osModuleVersion::ReadModuleVersion(LibraryFile(), expected));
    ASSERT_TRUE(osModuleVersion::ReadModuleVersion(temp.File("stripped.so"), version));
    EXPECT_EQ(version, expected);
}

TEST(osModuleVersion, ReadsOtherWordSizesAndByteOrders) {
    kvtest::TempDir temp;
    // 9265 is 0x2431 and needs two different bytes, so a reader using the wrong byte order would
    // not give it back.
    WriteFile(temp.File("be32"), BigEndianElf32("Velqor", 1, {3, 14, 15, 9265}));
    TModuleVersion version;
    ASSERT_TRUE(osModuleVersion::ReadModuleVersion(temp.File("be32"), version));
    EXPECT_EQ(version, (TModuleVersion{3, 14, 15, 9265}));
}

TEST(osModuleVersion, ForeignAndDamagedFilesHaveNoVersion) {
    kvtest::TempDir temp;
    const std::string library = ReadFile(LibraryFile());
    struct Case {
        const char* name;
        std::string content;
    };
    // Counts whose tables cannot fit the file: the file is cut short, since a
    // big enough library would hold even 65535 entries.
    std::string hugeTables = library.substr(0, 64 * 1024);
    // FF FF makes a count of 65535. At 64 bytes an entry the section table would need 4194240
    // bytes, against at most 65536 in the file.
    std::memset(hugeTables.data() + 0x3C, 0xFF, 2); // e_shnum
    std::memset(hugeTables.data() + 0x38, 0xFF, 2); // e_phnum
    std::string farTables = library;
    // Eight bytes of 7F make an offset far past the end of the file that is still positive as a
    // signed 64-bit number.
    std::memset(farTables.data() + 0x20, 0x7F, 8); // e_phoff
    std::memset(farTables.data() + 0x28, 0x7F, 8); // e_shoff
    // The other owner differs in its last letter only, and 65536 is one more than a 16-bit part
    // can hold. The note cut short keeps 20 bytes, its 12-byte header and the padded name, so the
    // description it announces is gone.
    const Case cases[] = {
        {"empty", ""},
        {"text", "not a module at all, just some text of more than sixty-four bytes in length"},
        {"magic only", std::string("\x7F" "ELF", 4)},
        {"bad class", std::string("\x7F" "ELF\x07\x01", 6) + std::string(100, '\0')},
        {"truncated header", library.substr(0, 40)},
        {"truncated tables", library.substr(0, 600)},
        {"huge tables", hugeTables},
        {"tables past the end", farTables},
        {"other owner", BigEndianElf32("Velqos", 1, {1, 2, 3, 4})},
        {"other type", BigEndianElf32("Velqor", 2, {1, 2, 3, 4})},
        {"three parts", BigEndianElf32("Velqor", 1, {1, 2, 3})},
        {"part too large", BigEndianElf32("Velqor", 1, {1, 65536, 3, 4})},
        {"note cut short", BigEndianElf32("Velqor", 1, {1, 2, 3, 4}).substr(0, 52 + 32 + 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One file name serves all cases: opening it for output truncates it, so nothing of the
        // case before remains.
        WriteFile(temp.File("module"), c.content);
        TModuleVersion version{9, 9, 9, 9};
        EXPECT_FALSE(osModuleVersion::ReadModuleVersion(temp.File("module"), version));
    }
    TModuleVersion version;
    EXPECT_FALSE(osModuleVersion::ReadModuleVersion(temp.File("missing"), version));
    // Linux lets a directory be opened for reading but not read, so this fails at a later step
    // than the missing file.
    EXPECT_FALSE(osModuleVersion::ReadModuleVersion(temp.Path().string(), version));
}
