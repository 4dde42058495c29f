/*
 * Follows one sound alias from unnamed to missing file to playable file, with a recording backend
 * in place of the installed one to show which plays really started.
 */
#include "platform/toolkit/tkSoundAlias.h"

#include "platform/toolkit/tkSound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

TEST(TkSoundAlias, PlaysTheNamedFileOnlyWhenItExistsAndNothingPlays) {
    auto recorder = std::make_unique<TRecordingSoundBackend>();
    // SetBackend takes ownership of the recorder, so this raw pointer is valid only while that
    // backend stays installed.
    TRecordingSoundBackend* sounds = recorder.get();
    auto before = tkSound::SetBackend(std::move(recorder));
    const std::string wave = ::testing::TempDir() + "alias_click.wav";
    const std::string missing = ::testing::TempDir() + "alias_missing.wav";

    EXPECT_FALSE(tkSound::PlayAlias("Click")); // no file named
    tkSound::SetAliasFile("Click", missing);
    EXPECT_FALSE(tkSound::PlayAlias("Click")); // the file is not there
    // An empty file is enough here, since the recorder only notes the path.
    std::FILE* f = std::fopen(wave.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    tkSound::SetAliasFile("Click", wave);
    EXPECT_EQ(tkSound::AliasFile("Click"), wave);
    EXPECT_TRUE(tkSound::PlayAlias("Click"));
    EXPECT_FALSE(tkSound::PlayAlias("Click")); // still playing: not interrupted
    sounds->Finish();
    EXPECT_TRUE(tkSound::PlayAlias("Click"));
    EXPECT_EQ(sounds->Started(), (std::vector<std::string>{wave, wave}));
    EXPECT_EQ(sounds->Waits(), 0);

    // Alias and backend outlive the test, so both are put back for later tests.
    tkSound::SetAliasFile("Click", "");
    EXPECT_EQ(tkSound::AliasFile("Click"), "");
    tkSound::SetBackend(std::move(before));
    std::filesystem::remove(wave);
}

} // namespace
