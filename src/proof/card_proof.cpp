/*
 * Identifies a set of tickets by hash and builds a card's URL. SetBytesOf reads whole tickets,
 * SetIdOf hashes them, and the id then goes into both TicketDigest and CardUrl. Those two share
 * Numbers, so the hashed text and the URL list the cells in the same form.
 */
#include "proof/card_proof.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace tahlos {

namespace {

constexpr size_t kTicketBytes = 25;

// The first `digits` lowercase hex digits of SHA-256 over data.
std::string Sha256Hex(const void* data, size_t size, size_t digits) {
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest gives an empty string, which the callers pass on unchanged.
  if (EVP_Digest(data, size, hash, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length && hex.size() < digits; ++i) {
    hex += kHex[hash[i] >> 4];
    hex += kHex[hash[i] & 15];
  }
  // A byte gives two digits, so an odd count overshoots by one and is trimmed here.
  hex.resize(std::min(hex.size(), digits));
  return hex;
}

std::string Numbers(std::span<const uint8_t> cells) {
  std::string text;
  for (size_t i = 0; i < cells.size(); ++i) text += (i > 0 ? "," : "") + std::to_string(cells[i]);
  return text;
}

}  // namespace

std::string SetIdOf(std::span<const uint8_t> file) {
  // The division drops a partial ticket: 60 bytes count as 2 tickets, and 50 bytes are hashed.
  const size_t tickets = std::min<size_t>(kSetTickets, file.size() / kTicketBytes);
  return Sha256Hex(file.data(), tickets * kTicketBytes, 8);
}

std::vector<uint8_t> SetBytesOf(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(kSetTickets * kTicketBytes);
  if (in) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer also fails the read but sets eof, so it is not an error.
  if (!in && !in.eof()) {
    *why = std::strerror(errno);
    return {};
  }
  bytes.resize(static_cast<size_t>(in.gcount()) / kTicketBytes * kTicketBytes);
  if (bytes.empty()) *why = "no whole ticket in the file";
  return bytes;
}

std::string TicketDigest(std::string_view set, int ticket, std::span<const uint8_t> cells) {
  const std::string text = std::string(set) + ":" + std::to_string(ticket) + ":" + Numbers(cells);
  return Sha256Hex(text.data(), text.size(), 16);
}

std::string CardUrl(std::string_view base, std::string_view set, int ticket, std::span<const uint8_t> cells) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base) + "/card#s=" + std::string(set) + "&t=" + std::to_string(ticket) + "&n=" + Numbers(cells);
}

}  // namespace tahlos
