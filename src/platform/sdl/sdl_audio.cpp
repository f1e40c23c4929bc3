// The SDL back end's output device: 44100 Hz, 16-bit stereo, 1024 frames a callback. The
// callback runs on SDL's audio thread and only mixes; the game thread takes the device lock for
// every change to what it mixes.
#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/sound/audio_backend.h"
#include "platform/sound/audio_mixer.h"

namespace {

SDL_AudioDeviceID Device = 0;

#ifdef __EMSCRIPTEN__
// In a web page the device is the page's audio context, which costs the browser a few per cent
// of a core for as long as it runs, silence or not. Once nothing has sounded for this long (what
// was mixed last has long been played: the context holds two of SDL's 1024-frame buffers and its
// own few milliseconds) the context is suspended; a sound starting resumes it at the loop's next
// rest, and the mix starts there where the sound starts, so nothing heard is lost.
constexpr uint32_t SilenceBeforeRest = 500;
uint32_t LastSounded = 0;
bool JustOpened = false;  // a fresh device counts as having just sounded

// The page suspends the context while it is hidden and resumes it when shown again, and a browser
// lets a context run only after the player's first key or click: each rest asks for the state
// wanted and the context is told only when it differs. A hidden page's context stays suspended.
EM_JS(void, WantAudioContextRunning, (int running), {
    const sdl = Module['SDL2'];
    const context = sdl && sdl.audioContext;
    if (!context || context.state === 'closed') return;
    if (running) {
        if (context.state !== 'running' && !document.hidden) context.resume().catch(function() {});
    } else if (context.state === 'running') {
        context.suspend().catch(function() {});
    }
});
#endif

void SDLCALL FillStream(void*, Uint8* stream, int length) {
    const int frames = length / (AudioMixer::Channels * static_cast<int>(sizeof(int16_t)));
    AudioMixer::Mix(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace

namespace AudioBackend {

bool OpenDevice() {
    if (Device != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = AudioMixer::SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = AudioMixer::Channels;
    want.samples = 1024;
    want.callback = FillStream;
    // No changes allowed: SDL converts to whatever the hardware wants, so the mix is always in
    // the one format.
    SDL_AudioSpec have{};
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(Device, 0);
#ifdef __EMSCRIPTEN__
    JustOpened = true;
#endif
    return true;
}

void CloseDevice() {
    if (Device == 0) return;
    SDL_CloseAudioDevice(Device);
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void LockDevice() {
    if (Device != 0) SDL_LockAudioDevice(Device);
}

void UnlockDevice() {
    if (Device != 0) SDL_UnlockAudioDevice(Device);
}

#ifdef __EMSCRIPTEN__
void RestWhileSilent(uint32_t now) {
    if (Device == 0) return;
    if (JustOpened || AudioMixer::Sounding()) LastSounded = now;
    JustOpened = false;
    const auto sinceSounded = static_cast<int32_t>(now - LastSounded);
    WantAudioContextRunning(sinceSounded < static_cast<int32_t>(SilenceBeforeRest) ? 1 : 0);
}
#else
void RestWhileSilent(uint32_t) {}
#endif

}  // namespace AudioBackend
