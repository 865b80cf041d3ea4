// The player detail board of the scene root: placeholder bodies until the
// board is built.

#include "shell/DuoGameFrame.h"

namespace shell {

void CGameFrame::ShowMatchPlayerBoard(net::Bytes) {}
void CDuoGameFrame::ShowPlayerDetail(const PlayerRecord&) {}
void CGameFrame::ShowUserDetail(int32_t, bool) {}

}  // namespace shell
