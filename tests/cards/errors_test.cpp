// tahlos-cards called wrongly, on a bad tickets file or a place it cannot
// write: one line (the tickets file's lines as the show gives them), the
// right status, and every file in the folder as it was.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cards/support.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

// Four valid tickets; ticket k holds row r of column c as (c-1)*20 + 5(k-1) + r.
std::string ValidTickets() {
  // Byte 25(k-1) + 5(c-1) + (r-1) is the number at row r of column c, so the file is 100 bytes
  // long. Column c stays within (c-1)*20 + 1 to c*20: the first column holds 1..5 on ticket 1 and
  // 16..20 on ticket 4. Nothing repeats on a ticket, so a test can spoil one byte and know that it
  // is the only fault.
  std::string bytes;
  for (int k = 1; k <= 4; ++k)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) bytes += static_cast<char>((c - 1) * 20 + 5 * (k - 1) + r);
  return bytes;
}

// Maps each path relative to the folder to its contents, so comparing two maps reveals files
// added, removed or altered. Permissions, owners and times are not recorded. A link is followed:
// one to the tickets file shows the tickets' bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    all[name] = e.is_directory() ? "folder" : e.is_regular_file() ? ReadWholeFile(e.path().string()) : "special";
  }
  return all;
}

// A fresh temporary folder for one run, holding valid tickets and an old cards file whose survival
// or replacement the tests can check. The folder owns its directory and deletes it at the end of
// the scope.
struct Folder {
  std::string dir = test::MakeTempDir();
  Folder() {
    WriteWholeFile(Path("t.bin"), ValidTickets());
    WriteWholeFile(Path("cards.pdf"), "the cards of last week");
  }
  ~Folder() {
    std::error_code ec;
    // A test may have taken away the write permission, without which an ordinary user could not
    // delete the contents. The error code overloads keep the destructor from throwing.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  // A copy would delete the same directory a second time, perhaps while the other object still
  // uses it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

// Compared byte for byte. It is expected on standard output with status 0 when help is asked for
// or no argument is given, and on standard error with status 1 when the number of arguments is
// wrong. This string and kShort must stay above kCases, which copies them during initialisation in
// order of definition.
const std::string kUsage =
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
// Expected on standard output although the status is 1, unlike the other failures in the table.
// The 5 is the count asked for in its row.
const std::string kShort = "Pocet losu v souboru je mensi nez pozadovanych 5\n*** program ukoncen ***\n";

// One wrong call and what must come of it. The defaults describe a plain failure, status 1 and
// nothing printed, so a row names only what differs. Designated initialisers must follow the order
// of the fields, so a new field's place matters to the rows that use it.
struct Case {
  const char* what;
  // Rows with as_show need the tickets file first and the count second, because RunCase picks
  // these two by index for the show.
  std::vector<std::string> args;
  // Runs on the new folder before the first snapshot, so what it makes or removes counts as the
  // state to be kept.
  std::function<void(const Folder&)> prepare = [](const Folder&) {};
  std::optional<std::string> paper = std::nullopt;
  std::optional<std::string> web_url = std::nullopt;  // TAHLOS_WEB_URL
  std::optional<std::string> fonts = std::nullopt;  // a fontconfig file written into the folder
  int status = 1;
  std::string out = {};
  std::string err = {};
  rlim_t file_size_limit = RLIM_INFINITY;  // a disk that fills up after so many bytes a file
  bool as_show = false;  // the show gives the same lines and status for these tickets
  bool ordinary_user = false;  // file permissions do not stop root: run as "nobody" then
};

// Runs a program inside the folder with a clean environment plus the variables asked for; an
// absent option or an empty fonts_conf sets no variable. The file size limit is set on the test
// process itself, because a child inherits it, and is put back after the run.
test::RunResult RunIn(const std::string& program, const Folder& f, const std::vector<std::string>& args,
                      const std::optional<std::string>& paper, rlim_t file_size_limit = RLIM_INFINITY,
                      const std::string& fonts_conf = "", std::optional<unsigned> user = std::nullopt,
                      const std::optional<std::string>& web_url = std::nullopt) {
  test::RunOptions o;
  o.user = user;
  o.args = args;
  o.cwd = f.dir;
  o.env = test::CleanEnv();
  // Lets the show run without a display when RunCase calls it for comparison.
  o.env.emplace_back("TAHLOS_VIDEO", "headless");
  if (paper) o.env.emplace_back("TAHLOS_PAPER", *paper);
  if (web_url) o.env.emplace_back("TAHLOS_WEB_URL", *web_url);
  if (!fonts_conf.empty()) o.env.emplace_back("FONTCONFIG_FILE", fonts_conf);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is changed. The hard one stays as it was, so the saved value can be
  // restored without privileges.
  rlimit limit = saved;
  limit.rlim_cur = file_size_limit;
  // An ignored signal stays ignored across exec, so in the program the write returns the error
  // "File too large" that the last row of kCases expects. The setting is not undone afterwards and
  // holds for the rest of the test process.
  signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the program dying
  setrlimit(RLIMIT_FSIZE, &limit);
  const test::RunResult r = test::RunProgram(program, o);
  // Without this the test's own later writes, such as the files of the next folder, would be held
  // to the same limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  return r;
}

// Carries out one row in a folder of its own. The checks are EXPECTs, so a mismatch is reported
// under the row's name and the remaining rows still run.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.what);
  const Folder folder;
  c.prepare(folder);
  // Written before the snapshot; otherwise the font file itself would count as something new in
  // the folder.
  if (c.fonts) WriteWholeFile(folder.Path("fonts.conf"), *c.fonts);
  const std::map<std::string, std::string> before = Snapshot(folder.dir);
  const std::optional<unsigned> user = c.ordinary_user ? test::AsOrdinaryUser(folder.dir) : std::nullopt;
  const test::RunResult r = RunIn(test::CardsBinary(), folder, c.args, c.paper, c.file_size_limit,
                                  c.fonts ? folder.Path("fonts.conf") : "", user, c.web_url);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(Snapshot(folder.dir), before) << "every file as it was, nothing new";
  if (c.as_show) {
    // The show: the same count and file; its console starts with an empty line.
    const test::RunResult show = RunIn(test::TahlosBinary(), folder, {c.args[1], c.args[0]}, std::nullopt);
    // Both programs are compared with each other here; the lines above have already held
    // tahlos-cards to the row's expected text.
    EXPECT_EQ(show.status, r.status);
    EXPECT_EQ(show.out, "\n" + r.out);
    EXPECT_EQ(show.err, r.err);
  }
}

// Each row spoils one thing in an otherwise working call, so the message can be traced to that
// cause. Limits are tested just past their edge: counts 0 and 21, and a title of 81 characters.
// Most rows name the existing cards.pdf, which must keep its old contents; "new.pdf" checks that
// no file appears where there was none. In the subtitle row the byte E1 opens a longer UTF-8
// sequence that the following "l" cannot continue.
const Case kCases[] = {
    {.what = "no arguments", .args = {}, .status = 0, .out = kUsage},
    {.what = "--help", .args = {"--help"}, .status = 0, .out = kUsage},
    {.what = "--help among the arguments", .args = {"t.bin", "4", "cards.pdf", "--help"}, .status = 0, .out = kUsage},
    {.what = "the output missing", .args = {"t.bin", "4"}, .err = kUsage},
    {.what = "one argument too many", .args = {"t.bin", "4", "cards.pdf", "extra"}, .err = kUsage},
    {.what = "no count", .args = {"t.bin", "", "cards.pdf"}, .err = "N: '' is not a whole number in 1..20\n"},
    {.what = "count 0", .args = {"t.bin", "0", "cards.pdf"}, .err = "N: '0' is not a whole number in 1..20\n"},
    {.what = "count 21", .args = {"t.bin", "21", "cards.pdf"}, .err = "N: '21' is not a whole number in 1..20\n"},
    {.what = "count 4x", .args = {"t.bin", "4x", "cards.pdf"}, .err = "N: '4x' is not a whole number in 1..20\n"},
    {.what = "no such tickets file",
     .args = {"none.bin", "4", "cards.pdf"},
     .err = "Cannot open the tickets file \"none.bin\": No such file or directory\n",
     .as_show = true},
    {.what = "a folder as the tickets file",
     .args = {"sub", "4", "cards.pdf"},
     .prepare = [](const Folder& f) { fs::create_directory(f.Path("sub")); },
     .err = "Cannot open the tickets file \"sub\": Is a directory\n",
     .as_show = true},
    {.what = "a file of four tickets asked for five",
     .args = {"t.bin", "5", "cards.pdf"},
     .out = kShort,
     .as_show = true},
    {.what = "a number outside its column",
     .args = {"bad.bin", "4", "cards.pdf"},
     .prepare =
         [](const Folder& f) {
           std::string t = ValidTickets();
           // Ticket 2 starts at byte 25, and column N, the third, at 10 within it, so row 3 is at
           // 12. The 48 that stood there becomes 7, which occurs nowhere else on this ticket,
           // leaving the range as the only rule broken.
           t[25 + 12] = 7;  // ticket 2, column N, row 3
           WriteWholeFile(f.Path("bad.bin"), t);
         },
     .err = "Invalid ticket 2: column N, row 3 holds 7, outside 41..60\n",
     .as_show = true},
    {.what = "a number twice on a ticket",
     .args = {"bad.bin", "4", "cards.pdf"},
     .prepare =
         [](const Folder& f) {
           std::string t = ValidTickets();
           // Ticket 4 starts at byte 75 and its column G at 15 within it. Row 2 changes from 77 to
           // the 76 of row 1, which still lies within the column's 61..80, so only the repetition
           // can be reported.
           t[75 + 16] = t[75 + 15];  // ticket 4, column G, row 2 repeats row 1
           WriteWholeFile(f.Path("bad.bin"), t);
         },
     .err = "Invalid ticket 4: column G, row 2 repeats 76\n",
     .as_show = true},
    {.what = "an unknown paper",
     .args = {"t.bin", "4", "cards.pdf"},
     .paper = "A5",
     .err = "TAHLOS_PAPER: unknown value 'A5' (use a4 or letter)\n"},
    {.what = "paper of another name in capitals",
     .args = {"t.bin", "4", "new.pdf"},
     .paper = "LEGAL",
     .err = "TAHLOS_PAPER: unknown value 'LEGAL' (use a4 or letter)\n"},
    {.what = "cards a page that no page holds",
     .args = {"t.bin", "4", "cards.pdf", "--per-page", "3"},
     .err = "--per-page: '3' is not 1, 2, 4 or 6\n"},
    {.what = "cards a page in words", .args = {"--per-page=four", "t.bin", "4", "cards.pdf"},
     .err = "--per-page: 'four' is not 1, 2, 4 or 6\n"},
    {.what = "an option without its value", .args = {"t.bin", "4", "cards.pdf", "--title"},
     .err = "--title needs a value (tahlos-cards --help)\n"},
    {.what = "an unknown option", .args = {"--colour", "t.bin", "4", "cards.pdf"},
     .err = "Unknown option '--colour' (tahlos-cards --help lists the options)\n"},
    {.what = "an unknown short option", .args = {"t.bin", "-x", "4", "cards.pdf"},
     .err = "Unknown option '-x' (tahlos-cards --help lists the options)\n"},
    {.what = "a paper of another name", .args = {"t.bin", "4", "cards.pdf", "--paper", "a5"},
     .err = "--paper: unknown value 'a5' (use a4 or letter)\n"},
    {.what = "large print four a page", .args = {"--large", "--per-page", "4", "t.bin", "4", "cards.pdf"},
     .err = "--large prints one card a page, not --per-page 4\n"},
    {.what = "a title too long for a card", .args = {"t.bin", "4", "cards.pdf", "--title", std::string(81, 'x')},
     .err = "--title: 81 characters, at most 80\n"},
    {.what = "a subtitle not in UTF-8", .args = {"t.bin", "4", "cards.pdf", "--subtitle", "S\xe1l"},
     .err = "--subtitle: not a line of UTF-8 text\n"},
    {.what = "a title of two lines", .args = {"t.bin", "4", "cards.pdf", "--title", "a\nb"},
     .err = "--title: not a line of UTF-8 text\n"},
    {.what = "a web address of another scheme", .args = {"t.bin", "4", "cards.pdf"}, .web_url = "ftp://10.0.0.1",
     .err = "TAHLOS_WEB_URL: 'ftp://10.0.0.1' is not an http:// or https:// address\n"},
    {.what = "a web address without its scheme", .args = {"t.bin", "4", "cards.pdf"}, .web_url = "10.0.0.1:8080",
     .err = "TAHLOS_WEB_URL: '10.0.0.1:8080' is not an http:// or https:// address\n"},
    {.what = "a web address without a host", .args = {"t.bin", "4", "cards.pdf"}, .web_url = "http:///card",
     .err = "TAHLOS_WEB_URL: 'http:///card' is not an http:// or https:// address\n"},
    {.what = "a web address with a fragment of its own", .args = {"t.bin", "4", "cards.pdf"},
     .web_url = "http://h/#x", .err = "TAHLOS_WEB_URL: 'http://h/#x' is not an http:// or https:// address\n"},
    {.what = "a web address with a space", .args = {"t.bin", "4", "cards.pdf"}, .web_url = "http://a b",
     .err = "TAHLOS_WEB_URL: 'http://a b' is not an http:// or https:// address\n"},
    {.what = "the output in a missing folder",
     .args = {"t.bin", "4", "missing/cards.pdf"},
     .err = "Cannot create the cards file \"missing/cards.pdf\": No such file or directory\n"},
    {.what = "a folder as the output",
     .args = {"t.bin", "4", "sub"},
     .prepare = [](const Folder& f) { fs::create_directory(f.Path("sub")); },
     .err = "Cannot create the cards file \"sub\": Is a directory\n"},
    {.what = "the tickets file as the output",
     .args = {"t.bin", "4", "./t.bin"},
     .err = "The cards file \"./t.bin\" is the tickets file\n"},
    {.what = "a link to the tickets file as the output",
     .args = {"t.bin", "4", "link.pdf"},
     .prepare = [](const Folder& f) { fs::create_symlink("t.bin", f.Path("link.pdf")); },
     .err = "The cards file \"link.pdf\" is the tickets file\n"},
    {.what = "no DejaVu Sans among the fonts",
     .args = {"t.bin", "4", "cards.pdf"},
     .fonts = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n",
     .err = "The font DejaVu Sans is not installed (Debian package fonts-dejavu-core)\n"},
    {.what = "a disk that fills up keeps the old cards",
     .args = {"t.bin", "4", "cards.pdf"},
     .err = "Runtime error 101: write to cards.pdf: File too large\n",
     .file_size_limit = 2000},
};

// All rows share one test, but each gets a fresh folder, so their order does not matter.
TEST(CardsErrors, OneClearLineTheRightStatusAndNothingChanged) {
  for (const Case& c : kCases) RunCase(c);
}

// In a folder the user may not write, new cards can only go into an old
// cards file the user may write; without one, nothing is made.
TEST(CardsErrors, AFolderThatMayNotBeWritten) {
  // If that user could not start the program at all, the runs below would fail for a reason
  // unrelated to the folder.
  if (!test::OrdinaryUserCanRun(test::CardsBinary())) GTEST_SKIP() << "the unprivileged user cannot reach the build's program";
  RunCase({.what = "an unwritable folder, no cards yet",
           .args = {"t.bin", "4", "cards.pdf"},
           .prepare =
               [](const Folder& f) {
                 // The old cards have to go before the folder is closed: removing a name needs
                 // write permission on the folder that holds it. An ASSERT failing here leaves
                 // only the lambda, and RunCase goes on.
                 ASSERT_EQ(unlink(f.Path("cards.pdf").c_str()), 0);
                 ASSERT_EQ(chmod(f.dir.c_str(), 0555), 0);
               },
           .err = "Cannot create the cards file \"cards.pdf\": Permission denied\n",
           .ordinary_user = true});

  // Second half: the same closed folder, but with the old cards file still in it. No new name can
  // be created there, so success means that the existing file itself was written.
  const Folder folder;
  ASSERT_EQ(chmod(folder.dir.c_str(), 0555), 0);
  const test::RunResult r = RunIn(test::CardsBinary(), folder, {"t.bin", "4", "cards.pdf"}, std::nullopt,
                                  RLIM_INFINITY, "", test::AsOrdinaryUser(folder.dir));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(folder.Path("cards.pdf")).substr(0, 5), "%PDF-") << "the old cards replaced in place";
  std::map<std::string, std::string> after = Snapshot(folder.dir);
  // The cards have rightly changed, so they are taken out before the rest is compared: the tickets
  // must be intact and alone.
  after.erase("cards.pdf");
  EXPECT_EQ(after, (std::map<std::string, std::string>{{"t.bin", ValidTickets()}})) << "nothing else in the folder";
}

// The ordinary case, in a writable folder. The header at the very start and the end marker
// somewhere after it show that a PDF was written through to its end in place of the old text.
TEST(CardsErrors, NewCardsReplaceOldOnesWhole) {
  const Folder folder;
  const test::RunResult r = RunIn(test::CardsBinary(), folder, {"t.bin", "4", "cards.pdf"}, std::nullopt);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = ReadWholeFile(folder.Path("cards.pdf"));
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  std::map<std::string, std::string> after = Snapshot(folder.dir);
  after.erase("cards.pdf");
  EXPECT_EQ(after, (std::map<std::string, std::string>{{"t.bin", ValidTickets()}})) << "no temporary file left";
}

}  // namespace
}  // namespace tahlos
