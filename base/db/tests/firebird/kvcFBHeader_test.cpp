/*
 * Checks that the Firebird client library is loaded with its entry points bound, that further
 * connections share that one load, and that numbers are laid out in the byte order the client
 * expects.
 */
#include "base/db/kvcFBHeader.h"

#include "base/db/kvcFirebird.h"
#include "base/db/tests/firebird/kvcFBTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace fb = kvcFBHeader;

TEST(kvcFBHeader, BindsEveryEntryOfTheInstalledClientByName) {
    fb::LoadFB();
    const TkvcFBLib& lib = fb::FBLib();
    EXPECT_TRUE(lib.IsLoaded());
    EXPECT_EQ(lib.LoadedLibrary(), "libfbclient.so.2");
    EXPECT_EQ(lib.InvalidNames(), "");
    EXPECT_GE(fb::isc_get_client_major_version(), 3);
    // A little-endian number as the client reads it.
    const char bytes[] = {0x34, 0x12};
    EXPECT_EQ(fb::isc_vax_integer(bytes, 2), 0x1234);
}

TEST(kvcFBHeader, ConnectionsLoadTheClientOnce) {
    kvctest::UseOwnFirebirdLockFolder();
    auto first = rtl::New<TkvcFBConnection>();
    // Taken after the first connection exists, so the second must add nothing to it.
    const Integer references = fb::FBLib().RefCount();
    auto second = rtl::New<TkvcFBConnection>();
    EXPECT_EQ(fb::FBLib().RefCount(), references);
    EXPECT_GE(references, 1);
}

TEST(kvcFBHeader, ServiceBlockNumbersAreLittleEndian) {
    unsigned char buffer[6] = {};
    unsigned char* position = buffer;
    // Both helpers move the position forward, by 2 and by 4 bytes, with the low byte first.
    fb::add_spb_length(position, 0x0102);
    fb::add_spb_numeric(position, 0x03040506);
    EXPECT_EQ(position, buffer + 6);
    // The explicit length compares all six bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), std::string("\x02\x01\x06\x05\x04\x03", 6));
}
