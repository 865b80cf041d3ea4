// The automatic refill box: the player's own file read when the box is built
// (profile integers, whatever the file holds), the label toggling the switch,
// cancel keeping unsaved changes, and OK writing the file, handing the
// settings to the table and starting a refill only when one is due.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "engine/controls/CCheckBox.h"
#include "panels/safebox/CAutoRefillBox.h"
#include "panels/safebox/CDigitEdits.h"
#include "panels/boards/TableBoardParts.h"
#include "platform/IniFile.h"
#include "table/boards/TablePanels.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

using panels::CAutoRefillBox;

// Plays the table for the box. Tests set path, playing, started, watching and carried as the state
// the box asks about, and read threshold, switchOn and refills to see what it handed back.
struct RecordingRefillHost : table::IAutoRefillHost {
  std::string GetUserDataPath() const override { return path; }
  void SetAutoRefill(int64_t t, bool on) override {
    threshold = t;
    switchOn = on;
  }
  bool IsGamePlaying() const override { return playing; }
  bool IsOwnChairStarted() const override { return started; }
  bool IsOnlyWatching() const override { return watching; }
  int64_t GetCarriedSilver() const override { return carried; }
  void AutoRefillFromSafeBox(int64_t t) override { refills.push_back(t); }

  std::string path;
  // Starts at a value no case expects, so a later check for 0 proves the box really called
  // SetAutoRefill.
  int64_t threshold = -7;
  bool switchOn = false;
  bool playing = false, started = false, watching = false;
  int64_t carried = 0;
  // One entry per refill started, so a check covers both the number of starts and the amount asked
  // for.
  std::vector<int64_t> refills;
};

class AutoRefillBoxTest : public SafeBoxFixture {
 protected:
  AutoRefillBoxTest() {
    AddFlat("自动补银框", 300, 210, 0xFFE8DCC0, 1);
    AddFlat("复选框", 16, 16, 0xFF406080, 2);
    AddFlat("系统信息框_确定", 72, 26, 0xFF30A0C0, 4);
    AddFlat("系统信息框_取消", 72, 26, 0xFF3080C0, 4);
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/refillbox.XXXXXX";
    folder = mkdtemp(pattern);
    // The users folder is not created here; a test that skips WriteFile starts with neither folder
    // nor file, and OK has to make both.
    host.path = (folder / "users" / "11.dat").string();
  }
  ~AutoRefillBoxTest() override { std::filesystem::remove_all(folder); }

  // Takes both values as text so that cases can store malformed numbers. Opening the stream
  // truncates the file, so nothing is left from an earlier case.
  void WriteFile(const std::string& threshold, const std::string& on) {
    std::filesystem::create_directories(folder / "users");
    std::ofstream(host.path) << "[FIXDEPOSIT]\nFix0=100\nAutoFix=" << threshold << "\nbAutoFix=" << on << "\n";
  }
  // Builds a new box on each call. The file is read during construction, so WriteFile and changes
  // to host.path must come first.
  CAutoRefillBox* Box() {
    auto* box = MakeAtDepth<CAutoRefillBox>(100, host);
    box->SetPosition(400, 300);
    box->Show();
    box->Invalidate();
    Tick();
    return box;
  }
  static std::string Text(const CAutoRefillBox& box) {
    // GetText hands over a heap array; the string returned is copied from it before the pointer
    // frees it.
    std::unique_ptr<char[]> text(box.GetThresholdEdit()->GetText());
    return text.get();
  }
  static void Send(CAutoRefillBox& box, uint32_t id) {
    EngineEvent ev{box.GetId(), id, 0, 0};
    box.HandleEvent(&ev);
  }
  // No value means there is no file, while "<missing>" means the file lacks the key, so the two
  // failures look different.
  std::optional<std::string> Stored(const char* key) const {
    if (!std::filesystem::exists(host.path)) return std::nullopt;
    return platform::IniFile(host.path).GetString("FIXDEPOSIT", key, "<missing>");
  }

  std::filesystem::path folder;
  RecordingRefillHost host;
};

TEST_F(AutoRefillBoxTest, FirstUseShowsZeroAndOffAndOkCreatesTheFile) {
  CAutoRefillBox* box = Box();
  EXPECT_EQ(Text(*box), "0");
  EXPECT_EQ(box->GetSwitch()->GetState(), 0);
  // Checked before OK is sent: building the box already passes the settings to the table.
  EXPECT_EQ(host.threshold, 0);
  EXPECT_FALSE(host.switchOn);
  EXPECT_EQ(box->IsShown() != 0, true);
  Send(*box, panels::EVENT_BOX_OK);
  EXPECT_EQ(Stored("AutoFix"), "0");
  EXPECT_EQ(Stored("bAutoFix"), "0");
  EXPECT_EQ(box->IsShown(), 0);
  EXPECT_TRUE(host.refills.empty());
}

