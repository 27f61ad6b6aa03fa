// Bad input to the real program: each gives one clear line and the right exit
// status, and leaves every file it was given as it was, byte for byte.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "journal/record.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

// The expected texts and byte counts below are built around this number: 4 tickets of 25 bytes
// make 100 bytes, so a 99-byte file is one short, kShort ends its first line with 4, and the
// journal header further down holds 100 (0x64) as its length. Changing it means changing those
// literals and the "4" arguments too.
constexpr int kTickets = 4;
// 1073741824 bytes. The journal test states an excess worked out from this exact value, so it
// cannot be rounded to a decimal gigabyte.
constexpr int64_t kGigabyte = int64_t{1} << 30;

// Four valid tickets; ticket k holds row r of column c as (c-1)*20 + 5(k-1) + r.
std::string ValidTickets() {
  // Bytes go ticket by ticket, then column by column, then down the rows, so with zero-based k, c
  // and r a number sits at 25*k + 5*c + r. The first byte is 1 and the last is 80 + 15 + 5 = 100.
  // Column c stays inside its own twenty numbers and no number comes twice, so a case that changes
  // one byte has exactly one thing wrong.
  std::string bytes;
  for (int k = 1; k <= kTickets; ++k)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) bytes += static_cast<char>((c - 1) * 20 + 5 * (k - 1) + r);
  return bytes;
}

// What the printer gets for ValidTickets: five rows and an empty line each.
std::string ValidPrintout() {
  // The file holds columns and the printer gets rows, so the two inner loops run the other way
  // round from ValidTickets. The first line is "1,21,41,61,81," with the comma after the last
  // number as well, and lines end in CR LF. After five rows an empty line closes the ticket, the
  // last one included.
  const std::string t = ValidTickets();
  std::string out;
  for (int k = 0; k < kTickets; ++k) {
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 5; ++c) out += std::to_string(static_cast<uint8_t>(t[25 * k + 5 * c + r])) + ",";
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

// Read from the source tree, while the program under test is pointed at a copy in a temporary
// folder. Cases may therefore cut, grow or delete the template without touching the shipped one.
std::string ShippedTemplate() { return ReadWholeFile(std::string(TAHLOS_SOURCE_DIR) + "/assets/tp70/sndVORKAN.WKS"); }

// The file must exist already: resizing keeps its first bytes and makes the added part read as
// zeros. On a file system with sparse files the added part takes no disk space, which is what
// makes gigabyte cases affordable.
void Sparse(const std::string& path, int64_t size) { fs::resize_file(path, static_cast<uintmax_t>(size)); }

// Every entry under dir: a file's bytes (a large file by its size and first
// bytes, so a sparse gigabyte is not read), a folder, a link's target.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  // Keys are paths relative to dir, so two snapshots of one folder can be compared as maps: a
  // changed file, a new one and a lost one all show up as a difference. Permissions, owners and
  // times are not recorded.
  std::map<std::string, std::string> all;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    // Links must be tested first, because the directory and regular-file questions follow a link
    // to its target. Recording the target's name instead means that replacing a link by a plain
    // file counts as a change.
    if (e.is_symlink()) {
      all[name] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      all[name] = "folder";
    } else if (e.is_regular_file() && e.file_size() > (1u << 20)) {
      // Above 1 MiB, the size and up to 4096 bytes from the start stand for the file. The string
      // is cut to what fread returned, so a short read does not leave padding that looks like
      // contents.
      std::FILE* f = std::fopen(e.path().c_str(), "rb");
      std::string first(4096, '\0');
      if (f != nullptr) {
        first.resize(std::fread(first.data(), 1, first.size(), f));
        std::fclose(f);
      }
      all[name] = "size " + std::to_string(e.file_size()) + " starting " + first;
    } else if (e.is_regular_file()) {
      all[name] = ReadWholeFile(e.path().string());
    } else {
      // Named pipes end up here and are deliberately not opened: opening one for reading would
      // block until somebody opens it for writing.
      all[name] = "special";
    }
  }
  return all;
}

