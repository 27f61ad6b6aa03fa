// The printout through a real PDF queue (cups-pdf, as a laser printer's
// PostScript queue takes it): with the default printer, the print system
// makes pages of the text, and the PDF's text holds every ticket, row by row
// as the printout writes it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "private_cups.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;

constexpr char kBackend[] = "/usr/lib/cups/backend/cups-pdf";
constexpr char kDriver[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// cups-pdf reads its settings only from the system's CUPS folder, in a file
// of the queue's own name (its device URI cups-pdf:/NAME names it): this
// queue's file, sending everything into the test's folder, while it lives.
class CupsPdfSettings {
 public:
  CupsPdfSettings(const std::string& name, const std::string& dir) : path_("/etc/cups/cups-pdf-" + name + ".conf") {
    for (const char* sub : {"pdf", "spool", "log"}) fs::create_directories(dir + "/" + sub);
    fs::permissions(dir + "/pdf", fs::perms::all);
    test::WriteWholeFile(path_, "Out " + dir + "/pdf\nAnonDirName " + dir + "/pdf\nSpool " + dir +
                                    "/spool\nLog " + dir + "/log\nLogType 3\nGrp root\n");
  }
  ~CupsPdfSettings() { fs::remove(path_); }
  CupsPdfSettings(const CupsPdfSettings&) = delete;
  CupsPdfSettings& operator=(const CupsPdfSettings&) = delete;

 private:
  std::string path_;
};

// Ticket t's five rows as the printout writes them: a row's numbers B..O,
// each followed by a comma (the tickets file holds column B's five rows
// first).
std::vector<std::string> TicketRows(const std::string& tickets, int t) {
  std::vector<std::string> rows;
  for (int row = 0; row < 5; ++row) {
    std::string line;
    for (int column = 0; column < 5; ++column)
      line += std::to_string(static_cast<uint8_t>(tickets[static_cast<size_t>(25 * t + 5 * column + row)])) + ",";
    rows.push_back(line);
  }
  return rows;
}

// The text's non-empty lines, trimmed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t from = line.find_first_not_of(" \t\f\r");
    if (from == std::string::npos) continue;
    lines.push_back(line.substr(from, line.find_last_not_of(" \t\f\r") - from + 1));
  }
  return lines;
}

bool HoldsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& rows) {
  for (size_t at = 0; at + rows.size() <= lines.size(); ++at)
    if (std::equal(rows.begin(), rows.end(), lines.begin() + static_cast<long>(at))) return true;
  return false;
}

std::vector<fs::path> Pdfs(const std::string& dir) {
  std::vector<fs::path> pdfs;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
  return pdfs;
}

TEST(PrintJob, ThroughACupsPdfQueueThePagesHoldEveryTicket) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "cups-pdf's backend runs only as root, and reads its settings only from /etc/cups";
  if (::access(kBackend, X_OK) != 0 || ::access(kDriver, R_OK) != 0)
    GTEST_SKIP() << "no cups-pdf here (Debian's printer-driver-cups-pdf)";
  const std::string dir = test::MakeTempDir();
  const std::string name = "tahlos-test-" + std::to_string(::getpid());
  const CupsPdfSettings settings(name, dir + "/cups-pdf");
  test::PrivateCups cups(dir + "/cups");
  fs::create_directories(cups.Backends());
  fs::create_symlink(kBackend, cups.Backends() + "/cups-pdf");
  // Cairo's renderer keeps the text as text on its way through PostScript
  // (Ghostscript's, the default, draws the letters as shapes pdftotext cannot read).
  const std::string why = cups.Start(name, {"-v", "cups-pdf:/" + name, "-P", kDriver, "-o",
                                            "pdftops-renderer-default=pdftocairo"});
  if (!why.empty()) GTEST_SKIP() << "no CUPS scheduler here: " << why;

  // Twenty tickets fill more than one page.
  constexpr int kTickets = 20;
  test::RunOptions o;
  o.args = {std::to_string(kTickets), "t.bin", "init", "print"};
  o.cwd = dir;
  o.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_TIMEOUT_MS", "0"}, {"TAHLOS_LPT1", std::nullopt},
           {"TAHLOS_JOURNAL", "off"},     {"CUPS_SERVER", cups.Socket()}, {"HOME", dir},
           {"LPDEST", std::nullopt},      {"PRINTER", std::nullopt}};
  const test::RunResult r = test::RunProgram(test::TahlosBinary(), o);
  ASSERT_EQ(r.status, 3) << r.err;  // the printout made, the show stopped at once

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string busy;
  while ((!cups.Idle(busy) || Pdfs(dir + "/cups-pdf/pdf").empty()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<fs::path> pdfs = Pdfs(dir + "/cups-pdf/pdf");
  ASSERT_EQ(pdfs.size(), 1u) << "one printout, one job " << busy << "\n" << cups.ErrorLog();

  test::RunOptions text;
  text.args = {"-layout", pdfs[0].string(), "-"};
  const test::RunResult pages = test::RunProgram("/usr/bin/pdftotext", text);
  ASSERT_EQ(pages.status, 0) << pages.err;
  const std::vector<std::string> lines = Lines(pages.out);
  const std::string tickets = test::ReadWholeFile(dir + "/t.bin");
  ASSERT_EQ(tickets.size(), 25u * kTickets);
  for (int t = 0; t < kTickets; ++t) EXPECT_TRUE(HoldsInOrder(lines, TicketRows(tickets, t))) << "ticket " << t + 1;
  EXPECT_EQ(lines.size(), 5u * kTickets) << "nothing but the tickets' rows:\n" << pages.out;
}

}  // namespace
}  // namespace tahlos
