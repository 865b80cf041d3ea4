/*
 * Gives CGameApp the game's identity, a silence test ahead of sound playback and the response to a
 * lost connection.
 */
#include "shell/app/MahjongApp.h"

#include "shell/app/ProgramPaths.h"
#include "shell/app/SoundResources.h"

namespace shell {

CMahjongApp::CMahjongApp() : CGameApp(APP_NAME, DEFAULT_SERVER_PORT, VERSION_MAJOR, VERSION_MINOR) {}

bool CMahjongApp::PlaySoundResource(int id, unsigned flags) {
  if (IsKeepSilence()) return false;
  return PlaySoundFromResource(id, flags | SND_MEMORY | SND_NODEFAULT);
}

void CMahjongApp::OnNetworkError() {
  if (IsOffline()) return;
  // Comes before the prompt test, so the relaunch is set even when there is no target to show the
  // box.
  SetRelaunchOnExit();
  if (GetPromptTarget() != nullptr)
    GetPromptTarget()->ShowQuitBox("您的网络出现了异常，请重新登录大厅。", NETWORK_ERROR_BOX_SECONDS, 0, "");
}

}  // namespace shell
