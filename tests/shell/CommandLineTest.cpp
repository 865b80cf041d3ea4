/*
 * Checks the text by which the hall starts the program, fields parted by bars, from the argument
 * vector through parsing to the text built for a relaunch. Parsing fills two zeroed blocks, and
 * the relaunch tests feed the built text back into the parser to see what survives. The last tests
 * start a real helper program that records its arguments, and read that record once the child has
 * ended. They depend on the program folder and an environment variable, both of which the fixture
 * sets and clears.
 */
#include "shell/app/CommandLine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "ScratchFolder.h"
#include "platform/ProcessSpawn.h"
#include "platform/ProgramFolder.h"
#include "shell/app/AppState.h"

namespace {

using shell::CmdLineBlock;
using shell::FieldText;
using shell::RoomBlock;

// Both blocks start zeroed, so a field that the parser left alone reads as 0 or as empty text.
struct Parsed {
  bool ok = false;
  CmdLineBlock cmd{};
  RoomBlock room{};
};

Parsed Parse(const std::string& text) {
  Parsed p;
  p.ok = shell::ParseCommandLineText(text, p.cmd, p.room);
  return p;
}

struct ParseCase {
  const char* name;
  std::string text;
  bool ok;
  int gameId, userId, chair, field9, port;
  std::string host;
  std::string title;
  int optionB;
};

class CommandLineParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParseTest, TakesTheFields) {
  const ParseCase& c = GetParam();
  const Parsed p = Parse(c.text);
  ASSERT_EQ(p.ok, c.ok);
  if (!c.ok) {
    EXPECT_EQ(p.cmd.gameId, 0);  // nothing taken
    return;
  }
  EXPECT_EQ(p.cmd.gameId, c.gameId);
  EXPECT_EQ(p.cmd.userId, c.userId);
  EXPECT_EQ(p.cmd.chair, c.chair);
  EXPECT_EQ(p.cmd.relaunch, c.field9);
  // A port of 0 in the block means that none was given; the default is put in here, so the table
  // can list the port that would be used.
  EXPECT_EQ(p.cmd.port != 0 ? p.cmd.port : shell::DEFAULT_SERVER_PORT, c.port);
  EXPECT_EQ(FieldText(p.cmd.serverHost), c.host);
  EXPECT_EQ(FieldText(p.cmd.displayName), c.title);
  EXPECT_EQ(p.room.optionB, c.optionB);
}

const std::string longHost(40, 'h');
const std::string cutHost(31, 'h');

