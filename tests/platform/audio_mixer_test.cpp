// Whether the mix has anything to be heard: what a web page's audio context rests by. Whatever
// the mixer calls silent must mix to silence, and whatever sounds must be called so.
#include "platform/sound/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/headless/headless_audio.h"

namespace {

// A module of 300 frames of a constant; then it has no more to give.
int ModuleFramesLeft = 0;
// Stands in for a module that runs out of sound. It zeroes the whole request of frames times
// Channels first, so frames past the end are silent, then fills the first `given` frames with 500.
// It returns false on the call that takes the last frames: with 300 left and 400 asked, given is
// 300, the count drops to 0, and the result is false.
bool ShortModule(void*, int16_t* out, int frames) {
    const int given = std::min(frames, ModuleFramesLeft);
    std::fill(out, out + frames * AudioMixer::Channels, int16_t{0});
    std::fill(out, out + given * AudioMixer::Channels, int16_t{500});
    ModuleFramesLeft -= given;
    return ModuleFramesLeft > 0;
}

// True when every sample is zero, so one nonzero sample anywhere makes the mix count as heard.
bool AllSilent(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

// The steps run in table order on one voice and one module, so each expectation rests on the state
// the earlier steps left behind.
TEST(AudioMixer, SoundingWhileAVoiceOrAModuleHasSoundToGive) {
    HeadlessAudio::Reset();
    ASSERT_TRUE(AudioMixer::AcquireDevice());
    // 200 frames of the constant 1000 on each channel; SetVoiceSound is given the length in
    // frames, not in samples.
    std::vector<int16_t> sound(200 * AudioMixer::Channels, 1000);
    AudioMixer::Voice voice;
    ASSERT_TRUE(AudioMixer::AddVoice(&voice));
    AudioMixer::SetVoiceSound(&voice, sound.data(), 200);

    struct Step {
        const char* what;
        void (*act)(AudioMixer::Voice*);
        bool sounding;
    };
    // Half of the voice is 100 of its 200 frames, so it still sounds; the second Render(100)
    // reaches the end and it stops. A module at volume 0 is still expected to count as sounding.
    const Step steps[] = {
        {"a voice added, not started", [](AudioMixer::Voice*) {}, false},
        {"the voice started", [](AudioMixer::Voice* v) { AudioMixer::StartVoice(v, 0); }, true},
        {"half of it played", [](AudioMixer::Voice*) { HeadlessAudio::Render(100); }, true},
        {"all of it played", [](AudioMixer::Voice*) { HeadlessAudio::Render(100); }, false},
        {"started past its end", [](AudioMixer::Voice* v) { AudioMixer::StartVoice(v, 200); },
         false},
        {"started again, then removed",
         [](AudioMixer::Voice* v) {
             // Removing the voice right after starting it must leave nothing that sounds.
             AudioMixer::StartVoice(v, 0);
             AudioMixer::RemoveVoice(v);
         },
         false},
        {"a module set at volume 0",
         [](AudioMixer::Voice*) {
             // Each SetModule gets a fresh budget of 300 frames, because ShortModule counts down a
             // shared global.
             ModuleFramesLeft = 300;
             AudioMixer::SetModule(ShortModule, nullptr, 0);
         },
         true},
        {"the module cleared", [](AudioMixer::Voice*) { AudioMixer::ClearModule(); }, false},
        {"a module set again",
         [](AudioMixer::Voice*) {
             ModuleFramesLeft = 300;
             AudioMixer::SetModule(ShortModule, nullptr, 64);
         },
         true},
        {"the module played to its end", [](AudioMixer::Voice*) { HeadlessAudio::Render(400); },
         false},
    };
    // Only the steps called silent are mixed: 64 frames must then come out all zeros, which ties
    // Sounding() to what is actually heard.
    for (const Step& step : steps) {
        step.act(&voice);
        EXPECT_EQ(AudioMixer::Sounding(), step.sounding) << step.what;
        if (!step.sounding) {
            EXPECT_TRUE(AllSilent(HeadlessAudio::Render(64))) << step.what;
        }
    }
    // Puts the shared mixer and the headless device back so that later tests start from nothing.
    AudioMixer::RemoveVoice(&voice);
    AudioMixer::ReleaseDevice();
    HeadlessAudio::Reset();
}

}  // namespace
