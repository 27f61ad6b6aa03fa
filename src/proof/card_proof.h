// A card is its own proof. Its URL carries the set's id, the ticket's number
// and its 25 numbers; the show publishes the set's id and each ticket's
// digest, so a page can tell a card of this show from one of another set.
//   set    = the first 8 hex digits of SHA-256 over the tickets file's first
//            min(20, whole tickets in the file) tickets (25 bytes each, in the
//            file's layout: column B's five rows first)
//   digest = the first 16 hex digits of SHA-256 over "<set>:<ticket>:<n1>,...,<n25>"
//            (numbers in decimal, in the file's byte order)
//   URL    = <base>/card#s=<set>&t=<ticket>&n=<n1>,...,<n25>
// Hashes, never secrets: anyone may compute them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tahlos {

// The most tickets the set's id covers, and so the bytes to read for it.
inline constexpr int kSetTickets = 20;

// The set's id of a tickets file whose bytes (at least its first 500, or
// all of a shorter file) are given.
std::string SetIdOf(std::span<const uint8_t> file);

// The bytes SetIdOf needs: the file's first kSetTickets tickets, or all its
// whole tickets. Empty, with the reason in why, when it cannot be read.
std::vector<uint8_t> SetBytesOf(const std::string& path, std::string* why);

// A ticket's digest (ticket 1..20, its 25 numbers in the file's order).
std::string TicketDigest(std::string_view set, int ticket, std::span<const uint8_t> cells);

// The card's URL under base (an http or https address; a trailing slash is
// dropped).
std::string CardUrl(std::string_view base, std::string_view set, int ticket, std::span<const uint8_t> cells);

}  // namespace tahlos
