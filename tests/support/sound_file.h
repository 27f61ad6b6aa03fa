// Sound files for a test, written from samples in -1..1 and read back as
// 16-bit samples (a track as the program writes it), with libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SF_INFO;  // sndfile.h

namespace tahlos::test {

// format: libsndfile's (e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16). False when
// the file cannot be made.
bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int rate, int format);

// The frames of a sound file as 16-bit samples (every channel, interleaved);
// empty when it cannot be read. info, when given, gets the file's format.
std::vector<int16_t> ReadTrackFile(const std::string& path, SF_INFO* info = nullptr);

}  // namespace tahlos::test
