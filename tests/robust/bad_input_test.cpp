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

#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

constexpr int kTickets = 4;
constexpr int64_t kGigabyte = int64_t{1} << 30;

// Four valid tickets; ticket k holds row r of column c as (c-1)*20 + 5(k-1) + r.
std::string ValidTickets() {
  std::string bytes;
  for (int k = 1; k <= kTickets; ++k)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) bytes += static_cast<char>((c - 1) * 20 + 5 * (k - 1) + r);
  return bytes;
}

// What the printer gets for ValidTickets: five rows and an empty line each.
std::string ValidPrintout() {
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

std::string ShippedTemplate() { return ReadWholeFile(std::string(TAHLOS_SOURCE_DIR) + "/assets/tp70/sndVORKAN.WKS"); }

void Sparse(const std::string& path, int64_t size) { fs::resize_file(path, static_cast<uintmax_t>(size)); }

// Every entry under dir: a file's bytes (a large file by its size and first
// bytes, so a sparse gigabyte is not read), a folder, a link's target.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      all[name] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      all[name] = "folder";
    } else if (e.is_regular_file() && e.file_size() > (1u << 20)) {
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
      all[name] = "special";
    }
  }
  return all;
}

// A working folder: t.bin with four valid tickets, the template in tp70, a
// script that quits at once (so a run that gets through its tools ends with
// status 0), and the printer as a file.
struct Folder {
  std::string dir = test::MakeTempDir();
  Folder() {
    WriteWholeFile(dir + "/t.bin", ValidTickets());
    fs::create_directory(dir + "/tp70");
    WriteWholeFile(dir + "/tp70/sndVORKAN.WKS", ShippedTemplate());
    WriteWholeFile(dir + "/quit.script", "at 0 key ctrl+q\nat 10 key a\n");
  }
  ~Folder() {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; it != end; it.increment(ec))
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const Folder&)> prepare = [](const Folder&) {};
  std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
  int status = 0;
  std::string out = {};  // "{dir}" stands for the folder
  std::string err = {};
  std::string stdout_path = {};
  std::optional<std::string> printed = {};  // what the printer file must then hold
  rlim_t file_size_limit = RLIM_INFINITY;    // a disk that fills up after so many bytes a file
};

std::string Expand(std::string text, const std::string& dir) {
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
    text.replace(at, 5, dir);
  return text;
}

const std::string kCreateNoFolder = "Cannot create the tickets file \"missing/t.bin\": No such file or directory\n";
const std::string kShort = "\nPocet losu v souboru je mensi nez pozadovanych 4\n*** program ukoncen ***\n";
const std::string kNoTemplate = "\nFile VORKAN.WKS not found, program terminated.\n";
const std::string kTemplatePath = "{dir}/tp70/sndVORKAN.WKS";

