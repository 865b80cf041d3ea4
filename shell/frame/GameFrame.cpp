/*
 * Builds the scene root of the game and links its two main areas, the table view and the side
 * panel, with the rest of the program. Creation runs in a fixed order: skin packages, core values,
 * frame parts, splitter, child areas and, in match mode, the match parts. Afterwards events are
 * handed straight to the two areas, and static functions reach the live frame through one
 * file-level pointer. Both areas may still be absent, so forwarding to a missing one does nothing
 * or returns a fallback value.
 */
#include "shell/frame/GameFrame.h"

#include <cstdio>

#include "engine/controls/CEventQueue.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/core/EngineFiles.h"
#include "engine/media/PaintModule.h"
#include "engine/scene/CEngineImage.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameView.h"
#include "shell/app/ProgramPaths.h"

namespace shell {

namespace {

// Set by the constructor to the newest frame and null when that frame is gone; the static
// functions check it before use.
CGameFrame* currentFrame = nullptr;

// The match texts drawn with image glyphs: cell width, height and flags.
constexpr int32_t MATCH_TEXT_CELL = 40;
constexpr int32_t MATCH_TEXT_HEIGHT = 42;
constexpr uint32_t MATCH_TEXT_FLAGS = 18;
constexpr int32_t TABLES_LEFT_TEXT_GAP = 10;
constexpr double MATCH_ANIMATION_Z = 52000.0;

const char* CharacterFileName(int32_t type) {
  switch (type) {
    case 1: return "32x32.png";
    case 2: return "48x48.png";
    default: return "135x270.png";
  }
}

// The text gets two glyph strips, its own words and the common digits, so that numbers can stand
// among the words.
CImageFontText* NewMatchText(CGameFrame& frame, const char* glyphs, const char* glyphImage) {
  auto* text = new CImageFontText;
  frame.AddObject(text);
  text->Create(MATCH_TEXT_CELL, MATCH_TEXT_HEIGHT, MATCH_TEXT_FLAGS);
  text->LoadGlyphStrip(glyphs, glyphImage);
  text->LoadGlyphStrip("0123456789", SKIN_DIGIT_WAIT_MATCH_START);
  return text;
}

CImageButton* NewMatchButton(CGameFrame& frame, const char* image, uint32_t eventId) {
  auto* button = new CImageButton;
  frame.AddObject(button);
  ImagePlacement placement;
  frame.GetImage(&placement, image, 0);
  // The click carries the frame's id together with the button's event id.
  const EngineEvent click{frame.GetId(), eventId, 0, 0};
  button->Create(&placement, &click, 0, OBJECT_FLAG_PIXEL_HIT);
  return button;
}

}  // namespace

CGameFrame::CGameFrame(const GameFrameLinks& links) : links_(links) {
  filled_ = true;
  sidePanelWidth_ = GetSidePanelWidth();
  shownPanelWidth_ = sidePanelWidth_;
  currentFrame = this;
}

CGameFrame::~CGameFrame() {
  // A frame constructed later may already have taken over the pointer, and destroying this one
  // must not clear it.
  if (currentFrame == this) currentFrame = nullptr;
  // The engine releases the frame with the window: the application's
  // prompts must not reach it afterwards.
  if (App().GetPromptTarget() == this) App().SetPromptTarget(nullptr);
}

CGameFrame* CGameFrame::Current() { return currentFrame; }

void CGameFrame::OnCreate() {
  SetName(GAME_FRAME_NAME);
  // The packages come first because the later steps look up their images by name.
  LoadSkinPacks();
  InitCoreValues();
  CreateFrameParts();
  // The background is left to Layout, which the window runs as soon as the
  // frame is created and which knows the table's area to draw its corners;
  // the splitter is placed now, as Layout takes its width to part the table
  // from the side panel.
  PlaceSplitter();
  CreateChildren();
  if (App().IsMatchMode()) CreateMatchParts();
}

void CGameFrame::CreateMatchParts() {
  ImagePlacement placement;
  waitingAnimation_ = CreateImage(GetImage(&placement, SKIN_ANIMATION_WAIT_ARRANGE_TABLE, 0));
  if (waitingAnimation_ != nullptr) waitingAnimation_->SetTopmost();
  eventQueue_ = new CEventQueue;
  AddObject(eventQueue_);
  // The countdown and the sign-up fee exist only if the match has not started when the frame is
  // created; otherwise their pointers stay as they were, so other code must allow for null.
  const bool beforeStart = App().IsMatchBeforeStart();
  if (countdownText_ == nullptr && beforeStart) {
    countdownText_ = NewMatchText(*this, "比赛倒计时:天时分秒小", SKIN_WORD_WAIT_MATCH_START);
    countdownText_->Invalidate();
  }
  // The buttons are made before the fee text, which is attached to the sign-up button as its
  // child.
  signUpButton_ = NewMatchButton(*this, SKIN_BUTTON_SIGN_UP, EVENT_SIGN_UP);
  withdrawButton_ = NewMatchButton(*this, SKIN_BUTTON_GIVE_UP, EVENT_WITHDRAW);
  if (signUpFeeText_ == nullptr && beforeStart) {
    signUpFeeText_ = NewMatchText(*this, "比赛倒计时:天时分秒小报名费银两玉贝", SKIN_WORD_WAIT_MATCH_START);
    // Follows the button but is shown and hidden on its own.
    signUpButton_->AddChild(signUpFeeText_, CHILD_LINK_OWNED | CHILD_LINK_ROTATE | CHILD_LINK_INVALIDATE |
                                                CHILD_LINK_SIZE | CHILD_LINK_Z | CHILD_LINK_MOVE);
  }
  if (eliminationText_ == nullptr) eliminationText_ = NewMatchText(*this, "定局淘汰第轮", SKIN_WORD_WASH_TURN);
  if (tablesLeftText_ == nullptr) {
    tablesLeftText_ = NewMatchText(*this, "还有桌游戏中前名晋级，", SKIN_WORD_REST_TABLE);
    if (waitingAnimation_ != nullptr) {
      // Half the text's height and the gap are taken off the animation's top, which sets the text
      // just above it: with a top of 300 and a height of 42, y is 300 - 21 - 10 = 269.
      tablesLeftText_->SetPosition(waitingAnimation_->GetX(), waitingAnimation_->GetTop() -
                                                                  tablesLeftText_->GetHeight() * 0.5 -
                                                                  TABLES_LEFT_TEXT_GAP);
    }
    tablesLeftText_->Invalidate();
  }
}

void CGameFrame::OnInitDone() {
  // Both areas finish their own initialisation before the application enters the game.
  if (mainGame_ != nullptr) mainGame_->OnInitDone();
  if (subSystem_ != nullptr) subSystem_->OnInitDone();
  App().EnterGame();
}

void CGameFrame::LoadAdvertPage() {
  // A missing bar, or an object of another type under that name, is passed over.
  if (auto* advert = dynamic_cast<AdvertBarView*>(FindObjectByName(ADVERT_BAR_NAME))) advert->LoadAdvertPage();
}

// The view must not be null, as it is used at once. The pointer is kept for event forwarding and
// for GetMainGameRect.
void CGameFrame::SetMainGame(CGameView* view) {
  mainGame_ = view;
  view->SetName(MAIN_GAME_NAME);
  AddObject(view);
}

void CGameFrame::SetSubSystem(CEngineArea* panel) {
  subSystem_ = panel;
  panel->SetName(SUB_SYSTEM_NAME);
  // Below the least table width the open panel lies over the table (see
  // Layout): its parts, made from now on, draw and take input above it.
  panel->RaiseToOverlyingAreaLayer();
  AddObject(panel);
}

// Without a frame the rectangle is a default one; with a frame but no table view yet it is the
// frame's whole area, so callers can place things early.
EngineRect CGameFrame::GetMainGameRect() {
  EngineRect rect;
  if (currentFrame == nullptr) return rect;
  const CEngineArea* area = currentFrame->mainGame_;
  if (area == nullptr) area = currentFrame;
  area->GetAreaRect(&rect);
  return rect;
}

EngineRect CGameFrame::GetSubSystemRect() {
  EngineRect rect;
  if (currentFrame == nullptr) return rect;
  const CEngineArea* area = currentFrame->subSystem_;
  if (area == nullptr) area = currentFrame;
  area->GetAreaRect(&rect);
  return rect;
}

std::string CGameFrame::GetCharacterImageName(int32_t character, int32_t type) {
  return currentFrame != nullptr ? currentFrame->LoadCharacterImage(character, type) : std::string();
}

// Looks for the image among those already loaded, then as a file in the character's folder, and
// finally falls back to character 0. For character 7, type 1 that means the name Character7Type1,
// then 32x32.png, then the same two steps for Character0Type1. The returned name may therefore be
// character 0's, and it is empty when that fails too. The recursion ends there because character 0
// has no further fallback.
std::string CGameFrame::LoadCharacterImage(int32_t character, int32_t type) {
  char name[48];
  std::snprintf(name, sizeof name, "Character%dType%d", character, type);
  if (PaintModule* paint = GetPaintModule()) {
    ImagePlacement placement;
    paint->GetImagePlacement(&placement, name, 0);
    if (placement.image != nullptr) return name;
  }
  const std::string path = GetCharacterDir(character) + CharacterFileName(type);
  if (FileExists(path)) {
    LoadResourceFile(path.c_str(), name);
    return name;
  }
  if (character != 0) return LoadCharacterImage(0, type);
  return std::string();
}

// One image object serves each match animation in turn: it is created on first use and later only
// given a new picture, with its alpha set back to full.
void CGameFrame::ShowMatchAnimation(const char* name) {
  ImagePlacement placement;
  GetImage(&placement, name, 0);
  if (matchAnimation_ == nullptr) {
    matchAnimation_ = CreateImage(&placement);
    if (matchAnimation_ == nullptr) return;
    matchAnimation_->SetTopmost();
    matchAnimation_->SetZ(MATCH_ANIMATION_Z);
  } else {
    matchAnimation_->SetImage(&placement, true);
    matchAnimation_->SetAlpha(1.0);
  }
  const EngineRect r = GetMainGameRect();
  // Centred across the table and a third of the way down: a table from 0, 0 to 900, 600 puts it at
  // 450, 200.
  matchAnimation_->SetPosition(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 3);
  matchAnimation_->Show();
  matchAnimation_->Invalidate();
  StartFrameAnimation(matchAnimation_, FRAME_ANIM_LOOP, 1, 0, 0, nullptr);
}

void CGameFrame::HideMatchAnimation() {
  if (matchAnimation_ == nullptr) return;
  // The looping animation runs as a task on the object, so it is cancelled before the image is
  // hidden; otherwise it would go on working on an invisible image.
  CancelObjectTasks(matchAnimation_->GetId());
  matchAnimation_->SetAlpha(1.0);
  matchAnimation_->Hide();
  matchAnimation_->Invalidate();
}

// The counter is kept among the core values, not in the frame. It is raised before it is returned:
// a stored 4 returns 5 and leaves 5 stored.
int32_t CGameFrame::NextBoxCounter() {
  const int32_t counter = GetCoreInt(CORE_BOX_COUNTER) + 1;
  SetCoreInt(CORE_BOX_COUNTER, counter);
  return counter;
}

// The event is handled before this returns, not queued, and is dropped when there is no table
// view.
void CGameFrame::SendToMainGame(uint32_t eventId, uintptr_t param1, uintptr_t param2) {
  if (mainGame_ == nullptr) return;
  EngineEvent ev{0, eventId, param1, param2};
  mainGame_->HandleEvent(&ev);
}

void CGameFrame::SendToSubSystem(uint32_t eventId, uintptr_t param1, uintptr_t param2) {
  if (subSystem_ == nullptr) return;
  EngineEvent ev{0, eventId, param1, param2};
  subSystem_->HandleEvent(&ev);
}

void CGameFrame::SendToChildren(uint32_t eventId, uintptr_t param1, uintptr_t param2) {
  SendToMainGame(eventId, param1, param2);
  SendToSubSystem(eventId, param1, param2);
}

void CGameFrame::AddChatLine(const std::string& line) {
  // Only the address of the text is passed. It is good for the length of this direct call, so a
  // receiver that keeps the line must copy it.
  SendToSubSystem(EVENT_CHAT_LINE, reinterpret_cast<uintptr_t>(line.c_str()));
}

// The bar is looked up by name on each call, and 0 means there is none at present.
uint32_t CGameFrame::InputBarId() {
  const CEngineObject* bar = FindObjectByName(INPUT_BAR_NAME);
  return bar != nullptr ? bar->GetId() : 0;
}

uint32_t CGameFrame::TableViewId() { return mainGame_ != nullptr ? mainGame_->GetId() : 0; }

// Without a table view the answer is -1.
int CGameFrame::CheckSubsidyEligibility(std::span<const uint8_t> configuration) {
  return mainGame_ != nullptr ? mainGame_->CheckSubsidyEligibility(configuration) : -1;
}

void CGameFrame::RequestSubsidy(int claimArgument, int second) {
  if (mainGame_ != nullptr) mainGame_->RequestSubsidy(claimArgument, second);
}

void CGameFrame::SendToTableView(const EngineEvent& event) {
  // HandleEvent takes a pointer it may write through, so it gets a copy and the caller's event
  // stays as it was.
  EngineEvent copy = event;
  if (mainGame_ != nullptr) mainGame_->HandleEvent(&copy);
}

void CGameFrame::PlaySound(const std::string& name) { PlaySound(name.c_str(), 1, nullptr); }

// --- the two-player game's scene root

CDuoGameFrame::~CDuoGameFrame() = default;

// The call names CGameFrame directly, so an override in the class between is not run. The virtual
// steps inside it, such as LoadSkinPacks and CreateChildren, still reach this class's versions.
void CDuoGameFrame::OnCreate() { CGameFrame::OnCreate(); }

void CDuoGameFrame::OnInitDone() { CGameFrame::OnInitDone(); }

void CDuoGameFrame::LoadSkinPacks() {
  // A missing package only leaves its images and sounds unresolved.
  for (const char* package : SKIN_PACKAGES) LoadResourcePackage(MakeProgramPath(package).c_str());
}

void CDuoGameFrame::CreateChildren() {
  SetSubSystem(MakeSidePanel());
  // Both widths are set again from GetSidePanelWidth once the panel has been added and before the
  // table view is made.
  SetSidePanelWidth(GetSidePanelWidth());
  SetShownPanelWidth(GetSidePanelWidth());
  SetMainGame(MakeTableView());
}

}  // namespace shell
