#include "support/sound_file.h"

#include <sndfile.h>

namespace tahlos::test {

bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int rate, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
  return true;
}

}  // namespace tahlos::test
