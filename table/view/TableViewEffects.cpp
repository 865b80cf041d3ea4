#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/scene/CEngineImage.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"
#include "table/sprites/SortParticleEmitter.h"

namespace table {

// The family view's timed effects: the sort effect over the own hand with its sparks, and the
// completions of the view's tasks.

namespace {

constexpr double SORT_IMAGE_RAISE = 10000.0;
constexpr int SORT_IMAGE_TILES = 3;
constexpr double SORT_MOVE_SPEED = 5.0;
constexpr double SORT_MOVE_ACCELERATION = 3.0;
constexpr double SORT_FADE_STEP = -0.05;
// The particle image is a strip of five sparks; one is shown.
constexpr int32_t PARTICLE_STRIP = 5;

}  // namespace

CMahjongTileSprite* CMahjongTableView::FindSortableHandEnd() {
  IGameData* store = GetGameDataStore();
  if (store == nullptr || !store->IsGamePlaying() || m_bSortingHand || m_nPendingClaim != CLAIM_NONE) return nullptr;
  // A disabled standing tile belongs to a choice in progress: the hand stays as it is.
  for (const CMahjongTileSprite* sprite : m_apHandTiles[OWN_SEAT]) {
    if (sprite != nullptr && sprite->m_bPlaced && sprite->m_bMovable && sprite->m_bDisabled) return nullptr;
  }
  const int last = GetLastMovableHandIndex(OWN_SEAT);
  CMahjongTileSprite* end = last >= 0 ? m_apHandTiles[OWN_SEAT][size_t(last)] : nullptr;
  return end != nullptr && end->IsShown() ? end : nullptr;
}

void CMahjongTableView::AnimateSortHand() {
  if (m_bAutoPlay) ToggleAutoPlay();
  const CMahjongTileSprite* end = FindSortableHandEnd();
  if (end == nullptr || m_pSortHandImage == nullptr) return;
  PlayTableSound("SndSort");
  const double w = m_nHandTileWidth;
  const double h = m_nHandTileHeight;
  // The last sort's fade may still run: it would fade this one's image as it moves.
  CancelObjectTasks(m_pSortHandImage->GetId());
  m_pSortHandImage->SetAlpha(1.0);
  m_pSortHandImage->SetZ(m_pSortHandImage->GetZ() + SORT_IMAGE_RAISE);
  m_pSortHandImage->Resize(SORT_IMAGE_TILES * w, h);
  m_pSortHandImage->SetPosition(SortImageXOnTable(end->GetLeft() + w), end->GetTop() + h / 4);
  m_pSortHandImage->Show();
  m_pSortHandImage->Invalidate();
  m_bSortingHand = 1;
  StartSortParticles();
  MoveSortImageToHand(end);
}

// The image is three tiles wide about a hand tile's edge: at the hand's ends on a table narrowed by
// the side panel it would reach past the table's edge, so there it stops at the edge.
double CMahjongTableView::SortImageXOnTable(double x) const {
  EngineRect area;
  GetAreaRect(&area);
  const double half = m_pSortHandImage->GetWidth() / 2;
  return std::clamp(x, area.left + half, std::max(area.left + half, area.right - half));
}

void CMahjongTableView::MoveSortImageToHand(const CMahjongTileSprite* fallback) {
  const auto& row = m_apHandTiles[OWN_SEAT];
  const CMahjongTileSprite* target = row[HasDrawnTile(OWN_SEAT) ? 0 : 1];
  if (target == nullptr) target = fallback;
  const EngineEvent arrived{GetId(), EVENT_SORT_IMAGE_ARRIVED, 0, 0};
  if (target == nullptr) return OnSortImageArrived();
  StartMoveTo(m_pSortHandImage, int32_t(SortImageXOnTable(target->GetLeft())),
              int32_t(target->GetTop() + m_nHandTileHeight / 4), SORT_MOVE_SPEED, SORT_MOVE_ACCELERATION, 0.0, &arrived);
}

void CMahjongTableView::FadeSortImage() {
  const EngineEvent faded{GetId(), EVENT_SORT_IMAGE_FADED, 0, 0};
  StartFade(m_pSortHandImage, SORT_FADE_STEP, 0.0, 0, &faded);
}

// A layout in the middle of the sort effect (the side panel folded or opened) moves the hand, while the
// image stays placed and aimed for the table before: past a narrowed table's edge. It goes on from its
// place kept on the table, towards the hand's new place while it moves (at full strength), fading
// where it is once it has arrived.
void CMahjongTableView::KeepSortImageOnTable() {
  if (m_pSortHandImage == nullptr || m_pSortHandImage->IsShown() == 0) return;
  CancelObjectTasks(m_pSortHandImage->GetId());
  m_pSortHandImage->SetPosition(SortImageXOnTable(m_pSortHandImage->GetX()), m_pSortHandImage->GetY());
  m_pSortHandImage->Invalidate();
  if (m_pSortHandImage->GetAlpha() < 1.0) {
    FadeSortImage();
  } else {
    MoveSortImageToHand(nullptr);
  }
}

void CMahjongTableView::StartSortParticles() {
  StopSortParticles();
  if (m_pSortHandImage == nullptr) return;
  ImagePlacement particle;
  GetImage(&particle, "bit_particular", 0);
  particle.width /= PARTICLE_STRIP;
  m_pSortParticles =
      std::make_unique<SortParticleEmitter>(*this, m_pSortHandImage->GetId(), particle, m_SortRandom, GetTime());
  const EngineEvent done{GetId(), EVENT_SORT_PARTICLES_DONE, 0, 0};
  // The task needs no parameters of its own: the view holds the sparks.
  const char noParams = 0;
  m_hSortParticleTask = StartTask(this, GetMinTaskInterval(), &noParams, 0, &CMahjongTableView::SortParticleStep, &done);
  // Without a task the effect would never end and sorting would stay locked.
  if (m_hSortParticleTask == 0) {
    StopSortParticles();
    m_bSortingHand = 0;
  }
}

int CMahjongTableView::SortParticleStep(CEngineObject* object, void*, GameCore*, uint32_t) {
  auto* view = static_cast<CMahjongTableView*>(object);
  view->StepSortParticles();
  return view->m_pSortParticles == nullptr ? 1 : 0;
}

void CMahjongTableView::StepSortParticles() {
  if (m_pSortParticles == nullptr) return;
  const uint32_t now = GetTime();
  m_pSortParticles->Spawn(now);
  m_pSortParticles->Update(now);
  m_pSortParticles->Reap(now);
  if (m_pSortParticles->IsFinished()) {
    m_pSortParticles.reset();
    m_hSortParticleTask = 0;
  }
}

void CMahjongTableView::StopSortParticles() {
  CancelTask(m_hSortParticleTask);
  m_hSortParticleTask = 0;
  if (m_pSortParticles != nullptr) m_pSortParticles->Clear();
  m_pSortParticles.reset();
}

int32_t CMahjongTableView::OnViewTaskEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_CLOCK_HAND_STEP:
      if (ev->param1 != 0) StepClockHand(reinterpret_cast<int32_t*>(ev->param1));
      break;
    case EVENT_TOOLBAR_OPENED:
      ShowSkillButtons(0);
      break;
    case EVENT_TOOLBAR_CLOSED:
      ShowSkillButtons(1);
      break;
    case EVENT_DRAWN_TILE_SETTLED:
      OnDrawnTileSettled();
      break;
    case EVENT_SORT_PARTICLES_DONE:
      m_bSortingHand = 0;
      break;
    case EVENT_SORT_IMAGE_ARRIVED:
      OnSortImageArrived();
      break;
    case EVENT_SORT_IMAGE_FADED:
    case EVENT_CAISHEN_DONE: {
      CEngineImage* image = ev->eventId == EVENT_CAISHEN_DONE ? m_pCaishenImage : m_pSortHandImage;
      if (image != nullptr) {
        image->Hide();
        image->Invalidate();
      }
      break;
    }
    default:
      break;
  }
  return 1;
}

void CMahjongTableView::OnDrawnTileSettled() {
  CMahjongTileSprite* drawn = m_apHandTiles[OWN_SEAT][0];
  if (drawn == nullptr) return;
  RelayoutHandRow(OWN_SEAT);
  if (IsJoker(drawn->m_nTileId) && CanPlayJoker()) ShowCaishenEffect();
}

void CMahjongTableView::OnSortImageArrived() {
  auto& row = m_apHandTiles[OWN_SEAT];
  ArrangeHand(row, HasDrawnTile(OWN_SEAT) ? 0 : 1, GetLastMovableHandIndex(OWN_SEAT));
  RelayoutHandRow(OWN_SEAT);
  // The fading image ends the sparks, whose task then clears the sorting flag.
  if (m_pSortHandImage != nullptr) FadeSortImage();
}

}  // namespace table
