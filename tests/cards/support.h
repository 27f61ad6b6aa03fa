// Running the real tahlos-cards and the poppler tools a user reads cards with.
#pragma once

#include <string>
#include <vector>

#include "support/subprocess.h"

namespace tahlos::test {

std::string CardsBinary();

// A program found on PATH, as a shell would find it.
std::string OnPath(const std::string& name);

// Runs a poppler tool (pdftotext, pdfinfo, pdftoppm) and returns its output;
// a failure fails the test.
std::string Poppler(const std::string& tool, const std::vector<std::string>& args);

// A tickets file of `count` tickets made by the show's own generator.
std::string GeneratedTickets(const std::string& dir, int count);

// The first `digits` hex digits of sha256sum (coreutils) over the bytes:
// the proof computed apart from the code under test.
std::string Sha256Sum(const std::string& bytes, size_t digits);

// The set's id and the card's URL of ticket k (1..) of a tickets file's bytes, so computed.
std::string SetIdOf(const std::string& file);
std::string CardUrlOf(const std::string& base, const std::string& file, int ticket);

// The environment every run starts from: none of the caller's settings.
std::vector<std::pair<std::string, std::optional<std::string>>> CleanEnv();

}  // namespace tahlos::test
