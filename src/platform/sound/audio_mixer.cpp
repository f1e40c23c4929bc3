/*
 * Keeps the single mix state: how many users share the device, a fixed table of borrowed voice
 * pointers, and one module source with its volume. The game thread changes this state only through
 * the setters, each of which holds the device lock. Mix runs on the device's thread without the
 * lock and reads the state in blocks of at most 1024 frames. It sums the module and the voices in
 * 32 bits and clamps the result once.
 */
#include "platform/sound/audio_mixer.h"

#include <algorithm>
#include <array>

#include "platform/sound/audio_backend.h"

namespace AudioMixer {

namespace {

// A null slot in voices is free. An owner must remove its voice before freeing it, because the
// table keeps only the pointer.
struct State {
    int deviceUsers = 0;
    bool deviceOpen = false;
    std::array<Voice*, MaxVoices> voices{};
    ModuleSource module = nullptr;
    void* moduleContext = nullptr;
    int moduleVolume = 64;
};

State S;

// The mix is built in blocks: the device asks for at most 1024 frames, the headless renderer for
// any number.
constexpr int BlockFrames = 1024;

// Releases the backend's device lock on every return path of a setter.
class DeviceLock {
public:
    DeviceLock() { AudioBackend::LockDevice(); }
    ~DeviceLock() { AudioBackend::UnlockDevice(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
};

void MixBlock(int16_t* out, int frames) {
    std::array<int32_t, BlockFrames * Channels> sum{};
    const int samples = frames * Channels;

    if (S.module) {
        std::array<int16_t, BlockFrames * Channels> music{};
        // A source that reports it is finished is dropped, but what it wrote in this block still
        // plays. Any samples it left unwritten stay at zero.
        if (!S.module(S.moduleContext, music.data(), frames)) S.module = nullptr;
        // The volume scales by n/64: at 32, a sample of 1000 contributes 500.
        for (int i = 0; i < samples; ++i) sum[i] = music[i] * S.moduleVolume / 64;
    }

    for (Voice* voice : S.voices) {
        if (voice == nullptr || !voice->playing) continue;
        // After SetVoicePosition the position may lie past the end. Taking the minimum keeps left
        // at zero there instead of letting the unsigned subtraction wrap.
        const size_t left = voice->frameCount - std::min(voice->position, voice->frameCount);
        const int count = static_cast<int>(std::min<size_t>(left, static_cast<size_t>(frames)));
        if (count > 0) {
            const int16_t* from = voice->frames + voice->position * Channels;
            for (int i = 0; i < count * Channels; ++i) sum[i] += from[i];
            voice->position += static_cast<size_t>(count);
        }
        // A voice plays once: at its end it stops, and stays where it stopped.
        if (voice->position >= voice->frameCount) voice->playing = false;
    }

    // Clamping only here lets opposite samples cancel before anything clips: 30000 + 20000 - 25000
    // keeps 25000, whereas clamping after each step would give 7767.
    for (int i = 0; i < samples; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], INT16_MIN, INT16_MAX));
}

}  // namespace

bool AcquireDevice() {
    // Only the first user opens the device. A failed open leaves the count at zero, so the next
    // call tries again.
    if (S.deviceUsers == 0) S.deviceOpen = AudioBackend::OpenDevice();
    if (!S.deviceOpen) return false;
    ++S.deviceUsers;
    return true;
}

void ReleaseDevice() {
    // A release without a matching acquire is ignored, so the count never goes below zero.
    if (S.deviceUsers == 0) return;
    if (--S.deviceUsers > 0) return;
    AudioBackend::CloseDevice();
    S.deviceOpen = false;
}

bool DeviceOpen() { return S.deviceOpen; }

bool AddVoice(Voice* voice) {
    DeviceLock lock;
    for (Voice*& slot : S.voices) {
        if (slot == voice) return true;
        if (slot == nullptr) {
            slot = voice;
            return true;
        }
    }
    // The table is full, and the voice stays unheard.
    return false;
}

void RemoveVoice(Voice* voice) {
    DeviceLock lock;
    for (Voice*& slot : S.voices)
        if (slot == voice) slot = nullptr;
    // Once this returns the device cannot be reading the voice, so its owner may free it.
    voice->playing = false;
}

void StartVoice(Voice* voice, size_t position) {
    DeviceLock lock;
    voice->position = position;
    // A start at or past the end plays nothing: position 100 of a 100-frame sound leaves the voice
    // stopped.
    voice->playing = position < voice->frameCount;
}

void SetVoicePosition(Voice* voice, size_t position) {
    DeviceLock lock;
    voice->position = position;
}

void SetVoiceSound(Voice* voice, const int16_t* frames, size_t frameCount) {
    DeviceLock lock;
    voice->frames = frames;
    voice->frameCount = frameCount;
    // A shorter sound stops a voice whose position now lies past its end.
    if (voice->position >= frameCount) voice->playing = false;
}

void SetModule(ModuleSource source, void* context, int volume) {
    DeviceLock lock;
    S.module = source;
    S.moduleContext = context;
    S.moduleVolume = std::clamp(volume, 0, 64);
}

void SetModuleVolume(int volume) {
    DeviceLock lock;
    S.moduleVolume = std::clamp(volume, 0, 64);
}

void ClearModule() {
    DeviceLock lock;
    S.module = nullptr;
    S.moduleContext = nullptr;
}

bool Sounding() {
    DeviceLock lock;
    if (S.module) return true;
    return std::any_of(S.voices.begin(), S.voices.end(),
                       [](const Voice* voice) { return voice != nullptr && voice->playing; });
}

// A request for 2500 frames is mixed as 1024, 1024 and 452, which keeps MixBlock within its fixed
// arrays.
void Mix(int16_t* out, int frames) {
    while (frames > 0) {
        const int block = std::min(frames, BlockFrames);
        MixBlock(out, block);
        out += block * Channels;
        frames -= block;
    }
}

}  // namespace AudioMixer
