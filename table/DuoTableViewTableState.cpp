#include "table/CDuoTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The two-player view's table widgets, sound, the skill bar and the settlement panel
// buttons: the bodies come with later pieces of the table.

void CDuoTableView::RefreshActivityWidgets() { NotBuiltYet("CDuoTableView::RefreshActivityWidgets"); }
void CDuoTableView::OnMusicVolumeChanged() { NotBuiltYet("CDuoTableView::OnMusicVolumeChanged"); }
void CDuoTableView::OnSoundVolumeChanged() { NotBuiltYet("CDuoTableView::OnSoundVolumeChanged"); }
void CDuoTableView::ShowSkillBar(int32_t) { NotBuiltYet("CDuoTableView::ShowSkillBar"); }
void CDuoTableView::ResetToolbar() { NotBuiltYet("CDuoTableView::ResetToolbar"); }
void CDuoTableView::ToggleSettingsBoard() { NotBuiltYet("CDuoTableView::ToggleSettingsBoard"); }
void CDuoTableView::CloseResultPanel() { NotBuiltYet("CDuoTableView::CloseResultPanel"); }
void CDuoTableView::ContinueAfterResult() { NotBuiltYet("CDuoTableView::ContinueAfterResult"); }
void CDuoTableView::ShowSubsidyButton(int) { NotBuiltYet("CDuoTableView::ShowSubsidyButton"); }
void CDuoTableView::ShowRankingButton(int) { NotBuiltYet("CDuoTableView::ShowRankingButton"); }

}  // namespace table
