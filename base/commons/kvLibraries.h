#pragma once

// Binding of shared libraries loaded by name at run time instead of linked:
// TkvLibrary keeps the library's name and handle, loads it once and counts
// its users, and asks its descendant (Link) to look up every entry point by
// name into the descendant's function variables.
//
//   class TkvcZLib : public TkvLibrary {
//   public:
//       TkvcZLib() : TkvLibrary("libz.so.1") {}
//       const char* (*zlibVersion)() = nullptr;
//   protected:
//       void Link() override {
//           RaiseError = true;
//           GetAddress(zlibVersion, "zlibVersion");
//       }
//   };
//
// Libraries are opened with dlopen (RTLD_NOW | RTLD_LOCAL). The names other
// code knows the client libraries by map to their Linux sonames: "libpq" is
// libpq.so.5, "libssl-3-x64" libssl.so.3, "libcrypto-3-x64" libcrypto.so.3,
// "sqlite3" libsqlite3.so.0 and "fbclient" libfbclient.so.2 (also when
// written with ".dll"). Any other name without an extension gets ".so".
//
// Load, Release and the look-ups are thread-safe: one lock per binder guards
// the handle, the use count and the names of missing entry points, and Link
// and Init run under it, so a second thread's Load waits for the first one's
// linking to finish.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// What Load did.
enum TkvbLoadState : int {
    lsInit,   // loaded and linked by this call
    lsLoaded, // it was loaded already
    lsFail    // it could not be loaded
};

// Pointer types of the C bindings built on TkvLibrary, after the C prototypes.
using pcchar = char*;
using pcuchar = unsigned char*;
using pcint = int*;
using pcuint = unsigned int*;
using pculong = unsigned long*;
using Pmy_bool = signed char*;
using ppcchar = pcchar*;

class TkvLibrary : public TObject {
public:
    // Keeps the name (mapped as the header says); loads nothing.
    explicit TkvLibrary(std::string_view ALibraryName);
    // Does not unload the library: owners call Release first.
    ~TkvLibrary() override = default;
    std::string ClassName() const override { return "TkvLibrary"; }

    // Loads the library unless it is loaded, then runs Link and Init; counts
    // one use unless it fails. A library that cannot be loaded gives lsFail
    // with vSafe, and otherwise raises EInOutError
    // 'Can not load library "<name>". Check your installation.'; either way
    // the use count becomes 0. An exception from Link or Init closes the
    // library again, counts nothing and reaches the caller.
    TkvbLoadState Load(bool vSafe = false);
    bool IsLoaded() const;
    // Drops one use; the last one closes the library.
    void Release();

    // Looks one entry point up into ProcVariable. Raises
    // "<name> address is already loaded" when the variable is set already, and
    // "<name> not found in <loaded name>" when the library lacks it (or is not
    // loaded) and ARaiseError or RaiseError is set; otherwise a missing entry
    // leaves nullptr and is added to InvalidNames.
    void GetAddress(void*& ProcVariable, std::string_view ProcedureName, bool ARaiseError = false);
    // The same into a typed function (or data) pointer.
    template <typename F> void GetAddress(F*& ProcVariable, std::string_view ProcedureName, bool ARaiseError = false) {
        void* address = reinterpret_cast<void*>(ProcVariable);
        GetAddress(address, ProcedureName, ARaiseError);
        ProcVariable = reinterpret_cast<F*>(address);
    }
    // The address of the entry point, nullptr when missing (and not raised).
    void* GetAddress(std::string_view ProcedureName, bool ARaiseError = false);

    // The module handle, 0 when not loaded.
    uint64_t Handle() const;
    const std::string& LibraryName() const { return FLibraryName; }
    // The name the library was loaded under; empty when it is not loaded.
    std::string LoadedLibrary() const;
    // Successful loads not yet released.
    Integer RefCount() const;
    // Entry points not found, in look-up order, joined by the text "#13".
    std::string InvalidNames() const;

    // When set, every failed look-up raises; descendants set it in Link.
    bool RaiseError = false;

protected:
    // Looks up the entry points (see GetAddress); runs after each load. A
    // descendant clears its function variables first when it may be linked
    // again after a failed or released load.
    virtual void Link() = 0;
    // Sets the library up after Link; nothing here.
    virtual void Init() {}

private:
    void CloseHandle();

    mutable std::recursive_mutex FLock;
    Integer FRefCount = 0;
    void* FHandle = nullptr;
    std::string FLibraryName;
    std::string FLoadedLibrary;
    std::string FInvalidNames;
};

namespace kvLibraries {

// True for lsInit and lsLoaded.
constexpr bool AsBoolean(TkvbLoadState State) {
    return State != lsFail;
}

// The file name a binder created with Name loads (see the header).
std::string LinuxLibraryName(std::string_view Name);

} // namespace kvLibraries
