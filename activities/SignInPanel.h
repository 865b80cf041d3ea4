#pragma once
// The daily sign-in panel over the table: the icon that opens it, the frame
// with its two panes, the 30 day cells, the sign-in and milestone claim
// buttons with their claimed marks, today's reward picture, and the panel
// that says a claim failed. The icon is made with the view; the frame and
// its parts (most of the panel's pictures) when it first shows, where the
// last placing put it; the failure panel when a claim first fails. All live
// as long as the view; the panel draws what PlanSignInPanel works out from
// the service's calendar.

#include <array>
#include <cstdint>
#include <optional>

#include "activities/SignInPanelPlan.h"
#include "engine/core/EngineRect.h"
#include "table/duo/CDuoTableView.h"

class CEngineObject;
class CEngineSprite;
class CImageButton;

namespace table {
class CMahjongTableView;
}

namespace activities {

class CSignInCell;

class SignInPanel {
 public:
  // The view's events of the panel.
  static constexpr uint32_t EVENT_TOGGLE = 80001212;
  static constexpr uint32_t EVENT_HIDE = 80001213;
  static constexpr uint32_t EVENT_FAILURE_CLOSE = 80001214;
  static constexpr uint32_t EVENT_CLAIM = 80001215;
  static constexpr double FRAME_DEPTH = 70001.0;
  // At the table's right edge with the view's activity buttons, at their depth.
  static constexpr double ICON_DEPTH = table::CDuoTableView::ACTIVITY_BUTTON_DEPTH;
  static constexpr double FAILURE_DEPTH = 70200.0;
  static constexpr uint32_t PANE_TEXT_COLOUR = 0x3D4668;
  static constexpr uint32_t AMOUNT_COLOUR = 0x007EFF;
  static constexpr uint32_t WHITE = 0xFFFFFF;

  // The icon made hidden.
  void Create(table::CMahjongTableView& view);
  bool IsCreated() const { return view_ != nullptr; }
  // Whether the frame and its parts are made (the panel has shown).
  bool IsBuilt() const { return frame_ != nullptr; }

  // Fills the panel from the record and shows it; false (nothing shown)
  // while the record holds fewer than 30 days. The record keeps that it was
  // shown and today's day.
  bool Refresh(table::SignInRecord& record, int32_t ownLevel, int32_t gateWord);
  void Hide();
  bool IsShown() const;
  // Shown only to a player.
  void ShowIcon(bool show, bool lookerOn);
  bool IconAcceptsInput() const;
  // The icon at the area's right edge, under the ranking icon; the frame in
  // the area's middle, where the ranking board stands.
  // The icon `iconDrop` below its place at the table's right edge (see the view's right column).
  void Place(const EngineRect& area, int32_t iconDrop);

  void PlayRewardAnimation(int cell, int32_t amount);
  // The experience today's sign-in gives, as the last refresh that saw an
  // experience day set it (0 before).
  int32_t GetExperienceReward() const { return experienceReward_; }

  // The failure panel in the middle of the screen, made on first use.
  void ShowFailure();
  void HideFailure();

  CImageButton* GetIcon() const { return icon_; }
  // Null until the panel first shows.
  CEngineSprite* GetFrame() const { return frame_; }
  CEngineSprite* GetLeftPane() const { return leftPane_; }
  CImageButton* GetSignInButton() const { return signInButton_; }
  CEngineSprite* GetSignInMark() const { return signInMark_; }
  CImageButton* GetMilestoneButton(int k) const { return milestoneButtons_[size_t(k)]; }
  CEngineSprite* GetMilestoneMark(int k) const { return milestoneMarks_[size_t(k)]; }
  CEngineSprite* GetTodayIcon() const { return todayIcon_; }
  CSignInCell* GetCell(int i) const { return cells_[size_t(i)]; }
  CEngineSprite* GetFailurePanel() const { return failure_; }

 private:
  // The frame and its parts made hidden, at the last placing.
  void Build();
  void PlaceFrame();
  CEngineSprite* MakeSprite(const char* skinName, double x, double y, uint32_t link);
  CImageButton* MakeClaimButton(const char* skinName, double x, double y);
  // The panes and boxes start from their images with their fixed texts.
  void DrawLeftPane();
  void DrawRightPane();
  void DrawMilestoneBox(int k);
  void DrawToday(const SignInPanelPlan& plan);
  void ShowMilestones(const SignInPanelPlan& plan);

  table::CMahjongTableView* view_ = nullptr;
  // The view's area at the last placing.
  std::optional<EngineRect> area_;
  CImageButton* icon_ = nullptr;
  CEngineSprite* frame_ = nullptr;
  CEngineSprite* leftPane_ = nullptr;
  CEngineSprite* rightPane_ = nullptr;
  std::array<CEngineSprite*, SignInPanelPlan::MILESTONES> milestoneBoxes_{};
  CImageButton* signInButton_ = nullptr;
  CEngineSprite* signInMark_ = nullptr;
  std::array<CImageButton*, SignInPanelPlan::MILESTONES> milestoneButtons_{};
  std::array<CEngineSprite*, SignInPanelPlan::MILESTONES> milestoneMarks_{};
  CEngineSprite* todayIcon_ = nullptr;
  std::array<CSignInCell*, table::SignInRecord::CALENDAR_DAYS> cells_{};
  CEngineSprite* failure_ = nullptr;
  int32_t experienceReward_ = 0;
};

}  // namespace activities