// A working folder: t.bin with four valid tickets, the template in tp70, a
// script that quits at once (so a run that gets through its tools ends with
// status 0), and the printer as a file.
struct Folder {
  // Initialised before the constructor body runs, so the writes below can already use it. The
  // object owns this folder, and its destructor removes it.
  std::string dir = test::MakeTempDir();
  Folder() {
    WriteWholeFile(dir + "/t.bin", ValidTickets());
    // The folder has to exist before the template is written into it. Cases refer to these files
    // by relative name, since the program runs with dir as its working folder.
    fs::create_directory(dir + "/tp70");
    WriteWholeFile(dir + "/tp70/sndVORKAN.WKS", ShippedTemplate());
    WriteWholeFile(dir + "/quit.script", "at 0 key ctrl+q\nat 10 key a\n");
  }
  ~Folder() {
    // The error code overloads keep the clean-up calls from throwing out of a destructor, so a
    // file that cannot be changed or removed does not end the test run.
    std::error_code ec;
    // Cases take permissions away (0 on files, 0555 on folders), and an ordinary user cannot
    // delete entries from a folder without write permission. A folder gets its rights back before
    // the iterator steps into it. Links are passed over because changing permissions through one
    // would act on its target.
    for (fs::recursive_directory_iterator it(dir, ec), end; it != end; it.increment(ec))
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  // A copy would name the same directory, and the first of the two to be destroyed would delete it
  // under the other.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

// One run of the program and what must come of it. The tables use designated initialisers, which
// C++ requires in declaration order, so a new field must go where the existing entries can still
// name their fields in sequence. Fields left out mean an ordinary run: nothing prepared, status 0,
// empty output and no limit.
struct Case {
  const char* what;
  std::vector<std::string> args;
  // Runs before the first snapshot, so what it creates or breaks belongs to the state that must
  // survive. A failed ASSERT inside it leaves just this function: the test is marked as failed,
  // but RunCase carries on.
  std::function<void(const Folder&)> prepare = [](const Folder&) {};
  // A value sets the variable, after "{dir}" is expanded in it, and nullopt asks for it to be
  // unset. The display case needs the latter to hide the desktop the tests may be running on.
  std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
  int status = 0;
  std::string out = {};  // "{dir}" stands for the folder
  std::string err = {};
  std::string stdout_path = {};
  bool stdout_closed = false;
  // Left empty, the printer file gets no special treatment, and one that appears fails the folder
  // comparison as a new file. Cases that pass "print" but are refused therefore also prove that
  // nothing reached the printer.
  std::optional<std::string> printed = {};  // what the printer file must then hold
  // Example: init with 20 tickets has 20 * 25 = 500 bytes to write, so a limit of 300 makes it
  // fail partway, while the 100 bytes of four tickets would still fit.
  rlim_t file_size_limit = RLIM_INFINITY;    // a disk that fills up after so many bytes a file
  bool err_is_start = false;                 // err is only the start of the line (the rest is the system's)
  // Files made here come after the folder has been given away, so they keep the test process as
  // their owner. Work done in prepare is handed over with the rest.
  std::function<void(const Folder&)> after_handing = {};  // prepares more once the folder is the user's
};

std::string Expand(std::string text, const std::string& dir) {
  // The search goes on behind the inserted path, not from its start, so a folder whose own name
  // contained "{dir}" could not make this loop forever.
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
    text.replace(at, 5, dir);
  return text;
}

// These strings stand before the tables on purpose: objects at namespace scope in one source file
// are initialised from top to bottom, and the tables copy them while they are being built.
const std::string kCreateNoFolder = "Cannot create the tickets file \"missing/t.bin\": No such file or directory\n";
const std::string kShort = "\nPocet losu v souboru je mensi nez pozadovanych 4\n*** program ukoncen ***\n";
const std::string kNoTemplate = "\nFile VORKAN.WKS not found, program terminated.\n";
// Still holds the placeholder. RunCase expands it in the expected text once the temporary folder
// of that run is known.
const std::string kTemplatePath = "{dir}/tp70/sndVORKAN.WKS";

// Runs the program as an ordinary user: as root, as "nobody" with the folder
// given to it.
void RunCase(const Case& c, bool ordinary_user = false) {
  // Adds the case's name to any failure reported in this function, which matters because one test
  // loops over a whole table.
  SCOPED_TRACE(c.what);
  const Folder folder;
  c.prepare(folder);
  test::RunOptions o;
  // Must follow prepare, so that the prepared files go to the user too, and precede after_handing,
  // whose files must not.
  if (ordinary_user) o.user = test::AsOrdinaryUser(folder.dir);
  if (c.after_handing) c.after_handing(folder);
  // Taken after the last preparation step and before the program starts, so a difference found
  // later comes from the run itself.
  const std::map<std::string, std::string> before = Snapshot(folder.dir);
  o.args = c.args;
  o.cwd = folder.dir;
  o.stdout_path = c.stdout_path;
  o.stdout_closed = c.stdout_closed;
  // The same surroundings for each case: no window, drive D and the printer inside the temporary
  // folder, a script that quits, and a fixed seed so that a run can be repeated.
  o.env = {{"TAHLOS_VIDEO", "headless"},
           {"TAHLOS_DRIVE_D", folder.dir},
           {"TAHLOS_LPT1", folder.Path("lpt1")},
           {"TAHLOS_INPUT", folder.Path("quit.script")},
           {"TAHLOS_SEED", "7"},
           {"NO_COLOR", "1"}};
  // Settings exported in the shell of whoever runs the tests would otherwise reach the program and
  // could add files or change its messages.
  for (const char* unset : {"TAHLOS_OPERATOR", "TAHLOS_SHOTS", "TAHLOS_CUELOG", "TAHLOS_RECORD", "TAHLOS_TIMEOUT_MS",
                            "TAHLOS_SCALE", "TAHLOS_FULLSCREEN"})
    o.env.emplace_back(unset, std::nullopt);
  // Added last, because cases give new values to names already in the list, such as TAHLOS_LPT1 or
  // TAHLOS_VIDEO, and count on the later entry taking effect.
  for (const auto& [name, value] : c.env) o.env.emplace_back(name, value ? Expand(*value, folder.dir) : value);
  rlimit saved;
  // Only the soft limit is changed, since an unprivileged process may raise that again up to the
  // hard limit but could not undo a lowered hard one.
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = c.file_size_limit;
  // Both an ignored signal and a resource limit pass through fork and exec, so setting them here
  // reaches the program. With the signal ignored, a write beyond the limit fails with EFBIG, which
  // is the "File too large" in the expected lines.
  signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the program dying
  setrlimit(RLIMIT_FSIZE, &limit);
  const test::RunResult r = test::RunProgram(test::TahlosBinary(), o);
  // Put back at once, because the limit holds for the test process as well: with 300 bytes still
  // in force, the next case could not grow a file to a gigabyte.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, Expand(c.out, folder.dir));
  if (c.err_is_start) {
    // Searching backwards from position 0 can match only at position 0, so this is a starts-with
    // test. The newline count then makes sure that the part not compared is still a single line.
    EXPECT_EQ(r.err.rfind(Expand(c.err, folder.dir), 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  } else {
    EXPECT_EQ(r.err, Expand(c.err, folder.dir));
  }
  std::map<std::string, std::string> after = Snapshot(folder.dir);
  if (c.printed) {
    // Indexing adds an empty entry if the program never made the file, which then fails against
    // the expected text. Erasing it afterwards leaves the rest to be compared with the earlier
    // snapshot, where the printer file did not exist.
    EXPECT_EQ(after["lpt1"], *c.printed);
    after.erase("lpt1");
  }
  EXPECT_EQ(after, before) << "every file as it was, nothing new";
}

// Status 1 goes with input or settings that are refused, 101 with a failed write to a file or
// standard output, and 160 with the printer. The expected output also pins the order of checks: a
// setting that cannot be parsed or opened is reported with nothing printed, while trouble with
// tickets, template or exports follows a first newline. Arguments such as "init" are often there
// to prove that the refusal comes before that tool changes t.bin.
const Case kCases[] = {
    {.what = "no such tickets file",
     .args = {"4", "none.bin"},
     .status = 1,
     .out = "\n",
     .err = "Cannot open the tickets file \"none.bin\": No such file or directory\n"},
    {.what = "a folder as the tickets file",
     .args = {"4", "tp70"},
     .status = 1,
     .out = "\n",
     .err = "Cannot open the tickets file \"tp70\": Is a directory\n"},
    {.what = "a named pipe nobody writes to",
     .args = {"4", "pipe"},
     .prepare = [](const Folder& f) { ASSERT_EQ(mkfifo(f.Path("pipe").c_str(), 0644), 0); },
     .status = 1,
     .out = kShort},
    {.what = "an empty tickets file",
     .args = {"4", "empty.bin"},
     .prepare = [](const Folder& f) { WriteWholeFile(f.Path("empty.bin"), ""); },
     .status = 1,
     .out = kShort},
    {.what = "one byte short",
     .args = {"4", "short.bin"},
     .prepare = [](const Folder& f) { WriteWholeFile(f.Path("short.bin"), ValidTickets().substr(0, 99)); },
     .status = 1,
     .out = kShort},
    {.what = "a number outside its column",
     .args = {"4", "bad.bin", "print", "works"},
     .prepare =
         [](const Folder& f) {
           std::string t = ValidTickets();
           // Ticket 2 begins at byte 25, and 12 = 5*2 + 2 is the third column, third row. The byte
           // was 48; 7 would be fine in the first column but lies outside 41..60.
           t[25 + 12] = 7;  // ticket 2, column N, row 3
           WriteWholeFile(f.Path("bad.bin"), t);
         },
     .status = 1,
     .out = "\n",
     .err = "Invalid ticket 2: column N, row 3 holds 7, outside 41..60\n"},
    {.what = "a number twice on a ticket",
     .args = {"4", "bad.bin", "print", "works"},
     .prepare =
         [](const Folder& f) {
           std::string t = ValidTickets();
           // Ticket 4 begins at byte 75 and its column G at 75 + 15, which holds 60 + 15 + 1 = 76.
           // Copying that over the 77 below keeps the number inside its column's range, so the
           // repeat is the sole error.
           t[75 + 16] = t[75 + 15];  // ticket 4, column G, row 2 repeats row 1
           WriteWholeFile(f.Path("bad.bin"), t);
         },
     .status = 1,
     .out = "\n",
     .err = "Invalid ticket 4: column G, row 2 repeats 76\n"},
    {.what = "a zero byte",
     .args = {"1", "zero.bin"},
     .prepare = [](const Folder& f) { WriteWholeFile(f.Path("zero.bin"), std::string(25, '\0')); },
     .status = 1,
     .out = "\n",
     .err = "Invalid ticket 1: column B, row 1 holds 0, outside 1..20\n"},
    {.what = "a tickets file of a gigabyte loads its first tickets",
     .args = {"4", "big.bin", "print"},
     .prepare =
         [](const Folder& f) {
           WriteWholeFile(f.Path("big.bin"), ValidTickets());
           // What follows the first 100 bytes reads as zeros, and zero is not a valid number. The
           // run can succeed only if the program stops at the four tickets it was asked for.
           Sparse(f.Path("big.bin"), kGigabyte);
         },
     .status = 0,
     .out = "\n",
     .printed = ValidPrintout()},
    {.what = "the generator's folder is missing",
     .args = {"4", "missing/t.bin", "init"},
     .status = 1,
     .out = "\n",
     .err = kCreateNoFolder},
    {.what = "a folder as the generator's file",
     .args = {"4", "tp70", "init"},
     .status = 1,
     .out = "\n",
     .err = "Cannot create the tickets file \"tp70\": Is a directory\n"},
    {.what = "a full disk under the generator",
     .args = {"4", "/dev/full", "init"},
     .status = 101,
     .out = "\n",
     .err = "Runtime error 101: write to /dev/full: No space left on device\n"},
    {.what = "a disk that fills up under the generator",
     .args = {"20", "t.bin", "init"},
     .status = 101,
     .out = "\n",
     .err = "Runtime error 101: write to t.bin: File too large\n",
     .file_size_limit = 300},
    {.what = "a disk that fills up under the export keeps the earlier exports",
     .args = {"4", "t.bin", "works"},
     .prepare =
         [](const Folder& f) {
           // The export fails on its first file, yet both old files must still hold this text
           // afterwards. A version that emptied or overwrote an old export before the new one was
           // complete would fail the comparison.
           for (const char* old : {"tp70/sndVORKAN01.WKS", "tp70/sndVORKAN02.WKS"})
             WriteWholeFile(f.Path(old), "an export of yesterday");
         },
     .status = 101,
     .out = "\n",
     .err = "Runtime error 101: write to d:\\tp70\\sndVORKAN01.WKS: File too large\n",
     .file_size_limit = 300},
    {.what = "a full disk as standard output",
     .args = {"4", "t.bin", "check"},
     .status = 101,
     .out = "",
     .err = "Runtime error 101: write to standard output: No space left on device\n",
     .stdout_path = "/dev/full"},
    {.what = "a closed standard output is not taken by a file",
     .args = {"4", "t.bin", "check"},
     .env = {{"TAHLOS_CUELOG", "{dir}/cues.txt"}, {"TAHLOS_AUDIO", "{dir}/show.wav"}},
     .status = 101,
     .out = "",
     .err = "Runtime error 101: write to standard output: Bad file descriptor\n",
     .stdout_closed = true},
    {.what = "the template missing",
     .args = {"4", "t.bin", "init", "print", "works"},
     .prepare = [](const Folder& f) { fs::remove(f.Path("tp70/sndVORKAN.WKS")); },
     .status = 1,
     .out = kNoTemplate},
    {.what = "a folder in the template's place",
     .args = {"4", "t.bin", "works"},
     .prepare =
         [](const Folder& f) {
           // The fixture has already put the template here, and a directory cannot be created over
           // an existing file.
           fs::remove(f.Path("tp70/sndVORKAN.WKS"));
           fs::create_directory(f.Path("tp70/sndVORKAN.WKS"));
         },
     .status = 1,
     .out = kNoTemplate},
    {.what = "no asset folder at all",
     .args = {"4", "t.bin", "works"},
     .env = {{"TAHLOS_DRIVE_D", "{dir}/nowhere"}},
     .status = 1,
     .out = kNoTemplate},
    {.what = "a template just too big",
     .args = {"4", "t.bin", "works"},
     .prepare = [](const Folder& f) { WriteWholeFile(f.Path("tp70/sndVORKAN.WKS"), ShippedTemplate() + std::string(32768 - ShippedTemplate().size(), ' ')); },
     .status = 1,
     .out = "\n",
     .err = "Template " + kTemplatePath + " is larger than 32767 bytes\n"},
    {.what = "a template of a gigabyte is not read",
     .args = {"4", "t.bin", "init", "print", "works"},
     .prepare = [](const Folder& f) { Sparse(f.Path("tp70/sndVORKAN.WKS"), kGigabyte); },
     .status = 1,
     .out = "\n",
     .err = "Template " + kTemplatePath + " is larger than 32767 bytes\n"},
    {.what = "a template without placeholders",
     .args = {"4", "t.bin", "init", "print", "works"},
     .prepare = [](const Folder& f) { WriteWholeFile(f.Path("tp70/sndVORKAN.WKS"), "a sheet with no fields\n"); },
     .status = 1,
     .out = "\nError"},
    {.what = "an empty template",
     .args = {"4", "t.bin", "works"},
     .prepare = [](const Folder& f) { WriteWholeFile(f.Path("tp70/sndVORKAN.WKS"), ""); },
     .status = 1,
     .out = "\nError"},
    {.what = "a template whose ticket field starts at its last byte",
     .args = {"4", "t.bin", "works"},
     .prepare =
         [](const Folder& f) {
           const std::string t = ShippedTemplate();
           // Keeps everything up to and including the last W, so the field named in the expected
           // message has its first character and nothing after it.
           WriteWholeFile(f.Path("tp70/sndVORKAN.WKS"), t.substr(0, t.rfind('W') + 1));
         },
     .status = 1,
     .out = "\n",
     .err = "Template " + kTemplatePath + ": the ticket number field starts at its last byte\n"},
    {.what = "a folder in the place of the first export",
     .args = {"4", "t.bin", "init", "works"},
     .prepare = [](const Folder& f) { fs::create_directory(f.Path("tp70/sndVORKAN01.WKS")); },
     .status = 1,
     .out = "\nUnable to write! {dir}/tp70/sndVORKAN01.WKS: Is a directory\n"},
    {.what = "a folder in the place of the last export keeps the first ones",
     .args = {"4", "t.bin", "works"},
     .prepare =
         [](const Folder& f) {
           WriteWholeFile(f.Path("tp70/sndVORKAN01.WKS"), "an export of yesterday");
           // The obstacle is at the fourth export, yet the first must keep its old text and the
           // second and third must not appear. The program therefore has to find it before it
           // writes any of them.
           fs::create_directory(f.Path("tp70/sndVORKAN04.WKS"));
         },
     .status = 1,
     .out = "\nUnable to write! {dir}/tp70/sndVORKAN04.WKS: Is a directory\n"},
    {.what = "the generator onto a named pipe nobody reads",
     .args = {"4", "pipe", "init"},
     .prepare = [](const Folder& f) { ASSERT_EQ(mkfifo(f.Path("pipe").c_str(), 0644), 0); },
     .status = 1,
     .out = "\n",
     .err = "Cannot create the tickets file \"pipe\": a named pipe that nobody reads\n"},
    {.what = "an export that is a named pipe nobody reads",
     .args = {"4", "t.bin", "works"},
     .prepare =
         [](const Folder& f) {
           WriteWholeFile(f.Path("tp70/sndVORKAN01.WKS"), "an export of yesterday");
           // Opening a pipe for writing normally blocks until a reader comes, so this run also
           // shows that the program reports the pipe instead of hanging. The old first export must
           // again stay as it is.
           ASSERT_EQ(mkfifo(f.Path("tp70/sndVORKAN02.WKS").c_str(), 0644), 0);
         },
     .status = 1,
     .out = "\nUnable to write! {dir}/tp70/sndVORKAN02.WKS: a named pipe that nobody reads\n"},
    {.what = "no display stops before the tools write",
     .args = {"4", "t.bin", "init", "print", "works"},
     .env = {{"TAHLOS_VIDEO", "window"}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
             {"SDL_VIDEODRIVER", std::nullopt}},
     .status = 1,
     .out = "\n",
     .err = "no display: ",
     .err_is_start = true},
    {.what = "a rejected count leaves an old cue log and an old screenshot",
     .args = {"0", "t.bin", "init"},
     .prepare =
         [](const Folder& f) {
           // The count 0 is refused, so neither this log nor the picture below may be emptied or
           // replaced, although the settings name both as outputs.
           WriteWholeFile(f.Path("cues.txt"), "0\tyesterday's cue\n");
           fs::create_directory(f.Path("shots"));
           WriteWholeFile(f.Path("shots/exit.png"), "yesterday's picture");
         },
     .env = {{"TAHLOS_CUELOG", "{dir}/cues.txt"}, {"TAHLOS_SHOTS", "{dir}/shots"}},
     .status = 1,
     .out = "\nParametr \" 0 \" je nepripustny, zadejte cislo 1 az 20\n"},
    {.what = "a bad tickets file leaves an old cue log",
     .args = {"4", "short.bin"},
     .prepare =
         [](const Folder& f) {
           // 99 of the 100 bytes needed. The log has to survive an error that is found only when
           // the tickets are read, not just one in the arguments.
           WriteWholeFile(f.Path("short.bin"), ValidTickets().substr(0, 99));
           WriteWholeFile(f.Path("cues.txt"), "0\tyesterday's cue\n");
         },
     .env = {{"TAHLOS_CUELOG", "{dir}/cues.txt"}},
     .status = 1,
     .out = kShort},
    {.what = "a cue log that is the tickets file",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_CUELOG", "{dir}/t.bin"}},
     .status = 1,
     .out = "\n",
     .err = "TAHLOS_CUELOG: '{dir}/t.bin' is the tickets file, not a file to write over\n"},
    {.what = "a state stream that is the tickets file",
     .args = {"4", "t.bin"},
     .env = {{"TAHLOS_STATE", "t.bin"}},
     .status = 1,
     .out = "\n",
     .err = "TAHLOS_STATE: 't.bin' is the tickets file, not a file to write over\n"},
    {.what = "a recording that is the template",
     .args = {"4", "t.bin", "works"},
     .env = {{"TAHLOS_RECORD", "tp70/../tp70/sndVORKAN.WKS"}},
     .status = 1,
     .out = "\n",
     .err = "TAHLOS_RECORD: 'tp70/../tp70/sndVORKAN.WKS' is the spreadsheet template, not a file to write over\n"},
    {.what = "a recording that is an export not made yet",
     .args = {"4", "t.bin"},
     .env = {{"TAHLOS_RECORD", "{dir}/tp70/sndVORKAN12.WKS"}},
     .status = 1,
     .out = "\n",
     .err = "TAHLOS_RECORD: '{dir}/tp70/sndVORKAN12.WKS' is an export, not a file to write over\n"},
    {.what = "a screenshot that is the tickets file",
     .args = {"4", "t.png"},
     .prepare =
         [](const Folder& f) {
           WriteWholeFile(f.Path("t.png"), ValidTickets());
           // A shot called t goes to t.png in the screenshot folder, and that folder is set to the
           // one holding the tickets, so the two paths meet. The clash shows only when the
           // script's shot names are taken into account.
           WriteWholeFile(f.Path("shot.script"), "at 0 shot t\nat 0 key ctrl+q\nat 10 key a\n");
         },
     .env = {{"TAHLOS_SHOTS", "{dir}"}, {"TAHLOS_INPUT", "{dir}/shot.script"}},
     .status = 1,
     .out = "\n",
     .err = "TAHLOS_SHOTS: '{dir}/t.png' is the tickets file, not a file to write over\n"},
    {.what = "a printer command that fails",
     .args = {"4", "t.bin", "print"},
     .env = {{"TAHLOS_LPT1", "|exit 3"}},
     .status = 160,
     .out = "\n",
     .err = "Runtime error 160: printer command \"exit 3\": exited with status 3\n"},
    {.what = "a printer in a missing folder, before the generator replaces the tickets",
     .args = {"4", "t.bin", "init", "print"},
     .env = {{"TAHLOS_LPT1", "{dir}/missing/lpt1"}},
     .status = 160,
     .out = "\n",
     .err = "Runtime error 160: printer \"{dir}/missing/lpt1\": No such file or directory\n"},
    {.what = "a full printer",
     .args = {"4", "t.bin", "print"},
     .env = {{"TAHLOS_LPT1", "/dev/full"}},
     .status = 160,
     .out = "\n",
     .err = "Runtime error 160: printer \"/dev/full\": No space left on device\n"},
    {.what = "a bad script line stops before the generator",
     .args = {"4", "t.bin", "init"},
     .prepare = [](const Folder& f) { WriteWholeFile(f.Path("bad.script"), "at 100 click left\nat soon key 3\n"); },
     .env = {{"TAHLOS_INPUT", "{dir}/bad.script"}},
     .status = 1,
     .out = "",
     .err = "TAHLOS_INPUT line 2: expected a time in ms after 'at'\n"},
    {.what = "a missing script",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_INPUT", "{dir}/none.script"}},
     .status = 1,
     .out = "",
     .err = "TAHLOS_INPUT: cannot read '{dir}/none.script': No such file or directory\n"},
    {.what = "a script without end",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_INPUT", "/dev/zero"}},
     .status = 1,
     .out = "",
     .err = "TAHLOS_INPUT: '/dev/zero' is larger than 16 MiB\n"},
    {.what = "a folder as the script",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_INPUT", "{dir}/tp70"}},
     .status = 1,
     .out = "",
     .err = "TAHLOS_INPUT: cannot read '{dir}/tp70': Is a directory\n"},
    {.what = "a bad number setting",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_SCALE", "abc"}},
     .status = 1,
     .out = "",
     .err = "TAHLOS_SCALE: 'abc' is not a whole number in 1..64\n"},
    {.what = "an unknown video",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_VIDEO", "vga"}},
     .status = 1,
     .out = "",
     .err = "TAHLOS_VIDEO: unknown value 'vga' (use window or headless)\n"},
    {.what = "a cue log in a missing folder",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_CUELOG", "{dir}/missing/cues.txt"}},
     .status = 1,
     .out = "",
     .err = "TAHLOS_CUELOG: cannot open '{dir}/missing/cues.txt': No such file or directory\n"},
    {.what = "a track in a missing folder",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_AUDIO", "{dir}/missing/show.wav"}},
     .status = 1,
     .err = "TAHLOS_AUDIO: cannot open '{dir}/missing/show.wav': No such file or directory\n"},
    {.what = "a folder as the track",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_AUDIO", "{dir}/tp70"}},
     .status = 1,
     .err = "TAHLOS_AUDIO: cannot open '{dir}/tp70': Is a directory\n"},
    {.what = "a recording in a missing folder",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_RECORD", "{dir}/missing/show.gif"}},
     .status = 1,
     .err = "TAHLOS_RECORD: cannot open '{dir}/missing/show.gif': No such file or directory\n"},
    {.what = "a folder as the recording",
     .args = {"4", "t.bin", "init"},
     .env = {{"TAHLOS_RECORD", "{dir}/tp70"}},
     .status = 1,
     .err = "TAHLOS_RECORD: cannot open '{dir}/tp70': Is a directory\n"},
};

TEST(BadInput, OneClearLineTheRightStatusAndNothingChanged) {
  // Each case gets a new folder, and the checks in RunCase are EXPECTs, so one failing case does
  // not keep the later ones from running.
  for (const Case& c : kCases) RunCase(c);
}

// File permissions do not stop root: these run as an ordinary user.
const Case kPermissionCases[] = {
    {.what = "an unreadable tickets file",
     .args = {"4", "t.bin"},
     .prepare = [](const Folder& f) { ASSERT_EQ(chmod(f.Path("t.bin").c_str(), 0), 0); },
     .status = 1,
     .out = "\n",
     .err = "Cannot open the tickets file \"t.bin\": Permission denied\n"},
    {.what = "an unreadable template",
     .args = {"4", "t.bin", "init", "works"},
     .prepare = [](const Folder& f) { ASSERT_EQ(chmod(f.Path("tp70/sndVORKAN.WKS").c_str(), 0), 0); },
     .status = 1,
     .out = kNoTemplate},
    {.what = "an unwritable asset folder",
     .args = {"4", "t.bin", "init", "works"},
     .prepare = [](const Folder& f) { ASSERT_EQ(chmod(f.Path("tp70").c_str(), 0555), 0); },
     .status = 1,
     .out = "\nUnable to write! {dir}/tp70/sndVORKAN01.WKS: Permission denied\n"},
    {.what = "a write-protected tickets file",
     .args = {"4", "t.bin", "init"},
     .prepare = [](const Folder& f) { ASSERT_EQ(chmod(f.Path("t.bin").c_str(), 0444), 0); },
     .status = 1,
     .out = "\n",
     .err = "Cannot create the tickets file \"t.bin\": Permission denied\n"},
    {.what = "a write-protected export, before the generator replaces the tickets",
     .args = {"4", "t.bin", "init", "works"},
     .prepare =
         [](const Folder& f) {
           // The protected file is the second export, so the refusal must come before the first is
           // written and, as "init" is given too, before t.bin gets new tickets.
           WriteWholeFile(f.Path("tp70/sndVORKAN02.WKS"), "an export of yesterday");
           ASSERT_EQ(chmod(f.Path("tp70/sndVORKAN02.WKS").c_str(), 0444), 0);
         },
     .status = 1,
     .out = "\nUnable to write! {dir}/tp70/sndVORKAN02.WKS: Permission denied\n"},
    {.what = "a cue log that may not be written",
     .args = {"4", "t.bin", "init"},
     .prepare =
         [](const Folder& f) {
           WriteWholeFile(f.Path("cues.txt"), "0\tyesterday's cue\n");
           ASSERT_EQ(chmod(f.Path("cues.txt").c_str(), 0444), 0);
         },
     .env = {{"TAHLOS_CUELOG", "{dir}/cues.txt"}},
     .status = 1,
     .out = "",
     .err = "TAHLOS_CUELOG: cannot open '{dir}/cues.txt': Permission denied\n"},
    {.what = "a track that may not be written",
     .args = {"4", "t.bin", "init"},
     .prepare =
         [](const Folder& f) {
           WriteWholeFile(f.Path("show.wav"), "yesterday's track");
           ASSERT_EQ(chmod(f.Path("show.wav").c_str(), 0444), 0);
         },
     .env = {{"TAHLOS_AUDIO", "{dir}/show.wav"}},
     .status = 1,
     .err = "TAHLOS_AUDIO: cannot open '{dir}/show.wav': Permission denied\n"},
    {.what = "a recording that may not be written, named through a link",
     .args = {"4", "t.bin", "init"},
     .prepare =
         [](const Folder& f) {
           WriteWholeFile(f.Path("show.gif"), "yesterday's recording");
           ASSERT_EQ(chmod(f.Path("show.gif").c_str(), 0444), 0);
           // The target is relative and resolves beside the link. The message must name the path
           // the user gave, not show.gif, and the snapshot would notice if the link itself were
           // replaced by a file.
           fs::create_symlink("show.gif", f.Path("link.gif"));
         },
     .env = {{"TAHLOS_RECORD", "{dir}/link.gif"}},
     .status = 1,
     .err = "TAHLOS_RECORD: cannot open '{dir}/link.gif': Permission denied\n"},
    {.what = "a state stream that may not be written",
     .args = {"4", "t.bin", "init"},
     .prepare =
         [](const Folder& f) {
           WriteWholeFile(f.Path("state.jsonl"), "{}\n");
           ASSERT_EQ(chmod(f.Path("state.jsonl").c_str(), 0444), 0);
         },
     .env = {{"TAHLOS_STATE", "{dir}/state.jsonl"}},
     .status = 1,
     .err = "TAHLOS_STATE: cannot open '{dir}/state.jsonl': Permission denied\n"},
};

TEST(BadInput, FilesTheUserMayNotReadOrWrite) {
  // Checked first because otherwise each case would fail for a reason that has nothing to do with
  // its subject.
  if (!test::OrdinaryUserCanRun(test::TahlosBinary())) GTEST_SKIP() << "the unprivileged user cannot reach the build's program";
  for (const Case& c : kPermissionCases) RunCase(c, true);
}

// An output named by a file of root's in the user's own folder: the folder
// would let a rename replace it, the file's owner says no.
TEST(BadInput, OutputsOfAnotherOwnerInTheUsersFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  if (!test::OrdinaryUserCanRun(test::TahlosBinary())) GTEST_SKIP() << "the unprivileged user cannot reach the build's program";
  // The same situation for three outputs; the setting's name serves as the case's title, as the
  // variable to set and as the start of the expected line.
  for (const char* setting : {"TAHLOS_AUDIO", "TAHLOS_RECORD", "TAHLOS_STATE"}) {
    Case c{.what = setting,
           .args = {"4", "t.bin", "init"},
           .env = {{setting, "{dir}/root.out"}},
           .status = 1,
           .err = std::string(setting) + ": cannot open '{dir}/root.out': Permission denied\n"};
    // Has to be after_handing: written in prepare, the file would be given to the user with the
    // rest of the folder, and the run would be allowed to write it.
    c.after_handing = [](const Folder& f) { WriteWholeFile(f.Path("root.out"), "root's own"); };
    RunCase(c, true);
  }
}


// A gigabyte named as the tickets file or as its journal is read only as far
// as a show can use it (its tickets; one byte more than a journal has), so
// a run whose memory is far smaller goes on as with small files, with the
// same lines.
TEST(BadInput, FilesOfAGigabyteAreReadOnlyAsFarAsTheyAreUsed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build maps terabytes of shadow memory, past the address-space limit this test sets";
#endif
  const Folder folder;
  WriteWholeFile(folder.Path("big.bin"), ValidTickets());
  Sparse(folder.Path("big.bin"), kGigabyte);
  // A journal's header (this program's format, 100 bytes of contents), then nothing.
  static_assert(journal::kFormat < 256);
  // The length of 16 is spelled out because the literal contains zero bytes, at the first of which
  // a plain C string would end. It is made of 8 bytes of signature, 4 for the format and 4 for the
  // length, low byte first.
  std::string header("TAHLOSJ\n\0\0\0\0\x64\0\0\0", 16);
  // Fills the low byte of the format field alone, which is why the assertion above requires a
  // format below 256.
  header[8] = static_cast<char>(journal::kFormat);
  // Eight more zero bytes bring the header to 24. The first 24 + 100 = 124 bytes are then what the
  // journal claims to have, and the rest of the gigabyte is excess.
  WriteWholeFile(folder.Path("big.bin.show"), header + std::string(8, '\0'));
  Sparse(folder.Path("big.bin.show"), kGigabyte);
  const auto run = [&](std::optional<std::string> resume) {
    test::RunOptions o;
    o.cwd = folder.dir;
    // prlimit starts the program with 512 MiB of address space, half the size of either big file,
    // so loading or mapping one whole could not succeed. The option must come before the program's
    // path, and what follows the path goes to the program.
    o.args = {"--as=" + std::to_string(512 << 20), test::TahlosBinary(), "4", "big.bin"};
    // The show runs by itself and no script is given, so nothing tells it to quit; the timeout
    // ends it, with the status 3 expected below. A nullopt for resume leaves TAHLOS_RESUME unset.
    o.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", "7"},
             {"TAHLOS_TIMEOUT_MS", "60000"}, {"TAHLOS_DRIVE_D", folder.dir}, {"TAHLOS_RESUME", resume},
             {"TAHLOS_INPUT", std::nullopt}, {"TAHLOS_JOURNAL", std::nullopt}, {"TAHLOS_CUELOG", std::nullopt},
             {"TAHLOS_SHOTS", std::nullopt}, {"TAHLOS_RECORD", std::nullopt}};
    return test::RunProgram("/usr/bin/prlimit", o);
  };
  // The snapshot holds the size and the first 4096 bytes of so large a file, which covers the
  // whole header without reading a gigabyte here.
  const std::string journal_before = Snapshot(folder.dir)["big.bin.show"];
  const test::RunResult torn = run(std::nullopt);
  EXPECT_EQ(torn.status, 3) << torn.err;
  // 1073741824 - 124 = 1073741700. The figure can come from the file's size, so it does not need
  // the excess to be read.
  EXPECT_EQ(torn.err, "Journal big.bin.show is too long (1073741700 bytes more than its 100); remove or rename it to "
                      "start a new journal: not resumed, left as it is (this show keeps no journal)\nheadless timeout "
                      "after 60000 ms (TAHLOS_TIMEOUT_MS)\n");
  EXPECT_EQ(Snapshot(folder.dir)["big.bin.show"], journal_before);

  // The show's own journal names the tickets it read, and a later run goes on with it.
  fs::remove(folder.Path("big.bin.show"));
  // With the oversized journal gone, this run writes a new one for the same big tickets file. The
  // next run needs it, hence the ASSERT on its existence.
  const test::RunResult journalled = run("no");
  EXPECT_EQ(journalled.status, 3) << journalled.err;
  ASSERT_TRUE(fs::exists(folder.Path("big.bin.show")));
  const test::RunResult resumed = run("yes");
  EXPECT_EQ(resumed.status, 3) << resumed.err;
  // The timeout line alone means that the journal was accepted; a complaint about it, as in the
  // first run, would come in front.
  EXPECT_EQ(resumed.err, "headless timeout after 60000 ms (TAHLOS_TIMEOUT_MS)\n") << "no journal line";
}

// Where a rename would not replace the file the user means, the new contents
// are written into the file itself: the run ends as usual, the file (and any
// other name it has) holds the new contents, and nothing else in the folder
// changed.
struct InPlaceCase {
  // The opposite of Case: the run must succeed and change one named file, along with its other
  // name if it has one, and leave the rest alone.
  const char* what;
  std::vector<std::string> args;
  std::function<void(const Folder&)> prepare;
  std::string file;          // the file that gets the new contents
  std::string twin = {};     // another name of it that must show them too
  // Compared by inode number. Switched off for the longest name, 251 + 4 = 255 characters, where
  // the case asks for the new contents but does not fix how they get there.
  bool same_file = true;     // written into, not replaced by another file
  bool ordinary_user = false;
  std::vector<std::string> through = {};  // a command the program runs under
  // These are left out of the comparison altogether, so neither their contents nor their existence
  // is checked.
  std::vector<std::string> also_written = {};  // files the run makes besides, not looked at
};

// Asked by trying it with a command that does nothing, since the answer depends on privileges and
// on how the system or container is set up.
bool CanMountInANamespace() {
  test::RunOptions o;
  o.args = {"-m", "true"};
  return test::RunProgram("/usr/bin/unshare", o).status == 0;
}

ino_t Inode(const std::string& path) {
  // Returns 0 when the file cannot be examined. Follows links, so it identifies the file itself
  // and not a link to it.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

void RunInPlaceCase(const InPlaceCase& c) {
  SCOPED_TRACE(c.what);
  const Folder folder;
  c.prepare(folder);
  test::RunOptions o;
  if (c.ordinary_user) o.user = test::AsOrdinaryUser(folder.dir);
  std::map<std::string, std::string> before = Snapshot(folder.dir);
  // Noted before the run: a rename over the name would bring in a file with another inode, even if
  // the contents were right.
  const ino_t inode = Inode(folder.Path(c.file));
  o.cwd = folder.dir;
  o.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_DRIVE_D", folder.dir}, {"TAHLOS_INPUT", folder.Path("quit.script")},
           {"NO_COLOR", "1"}};
  for (const char* unset : {"TAHLOS_OPERATOR", "TAHLOS_SHOTS", "TAHLOS_CUELOG", "TAHLOS_RECORD"})
    o.env.emplace_back(unset, std::nullopt);
  std::string program = test::TahlosBinary();
  // The wrapper's first word becomes the program to start, and the rest of it, the real program's
  // path and the case's arguments follow in that order. For the mount case this gives unshare -m
  // sh -c SCRIPT PROGRAM 4 t.bin init.
  if (!c.through.empty()) {
    o.args.assign(c.through.begin() + 1, c.through.end());
    o.args.push_back(program);
    program = c.through.front();
  }
  o.args.insert(o.args.end(), c.args.begin(), c.args.end());
  const test::RunResult r = test::RunProgram(program, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::map<std::string, std::string> after = Snapshot(folder.dir);
  const std::string now = after[c.file];
  EXPECT_NE(now, before[c.file]) << "new contents";
  // Writing into an existing file must not leave an old tail or cut it short. Four tickets are 100
  // bytes before and after, and the export case starts from a copy of the template, which an
  // export must match in size.
  EXPECT_EQ(now.size(), before[c.file].size());
  if (c.same_file) {
    EXPECT_EQ(Inode(folder.Path(c.file)), inode) << "the same file, written into";
  }
  if (!c.twin.empty()) {
    EXPECT_EQ(after[c.twin], now) << "its other name shows them too";
  }
  std::vector<std::string> looked_at = c.also_written;
  // An unused twin is an empty string, and erasing that does nothing because no entry has an empty
  // name.
  looked_at.insert(looked_at.end(), {c.file, c.twin});
  for (const std::string& name : looked_at) {
    before.erase(name);
    after.erase(name);
  }
  EXPECT_EQ(after, before) << "nothing else changed, nothing new";
}

const InPlaceCase kInPlaceCases[] = {
    {.what = "tickets in a folder the user may not write",
     .args = {"4", "sub/t.bin", "init"},
     .prepare =
         [](const Folder& f) {
           // The file goes in before the folder loses its write permission. The user may still
           // write the file but cannot create another beside it, so a new file followed by a
           // rename is not possible.
           fs::create_directory(f.Path("sub"));
           WriteWholeFile(f.Path("sub/t.bin"), ValidTickets());
           ASSERT_EQ(chmod(f.Path("sub").c_str(), 0555), 0);
         },
     .file = "sub/t.bin",
     .ordinary_user = true},
    {.what = "tickets with a second hard link",
     .args = {"4", "t.bin", "init"},
     .prepare = [](const Folder& f) { fs::create_hard_link(f.Path("t.bin"), f.Path("t-copy.bin")); },
     .file = "t.bin",
     .twin = "t-copy.bin"},
    {.what = "an export with a second hard link",
     .args = {"4", "t.bin", "works"},
     .prepare =
         [](const Folder& f) {
           // Starting from the template's text gives the file the size a finished export has,
           // while its unfilled fields still make it differ from one.
           WriteWholeFile(f.Path("tp70/sndVORKAN03.WKS"), ShippedTemplate());
           fs::create_hard_link(f.Path("tp70/sndVORKAN03.WKS"), f.Path("tp70/third.WKS"));
         },
     .file = "tp70/sndVORKAN03.WKS",
     .twin = "tp70/third.WKS",
     .also_written = {"tp70/sndVORKAN01.WKS", "tp70/sndVORKAN02.WKS", "tp70/sndVORKAN04.WKS"}},
    {.what = "a tickets file as long a name as the folder takes",
     .args = {"4", std::string(251, 'n') + ".bin", "init"},
     .prepare = [](const Folder& f) { WriteWholeFile(f.Path(std::string(251, 'n') + ".bin"), ValidTickets()); },
     .file = std::string(251, 'n') + ".bin",
     .same_file = false},
};

TEST(FilesReplaced, InPlaceWhereARenameWouldNotDo) {
  std::string skipped;
  for (const InPlaceCase& c : kInPlaceCases) {
    // A case that cannot run here is noted and the loop goes on, so the hard link and long name
    // cases are still tested. The skip is reported after the loop because GTEST_SKIP returns from
    // the test.
    if (c.ordinary_user && !test::OrdinaryUserCanRun(test::TahlosBinary())) {
      if (!skipped.empty()) skipped += "; ";
      skipped += c.what;
      continue;
    }
    RunInPlaceCase(c);
  }
  // A checkout in a private folder (mktemp -d) keeps the unprivileged user
  // away from the program: those cases say so rather than fail.
  if (!skipped.empty()) GTEST_SKIP() << "the unprivileged user cannot reach the build's program: " << skipped;
}

// A file mounted over its name (rename says "Device or resource busy"):
// the mount lives in a namespace of the run, so afterwards the new contents
// are seen in the file that was mounted, and the name it covered is as it was.
TEST(FilesReplaced, AFileMountedOverItsName) {
  if (!CanMountInANamespace()) GTEST_SKIP() << "no mount namespace here (unshare -m is refused)";
  // The shell mounts mounted.bin over t.bin and then replaces itself with the program: "$0" is the
  // program's path and "$@" its arguments. The program writes to t.bin, but the file checked is
  // mounted.bin, and t.bin stays in the comparison of things that must not change.
  RunInPlaceCase({.what = "tickets mounted over",
                  .args = {"4", "t.bin", "init"},
                  .prepare = [](const Folder& f) { WriteWholeFile(f.Path("mounted.bin"), ValidTickets()); },
                  .file = "mounted.bin",
                  .through = {"/usr/bin/unshare", "-m", "sh", "-c", "mount --bind mounted.bin t.bin && exec \"$0\" \"$@\""}});
}

}  // namespace
}  // namespace tahlos
