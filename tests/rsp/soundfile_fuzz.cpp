// Fuzz entry point for the sound-file reader of recorded speech: any bytes are refused with a reason, or
// decode into chunks of whole sample frames that never exceed a play buffer, reading nothing beyond the
// data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "speech/Digspch.h"
#include "speech/private/soundfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemorySoundInput input(data, size);
    SSoundStream stream;
    std::string reason;
    if (!OpenSoundStream(input, &stream, &reason)) {
        if (reason.empty()) __builtin_trap();
    } else {
        if (stream.data_bytes > input.Remaining()) __builtin_trap();
        CSoundDecoder decoder(stream);
        std::vector<uint8_t> pcm;
        for (size_t length; (length = decoder.NextChunk(input, &pcm)) > 0;)
            if (length > PLAY_CHUNK_BYTES || length % stream.output.block_align != 0) __builtin_trap();
    }
    bIsPlayableSoundFile(data, size, &reason);
    return 0;
}
