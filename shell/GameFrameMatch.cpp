// The tournament screens of the scene root: placeholder bodies until the
// screens are built.

#include "shell/GameFrameEvents.h"
#include "shell/MahjongGameFrame.h"

namespace shell {

// The three enter reply steps each send their own event to the children, so a child can tell them
// apart. The call names just the event and hands over no reply data.
void CGameFrame::OnEnterReplyStart() { SendToChildren(EVENT_ENTER_REPLY_START); }
void CGameFrame::OnEnterReplyPlayers() { SendToChildren(EVENT_ENTER_REPLY_PLAYERS); }
void CGameFrame::OnEnterReplyTable() { SendToChildren(EVENT_ENTER_REPLY_TABLE); }
void CGameFrame::OnMatchEntered() {}
void CGameFrame::ShowBoardNoSignUp() {}
void CGameFrame::ShowBoardWashout() {}
void CGameFrame::ShowBoardMatchEnd() {}
void CGameFrame::ShowBoardMatchLate() {}
void CGameFrame::ShowBoardSystemCancel() {}
void CGameFrame::ShowBoardSelfCancel() {}
void CGameFrame::ShowBoardWaitSignUpCheck() {}
void CGameFrame::ShowBoardSystemRejected() {}
void CGameFrame::ShowBoardMatchStarted() {}
void CGameFrame::OnSignUpResult() {}
void CGameFrame::OnWithdrawResult() {}
// The three arguments share one type, so the compiler will not notice if two are swapped; keep to
// the order of the declaration.
void CGameFrame::ShowPlayerCard(int32_t, int32_t, int32_t) {}
void CGameFrame::HideUserDetail(int32_t) {}
void CMahjongGameFrame::PlaceUserDetailBoard(int32_t, int32_t, int32_t) {}
void CMahjongGameFrame::PinUserDetailBoard(int32_t, bool) {}
void CGameFrame::ShowMatchResult(net::Bytes) {}
void CGameFrame::OnMatchEnd(net::Bytes) {}
void CGameFrame::HideMatchResult() {}
void CGameFrame::QueryShownUser() {}
void CGameFrame::RefreshUserDetail() {}
void CGameFrame::ShowMatchWelcome() {}
void CGameFrame::OnMatchRound() {}
void CGameFrame::OnMatchBegin(net::Bytes) {}
void CGameFrame::OnTablesLeft(net::Bytes) {}
void CGameFrame::OnMatchUserDetail(net::Bytes) {}
// Goes through SendToMainGame, not through SendToChildren as the enter replies do.
void CGameFrame::ForwardReplayEvent() { SendToMainGame(EVENT_REPLAY_STEP); }
// Showing and hiding change no state here, so neither depends on the other having run first.
void CGameFrame::ShowMatchWaiting(int32_t, int32_t) {}
void CGameFrame::HideMatchWaiting() {}
void CGameFrame::HideMatchStatus() {}
// Start, update and stop share no timer or counter here, so they may be called in any order or
// repeatedly.
void CGameFrame::StartCountdown() {}
void CGameFrame::UpdateCountdown() {}
void CGameFrame::StopCountdown() {}
void CGameFrame::SendRoundCheck() {}
void CGameFrame::OpenAwardPage() {}
void CGameFrame::OpenExchangePage() {}
// The object is neither stored nor freed, so its ownership does not change, and null has no
// effect.
void CGameFrame::SlideInNotice(CEngineObject*) {}

}  // namespace shell
