#pragma once
// The mahjong family level of the application: the name, port and version
// of the game, sound resources, and the answer to a lost connection.

#include "shell/app/GameApp.h"

namespace shell {

class CMahjongApp : public CGameApp {
 public:
  static constexpr int VERSION_MAJOR = 8;
  static constexpr int VERSION_MINOR = 1;
  static constexpr int NETWORK_ERROR_BOX_SECONDS = 10;

  CMahjongApp();

  // Plays one of the program's sound resources unless the player keeps quiet.
  bool PlaySoundResource(int id, unsigned flags) override;
  // A lost connection: the quit box, and the program starts again at exit.
  virtual void OnNetworkError();
  int GetConstant32() const { return 32; }
};

}  // namespace shell
