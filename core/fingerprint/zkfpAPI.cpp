// The binding of the fingerprint reader library.

#include "core/fingerprint/zkfpAPI.h"

#include "platform/os/osSettings.h"

#include <mutex>

namespace zkfpAPI {

TZKFPM_Init ZKFPM_Init = nullptr;
TZKFPM_Other ZKFPM_Terminate = nullptr;
TZKFPM_GetDeviceCount ZKFPM_GetDeviceCount = nullptr;
TZKFPM_OpenDevice ZKFPM_OpenDevice = nullptr;
TZKFPM_CloseDevice ZKFPM_CloseDevice = nullptr;
TZKFPM_SetParameters ZKFPM_SetParameters = nullptr;
TZKFPM_GetParameters ZKFPM_GetParameters = nullptr;
TZKFPM_AcquireFingerprint ZKFPM_AcquireFingerprint = nullptr;
TZKFPM_DBInit ZKFPM_DBInit = nullptr;
TZKFPM_CloseDBCache ZKFPM_CloseDBCache = nullptr;
TZKFPM_MatchFinger ZKFPM_MatchFinger = nullptr;

namespace {

// The entry points bound and never called.
TZKFPM_Other gUnused[25] = {};

std::mutex& NameLock() {
    static std::mutex lock;
    return lock;
}

std::string& SetName() {
    static std::string name;
    return name;
}

bool& NameSet() {
    static bool set = false;
    return set;
}

} // namespace

std::string LibraryFileName() {
    {
        std::lock_guard lock(NameLock());
        if (NameSet()) return SetName();
    }
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly("Software\\Velqor\\Fingerprint")) return registry.ReadString("ReaderLibrary");
    } catch (const std::exception&) {
    }
    return {};
}

void SetLibraryFileName(const std::string& vFileName) {
    std::lock_guard lock(NameLock());
    SetName() = vFileName;
    NameSet() = true;
}

} // namespace zkfpAPI

const char* const TzkfpLibrary::EntryNames[36] = {"ZKFPM_Init",
                                                  "ZKFPM_Terminate",
                                                  "ZKFPM_GetDeviceCount",
                                                  "ZKFPM_OpenDevice",
                                                  "ZKFPM_CloseDevice",
                                                  "ZKFPM_SetParameters",
                                                  "ZKFPM_GetParameters",
                                                  "ZKFPM_AcquireFingerprint",
                                                  "ZKFPM_AcquireFingerprintImage",
                                                  "ZKFPM_CreateDBCache",
                                                  "ZKFPM_DBInit",
                                                  "ZKFPM_CloseDBCache",
                                                  "ZKFPM_DBFree",
                                                  "ZKFPM_DBSetParameter",
                                                  "ZKFPM_DBGetParameter",
                                                  "ZKFPM_GenRegTemplate",
                                                  "ZKFPM_DBMerge",
                                                  "ZKFPM_AddRegTemplateToDBCache",
                                                  "ZKFPM_DBAdd",
                                                  "ZKFPM_DelRegTemplateFromDBCache",
                                                  "ZKFPM_DBDel",
                                                  "ZKFPM_ClearDBCache",
                                                  "ZKFPM_DBClear",
                                                  "ZKFPM_GetDBCacheCount",
                                                  "ZKFPM_DBCount",
                                                  "ZKFPM_Identify",
                                                  "ZKFPM_DBIdentify",
                                                  "ZKFPM_MatchFinger",
                                                  "ZKFPM_DBMatch",
                                                  "ZKFPM_ExtractFromImage",
                                                  "ZKFPM_Base64ToBlob",
                                                  "ZKFPM_BlobToBase64",
                                                  "ZKFPM_VerifyByID",
                                                  "ZKFPM_GetLastExtractImage",
                                                  "ZKFPM_GetCaptureParams",
                                                  "ZKFPM_GetCaptureParamsEx"};

namespace {

void ClearEntries() {
    using namespace zkfpAPI;
    ZKFPM_Init = nullptr;
    ZKFPM_Terminate = nullptr;
    ZKFPM_GetDeviceCount = nullptr;
    ZKFPM_OpenDevice = nullptr;
    ZKFPM_CloseDevice = nullptr;
    ZKFPM_SetParameters = nullptr;
    ZKFPM_GetParameters = nullptr;
    ZKFPM_AcquireFingerprint = nullptr;
    ZKFPM_DBInit = nullptr;
    ZKFPM_CloseDBCache = nullptr;
    ZKFPM_MatchFinger = nullptr;
    for (TZKFPM_Other& unused : gUnused)
        unused = nullptr;
}

} // namespace

void TzkfpLibrary::Link() {
    using namespace zkfpAPI;
    RaiseError = true;
    ClearEntries();
    // A name missing raises and the library is closed again: the names bound
    // before it must not point into it.
    struct TUnbound {
        bool Done = false;
        ~TUnbound() {
            if (!Done) ClearEntries();
        }
    } unbound;
    size_t other = 0;
    for (const char* name : EntryNames) {
        const std::string_view entry(name);
        if (entry == "ZKFPM_Init")
            GetAddress(ZKFPM_Init, entry);
        else if (entry == "ZKFPM_Terminate")
            GetAddress(ZKFPM_Terminate, entry);
        else if (entry == "ZKFPM_GetDeviceCount")
            GetAddress(ZKFPM_GetDeviceCount, entry);
        else if (entry == "ZKFPM_OpenDevice")
            GetAddress(ZKFPM_OpenDevice, entry);
        else if (entry == "ZKFPM_CloseDevice")
            GetAddress(ZKFPM_CloseDevice, entry);
        else if (entry == "ZKFPM_SetParameters")
            GetAddress(ZKFPM_SetParameters, entry);
        else if (entry == "ZKFPM_GetParameters")
            GetAddress(ZKFPM_GetParameters, entry);
        else if (entry == "ZKFPM_AcquireFingerprint")
            GetAddress(ZKFPM_AcquireFingerprint, entry);
        else if (entry == "ZKFPM_DBInit")
            GetAddress(ZKFPM_DBInit, entry);
        else if (entry == "ZKFPM_CloseDBCache")
            GetAddress(ZKFPM_CloseDBCache, entry);
        else if (entry == "ZKFPM_MatchFinger")
            GetAddress(ZKFPM_MatchFinger, entry);
        else
            GetAddress(gUnused[other++], entry);
    }
    unbound.Done = true;
}

TzkfpLibrary& zkfpLibrary() {
    static std::mutex lock;
    static std::unique_ptr<TzkfpLibrary> library;
    std::lock_guard guard(lock);
    const std::string name = zkfpAPI::LibraryFileName();
    if (!library || (!library->IsLoaded() && library->LibraryName() != kvLibraries::LinuxLibraryName(name)))
        library = std::make_unique<TzkfpLibrary>(name);
    return *library;
}

void zkfpAPI::ReleaseLibrary() {
    TzkfpLibrary& library = zkfpLibrary();
    while (library.IsLoaded())
        library.Release();
    ClearEntries();
}
