// A sound file for a test, written with libsndfile from samples in -1..1.
#pragma once

#include <string>
#include <vector>

namespace tahlos::test {

// format: libsndfile's (e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16). False when
// the file cannot be made.
bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int rate, int format);

}  // namespace tahlos::test
