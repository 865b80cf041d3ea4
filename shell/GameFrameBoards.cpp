// The system boards, message boxes and notice relays of the scene root:
// placeholder bodies until the boards are built.

#include "shell/DuoGameFrame.h"
#include "shell/GameFrameEvents.h"

namespace shell {

// The parameters are unnamed because the body uses none of them; a body that needs one has to name
// it here.
void CGameFrame::ShowSystemTextBoard(const std::string&, uint32_t, int) {}
// Neither event is sent, kept or freed here, so ownership stays as the caller had it.
void CGameFrame::ShowMessageBox(const std::string&, const EngineEvent*, const EngineEvent*, int, uint32_t,
                                const std::string&) {}
void CGameFrame::ShowQuitBox(const std::string&, int, uint32_t, const std::string&) {}
void CGameFrame::ShowTwoButtonBox(const std::string&, const std::string&, int, int, uint32_t, const std::string&,
                                  const std::string&, const std::string&) {}
// Takes the same parameter list as ShowMessageBox above and likewise leaves both events untouched.
void CDuoGameFrame::ShowRechargeMessageBox(const std::string&, const EngineEvent*, const EngineEvent*, int, uint32_t,
                                           const std::string&) {}
void CMahjongGameFrame::ShowExitRequestDialog(net::Bytes) {}
void CMahjongGameFrame::ShowSlidingNotice(CEngineObject*) {}
void CMahjongGameFrame::ShowAutoPlayAnimation(bool) {}
void CGameFrame::OnMatchEndedNotice(net::Bytes) {}
void CGameFrame::OnMatchResultNotice(net::Bytes) {}
void CGameFrame::OnTableAssigned() {}
// The pointer comes without a length, unlike the spans below. Nothing is read through it here, so
// null has no effect.
void CGameFrame::OnPlayerSeated(uint8_t*) {}
void CGameFrame::OnPlayerLeftSeat(uint8_t*) {}
void CGameFrame::OnLookerOnArrived(uint8_t*) {}
void CGameFrame::OnLookerOnLeft(uint8_t*) {}
void CGameFrame::OnTableChanged() {}
// A span is a view and not a copy: a body that needs the words after it returns must copy them.
void CGameFrame::OnUserSilverChanged(std::span<const int32_t>) {}
void CGameFrame::OnUserDepositChanged(std::span<const int32_t>) {}
void CGameFrame::OnSeatNamesChanged(std::span<const uint8_t>) {}

}  // namespace shell
