/*
 * Checks how the duo table's settings are read from an INI file and how the base stake and
 * exchange discounts follow from such values. The fixture gives each test its own directory; a
 * test writes the INI text there, opens a store on it and reads through a DuoSettingsFile that
 * points at the store. The stake tests need no file, and the discount test shows that a refresh
 * takes file values only after the switch is on.
 */
#include "rules/DuoSettingsFile.h"

#include "rules/IniFileStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

class DuoSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run in parallel from sharing or
        // deleting each other's file.
        dir_ = std::filesystem::temp_directory_path() /
               ("duo_settings_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Binary mode keeps the line ends exactly as each test spells them. The temporary stream
    // closes at the end of the statement, so the text is on disk before a store opens it.
    void Write(const std::string& text) { std::ofstream(dir_ / "QoMiSvr.ini", std::ios::binary) << text; }
    // The last path component, qomi, is replaced by QoMiSvr.ini, which leads to the file that
    // Write creates.
    rules::IniFileStore Store() const { return rules::IniFileStore(rules::DuoSettingsPath((dir_ / "qomi").string())); }

    std::filesystem::path dir_;
};

TEST_F(DuoSettingsFileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(rules::DuoSettingsPath((dir_ / "qomi").string()), (dir_ / "QoMiSvr.ini").string());
    EXPECT_EQ(rules::DuoSettingsPath("qomi"), "QoMiSvr.ini");
    rules::IniFileStore store = Store();
    // The reader is given the store's address, so the store is declared first and outlives it.
    rules::DuoSettingsFile file(&store);
    EXPECT_EQ(file.ReadDiscardSeconds(), 15);
    EXPECT_EQ(file.ReadClaimSeconds(), 4);
    EXPECT_EQ(file.ReadStakeDivisor(7), 400);
    EXPECT_EQ(file.ReadDiBaoActiveId(), -1);
    EXPECT_EQ(file.ReadSoapWelfareActive(), -1);
    EXPECT_EQ(file.ReadPaimingActive(), -1);
    EXPECT_EQ(file.ReadSignInLevel(), 0);
    for (int band = 0; band < 3; ++band) {
        EXPECT_EQ(file.ReadHuanPaiDiscount(band), 100);
        EXPECT_EQ(file.ReadHuanPaiStart(band), -1);
        EXPECT_EQ(file.ReadHuanPaiEnd(band), -1);
    }
}

TEST_F(DuoSettingsFileTest, ReadsEveryKeyAndKeepsTheDivisorInRange) {
    Write("[operatetime]\r\nthrow=20\r\npgch=6\r\n[basedespoit]\r\n7=250\r\n8=0\r\n9=20000\r\n-1=10000\r\n"
          "[DiBaoActiveID]\r\nnDiBaoActiveID=12\r\n[SoapWelfare]\r\nIsActive=1\r\n"
          "[SortPaiming]\r\nPaimingAct=3\r\n[SignIn]\r\nSignInLevel=5\r\n"
          "[HuanPaiDiscount]\r\nHuanPaiDiscount1=80\r\nHuanPaiStart1=100\r\nHuanPaiEnd1=999\r\n");
    rules::IniFileStore store = Store();
    rules::DuoSettingsFile file(&store);
    EXPECT_EQ(file.ReadDiscardSeconds(), 20);
    EXPECT_EQ(file.ReadClaimSeconds(), 6);
    EXPECT_EQ(file.ReadStakeDivisor(7), 250);
    EXPECT_EQ(file.ReadStakeDivisor(8), 400);   // 0 is out of range
    EXPECT_EQ(file.ReadStakeDivisor(9), 400);   // 20000 too
    // The upper end, 10000, is still accepted, and a negative number works as a key like any
    // other.
    EXPECT_EQ(file.ReadStakeDivisor(-1), 10000);
    EXPECT_EQ(file.ReadDiBaoActiveId(), 12);
    EXPECT_EQ(file.ReadSoapWelfareActive(), 1);
    EXPECT_EQ(file.ReadPaimingActive(), 3);
    EXPECT_EQ(file.ReadSignInLevel(), 5);
    EXPECT_EQ(file.ReadHuanPaiDiscount(1), 80);
    EXPECT_EQ(file.ReadHuanPaiStart(1), 100);
    EXPECT_EQ(file.ReadHuanPaiEnd(1), 999);
    EXPECT_EQ(file.ReadHuanPaiDiscount(0), 100);
}

TEST(DuoSettingsWithoutFile, EveryKeyReadsItsDefault) {
    rules::DuoSettingsFile none;
    EXPECT_EQ(none.ReadDiscardSeconds(), 15);
    EXPECT_EQ(none.ReadStakeDivisor(3), 400);
    EXPECT_EQ(none.ReadHuanPaiEnd(2), -1);
}

TEST(DuoBaseStake, PoorestPlayerOverDivisorWithCap) {
    std::vector<int32_t> rich{1000, 50000};
    // The poorest player decides: 1000 / 400 is 2 in whole numbers.
    EXPECT_EQ(rules::ComputeBaseStake(400, rich, 2, 0), 2);
    std::vector<int32_t> poor{300, 50000};
    // 300 / 400 gives 0, which is raised to a stake of 1.
    EXPECT_EQ(rules::ComputeBaseStake(400, poor, 2, 0), 1);
    std::vector<int32_t> zeroFirst{0, 4000};  // a running 0 is replaced, not kept
    EXPECT_EQ(rules::ComputeBaseStake(400, zeroFirst, 2, 0), 10);
    // In these modes a nonzero last argument is returned as it is, 33 here, although the quotient
    // is 2. Mode 6 ignores it, and a 0 falls back to the quotient.
    for (int mode : {0, 1, 7, 8, 9}) EXPECT_EQ(rules::ComputeBaseStake(400, rich, mode, 33), 33);
    EXPECT_EQ(rules::ComputeBaseStake(400, rich, 6, 33), 2);
    EXPECT_EQ(rules::ComputeBaseStake(400, rich, 1, 0), 2);
}

TEST_F(DuoSettingsFileTest, DiscountBandsAreReadOnlyWhileSwitchedOn) {
    Write("[HuanPaiDiscount]\nHuanPaiDiscount0=90\nHuanPaiStart0=10\nHuanPaiEnd0=20\n");
    rules::IniFileStore store = Store();
    rules::DuoSettingsFile file(&store);
    rules::ExchangeDiscounts discounts;
    discounts.Refresh(file);
    EXPECT_EQ(discounts.discount[0], 100);
    // Start is 0 here, not the reader's default of -1, because the refresh left the initial values
    // alone.
    EXPECT_EQ(discounts.start[0], 0);
    // Any nonzero switch value, such as 5, is stored and returned as 1.
    EXPECT_EQ(discounts.SetActive(5), 1);
    EXPECT_EQ(discounts.active, 1);
    discounts.Refresh(file);
    EXPECT_EQ(discounts.discount[0], 90);
    EXPECT_EQ(discounts.start[0], 10);
    EXPECT_EQ(discounts.end[0], 20);
    EXPECT_EQ(discounts.discount[2], 100);
    // Band 2 has no keys in the file, so the active refresh brings in the reader's default of -1.
    EXPECT_EQ(discounts.start[2], -1);
    discounts.SetActive(0);
    EXPECT_EQ(discounts.active, 0);
}

}  // namespace
