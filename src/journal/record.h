// What the journal holds: the whole game at a stop of a draw (its
// state as declared in base/globals.h, the random generator and the clock),
// in a file format of its own (a version, the length and a checksum before
// the contents).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/globals.h"
#include "draw/tah.h"

namespace tahlos::journal {

inline constexpr uint32_t kFormat = 3;

struct Record {
  uint64_t tickets_hash = 0;  // whose show: the hash of the tickets file's bytes
  GameState game;             // the show's state, whole
  uint8_t CekBinOld = 0;      // the main loop's waiting count last worked out
  Zastavka zastavka = Zastavka::PoTahu;  // which stop of the last draw
  std::string generator;      // the random generator's state
  uint32_t clock_ms = 0;      // the clock at the pause
  uint64_t day_ms = 0;        // the time of day then

  // The draws made, and the ball on the drum's neck.
  uint16_t Draws() const;
  uint8_t LastBall() const { return game.BoardBalls[Draws()]; }
  bool operator==(const Record&) const = default;
};

// The file's bytes.
std::string Encode(const Record& record);

// Why bytes are no journal to go on from.
enum class Defect { None, Format, Damaged };

// The most bytes a journal has: its header and the longest contents.
inline constexpr size_t kLargestJournal = 24 + (size_t{1} << 20);

// The journal in the bytes; why says what is wrong otherwise. The bytes may
// be the start of a file of file_size bytes (one larger than a journal).
std::optional<Record> Decode(std::string_view bytes, Defect& defect, std::string& why,
                             std::optional<uint64_t> file_size = std::nullopt);

// Whether the record's tickets, their marks taken off, are these.
bool HoldsTickets(const Record& record, const TLosy& tickets);

// Whether the bytes start as a journal of this program does, whatever follows.
bool IsJournal(std::string_view bytes);

// The hash of a file's bytes that names its tickets.
uint64_t HashOf(std::string_view bytes);

}  // namespace tahlos::journal
