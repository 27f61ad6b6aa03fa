// Makes the show's sound pack: one WAV file (16-bit mono PCM at 44100 Hz) for
// every cue the show names. The caller's words are spoken in Czech by
// espeak-ng; the applause, laughter, bell, jingles and chime are made here
// from a few lines of signal each. The same versions make the same bytes.
//   tahlos_make_pack OUT_DIR
#include <ebur128.h>
#include <espeak-ng/speak_lib.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sound/sound_mixer.h"
#include "platform/sound/caller_words.h"
#include "platform/sound/sound_library.h"

namespace {

constexpr int kRate = tahlos::kSoundRate;
constexpr double kPi = 3.14159265358979323846;
using Samples = std::vector<float>;

// --- words

const char* const kUnits[] = {"", "jedna", "dva", "tři", "čtyři", "pět", "šest", "sedm", "osm", "devět"};
const char* const kTeens[] = {"deset",    "jedenáct",  "dvanáct",  "třináct",  "čtrnáct",
                              "patnáct",  "šestnáct",  "sedmnáct", "osmnáct",  "devatenáct"};
const char* const kTens[] = {"", "", "dvacet", "třicet", "čtyřicet", "padesát", "šedesát", "sedmdesát",
                             "osmdesát", "devadesát", "sto"};

std::string NumberWords(int n) {
  if (n < 10) return kUnits[n];
  if (n < 20) return kTeens[n - 10];
  std::string words = kTens[n / 10];
  if (n % 10 != 0) words += std::string(" ") + kUnits[n % 10];
  return words;
}

struct Word {
  const char* file;  // after the cue folder's prefix, lower case
  const char* text;
};

// What the caller says at each moment of the show.
constexpr Word kWords[] = {
    {"b.wav", "bé"},
    {"i.wav", "i"},  // a lone "í" or "ó" is read "dlouhé í"; "i" and "o" are said as the letters
    {"n.wav", "en"},
    {"g.wav", "gé"},
    {"o.wav", "o"},
    {"cekajici.wav", "Na bingo čekají"},
    {"pozor.wav", "Pozor!"},
    {"1linie.wav", "Jedna linie"},
    {"4rohy.wav", "Čtyři rohy"},
    {"2linie.wav", "Dvě linie"},
    {"sloupec.wav", "Sloupec"},
    {"cen_kriz.wav", "Centrovaný kříž"},  // the figures' names as the screen shows them
    {"dia_kriz.wav", "Diagonální kříž"},
    {"mozaika.wav", "Mozaika"},
    {"kostka.wav", "Hrací kostka"},
    {"bingo.wav", "Bingo!"},
    {"loscislo.wav", "Los číslo"},
    {"hozeno.wav", "Hozeno"},
    {"soutezi.wav", "Soutěží los"},
    {"soutezilosy.wav", "Soutěží losy"},  // the duel's two contestants
    {"a.wav", "a"},
    {"nevadi.wav", "Nevadí"},
    {"tocdal.wav", "Točí dál"},
    {"bonus.wav", "Bonus!"},
    {"plus.wav", "plus"},
    {"tisic.wav", "tisíc"},
    {"krat.wav", "krát"},
    {"2xhotovo.wav", "krát hotovost"},
    {"absolut.wav", "Absolutním vítězem se stává"},
    {"velmark.wav", "Velmark uvádí"},
    {"hru.wav", "zábavnou hru z produkce"},
    {"autor.wav", "Miloše Kracíka"},
    {"vorkan.wav", "Vorkan bingo"},
    {"dve.wav", "dvě"},
    {"zabavu.wav", "Příjemnou zábavu!"},
    {"konec.wav", "A to je konec hry."},
    {"opravdu.wav", "Opravdu. Na shledanou příští rok!"},
};

// Letters and numbers come quickly, one after another: the whole call of a
// ball ("ó", a pause, "sedmdesát", "sedm") must end before the next ball has
// risen. Each letter and ball number is said twice: quickly, and at the
// caller's slower pace for the calls that leave it room.
constexpr int kWordsPerMinute = 185;
constexpr int kNumbersPerMinute = 300;
constexpr int kSlowNumbersPerMinute = 240;

// "Na bingo čeká jeden los", "čekají" two to four "losy", "čeká" five and
// more "losů": the verb and the noun follow the count.
std::string WaitingSentence(int count) {
  const char* const kMasculine[] = {"", "jeden", "dva"};
  const std::string number = count <= 2 ? kMasculine[count] : NumberWords(count);
  if (count == 1) return "Na bingo čeká jeden los";
  if (count <= 4) return "Na bingo čekají " + number + " losy";
  return "Na bingo čeká " + number + " losů";
}

Samples Speak(const std::string& text, int words_per_minute);

// --- signal helpers

// A small generator of our own, so the effects are the same everywhere.
struct Noise {
  uint32_t state;
  float Next() {  // -1..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
  float Between(float a, float b) { return a + (b - a) * (Next() + 1.0f) / 2.0f; }
};

// A two-pole band-pass (constant peak gain) at f Hz.
struct BandPass {
  double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  BandPass(double f, double q) {
    const double w = 2 * kPi * f / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  float operator()(float x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }
};

size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate); }

void Normalise(Samples& s, float peak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top > 0)
    for (float& v : s) v *= peak / top;
}

