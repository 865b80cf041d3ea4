/*
 * Looks up the operator's settings by section and key, with a default for a key that cannot be
 * read, and derives a deal's money rate and the tile-exchange bands from them. The public readers
 * go through Read, which holds the borrowed store. ComputeBaseStake works on plain numbers, while
 * ExchangeDiscounts keeps copies that change when Refresh runs.
 */
#include "rules/DuoSettingsFile.h"

namespace rules {

std::string DuoSettingsPath(std::string_view programPath) {
    const size_t slash = programPath.find_last_of('/');
    // Keeps the slash, so "/srv/game/prog" gives "/srv/game/QoMiSvr.ini"; a path without a slash
    // gives a bare file name in the working directory.
    std::string path(programPath.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
    return path + "QoMiSvr" + ".ini";
}

int DuoSettingsFile::Read(const char* section, const std::string& key, int def) const {
    return store_ ? store_->GetInt(section, key, def) : def;
}

int DuoSettingsFile::ReadDiscardSeconds() const { return Read("operatetime", "throw", 15); }
int DuoSettingsFile::ReadClaimSeconds() const { return Read("operatetime", "pgch", 4); }

int DuoSettingsFile::ReadStakeDivisor(int32_t tableNumber) const {
    int divisor = Read("basedespoit", std::to_string(tableNumber), DEFAULT_STAKE_DIVISOR);
    // An out-of-range value is replaced, not clamped: 0 and 20000 both give 400.
    return divisor >= 1 && divisor <= MAX_STAKE_DIVISOR ? divisor : DEFAULT_STAKE_DIVISOR;
}

int DuoSettingsFile::ReadDiBaoActiveId() const { return Read("DiBaoActiveID", "nDiBaoActiveID", -1); }
int DuoSettingsFile::ReadSoapWelfareActive() const { return Read("SoapWelfare", "IsActive", -1); }
int DuoSettingsFile::ReadPaimingActive() const { return Read("SortPaiming", "PaimingAct", -1); }
int DuoSettingsFile::ReadSignInLevel() const { return Read("SignIn", "SignInLevel", 0); }

int DuoSettingsFile::ReadHuanPaiDiscount(int band) const {
    return Read("HuanPaiDiscount", "HuanPaiDiscount" + std::to_string(band), 100);
}
int DuoSettingsFile::ReadHuanPaiStart(int band) const {
    return Read("HuanPaiDiscount", "HuanPaiStart" + std::to_string(band), -1);
}
int DuoSettingsFile::ReadHuanPaiEnd(int band) const {
    return Read("HuanPaiDiscount", "HuanPaiEnd" + std::to_string(band), -1);
}

int ComputeBaseStake(int divisor, std::span<const int32_t> seatedMoney, int feeMode, int rateCap) {
    int32_t poorest = 0;
    for (int32_t money : seatedMoney) {
        if (poorest == 0 || poorest > money) poorest = money;
    }
    // Integer division: 8100 / 400 gives 20, while 399 / 400 gives 0 and is raised to 1.
    int stake = divisor > 0 ? poorest / divisor : 0;
    if (stake == 0) stake = 1;
    bool cappedMode = feeMode == 0 || feeMode == 1 || feeMode == 7 || feeMode == 8 || feeMode == 9;
    return cappedMode && rateCap != 0 ? rateCap : stake;
}

int ExchangeDiscounts::SetActive(int n) {
    // The bands keep their old values until the next Refresh.
    active = n >= 1 ? 1 : 0;
    return 1;
}

void ExchangeDiscounts::Refresh(const DuoSettingsFile& file) {
    for (int band = 0; band < DuoSettingsFile::DISCOUNT_BANDS; ++band) {
        discount[band] = active ? file.ReadHuanPaiDiscount(band) : 100;
        start[band] = active ? file.ReadHuanPaiStart(band) : 0;
        end[band] = active ? file.ReadHuanPaiEnd(band) : 0;
    }
}

}  // namespace rules
