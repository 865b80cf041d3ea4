/*
 * Moves the player's settings between the program ini and plain integers, and reads the match
 * switch, the skin's colours and a room's recharge amount. Save writes back the same eight keys
 * that Load reads. Load takes the window scale from ReadWindowScaleSetting, so a caller that needs
 * the scale alone gets it by the same rule.
 */
#include "shell/app/GameSettings.h"

#include <utility>

#include "platform/IniFile.h"
#include "platform/PathName.h"
#include "platform/WindowScale.h"

namespace shell {

namespace {

constexpr const char* GAMESET = "GAMESET";

}  // namespace

void GameSettings::Load(const platform::IniFile& ini) {
  quickCatch = ini.GetInt(GAMESET, "QuickCatch", 0);
  bkMusic = ini.GetInt(GAMESET, "BKMusic", 0);
  soundEffect = ini.GetInt(GAMESET, "SoundEffect", 0);
  bkVolume = ini.GetInt(GAMESET, "BKVolume", 0);
  soundVolume = ini.GetInt(GAMESET, "SoundVolume", 0);
  keepSilence = ini.GetInt(GAMESET, "KeepSilence", 0);
  rejectKanPaiAsk = ini.GetInt(GAMESET, "RejectKanPaiAsk", 0);
  windowScale = ReadWindowScaleSetting(ini);
}

int ReadWindowScaleSetting(const platform::IniFile& ini) {
  // Text that does not parse as a scale gives an empty optional, which turns into 0 just as the
  // default text "0" stands for it.
  return platform::ParseScalePercent(ini.GetString(GAMESET, "WindowScale", "0")).value_or(0);
}

bool GameSettings::Save(platform::IniFile& ini) const {
  const std::pair<const char*, int> keys[] = {
      {"QuickCatch", quickCatch}, {"SoundEffect", soundEffect}, {"BKMusic", bkMusic},
      {"SoundVolume", soundVolume}, {"BKVolume", bkVolume},     {"KeepSilence", keepSilence},
      {"RejectKanPaiAsk", rejectKanPaiAsk}, {"WindowScale", windowScale}};
  bool all = true;
  // WriteInt stands left of &&, so the remaining keys are still written after one fails; the other
  // way round, the first failure would skip them.
  for (const auto& [key, value] : keys) all = ini.WriteInt(GAMESET, key, value) && all;
  return all;
}

bool ReadMatchSwitch(const platform::IniFile& ini) { return ini.GetInt("Test", "IsMatch", 0) != 0; }

void SkinColors::Load(const std::string& skinIniPath) {
  if (skinIniPath.empty()) return;
  const platform::IniFile skin(platform::ToDiskPath(skinIniPath));
  const std::pair<const char*, COLORREF*> keys[] = {
      {"AdvHeader", &advHeader}, {"AdvText", &advText}, {"AdvBk", &advBk}, {"AdvGrid", &advGrid},
      {"PlayerViewHeader", &playerViewHeader}, {"PlayerViewText", &playerViewText}, {"TitleText", &titleText}};
  // The colour's present value is the fallback, so a second Load keeps what the first one set
  // wherever its own skin lacks the key.
  for (const auto& [key, colour] : keys) *colour = ParseColorText(skin.GetString("CommColors", key), *colour);
}

// Matches exact room values, not ranges: 500 and 2500 both give 5, while 2000 gives 0.
int GetRechargeAmount(int roomValue) {
  switch (roomValue) {
    case 500:
    case 2500: return 5;
    case 12000: return 10;
    case 100000: return 100;
    default: return 0;
  }
}

}  // namespace shell
