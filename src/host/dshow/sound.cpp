// A decoded sound on one OpenAL source of the audio stand-in, centred and without distance.
#include "../audio/audio_internal.h"
#include "dshow_internal.h"

namespace host::dshow {

// Holds one OpenAL source and a share of the audio output from Acquire until destruction, with
// Load filling the single buffer that Play and Stop act on; the source lets go of the buffer
// before both are deleted, and the output is released last.
SoundVoice::~SoundVoice() {
    if (!acquired) return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    if (buffer) alDeleteBuffers(1, &buffer);
    host::audio::ReleaseOutput();
}

bool SoundVoice::Acquire() {
    if (acquired) return true;
    if (!host::audio::AcquireOutput()) return false;
    // Clears an older error, so that the check below speaks for alGenSources alone.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        host::audio::ReleaseOutput();
        return false;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    acquired = true;
    return true;
}

void SoundVoice::Load(const DecodedSound& sound) {
    if (!acquired || sound.stereo.empty()) return;
    if (!buffer) alGenBuffers(1, &buffer);
    // OpenAL refuses new data for a buffer still attached to a source, so it is detached before
    // refilling.
    alSourcei(source, AL_BUFFER, 0);
    alBufferData(buffer, AL_FORMAT_STEREO16, sound.stereo.data(), ALsizei(sound.stereo.size() * sizeof(int16_t)),
                 sound.rate);
    alSourcei(source, AL_BUFFER, ALint(buffer));
}

void SoundVoice::Play() {
    if (acquired && buffer) alSourcePlay(source);
}

void SoundVoice::Stop() {
    if (acquired) alSourceStop(source);
}

}  // namespace host::dshow
