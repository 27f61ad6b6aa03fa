// Small files that must survive the machine: written whole or not at all.
// A failure is reported as text, never as a stop: their users go on without.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tahlos {

// Writes bytes to a new temporary file beside path (a unique name, created
// exclusively, so no link is followed), flushes it to the disk and renames it
// over path: path then holds either its old bytes or all the new ones. On
// failure returns the reason and leaves path as it was, with no temporary
// file behind.
std::optional<std::string> WriteDurably(const std::string& path, std::string_view bytes);

// The whole file; nullopt when it does not exist (or no file can have that name). why gets the reason when
// it exists but cannot be read.
std::optional<std::string> ReadWhole(const std::string& path, std::string& why);

// Removes path; true when it is gone (also when it was never there).
bool RemoveFile(const std::string& path);

// Removes the temporary files WriteDurably left for path when a program was
// killed in the middle of a write.
void RemoveStaleTemporaries(const std::string& path);

}  // namespace tahlos
