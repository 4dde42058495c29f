#include "platform/os/osModuleVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

namespace osModuleVersion {

namespace {

constexpr uint32_t kSectionNote = 7; // SHT_NOTE
constexpr uint32_t kSegmentNote = 4; // PT_NOTE
// A note area larger than this is no version note's home; never read it.
constexpr uint64_t kMaxNoteArea = 1 << 20;

// An open file read by offset, every read checked against the file's size.
class TElfFile {
public:
    explicit TElfFile(const std::string& fileName) {
        FHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (FHandle >= 0 && ::fstat(FHandle, &info) == 0 && S_ISREG(info.st_mode))
            FSize = static_cast<uint64_t>(info.st_size);
    }
    ~TElfFile() {
        if (FHandle >= 0) ::close(FHandle);
    }
    TElfFile(const TElfFile&) = delete;
    TElfFile& operator=(const TElfFile&) = delete;

    // The bytes at [offset, offset + count), or nothing when they are not all in the file.
    std::optional<std::vector<uint8_t>> Read(uint64_t offset, uint64_t count) const {
        if (FHandle < 0 || offset > FSize || count > FSize - offset) return std::nullopt;
        std::vector<uint8_t> bytes(count);
        uint64_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(FHandle, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            done += static_cast<uint64_t>(n);
        }
        return bytes;
    }

private:
    int FHandle = -1;
    uint64_t FSize = 0;
};

// Fields of the file's byte order and word size.
struct TLayout {
    bool Is64 = false;
    bool BigEndian = false;

    uint64_t Field(const std::vector<uint8_t>& bytes, size_t at, size_t width) const {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            const uint8_t b = bytes[at + (BigEndian ? i : width - 1 - i)];
            value = (value << 8) | b;
        }
        return value;
    }
    uint64_t U16(const std::vector<uint8_t>& b, size_t at) const { return Field(b, at, 2); }
    uint64_t U32(const std::vector<uint8_t>& b, size_t at) const { return Field(b, at, 4); }
    uint64_t Word(const std::vector<uint8_t>& b, size_t at) const { return Field(b, at, Is64 ? 8 : 4); }
};

// Where a table of entries lies: offset, entry size and count.
struct TTable {
    uint64_t Offset = 0;
    uint64_t EntrySize = 0;
    uint64_t Count = 0;
};

// One area of notes: where it lies and how its entries are aligned.
struct TNoteArea {
    uint64_t Offset = 0;
    uint64_t Size = 0;
    uint64_t Align = 4;
};

uint64_t AlignUp(uint64_t value, uint64_t align) {
    return (value + align - 1) / align * align;
}

// Looks for the version note among the notes of the area.
bool FindInNotes(const std::vector<uint8_t>& notes, const TLayout& layout, uint64_t align, TModuleVersion& version) {
    const uint64_t size = notes.size();
    uint64_t at = 0;
    while (size - at >= 12) {
        const uint64_t nameSize = layout.U32(notes, at);
        const uint64_t descSize = layout.U32(notes, at + 4);
        const uint64_t type = layout.U32(notes, at + 8);
        const uint64_t nameAt = at + 12;
        const uint64_t descAt = nameAt + AlignUp(nameSize, align);
        if (descAt > size || AlignUp(descSize, align) > size - descAt) return false;
        const bool ours = nameSize == sizeof NoteOwner && type == NoteType && descSize == 16 &&
                          std::memcmp(notes.data() + nameAt, NoteOwner, sizeof NoteOwner) == 0;
        if (ours) {
            uint64_t parts[4];
            for (size_t i = 0; i < 4; ++i) {
                parts[i] = layout.U32(notes, descAt + 4 * i);
                if (parts[i] > 0xFFFF) return false;
            }
            version = {static_cast<uint16_t>(parts[0]), static_cast<uint16_t>(parts[1]),
                       static_cast<uint16_t>(parts[2]), static_cast<uint16_t>(parts[3])};
            return true;
        }
        at = descAt + AlignUp(descSize, align);
    }
    return false;
}

// The note areas of a table of section headers (SHT_NOTE) or program headers (PT_NOTE).
std::vector<TNoteArea> NoteAreas(const TElfFile& file, const TLayout& layout, const TTable& table, bool sections) {
    std::vector<TNoteArea> areas;
    const uint64_t minimum = sections ? (layout.Is64 ? 64 : 40) : (layout.Is64 ? 56 : 32);
    if (table.Offset == 0 || table.Count == 0 || table.EntrySize < minimum || table.Count > 65535) return areas;
    const auto entries = file.Read(table.Offset, table.EntrySize * table.Count);
    if (!entries) return areas;
    for (uint64_t i = 0; i < table.Count; ++i) {
        const size_t at = static_cast<size_t>(i * table.EntrySize);
        TNoteArea area;
        if (sections) {
            if (layout.U32(*entries, at + 4) != kSectionNote) continue;
            area.Offset = layout.Word(*entries, at + (layout.Is64 ? 24 : 16));
            area.Size = layout.Word(*entries, at + (layout.Is64 ? 32 : 20));
            area.Align = layout.Word(*entries, at + (layout.Is64 ? 48 : 32));
        } else {
            if (layout.U32(*entries, at) != kSegmentNote) continue;
            area.Offset = layout.Word(*entries, at + (layout.Is64 ? 8 : 4));
            area.Size = layout.Word(*entries, at + (layout.Is64 ? 32 : 16));
            area.Align = layout.Word(*entries, at + (layout.Is64 ? 48 : 28));
        }
        area.Align = area.Align == 8 ? 8 : 4; // notes are 4-aligned, 8 only where the area says so
        if (area.Size <= kMaxNoteArea) areas.push_back(area);
    }
    return areas;
}

bool FindInAreas(const TElfFile& file, const TLayout& layout, const std::vector<TNoteArea>& areas,
                 TModuleVersion& version) {
    for (const TNoteArea& area : areas) {
        const auto notes = file.Read(area.Offset, area.Size);
        if (notes && FindInNotes(*notes, layout, area.Align, version)) return true;
    }
    return false;
}

} // namespace

bool ReadModuleVersion(const std::string& FileName, TModuleVersion& Version) {
    const TElfFile file(FileName);
    const auto header = file.Read(0, 52);
    if (!header || std::memcmp(header->data(), "\x7F" "ELF", 4) != 0) return false;
    TLayout layout;
    const uint8_t elfClass = (*header)[4], elfData = (*header)[5];
    if ((elfClass != 1 && elfClass != 2) || (elfData != 1 && elfData != 2)) return false;
    layout.Is64 = elfClass == 2;
    layout.BigEndian = elfData == 2;
    const auto full = layout.Is64 ? file.Read(0, 64) : header;
    if (!full) return false;
    const std::vector<uint8_t>& h = *full;

    TTable sections, segments;
    if (layout.Is64) {
        segments = {layout.Word(h, 0x20), layout.U16(h, 0x36), layout.U16(h, 0x38)};
        sections = {layout.Word(h, 0x28), layout.U16(h, 0x3A), layout.U16(h, 0x3C)};
    } else {
        segments = {layout.Word(h, 0x1C), layout.U16(h, 0x2A), layout.U16(h, 0x2C)};
        sections = {layout.Word(h, 0x20), layout.U16(h, 0x2E), layout.U16(h, 0x30)};
    }
    // Sections name every note; a file stripped of its section headers keeps its note segments.
    return FindInAreas(file, layout, NoteAreas(file, layout, sections, true), Version) ||
           FindInAreas(file, layout, NoteAreas(file, layout, segments, false), Version);
}

std::string RunningProgram() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

} // namespace osModuleVersion
