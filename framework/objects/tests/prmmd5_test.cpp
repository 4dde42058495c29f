#include "framework/objects/prmmd5.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

using namespace prmmd5;

namespace {

std::string DigestOfBytes(std::string_view bytes) {
    return MD5Str(bytes.data(), static_cast<Cardinal>(bytes.size()));
}

void WriteFile(const std::string& name, std::string_view content) {
    std::ofstream(name, std::ios::binary) << content;
}

} // namespace

TEST(prmmd5, RFC1321TestSuite) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(DigestOfBytes(c.input), c.digest);

        // The same bytes fed in pieces that straddle the 64-byte blocks.
        const std::string input = c.input;
        for (size_t piece : {1u, 7u, 63u, 64u, 65u}) {
            TMD5Context context;
            MD5Init(context);
            for (size_t at = 0; at < input.size(); at += piece)
                MD5Update(context, input.data() + at, static_cast<Cardinal>(std::min(piece, input.size() - at)));
            TMD5Digest digest;
            MD5Final(context, digest);
            EXPECT_EQ(MD5ToStr(digest), c.digest) << "pieces of " << piece;
        }
    }
}

TEST(prmmd5, TextsAreDigestedAsUtf16LittleEndian) {
    // printf TEXT | iconv -t UTF-16LE | md5sum
    EXPECT_EQ(MD5Str("abc"), "ce1473cf80c6b3fda8e3dfc006adc315");
    EXPECT_EQ(MD5Str("مرحبا"), "4d18e8bd159877f210b93548d1df53cf");
    EXPECT_EQ(MD5ToStr(MD5String("abc")), "ce1473cf80c6b3fda8e3dfc006adc315");

    TStringList list;
    list.Add("ab");
    list.Add("c");
    EXPECT_EQ(MD5ToStr(MD5Strings(list)), MD5Str("abc"));
}

TEST(prmmd5, Base36Label) {
    const TMD5Digest abc = StrToMD5("900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5Print36(abc), "wwne9610rn4xc1uek2ry88cprv");
    EXPECT_EQ(MD5Str36("abc", 3), "wwne9610rn4xc1uek2ry88cprv");

    // A zero first word adds nothing: the label starts with the second word.
    TMD5Digest digest{};
    digest[4] = 37; // second word 37 = "11" least significant digit first
    EXPECT_EQ(MD5Print36(digest), "11");
    EXPECT_EQ(MD5Print36(TMD5Digest{}), "");
}

TEST(prmmd5, HexTextToDigest) {
    TMD5Digest expected{};
    expected[0] = 0x0A;
    EXPECT_EQ(StrToMD5("0a"), expected);
    expected[1] = 0xB0; // a lone last digit is the high half
    EXPECT_EQ(StrToMD5("0aB"), expected);

    const std::string hex = "900150983cd24fb0d6963f7d28e17f72";
    EXPECT_EQ(MD5Print(StrToMD5(hex + "ffff")), hex); // past the 32nd character is ignored
    EXPECT_TRUE(MD5Match(StrToMD5(hex), StrToMD5("900150983CD24FB0D6963F7D28E17F72")));
    EXPECT_FALSE(MD5Match(StrToMD5(hex), StrToMD5("0")));

    try {
        StrToMD5("0g");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Error convert to md5 digest");
    }
}

TEST(prmmd5, FileDigests) {
    kvtest::TempDir dir;
    const std::string name = dir.File("body.txt");
    WriteFile(name, "file body\n");

    // md5sum of the bytes; with Extra, of the bytes followed by UTF-16LE "extra".
    EXPECT_EQ(MD5File(name), "d315c128674114287c5f1aeed4309e2e");
    EXPECT_EQ(MD5ToStr(MD5File(name, "extra")), "e8da8d7ab9c63f6ae17d758d7107df3b");

    // A missing or empty file adds no bytes and raises nothing.
    EXPECT_EQ(MD5File(dir.File("missing")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5ToStr(MD5File(dir.File("missing"), "extra")), "ce4f508f5d49347663b7e8bcce77c598");
    WriteFile(dir.File("empty"), "");
    EXPECT_EQ(MD5File(dir.File("empty")), "d41d8cd98f00b204e9800998ecf8427e");
}

// Files of a few MB, their sizes on and around the 1 MiB blocks the file is
// read in, digested as md5sum digests them.
TEST(prmmd5, FileDigestsMatchMd5sum) {
    kvtest::TempDir dir;
    const size_t MiB = size_t{1} << 20;
    const size_t sizes[] = {1, 63, 64, 65, MiB - 1, MiB, MiB + 1, 3 * MiB + 777};
    uint32_t seed = 2463534242u;
    for (const size_t size : sizes) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        std::string content(size, '\0');
        for (char& c : content) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            c = static_cast<char>(seed);
        }
        const std::string name = dir.File("data.bin");
        WriteFile(name, content);
        int status = -1;
        const std::string tool = kvtest::RunTool({"md5sum", "-b", name}, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(MD5File(name), tool.substr(0, 32));
        EXPECT_EQ(MD5File(name), DigestOfBytes(content));
    }
}

// The whole of a file past 4 GiB is hashed, not the low 32 bits of its size.
// The file is sparse: 4 GiB of zeros, then the 7 bytes "kvtail7". Its digest
// was computed once with md5sum.
TEST(prmmd5, FileLargerThan4GiB) {
    kvtest::TempDir dir;
    const std::string name = dir.File("big.bin");
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const off_t fourGiB = off_t{1} << 32;
    ASSERT_EQ(::ftruncate(fd, fourGiB), 0);
    ASSERT_EQ(::pwrite(fd, "kvtail7", 7, fourGiB), 7);
    ::close(fd);

    EXPECT_EQ(MD5File(name), "22eb56ba4309c60168f0de97c3b812ac");
}
