#pragma once

// Version information of module files.
//
// A module's version is the four-part note the build puts into every program,
// library and plug-in (see platform/os/osModuleVersion.h), read from the file
// without loading it. It is handed out in the fixed version record callers
// compare.

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

// The fixed part of a module's version information: the file version's major
// and minor parts in the high and low 16 bits of FileVersionMS, release and
// build in those of FileVersionLS; the product version is the same.
struct TVSFixedFileInfo {
    Cardinal dwSignature = 0;
    Cardinal dwStrucVersion = 0;
    Cardinal dwFileVersionMS = 0;
    Cardinal dwFileVersionLS = 0;
    Cardinal dwProductVersionMS = 0;
    Cardinal dwProductVersionLS = 0;
    Cardinal dwFileFlagsMask = 0;
    Cardinal dwFileFlags = 0;
    Cardinal dwFileOS = 0;
    Cardinal dwFileType = 0;
    Cardinal dwFileSubtype = 0;
    Cardinal dwFileDateMS = 0;
    Cardinal dwFileDateLS = 0;
};

enum TprmVersionLabel : int {
    pvlCompanyName,
    pvlFileDescription,
    pvlFileVersion,
    pvlInternalName,
    pvlLegalCopyright,
    pvlLegalTradeMarks,
    pvlOriginalFilename,
    pvlProductName,
    pvlProductVersion,
    pvlComments,
    pvlAuthor
};

namespace prmUtils {

// The signature and structure version of every record filled here.
inline constexpr Cardinal VersionInfoSignature = 0xFEEF04BD;
inline constexpr Cardinal VersionInfoStrucVersion = 0x00010000;

// True when the module file carries a version; Info is then filled (signature,
// structure version, file and product version, the rest 0).
[[nodiscard]] bool GetVersionInfo(std::string_view FileName, TVSFixedFileInfo& Info);
// "major.minor.release.build" of the file version.
std::string FormatVersionInfo(const TVSFixedFileInfo& Info);
// FormatVersionInfo of the file's version; empty without one.
std::string GetFileVersion(std::string_view FileName);
// For pvlFileVersion the file version of the module file, or of the running
// program when the name is empty; empty for every other label and for a file
// without a version.
std::string GetVersionValue(TprmVersionLabel Label, std::string_view FileName);

} // namespace prmUtils
