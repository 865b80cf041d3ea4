#pragma once
// The two-player game server's settings file ("QoMiSvr.ini" in the program
// folder): time-outs, the divisor of the deal's money rate, the activity ids
// copied into the table records and the tile-exchange discount bands.
// Every value is read afresh from the store (a file store reads the file each
// time), so an operator's edit takes effect at the next deal.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rules/TableServices.h"

namespace rules {

// "QoMiSvr.ini" beside the program (programPath: the program's full file name).
std::string DuoSettingsPath(std::string_view programPath);

class DuoSettingsFile {
public:
    // store: the settings file (borrowed); without one every key reads as its default.
    explicit DuoSettingsFile(const IniStore* store = nullptr) : store_(store) {}

    int ReadDiscardSeconds() const;                 // "operatetime" "throw", 15
    int ReadClaimSeconds() const;                   // "operatetime" "pgch", 4
    int ReadStakeDivisor(int32_t tableNumber) const;  // "basedespoit" <table>, 400; kept in 1-10000
    int ReadDiBaoActiveId() const;                  // -1
    int ReadSoapWelfareActive() const;              // -1
    int ReadPaimingActive() const;                  // -1
    int ReadSignInLevel() const;                    // 0
    // Discount band k (0-2): price in percent (100), lowest and highest room
    // base silver of the band (-1 each).
    int ReadHuanPaiDiscount(int band) const;
    int ReadHuanPaiStart(int band) const;
    int ReadHuanPaiEnd(int band) const;

    static constexpr int DEFAULT_STAKE_DIVISOR = 400;
    static constexpr int MAX_STAKE_DIVISOR = 10000;
    static constexpr int DISCOUNT_BANDS = 3;

private:
    int Read(const char* section, const std::string& key, int def) const;

    const IniStore* store_;
};

// The money rate of a deal: the poorest seated player's money divided by the
// divisor (at least 1); fee modes 0, 1, 7, 8 and 9 with a non-zero rate cap use
// the cap instead. seatedMoney lists the seated players' money in chair order.
int ComputeBaseStake(int divisor, std::span<const int32_t> seatedMoney, int feeMode, int rateCap);

// The exchange-discount members of the two-player table: the switch, and the
// three bands, which are read from the settings file only while the switch is
// on (otherwise they read as 100 % and bounds of 0).
struct ExchangeDiscounts {
    int32_t active = 0;
    int32_t discount[DuoSettingsFile::DISCOUNT_BANDS] = {100, 100, 100};
    int32_t start[DuoSettingsFile::DISCOUNT_BANDS] = {0, 0, 0};
    int32_t end[DuoSettingsFile::DISCOUNT_BANDS] = {0, 0, 0};

    // Stores 1 for n >= 1, else 0; answers 1.
    int SetActive(int n);
    // The nine words as the table records carry them: read afresh from the
    // file (and stored) while the switch is on, else 100, 100, 100 and six 0.
    void Refresh(const DuoSettingsFile& file);
};

}  // namespace rules