// The pack's loudness (EBU R 128, LUFS): every word of the caller alike,
// the effects a little below, no peak above kPeakCeiling.
constexpr double kVoiceLufs = -18.0;
constexpr double kEffectsLufs = -21.0;
constexpr float kPeakCeiling = 0.89f;  // -1 dBFS

// The integrated loudness of a sound heard over and over for a second at
// least (a word is shorter than the measure's 400 ms blocks).
double Loudness(const Samples& s) {
  ebur128_state* st = ebur128_init(1, kRate, EBUR128_MODE_I);
  if (st == nullptr || s.empty()) return -HUGE_VAL;
  for (size_t fed = 0; fed < Frames(1.0); fed += s.size()) ebur128_add_frames_float(st, s.data(), s.size());
  double lufs = -HUGE_VAL;
  ebur128_loudness_global(st, &lufs);
  ebur128_destroy(&st);
  return lufs;
}

void ToLoudness(Samples& s, double lufs) {
  const double now = Loudness(s);
  if (!std::isfinite(now)) return;
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  const float gain = std::min(static_cast<float>(std::pow(10.0, (lufs - now) / 20.0)), kPeakCeiling / top);
  for (float& v : s) v *= gain;
}

// A struck tone: partials (ratio, level, decay time) over a fundamental.
struct Partial {
  double ratio, level, decay;
};
void Strike(Samples& out, double at, double f0, const std::vector<Partial>& partials, double level) {
  const size_t start = Frames(at);
  for (size_t i = start; i < out.size(); ++i) {
    const double t = static_cast<double>(i - start) / kRate;
    const double attack = std::min(1.0, t / 0.002);
    double v = 0;
    for (const Partial& p : partials) v += p.level * std::exp(-t / p.decay) * std::sin(2 * kPi * f0 * p.ratio * t);
    out[i] += static_cast<float>(level * attack * v);
  }
}

const std::vector<Partial> kBell = {{1.0, 1.0, 0.45}, {2.76, 0.5, 0.2}, {5.40, 0.25, 0.09}, {8.93, 0.12, 0.05}};
const std::vector<Partial> kChime = {{1.0, 1.0, 0.9}, {2.0, 0.3, 0.4}, {3.0, 0.12, 0.25}};

