/*
 * Pins down the shell's small helpers: wealth titles, colour text, trimming, the machine ID, the
 * hall's paths, number formatting and the built-in sounds. The table-driven cases sit on the edges
 * where a result changes. The machine ID tests build a fake network folder and two scratch
 * folders, then follow the ID from the adapters' addresses to the ID stored in the machine file
 * and, last, to a new random one. The program folder is shared by the whole process, so the
 * fixture sets it before each test and puts it back afterwards.
 */
#include "shell/app/ClientUtils.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "shell/app/SoundResources.h"

namespace {

struct WealthCase {
  int32_t wealth;
  const char* title;
};

class WealthTitleTest : public testing::TestWithParam<WealthCase> {};

TEST_P(WealthTitleTest, GivesTheTitleOfItsBand) { EXPECT_EQ(shell::GetWealthTitle(GetParam().wealth), GetParam().title); }

// The pairs straddle band edges, and an edge belongs to the upper band: 99 is still "待业" while 100
// is already "临时工". The upper edges sampled are 100 times a power of two, such as 819200 = 100 *
// 2^13 and 26214400 = 100 * 2^18.
INSTANTIATE_TEST_SUITE_P(Bands, WealthTitleTest,
                         testing::Values(WealthCase{100, "临时工"}, WealthCase{99, "待业"}, WealthCase{0, "待业"},
                                         WealthCase{-1, "负债"}, WealthCase{INT32_MIN, "负债"},
                                         WealthCase{199, "临时工"}, WealthCase{200, "合同工"},
                                         WealthCase{819199, "副董事长"}, WealthCase{819200, "董事长"},
                                         WealthCase{26214399, "超级大富豪"}, WealthCase{26214400, "世界首富"},
                                         WealthCase{INT32_MAX, "世界首富"}));

struct ColorCase {
  const char* text;
  shell::COLORREF expected;
};

class ColorTextTest : public testing::TestWithParam<ColorCase> {};

// 0x123456 is the caller's default. No row reaches it by parsing, so getting it back shows that
// the text was taken as empty.
TEST_P(ColorTextTest, ParsesThreeChannels) {
  EXPECT_EQ(shell::ParseColorText(GetParam().text, 0x123456), GetParam().expected);
}

// Red is the lowest byte: 255 128 0 gives 0x0080FF. A single number fills all three channels, so
// 200 becomes 0xC8C8C8. Numbers outside a byte keep their low eight bits, so 256 257 -1 becomes 0,
// 1, 255. Words count as 0 and do not bring back the default.
INSTANTIATE_TEST_SUITE_P(Texts, ColorTextTest,
                         testing::Values(ColorCase{" 255 128 0 ", 0x0080FF}, ColorCase{"", 0x123456},
                                         ColorCase{"   ", 0x123456}, ColorCase{"200", 0xC8C8C8},
                                         ColorCase{"1 2 3", 0x030201}, ColorCase{"1  2   3", 0x030201},
                                         ColorCase{"256 257 -1", 0xFF0100}, ColorCase{"x y z", 0}));

TEST(TrimSpaces, RemovesBlanksOnlyAtBothEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"  a b  ", "a b"}, {"    ", ""}, {"", ""}, {"\tx\t", "\tx\t"}, {"x", "x"}};
  // The pair is copied because TrimSpaces edits its argument in place and the table is const.
  for (auto [text, expected] : cases) {
    shell::TrimSpaces(text);
    EXPECT_EQ(text, expected);
  }
}

// A /sys/class/net stand-in.
void AddLink(const ScratchFolder& sys, const std::string& name, int index, int type, const std::string& address,
             bool device, bool wireless = false) {
  sys.Write(name + "/type", std::to_string(type) + "\n");
  sys.Write(name + "/ifindex", std::to_string(index) + "\n");
  sys.Write(name + "/address", address + "\n");
  // Leaving this entry out makes the link a virtual one, like docker0 below, which must not enter
  // the ID even though its type is Ethernet.
  if (device) sys.Write(name + "/device/vendor", "0x8086\n");
  if (wireless) sys.Write(name + "/wireless/link", "0\n");
}

// The program's qomi.ini sends the system folder to a scratch folder, so wqtz.ini is read and
// written there and not in a real system folder.
class MachineIdTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramFolder(program_.Path());
    program_.Write("qomi.ini", "[Paths]\nSystemFolder=" + system_.Path() + "\n");
  }
  void TearDown() override { platform::SetProgramFolder(""); }
  platform::IniFile MachineFile() const { return platform::IniFile(system_.Path() + "wqtz.ini"); }

  ScratchFolder program_, system_, sys_;
};

TEST_F(MachineIdTest, HoldsTheWiredEthernetAddressesOnlyInIndexOrder) {
  AddLink(sys_, "lo", 1, 772, "00:00:00:00:00:00", false);
  AddLink(sys_, "eth1", 3, 1, "0a:0b:0c:0d:0e:0f", true);
  AddLink(sys_, "eth0", 2, 1, "00:11:22:33:44:55", true);
  AddLink(sys_, "wlan0", 4, 1, "66:77:88:99:aa:bb", true, true);
  AddLink(sys_, "docker0", 5, 1, "02:42:00:00:00:01", false);
  // eth0 has index 2 and comes before eth1 with index 3, although it was added later. Their 24
  // digits are followed by zeros; loopback, wireless and virtual links add nothing.
  EXPECT_EQ(shell::GetMachineUniqueId(sys_.Path()), "0011223344550a0b0c0d0e0f0000000");
  // An ID made from adapters is not written to the machine file; only the random one is.
  EXPECT_EQ(MachineFile().GetString("SYSTEM", "UniqueID"), "");
}

