/*
 * Wraps libsndfile so that a test writes or reads a whole file in one call, with the handle opened
 * and closed inside it.
 */
#include "support/sound_file.h"

#include <sndfile.h>

namespace tahlos::test {

bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int rate, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  // With one channel a frame is one sample, so samples.size() below is the frame count.
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
  return true;
}

std::vector<int16_t> ReadTrackFile(const std::string& path, SF_INFO* info) {
  SF_INFO own{};
  SF_INFO& i = info != nullptr ? *info : own;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &i);
  if (f == nullptr) return {};
  // 100 stereo frames need 200 values; the read below counts frames.
  std::vector<int16_t> out(static_cast<size_t>(i.frames * i.channels));
  sf_readf_short(f, out.data(), i.frames);
  sf_close(f);
  return out;
}

}  // namespace tahlos::test
