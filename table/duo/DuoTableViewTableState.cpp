#include "table/duo/CDuoTableView.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/CImageButton.h"
#include "engine/media/MusicModule.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "shell/app/GameApp.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CGameResultPanel.h"
#include "table/boards/TablePanels.h"

namespace table {

// The two-player view's music, volume panel and skill bar; its activity widgets, information board
// and settlement panel buttons come with later pieces of the table.

namespace {

constexpr const char* BACKGROUND_MUSIC = "SndBKMusic";
constexpr int32_t MUSIC_LOOPS = 10000;
// Effect sounds play at twice the effect slider's volume.
constexpr double EFFECT_VOLUME_FACTOR = 2.0;
// The skill bar slides with the engine's move task: start speed and acceleration, no speed limit.
constexpr double SKILL_BAR_SPEED = 10.0;
constexpr double SKILL_BAR_ACCELERATION = 1.0;
constexpr int32_t SKILL_BAR_RISE = 60;

}  // namespace

void CDuoTableView::SetChannelVolume(uint32_t channel, double volume) {
  if (MusicModule* music = GetMusicModule())
    music->SetChannelAttribute(channel, AUDIO_ATTRIB_VOL, static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

// --- music

void CDuoTableView::PlayBackgroundMusic() {
  MusicModule* music = GetMusicModule();
  shell::CGameApp* app = duoLinks_.app;
  if (music == nullptr || app == nullptr) return;
  // Keeping silence mutes every sound start; the music alone is let through, inside an unmute bracket.
  const bool silent = app->IsKeepSilence();
  music->SetMuted(silent);
  if (app->IsBkMusicOn()) {
    if (music->IsChannelActive(0) != 0) return;
    if (silent) music->SetMuted(false);
    m_hMusicChannel = static_cast<int32_t>(PlaySound(BACKGROUND_MUSIC, MUSIC_LOOPS, nullptr));
    SetChannelVolume(static_cast<uint32_t>(m_hMusicChannel), m_fMusicVolume);
    if (silent) music->SetMuted(true);
  } else {
    if (silent) music->SetMuted(false);
    UnloadSound(BACKGROUND_MUSIC);
    if (silent) music->SetMuted(true);
    m_hMusicChannel = 0;
  }
}

void CDuoTableView::PlayEffectSound(const char* name) {
  if (duoLinks_.app == nullptr || !duoLinks_.app->IsSoundEffectOn()) return;
  const uint32_t channel = PlaySound(name, 1, nullptr);
  // A sound that did not start has no channel whose volume could be set (0 is the music's).
  if (channel != 0) SetChannelVolume(channel, EFFECT_VOLUME_FACTOR * m_fSoundVolume);
}

// --- the volume panel

void CDuoTableView::ToggleVolumePanel() {
  if (m_bAutoPlay) ToggleAutoPlay();
  if (m_pBtnVolume == nullptr) return;
  if (m_pBtnVolume->IsLatched()) {
    m_pBtnVolume->SetLatched(false);
    SetFocus(0);
    ShowOrHide(m_pVolumePanel, false);
    return;
  }
  m_pBtnVolume->SetLatched(true);
  if (m_pVolumePanel != nullptr) {
    // Losing the focus closes the panel (EVENT_VOLUME_PANEL_LEFT).
    SetFocus(m_pVolumePanel->GetId());
    ShowOrHide(m_pVolumePanel, true);
  }
  if (duoLinks_.app != nullptr) {
    if (m_pMusicSlider != nullptr) m_pMusicSlider->SetValue(duoLinks_.app->GetBkVolume());
    if (m_pSoundSlider != nullptr) m_pSoundSlider->SetValue(duoLinks_.app->GetSoundVolume());
  }
}

void CDuoTableView::OnMusicVolumeChanged() {
  if (m_pMusicSlider == nullptr) return;
  const int percent = m_pMusicSlider->GetValue();
  m_fMusicVolume = static_cast<float>(percent * 0.01);
  if (duoLinks_.app != nullptr) duoLinks_.app->SetBkVolume(percent);
  SetChannelVolume(static_cast<uint32_t>(m_hMusicChannel), m_fMusicVolume);
  // Moving the slider means the player wants to hear the music.
  if (!m_bMusicOn) ToggleMusic();
}

void CDuoTableView::OnSoundVolumeChanged() {
  if (m_pSoundSlider == nullptr) return;
  const int percent = m_pSoundSlider->GetValue();
  m_fSoundVolume = static_cast<float>(percent * 0.01);
  if (duoLinks_.app != nullptr) duoLinks_.app->SetSoundVolume(percent);
  if (!m_bSoundOn) ToggleSound();
}

// --- the skill bar

void CDuoTableView::ShowSkillBar(int32_t show) {
  if (m_bAutoPlay) ToggleAutoPlay();
  if (m_pSkillPanel == nullptr) return;
  EngineRect area{};
  GetAreaRect(&area);
  const double w = m_pSkillPanel->GetWidth();
  const double h = m_pSkillPanel->GetHeight();
  const double x = show != 0 ? area.left + w / 2 + 2 : area.left - w / 2 + 5;
  const double y = area.bottom - h / 2 + 2 - SKILL_BAR_RISE;
  const EngineEvent done{GetId(), show != 0 ? EVENT_SKILL_BAR_SHOWN : EVENT_SKILL_BAR_HIDDEN, 0, 0};
  StartMoveTo(m_pSkillPanel, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)),
              SKILL_BAR_SPEED, SKILL_BAR_ACCELERATION, 0.0, &done);
  if (show != 0) {
    m_pSkillPanel->Show();
  } else {
    m_pSkillPanel->Hide();
  }
}

void CDuoTableView::ResetToolbar() {
  if (IsLookerOn()) {
    const CDuoGameData* store = GetGameData();
    const bool allowed = store == nullptr || (!store->IsDoublingPhase() && !store->IsExchangeOpen());
    for (CImageButton* button : {m_pBtnAskCardView, m_pBtnAskCardViewSmall}) {
      if (button != nullptr) button->Enable(allowed);
    }
    return;
  }
  // A bar the player slid in during the last hand slides out too: slid in, it reaches the own hand's
  // first tile on a narrow table.
  if (m_pSkillPanel == nullptr) return;
  m_pSkillPanel->Show();
  ShowOrHide(m_pBtnHideSkill, false);
  ShowOrHide(m_pBtnShowSkill, true);
  ShowSkillBar(0);
}

// --- the settlement panel's buttons

void CDuoTableView::CloseResultPanel() {
  ShowOrHide(m_pResultPanel, false);
  if (IsGameRunning()) return;
  PrepareNextHand();
  ShowSeatedChairs(true);
}

void CDuoTableView::ContinueAfterResult() {
  const shell::CGameApp* app = GetApplication();
  if (IsGameRunning() || !IsPlayer() || (app != nullptr && app->IsReplayMode())) return;
  ShowOrHide(m_pResultPanel, false);
  RestartHand();
}


}  // namespace table
