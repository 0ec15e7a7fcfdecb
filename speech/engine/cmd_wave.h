// Wave files for the [:play] command: cmd_read_wav_file reads a RIFF "WAVE" file whole (its "fmt " and
// "data" chunks) into 16- or 8-bit PCM, expanding mu-law (format tag 7) to 16-bit samples.
//
// Usage: plat::WaveFormat format; std::vector<uint8_t> samples; int error = cmd_read_wav_file(path,
// &format, &samples); error is CMD_WAVE_OK or the engine error class to report (sub-code 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"

constexpr int CMD_WAVE_OK = -1;
constexpr int CMD_WAVE_NO_MEMORY = 0;  // error class 0, reported with sub-code 7
constexpr int CMD_WAVE_CANNOT_OPEN = 7;
constexpr int CMD_WAVE_NOT_WAVE = 8;
constexpr int CMD_WAVE_REFUSED = 10;  // the output cannot play the file's format
constexpr int CMD_WAVE_READ_ERROR = 11;
// Sub-codes of CMD_WAVE_CANNOT_OPEN besides 1: the file is not there; its name is too long to be taken.
constexpr uint32_t CMD_WAVE_SUB_MISSING = 2;
constexpr uint32_t CMD_WAVE_SUB_NAME_TOO_LONG = 3;
constexpr uint16_t CMD_WAVE_FORMAT_MULAW = 7;
constexpr uint32_t CMD_WAVE_MAX_BLOCK_ALIGN = 8192;

int cmd_read_wav_file(const std::string& path, plat::WaveFormat* format, std::vector<uint8_t>* samples);
// The 16-bit sample of a mu-law byte (ITU-T G.711).
int16_t cmd_mulaw_sample(uint8_t byte);