// Counting from 0, field 0 is the game, 1 the host, 5 the user, 7 the chair, 9 the relaunch mark,
// 10 the title, 11 the port and 14 optionB. Nine fields are the least accepted. An empty field
// keeps its place, so the port after an empty title is still 2000. A text that opens with a quote
// loses its first and last characters, whatever the last one is.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommandLineParseTest,
    testing::Values(
        ParseCase{"NineFields", "30|game.example|5|1234|0|777|3|1|0", true, 30, 777, 1, 0, 21475, "game.example", "", 0},
        ParseCase{"Quoted", "\"30|game.example|5|1234|0|777|3|1|0\"", true, 30, 777, 1, 0, 21475, "game.example", "", 0},
        ParseCase{"QuoteCutsTheLastCharacterWhateverItIs", "\"30|h|5|1234|0|777|3|1|05", true, 30, 777, 1, 0, 21475, "h", "", 0},
        ParseCase{"EightFields", "30|h|5|1234|0|777|3|1", false, 0, 0, 0, 0, 0, "", "", 0},
        ParseCase{"Empty", "", false, 0, 0, 0, 0, 0, "", "", 0},
        ParseCase{"OnlyQuotes", "\"\"", false, 0, 0, 0, 0, 0, "", "", 0},
        ParseCase{"Fifteen", "30|h|5|1234|9|777|3|1|0|1|Zhang San|2000|4|64|262144", true, 30, 777, 1, 1, 2000, "h", "Zhang San", 262144},
        ParseCase{"PortZero", "30|h|5|1234|9|777|3|1|0|0|t|0", true, 30, 777, 1, 0, 21475, "h", "t", 0},
        ParseCase{"NotNumbers", "x|h|y|z|a|b|c|d|e|f", true, 0, 0, 0, 0, 21475, "h", "", 0},
        ParseCase{"EmptyTitle", "30|h|5|1234|0|777|3|1|0|0||2000", true, 30, 777, 1, 0, 2000, "h", "", 0},
        ParseCase{"HostCut", "30|" + longHost + "|5|1|0|2|3|1|0", true, 30, 2, 1, 0, 21475, cutHost, "", 0},
        ParseCase{"QuoteInsideAName", "\"30|h|5|1|0|2|3|1|0|0|a\"b|2000\"", true, 30, 2, 1, 0, 2000, "h", "a\"b", 0},
        ParseCase{"BeyondThirtyIgnored",
                  "1|h|5|1|0|2|3|1|0|0|t|2000|4|8|16|a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r", true, 1, 2, 1, 0, 2000, "h",
                  "t", 16}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(CommandLine, ArgumentsAreJoinedIntoTheHallsText) {
  // The blank in the name has split the quoted text into two arguments; joining them with one
  // blank restores it. The program's own name is left out.
  const char* argv[] = {"qomi", "\"30|h|5|1|0|2|3|1|0|0|Zhang", "San\""};
  EXPECT_EQ(shell::CommandLineFromArguments(3, argv), "\"30|h|5|1|0|2|3|1|0|0|Zhang San\"");
  EXPECT_EQ(shell::CommandLineFromArguments(1, argv), "");
}

// An option that cannot be read is still removed, so it never reaches the hall's text; only the
// return value tells of it. A percent of 0 stands for both auto and no option.
TEST(CommandLine, AFirstScaleOptionIsTakenOutOfTheArguments) {
  struct Case {
    std::vector<std::string> args;
    bool read;
    int percent;
    std::string rest;  // the hall's text of what is left
  } cases[] = {
      {{"qomi", "--scale=150", "30|h|5"}, true, 150, "30|h|5"},
      {{"qomi", "--scale=auto", "a", "b"}, true, 0, "a b"},
      {{"qomi", "--scale=200%"}, true, 200, ""},
      {{"qomi", "--scale=1.5", "x"}, false, 0, "x"},
      {{"qomi", "--scale=", "x"}, false, 0, "x"},
      {{"qomi", "--scale=99", "x"}, false, 0, "x"},
      {{"qomi", "30|h|5", "--scale=150"}, true, 0, "30|h|5 --scale=150"},  // only as the first argument
      {{"qomi"}, true, 0, ""},
  };
  for (Case& c : cases) {
    // Built like main's vector: writable strings and a null at the end, which must still be there
    // after an argument is taken out. The pointers lead into c.args, which must not change
    // meanwhile.
    std::vector<char*> argv;
    for (std::string& a : c.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    // Starts at a value no row expects, so a call that leaves it unset is noticed.
    int percent = -1;
    // The modulo falls back to the program's name when there is no second argument to print.
    EXPECT_EQ(shell::TakeScaleOption(argc, argv.data(), percent), c.read) << c.args[1 % c.args.size()];
    EXPECT_EQ(percent, c.percent);
    EXPECT_EQ(argv[argc], nullptr);
    EXPECT_EQ(shell::CommandLineFromArguments(argc, argv.data()), c.rest);
  }
}

TEST(CommandLine, RelaunchTextParsesBackToTheSameValuesButLookerOnAndField9) {
  const Parsed first = Parse("30|game.example|5|1234|9|777|3|1|1|0|Zhang San|0|4|64|262144");
  ASSERT_TRUE(first.ok);
  const std::string relaunch = shell::BuildRelaunchCommandLine(first.cmd, first.room);
  // Three fields differ from the first text: looker-on goes from 1 to 0, the relaunch mark from 0
  // to 1, and port 0 is written out as the default 21475.
  EXPECT_EQ(relaunch, "\"30|game.example|5|1234|9|777|3|1|0|1|Zhang San|21475|4|64|262144\"");
  const Parsed again = Parse(relaunch);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.cmd.lookerOn, 0);
  EXPECT_EQ(again.cmd.relaunch, 1);
  EXPECT_EQ(again.cmd.field4, 9);
  EXPECT_EQ(again.cmd.port, 21475);
  EXPECT_EQ(again.room.roomType, 4);
  EXPECT_EQ(again.room.optionA, 64);
}

TEST(CommandLine, HostileTextsCannotShiftTheRelaunchFields) {
  CmdLineBlock cmd{};
  RoomBlock room{};
  cmd.userId = 777;
  // Bars and quotes have to be dropped when the text is built. Kept in the host, the two bars
  // would push the user number two fields along; kept in the name, they would displace the port
  // and optionA.
  shell::SetFieldText(cmd.serverHost, std::string("evil|1|2\""));
  shell::SetFieldText(cmd.displayName, std::string("\"|9|9|9|9|9|9|9|9|9|9|9|9|9"));
  room.optionA = 64;
  const Parsed again = Parse(shell::BuildRelaunchCommandLine(cmd, room));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.cmd.userId, 777);
  EXPECT_EQ(FieldText(again.cmd.serverHost), "evil12");
  EXPECT_EQ(FieldText(again.cmd.displayName), "9999999999999");
  EXPECT_EQ(again.cmd.port, 21475);
  EXPECT_EQ(again.room.optionA, 64);
}

