/*
 * Turns a caller's library name into a Linux file name, opens it with dlopen and finds entry
 * points with dlsym. The constructor maps the name; Load opens the file and runs the descendant's
 * Link, which calls back into GetAddress. The lock is recursive because Load still holds it while
 * those look-ups take it again. Each successful Load needs its own Release, since the handle
 * closes when the count reaches zero.
 */
#include "base/commons/kvLibraries.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <dlfcn.h>

#include <array>

namespace {

struct TSoname {
    std::string_view Name; // as callers know the library, without ".dll"
    std::string_view Soname;
};

constexpr std::array<TSoname, 5> Sonames{{
    {"libpq", "libpq.so.5"},
    {"libssl-3-x64", "libssl.so.3"},
    {"libcrypto-3-x64", "libcrypto.so.3"},
    {"sqlite3", "libsqlite3.so.0"},
    {"fbclient", "libfbclient.so.2"},
}};

// The extension of a file name: from the last dot after the last path
// delimiter; empty when there is none.
std::string_view FileExt(std::string_view Name) {
    // A dot in a directory name is no extension: "/opt/v1.2/libfoo" has its last dot before the
    // last delimiter, so the result is empty and LinuxLibraryName appends ".so".
    const size_t delimiter = Name.find_last_of("/\\");
    const size_t dot = Name.rfind('.');
    if (dot == std::string_view::npos || (delimiter != std::string_view::npos && dot < delimiter)) return {};
    return Name.substr(dot);
}

} // namespace

namespace kvLibraries {

std::string LinuxLibraryName(std::string_view Name) {
    std::string_view bare = Name;
    if (rtl::SameText(FileExt(bare), ".dll")) bare.remove_suffix(4);
    for (const TSoname& known : Sonames)
        if (rtl::SameText(bare, known.Name)) return std::string(known.Soname);
    // This tests Name, not bare: "foo.dll" is not in the table and comes back unchanged, and
    // "libz.so.1" stays as it is because ".1" counts as an extension.
    if (FileExt(Name).empty()) return std::string(Name) + ".so";
    return std::string(Name);
}

} // namespace kvLibraries

TkvLibrary::TkvLibrary(std::string_view ALibraryName) : FLibraryName(kvLibraries::LinuxLibraryName(ALibraryName)) {}

TkvbLoadState TkvLibrary::Load(bool vSafe) {
    std::lock_guard lock(FLock);
    if (FHandle != nullptr) {
        ++FRefCount;
        return lsLoaded;
    }
    FHandle = ::dlopen(FLibraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (FHandle == nullptr) {
        FRefCount = 0;
        if (vSafe) return lsFail;
        throw EInOutError("Can not load library \"" + FLibraryName + "\". Check your installation.");
    }
    // Set before Link runs, because GetAddress puts this name into its "not found in" message.
    FLoadedLibrary = FLibraryName;
    {
        // Unbound entry points must not be answered with lsLoaded later.
        const rtl::TScopeFail close([this]() noexcept { CloseHandle(); });
        Link();
        Init();
    }
    // Counted only once Link and Init have returned, so a load that throws leaves the count at 0.
    ++FRefCount;
    return lsInit;
}

bool TkvLibrary::IsLoaded() const {
    std::lock_guard lock(FLock);
    return FHandle != nullptr;
}

void TkvLibrary::Release() {
    std::lock_guard lock(FLock);
    if (--FRefCount > 0) return;
    CloseHandle();
    FRefCount = 0;
}

void TkvLibrary::CloseHandle() {
    if (FHandle != nullptr) ::dlclose(FHandle);
    FHandle = nullptr;
    FLoadedLibrary.clear();
}

void TkvLibrary::GetAddress(void*& ProcVariable, std::string_view ProcedureName, bool ARaiseError) {
    std::lock_guard lock(FLock);
    if (ProcVariable != nullptr) throw Exception(std::string(ProcedureName) + " address is already loaded");
    // The null test matters: on Linux dlsym takes a null handle as RTLD_DEFAULT and would search
    // the whole process. The copy adds the terminating zero that a string_view need not have.
    if (FHandle != nullptr) ProcVariable = ::dlsym(FHandle, std::string(ProcedureName).c_str());
    if (ProcVariable != nullptr) return;
    if (ARaiseError || RaiseError) throw Exception(std::string(ProcedureName) + " not found in " + FLoadedLibrary);
    if (!FInvalidNames.empty()) FInvalidNames += "#13";
    FInvalidNames += ProcedureName;
}

void* TkvLibrary::GetAddress(std::string_view ProcedureName, bool ARaiseError) {
    void* address = nullptr;
    GetAddress(address, ProcedureName, ARaiseError);
    return address;
}

uint64_t TkvLibrary::Handle() const {
    std::lock_guard lock(FLock);
    return reinterpret_cast<uintptr_t>(FHandle);
}

std::string TkvLibrary::LoadedLibrary() const {
    std::lock_guard lock(FLock);
    return FLoadedLibrary;
}

Integer TkvLibrary::RefCount() const {
    std::lock_guard lock(FLock);
    return FRefCount;
}

std::string TkvLibrary::InvalidNames() const {
    std::lock_guard lock(FLock);
    return FInvalidNames;
}
