/*
 * Runs the two-chair table on top of the family's table view: it builds the boards, tiles, buttons
 * and panels, maps chairs to seats for two, and passes the activities' requests on to the
 * application. OnCreate makes the children in an order that later steps rely on, since many parts
 * are placed from, and linked to, a part made before them. Buttons and sliders answer with events
 * addressed to this view's id. Once start data is there, its switches decide in
 * RefreshActivityWidgets which activity widgets show. The services come through the links given to
 * the constructor, and most calls test their link for null first.
 */
#include "table/duo/CDuoTableView.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/controls/DialogKeys.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineCursor.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/replay/CReplayPanel.h"
#include "net/GameAppServices.h"
#include "platform/LittleEndian.h"
#include "platform/MonotonicClock.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/boards/CGameResultPanel.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/SubsidyWorker.h"
#include "table/boards/TablePanels.h"

namespace table {

namespace {

// Over the settlement's boards (60001 and what they carry), under the ranking list.
constexpr double LOTTERY_BOARD_DEPTH = 65000.0;

TableViewLinks FamilyLinks(const DuoTableLinks& links) {
  return {links.app, links.services, links.requests, links.store, links.replayHost};
}

}  // namespace

CDuoTableView::CDuoTableView(const DuoTableLinks& links) : CMahjongTableView(FamilyLinks(links)), duoLinks_(links) {
  // The counts are set before the activities are made, because those receive this view.
  // CreatePlayerBoards later replaces m_nChairCount with the application's count when there is an
  // application.
  m_nChairCount = CHAIRS;
  m_nTableSides = CHAIRS;
  activities_ = MakeDuoActivities(*this);
}

CDuoTableView::~CDuoTableView() = default;

// --- two chairs

void CDuoTableView::GetOtherTwo(int index, int& first, int& second) const {
  static constexpr int kOthers[3][2] = {{2, 1}, {0, 2}, {0, 1}};
  if (index >= 0 && index <= 2) {
    first = kOthers[index][0];
    second = kOthers[index][1];
  }
  first = 1;
}

// Only seats 3 (own) and 1 (across) are used with two chairs, so the next and the previous seat
// are the same one. Any seat other than 3 leads to 3.
int CDuoTableView::NextSeat(int seat) const { return seat == 3 ? 1 : 3; }

int CDuoTableView::PrevSeat(int seat) const { return seat == 3 ? 1 : 3; }

int CDuoTableView::OppositeSeat(int seat) const { return PrevSeat(seat); }

// With own chair 1, chair 1 gives seat 3, chair 0 gives seat 1 and chair 2 gives -1. Test the
// result before using it as an index, as CreatePlayerBoards and OnLevelUpdate do.
int CDuoTableView::ChairToSeat(int chair) const {
  if (chair == OwnChair()) return 3;
  return chair == 0 || chair == 1 ? 1 : -1;
}

// With a count of two, chair 0 gives 1 and chair 1 gives 0. The count is a divisor here, so it
// must not be zero.
int CDuoTableView::OppositeChair(int chair) const { return (chair + 1) % m_nChairCount; }

// --- the table's state and the activity widgets it switches on

void CDuoTableView::RefreshActivityWidgets() {
  CMahjongTableView::ShowTableState();
  if (duoLinks_.app != nullptr) duoLinks_.app->NotifyAdvertBar();
  const auto word = [this](size_t offset) { return StartDataWord(offset); };
  const bool player = !IsLookerOn();
  // Both words must be set: the switch non-zero and the activity above zero. StartDataWord answers
  // 0 while there is no start data, so this condition and the two switches below then fail.
  if (player && word(START_SUBSIDY_SWITCH) != 0 && word(START_SUBSIDY_ACTIVITY) > 0) ShowSubsidyButton(1);
  // Lookers-on may recharge too.
  if (m_pBtnRecharge != nullptr) {
    m_pBtnRecharge->Show();
    m_pBtnRecharge->Invalidate();
  }
  if (player && word(START_RANKING_SWITCH) != 0) ShowRankingButton(1);
  if (player && word(START_SIGN_IN_SWITCH) >= 1) {
    CreateSoapThread();
    ShowSignInIcon(true);
  }
  if (player) {
    EngineRect area;
    GetAreaRect(&area);
    // The argument is true for a table area up to and including the limit, so an area of exactly
    // SMALL_WIDGETS_MAX_WIDTH counts as narrow.
    ShowAutoRefillButton(area.right - area.left <= SMALL_WIDGETS_MAX_WIDTH);
  }
}

// --- creation: every child the first frame may show exists before the first
// layout and notification; the hidden parts come on the engine's next turn

void CDuoTableView::OnCreate() {
  CreateClock();
  CreateInputCatcher();
  CreatePlayerBoards(duoLinks_.app != nullptr ? duoLinks_.app->GetChairCount() : CHAIRS);
  CreateDice();
  CreateTileSprites();
  CreateActionButtons();
  CreateToolbar();
  CreateReplayPanel();
  CreatePanels();
  MakeHiddenPartsLater();
  if (activities_) activities_->CreateActivityWidgets();
  CreateDiBaoThread();
  LoadAiWeights();
  // A store that already has a hand in play keeps the table's tiles from being cleared. Without a
  // store, or between hands, the table starts empty.
  if (GetGameDataStore() == nullptr || !GetGameDataStore()->IsGamePlaying()) ClearTableTiles();
  PlayBackgroundMusic();
}

void CDuoTableView::CreateInputCatcher() {
  m_pCursor = new CEngineCursor;
  AddObject(m_pCursor);
  SetInputListener(m_pCursor->GetId());
  // One event serves both mouse buttons, so a right press and a plain press on the table reach
  // this view under the same event id.
  const EngineEvent click{GetId(), EVENT_TABLE_CLICK, 0, 0};
  BindListenerEvent(EVENT_RBUTTON_DOWN, &click);
  BindListenerEvent(EVENT_MOUSE_DOWN, &click);
  m_pCursor->LoadCursorResource(CURSOR_RESOURCE_NORMAL, CURSOR_ID_NORMAL);
  m_pCursor->LoadCursorResource(CURSOR_RESOURCE_HAND, CURSOR_ID_HAND);
  m_pCursor->UseCursor(CURSOR_ID_NORMAL);
}

void CDuoTableView::CreatePlayerBoards(int chairs) {
  m_nChairCount = chairs;
  for (int chair = 0; chair < chairs; ++chair) {
    const int seat = ChairToSeat(chair);
    // A chair without a seat gets no board. With own chair 0 and two chairs, slots 3 and 1 are
    // filled and slots 0 and 2 are left alone, so readers of m_apPlayerBoards must expect null.
    if (seat < 0 || seat >= SEATS) continue;
    auto* board = new CDuoPlayerBoard;
    m_apPlayerBoards[size_t(seat)] = board;
    AddObject(board);
    board->Build(seat);
  }
}

void CDuoTableView::CreateTileSprites() {
  // The pictures every tile shows alike are drawn once, by the first sprite,
  // before any tile is laid out: the others share them.
  CDuoTileSprite* first = nullptr;
  // Looked up once, since all sprites get the same id; it is 0 when no object carries that name.
  const CEngineObject* view = FindObjectByName(shell::MAIN_GAME_NAME);
  const uint32_t viewId = view != nullptr ? view->GetId() : 0;
  for (size_t index = 0; index < m_apTileSprites.size(); ++index) {
    auto* sprite = new CDuoTileSprite;
    // The first sprite gets null here and so has nothing to share from. Each later one gets the
    // first sprite, which is why that pointer is set only once.
    sprite->SharePicturesOf(first);
    sprite->SetViewId(viewId);
    if (first == nullptr) first = sprite;
    // The index equals the sprite's slot in m_apTileSprites, which lets code holding a sprite find
    // its slot again. Keep the two equal when changing how the pool is filled.
    sprite->m_nPoolIndex = int32_t(index);
    m_apTileSprites[index] = sprite;
    AddObject(sprite);
    sprite->Reset();
    sprite->Hide();
    sprite->Invalidate();
  }
}

void CDuoTableView::CreateActionButtons() {
  // The shadow list below reads the pass, win, kong, pung and chow buttons, which this function
  // does not make itself, so the base's call has to come first.
  CMahjongTableView::CreateActionButtons();
  ImagePlacement picture;
  m_pClockHandStart = CreateImage(GetImage(&picture, "clock_hand_Start", 0));
  m_pTingButton = CreateViewButton("btn_Guo_big", EVENT_TING_BUTTON, true, 0);
  // A shadow under each claim button follows its button.
  CImageButton* shadowed[BUTTON_SHADOWS] = {m_pBtnPass, m_pBtnWin, m_pTingButton, m_pBtnKong, m_pBtnPung, m_pBtnChow};
  for (int i = 0; i < BUTTON_SHADOWS; ++i) {
    CEngineImage* shadow = CreateImage(GetImage(&picture, "按钮投影", 0));
    m_apButtonShadows[size_t(i)] = shadow;
    // The slot keeps the shadow even when its button is missing, but the shadow is then neither
    // placed nor linked. The slot order follows the list of buttons above.
    if (shadow == nullptr || shadowed[i] == nullptr) continue;
    shadow->SetPosition(shadowed[i]->GetX(), shadowed[i]->GetY());
    // One step below the button's own depth, so that the shadow does not cover the picture it
    // belongs to.
    shadow->SetZ(shadowed[i]->GetZ() - 1.0);
    shadowed[i]->AddChild(shadow, FOLLOW_LINK_FLAGS);
  }
  m_pDoubleButton = CreateViewButton("加倍", EVENT_DOUBLE_STAKE, true, 0);
  m_pNoDoubleButton = CreateViewButton("不加", EVENT_KEEP_STAKE, true, 0);
  ShowDoubleChoiceButtons(0);
  m_pExchangeButton = CreateViewButton("换牌", EVENT_EXCHANGE, true, 0);
  m_pKeepTilesButton = CreateViewButton("不换", EVENT_KEEP_TILES, true, 0);
  // Needs m_pExchangeButton, made two lines up: the fee picture is placed from that button and
  // linked to it.
  CreateExchangeFeeText();
  m_pWindLabelEast = CreateImage(GetImage(&picture, "text_东", 0));
  m_pWindLabelWest = CreateImage(GetImage(&picture, "text_西", 0));
  CreateOptionBoxes(m_apChowOptionBoxes.data(), m_apChowOptionTiles.data(), 3, CHOW_OPTION_FIRST_TILE_X);
  CreateOptionBoxes(m_apKongOptionBoxes.data(), m_apKongOptionTiles.data(), 4, KONG_OPTION_FIRST_TILE_X);
  m_pExchangeBanner = CreateImage(GetImage(&picture, "换牌阶段", 0));
  m_pFanWarning = CreateImage(GetImage(&picture, "不足100番不可听牌", 0));
  if (m_pFanWarning != nullptr) m_pFanWarning->SetZ(FAN_WARNING_DEPTH);
  m_pDoublingBanner = CreateImage(GetImage(&picture, "加倍阶段", 0));
  for (CEngineImage* banner : {m_pExchangeBanner, m_pFanWarning, m_pDoublingBanner}) {
    if (banner != nullptr) banner->Hide();
  }
  ShowWindLabels(0);
  ShowExchangeControls(0);
  // Made here, not with the hand's other parts: it shows at the depth of its making (its id's), which
  // keeps it under whatever the start-up makes after it.
  CreateTasksBar();
}

void CDuoTableView::CreateExchangeFeeText() {
  ImagePlacement background;
  GetImage(&background, "换牌费用底", 0);
  m_pExchangeFeeText = CreateSprite(EXCHANGE_FEE_WIDTH, EXCHANGE_FEE_HEIGHT, SLOGAN_COLOUR_KEY);
  if (m_pExchangeFeeText == nullptr) return;
  m_pExchangeFeeText->Clear();
  m_pExchangeFeeText->DrawImage(&background, 0, 0, EXCHANGE_FEE_WIDTH, EXCHANGE_FEE_HEIGHT, 0.0, 1.0);
  // A button 40 high centred at y 500 with a fee picture 20 high gives 500 - 20 - 10 = 470, so the
  // picture's lower edge at 480 meets the button's upper edge. Without the button the fee sprite
  // still exists, but unplaced.
  if (m_pExchangeButton != nullptr) {
    // Right above the exchange button, following it.
    m_pExchangeFeeText->SetPosition(m_pExchangeButton->GetX(), m_pExchangeButton->GetY() -
                                                                   m_pExchangeButton->GetHeight() * 0.5 -
                                                                   EXCHANGE_FEE_HEIGHT * 0.5);
    m_pExchangeButton->AddChild(m_pExchangeFeeText, FOLLOW_LINK_FLAGS);
  }
  m_pExchangeFeeText->SetFont(EXCHANGE_FEE_FONT_SIZE, EXCHANGE_FEE_FONT_WEIGHT, "宋体");
  m_pExchangeFeeText->SetTextColour(EXCHANGE_FEE_TEXT_COLOUR, 1.0);
}

// Fills three boxes and one flat list of tiles, box after box. With four tiles a box, tile 2 of
// box 1 lands at 1 * 4 + 2 = 6. The caller's arrays must hold 3 boxes and 3 * tilesPerBox tiles: 9
// for the chow options and 12 for the kong options.
void CDuoTableView::CreateOptionBoxes(CEngineImage** boxes, CEngineImage** tiles, int tilesPerBox, int32_t firstTileX) {
  ImagePlacement picture;
  for (int box = 0; box < 3; ++box) {
    CEngineImage* made = CreateImage(GetImage(&picture, "吃碰杠提示底", 0));
    boxes[box] = made;
    for (int i = 0; i < tilesPerBox; ++i) {
      CEngineImage* tile = CreateImage(GetImage(&picture, "800_middle3", 0));
      // Stored before the null test, so a picture that could not be made leaves a null in its slot
      // and the later tiles keep their indexes.
      tiles[box * tilesPerBox + i] = tile;
      if (made == nullptr || tile == nullptr) continue;
      // Counted from the box's left edge: tile 0 stands at firstTileX, and each further one
      // OPTION_TILE_STEP to the right, all at the box's own height.
      tile->SetPosition(made->GetLeft() + firstTileX + OPTION_TILE_STEP * i, made->GetY());
      tile->SetZ(made->GetZ() + 1.0);
      made->AddChild(tile, FOLLOW_LINK_FLAGS);
    }
    if (made != nullptr) made->Hide();
  }
}

// The click event carries this view's id, so buttons made here answer to this view and differ only
// by eventId. Two buttons may share an id, as the large and the small refill button do.
CImageButton* CDuoTableView::CreateViewButton(const char* skinName, uint32_t eventId, bool handCursor,
                                              uint32_t imageFlags) {
  return CreateButton(skinName, EngineEvent{GetId(), eventId, 0, 0}, nullptr, handCursor, 0, imageFlags);
}

void CDuoTableView::CreateToolbar() {
  m_pBtnAutoPlay = CreateViewButton("btn_AutoPlay", EVENT_AUTO_PLAY, true, 0);
  m_pBtnVolume = CreateViewButton("btn_Volume", EVENT_VOLUME, true, 0);
  m_pBtnMusicSwitch = CreateViewButton("btn_VolumeOn", EVENT_MUSIC_SWITCH, true, 0);
  m_pBtnSoundSwitch = CreateViewButton("btn_VolumeOn", EVENT_SOUND_SWITCH, true, 0);
  m_pBtnSort = CreateViewButton("btn_Sort", EVENT_SORT, true, 0);
  m_pBtnHideSkill = CreateViewButton("btn_HideSkill", EVENT_HIDE_SKILL, true, 0);
  m_pBtnShowSkill = CreateViewButton("btn_ShowSkill", EVENT_SHOW_SKILL, true, 0);
  // An existing panel is kept and nothing is linked to it a second time. The buttons above,
  // though, are made anew on each call, so this function is meant to run once for a view.
  if (m_pSkillPanel == nullptr) {
    m_pSkillPanel = CreateFramedSpriteDrawnWhenShown("bit_skillbk");
    m_pSkillPanel->SetTopmost();
    m_pSkillPanel->SetZ(SKILL_BAR_DEPTH);
    for (CImageButton* button : {m_pBtnAutoPlay, m_pBtnVolume, m_pBtnSort}) {
      m_pSkillPanel->AddChild(button, CHILD_LINK_FOLLOW_ALL);
    }
    // The slide buttons keep their own showing and hiding.
    for (CImageButton* button : {m_pBtnHideSkill, m_pBtnShowSkill}) {
      button->SetZ(SKILL_BAR_DEPTH - 1);
      // The two flags are taken out so that showing the bar does not bring up the hide and the
      // show button together. The buttons still follow the bar in the other ways the link covers.
      m_pSkillPanel->AddChild(button, CHILD_LINK_FOLLOW_ALL & ~(CHILD_LINK_SHOW | CHILD_LINK_HIDE));
    }
  }
  // Without the volume button there is no way to open the volume panel, so the panel and both
  // sliders are left unmade.
  if (m_pBtnVolume == nullptr) return;
  m_pVolumePanel = CreateFramedSpriteDrawnWhenShown("bit_volumebk");
  m_pVolumePanel->SetTopmost();
  m_pVolumePanel->SetZ(SKILL_BAR_DEPTH - 1);
  m_pVolumePanel->SetFocusable(true);
  const EngineEvent left{GetId(), EVENT_VOLUME_PANEL_LEFT, 0, 0};
  // The panel must be focusable for this to come: when it loses the focus, the view is told
  // through EVENT_VOLUME_PANEL_LEFT.
  m_pVolumePanel->BindEvent(EVENT_FOCUS_LOST, &left);
  m_pVolumePanel->AddChild(m_pBtnMusicSwitch, CHILD_LINK_FOLLOW_ALL);
  m_pVolumePanel->AddChild(m_pBtnSoundSwitch, CHILD_LINK_FOLLOW_ALL);
  // The sliders are made last because they take their places from the volume panel's left and top
  // edges.
  m_pMusicSlider = CreateVolumeSlider(MUSIC_SLIDER_X, EVENT_MUSIC_SLIDER);
  m_pSoundSlider = CreateVolumeSlider(SOUND_SLIDER_X, EVENT_SOUND_SLIDER);
}

// Answers null when there is no panel maker, no volume panel or no slider, so m_pMusicSlider and
// m_pSoundSlider may both be null and need a test before use.
CSlider* CDuoTableView::CreateVolumeSlider(int32_t x, uint32_t changeEvent) {
  ITablePanels* maker = GetTablePanelMaker();
  if (maker == nullptr || m_pVolumePanel == nullptr) return nullptr;
  CSlider* slider = maker->MakeSlider();
  if (slider == nullptr) return nullptr;
  AddObject(slider);
  const EngineEvent change{GetId(), changeEvent, 0, 0};
  slider->Create("slider_bk", "slider_bar", 1, &change, SLIDER_START_VALUE, 1);
  slider->SetZ(SKILL_BAR_DEPTH);
  // The place is reckoned once, from where the panel stands now; after that the link below carries
  // the slider along with the panel.
  slider->SetPosition(m_pVolumePanel->GetLeft() + x, m_pVolumePanel->GetTop() + SLIDER_Y);
  m_pVolumePanel->AddChild(slider, CHILD_LINK_FOLLOW_ALL);
  return slider;
}

void CDuoTableView::CreatePanels() {
  m_pResultPanel = new CGameResultPanel(this);
  AddObject(m_pResultPanel);
  if (duoLinks_.app != nullptr) {
    // The application keeps whole percents and the view keeps fractions: a setting of 80 becomes
    // 0.8.
    m_fMusicVolume = float(duoLinks_.app->GetBkVolume() * 0.01);
    m_fSoundVolume = float(duoLinks_.app->GetSoundVolume() * 0.01);
  }
  CreateLotteryGroup();
  m_pBtnSubsidy = CreateViewButton("低保", EVENT_SUBSIDY, true, 0);
  m_pBtnRecharge = CreateViewButton("充值按钮", EVENT_RECHARGE, true, 0);
  for (CImageButton* button : {m_pBtnSubsidy, m_pBtnRecharge}) {
    button->SetTopmost();
    button->SetZ(ACTIVITY_BUTTON_DEPTH);
  }
  // Goes through the activities object, which therefore has to exist before the panels are made;
  // the constructor sees to that.
  CreateSignInPanel();
  CreateRankingGroup();
  m_pBtnAutoRefill = CreateViewButton("自动设银按钮", EVENT_AUTO_REFILL, true, 0);
  m_pBtnAutoRefillSmall = CreateViewButton("自动设银按钮小", EVENT_AUTO_REFILL, true, 0);
  for (CImageButton* button : {m_pBtnAutoRefill, m_pBtnAutoRefillSmall}) {
    button->SetTopmost();
    button->SetZ(ACTIVITY_BUTTON_DEPTH);
  }
  // A button that exists already is kept. The activities get this same button as their ticket icon
  // through GetTicketIcon.
  if (m_pBtnShowAct == nullptr) m_pBtnShowAct = CreateViewButton("btnShowAct", EVENT_SHOW_ACT, false, PIXEL_HIT);
  m_pBtnAskCardViewSmall = CreateViewButton("btn_AskCardViewSmall", EVENT_ASK_CARD_VIEW, true, 0);
  const EngineEvent lottery{GetId(), EVENT_LOTTERY_TIMER, 0, 0};
  m_hLotteryTimer = StartTimer(LOTTERY_TIMER_MS, &lottery);
  CMahjongTableView::CreatePanels();
}

void CDuoTableView::CreateLotteryGroup() {
  m_pBtnTenRoundLottery = CreateViewButton("btn_十局抽大奖", EVENT_TEN_ROUND_LOTTERY, true, PIXEL_HIT);
  m_pBtnTenRoundLotteryTip = CreateViewButton("btn_十局抽大奖提示", EVENT_TEN_ROUND_LOTTERY_TIP, true, PIXEL_HIT);
  // The tip stands over its button, at its place and its size, as a part of it, drawn and clicked above it:
  // a click on either opens the lottery board.
  if (m_pBtnTenRoundLottery != nullptr && m_pBtnTenRoundLotteryTip != nullptr) {
    m_pBtnTenRoundLottery->AddChild(m_pBtnTenRoundLotteryTip, CHILD_LINK_FOLLOW_ALL);
    m_pBtnTenRoundLotteryTip->SetZ(m_pBtnTenRoundLottery->GetZ() + 1);
  }
  ImagePlacement image;
  m_pLotteryInfo = CreateImage(GetImage(&image, "bit_十局一抽奖信息", 0));
  m_pLotteryInfo->SetTopmost();
  // The board's place and depth are read while it still has its first depth. The parts are set
  // from these values, and the board is raised to LOTTERY_BOARD_DEPTH only after they are linked,
  // so a part added later must not use this z.
  const double x = m_pLotteryInfo->GetX();
  const double y = m_pLotteryInfo->GetY();
  const double z = m_pLotteryInfo->GetZ();
  // Its parts stand just above it, so that the board with all it carries lies whole above or below
  // another board the player opened.
  auto onBoard = [&](CEngineObject* child, double childX, double childY) {
    child->SetPosition(childX, childY);
    // Only a part more than two steps above the board is pulled down. With the board at 100, a
    // part at 150 goes to 101, while one at 101 or 102 keeps its depth.
    if (child->GetZ() > z + 2) child->SetZ(z + 1);
    m_pLotteryInfo->AddChild(child, CHILD_LINK_FOLLOW_ALL);
  };
  m_pBtnOpenChest = CreateViewButton("btn_开宝箱", EVENT_OPEN_CHEST, true, PIXEL_HIT);
  m_pBtnGoClaim = CreateViewButton("btn_去领奖", EVENT_GO_CLAIM, true, PIXEL_HIT);
  m_pBtnActivityClose = CreateViewButton("btn_活动关闭", EVENT_ACTIVITY_CLOSE, true, PIXEL_HIT);
  m_pChestImage = CreateImage(GetImage(&image, "bit_开宝箱", 0));
  for (CEngineObject* object : std::initializer_list<CEngineObject*>{m_pBtnOpenChest, m_pBtnGoClaim,
                                                                      m_pBtnActivityClose, m_pChestImage}) {
    object->SetTopmost();
  }
  onBoard(m_pBtnOpenChest, x + 130, y - 190);
  // The chest cannot be opened at first; the button stays disabled until other code enables it.
  m_pBtnOpenChest->Enable(false);
  onBoard(m_pBtnGoClaim, x + 130, y - 140);
  onBoard(m_pBtnActivityClose, x + 182, y - 105);
  onBoard(m_pChestImage, x - 50, y - 190);
  DialogKeys::AnswerWith(*m_pLotteryInfo, nullptr, m_pBtnActivityClose);
  m_pPrizeBar = CreateImage(GetImage(&image, "bit_获奖红条", 0));
  // Set before the digits are made, since their depth is taken from the bar: the board at z, the
  // bar at z + 1, the digits at z + 2.
  m_pPrizeBar->SetZ(z + 1);
  onBoard(m_pPrizeBar, x, y);
  m_pPrizeDigits = CreateDigits("digit_获奖数字", m_pPrizeBar->GetZ() + 1);
  m_pPrizeDigits->SetPosition(m_pPrizeBar->GetX() + 50, m_pPrizeBar->GetY() - 10);
  // Linked to the bar and not to the board, so the prize number shows, hides and moves with the
  // red bar.
  m_pPrizeBar->AddChild(m_pPrizeDigits, CHILD_LINK_FOLLOW_ALL);
  m_pLotteryDigitsA = CreateDigits("digit_抽奖数字红", z + 1);
  onBoard(m_pLotteryDigitsA, x + 12, y + 62);
  m_pLotteryDigitsB = CreateDigits("digit_抽奖数字红", z + 1);
  onBoard(m_pLotteryDigitsB, x - 10, y + 84);
  // Opened by the player, the board with all it carries stands over the
  // players' marks and the settlement's boards.
  m_pLotteryInfo->SetZ(LOTTERY_BOARD_DEPTH);
  // In the dialogs' layer, as the refill box: above the side panel where that lies over the table.
  m_pLotteryInfo->RaiseToDialogLayer();
  // Engine objects start hidden; the board and its prize bar stay so.
  m_pLotteryInfo->Hide();
  m_pPrizeBar->Hide();
}

CNumberDisplay* CDuoTableView::CreateDigits(const char* skinName, double z) {
  auto* digits = new CNumberDisplay;
  AddObject(digits);
  digits->CreateDigits(skinName, DIGIT_FLAGS);
  digits->SetZ(z);
  return digits;
}

void CDuoTableView::CreateRankingGroup() {
  m_pBtnRanking = CreateViewButton("排行榜图标按钮", EVENT_RANKING, true, 0);
  m_pBtnRanking->SetTopmost();
  m_pBtnRanking->SetZ(ACTIVITY_BUTTON_DEPTH);
}

// Builds the ranking list's frame on the first call and answers the same one afterwards. Code that
// only wants to know whether the list is open should ask IsRankingBoardShown, which builds
// nothing.
CEngineSprite& CDuoTableView::RankingFrame() {
  if (m_pRankingFrame != nullptr) return *m_pRankingFrame;
  m_pRankingFrame = CreateFramedSprite("签到和排行榜底框");
  m_pRankingFrame->SetTopmost();
  m_pRankingFrame->SetZ(RANKING_FRAME_DEPTH);
  m_pRankingFrame->SetDraggable(true);
  const double x = m_pRankingFrame->GetX();
  const double y = m_pRankingFrame->GetY();
  // One step above the frame. The loop below gives this depth to the title, the inner ground and
  // the close button, so that the frame's picture does not cover them.
  const double z = m_pRankingFrame->GetZ() + 1;
  m_pRankingTitle = CreateFramedSprite("排行榜标题字");
  m_pRankingTitle->SetPosition(x, y - 213);
  m_pRankingInner = CreateFramedSprite("排行榜内底");
  m_pRankingInner->SetPosition(x, y);
  m_pBtnRankingClose = CreateViewButton("排行榜内关闭按钮", EVENT_RANKING_CLOSE, true, PIXEL_HIT);
  m_pBtnRankingClose->SetTopmost();
  m_pBtnRankingClose->SetPosition(x, y + 200);
  for (CEngineObject* child : std::initializer_list<CEngineObject*>{m_pRankingTitle, m_pRankingInner,
                                                                     m_pBtnRankingClose}) {
    child->SetZ(z);
    m_pRankingFrame->AddChild(child, CHILD_LINK_FOLLOW_ALL);
  }
  DialogKeys::AnswerWith(*m_pRankingFrame, nullptr, m_pBtnRankingClose);
  // Opened by the player: in the dialogs' layer, above the side panel where that lies over the table.
  m_pRankingFrame->RaiseToDialogLayer();
  m_pRankingFrame->Hide();
  // A place asked for before the frame existed was only remembered, and is applied now. The
  // pointer is already set, so PlaceRankingFrame does not return early.
  if (m_RankingCentre) PlaceRankingFrame(m_RankingCentre->first, m_RankingCentre->second);
  return *m_pRankingFrame;
}

void CDuoTableView::PlaceRankingFrame(double x, double y) {
  // The centre is kept as asked, before the limit below is applied. A later call or the first
  // build then works out the limit afresh for the area and frame width of that moment.
  m_RankingCentre = {x, y};
  if (m_pRankingFrame == nullptr) return;
  EngineRect area{};
  GetAreaRect(&area);
  // The centre moves only to the right: asked for 300 with a limit of 420 the frame stands at 420,
  // asked for 500 it stays at 500.
  m_pRankingFrame->SetPosition(std::max(x, OpenedBoardCentreX(area, m_pRankingFrame->GetWidth())), y);
  m_pRankingFrame->Invalidate();
}

void CDuoTableView::CreateReplayPanel() {
  CMahjongTableView::CreateReplayPanel();
  shell::CReplayPanel* panel = GetReplayPanel();
  // Outside a replay the panel stays as the base made it; only in a replay is it placed, shown and
  // raised here.
  if (panel == nullptr || duoLinks_.app == nullptr || !duoLinks_.app->IsReplayMode()) return;
  PlaceReplayPanel(*panel);
  panel->SetTopmost();
  panel->Show();
  panel->SetZ(REPLAY_PANEL_TOP_DEPTH);
}
// A panel 260 wide and 150 high gets its centre at (130, 100), which puts its left edge at 0 and
// its top edge at 25.
void CDuoTableView::PlaceReplayPanel(CEngineObject& panel) {
  // Its centre at (100, 100), but never so near that a panel wider or taller than 200 would
  // stand off the window's left or top edge.
  panel.SetPosition(std::max(REPLAY_PANEL_CENTRE, panel.GetWidth() / 2),
                    std::max(REPLAY_PANEL_CENTRE, panel.GetHeight() / 2));
}

void CDuoTableView::RefreshSeatBoards() { CMahjongTableView::RefreshSeatBoards(); }

// --- activities

uint32_t CDuoTableView::GetOwnUserId() const {
  // An id of 0 stands for no services, so callers should not take 0 for a user.
  return duoLinks_.services != nullptr ? duoLinks_.services->GetMyUserId() : 0;
}
bool CDuoTableView::IsGameRunning() const {
  return duoLinks_.services != nullptr && duoLinks_.services->IsGameRunning();
}
uint32_t CDuoTableView::GetActivityTicks() const { return platform::GetTickCount(); }
void CDuoTableView::SendActivityMessage(uint32_t innerId, net::Bytes data) {
  SendTableMessage(innerId, int32_t(data.size()), data.data(), false);
}
// Without a request client the request is dropped silently and no answer will follow. The other
// forwarding calls below that test their link behave alike.
void CDuoTableView::RequestPrizeList(int32_t flag) {
  if (duoLinks_.requests != nullptr) duoLinks_.requests->RequestPrizeList(flag);
}
void CDuoTableView::RequestRecentExchanges() {
  if (duoLinks_.requests != nullptr) duoLinks_.requests->RequestRecentExchanges();
}
void CDuoTableView::AddActivityChatLine(const std::string& markup) {
  if (duoLinks_.services != nullptr) duoLinks_.services->AddChatLine(markup);
}
void CDuoTableView::ApplySilverChange(net::Bytes record) {
  if (duoLinks_.services != nullptr) duoLinks_.services->OnUserSilver(record);
}
EngineRect CDuoTableView::GetActivityArea() const {
  EngineRect area;
  GetAreaRect(&area);
  return area;
}
EngineRect CDuoTableView::GetOwnLevelPanelRect() const {
  const auto* board = dynamic_cast<const CDuoPlayerBoard*>(m_apPlayerBoards[size_t(SEAT_OWN)]);
  // A missing board, a missing level panel and a hidden one all give the empty rectangle, so the
  // caller has one case to test for nothing to keep clear of.
  if (board == nullptr || board->m_pLevelPanel == nullptr || board->m_pLevelPanel->IsShown() == 0) return {};
  EngineRect r{int32_t(board->m_pLevelPanel->GetLeft()), int32_t(board->m_pLevelPanel->GetTop()),
               int32_t(board->m_pLevelPanel->GetRight()), int32_t(board->m_pLevelPanel->GetBottom())};
  if (const CEngineSprite* frame = board->m_pLevelInfoFrame) {
    // The frame can widen the rectangle to the left, right and bottom, while the top stays the
    // panel's own. A panel from 100 to 200 with a frame from 90 to 230 gives 90 to 230.
    r.left = std::min(r.left, int32_t(frame->GetLeft()));
    r.right = std::max(r.right, int32_t(frame->GetRight()));
    r.bottom = std::max(r.bottom, int32_t(frame->GetBottom()));
  }
  return r;
}
int32_t CDuoTableView::GetActivityGameFlags() const {
  return GetGameData() != nullptr ? GetGameData()->GetGameFlags() : 0;
}
CEngineObject* CDuoTableView::GetTicketIcon() { return m_pBtnShowAct; }
// Every view is made with its store.
TicketStore& CDuoTableView::GetTicketStore() { return *duoLinks_.store; }
void CDuoTableView::SendTicketExchange(int32_t prizeIndex, const std::string& phone, const std::string& second,
                                       const std::string& third, int32_t tickets) {
  if (duoLinks_.requests != nullptr) duoLinks_.requests->SendTicketExchange(prizeIndex, phone, second, third, tickets);
}
void CDuoTableView::SetActivityStatusText(const std::string& text, bool shown) {
  if (duoLinks_.app != nullptr) duoLinks_.app->SetStatusText(text, shown);
}

void CDuoTableView::OnLevelUpdate(net::Bytes record) {
  // The level record as read: words 0 user id, 3 chair, 7 level, 8
  // experience; a short record reads as zeros.
  constexpr size_t LEVEL_INFO_BYTES = 68;
  // Seventeen words, zeroed first, so the reads below stay inside the array whatever came. From a
  // 28-byte record, words 0 to 6 are read as sent and the level and experience become 0; bytes
  // past 68 are ignored.
  std::array<uint8_t, LEVEL_INFO_BYTES> info{};
  std::copy_n(record.begin(), std::min(record.size(), info.size()), info.begin());
  const auto word = [&info](size_t index) { return int32_t(platform::ReadLe32(info.data() + 4 * index)); };
  const int32_t userId = word(0);
  const int32_t chair = word(3);
  shell::CGameApp* app = duoLinks_.app;
  if (app == nullptr) return;
  // The chair comes from the record and picks a seat record further down, so it is checked before
  // any use.
  if (chair < 0 || chair >= m_nChairCount) {
    WriteRunLog("table: level record of chair %d skipped: not a chair of the table", chair);
    return;
  }
  const bool lookerOn = app->IsLookerOn();
  // A player takes figures only for the user now in the chair.
  if (!lookerOn && userId != app->GetSeatUserId(chair)) return;
  // A reference into the application's own seat list: what is written here is what GetOwnLevel and
  // GetOwnExperience read later.
  shell::PlayerRecord& seat = app->Seat(chair);
  seat.level = word(7);
  seat.levelExperience = word(8);
  seat.levelKnown = 1;
  const int seatIndex = ChairToSeat(chair);
  // The figures above are already stored by now, so a chair without a seat or board loses only the
  // redraw.
  if (seatIndex < 0 || seatIndex >= SEATS) return;
  auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seatIndex)]);
  if (board == nullptr) return;
  // A looker-on's client keeps the figures and refreshes the detail tip, but leaves the level
  // title as it was.
  if (!lookerOn) board->UpdateLevelTitle(chair, seat.level, seat.levelExperience);
  board->ShowDetailTip();
  // A level panel just shown is kept clear by the activities' buttons (the big winners' one).
  if (activities_) activities_->LayoutActivityWidgets();
}

