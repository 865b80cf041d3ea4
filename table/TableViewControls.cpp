/*
 * Two kinds of body stand side by side here. PlayTableSound does real work: it asks the linked
 * application whether to keep silent and otherwise passes the sound on to PlaySound. The other
 * methods hand their name to NotBuiltYet and return, leaving toolbar, volume, music and players as
 * they were.
 */
#include "table/CMahjongTableView.h"

#include "shell/GameApp.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's table state, controls, toolbar, volume, music and see-cards (event routing):
// the bodies come with later pieces of the table.

void CMahjongTableView::ShowTableState() { NotBuiltYet("CMahjongTableView::ShowTableState"); }
// The bytes behind the pointer are not read, so this body sets no rule on their length or layout.
void CMahjongTableView::OnPlayerEntered(const uint8_t*) { NotBuiltYet("CMahjongTableView::OnPlayerEntered"); }
void CMahjongTableView::OnPlayerLeft(const uint8_t*) { NotBuiltYet("CMahjongTableView::OnPlayerLeft"); }
void CMahjongTableView::OnStartButton() { NotBuiltYet("CMahjongTableView::OnStartButton"); }
void CMahjongTableView::OnClockTick() { NotBuiltYet("CMahjongTableView::OnClockTick"); }
// No on or off state is flipped: two calls in a row do the same as one, except that only the first
// can write the log line.
void CMahjongTableView::ToggleAutoPlay() { NotBuiltYet("CMahjongTableView::ToggleAutoPlay"); }
void CMahjongTableView::AnimateSortHand() { NotBuiltYet("CMahjongTableView::AnimateSortHand"); }
void CMahjongTableView::StartSortParticles() { NotBuiltYet("CMahjongTableView::StartSortParticles"); }
void CMahjongTableView::StepSortParticles() { NotBuiltYet("CMahjongTableView::StepSortParticles"); }
void CMahjongTableView::SlideToolbar(int) { NotBuiltYet("CMahjongTableView::SlideToolbar"); }
void CMahjongTableView::ShowSkillButtons(int) { NotBuiltYet("CMahjongTableView::ShowSkillButtons"); }
void CMahjongTableView::ToggleVolumePanel() { NotBuiltYet("CMahjongTableView::ToggleVolumePanel"); }
void CMahjongTableView::HideVolumePanelOnLeave(int32_t, int32_t) { NotBuiltYet("CMahjongTableView::HideVolumePanelOnLeave"); }
void CMahjongTableView::ToggleMusic() { NotBuiltYet("CMahjongTableView::ToggleMusic"); }
void CMahjongTableView::ToggleSound() { NotBuiltYet("CMahjongTableView::ToggleSound"); }
void CMahjongTableView::OnMusicSliderChanged() { NotBuiltYet("CMahjongTableView::OnMusicSliderChanged"); }
void CMahjongTableView::OnSoundSliderChanged() { NotBuiltYet("CMahjongTableView::OnSoundSliderChanged"); }
void CMahjongTableView::RequestSeeCards() { NotBuiltYet("CMahjongTableView::RequestSeeCards"); }
// Neither argument is looked at, and nothing is sent from this body.
void CMahjongTableView::SendSeeCardsAnswer(uint32_t, int) { NotBuiltYet("CMahjongTableView::SendSeeCardsAnswer"); }
void CMahjongTableView::PlayBackgroundMusic() { NotBuiltYet("CMahjongTableView::PlayBackgroundMusic"); }
void CMahjongTableView::PlayArrangeTableSound() { NotBuiltYet("CMahjongTableView::PlayArrangeTableSound"); }

// The table's sounds keep quiet while the player asked for silence.
void CMahjongTableView::PlayTableSound(const char* name) {
  // Silence needs both a linked application and its IsKeepSilence() answering true; a view without
  // an application plays the sound. The null test must stay first, since && then skips the call
  // through a null pointer.
  if (links_.app != nullptr && links_.app->IsKeepSilence()) return;
  // The name goes on unchanged and unchecked, so PlaySound receives exactly what the caller
  // passed.
  PlaySound(name, 1, nullptr);
}

}  // namespace table
