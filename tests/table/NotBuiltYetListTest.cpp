// Every table operation whose body comes with a later piece of the table:
// the list is the record of what is still to come; each one writes its name
// to the run log once, however often it runs.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/EngineEvent.h"
#include "engine/core/EngineRect.h"
#include "engine/core/RotatedGeometry.h"
#include "platform/ProgramFolder.h"
#include "table/CDuoGameData.h"
#include "table/CDuoTableView.h"
#include "table/NotBuiltYet.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

TEST(NotBuiltYet, EveryLaterTableOperationLogsItsNameOnce) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("notbuilt-list." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  platform::SetProgramFolder(folder.string() + "/");
  TableApp app;
  table::CDuoGameData store(app);
  table::CDuoTableView view(table::DuoTableLinks{&app, nullptr, nullptr, &store});
  std::array<int32_t, table::CMahjongTableView::HAND_PLACES> ids{};
  EngineRect rect{};
  EnginePoint point{};
  EngineEvent event{};
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"CMahjongTableView::ShowTableState", [&] { view.CMahjongTableView::ShowTableState(); }},
      {"CMahjongTableView::OnPlayerEntered", [&] { view.CMahjongTableView::OnPlayerEntered(nullptr); }},
      {"CMahjongTableView::OnPlayerLeft", [&] { view.CMahjongTableView::OnPlayerLeft(nullptr); }},
      {"CMahjongTableView::OnStartButton", [&] { view.CMahjongTableView::OnStartButton(); }},
      {"CMahjongTableView::OnClockTick", [&] { view.CMahjongTableView::OnClockTick(); }},
      {"CMahjongTableView::ToggleAutoPlay", [&] { view.CMahjongTableView::ToggleAutoPlay(); }},
      {"CMahjongTableView::AnimateSortHand", [&] { view.CMahjongTableView::AnimateSortHand(); }},
      {"CMahjongTableView::StartSortParticles", [&] { view.CMahjongTableView::StartSortParticles(); }},
      {"CMahjongTableView::StepSortParticles", [&] { view.CMahjongTableView::StepSortParticles(); }},
      {"CMahjongTableView::SlideToolbar", [&] { view.CMahjongTableView::SlideToolbar(0); }},
      {"CMahjongTableView::ShowSkillButtons", [&] { view.CMahjongTableView::ShowSkillButtons(0); }},
      {"CMahjongTableView::ToggleVolumePanel", [&] { view.CMahjongTableView::ToggleVolumePanel(); }},
      {"CMahjongTableView::HideVolumePanelOnLeave", [&] { view.CMahjongTableView::HideVolumePanelOnLeave(0, 0); }},
      {"CMahjongTableView::ToggleMusic", [&] { view.CMahjongTableView::ToggleMusic(); }},
      {"CMahjongTableView::ToggleSound", [&] { view.CMahjongTableView::ToggleSound(); }},
      {"CMahjongTableView::OnMusicSliderChanged", [&] { view.CMahjongTableView::OnMusicSliderChanged(); }},
      {"CMahjongTableView::OnSoundSliderChanged", [&] { view.CMahjongTableView::OnSoundSliderChanged(); }},
      {"CMahjongTableView::RequestSeeCards", [&] { view.CMahjongTableView::RequestSeeCards(); }},
      {"CMahjongTableView::SendSeeCardsAnswer", [&] { view.CMahjongTableView::SendSeeCardsAnswer(0, 0); }},
      {"CMahjongTableView::PlayBackgroundMusic", [&] { view.CMahjongTableView::PlayBackgroundMusic(); }},
      {"CMahjongTableView::PlayArrangeTableSound", [&] { view.CMahjongTableView::PlayArrangeTableSound(); }},
      {"CMahjongTableView::PlayTableSound", [&] { view.CMahjongTableView::PlayTableSound(""); }},
      {"CMahjongTableView::GetHandRowRect", [&] { view.CMahjongTableView::GetHandRowRect(0, rect); }},
      {"CMahjongTableView::BuildWall", [&] { view.CMahjongTableView::BuildWall(); }},
      {"CMahjongTableView::ShowWall", [&] { view.CMahjongTableView::ShowWall(0); }},
      {"CMahjongTableView::GetWallStackCounts", [&] { view.CMahjongTableView::GetWallStackCounts(ids.data()); }},
      {"CMahjongTableView::GetSideStackCount", [&] { view.CMahjongTableView::GetSideStackCount(0); }},
      {"CMahjongTableView::GetSideWallStart", [&] { view.CMahjongTableView::GetSideWallStart(0); }},
      {"CMahjongTableView::SyncWallWithTable", [&] { view.CMahjongTableView::SyncWallWithTable(); }},
      {"CMahjongTableView::StartDealAnimation", [&] { view.CMahjongTableView::StartDealAnimation(); }},
      {"CMahjongTableView::PlayDiscardSound", [&] { view.CMahjongTableView::PlayDiscardSound(0); }},
      {"CMahjongTableView::DealHands", [&] { view.CMahjongTableView::DealHands(); }},
      {"CMahjongTableView::ResetHands", [&] { view.CMahjongTableView::ResetHands(); }},
      {"CMahjongTableView::RestoreMelds", [&] { view.CMahjongTableView::RestoreMelds(); }},
      {"CMahjongTableView::GetLastMovableHandIndex", [&] { view.CMahjongTableView::GetLastMovableHandIndex(0); }},
      {"CMahjongTableView::GetConcealedTileIds", [&] { view.CMahjongTableView::GetConcealedTileIds(0, ids.data()); }},
      {"CMahjongTableView::GetSelectedTileIds", [&] { view.CMahjongTableView::GetSelectedTileIds(ids.data()); }},
      {"CMahjongTableView::FindHandTile", [&] { view.CMahjongTableView::FindHandTile(0, 0); }},
      {"CMahjongTableView::HitTestOwnHand", [&] { view.CMahjongTableView::HitTestOwnHand(0, 0, 0); }},
      {"CMahjongTableView::FindFlowerInHand", [&] { view.CMahjongTableView::FindFlowerInHand(); }},
      {"CMahjongTableView::TakeWallTileToHand", [&] { view.CMahjongTableView::TakeWallTileToHand(0, 0, 0); }},
      {"CMahjongTableView::TakeTileFromRow", [&] { view.CMahjongTableView::TakeTileFromRow(0, 0); }},
      {"CMahjongTableView::HasDrawnTile", [&] { view.CMahjongTableView::HasDrawnTile(0); }},
      {"CMahjongTableView::IsRowFaceUp", [&] { view.CMahjongTableView::IsRowFaceUp(0); }},
      {"CMahjongTableView::ShowRowFaceUp", [&] { view.CMahjongTableView::ShowRowFaceUp(0); }},
      {"CMahjongTableView::ShowRowFaceUpFromZero", [&] { view.CMahjongTableView::ShowRowFaceUpFromZero(0); }},
      {"CMahjongTableView::ShowSingleTile", [&] { view.CMahjongTableView::ShowSingleTile(0, 0); }},
      {"CMahjongTableView::MoveLastDiscardToRiver", [&] { view.CMahjongTableView::MoveLastDiscardToRiver(0); }},
      {"CMahjongTableView::RelayoutRiver", [&] { view.CMahjongTableView::RelayoutRiver(0); }},
      {"CMahjongTableView::RestoreRivers", [&] { view.CMahjongTableView::RestoreRivers(); }},
      {"CMahjongTableView::RestoreFlowers", [&] { view.CMahjongTableView::RestoreFlowers(); }},
      {"CMahjongTableView::RestoreTurnState", [&] { view.CMahjongTableView::RestoreTurnState(); }},
      {"CMahjongTableView::DeselectAll", [&] { view.CMahjongTableView::DeselectAll(); }},
      {"CMahjongTableView::ArrangeHand", [&] { view.CMahjongTableView::ArrangeHand(0, 0); }},
      {"CMahjongTableView::IsFlower", [&] { view.CMahjongTableView::IsFlower(0); }},
      {"CMahjongTableView::IsJoker", [&] { view.CMahjongTableView::IsJoker(0); }},
      {"CMahjongTableView::CountFlowersInHand", [&] { view.CMahjongTableView::CountFlowersInHand(); }},
      {"CMahjongTableView::EnableOnlyFlowers", [&] { view.CMahjongTableView::EnableOnlyFlowers(); }},
      {"CMahjongTableView::CountTiles", [&] { view.CMahjongTableView::CountTiles(nullptr); }},
      {"CMahjongTableView::FindSameFaceTiles", [&] { view.CMahjongTableView::FindSameFaceTiles(0, 0, ids.data()); }},
      {"CMahjongTableView::FindChowTiles", [&] { view.CMahjongTableView::FindChowTiles(nullptr, 0, ids.data()); }},
      {"CMahjongTableView::GetPendingClaim", [&] { view.CMahjongTableView::GetPendingClaim(); }},
      {"CMahjongTableView::SetPendingClaim", [&] { view.CMahjongTableView::SetPendingClaim(0); }},
      {"CMahjongTableView::BindHandClickEvent", [&] { view.CMahjongTableView::BindHandClickEvent(nullptr); }},
      {"CMahjongTableView::RebindHandClicks", [&] { view.CMahjongTableView::RebindHandClicks(); }},
      {"CMahjongTableView::EnableChowChoice", [&] { view.CMahjongTableView::EnableChowChoice(); }},
      {"CMahjongTableView::GetActionVoiceName", [&] { view.CMahjongTableView::GetActionVoiceName(0); }},
      {"CMahjongTableView::PlayVoice", [&] { view.CMahjongTableView::PlayVoice(0, ""); }},
      {"CMahjongTableView::GetClockDirection", [&] { view.CMahjongTableView::GetClockDirection(); }},
      {"CMahjongTableView::TurnClockHand", [&] { view.CMahjongTableView::TurnClockHand(0, 0); }},
      {"CMahjongTableView::SetClock", [&] { view.CMahjongTableView::SetClock(0); }},
      {"CMahjongTableView::GetClock", [&] { view.CMahjongTableView::GetClock(); }},
      {"CMahjongTableView::LayOutMeld", [&] { view.CMahjongTableView::LayOutMeld(0, nullptr, 0); }},
      {"CMahjongTableView::LayOutMeldOwn", [&] { view.CMahjongTableView::LayOutMeldOwn(nullptr, 0); }},
      {"CMahjongTableView::LayOutMeldTop", [&] { view.CMahjongTableView::LayOutMeldTop(nullptr, 0); }},
      {"CMahjongTableView::CompletePungClaim", [&] { view.CMahjongTableView::CompletePungClaim(); }},
      {"CMahjongTableView::ChowWithSelectedTiles", [&] { view.CMahjongTableView::ChowWithSelectedTiles(); }},
      {"CMahjongTableView::CompleteDiscardKong", [&] { view.CMahjongTableView::CompleteDiscardKong(); }},
      {"CMahjongTableView::DeclareConcealedKong", [&] { view.CMahjongTableView::DeclareConcealedKong(0); }},
      {"CMahjongTableView::DeclareAddedKong", [&] { view.CMahjongTableView::DeclareAddedKong(0); }},
      {"CMahjongTableView::RequestWin", [&] { view.CMahjongTableView::RequestWin(); }},
      {"CMahjongTableView::OfferSelfDrawnWin", [&] { view.CMahjongTableView::OfferSelfDrawnWin(0); }},
      {"CMahjongTableView::CountKongCandidates", [&] { view.CMahjongTableView::CountKongCandidates(); }},
      {"CMahjongTableView::OnHandTileEvent", [&] { view.CMahjongTableView::OnHandTileEvent(&event); }},
      {"CMahjongTableView::PlayHandTile", [&] { view.CMahjongTableView::PlayHandTile(nullptr); }},
      {"CMahjongTableView::ToggleChowTile", [&] { view.CMahjongTableView::ToggleChowTile(nullptr); }},
      {"CMahjongTableView::ToggleKongTile", [&] { view.CMahjongTableView::ToggleKongTile(nullptr); }},
      {"CMahjongTableView::DoAutoAction", [&] { view.CMahjongTableView::DoAutoAction(); }},
      {"CMahjongTableView::DoAutoPlayStep", [&] { view.CMahjongTableView::DoAutoPlayStep(); }},
      {"CMahjongTableView::DiscardTile", [&] { view.CMahjongTableView::DiscardTile(0); }},
      {"CMahjongTableView::DrawTile", [&] { view.CMahjongTableView::DrawTile(); }},
      {"CMahjongTableView::ReplaceFlower", [&] { view.CMahjongTableView::ReplaceFlower(0); }},
      {"CMahjongTableView::FindConcealedKongTiles", [&] { view.CMahjongTableView::FindConcealedKongTiles(); }},
      {"CMahjongTableView::PlaceClaimButtons", [&] { view.CMahjongTableView::PlaceClaimButtons(); }},
      {"CMahjongTableView::ShowClaimButtonSet", [&] { view.CMahjongTableView::ShowClaimButtonSet(0); }},
      {"CMahjongTableView::EnableAllClaimButtons", [&] { view.CMahjongTableView::EnableAllClaimButtons(0); }},
      {"CMahjongTableView::EnableClaimButton", [&] { view.CMahjongTableView::EnableClaimButton(0, 0); }},
      {"CMahjongTableView::CancelOwnClaimChoice", [&] { view.CMahjongTableView::CancelOwnClaimChoice(); }},
      {"CMahjongTableView::IsClaimButtonEnabled", [&] { view.CMahjongTableView::IsClaimButtonEnabled(0); }},
      {"CMahjongTableView::OnActionButton", [&] { view.CMahjongTableView::OnActionButton(&event); }},
      {"CMahjongTableView::OnPassButton", [&] { view.CMahjongTableView::OnPassButton(); }},
      {"CMahjongTableView::OnPungButton", [&] { view.CMahjongTableView::OnPungButton(); }},
      {"CMahjongTableView::OnKongButton", [&] { view.CMahjongTableView::OnKongButton(); }},
      {"CMahjongTableView::OnChowButton", [&] { view.CMahjongTableView::OnChowButton(); }},
      {"CMahjongTableView::OnWinButton", [&] { view.CMahjongTableView::OnWinButton(); }},
      {"CMahjongTableView::LayOutDiscardKongLeft", [&] { view.CMahjongTableView::LayOutDiscardKongLeft(nullptr, 0); }},
      {"CMahjongTableView::LayOutDiscardKongTop", [&] { view.CMahjongTableView::LayOutDiscardKongTop(nullptr, 0); }},
      {"CMahjongTableView::LayOutDiscardKongRight", [&] { view.CMahjongTableView::LayOutDiscardKongRight(nullptr, 0); }},
      {"CMahjongTableView::LayOutDiscardKongOwn", [&] { view.CMahjongTableView::LayOutDiscardKongOwn(nullptr, 0); }},
      {"CMahjongTableView::LayOutAddedKong", [&] { view.CMahjongTableView::LayOutAddedKong(0, nullptr, 0); }},
      {"CMahjongTableView::LayOutConcealedKong", [&] { view.CMahjongTableView::LayOutConcealedKong(0, nullptr, 0); }},
      {"CMahjongTableView::LayOutOtherConcealedKong", [&] { view.CMahjongTableView::LayOutOtherConcealedKong(0, nullptr, 0); }},
      {"CMahjongTableView::LayOutOwnConcealedKong", [&] { view.CMahjongTableView::LayOutOwnConcealedKong(nullptr, 0); }},
      {"CMahjongTableView::InsertDrawnTile", [&] { view.CMahjongTableView::InsertDrawnTile(0); }},
      {"CMahjongTableView::CloseHandGap", [&] { view.CMahjongTableView::CloseHandGap(0); }},
      {"CMahjongTableView::ShowDiceThrow", [&] { view.CMahjongTableView::ShowDiceThrow(); }},
      {"CMahjongTableView::OnDiceThrowDone", [&] { view.CMahjongTableView::OnDiceThrowDone(); }},
      {"CMahjongTableView::StartPauseTimer", [&] { view.CMahjongTableView::StartPauseTimer(); }},
      {"CMahjongTableView::OnDealDone", [&] { view.CMahjongTableView::OnDealDone(); }},
      {"CMahjongTableView::PlaceClock", [&] { view.CMahjongTableView::PlaceClock(); }},
      {"CMahjongTableView::OfferOwnTurnActions", [&] { view.CMahjongTableView::OfferOwnTurnActions(); }},
      {"CMahjongTableView::ShowClock", [&] { view.CMahjongTableView::ShowClock(); }},
      {"CMahjongTableView::HideClock", [&] { view.CMahjongTableView::HideClock(); }},
      {"CMahjongTableView::ShowGameInfoSmall", [&] { view.CMahjongTableView::ShowGameInfoSmall(); }},
      {"CMahjongTableView::ShowGameInfoBig", [&] { view.CMahjongTableView::ShowGameInfoBig(0); }},
      {"CMahjongTableView::ShowToolbarButtons", [&] { view.CMahjongTableView::ShowToolbarButtons(); }},
      {"CMahjongTableView::ShowBankerDice", [&] { view.CMahjongTableView::ShowBankerDice(); }},
      {"CMahjongTableView::PrepareNextHand", [&] { view.CMahjongTableView::PrepareNextHand(); }},
      {"CMahjongTableView::RestartHand", [&] { view.CMahjongTableView::RestartHand(); }},
      {"CMahjongTableView::ResetIdleTable", [&] { view.CMahjongTableView::ResetIdleTable(); }},
      {"CMahjongTableView::MarkHandStarted", [&] { view.CMahjongTableView::MarkHandStarted(); }},
      {"CMahjongTableView::MarkHandEnded", [&] { view.CMahjongTableView::MarkHandEnded(); }},
      {"CMahjongTableView::MarkHandStateTwo", [&] { view.CMahjongTableView::MarkHandStateTwo(); }},
      {"CMahjongTableView::ShowCaishenEffect", [&] { view.CMahjongTableView::ShowCaishenEffect(); }},
      {"CMahjongTableView::OnTableTaskEvent", [&] { view.CMahjongTableView::OnTableTaskEvent(&event); }},
      {"CMahjongTableView::OnViewTaskEvent", [&] { view.CMahjongTableView::OnViewTaskEvent(&event); }},
      {"CMahjongTableView::BeginHandTileDrag", [&] { view.CMahjongTableView::BeginHandTileDrag(nullptr); }},
      {"CMahjongTableView::DragHandTile", [&] { view.CMahjongTableView::DragHandTile(nullptr, 0, 0); }},
      {"CMahjongTableView::EndHandTileDrag", [&] { view.CMahjongTableView::EndHandTileDrag(nullptr); }},
      {"CMahjongTableView::ShowWaitSolo", [&] { view.CMahjongTableView::ShowWaitSolo(); }},
      {"CMahjongTableView::HideWaitSolo", [&] { view.CMahjongTableView::HideWaitSolo(); }},
      {"CMahjongTableView::PlaceWaitSolo", [&] { view.CMahjongTableView::PlaceWaitSolo(); }},
      {"CMahjongTableView::ShowAutoPlayOn", [&] { view.CMahjongTableView::ShowAutoPlayOn(0); }},
      {"CMahjongTableView::ShowAutoPlayOff", [&] { view.CMahjongTableView::ShowAutoPlayOff(0); }},
      {"CMahjongTableView::SetAutoPlayState", [&] { view.CMahjongTableView::SetAutoPlayState(0); }},
      {"CMahjongTableView::SetTileLayoutMode", [&] { view.CMahjongTableView::SetTileLayoutMode(0); }},
      {"CMahjongTableView::ApplyTileLayoutMode", [&] { view.CMahjongTableView::ApplyTileLayoutMode(); }},
      {"CMahjongTableView::RefreshBoardLayouts", [&] { view.CMahjongTableView::RefreshBoardLayouts(); }},
      {"CMahjongTableView::ScaleTileMetrics", [&] { view.CMahjongTableView::ScaleTileMetrics(1.0); }},
      {"CMahjongTableView::GetWallRect", [&] { view.CMahjongTableView::GetWallRect(0, rect); }},
      {"CMahjongTableView::GetRiverRect", [&] { view.CMahjongTableView::GetRiverRect(0, rect); }},
      {"CMahjongTableView::GetWallAreaRect", [&] { view.CMahjongTableView::GetWallAreaRect(rect); }},
      {"CMahjongTableView::GetWallAreaOffsetX", [&] { view.CMahjongTableView::GetWallAreaOffsetX(); }},
      {"CMahjongTableView::GetWallAreaOffsetY", [&] { view.CMahjongTableView::GetWallAreaOffsetY(); }},
      {"CMahjongTableView::GetWallAreaWidth", [&] { view.CMahjongTableView::GetWallAreaWidth(); }},
      {"CMahjongTableView::GetWallAreaHeight", [&] { view.CMahjongTableView::GetWallAreaHeight(1.0); }},
      {"CMahjongTableView::FindWallTileOfSeat", [&] { view.CMahjongTableView::FindWallTileOfSeat(0); }},
      {"CMahjongTableView::GetSeatCentre", [&] { view.CMahjongTableView::GetSeatCentre(0, point); }},
      {"CMahjongTableView::ShowTurnArrow", [&] { view.CMahjongTableView::ShowTurnArrow(0, 0); }},
      {"CMahjongTableView::HideTurnArrow", [&] { view.CMahjongTableView::HideTurnArrow(); }},
      {"CDuoTableView::CompleteDiscardKong", [&] { view.CDuoTableView::CompleteDiscardKong(); }},
      {"CDuoTableView::CompletePungClaim", [&] { view.CDuoTableView::CompletePungClaim(); }},
      {"CDuoTableView::DeclareAddedKong", [&] { view.CDuoTableView::DeclareAddedKong(0); }},
      {"CDuoTableView::DeclareConcealedKong", [&] { view.CDuoTableView::DeclareConcealedKong(0); }},
      {"CDuoTableView::EnableAllClaimButtons", [&] { view.CDuoTableView::EnableAllClaimButtons(0); }},
      {"CDuoTableView::EnableClaimButton", [&] { view.CDuoTableView::EnableClaimButton(0, 0); }},
      {"CDuoTableView::OfferSelfDrawnWin", [&] { view.CDuoTableView::OfferSelfDrawnWin(0); }},
      {"CDuoTableView::OnChowButton", [&] { view.CDuoTableView::OnChowButton(); }},
      {"CDuoTableView::OnHandTileEvent", [&] { view.CDuoTableView::OnHandTileEvent(&event); }},
      {"CDuoTableView::OnKongButton", [&] { view.CDuoTableView::OnKongButton(); }},
      {"CDuoTableView::OnPassButton", [&] { view.CDuoTableView::OnPassButton(); }},
      {"CDuoTableView::OnPungButton", [&] { view.CDuoTableView::OnPungButton(); }},
      {"CDuoTableView::PlaceClaimButtons", [&] { view.CDuoTableView::PlaceClaimButtons(); }},
      {"CDuoTableView::RequestWin", [&] { view.CDuoTableView::RequestWin(); }},
      {"CDuoTableView::ShowClaimButtonSet", [&] { view.CDuoTableView::ShowClaimButtonSet(0); }},
      {"CDuoTableView::DiscardTile", [&] { view.CDuoTableView::DiscardTile(0); }},
      {"CDuoTableView::ReplaceFlower", [&] { view.CDuoTableView::ReplaceFlower(0); }},
      {"CDuoTableView::DoAutoAction", [&] { view.CDuoTableView::DoAutoAction(); }},
      {"CDuoTableView::DrawTile", [&] { view.CDuoTableView::DrawTile(); }},
      {"CDuoTableView::FindConcealedKongTiles", [&] { view.CDuoTableView::FindConcealedKongTiles(); }},
      {"CDuoTableView::ToggleAutoPlay", [&] { view.CDuoTableView::ToggleAutoPlay(); }},
      {"CDuoTableView::HideChowOptions", [&] { view.CDuoTableView::HideChowOptions(); }},
      {"CDuoTableView::HideKongOptions", [&] { view.CDuoTableView::HideKongOptions(); }},
      {"CDuoTableView::BuildWall", [&] { view.CDuoTableView::BuildWall(); }},
      {"CDuoTableView::DealHands", [&] { view.CDuoTableView::DealHands(); }},
      {"CDuoTableView::ResetHands", [&] { view.CDuoTableView::ResetHands(); }},
      {"CDuoTableView::GetSideStackCount", [&] { view.CDuoTableView::GetSideStackCount(0); }},
      {"CDuoTableView::GetSideWallStart", [&] { view.CDuoTableView::GetSideWallStart(0); }},
      {"CDuoTableView::GetWallStackCounts", [&] { view.CDuoTableView::GetWallStackCounts(ids.data()); }},
      {"CDuoTableView::HideClock", [&] { view.CDuoTableView::HideClock(); }},
      {"CDuoTableView::ShowClock", [&] { view.CDuoTableView::ShowClock(); }},
      {"CDuoTableView::PlaceClock", [&] { view.CDuoTableView::PlaceClock(); }},
      {"CDuoTableView::OfferOwnTurnActions", [&] { view.CDuoTableView::OfferOwnTurnActions(); }},
      {"CDuoTableView::OnDealDone", [&] { view.CDuoTableView::OnDealDone(); }},
      {"CDuoTableView::OnTableTaskEvent", [&] { view.CDuoTableView::OnTableTaskEvent(&event); }},
      {"CDuoTableView::PrepareNextHand", [&] { view.CDuoTableView::PrepareNextHand(); }},
      {"CDuoTableView::RestartHand", [&] { view.CDuoTableView::RestartHand(); }},
      {"CDuoTableView::ShowGameInfoBig", [&] { view.CDuoTableView::ShowGameInfoBig(0); }},
      {"CDuoTableView::ShowGameInfoSmall", [&] { view.CDuoTableView::ShowGameInfoSmall(); }},
      {"CDuoTableView::ShowToolbarButtons", [&] { view.CDuoTableView::ShowToolbarButtons(); }},
      {"CDuoTableView::ShowStartButton", [&] { view.CDuoTableView::ShowStartButton(); }},
      {"CDuoTableView::StartRoundClock", [&] { view.CDuoTableView::StartRoundClock(); }},
      {"CDuoTableView::ShowDoublingBanner", [&] { view.CDuoTableView::ShowDoublingBanner(0, 0); }},
      {"CDuoTableView::ShowExchangeBanner", [&] { view.CDuoTableView::ShowExchangeBanner(0, 0); }},
      {"CDuoTableView::PlayEffectSound", [&] { view.CDuoTableView::PlayEffectSound(""); }},
      {"CDuoTableView::CreateDiBaoThread", [&] { view.CDuoTableView::CreateDiBaoThread(); }},
      {"CDuoTableView::CreateSoapThread", [&] { view.CDuoTableView::CreateSoapThread(); }},
      {"CDuoTableView::IndexOfMax", [&] { view.CDuoTableView::IndexOfMax(nullptr, 0, 0); }},
  };
  std::vector<std::string> fresh;
  for (const auto& [name, call] : operations) {
    if (!table::NotBuiltYetNames().count(name)) fresh.push_back(name);
    call();
    call();
    EXPECT_TRUE(table::NotBuiltYetNames().count(name)) << name;
  }
  platform::SetProgramFolder("");
  std::ifstream log(folder / "GameRun.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  for (const std::string& name : fresh) {
    size_t lines = 0;
    for (size_t at = text.find(name + " "); at != std::string::npos; at = text.find(name + " ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << name;
  }
}

}  // namespace
}  // namespace tabletest
