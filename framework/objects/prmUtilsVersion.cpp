// Version information of module files (unit prmUtils).

#include "framework/objects/prmUtilsVersion.h"

#include "platform/os/osModuleVersion.h"
#include "platform/rtl/rtlFormat.h"

namespace prmUtils {

bool GetVersionInfo(std::string_view FileName, TVSFixedFileInfo& Info) {
    osModuleVersion::TModuleVersion version;
    if (!osModuleVersion::ReadModuleVersion(std::string(FileName), version)) return false;
    Info = TVSFixedFileInfo{};
    Info.dwSignature = VersionInfoSignature;
    Info.dwStrucVersion = VersionInfoStrucVersion;
    Info.dwFileVersionMS = static_cast<Cardinal>(version.Major) << 16 | version.Minor;
    Info.dwFileVersionLS = static_cast<Cardinal>(version.Release) << 16 | version.Build;
    Info.dwProductVersionMS = Info.dwFileVersionMS;
    Info.dwProductVersionLS = Info.dwFileVersionLS;
    return true;
}

std::string FormatVersionInfo(const TVSFixedFileInfo& Info) {
    return rtl::Format("%d.%d.%d.%d", {static_cast<Integer>(Info.dwFileVersionMS >> 16),
                                       static_cast<Integer>(Info.dwFileVersionMS & 0xFFFF),
                                       static_cast<Integer>(Info.dwFileVersionLS >> 16),
                                       static_cast<Integer>(Info.dwFileVersionLS & 0xFFFF)});
}

std::string GetFileVersion(std::string_view FileName) {
    TVSFixedFileInfo info;
    return GetVersionInfo(FileName, info) ? FormatVersionInfo(info) : std::string();
}

std::string GetVersionValue(TprmVersionLabel Label, std::string_view FileName) {
    if (Label != pvlFileVersion) return {};
    return GetFileVersion(FileName.empty() ? osModuleVersion::RunningProgram() : std::string(FileName));
}

} // namespace prmUtils
