#pragma once

// The binding of the fingerprint reader library: its 36 entry points, looked
// up by name when the first reader initialises, and the library's file name,
// which comes only from the settings ("ReaderLibrary" under
// Software\Velqor\Fingerprint; empty by default: no reader library, and a
// reader's Init raises NoLibraryText). The reader vendors' libraries
// have no Linux build of their own; any library exporting these names with
// the calling conventions below drives the readers (tests load the simulated
// one of testing/fakefp).

#include "base/commons/kvLibraries.h"

#include <memory>
#include <string>

namespace zkfpAPI {

using THandle = void*;
// The entry points the driver calls.
using TZKFPM_Init = int (*)();
using TZKFPM_GetDeviceCount = int (*)();
using TZKFPM_OpenDevice = THandle (*)(int Index);
using TZKFPM_CloseDevice = int (*)(THandle Device);
using TZKFPM_DBInit = THandle (*)();
using TZKFPM_CloseDBCache = int (*)(THandle Cache);
using TZKFPM_GetParameters = int (*)(THandle Device, int Code, unsigned char* Value, unsigned int* Size);
using TZKFPM_SetParameters = int (*)(THandle Device, int Code, unsigned char* Value, unsigned int Size);
using TZKFPM_AcquireFingerprint = int (*)(THandle Device, unsigned char* Image, unsigned int ImageSize,
                                          unsigned char* Template, unsigned int* TemplateSize);
using TZKFPM_MatchFinger = int (*)(THandle Cache, unsigned char* Template1, unsigned int Size1,
                                   unsigned char* Template2, unsigned int Size2);
// The others are bound (the library must have them) and never called.
using TZKFPM_Other = void (*)();

// The process's entry points; null until the library is loaded.
extern TZKFPM_Init ZKFPM_Init;
extern TZKFPM_Other ZKFPM_Terminate;
extern TZKFPM_GetDeviceCount ZKFPM_GetDeviceCount;
extern TZKFPM_OpenDevice ZKFPM_OpenDevice;
extern TZKFPM_CloseDevice ZKFPM_CloseDevice;
extern TZKFPM_SetParameters ZKFPM_SetParameters;
extern TZKFPM_GetParameters ZKFPM_GetParameters;
extern TZKFPM_AcquireFingerprint ZKFPM_AcquireFingerprint;
extern TZKFPM_DBInit ZKFPM_DBInit;
extern TZKFPM_CloseDBCache ZKFPM_CloseDBCache;
extern TZKFPM_MatchFinger ZKFPM_MatchFinger;

// The library's file name: the setting, unless a program set one.
std::string LibraryFileName();
// What a reader's Init raises while no library is set: it names the setting.
inline constexpr const char* NoLibraryText =
    "No fingerprint reader library is set: the setting \"ReaderLibrary\" under Software\\Velqor\\Fingerprint "
    "names it";
void SetLibraryFileName(const std::string& vFileName);
// Closes the bound library, whatever its uses, and clears the entry points:
// the next reader's Init binds the library LibraryFileName names then.
void ReleaseLibrary();

} // namespace zkfpAPI

// Binds the 36 names in the vendor's order, raising at the first missing one
// ("<name> not found in <file>").
class TzkfpLibrary : public TkvLibrary {
public:
    explicit TzkfpLibrary(const std::string& vFileName) : TkvLibrary(vFileName) {}
    std::string ClassName() const override { return "TzkfpLibrary"; }
    // The 36 names in binding order.
    static const char* const EntryNames[36];

protected:
    void Link() override;
};

// The process's binding, made on first use for LibraryFileName (made again
// when that name changed and nothing is loaded yet).
TzkfpLibrary& zkfpLibrary();