// --- the game's own operations

void CDuoTableView::ShowResultPanel() {
  if (m_pResultPanel == nullptr || GetGameData() == nullptr) return;
  // The panel is filled before it is shown, so that it does not come up with the result of an
  // earlier hand.
  m_pResultPanel->ShowResult(GetGameData()->GetHandResult());
  m_pResultPanel->Show();
  m_pResultPanel->Invalidate();
}
void CDuoTableView::RequestLevelInfo(int32_t first, int32_t second, int32_t third, uint32_t userId) {
  // A looker-on has no level, and a recording being played asks the server nothing.
  if (duoLinks_.app != nullptr && (duoLinks_.app->IsLookerOn() || duoLinks_.app->IsReplayMode())) return;
  if (duoLinks_.requests != nullptr) duoLinks_.requests->RequestLevelInfo(first, second, third, userId);
}
// This call and the four after it use the activities object without a null test, so they rely on
// the one the constructor made and must not run once it is gone.
void CDuoTableView::CreateSignInPanel() { GetActivities()->MakeSignInPanel(*this); }
void CDuoTableView::ToggleSignInPanel() { GetActivities()->ToggleSignIn(); }
void CDuoTableView::HideSignInPanel() { GetActivities()->CloseSignIn(); }
void CDuoTableView::ShowSignInIcon(bool show) { GetActivities()->SetSignInIconShown(show); }
void CDuoTableView::LayoutTicketIcon() { GetActivities()->PlaceTicketIcon(); }

