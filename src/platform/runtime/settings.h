// The program's settings, read from the environment (see the README).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tahlos {

// Whether to go on with an interrupted show found in its journal.
enum class Resume { Ask, Yes, No };

struct Settings {
  std::string video = "window";          // TAHLOS_VIDEO: window | headless
  bool fullscreen = false;               // TAHLOS_FULLSCREEN=1
  int scale = 0;                         // TAHLOS_SCALE, 0 = largest that fits
  std::optional<uint64_t> seed;          // TAHLOS_SEED (ms time of day at start)
  std::string input;                     // TAHLOS_INPUT: script file
  bool auto_operator = false;            // TAHLOS_OPERATOR=auto
  std::string shots;                     // TAHLOS_SHOTS: directory
  uint32_t timeout_ms = 3600000;         // TAHLOS_TIMEOUT_MS
  std::string cuelog;                    // TAHLOS_CUELOG: file
  std::string drive_d = ".";             // TAHLOS_DRIVE_D
  std::string lpt1 = "|lp -o raw";       // TAHLOS_LPT1
  std::string record;                    // TAHLOS_RECORD: GIF file
  int clock_rate = 1;                    // TAHLOS_CLOCK_RATE: window clock runs this many times real time
  std::string trace;                     // TAHLOS_TRACE: window events and presents, one line each
  bool sound = true;                     // TAHLOS_SOUND=off: no playback in the window
  int volume = 80;                       // TAHLOS_VOLUME: 0..100
  std::string audio;                     // TAHLOS_AUDIO: WAV file of what would be heard
  std::string journal;                   // TAHLOS_JOURNAL: file; empty = the tickets file + ".show"
  Resume resume = Resume::Ask;           // TAHLOS_RESUME: yes | no
  bool presenter = false;                // TAHLOS_PRESENTER=1: the operator's window beside the show
  std::optional<int> show_display;       // TAHLOS_SHOW_DISPLAY: 0-based; none = the last display
  std::string lang = "cs";               // TAHLOS_LANG: cs | en, the operator's window
  std::string state;                     // TAHLOS_STATE: file or FIFO receiving JSON lines
};

// TAHLOS_PAPER, read by the cards alone (the show does not look at it).
enum class Paper { kA4, kLetter };
Paper PaperSetting();

// Reads the environment once; later calls return the same values until
// ReloadSettings (for tests that change the environment).
const Settings& GetSettings();
void ReloadSettings();

}  // namespace tahlos
