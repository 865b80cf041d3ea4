/*
 * Runs the sign-in board: an icon made at once, and a frame with day cells, milestone rows and
 * claim buttons that is built on the first successful Refresh. Each Refresh asks PlanSignInPanel
 * what to show, then repaints the panes and switches the parts to match. The panes are sprites
 * holding painted text, so each is redrawn from its skin before new text goes on it. The claim
 * buttons, claimed marks and today's icon only move with the frame, so Refresh and Hide switch
 * them one by one. The failure box is separate and needs only Create.
 */
#include "activities/SignInPanel.h"

#include <cstdio>
#include <string>

#include "activities/CSignInCell.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "table/view/CMahjongTableView.h"

namespace activities {

namespace {

using Plan = SignInPanelPlan;

// Moves with the frame, but is shown and hidden on its own.
constexpr uint32_t FOLLOW_MOVE_ONLY = 0x180A3;
constexpr uint32_t CLAIM_BUTTON_CHILD_FLAGS = 4;
constexpr int32_t CELL_STEP = 40;
constexpr int CELLS_PER_ROW = 7;
constexpr const char* FONT = "黑体";
constexpr const char* PANE_IMAGE = "签到内底框";
constexpr const char* MILESTONE_BOXES[Plan::MILESTONES] = {"签到7天", "签到14天", "签到21天", "签到28天"};
constexpr const char* MILESTONE_PILES[Plan::MILESTONES] = {"签到银两少", "签到银两中", "签到银两中", "签到银两多"};
constexpr const char* MILESTONE_AMOUNTS[Plan::MILESTONES] = {"288", "588", "888", "1288"};

void DrawCentred(CEngineSprite* sprite, int32_t size, int32_t weight, uint32_t colour, int32_t x, int32_t y,
                 const char* text) {
  sprite->SetFont(size, weight, FONT);
  sprite->SetTextColour(colour, 1.0);
  sprite->DrawTextCentred(x, y, text);
}


// Clears the sprite and draws the skin image over all of it.
void Redraw(table::CMahjongTableView& view, CEngineSprite* sprite, const char* skinName, int32_t frame = 0) {
  ImagePlacement image;
  view.GetImage(&image, skinName, frame);
  sprite->Clear();
  sprite->DrawImage(&image, 0, 0, image.width, image.height, 0.0, 1.0);
}

}  // namespace

// Must run before anything else here: it stores the view, and the icon doubles as the sign that
// the panel exists for its users.
void SignInPanel::Create(table::CMahjongTableView& view) {
  view_ = &view;
  icon_ = view.CreateButton("签到图标按钮", EngineEvent{view.GetId(), EVENT_TOGGLE, 0, 0}, nullptr, true, 0, 0);
  icon_->SetTopmost();
  icon_->SetZ(ICON_DEPTH);
}

// Runs once, from Refresh. The frame must come first, because MakeSprite and MakeClaimButton take
// their depth from it and attach to it. Positions are absolute and figured from the frame's centre
// at this moment; later moves carry the parts along by their links.
void SignInPanel::Build() {
  table::CMahjongTableView& view = *view_;
  const uint32_t viewId = view.GetId();
  frame_ = view.CreateFramedSprite("签到和排行榜底框");
  frame_->SetTopmost();
  frame_->SetZ(FRAME_DEPTH);
  frame_->SetDraggable(true);
  const double fx = frame_->GetX();
  const double fy = frame_->GetY();
  ImagePlacement pane;
  view.GetImage(&pane, PANE_IMAGE, 0);
  // The panes sit side by side with a gap of 6 in the middle: for a width of 300 their centres are
  // 153 left and right of the frame's centre.
  const double xL = fx - pane.width / 2 - 3;
  const double xR = fx + pane.width / 2 + 3;
  leftPane_ = MakeSprite(PANE_IMAGE, xL, fy, CHILD_LINK_FOLLOW_ALL);
  rightPane_ = MakeSprite(PANE_IMAGE, xR, fy, CHILD_LINK_FOLLOW_ALL);
  DrawRightPane();
  MakeSprite("签到小头标底", xL, fy - 165, CHILD_LINK_FOLLOW_ALL)->SetTopmost();
  MakeSprite("签到小头标底", xR, fy - 165, CHILD_LINK_FOLLOW_ALL)->SetTopmost();
  for (int side = 0; side < 2; ++side) {
    CEngineSprite* text = MakeSprite("签到标上的字", side == 0 ? xL : xR, fy - 168, CHILD_LINK_FOLLOW_ALL);
    // MakeSprite painted frame 0 of the skin; this repaints it with frame 0 for the left heading
    // and frame 1 for the right.
    Redraw(view, text, "签到标上的字", side);
    text->SetTopmost();
  }
  for (int k = 0; k < Plan::MILESTONES; ++k) {
    milestoneBoxes_[size_t(k)] = MakeSprite(MILESTONE_BOXES[k], xR, fy - 68 + 60 * k, CHILD_LINK_FOLLOW_ALL);
    milestoneBoxes_[size_t(k)]->SetTopmost();
    // The sprite must already be in its slot, since DrawMilestoneBox finds it there. Rows are 60
    // apart, from fy - 68 down to fy + 112.
    DrawMilestoneBox(k);
    CEngineSprite* pile = MakeSprite(MILESTONE_PILES[k], xR - 50, fy - 80 + 60 * k, CHILD_LINK_FOLLOW_ALL);
    pile->SetTopmost();
    // One above the milestone box, which MakeSprite put at the frame's depth plus 1, so the pile
    // is not covered by it.
    pile->SetZ(FRAME_DEPTH + 2);
  }
  MakeSprite("签到标题字", fx, fy - 213, CHILD_LINK_FOLLOW_ALL)->SetTopmost();
  CImageButton* close =
      view.CreateButton("排行榜内关闭按钮", EngineEvent{viewId, EVENT_HIDE, 0, 0}, nullptr, true, 0, 4);
  close->SetTopmost();
  close->SetPosition(fx, fy + 200);
  close->SetZ(FRAME_DEPTH + 1);
  frame_->AddChild(close, CHILD_LINK_FOLLOW_ALL);
  DialogKeys::AnswerWith(*frame_, nullptr, close);
  const int32_t x0 = int32_t(fx - 300);
  const int32_t y0 = int32_t(fy - 120);
  for (size_t i = 0; i < cells_.size(); ++i) {
    auto* cell = new CSignInCell;
    view.AddObject(cell);
    // Seven cells a row, 40 apart: cell 9 is column 2 of row 1, at x0 + 80, y0 + 40.
    cell->SetPosition(x0 + CELL_STEP * int32_t(i % CELLS_PER_ROW), y0 + CELL_STEP * int32_t(i / CELLS_PER_ROW));
    frame_->AddChild(cell, CHILD_LINK_FOLLOW_ALL);
    cells_[i] = cell;
  }
  signInButton_ = MakeClaimButton("签到按钮", fx - 180, fy + 140);
  for (int k = 0; k < Plan::MILESTONES; ++k) {
    milestoneButtons_[size_t(k)] = MakeClaimButton("签到按钮可领取", fx + 235, fy - 60 + 60 * k);
  }
  // Sits on the same spot as the sign-in button; Refresh shows one or the other. The milestone
  // marks below share their buttons' spots in the same way.
  signInMark_ = MakeSprite("签到已领取", fx - 180, fy + 140, FOLLOW_MOVE_ONLY);
  signInMark_->SetTopmost();
  for (int k = 0; k < Plan::MILESTONES; ++k) {
    CEngineSprite* mark = MakeSprite("签到已领取", fx + 235, fy - 60 + 60 * k, FOLLOW_MOVE_ONLY);
    mark->SetTopmost();
    mark->SetZ(FRAME_DEPTH + 100);
    milestoneMarks_[size_t(k)] = mark;
  }
  todayIcon_ = MakeSprite("签到银两少", fx - 180, fy + 80, FOLLOW_MOVE_ONLY);
  todayIcon_->SetTopmost();
  // Opened by the player: in the dialogs' layer with all it carries, above the side panel where that
  // lies over the table.
  frame_->RaiseToDialogLayer();
  frame_->Hide();
  // Place may have come before the frame existed; the area it kept is applied now, after all parts
  // are attached, so that they move along.
  if (area_) PlaceFrame();
  frame_->Invalidate();
}

// Makes a sprite as large as its skin image, paints the image on it and attaches it to the frame
// one step above it. `link` decides whether it is also shown and hidden with the frame.
CEngineSprite* SignInPanel::MakeSprite(const char* skinName, double x, double y, uint32_t link) {
  ImagePlacement image;
  view_->GetImage(&image, skinName, 0);
  CEngineSprite* sprite = view_->CreateSprite(image.width, image.height, SPRITE_DEFAULT_COLOUR_KEY);
  sprite->DrawImage(&image, 0, 0, image.width, image.height, 0.0, 1.0);
  sprite->SetPosition(x, y);
  sprite->SetZ(frame_->GetZ() + 1);
  frame_->AddChild(sprite, link);
  return sprite;
}

CImageButton* SignInPanel::MakeClaimButton(const char* skinName, double x, double y) {
  CImageButton* button = view_->CreateButton(skinName, EngineEvent{view_->GetId(), EVENT_CLAIM, 0, 0}, nullptr,
                                             false, 0, CLAIM_BUTTON_CHILD_FLAGS);
  button->SetTopmost();
  button->SetPosition(x, y);
  button->SetZ(frame_->GetZ() + 1);
  // Linked for movement only: showing the frame must not bring up a button that the plan leaves
  // out.
  frame_->AddChild(button, FOLLOW_MOVE_ONLY);
  return button;
}

void SignInPanel::DrawLeftPane() { Redraw(*view_, leftPane_, PANE_IMAGE); }

void SignInPanel::DrawRightPane() {
  Redraw(*view_, rightPane_, PANE_IMAGE);
  DrawCentred(rightPane_, 15, 600, PANE_TEXT_COLOUR, 170, 45, "连续签到7天以上好礼多多！");
}

void SignInPanel::DrawMilestoneBox(int k) {
  CEngineSprite* box = milestoneBoxes_[size_t(k)];
  Redraw(*view_, box, MILESTONE_BOXES[k]);
  // The run of spaces leaves room for the amount, which the next line draws over it in a larger
  // white font.
  DrawCentred(box, 16, 500, PANE_TEXT_COLOUR, 190, 10, "奖励银子      两");
  DrawCentred(box, 19, 600, WHITE, 213, 9, MILESTONE_AMOUNTS[k]);
}

bool SignInPanel::Refresh(table::SignInRecord& record, int32_t ownLevel, int32_t gateWord) {
  if (!IsCreated()) return false;
  const std::optional<Plan> plan = PlanSignInPanel(record, ownLevel, gateWord);
  // Without a plan nothing is touched: the record keeps its values and a board already open stays
  // as it is.
  if (!plan) return false;
  if (!IsBuilt()) Build();
  record.replyShown = 1;
  record.currentDay = plan->currentDay;
  // A plan without an experience reward leaves the last known one in place.
  if (plan->experienceReward) experienceReward_ = *plan->experienceReward;
  for (size_t i = 0; i < cells_.size(); ++i) {
    const Plan::Cell& cell = plan->cells[i];
    cells_[i]->SetDay(cell.day, cell.rewarded, plan->currentDay, record.queryStatus);
  }
  // Repainting the panes wipes the previous texts, so this must come before DrawToday, which
  // writes on the left pane without clearing it.
  DrawLeftPane();
  DrawRightPane();
  DrawToday(*plan);
  ShowOrHide(signInButton_, plan->claimable);
  ShowOrHide(signInMark_, !plan->claimable);
  if (plan->claimable) signInButton_->Enable(plan->signInEnabled);
  ShowMilestones(*plan);
  Redraw(*view_, frame_, "签到和排行榜底框");
  // The frame is shown only after its contents are up to date, so old contents do not appear
  // first.
  ShowOrHide(frame_, true);
  return true;
}

void SignInPanel::DrawToday(const Plan& plan) {
  // No line also means that today's icon is left as it is; the other kinds all end by showing it.
  if (plan.todayLine == Plan::TodayLine::None) return;
  char text[96];
  const std::string amount = std::to_string(plan.todayAmount);
  switch (plan.todayLine) {
    case Plan::TodayLine::LevelTooLow:
      std::snprintf(text, sizeof text, "对不起，您的等级低于%d级，无法签到!", plan.gate);
      DrawCentred(leftPane_, 15, 700, PANE_TEXT_COLOUR, 170, 285, text);
      break;
    case Plan::TodayLine::Experience:
      DrawCentred(leftPane_, 15, 700, PANE_TEXT_COLOUR, 170, 285, "本次签到奖励经验     ");
      // Drawn as a second text over the gap of spaces in the sentence, so that the amount has its
      // own colour.
      DrawCentred(leftPane_, 15, 700, AMOUNT_COLOUR, 222, 285, amount.c_str());
      break;
    case Plan::TodayLine::Silver:
      DrawCentred(leftPane_, 15, 700, PANE_TEXT_COLOUR, 170, 285, "本次签到奖励银子     两");
      DrawCentred(leftPane_, 15, 700, AMOUNT_COLOUR, 220, 285, amount.c_str());
      break;
    case Plan::TodayLine::None:
      break;
  }
  // Without a picture in the plan the icon keeps the one it already has.
  if (plan.todayPicture != nullptr) Redraw(*view_, todayIcon_, plan.todayPicture);
  ShowOrHide(todayIcon_, true);
}

void SignInPanel::ShowMilestones(const Plan& plan) {
  for (int k = 0; k < Plan::MILESTONES; ++k) {
    // Repainting the row first removes a day text from an earlier refresh, which would otherwise
    // stay under a button or mark.
    DrawMilestoneBox(k);
    CImageButton* button = milestoneButtons_[size_t(k)];
    CEngineSprite* mark = milestoneMarks_[size_t(k)];
    switch (plan.milestones[size_t(k)]) {
      case Plan::Milestone::Text: {
        char text[48];
        // Milestones count from 0, hence k + 1: the third row, k = 2, names three times
        // MILESTONE_DAYS.
        std::snprintf(text, sizeof text, "连续签到%d天可领取", Plan::MILESTONE_DAYS * (k + 1));
        DrawCentred(milestoneBoxes_[size_t(k)], 15, 500, WHITE, 190, 35, text);
        break;
      }
      case Plan::Milestone::Button:
        ShowOrHide(mark, false);
        ShowOrHide(button, true);
        button->Enable(true);
        break;
      case Plan::Milestone::Mark:
        ShowOrHide(button, false);
        ShowOrHide(mark, true);
        break;
      case Plan::Milestone::Nothing:
        break;
    }
  }
}

void SignInPanel::Hide() {
  // Before Build the cells and buttons are null, and the loops below use the cells without a test.
  if (!IsBuilt()) return;
  ShowOrHide(frame_, false);
  // Hiding the frame does not reach the parts linked for movement only, so each is hidden here;
  // otherwise they would stay on the table without their board.
  ShowOrHide(signInButton_, false);
  ShowOrHide(signInMark_, false);
  for (int k = 0; k < Plan::MILESTONES; ++k) {
    ShowOrHide(milestoneButtons_[size_t(k)], false);
    ShowOrHide(milestoneMarks_[size_t(k)], false);
  }
  ShowOrHide(todayIcon_, false);
  for (CSignInCell* cell : cells_) cell->HideParts();
}

bool SignInPanel::IsShown() const { return frame_ != nullptr && frame_->IsShown() != 0; }

void SignInPanel::ShowIcon(bool show, bool lookerOn) { ShowOrHide(icon_, show && !lookerOn); }

bool SignInPanel::IconAcceptsInput() const { return icon_ != nullptr && icon_->IsInputEnabled(); }

void SignInPanel::Place(const EngineRect& area, int32_t iconDrop) {
  if (!IsCreated()) return;
  // Kept even when there is no frame yet, so that Build can place it later.
  area_ = area;
  // The position is the icon's centre, so half its width keeps its right edge 5 inside the area:
  // with a right edge of 800 and a width of 60, x is 765.
  icon_->SetPosition(area.right - icon_->GetWidth() / 2 - 5, area.top + 205 + iconDrop);
  icon_->Invalidate();
  if (IsBuilt()) PlaceFrame();
}

// Needs both the frame and a stored area; Place and Build check this before calling. The height is
// the middle of the area, so 0 to 600 gives 300.
void SignInPanel::PlaceFrame() {
  frame_->SetPosition(table::OpenedBoardCentreX(*area_, frame_->GetWidth()), area_->top + (area_->bottom - area_->top) / 2);
  frame_->Invalidate();
}

void SignInPanel::PlayRewardAnimation(int cell, int32_t amount) {
  // The index may be out of range, and the cells are null until Build has run; in both cases no
  // animation plays.
  if (cell >= 0 && size_t(cell) < cells_.size() && cells_[size_t(cell)] != nullptr) {
    cells_[size_t(cell)]->PlayRewardAnimation(amount);
  }
}

void SignInPanel::ShowFailure() {
  if (view_ == nullptr) return;
  // Built on the first failure and then reused, hidden in between.
  if (failure_ == nullptr) {
    failure_ = view_->CreateFramedSprite("Sign_失败底框");
    failure_->SetTopmost();
    failure_->SetZ(FAILURE_DEPTH);
    failure_->SetDraggable(true);
    CImageButton* close = view_->CreateButton("Sign_失败关闭", EngineEvent{view_->GetId(), EVENT_FAILURE_CLOSE, 0, 0},
                                              nullptr, true, 0, 0);
    close->SetPosition(failure_->GetX() + 185, failure_->GetY() - 90);
    close->SetZ(failure_->GetZ() + 1);
    failure_->AddChild(close, CHILD_LINK_FOLLOW_ALL);
  }
  // Set on every call, because the player may have dragged the box away; the close button follows
  // through its link.
  failure_->SetPosition(view_->GetScreenWidth() / 2, view_->GetScreenHeight() / 2);
  ShowOrHide(failure_, true);
}

void SignInPanel::HideFailure() { ShowOrHide(failure_, false); }

}  // namespace activities
