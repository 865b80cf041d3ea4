#pragma once
// The game's settings in the program ini (section GAMESET, and the match
// switch of section Test), the application's colours from the skin ini, and
// the recharge amount of a room.

#include <string>

#include "shell/app/ClientUtils.h"

namespace platform {
class IniFile;
}

namespace shell {

struct GameSettings {
  // In the order the application keeps them.
  int quickCatch = 0;
  int bkMusic = 0;
  int soundEffect = 0;
  int bkVolume = 0;
  int soundVolume = 0;
  int keepSilence = 0;
  int rejectKanPaiAsk = 0;
  // The window's scale factor in percent, 0 for the desktop's (WindowScale);
  // a change applies at the next start.
  int windowScale = 0;

  // Missing keys read as 0, and so does a scale that is not one.
  void Load(const platform::IniFile& ini);
  bool Save(platform::IniFile& ini) const;
};

// [GAMESET] WindowScale alone, for the start before the application loads
// its settings.
int ReadWindowScaleSetting(const platform::IniFile& ini);

// [Test] IsMatch: non-zero runs the client in match mode.
bool ReadMatchSwitch(const platform::IniFile& ini);

// Section CommColors of the skin ini.
struct SkinColors {
  COLORREF advHeader = RGB(8, 88, 53);
  COLORREF advText = RGB(0, 0, 0);
  COLORREF advBk = RGB(225, 241, 229);
  COLORREF advGrid = RGB(216, 230, 217);
  COLORREF playerViewHeader = RGB(0, 0, 0);
  COLORREF playerViewText = RGB(0, 0, 0);
  COLORREF titleText = RGB(0, 0, 0);

  // An empty path or a missing key keeps the default.
  void Load(const std::string& skinIniPath);
};

// The recharge amount of a room, by its room value.
int GetRechargeAmount(int roomValue);

}  // namespace shell
