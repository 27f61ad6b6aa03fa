// tahlos-cards [OPTIONS] TICKETS N OUT.pdf: the first N tickets of the
// tickets file as cards to print, read and checked as the show reads them;
// OUT.pdf "-" is standard output.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "cards/cards.h"
#include "cards/options.h"
#include "base/globals.h"
#include "entry/soubor_losu.h"
#include "platform/io/files.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/signals.h"
#include "proof/card_proof.h"

namespace tahlos {
namespace {

constexpr std::string_view kUsage =
    "Usage: tahlos-cards [OPTIONS] TICKETS N OUT.pdf\n"
    "Writes the first N tickets (1..20) of the tickets file TICKETS as bingo cards\n"
    "to OUT.pdf (- for standard output), with cut marks, each with the set's id.\n"
    "  --title TEXT      the cards' title (VORKAN BINGO)\n"
    "  --subtitle TEXT   a line under it: the hall, the date\n"
    "  --per-page N      1, 2, 4 (the default) or 6 cards a page\n"
    "  --paper PAPER     a4 or letter (TAHLOS_PAPER, else a4)\n"
    "  --large           large print: one card a page, cells of at least 25 mm\n"
    "  --figures         add a sheet of the figures with their prizes\n"
    "  --master          add the caller's sheet of every ticket of the set\n"
    "  --help            this text\n"
    "TAHLOS_WEB_URL=http://ADDRESS:PORT puts a QR code of each card's page on it.\n";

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

// Every ticket the set's id covers, for the master sheet checked as the show checks its own.
std::vector<uint8_t> SetTickets(const std::string& name, bool checked) {
  std::string why;
  std::vector<uint8_t> set = SetBytesOf(HostPath(name), &why);
  if (set.empty()) Fail("Cannot read the tickets file \"" + name + "\": " + why);
  if (const std::string chyba = checked ? ChybaLosu(set) : ""; !chyba.empty()) Fail(chyba);
  return set;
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

void Run(int argc, char** argv) {
  const CardSettings settings = GetCardSettings();
  if (argc == 1 || (argc == 2 && std::string_view(argv[1]) == "-h")) Usage(stdout, 0);
  CardsCommand command = ReadCardsCommand(argc, argv, settings.paper);
  if (command.help) Usage(stdout, 0);
  if (command.arguments != 3) Usage(stderr, 1);
  command.options.web_url = settings.web_url;
  const int count = Count(command.count);
  const std::vector<uint8_t> tickets = Tickets(command.tickets_file, count);
  const std::vector<uint8_t> set = SetTickets(command.tickets_file, command.options.master);
  const std::string& out = command.out;
  RefuseTicketsFile(command.tickets_file, out);
  std::string error;
  const std::vector<uint8_t> pdf = CardsPdf(tickets, set, command.options, &error);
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
