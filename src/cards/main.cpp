// tahlos-cards TICKETS N OUT.pdf: the first N tickets of the tickets file as
// cards to print, read and checked as the show reads them; OUT.pdf "-" is
// standard output.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "cards/cards.h"
#include "base/globals.h"
#include "entry/soubor_losu.h"
#include "platform/io/files.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/signals.h"

namespace tahlos {
namespace {

constexpr std::string_view kUsage =
    "Usage: tahlos-cards TICKETS N OUT.pdf\n"
    "Writes the first N tickets (1..20) of the tickets file TICKETS as bingo cards\n"
    "to OUT.pdf (- for standard output), four cards a page with cut marks.\n"
    "TAHLOS_PAPER=a4 (the default) or letter chooses the paper.\n";

void Usage(std::FILE* to, int status) {
  std::fputs(std::string(kUsage).c_str(), to);
  Exit(status);
}

int Count(std::string_view text) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > PocetLosuMax)
    Fail("N: '" + std::string(text) + "' is not a whole number in 1.." + std::to_string(PocetLosuMax));
  return n;
}

std::vector<uint8_t> Tickets(const std::string& name, int count) {
  const SouborLosu s = NactiSouborLosu(name, count);
  if (s.kratky) {
    std::printf("%s\n%s\n", KratkySouborRadek1(count).c_str(), std::string(KratkySouborRadek2).c_str());
    Exit(1);
  }
  if (!s.chyba.empty()) Fail(s.chyba);
  return s.bajty;
}

constexpr std::string_view kStandardOutput = "-";

// Writing the cards over the tickets would lose the tickets.
void RefuseTicketsFile(const std::string& tickets, const std::string& out) {
  const std::string out_path = out == kStandardOutput ? "/dev/stdout" : HostPath(out);
  if (SameFile(HostPath(tickets), out_path)) Fail("The cards file \"" + out + "\" is the tickets file");
}

void Write(const std::string& out, const std::vector<uint8_t>& pdf) {
  BinFile f;
  const int opened = out == kStandardOutput ? f.UseStandardOutput() : f.CreateReplacing(out);
  if (opened != 0) Fail("Cannot create the cards file \"" + out + "\": " + f.LastReason());
  // A write that fails says so in the run-time's one line; like every other
  // failure of the cards it ends with status 1, the old cards kept.
  try {
    f.BlockWrite(pdf.data(), pdf.size());
    f.Close();
  } catch (const Halt&) {
    Exit(1);
  }
}

void Run(int argc, const char* const* argv) {
  const Paper paper = GetCardSettings().paper;
  if (argc == 1 || (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")))
    Usage(stdout, 0);
  if (argc != 4) Usage(stderr, 1);
  const std::string tickets_file = argv[1];
  const std::string out = argv[3];
  const int count = Count(argv[2]);
  const std::vector<uint8_t> tickets = Tickets(tickets_file, count);
  RefuseTicketsFile(tickets_file, out);
  std::string error;
  const std::vector<uint8_t> pdf = CardsPdf(tickets, paper, &error);
  ReleaseFonts();
  if (pdf.empty()) Fail(error);
  Write(out, pdf);
}

}  // namespace
}  // namespace tahlos

int main(int argc, char** argv) {
  tahlos::HoldStandardStreams();
  tahlos::InstallStopHandlers();  // a signal removes the temporary file in progress
  try {
    tahlos::Run(argc, argv);
  } catch (const tahlos::Halt& h) {
    std::fflush(stdout);
    return h.status;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
