/*
 * Draws one calendar day and plays the rising figure of a reward. SetDay has CreateParts make
 * whatever is missing, then repaints the background sprite and shows or hides the tick.
 * PlayRewardAnimation hangs its pieces on that background and picks the unit by the day SetDay
 * stored, so SetDay has to come first.
 */
#include "activities/CSignInCell.h"

#include <array>
#include <string>

#include "activities/SignInPanelPlan.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"

namespace activities {

namespace {

constexpr uint32_t FOLLOW_MOVE_ONLY = 0x180A3;
constexpr uint32_t DIGIT_FLAGS = 2;
constexpr double FADE_STEP = -0.02;
constexpr int32_t RISE = 40;

}  // namespace

void CSignInCell::CreateParts() {
  ImagePlacement image;
  // Both parts are made only while their pointers are null, so SetDay can run again for another
  // day without adding a second set.
  if (background_ == nullptr) {
    GetImage(&image, "签到格子02", 0);
    background_ = CreateSprite(image.width, image.height, SPRITE_DEFAULT_COLOUR_KEY);
    background_->SetPosition(GetX(), GetY());
    background_->SetZ(BACKGROUND_DEPTH);
    AddChild(background_, CHILD_LINK_FOLLOW_ALL);
  }
  if (tick_ == nullptr) {
    tick_ = CreateImage(GetImage(&image, "签到打钩", 0));
    tick_->SetPosition(background_->GetX(), background_->GetY());
    tick_->SetZ(background_->GetZ() + 1);
    AddChild(tick_, FOLLOW_MOVE_ONLY);
  }
  background_->Show();
  background_->Invalidate();
}

void CSignInCell::SetDay(int32_t day, bool rewarded, int32_t currentDay, int32_t queryStatus) {
  CreateParts();
  day_ = day;
  // An unclaimed day 5 with currentDay 5 and queryStatus 1 gets the highlighted background but no
  // tick; with another status it looks like an ordinary day. A claimed day gets both, whatever the
  // status.
  const bool today = !rewarded && currentDay == day && queryStatus == 1;
  ImagePlacement image;
  GetImage(&image, rewarded || today ? "签到格子01" : "签到格子02", 0);
  background_->Clear();
  background_->DrawImage(&image, 0, 0, image.width, image.height, 0.0, 1.0);
  background_->SetFont(18, 700, "黑体");
  background_->SetTextColour(DAY_COLOUR, 1.0);
  background_->DrawTextCentred(16, 18, std::to_string(day).c_str());
  ShowOrHide(tick_, rewarded);
}

void CSignInCell::PlayRewardAnimation(int32_t amount) {
  // The background gives the position and depth for the pieces, so before the first SetDay there
  // is nothing to play on.
  if (background_ == nullptr) return;
  const double bx = background_->GetX();
  const double by = background_->GetY();
  const double z = background_->GetZ() + 1;
  auto* figure = new CNumberDisplay;
  AddObject(figure);
  figure->CreateDigits("结算数字", DIGIT_FLAGS);
  figure->SetValue(amount);
  figure->SetPosition(bx + 40, by + 2);
  const bool experience = IsExperienceDay(day_);
  ImagePlacement image;
  CEngineImage* unit = CreateImage(GetImage(&image, experience ? "胜利结算经验" : "text_结算两", 0));
  unit->SetPosition(bx + (experience ? 75 : 60), by + 2);
  CEngineImage* plus = CreateImage(GetImage(&image, "结算+", 0));
  plus->SetPosition(bx - 60, by + 2);
  const std::array<CEngineObject*, 3> parts = {figure, unit, plus};
  // Each claim makes its own three: they go once they have risen and faded.
  BeginTaskGroup();
  for (CEngineObject* part : parts) {
    part->SetZ(z);
    background_->AddChild(part, CHILD_LINK_FOLLOW_ALL);
    part->Show();
    part->Invalidate();
    // Each piece keeps its own x and rises straight up. With the background at y 300 the pieces
    // start at 302 and end at 260.
    StartMoveTo(part, int32_t(part->GetX()), int32_t(by) - RISE, 1.0, 0.0, 0.0, nullptr);
    StartFade(part, FADE_STEP, 0.0, 0, nullptr);
  }
  // The destroys wait in a second group, behind the moves and fades; queued beside them they could
  // remove a piece while it is still rising.
  NextTaskGroup();
  for (CEngineObject* part : parts) QueueDestroy(part, nullptr);
  EndTaskGroup();
}

void CSignInCell::HideParts() {
  ShowOrHide(background_, false);
  ShowOrHide(tick_, false);
}

}  // namespace activities
