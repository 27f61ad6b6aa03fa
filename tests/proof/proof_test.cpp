// The card's proof against values computed apart from the code under test:
// the hex digests below come from Python's hashlib (and agree with
// sha256sum) over the same bytes and texts, e.g.
//   python3 -c 'import hashlib; print(hashlib.sha256(bytes(TICKETS)).hexdigest()[:8])'
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "proof/card_proof.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

// n valid tickets: ticket k holds row r of column c as (c-1)*20 + (5(k-1) + r-1) % 20 + 1.
std::vector<uint8_t> Tickets(int n) {
  // Column by column, 25 bytes a ticket. Ticket 2 starts at 5 * 1 % 20 + 1 = 6, so its first
  // column is 6 to 10 and its second 26 to 30. The rows repeat after four tickets: ticket 5 has
  // the numbers of ticket 1, and so has ticket 21.
  std::vector<uint8_t> bytes;
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) bytes.push_back(static_cast<uint8_t>((c - 1) * 20 + (5 * (k - 1) + r - 1) % 20 + 1));
  return bytes;
}

// Takes its own copy of the bytes, so the ticket list passed in stays as it was. 0xff is 255,
// beyond the 1 to 100 that Tickets() gives.
std::vector<uint8_t> WithTail(std::vector<uint8_t> bytes, size_t extra) {
  bytes.insert(bytes.end(), extra, 0xff);
  return bytes;
}

TEST(Proof, SetIdCoversTheFirstTwentyWholeTickets) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* set;
  };
  // Rows that share an id differ only in bytes that must not count: 7 bytes are less than a
  // ticket, and both ticket 21 and the 24 bytes lie past byte 20 * 25 = 500.
  const Case cases[] = {
      {"one ticket", Tickets(1), "7afa8ecc"},
      {"four tickets", Tickets(4), "2fec7dc2"},
      {"four tickets and a torn fifth", WithTail(Tickets(4), 7), "2fec7dc2"},
      {"twenty tickets", Tickets(20), "5b04c9ee"},
      {"a twenty-first ticket is not in the set", Tickets(21), "5b04c9ee"},
      {"bytes past the twentieth are not either", WithTail(Tickets(20), 24), "5b04c9ee"},
  };
  for (const Case& c : cases) EXPECT_EQ(SetIdOf(c.file), c.set) << c.what;
}

TEST(Proof, DigestAndUrlOfATicket) {
  const std::vector<uint8_t> file = Tickets(4);
  // Ticket 2 is bytes 25 to 49. The span only points into file, which has to outlive it.
  const std::span<const uint8_t> second = std::span(file).subspan(25, 25);
  // "2fec7dc2:2:6,7,8,9,10,26,...,90"
  EXPECT_EQ(TicketDigest("2fec7dc2", 2, second), "a97eb601129f926d");
  // Each of these two calls changes one argument of the call above, so a digest that left that
  // argument out would still match and fail here.
  EXPECT_NE(TicketDigest("2fec7dc2", 3, second), "a97eb601129f926d") << "the ticket's number is in the digest";
  EXPECT_NE(TicketDigest("2fec7dc3", 2, second), "a97eb601129f926d") << "so is the set";
  const std::string want =
      "http://10.0.0.5:8080/card#s=2fec7dc2&t=2&n=6,7,8,9,10,26,27,28,29,30,46,47,48,49,50,66,67,68,69,70,86,87,88,89,90";
  // One slash must stand before "card" however many the base ends with.
  for (const char* base : {"http://10.0.0.5:8080", "http://10.0.0.5:8080/", "http://10.0.0.5:8080//"})
    EXPECT_EQ(CardUrl(base, "2fec7dc2", 2, second), want) << base;
}

TEST(Proof, SetBytesAreReadFromTheFile) {
  const std::string dir = test::MakeTempDir();
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    size_t bytes;
  };
  // The sizes are whole tickets times 25: 525 bytes are cut to 20 * 25 = 500, and 75 + 10 bytes to
  // 75.
  const Case cases[] = {
      {"twenty-one tickets", Tickets(21), 500},
      {"three tickets and a torn one", WithTail(Tickets(3), 10), 75},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/t.bin";
    test::WriteWholeFile(path, std::string(c.file.begin(), c.file.end()));
    std::string why;
    const std::vector<uint8_t> got = SetBytesOf(path, &why);
    EXPECT_EQ(got.size(), c.bytes) << c.what;
    // SetBytesOf has already cut the bytes and SetIdOf gets the full file here; equal ids show
    // that both cut at the same place.
    EXPECT_EQ(SetIdOf(got), SetIdOf(c.file)) << c.what;
    EXPECT_EQ(why, "") << c.what;
  }
  // One why serves both failures, so the second must replace the text of the first. The 3 bytes of
  // short.bin are a readable file, yet less than the 25 of one ticket.
  std::string why;
  EXPECT_TRUE(SetBytesOf(dir + "/none.bin", &why).empty());
  EXPECT_EQ(why, "No such file or directory");
  test::WriteWholeFile(dir + "/short.bin", "abc");
  EXPECT_TRUE(SetBytesOf(dir + "/short.bin", &why).empty());
  EXPECT_EQ(why, "no whole ticket in the file");
}

}  // namespace
}  // namespace tahlos
