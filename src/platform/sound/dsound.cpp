/*
 * Provides the DirectSound objects the game calls, built on AudioMixer. Creating the device object
 * takes one share of the mixer's output device, and the last Release of that object gives the
 * share back. Each secondary buffer holds the game's raw bytes, a copy converted to the mix
 * format, and a Voice registered with the mixer. Unlock converts the whole buffer again, so writes
 * are heard only after it. The primary buffer holds nothing: it refuses Lock, Play and
 * SetCurrentPosition.
 */
#include "platform/sound/dsound.h"

#include <cstring>

#include "platform/sound/pcm_convert.h"

namespace {

// The longest sound a buffer may hold once converted: about six minutes of the mix. A format of
// a very low rate could otherwise ask for gigabytes.
constexpr size_t MaxMixFrames = size_t{1} << 24;
// The largest buffer size accepted, checked before any bytes are allocated.
constexpr DWORD MaxBufferBytes = 0x0FFFFFFF;

bool Playable(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format.nChannels != 1 && format.nChannels != 2) return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
    // The block size must match the channels and bits: stereo 16-bit needs 4 bytes a frame.
    if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return false;
    return format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

PcmFormat PcmOf(const WAVEFORMATEX& format) {
    return PcmFormat{format.nChannels, format.wBitsPerSample, format.nSamplesPerSec};
}

}  // namespace

// *object is cleared first, so the caller sees null on every failure.
HRESULT DirectSoundCreate(void*, IDirectSound** object, void*) {
    if (object == nullptr) return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (!AudioMixer::AcquireDevice()) return DSERR_NODRIVER;
    *object = new IDirectSound();
    return DS_OK;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND, DWORD level) {
    return level == DSSCL_NORMAL ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                        void*) {
    if (buffer == nullptr) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (desc == nullptr) return DSERR_INVALIDPARAM;

    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        // The primary buffer is the device's own output: it is held, never filled or played.
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
        auto* primary = new IDirectSoundBuffer();
        primary->primary_ = true;
        *buffer = primary;
        return DS_OK;
    }

    if (desc->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
    WAVEFORMATEX format;
    std::memcpy(&format, desc->lpwfxFormat, sizeof format);
    if (!Playable(format)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes == 0 || desc->dwBufferBytes > MaxBufferBytes) return DSERR_INVALIDPARAM;
    const size_t frames = desc->dwBufferBytes / format.nBlockAlign;
    // The cap is applied to the length after conversion to the mix rate, not to the bytes given.
    if (MixFramesFor(frames, format.nSamplesPerSec) > MaxMixFrames) return DSERR_OUTOFMEMORY;

    auto* secondary = new IDirectSoundBuffer();
    secondary->format_ = format;
    // The buffer starts as silence: unsigned 8-bit PCM centres on 0x80, signed 16-bit on zero.
    secondary->bytes_.assign(desc->dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0x00);
    // Registration fails when the mixer's voice table is full. voiceAdded_ is still false at that
    // point, so the destructor removes nothing.
    if (!AudioMixer::AddVoice(&secondary->voice_)) {
        delete secondary;
        return DSERR_OUTOFMEMORY;
    }
    secondary->voiceAdded_ = true;
    // The silence is converted at once, so the voice has frames of the right length before any
    // Lock.
    secondary->Convert();
    *buffer = secondary;
    return DS_OK;
}

DWORD IDirectSound::Release() {
    // Only the last Release gives back the device share that DirectSoundCreate took.
    if (--refs_ > 0) return refs_;
    AudioMixer::ReleaseDevice();
    delete this;
    return 0;
}

IDirectSoundBuffer::~IDirectSoundBuffer() {
    if (voiceAdded_) AudioMixer::RemoveVoice(&voice_);
}

void IDirectSoundBuffer::Convert() {
    // Every call converts the whole buffer, however few bytes were written.
    std::vector<int16_t> frames = ConvertToMix(PcmOf(format_), bytes_.data(), bytes_.size());
    AudioMixer::SetVoiceSound(&voice_, frames.data(), frames.size() / AudioMixer::Channels);
    // The mixer now reads the new frames; the old ones go when this function returns.
    frames_.swap(frames);
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1,
                                 void** region2, DWORD* bytes2, DWORD) {
    // The outputs are cleared before any check, so a failed call leaves no stale pointers.
    if (region1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
    *region1 = nullptr;
    *bytes1 = 0;
    if (region2) *region2 = nullptr;
    if (bytes2) *bytes2 = 0;
    // Only one lock can be held at a time: a second Lock before Unlock fails.
    if (primary_ || locked_) return DSERR_INVALIDCALL;
    const DWORD size = static_cast<DWORD>(bytes_.size());
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;

    // A lock running past the end wraps to the start: 300 bytes at offset 900 of a 1000-byte
    // buffer give 100 bytes at 900 and 200 at 0.
    const DWORD first = bytes < size - offset ? bytes : size - offset;
    const DWORD second = bytes - first;
    if (second != 0 && (region2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
    *region1 = bytes_.data() + offset;
    *bytes1 = first;
    if (second != 0) {
        *region2 = bytes_.data();
        *bytes2 = second;
    }
    locked_ = true;
    return DS_OK;
}

// The regions passed in are ignored, because converting the whole buffer picks up whatever was
// written.
HRESULT IDirectSoundBuffer::Unlock(void*, DWORD, void*, DWORD) {
    if (!locked_) return DSERR_INVALIDCALL;
    locked_ = false;
    Convert();
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position) {
    if (primary_) return DSERR_INVALIDCALL;
    if (position >= bytes_.size()) return DSERR_INVALIDPARAM;
    // The byte offset becomes a frame of the game's format and then a frame at the mix rate.
    // cursor_ is also where Play starts.
    cursor_ = MixFrameAt(position / format_.nBlockAlign, format_.nSamplesPerSec);
    AudioMixer::SetVoicePosition(&voice_, cursor_);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD, DWORD, DWORD) {
    if (primary_) return DSERR_INVALIDCALL;
    // The flags are ignored: the voice plays once from cursor_ and stops at its end.
    AudioMixer::StartVoice(&voice_, cursor_);
    return DS_OK;
}

DWORD IDirectSoundBuffer::AddRef() { return ++refs_; }

DWORD IDirectSoundBuffer::Release() {
    // The buffer deletes itself when its last reference is released, and its destructor takes the
    // voice out of the mixer.
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
}