bool CDuoTableView::IsRankingBoardShown() const {
  return m_pRankingFrame != nullptr && m_pRankingFrame->IsShown() != 0;
}

int32_t CDuoTableView::StartDataWord(size_t offset) const {
  const std::span<const uint8_t> start =
      GetGameDataStore() != nullptr ? GetGameDataStore()->GetStartData() : std::span<const uint8_t>{};
  // The whole word must lie inside the block: in 40 bytes, offset 36 is the last one read and 37
  // gives 0. A word that is absent cannot be told from one sent as 0, which for a switch means
  // off.
  return offset + 4 <= start.size() ? int32_t(platform::ReadLe32(start.data() + offset)) : 0;
}

// Null without an application or when the own chair is outside the seat list. The bound is the
// size of that list, not this table's chair count.
const shell::PlayerRecord* CDuoTableView::OwnSeatRecord() const {
  const int chair = OwnChair();
  if (duoLinks_.app == nullptr || chair < 0 || chair >= net::kSeatCount) return nullptr;
  return &duoLinks_.app->Seat(chair);
}

// Level 0 may mean that no seat record was found as well as a real 0; the record's levelKnown, set
// by OnLevelUpdate, tells whether figures came.
int32_t CDuoTableView::GetOwnLevel() const {
  const shell::PlayerRecord* seat = OwnSeatRecord();
  return seat != nullptr ? seat->level : 0;
}

int32_t CDuoTableView::GetOwnExperience() const {
  const shell::PlayerRecord* seat = OwnSeatRecord();
  return seat != nullptr ? seat->levelExperience : 0;
}

}  // namespace table