double Note(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// --- effects

// Many short claps, each a burst of band-limited noise, thicker as the
// applause rises and thinner as it fades.
Samples Applause() {
  const double length = 2.6;
  Samples out(Frames(length), 0.0f);
  Noise noise{0x1234567u};
  for (int c = 0; c < 900; ++c) {
    const double at = noise.Between(0.0f, static_cast<float>(length - 0.05));
    const double density = std::min({1.0, at / 0.5, (length - at) / 1.2});
    if (noise.Between(0, 1) > density) continue;
    BandPass band(noise.Between(900, 2600), 1.4);
    const size_t start = Frames(at), n = Frames(noise.Between(0.008f, 0.02f));
    const float level = noise.Between(0.4f, 1.0f);
    for (size_t i = 0; i < n && start + i < out.size(); ++i)
      out[start + i] += level * band(noise.Next()) * std::exp(-static_cast<float>(i) / (0.25f * n));
  }
  Normalise(out, 0.7f);
  return out;
}

// "Ha ha ha": a voiced pulse train through two vowel formants, falling in
// pitch and level, with breath between.
Samples Laughter() {
  Samples out(Frames(1.5), 0.0f);
  Noise noise{0xBADC0DEu};
  BandPass f1(750, 4), f2(1250, 5), breath(1800, 1);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double syllable = std::fmod(t, 0.19) / 0.19;  // 0..1 within one "ha"
    const double envelope = std::sin(kPi * std::min(1.0, syllable / 0.7)) * std::max(0.0, 1.0 - t / 1.5);
    const double pitch = 260 - 60 * t / 1.5 + 20 * (1 - syllable);
    phase += pitch / kRate;
    const float pulse = static_cast<float>(phase - std::floor(phase)) * 2.0f - 1.0f;  // saw
    const float voiced = f1(pulse) + 0.6f * f2(pulse);
    out[i] = static_cast<float>(envelope) * (voiced + 0.15f * breath(noise.Next()));
  }
  Normalise(out, 0.6f);
  return out;
}

Samples SmallBell() {
  Samples out(Frames(1.2), 0.0f);
  Strike(out, 0.0, 1760, kBell, 1.0);
  Normalise(out, 0.6f);
  return out;
}

// The duel's jingle: a rising run of small bells.
Samples DuelJingle() {
  Samples out(Frames(1.6), 0.0f);
  const int notes[] = {15, 19, 22, 27, 22, 27};  // C6 E6 G6 C7 G6 C7
  for (int k = 0; k < 6; ++k) Strike(out, 0.11 * k, Note(notes[k]), kBell, k < 4 ? 0.8 : 1.0);
  Normalise(out, 0.6f);
  return out;
}

// The show's jingle: a short brassy fanfare (band-limited saw tones).
Samples ShowJingle() {
  Samples out(Frames(2.0), 0.0f);
  struct Tone {
    double at, length;
    int note;
  };
  const Tone tones[] = {{0.0, 0.18, -2}, {0.2, 0.18, 3}, {0.4, 0.18, 7}, {0.6, 1.2, 10}, {0.6, 1.2, 3}, {0.6, 1.2, 7}};
  for (const Tone& tone : tones) {
    const double f = Note(tone.note);
    const size_t start = Frames(tone.at), n = Frames(tone.length + 0.2);
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double envelope = std::min(1.0, t / 0.02) * (t < tone.length ? 1.0 : std::exp(-(t - tone.length) / 0.06));
      double v = 0;
      for (int h = 1; h <= 8; ++h) v += std::sin(2 * kPi * f * h * t) / h;
      out[start + i] += static_cast<float>(0.3 * envelope * v);
    }
  }
  Normalise(out, 0.6f);
  return out;
}

// The wheel's chime: two soft tones, high then low.
Samples Chime() {
  Samples out(Frames(2.6), 0.0f);
  Strike(out, 0.0, Note(7), kChime, 1.0);
  Strike(out, 0.35, Note(3), kChime, 1.0);
  Normalise(out, 0.55f);
  return out;
}

// --- speech

Samples g_speech;

int Collect(short* wav, int count, espeak_EVENT* /*events*/) {
  if (wav != nullptr)
    for (int i = 0; i < count; ++i) g_speech.push_back(static_cast<float>(wav[i]) / 32768.0f);
  return 0;
}

int g_speech_rate = 0;


// Cuts the silence espeak-ng leaves before and after a word, keeping 10 ms.
void Trim(Samples& s) {
  const float threshold = 0.01f;
  auto loud = [&](float v) { return std::fabs(v) > threshold; };
  const auto first = std::find_if(s.begin(), s.end(), loud);
  if (first == s.end()) return s.clear();
  const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
  const size_t margin = Frames(0.01);
  const size_t from = static_cast<size_t>(first - s.begin()) > margin ? static_cast<size_t>(first - s.begin()) - margin : 0;
  const size_t to = std::min(s.size(), static_cast<size_t>(last - s.begin()) + margin);
  s = Samples(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to));
}