TEST_F(AutoRefillBoxTest, StoredValuesReadAsProfileIntegers) {
  struct Case {
    const char* stored;
    int64_t threshold;
    const char* shown;
  } cases[] = {
      {"5000", 5000, "5000"}, {"0012", 12, "12"}, {"", 0, "0"}, {"abc", 0, "0"},
      {"-50", -50, ""},  // the digits-only edit takes no sign
      {"99999999999999", -1, ""},  // saturated to the profile's 32-bit word, which wraps
      // The profile read keeps 31 characters of a value.
      {"0000000000000000000000000005000", 5000, "5000"},
      {"00000000000000000000000000000005000", 0, "0"},
  };
  // 99999999999999 is capped at 4294967295, which is -1 as a signed 32-bit number. In the last
  // case the first 31 characters are all zeros, so the 5000 is cut off and 0 is read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteFile(c.stored, "1");
    CAutoRefillBox* box = Box();
    EXPECT_EQ(host.threshold, c.threshold);
    EXPECT_TRUE(host.switchOn);
    EXPECT_EQ(Text(*box), c.shown);
    EXPECT_EQ(box->GetSwitch()->GetState(), 1);
    // The next case puts its own box at the same position, so this one is taken off the screen
    // first.
    box->Hide();
    box->Invalidate();
  }
}

TEST_F(AutoRefillBoxTest, OkStartsARefillOnlyWhenOneIsDue) {
  struct Case {
    const char* name;
    const char* on;
    bool playing, started, watching;
    int64_t carried;
    const char* threshold;
    bool refill;
  } cases[] = {
      {"due", "1", false, false, false, 3000, "5000", true},
      {"switch off", "0", false, false, false, 3000, "5000", false},
      {"hand running", "1", true, false, false, 3000, "5000", false},
      {"own chair started", "1", false, true, false, 3000, "5000", false},
      {"looker-on", "1", false, false, true, 3000, "5000", false},
      {"carrying the threshold", "1", false, false, false, 5000, "5000", false},
      {"empty threshold", "1", false, false, false, 0, "", false},
  };
  // The first row is due because 3000 carried is below 5000. Carrying exactly 5000 is not below
  // it, and an empty threshold counts as 0, which 0 carried does not fall short of either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.threshold, c.on);
    // The host outlives the cases; without this the 5000 recorded by the first row would fail the
    // rows after it.
    host.refills.clear();
    host.playing = c.playing;
    host.started = c.started;
    host.watching = c.watching;
    host.carried = c.carried;
    CAutoRefillBox* box = Box();
    Send(*box, panels::EVENT_BOX_OK);
    EXPECT_EQ(host.switchOn, std::string(c.on) == "1");
    // The amount passed is the threshold itself, 5000, not the 2000 that is lacking.
    EXPECT_EQ(host.refills, c.refill ? std::vector<int64_t>{5000} : std::vector<int64_t>{});
    // Saved whether or not a refill started.
    EXPECT_EQ(Stored("bAutoFix"), c.on);
  }
}

TEST_F(AutoRefillBoxTest, TheLabelTogglesTheSwitchAndCancelKeepsUnsavedChanges) {
  WriteFile("800", "0");
  CAutoRefillBox* box = Box();
  Send(*box, panels::CMD_REFILL_SWITCH_LABEL);
  EXPECT_EQ(box->GetSwitch()->GetState(), 1);
  // The edit already holds 800 from the file, and AppendText adds to what is there.
  box->GetThresholdEdit()->ClearText();
  box->GetThresholdEdit()->AppendText("1234");
  Send(*box, panels::EVENT_BOX_CANCEL);
  EXPECT_EQ(box->IsShown(), 0);
  EXPECT_EQ(Stored("AutoFix"), "800");
  EXPECT_EQ(Stored("bAutoFix"), "0");
  // Still the value handed over at construction: cancel passes nothing to the table.
  EXPECT_EQ(host.threshold, 800);
  EXPECT_EQ(Text(*box), "1234");
  // 1000 lies between the stored 800 and the edited 1234, so a refill starts only if OK uses the
  // edited threshold.
  host.carried = 1000;
  Send(*box, panels::EVENT_BOX_OK);
  EXPECT_EQ(Stored("AutoFix"), "1234");
  EXPECT_EQ(Stored("bAutoFix"), "1");
  EXPECT_EQ(host.refills, std::vector<int64_t>{1234});
}

TEST_F(AutoRefillBoxTest, WithoutAPathNothingIsWrittenButTheTableFollows) {
  host.path.clear();
  CAutoRefillBox* box = Box();
  EXPECT_EQ(host.threshold, 0);
  Send(*box, panels::CMD_REFILL_SWITCH_LABEL);
  box->GetThresholdEdit()->ClearText();
  box->GetThresholdEdit()->AppendText("600");
  Send(*box, panels::EVENT_BOX_OK);
  EXPECT_EQ(host.threshold, 600);
  EXPECT_TRUE(host.switchOn);
  // Even the users folder must not appear when the path is empty.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace panels_test
