// The module library over libxmp: loading from a file at a position, the record the game reads,
// the calls' results, and what the mix hears.
#include "platform/sound/module_player.h"

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "platform/headless/headless_audio.h"

using namespace audio_test;

namespace {

// Path to a real ProTracker module; RealProTrackerModule skips itself when this file is absent.
const char* const TecnoballzModule = "/usr/share/games/tecnoballz/musics/high-score.mod";

// Each test starts from a reset headless back end with the library initialised and audio opened.
// TearDown frees module_ if it is still set, so a test that frees the record itself must set
// module_ back to nullptr.
class ModulePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessAudio::Reset();
        ASSERT_EQ(AInitialize(), MODULE_OK);
        const AudioDeviceRecord device{AnyAudioDevice, 0x0101, 44100};
        ASSERT_EQ(AOpenAudio(&device), MODULE_OK);
    }
    void TearDown() override {
        if (module_) AFreeModuleFile(module_);
        HeadlessAudio::Reset();
    }
    ScratchFolder folder_;
    ModuleRecord* module_ = nullptr;
};

// The test writes the file as SOUND/SQUARE.MOD and loads it as sound\square.mod, so names match
// regardless of case and a backslash acts as a folder separator.
TEST_F(ModulePlayerTest, RecordCarriesTrackCountAtByte38) {
    WriteFile("SOUND/SQUARE.MOD", SquareModule());
    ASSERT_EQ(ALoadModuleFile("sound\\square.mod", &module_, 0), MODULE_OK);
    ASSERT_NE(module_, nullptr);
    uint16_t tracks = 0;
    // The game reads the record as raw bytes, so its layout must keep a 16-bit track count at byte
    // offset 38. memcpy reads those bytes without depending on the field's alignment.
    std::memcpy(&tracks, reinterpret_cast<const uint8_t*>(module_) + 38, 2);
    EXPECT_EQ(tracks, 4);
    EXPECT_STREQ(module_->name, "square test");
}

// A module inside a larger file is read from its position; a position at or past the end of the
// file, a missing file and data libxmp does not know are load failures.
TEST_F(ModulePlayerTest, LoadResults) {
    // Layout: 1000 bytes of 0xAA, then the module, then 77 bytes of 0x55. So position 1000 is
    // where the module starts, position 0 lands on filler that libxmp rejects, and archive.size()
    // is one past the last byte.
    Bytes archive(1000, 0xAA);
    const Bytes module = SquareModule();
    archive.insert(archive.end(), module.begin(), module.end());
    archive.insert(archive.end(), 77, 0x55);
    WriteFile("ARCHIVE.BIN", archive);
    WriteFile("JUNK.MOD", Bytes(4000, 0x11));

    struct Case {
        const char* file;
        DWORD position;
        UINT result;
    } cases[] = {
        {"ARCHIVE.BIN", 1000, MODULE_OK},
        {"archive.bin", 1000, MODULE_OK},
        {"ARCHIVE.BIN", 0, MODULE_ERR_BAD_MODULE},
        {"ARCHIVE.BIN", static_cast<DWORD>(archive.size()), MODULE_ERR_NO_FILE},
        {"ARCHIVE.BIN", 0xFFFFFFF0u, MODULE_ERR_NO_FILE},
        {"MISSING.MOD", 0, MODULE_ERR_NO_FILE},
        {"JUNK.MOD", 0, MODULE_ERR_BAD_MODULE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.position));
        // The record starts as a non-null value, so each failure case proves that the call writes
        // nullptr rather than leaving the pointer untouched.
        ModuleRecord* record = reinterpret_cast<ModuleRecord*>(1);
        EXPECT_EQ(ALoadModuleFile(c.file, &record, c.position), c.result);
        if (c.result == MODULE_OK) {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->trackCount, 4);
            AFreeModuleFile(record);
        } else {
            EXPECT_EQ(record, nullptr);
        }
    }
}

TEST_F(ModulePlayerTest, PlaysAtItsVolumeUntilStopped) {
    WriteFile("SQUARE.MOD", SquareModule(0));
    ASSERT_EQ(ALoadModuleFile("SQUARE.MOD", &module_, 0), MODULE_OK);
    // Play fails while no voices are open.
    EXPECT_EQ(APlayModule(module_), MODULE_ERR_NOT_READY);  // no voices yet
    ASSERT_EQ(AOpenVoices(module_->trackCount), MODULE_OK);
    // The volume range ends at 64: 65 is rejected.
    EXPECT_EQ(ASetModuleVolume(65), MODULE_ERR_BAD_VALUE);
    ASSERT_EQ(ASetModuleVolume(64), MODULE_OK);
    ASSERT_EQ(APlayModule(module_), MODULE_OK);
    // At 44100 frames a second, 22050 frames is half a second of mix.
    const double full = Rms(HeadlessAudio::Render(22050));
    EXPECT_GT(full, 1000.0);
    // Volume 32 is half of 64, and the RMS ratio must come out at 0.5 within 0.02. That means the
    // volume scales the output linearly and takes effect during playback.
    ASSERT_EQ(ASetModuleVolume(32), MODULE_OK);  // while it plays
    const double half = Rms(HeadlessAudio::Render(22050));
    EXPECT_NEAR(half / full, 0.5, 0.02);
    ASSERT_EQ(AStopModule(), MODULE_OK);
    // 4410 frames, a tenth of a second, must be silent once the module is stopped.
    EXPECT_TRUE(Silent(HeadlessAudio::Render(4410)));
}

