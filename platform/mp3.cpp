// MP3 decoding over libmpg123 in feed mode, its output fixed to 16-bit mono at 11025 Hz (the library
// resamples and mixes down).
#include "platform/mp3.h"

#include <mpg123.h>

#include <algorithm>
#include <mutex>

namespace plat {
namespace {

constexpr size_t OUTPUT_PIECE_BYTES = 16384;
constexpr size_t PROBE_LIMIT_BYTES = 65536;

void InitLibrary() {
    // Decoders may be constructed on several threads at once; call_once makes the later ones wait
    // until the library is ready.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

CMp3Decoder::CMp3Decoder() {
    InitLibrary();
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    // Without a handle the object still exists, but Decode answers false and bFoundAudio stays
    // false.
    if (!handle) return;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted formats first, so that the single one added next is the only output the
    // library can choose.
    mpg123_format_none(handle);
    if (mpg123_format(handle, MP3_OUTPUT_RATE_HZ, MPG123_MONO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_open_feed(handle) != MPG123_OK) {
        mpg123_delete(handle);
        return;
    }
    m_handle = handle;
}

CMp3Decoder::~CMp3Decoder() {
    if (m_handle) mpg123_delete(m_handle);
}

bool CMp3Decoder::Decode(const uint8_t* data, size_t length_bytes, std::vector<uint8_t>* pcm) {
    if (!m_handle) return false;
    if (length_bytes > 0 && mpg123_feed(m_handle, data, length_bytes) != MPG123_OK) return false;
    for (;;) {
        const size_t start = pcm->size();
        // Grows pcm by a full piece and then trims it to what was written: from 1000 bytes with
        // 4608 decoded, it goes to 17384 and back to 5608.
        pcm->resize(start + OUTPUT_PIECE_BYTES);
        size_t done = 0;
        const int result = mpg123_read(m_handle, pcm->data() + start, OUTPUT_PIECE_BYTES, &done);
        pcm->resize(start + done);
        if (result == MPG123_NEW_FORMAT) {
            m_found_audio = true;
            continue;
        }
        if (result == MPG123_OK) continue;
        // Running out of input is the normal end of a call; the handle keeps a partial frame for
        // the next one.
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) return true;
        return false;
    }
}

bool bIsMp3Stream(const uint8_t* data, size_t length_bytes) {
    CMp3Decoder decoder;
    std::vector<uint8_t> pcm;
    // The result is ignored, because a format found before a failure still counts.
    decoder.Decode(data, std::min(length_bytes, PROBE_LIMIT_BYTES), &pcm);
    return decoder.bFoundAudio();
}

}  // namespace plat
