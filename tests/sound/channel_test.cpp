// Which channel a cue plays on, as the show names its cues: the effects over
// the voice, every word, number and letter on the voice.
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/sound_library.h"

namespace tahlos {
namespace {

TEST(ChannelOf, TheShowsEffectsPlayOverTheVoiceAndAllElseOnIt) {
  struct Case {
    const char* path;
    Channel channel;
  };
  const Case cases[] = {
      {"d:\\tp70\\sndkppt.wav", Channel::Effects},      // the show's jingle
      {"d:\\tp70\\sndpotlesk.wav", Channel::Effects},   // applause
      {"d:\\tp70\\sndcililink.WAV", Channel::Effects},  // the duel's jingle
      {"d:\\tp70\\sndZVONEK.WAV", Channel::Effects},    // the right bell
      {"d:\\tp70\\sndSmich.WAV", Channel::Effects},     // the duel's laughter
      {"d:\\tp70\\sndsmich.wav", Channel::Effects},     // the wheel's
      {"d:\\tp70\\sndkolostes.WAV", Channel::Effects},  // the wheel's chime
      {"d:\\tp70\\sndPOZOR.WAV", Channel::Voice},
      {"d:\\tp70\\sndB.WAV", Channel::Voice},
      {"d:\\tp70\\snd40.WAV", Channel::Voice},
      {"d:\\tp70\\snd2xhotovo.wav", Channel::Voice},
      {"d:\\tp70\\sndopravdu.WAV", Channel::Voice},
      // Only the names the show passes: another spelling, folder or name is a word.
      {"d:\\tp70\\sndPOTLESK.WAV", Channel::Voice},
      {"d:\\other\\sndpotlesk.wav", Channel::Voice},
      {"d:\\tp70\\potlesk.wav", Channel::Voice},
      {"", Channel::Voice},
  };
  for (const Case& c : cases) EXPECT_EQ(ChannelOf(c.path), c.channel) << c.path;
}

}  // namespace
}  // namespace tahlos
