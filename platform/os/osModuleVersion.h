#pragma once

// The version of a module file (program, library or plug-in), read from the
// file without loading it: the build puts a note of owner "Velqor", type 1,
// into every module (cmake/Deliverables.cmake), whose description holds four
// little-endian 32-bit words, major, minor, release and build. The file's ELF
// headers are parsed here directly, with every offset checked against the
// file, so a damaged or foreign file is only ever "no version".

#include <cstdint>
#include <string>

namespace osModuleVersion {

inline constexpr char NoteOwner[] = "Velqor";
inline constexpr uint32_t NoteType = 1;

struct TModuleVersion {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;

    bool operator==(const TModuleVersion&) const = default;
};

// The version note of the ELF file (32 or 64 bit, either byte order), found in
// its note sections or, without section headers, its note segments. False
// when the file cannot be read, is no ELF file or carries no such note (or one
// with a part above 65535).
[[nodiscard]] bool ReadModuleVersion(const std::string& FileName, TModuleVersion& Version);

// The running program's file (/proc/self/exe).
std::string RunningProgram();

} // namespace osModuleVersion
