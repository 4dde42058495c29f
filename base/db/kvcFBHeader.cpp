/*
 * Defines the callable objects for the Firebird client's entry points and binds them. One macro
 * list is expanded to define them, clear them and look them up, so the three steps cover the same
 * names in the same order. LoadFB loads the one shared TkvcFBLib, and Link fills the addresses
 * that callers then invoke.
 */
#include "base/db/kvcFBHeader.h"

namespace kvcFBHeader {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define KVC_FB_DEFINE_ENTRY(Function) TkvcLibraryEntry<decltype(::Function)> Function{#Function, "fbclient"};
KVC_FB_ENTRIES(KVC_FB_DEFINE_ENTRY)
#undef KVC_FB_DEFINE_ENTRY
#pragma GCC diagnostic pop

static_assert(XSQLDA_LENGTH(0) == 24 - 160 + 160 && XSQLDA_LENGTH(2) == 24 + 2 * 160 && sizeof(XSQLVAR) == 152 + 8, "the client's 64-bit XSQLDA layout");
static_assert(sizeof(ISC_STATUS) == 8 && ISC_STATUS_LENGTH == 20, "the client's 64-bit status vector");

TkvcFBLib& FBLib() {
    static TkvcFBLib lib;
    return lib;
}

void LoadFB() {
    // A static's initialisation runs once; when it raises, the next call
    // tries again.
    static const bool loaded = [] {
        FBLib().Load(false);
        return true;
    }();
    (void)loaded;
}

void add_spb_length(unsigned char*& Position, uint32_t Value) {
    *Position++ = static_cast<unsigned char>(Value);
    *Position++ = static_cast<unsigned char>(Value >> 8);
}

void add_spb_numeric(unsigned char*& Position, uint32_t Value) {
    for (int shift = 0; shift < 32; shift += 8)
        *Position++ = static_cast<unsigned char>(Value >> shift);
}

} // namespace kvcFBHeader

void TkvcFBLib::Link() {
    // A library loaded again after a release is bound afresh.
#define KVC_FB_CLEAR_ENTRY(Function) kvcFBHeader::Function.Address() = nullptr;
    KVC_FB_ENTRIES(KVC_FB_CLEAR_ENTRY)
#undef KVC_FB_CLEAR_ENTRY
    RaiseError = false;
// The string_view makes this a comparison of characters; == between two literals would compare
// addresses. The result is true for isc_attach_database alone, which marks it as required.
#define KVC_FB_LINK_ENTRY(Function) GetAddress(kvcFBHeader::Function.Address(), #Function, #Function == std::string_view("isc_attach_database"));
    KVC_FB_ENTRIES(KVC_FB_LINK_ENTRY)
#undef KVC_FB_LINK_ENTRY
}