void RunCase(const Case& c) {
  SCOPED_TRACE(c.what);
  const Folder folder;
  c.prepare(folder);
  const std::map<std::string, std::string> before = Snapshot(folder.dir);
  test::RunOptions o;
  o.args = c.args;
  o.cwd = folder.dir;
  o.stdout_path = c.stdout_path;
  o.env = {{"TAHLOS_VIDEO", "headless"},
           {"TAHLOS_DRIVE_D", folder.dir},
           {"TAHLOS_LPT1", folder.Path("lpt1")},
           {"TAHLOS_INPUT", folder.Path("quit.script")},
           {"TAHLOS_SEED", "7"},
           {"NO_COLOR", "1"}};
  for (const char* unset : {"TAHLOS_OPERATOR", "TAHLOS_SHOTS", "TAHLOS_CUELOG", "TAHLOS_RECORD", "TAHLOS_TIMEOUT_MS",
                            "TAHLOS_SCALE", "TAHLOS_FULLSCREEN"})
    o.env.emplace_back(unset, std::nullopt);
  for (const auto& [name, value] : c.env) o.env.emplace_back(name, value ? Expand(*value, folder.dir) : value);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = c.file_size_limit;
  signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the program dying
  setrlimit(RLIMIT_FSIZE, &limit);
  const test::RunResult r = test::RunProgram(test::TahlosBinary(), o);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, Expand(c.out, folder.dir));
  EXPECT_EQ(r.err, Expand(c.err, folder.dir));
  std::map<std::string, std::string> after = Snapshot(folder.dir);
  if (c.printed) {
    EXPECT_EQ(after["lpt1"], *c.printed);
    after.erase("lpt1");
  }
  EXPECT_EQ(after, before) << "every file as it was, nothing new";
}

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
    {.what = "the template missing",
     .args = {"4", "t.bin", "works"},
     .prepare = [](const Folder& f) { fs::remove(f.Path("tp70/sndVORKAN.WKS")); },
     .status = 1,
     .out = kNoTemplate},
    {.what = "a folder in the template's place",
     .args = {"4", "t.bin", "works"},
     .prepare =
         [](const Folder& f) {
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
     .args = {"4", "t.bin", "works"},
     .prepare = [](const Folder& f) { Sparse(f.Path("tp70/sndVORKAN.WKS"), kGigabyte); },
     .status = 1,
     .out = "\n",
     .err = "Template " + kTemplatePath + " is larger than 32767 bytes\n"},
    {.what = "a template without placeholders",
     .args = {"4", "t.bin", "works"},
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
           WriteWholeFile(f.Path("tp70/sndVORKAN.WKS"), t.substr(0, t.rfind('W') + 1));
         },
     .status = 1,
     .out = "\n",
     .err = "Template " + kTemplatePath + ": the ticket number field starts at its last byte\n"},
    {.what = "a folder in the place of the first export",
     .args = {"4", "t.bin", "works"},
     .prepare = [](const Folder& f) { fs::create_directory(f.Path("tp70/sndVORKAN01.WKS")); },
     .status = 1,
     .out = "\nUnable to write!\n"},
    {.what = "a printer command that fails",
     .args = {"4", "t.bin", "print"},
     .env = {{"TAHLOS_LPT1", "|exit 3"}},
     .status = 160,
     .out = "\n",
     .err = "Runtime error 160: printer command \"exit 3\": exited with status 3\n"},
    {.what = "a printer in a missing folder",
     .args = {"4", "t.bin", "print"},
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
};

TEST(BadInput, OneClearLineTheRightStatusAndNothingChanged) {
  for (const Case& c : kCases) RunCase(c);
}

// File permissions do not stop root, so these run only for other users.
const Case kPermissionCases[] = {
    {.what = "an unreadable tickets file",
     .args = {"4", "t.bin"},
     .prepare = [](const Folder& f) { ASSERT_EQ(chmod(f.Path("t.bin").c_str(), 0), 0); },
     .status = 1,
     .out = "\n",
     .err = "Cannot open the tickets file \"t.bin\": Permission denied\n"},
    {.what = "an unreadable template",
     .args = {"4", "t.bin", "works"},
     .prepare = [](const Folder& f) { ASSERT_EQ(chmod(f.Path("tp70/sndVORKAN.WKS").c_str(), 0), 0); },
     .status = 1,
     .out = kNoTemplate},
    {.what = "an unwritable asset folder",
     .args = {"4", "t.bin", "works"},
     .prepare = [](const Folder& f) { ASSERT_EQ(chmod(f.Path("tp70").c_str(), 0555), 0); },
     .status = 1,
     .out = "\nUnable to write!\n"},
    {.what = "an unwritable folder under the generator",
     .args = {"4", "sub/t.bin", "init"},
     .prepare =
         [](const Folder& f) {
           fs::create_directory(f.Path("sub"));
           WriteWholeFile(f.Path("sub/t.bin"), ValidTickets());
           ASSERT_EQ(chmod(f.Path("sub").c_str(), 0555), 0);
         },
     .status = 1,
     .out = "\n",
     .err = "Cannot create the tickets file \"sub/t.bin\": Permission denied\n"},
};

TEST(BadInput, FilesTheUserMayNotReadOrWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, where permissions stop no read or write";
  for (const Case& c : kPermissionCases) RunCase(c);
}

}  // namespace
}  // namespace tahlos