Samples Speak(const std::string& text, int words_per_minute) {
  g_speech.clear();
  espeak_SetParameter(espeakRATE, words_per_minute, 0);
  espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  espeak_Synchronize();
  Samples s = tahlos::ToMixerRate(g_speech, g_speech_rate);
  Trim(s);
  ToLoudness(s, kVoiceLufs);
  return s;
}

// The last `seconds` of a sound brought down to silence on a half cosine,
// so that no effect ends on a cut.
void FadeOut(Samples& s, double seconds) {
  const size_t n = std::min(s.size(), Frames(seconds));
  for (size_t i = 0; i < n; ++i) {
    const double left = static_cast<double>(n - 1 - i) / static_cast<double>(n);
    s[s.size() - n + i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * left));
  }
}

// An effect at the effects' loudness, fading out where it ends.
Samples Effect(Samples s) {
  FadeOut(s, 0.25);
  ToLoudness(s, kEffectsLufs);
  return s;
}

// --- files

bool Write(const std::filesystem::path& path, const Samples& s) {
  if (s.empty()) {
    std::fprintf(stderr, "tahlos_make_pack: %s came out silent\n", path.c_str());
    return false;
  }
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) {
    std::fprintf(stderr, "tahlos_make_pack: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  const bool ok = sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size())) == static_cast<sf_count_t>(s.size());
  return sf_close(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--words") == 0) {
    // What each word's file says, for a check of how espeak-ng reads it.
    for (const Word& w : kWords) std::printf("%s\t%s\n", w.file, w.text);
    for (int n = 1; n <= tahlos::facts::kMostTickets; ++n)
      std::printf("%s\t%s\n", tahlos::WaitingCountCue(static_cast<uint8_t>(n)).c_str(), WaitingSentence(n).c_str());
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: tahlos_make_pack OUT_DIR | --words\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  g_speech_rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (g_speech_rate <= 0 || espeak_SetVoiceByName("cs") != EE_OK) {
    std::fprintf(stderr, "tahlos_make_pack: espeak-ng has no Czech voice\n");
    return 1;
  }
  espeak_SetSynthCallback(Collect);

  bool ok = true;
  auto put = [&](const std::string& file, const Samples& s) { ok = Write(out / ("snd" + file), s) && ok; };
  const std::string slow = tahlos::facts::kSlowPrefix;
  for (const Word& w : kWords) {
    const bool letter = std::strlen(w.file) == 5;
    put(w.file, Speak(w.text, letter ? kNumbersPerMinute : kWordsPerMinute));
    if (letter && std::strchr("bingo", w.file[0]) != nullptr) put(slow + w.file, Speak(w.text, kSlowNumbersPerMinute));
  }
  for (int n = 1; n <= tahlos::facts::kMostTickets; ++n)
    put(tahlos::WaitingCountCue(static_cast<uint8_t>(n)), Speak(WaitingSentence(n), kWordsPerMinute));
  // Numbers: 1..20, the tens to 100, and the wheel's doubling factors to 40;
  // the balls' numbers also slowly.
  for (int n = 1; n <= 100; ++n) {
    const bool ball = n <= 20 || n % 10 == 0;
    if (!ball && (n > 40 || n % 2 != 0)) continue;
    const std::string file = std::to_string(n) + ".wav";
    put(file, Speak(NumberWords(n), kNumbersPerMinute));
    if (ball) put(slow + file, Speak(NumberWords(n), kSlowNumbersPerMinute));
  }
  put("potlesk.wav", Effect(Applause()));
  put("smich.wav", Effect(Laughter()));
  put("zvonek.wav", Effect(SmallBell()));
  put("cililink.wav", Effect(DuelJingle()));
  put("kppt.wav", Effect(ShowJingle()));
  put("kolostes.wav", Effect(Chime()));
  espeak_Terminate();
  return ok ? 0 : 1;
}