// The argument vectors the recording stand-in wrote, one a start.
std::vector<std::vector<std::string>> RecordedStarts(const std::string& file) {
  std::vector<std::vector<std::string>> starts;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> args;
    size_t at = 0;
    while (at < line.size()) {
      const size_t colon = line.find(':', at);
      // Each argument is written as its length, a colon and its text, so blanks and colons inside
      // it do no harm: 4:qomi3:a b reads back as "qomi" and "a b". A line break within an argument
      // would split the record.
      const size_t length = std::stoul(line.substr(at, colon - at));
      args.push_back(line.substr(colon + 1, length));
      at = colon + 1 + length;
    }
    starts.push_back(args);
  }
  return starts;
}

class ProgramStartTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramFolder(folder_.Path());
    // The child inherits the environment, which is how the recorder learns where to write.
    setenv("ARGV_RECORD_FILE", (folder_.Path() + "argv.txt").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ARGV_RECORD_FILE");
    platform::SetProgramFolder("");
  }
  ScratchFolder folder_;
};

TEST_F(ProgramStartTest, TheHallIsStartedWithoutArgumentsWhenItIsAnExecutable) {
  const std::string hall = HelperProgram("argv_recorder");
  // With no qomi.ini naming a system folder, the machine file is looked for in the program folder
  // itself.
  folder_.Write("wqtz.ini", "[SYSTEM]\nExePath=" + hall + "\n");
  ASSERT_TRUE(shell::StartHallProgram());
  // The record is complete only after the child has ended, so it must not be read earlier.
  platform::WaitForChild(-1);
  const auto starts = RecordedStarts(folder_.Path() + "argv.txt");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], std::vector<std::string>{hall});
}

TEST_F(ProgramStartTest, TheHallIsNotStartedWhenTheMachineFileNamesNoExecutable) {
  folder_.Write("notes.txt", "not a program");
  // In turn: no path, a missing file, a file that is not executable, a folder, and a shell command
  // line. The last must be taken as one odd file name; had a shell run it, the file looked for at
  // the end would exist.
  const std::string cases[] = {"", "/nonexistent/hall", folder_.Path() + "notes.txt", folder_.Path(),
                               "/bin/sh -c 'touch " + folder_.Path() + "pwned'"};
  for (const std::string& path : cases) {
    folder_.Write("wqtz.ini", "[SYSTEM]\nExePath=" + path + "\n");
    EXPECT_FALSE(shell::StartHallProgram()) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "pwned"));
}

}  // namespace