TEST_F(MachineIdTest, OneAdapterGivesItsDigitsAndZeros) {
  AddLink(sys_, "enp3s0", 2, 1, "AB:CD:EF:01:23:45", true);
  EXPECT_EQ(shell::GetMachineUniqueId(sys_.Path()), "abcdef0123450000000000000000000");
}

TEST_F(MachineIdTest, WithoutAdaptersTheStoredIdIsUsedWithoutItsBlanks) {
  MachineFile().WriteString("SYSTEM", "UniqueID", "\"  stored-id  \"");
  EXPECT_EQ(shell::GetMachineUniqueId(sys_.Path()), "stored-id");
}

TEST_F(MachineIdTest, ABlankStoredIdIsReplacedByANewRandomOneThatIsStored) {
  MachineFile().WriteString("SYSTEM", "UniqueID", "\"   \"");
  const std::string id = shell::GetMachineUniqueId(sys_.Path());
  EXPECT_EQ(id.size(), 30u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(MachineFile().GetString("SYSTEM", "UniqueID"), id);
  // The second call has to find the stored ID, as a newly drawn one would differ.
  EXPECT_EQ(shell::GetMachineUniqueId(sys_.Path()), id);
}

TEST_F(MachineIdTest, AnUnreadableAdapterListFallsBackToTheMachineFile) {
  uint8_t addresses[128];
  // A missing folder is reported as -1, and the ID then comes from the machine file as if there
  // were no adapters.
  EXPECT_EQ(shell::CollectEthernetAddresses(addresses, sys_.Path() + "missing"), -1);
  MachineFile().WriteString("SYSTEM", "UniqueID", "abc");
  EXPECT_EQ(shell::GetMachineUniqueId(sys_.Path() + "missing"), "abc");
}

TEST_F(MachineIdTest, AdaptersBeyondTheBufferAreLeftOut) {
  for (int i = 0; i < 25; ++i) {
    char address[18];
    // An address is 17 characters, so the buffer of 18 just holds it with its terminator. The last
    // byte is the loop number, which tells later which adapter ended up where.
    std::snprintf(address, sizeof address, "00:00:00:00:00:%02x", i);
    AddLink(sys_, "eth" + std::to_string(i), 10 + i, 1, address, true);
  }
  uint8_t addresses[128];
  // Six bytes an address: 21 of them fill 126 of the 128 bytes and a 22nd would not fit. The last
  // one stored is number 20, whose final byte is at 20 * 6 + 5 = 125.
  EXPECT_EQ(shell::CollectEthernetAddresses(addresses, sys_.Path()), 21);
  EXPECT_EQ(addresses[125], 20);
}

TEST_F(MachineIdTest, HallPathsComeFromTheMachineFile) {
  EXPECT_EQ(shell::GetHallExePath(), "");
  MachineFile().WriteString("SYSTEM", "ExePath", "/opt/hall/bin/hall");
  EXPECT_EQ(shell::GetHallExePath(), "/opt/hall/bin/hall");
  EXPECT_EQ(shell::GetHallDir(), "/opt/hall/bin/");
  EXPECT_EQ(shell::GetAdvertDomainFile(), "/opt/hall/bin/Share/advert/domain.dat");
}

// Whatever folder the program was started from, a hall named without a
// folder or with a relative one is found from the program's folder.
TEST_F(MachineIdTest, ARelativeHallFolderIsTheProgramFolders) {
  const std::string program = platform::ProgramFolder();
  for (const auto& [exePath, hallDir] : std::vector<std::pair<std::string, std::string>>{
           {"hall.exe", program}, {"hall/hall.exe", program + "hall/"}, {"hall\\bin\\hall.exe", program + "hall/bin/"}}) {
    MachineFile().WriteString("SYSTEM", "ExePath", exePath);
    EXPECT_EQ(shell::GetHallDir(), hallDir) << exePath;
  }
}

TEST(ClientUtils, FormatsNumbersAndAddresses) {
  EXPECT_EQ(shell::FormatInt(-42), "-42");
  // The address is expected in network byte order, hence htonl.
  EXPECT_EQ(shell::FormatIpAddress(htonl(0x7F000001)), "127.0.0.1");
}

TEST(SoundResources, EachIdHasItsOwnWaveFileAndOthersNone) {
  for (int id = shell::SOUND_RESOURCE_FIRST; id <= shell::SOUND_RESOURCE_LAST; ++id) {
    const auto& file = shell::FindSoundResource(id);
    // 44 bytes is the size of a plain wave header, so a longer file also holds samples.
    ASSERT_GT(file.size(), 44u) << id;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "WAVE");
    // The size is little-endian and leaves out the first eight bytes, the tag and the size itself.
    // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
    // would not fit an int.
    const uint32_t riffSize = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
    EXPECT_EQ(riffSize + 8, file.size());
    if (id > shell::SOUND_RESOURCE_FIRST) {
      EXPECT_NE(file, shell::FindSoundResource(id - 1));
    }
  }
  EXPECT_TRUE(shell::FindSoundResource(29009).empty());
  EXPECT_TRUE(shell::FindSoundResource(29016).empty());
  EXPECT_FALSE(shell::PlaySoundFromResource(29016, shell::SND_ASYNC));
  EXPECT_TRUE(shell::PlaySoundFromResource(29012, shell::SND_ASYNC));
}

}  // namespace
