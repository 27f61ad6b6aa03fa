// The program as the operator starts it: exit status, standard output and
// standard error of the real binary.
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/subprocess.h"

namespace tahlos {
namespace {

using test::ReadWholeFile;
using test::RunOptions;
using test::RunResult;

// Compared as a whole with standard output, so a changed space or line break fails the tests. Here
// the output is not a terminal and must carry no colour codes.
const char kUsage[] =
    "\n"
    "Hra TAHLOS se spousti nasledujicim zpusobem:\n"
    "TAHLOS PocetLosu SouborSLosy [init] [check] [print] [works]\n"
    "Parametry uvedene v [] jsou nepovine\n"
    "PREHELED PARAMETRU:\n"
    "1. PocetLosu ... cislo od 1 do 20, ktere musi byt mensi nebo rovno nez\n"
    "                 pocet losu, ktere obsahuje soubor >SouborSLosy<.\n"
    "2. SouborSLosy ... je soubor obsahujici vsechny losy\n"
    "3. [init] ...  smazani stavajicich losu obsazenych v >SouborSLosy< a\n"
    "               vytvoreni novych >PocetLosu< losu.\n"
    "4. [check] ... uvede prehled o kvalite losu. Kolikrat se shoduje\n"
    "               los X s losem Y, kde X,Y je z 1.. >PocetLosu<, X ruzne od Y\n"
    "5. [print] ... tiskne vsechny losy na tiskarnu\n"
    "6. [works] ... vytvari *.WKS soubory pro MS Works 4.0 (Windows) s\n"
    "               jednotlivymi losy, kde vzorem je soub. VORKAN.WKS\n";

// Moves on by one character after each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs tahlos headless in dir with a printer file there. Unless a whole show
// is asked for, the operator quits as soon as the show has started, so the
// tools can be watched alone.
RunResult Tahlos(const std::string& dir, std::vector<std::string> args, bool show = false) {
  test::WriteWholeFile(dir + "/quit.script", "at 0 key ctrl+q\nat 10 key a\n");
  RunOptions o;
  o.args = std::move(args);
  o.cwd = dir;
  // An empty optional removes the variable from the program's environment, so a NO_COLOR or
  // TAHLOS_ setting of the caller cannot change the result. The script and the automatic operator
  // exclude each other.
  o.env = {{"TAHLOS_LPT1", dir + "/lpt1"},
           {"TAHLOS_DRIVE_D", dir},
           {"NO_COLOR", std::nullopt},
           {"TAHLOS_VIDEO", "headless"},
           {"TAHLOS_INPUT", show ? std::nullopt : std::optional<std::string>(dir + "/quit.script")},
           {"TAHLOS_OPERATOR", show ? std::optional<std::string>("auto") : std::nullopt}};
  return test::RunProgram(test::TahlosBinary(), o);
}

// The usage text also ends with status 0 and no errors, so this tells something only for calls
// that give a count and a file.
bool ReachedTheShow(const RunResult& r) { return r.status == 0 && r.err.empty(); }

TEST(Program, WithoutParametersItWritesTheUsageText) {
  const std::string dir = test::MakeTempDir();
  const RunResult r = Tahlos(dir, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kUsage);
  EXPECT_EQ(r.err, "");
}

TEST(Program, ACountOutsideOneToTwentyIsRejected) {
  const std::string dir = test::MakeTempDir();
  // Includes values that would pass if read carelessly: 257 and 65537 become 1 when cut to 8 or 16
  // bits, and 4x starts with a valid number.
  for (const char* count : {"0", "21", "-3", "257", "abc", "", "4x", "65537"}) {
    const RunResult r = Tahlos(dir, {count, "t.bin"});
    EXPECT_EQ(r.status, 1) << count;
    EXPECT_EQ(r.out, std::string("\nParametr \" ") + count + " \" je nepripustny, zadejte cislo 1 az 20\n");
  }
}

TEST(Program, AMissingTicketsFileNameGivesTheUsageText) {
  const std::string dir = test::MakeTempDir();
  const RunResult r = Tahlos(dir, {"4"});
  EXPECT_EQ(r.status, 1);
  // The same text as without parameters, but with status 1, because a count was given and the call
  // is incomplete.
  EXPECT_EQ(r.out, kUsage);
}

TEST(Program, ATicketsFileThatCannotBeOpenedIsNamed) {
  const std::string dir = test::MakeTempDir();
  const RunResult r = Tahlos(dir, {"4", "none.bin"});
  EXPECT_EQ(r.status, 1);
  // The name appears as given on the command line, relative to the working folder, not as a full
  // path.
  EXPECT_EQ(r.err, "Cannot open the tickets file \"none.bin\": No such file or directory\n");
}

TEST(Program, TheToolsRunInTheirOwnOrderOncePerWord) {
  struct Case {
    std::vector<std::string> words;  // parameters 3 onwards
    size_t printed_lines;            // 2 tickets: 6 lines each per print
    size_t reports;
  };
  // Two tickets print as 2 * 6 = 12 lines, so printed_lines is 12 for each print that is read.
  // Words count from parameter 3, so the fifth word is the seventh parameter: the last case has
  // four prints, but only three are read, giving 36.
  const Case cases[] = {
      {{}, 0, 0},
      {{"print"}, 12, 0},
      {{"print", "print"}, 24, 0},
      {{"check", "print", "check"}, 12, 2},
      {{"PRINT", "Check", "init "}, 0, 0},                    // only the exact lower-case words
      {{"=1", "x", "=2", "print"}, 12, 0},
      {{"x", "y", "z", "w", "print", "check"}, 0, 0},         // the seventh is never read
      {{"print", "check", "print", "print", "print"}, 36, 1},
  };
  const std::string dir = test::MakeTempDir();
  // Makes the tickets file once; the cases only load it, as none of them holds the exact word
  // init.
  ASSERT_TRUE(ReachedTheShow(Tahlos(dir, {"2", "t.bin", "init"})));
  for (const Case& c : cases) {
    std::vector<std::string> args = {"2", "t.bin"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    // Removes the previous case's printout, so that a case printing nothing is not credited with
    // old lines. A file that is not there reads as empty.
    std::remove((dir + "/lpt1").c_str());
    const RunResult r = Tahlos(dir, args);
    std::string given;
    for (const std::string& w : c.words) given += w + " ";
    EXPECT_TRUE(ReachedTheShow(r)) << given << r.err;
    EXPECT_EQ(Count(ReadWholeFile(dir + "/lpt1"), "\r\n"), c.printed_lines) << given;
    EXPECT_EQ(Count(r.out, "Maximalni shoda je "), c.reports) << given;
  }
}

TEST(Program, InitRunsBeforeTheLoadAndTheExport) {
  const std::string dir = test::MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/tp70").c_str(), 0755), 0);
  // The export needs this template, which the program looks for under the folder standing in for
  // drive D.
  test::WriteWholeFile(dir + "/tp70/sndVORKAN.WKS",
                       ReadWholeFile(std::string(TAHLOS_SOURCE_DIR) + "/assets/tp70/sndVORKAN.WKS"));
  // The word works comes before init on purpose: new.bin does not exist yet, so the run can
  // succeed only if init is carried out first.
  const RunResult r = Tahlos(dir, {"3", "new.bin", "works", "init"});
  EXPECT_TRUE(ReachedTheShow(r)) << r.err;
  const std::string tickets = ReadWholeFile(dir + "/new.bin");
  ASSERT_EQ(tickets.size(), 75u);
  const std::string third = ReadWholeFile(dir + "/tp70/sndVORKAN03.WKS");
  EXPECT_FALSE(third.empty()) << "the export saw the new tickets";
  // One sheet is written per ticket, so with three tickets there must be no fourth.
  EXPECT_EQ(ReadWholeFile(dir + "/tp70/sndVORKAN04.WKS"), "");
}

TEST(Program, InitGivenTwiceLeavesAValidSetInPlaceOfAnInvalidOne) {
  const std::string dir = test::MakeTempDir();
  // 50 bytes is the right size for two tickets, so the load gets past the length and fails on the
  // content: all numbers are 1, and row 2 of the first column repeats row 1.
  test::WriteWholeFile(dir + "/t.bin", std::string(50, '\x01'));
  EXPECT_EQ(Tahlos(dir, {"2", "t.bin"}).err.rfind("Invalid ticket 1: column B, row 2 repeats 1", 0), 0u);
  const RunResult r = Tahlos(dir, {"2", "t.bin", "init", "init"});
  EXPECT_TRUE(ReachedTheShow(r)) << r.err;
  EXPECT_EQ(ReadWholeFile(dir + "/t.bin").size(), 50u);
  // Loaded again without init, which shows that the file itself now holds valid tickets.
  EXPECT_TRUE(ReachedTheShow(Tahlos(dir, {"2", "t.bin"}))) << "the new set loads";
}

// A pseudo-terminal as standard output makes the program believe it writes to a screen. Nothing
// reads the other end until the program has ended, so the whole text has to fit in the terminal's
// buffer.
TEST(Program, TheUsageTextIsColouredOnATerminal) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  RunOptions o;
  o.stdout_fd = slave;
  o.env = {{"NO_COLOR", std::nullopt}};
  const RunResult r = test::RunProgram(test::TahlosBinary(), o);
  // With the last slave descriptor closed, reading the master fails once the text is used up,
  // which ends the loop below. Left open, that read would wait forever.
  close(slave);
  EXPECT_EQ(r.status, 0);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(master);
  const std::string grey = "\x1b[0;37;40m", white = "\x1b[0;97;40m";
  // The terminal turns each line feed into CR LF, hence the \r\n here where the plain text has \n.
  EXPECT_EQ(out.rfind(grey + "\x1b[2J\x1b[H\r\n" + grey + "Hra TAHLOS se spousti nasledujicim zpusobem:\r\n" + white +
                          "TAHLOS PocetLosu SouborSLosy [init] [check] [print] [works]\r\n" + grey +
                          "Parametry uvedene v [] jsou nepovine\r\n",
                      0),
            0u)
      << out;
  // Of the 14 lines after the empty first one, 13 are grey and the call syntax is white. The grey
  // set before the screen is cleared makes 14.
  EXPECT_EQ(Count(out, grey), 14u);
  EXPECT_EQ(Count(out, white), 1u);
  EXPECT_NE(out.find("jednotlivymi losy, kde vzorem je soub. VORKAN.WKS\r\n\x1b[0m"), std::string::npos)
      << "the terminal's colours back at the end";
}

TEST(Program, AWholeShowWithTheAutomaticOperatorEndsWithStatusZero) {
  const std::string dir = test::MakeTempDir();
  const RunResult r = Tahlos(dir, {"4", "t.bin", "init", "=2"}, true);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Four tickets of 25 bytes.
  EXPECT_EQ(ReadWholeFile(dir + "/t.bin").size(), 100u);
}

}  // namespace
}  // namespace tahlos