// The song is one pattern of 64 rows, under 8 seconds: it plays on from its start.
TEST_F(ModulePlayerTest, PlaysOnPastTheSongsEnd) {
    WriteFile("SQUARE.MOD", SquareModule(0));
    ASSERT_EQ(ALoadModuleFile("SQUARE.MOD", &module_, 0), MODULE_OK);
    ASSERT_EQ(AOpenVoices(module_->trackCount), MODULE_OK);
    ASSERT_EQ(APlayModule(module_), MODULE_OK);
    // Nine seconds outlast the song, which is under 8 seconds, so loud output in the following
    // second shows that playback wrapped to the start.
    HeadlessAudio::Render(44100 * 9);
    EXPECT_GT(Rms(HeadlessAudio::Render(44100)), 1000.0);
}

TEST_F(ModulePlayerTest, TooFewVoicesIsAPlayFailure) {
    WriteFile("SQUARE.MOD", SquareModule(0));
    ASSERT_EQ(ALoadModuleFile("SQUARE.MOD", &module_, 0), MODULE_OK);
    EXPECT_EQ(AOpenVoices(0), MODULE_ERR_BAD_VALUE);
    // The voice count must be from 1 to MaxModuleVoices. Two voices are accepted, but that is
    // fewer than the module's 4 tracks, so play then fails.
    EXPECT_EQ(AOpenVoices(MaxModuleVoices + 1), MODULE_ERR_BAD_VALUE);
    ASSERT_EQ(AOpenVoices(2), MODULE_OK);
    EXPECT_EQ(APlayModule(module_), MODULE_ERR_NO_VOICES);
    EXPECT_EQ(APlayModule(nullptr), MODULE_ERR_BAD_VALUE);
    EXPECT_TRUE(Silent(HeadlessAudio::Render(4410)));
}

// A real ProTracker module from a Debian game-data package, loose and from inside a larger file.
TEST_F(ModulePlayerTest, RealProTrackerModule) {
    if (!std::filesystem::exists(TecnoballzModule))
        GTEST_SKIP() << "tecnoballz-data is not installed";
    const Bytes module = ReadFile(TecnoballzModule);
    Bytes archive(4321, 0);
    archive.insert(archive.end(), module.begin(), module.end());
    WriteFile("AUDIO.ONE", archive);
    WriteFile("SOUND/TITEL.MOD", module);

    double loudness[2] = {};
    const struct {
        const char* file;
        DWORD position;
    } places[] = {{"SOUND\\TITEL.MOD", 0}, {"AUDIO.ONE", 4321}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(ALoadModuleFile(places[i].file, &module_, places[i].position), MODULE_OK);
        EXPECT_EQ(module_->trackCount, 4);
        ASSERT_EQ(AOpenVoices(module_->trackCount), MODULE_OK);
        ASSERT_EQ(APlayModule(module_), MODULE_OK);
        loudness[i] = Rms(HeadlessAudio::Render(44100 * 3));
        AStopModule();
        AFreeModuleFile(module_);
        // Clearing module_ here keeps TearDown from freeing this record a second time.
        module_ = nullptr;
    }
    EXPECT_GT(loudness[0], 300.0);
    // The loose file and the copy at offset 4321 must give exactly equal loudness, so loading from
    // a position reads the same module.
    EXPECT_DOUBLE_EQ(loudness[0], loudness[1]);
}

// This test has no fixture, so it resets the back end itself at both ends. With no device, opening
// audio fails, yet loading, opening voices and playing all succeed and the mix stays silent.
TEST(ModulePlayer, NoDeviceLoadsAndPlaysSilently) {
    HeadlessAudio::Reset();
    HeadlessAudio::SetDeviceAvailable(false);
    ScratchFolder folder;
    WriteFile("SQUARE.MOD", SquareModule(0));
    AInitialize();
    const AudioDeviceRecord device{AnyAudioDevice, 0x0101, 44100};
    EXPECT_EQ(AOpenAudio(&device), MODULE_ERR_NO_DEVICE);
    ModuleRecord* module = nullptr;
    ASSERT_EQ(ALoadModuleFile("SQUARE.MOD", &module, 0), MODULE_OK);
    EXPECT_EQ(AOpenVoices(4), MODULE_OK);
    EXPECT_EQ(APlayModule(module), MODULE_OK);
    EXPECT_TRUE(Silent(HeadlessAudio::Render(4410)));
    AFreeModuleFile(module);
    HeadlessAudio::Reset();
}

}  // namespace
