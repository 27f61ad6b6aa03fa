// Moves a finished GIF's colours: the recording learns which palette most
// frames show only at its end, so it is written first with the palette of
// its start as the global colour table, and then copied with the palette
// most frames show as the global table and a local one only on the frames
// that show another. The frames' pixels (their LZW data) are copied as they
// are: every table has the same size, so the code size stays.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace tahlos {

// A colour table of 32 entries, RGB.
using GifColours = std::array<uint8_t, 32 * 3>;

// Copies the GIF in `in` to `out` with global as its global colour table and
// local(i) as frame i's own table (null: none). False when in is not a GIF
// of that table size or a read or a write fails.
bool MoveColourTables(std::FILE* in, std::FILE* out, const GifColours& global,
                      const std::function<const GifColours*(size_t frame)>& local);

}  // namespace tahlos
