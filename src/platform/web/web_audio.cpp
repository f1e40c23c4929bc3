// The page's audio context at rest while nothing sounds.
//
// In a web page the device is the page's audio context, which costs the browser a few per cent
// of a core for as long as it runs, silence or not. Once nothing has sounded for this long (what
// was mixed last has long been played: the context holds two of SDL's 1024-frame buffers and its
// own few milliseconds) the context is suspended; a sound starting resumes it at the loop's next
// rest, and the mix starts there where the sound starts, so nothing heard is lost.
#include <emscripten.h>

#include <cstdint>

#include "platform/sdl/sdl_target.h"
#include "platform/sound/audio_mixer.h"

namespace {

constexpr uint32_t SilenceBeforeRest = 500;
uint32_t LastSounded = 0;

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

}  // namespace

void SdlTarget::RestAudioWhileSilent(uint32_t now, bool justOpened) {
    if (justOpened || AudioMixer::Sounding()) LastSounded = now;
    const auto sinceSounded = static_cast<int32_t>(now - LastSounded);
    WantAudioContextRunning(sinceSounded < static_cast<int32_t>(SilenceBeforeRest) ? 1 : 0);
}
