/*
 * Builds and runs the bar under the chat: a row of system buttons, an edit box with quick phrases
 * and a send button, and, given a safe box, a menu for the carried silver. InputBar handles
 * events, the button row and the silver menu's state, while CMahjongInputBar creates, draws and
 * places the parts. Clicks on the buttons made here go to the panel, but the silver menu's events
 * come back to the bar, where HandleSilverEvent acts on them. Without a safe box silver_ stays
 * null and the silver calls do nothing.
 */
#include "panels/chat/InputBar.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/controls/CEditBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/CPopupMenu.h"
#include "engine/core/InputState.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/users/CSkinPopupMenu.h"
#include "panels/chat/InputBarSilver.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/safebox/SafeBoxApp.h"
#include "panels/side/SidePanelEvents.h"
#include "shell/app/AppPrompts.h"

namespace panels {

namespace {

constexpr int32_t BUTTON_ROW_START = 20;
constexpr int32_t BUTTON_ROW_TOP = 6;
constexpr int32_t BUTTON_GAP = 10;
constexpr int32_t BOX_WIDTH_MARGIN = 20;
constexpr int32_t BOX_LEFT = 25;
constexpr int32_t BOX_TOP = 31;
constexpr int32_t EDIT_WIDTH_MARGIN = 15;
constexpr int32_t EDIT_SHIFT = 3;
constexpr int32_t QUICK_CHAT_INSET = 5;
constexpr int32_t QUICK_CHAT_LIST_GAP = 8;
constexpr int32_t STRETCHED_COLUMN = 2;
constexpr double EDIT_Z = 0.2;
constexpr double BOX_Z = 0.1;
constexpr double QUICK_CHAT_BUTTON_Z = 0.3;
constexpr uint32_t BUTTON_CHILD_FLAGS = 4;

// Menu rows by index: the amounts from 0, then the quick-set row, then the safe box row.
// CreateDepositMenu has to append them in this order.
constexpr int32_t AMOUNT_ROWS = static_cast<int32_t>(QUICK_SET_ROWS);
constexpr int32_t QUICK_SET_ROW = AMOUNT_ROWS, SAFE_BOX_ROW = AMOUNT_ROWS + 1;

ImagePlacement Image(const CEngineActor& actor, const char* name) {
  ImagePlacement placement;
  const_cast<CEngineActor&>(actor).GetImage(&placement, name, 0);
  return placement;
}

// The image over width x height: both ends at their own width and a narrow
// middle column stretched between when wider, the whole image squeezed otherwise.
void DrawThreeSlices(CEngineSprite& canvas, const ImagePlacement& image, int32_t width, int32_t height) {
  if (width <= image.width) {
    canvas.DrawImage(&image, 0, 0, width, height, 0.0, 1.0);
    return;
  }
  // With an image 101 wide on a width of 300, half is 50: the left end fills 0 to 50, the column
  // from source 50 is stretched over 200, and the right end, from source 51, starts at 250. An odd
  // image width therefore leaves no gap.
  const int32_t half = image.width / 2;
  ImagePlacement part = image;
  part.width = half;
  canvas.DrawImage(&part, 0, 0, half, height, 0.0, 1.0);
  part.sourceX = image.sourceX + half;
  part.width = STRETCHED_COLUMN;
  canvas.DrawImage(&part, half, 0, width - 2 * half, height, 0.0, 1.0);
  part.sourceX = image.sourceX + image.width - half;
  part.width = half;
  canvas.DrawImage(&part, width - half, 0, half, height, 0.0, 1.0);
}

std::string AmountCaption(int32_t amount) {
  char caption[32];
  std::snprintf(caption, sizeof caption, "%d 两", amount);
  return caption;
}

}  // namespace

InputBar::InputBar(uint32_t panelId, SafeBoxApp* safeBox) : panelId_(panelId), safeBox_(safeBox) {
  // A silver_ that is set implies a safeBox_ that is set, so the methods below test silver_ alone
  // before they use safeBox_.
  if (safeBox_ != nullptr) silver_ = std::make_unique<InputBarSilver>(*this, *safeBox_);
}

// Defined here, where InputBarSilver is a complete type, which the unique_ptr needs to delete it.
InputBar::~InputBar() = default;

int32_t InputBar::HandleEvent(EngineEvent* ev) {
  // Silver events are taken first and go no further. The answer is 1 either way, whatever the base
  // class returned.
  if (ev != nullptr && HandleSilverEvent(*ev)) return 1;
  CEngineBlock::HandleEvent(ev);
  return 1;
}

int32_t InputBar::AddSystemButton(CEngineObject* button) {
  // A null slot is a free one, and no slots are added here. With none free, or a null button, the
  // answer is 0 and nothing changes.
  auto place = std::find(systemButtons_.begin(), systemButtons_.end(), nullptr);
  if (place == systemButtons_.end() || button == nullptr) return 0;
  *place = button;
  // Only the button row follows from the buttons: the rest of the bar stays.
  PlaceSystemButtons();
  return 1;
}

void InputBar::SetInputText(const std::string& text) {
  if (edit_ == nullptr) return;
  // Nothing is cleared first, so text already in the edit stays; a caller that wants to replace it
  // calls ClearInput before.
  edit_->AppendPlainText(text.c_str());
  edit_->TakeFocus();
}

void InputBar::ClearInput() {
  if (edit_ != nullptr) edit_->ClearText();
}

void InputBar::SubmitInput() {
  if (edit_ != nullptr) edit_->OnEnter();
}

int32_t InputBar::GetInputRunCount() const { return edit_ != nullptr ? edit_->GetRunCount() : 0; }

// body_ must exist, since the button becomes its child. The click is addressed to the panel, not
// to this bar.
CImageButton* InputBar::MakeButton(const char* image, uint32_t eventId) {
  auto* button = new CImageButton;
  AddObject(button);
  const ImagePlacement placement = Image(*this, image);
  const EngineEvent click{panelId_, eventId, 0, 0};
  button->Create(&placement, &click, BUTTON_CHILD_FLAGS, 0);
  button->SetSound(BUTTON_SOUND_ENTER, "SndTouchButton");
  button->SetSound(BUTTON_SOUND_PRESS, "SndHitButton");
  button->Show();
  body_->AddChild(button, INPUT_BAR_CHILD_LINK);
  return button;
}

void InputBar::PlaceSystemButtons() {
  // The offset starts at 20; after a button 24 wide the next one stands at 20 + 24 + 10 = 54.
  // Empty slots are skipped and take up no room.
  double offset = BUTTON_ROW_START;
  for (CEngineObject* button : systemButtons_) {
    if (button == nullptr) continue;
    button->SetPosition(GetLeft() + offset, GetTop() + button->GetHeight() / 2 + BUTTON_ROW_TOP);
    button->Invalidate();
    offset = static_cast<int32_t>(button->GetWidth() + offset + BUTTON_GAP);
  }
}

// --- the silver half

bool InputBar::HandleSilverEvent(const EngineEvent& ev) {
  switch (ev.eventId) {
    case CMD_KEYPAD_ANSWER:
      // Only an answer of the bar's own keypad to a top-up it waits for takes.
      if (silver_ != nullptr) silver_->OnKeyPadAnswer();
      return true;
    case CMD_OPEN_SAFEBOX:
      OpenSafeBox();
      ToggleDepositMenu(0);
      return true;
    case CMD_OPEN_QUICKSET:
      OpenSetDepositDlg();
      ToggleDepositMenu(0);
      return true;
    case CMD_QUICKSET_ROW:
      // The row is used as an index, so it is checked against the number of amounts. The menu
      // closes even when the row is refused.
      if (silver_ != nullptr && ev.param1 < QUICK_SET_ROWS) {
        silver_->SetLastChosenRow(ev.param1);
        SetCarriedSilver(silver_->GetAmounts()[ev.param1]);
      }
      ToggleDepositMenu(0);
      return true;
    case shell::EVENT_INPUT_BAR_MOVE_SILVER:
      SetCarriedSilver(static_cast<int32_t>(ev.param1));
      return true;
    case CMD_DEPOSIT_MENU_CLOSED:
      OnDepositMenuClosed(ev);
      return true;
    default:
      return false;
  }
}

// The menu hid itself; a press on the silver button releases it by its own click.
void InputBar::OnDepositMenuClosed(const EngineEvent& ev) {
  auto* button = dynamic_cast<CImageButton*>(FindObjectByName(SILVER_BUTTON_NAME));
  if (button == nullptr) return;
  const auto* input = reinterpret_cast<const InputState*>(ev.param2);
  // The latch stays set here so that ToggleDepositMenu, run by the click, takes it as a request to
  // close. Released now, the same click would open the menu again.
  if (input != nullptr && button->HitTest(input->x, input->y)) return;
  button->SetLatched(false);
}

void InputBar::KeepDepositMenu(CSkinPopupMenu* menu) {
  if (depositMenu_ != nullptr) DestroyObject(depositMenu_, true);
  depositMenu_ = menu;
}

void InputBar::ToggleDepositMenu(int32_t show) {
  if (depositMenu_ == nullptr) return;
  auto* button = dynamic_cast<CImageButton*>(FindObjectByName(SILVER_BUTTON_NAME));
  // A request to show while the button is latched is a second click on it, so it turns into a
  // hide.
  if (show != 0 && button != nullptr && button->IsLatched()) {
    button->SetLatched(false);
    SetFocus(0);
    show = 0;
  }
  if (show == 0) {
    depositMenu_->Hide();
    depositMenu_->Invalidate();
    return;
  }
  if (button != nullptr) button->SetLatched(true);
  SetFocus(depositMenu_->GetId());
  // Its right edge inside the panel's, its bottom on the input bar's top.
  EngineRect panel{};
  if (auto* area = dynamic_cast<CEngineArea*>(FindObjectByName(SUBSYSTEM_NAME))) area->GetAreaRect(&panel);
  const double w = depositMenu_->GetWidth(), h = depositMenu_->GetHeight();
  // Positions are centres, hence the halves. The bar's height is taken from its image, not from
  // its current size.
  depositMenu_->SetPosition(panel.right - w / 2 - DEPOSIT_MENU_RIGHT_GAP,
                            panel.bottom - Image(*this, INPUT_BAR_IMAGE).height - h / 2);
  depositMenu_->Show();
  depositMenu_->Invalidate();
}

void InputBar::OpenSafeBox() {
  if (silver_ != nullptr) silver_->OpenSafeBox();
}

void InputBar::OpenSetDepositDlg() {
  if (silver_ != nullptr) silver_->OpenSetDepositDlg();
}

void InputBar::ShowKeyPad(int32_t show, int32_t factor, int32_t receiver) {
  if (silver_ != nullptr) silver_->ShowKeyPad(show != 0, factor, receiver);
}

void InputBar::TakeToAmount(int32_t amount, int32_t answer) {
  if (silver_ != nullptr) silver_->TakeToAmount(amount, answer);
}

int32_t InputBar::GetKeyPadAnswer() { return silver_ != nullptr ? silver_->TakeKeyPadAnswer() : 0; }

void InputBar::LoadQuickSetAmounts() {
  // The namespace is spelled out because the member of the same name hides the free function.
  if (silver_ != nullptr) silver_->SetAmounts(panels::LoadQuickSetAmounts(safeBox_->GetUserDataPath()));
}

void InputBar::UpdateDepositMenu() {
  if (depositMenu_ == nullptr || silver_ == nullptr) return;
  for (int32_t row = 0; row < AMOUNT_ROWS; ++row) {
    if (CSkinPopupMenuItem* item = depositMenu_->GetItem(row))
      item->SetCaption(AmountCaption(silver_->GetAmounts()[static_cast<size_t>(row)]).c_str());
  }
  depositMenu_->CentreCaptions();
  // Outside safe box rooms the amount rows are switched off; the quick-set and safe box rows below
  // them stay as they are.
  if (safeBox_->IsSafeBoxRoom()) return;
  for (int32_t row = 0; row < AMOUNT_ROWS; ++row) {
    CSkinPopupMenuItem* item = depositMenu_->GetItem(row);
    if (item == nullptr) continue;
    item->SetBold(true);
    item->DrawState(CAPTION_LOOK_NORMAL);
    item->Enable(false);
  }
}

void InputBar::SetCarriedSilver(int32_t target) {
  if (silver_ != nullptr) silver_->SetCarriedSilver(target);
}

// --- the family's bar

void CMahjongInputBar::OnCreate() {
  SetName(INPUT_BAR_NAME);
  // The bar and the box are drawn by the layout below, at the bar's size.
  const ImagePlacement bar = Image(*this, INPUT_BAR_IMAGE), box = Image(*this, INPUT_BOX_IMAGE);
  // A canvas gets at least one pixel a side, even when the image reports no size. body_ comes
  // first because the parts made after it are attached to it.
  body_ = CreateSprite(std::max(bar.width, 1), std::max(bar.height, 1), SPRITE_DEFAULT_COLOUR_KEY);
  body_->Show();
  SetBody(body_, CHILD_LINK_FOLLOW_ALL);
  inputBox_ = CreateSprite(std::max(box.width, 1), std::max(box.height, 1), SPRITE_DEFAULT_COLOUR_KEY);
  inputBox_->Show();
  // The parts are layered above the bar by small steps: the box by 0.1, the edit by 0.2, the quick
  // chat button by 0.3. The button overlaps the box and has to stay in front of it.
  inputBox_->SetZ(GetZ() + BOX_Z);
  body_->AddChild(inputBox_, INPUT_BAR_CHILD_LINK);
  edit_ = new CEditBox;
  AddObject(edit_);
  edit_->Create(CHAT_EDIT_WIDTH, CHAT_EDIT_HEIGHT, CHAT_EDIT_FLAGS);
  edit_->SetBackgroundColour(SPRITE_DEFAULT_COLOUR_KEY);
  edit_->SetTextColour(CHAT_EDIT_TEXT_COLOUR);
  edit_->SetZ(GetZ() + EDIT_Z);
  edit_->Show();
  edit_->SetSubmitEvent(PanelId(), CMD_INPUT_SUBMIT, false);
  body_->AddChild(edit_, INPUT_BAR_CHILD_LINK);
  quickChatButton_ = MakeButton(QUICK_CHAT_IMAGE, CMD_QUICK_CHAT);
  quickChatButton_->SetClickOnPress();
  quickChatButton_->SetZ(GetZ() + QUICK_CHAT_BUTTON_Z);
  sendButton_ = MakeButton(SEND_CHAT_IMAGE, CMD_INPUT_SEND);
  Layout();
}

void CMahjongInputBar::Layout() {
  // body_ is null until OnCreate, which calls Layout only after making the parts; the code below
  // uses them without further tests.
  if (body_ == nullptr) return;
  if (InputBarSilver* silver = GetSilver()) silver->RecentreDialogs();
  PlaceSystemButtons();
  const auto width = static_cast<int32_t>(GetWidth()), height = static_cast<int32_t>(GetHeight());
  DrawBarBackground(width, height);
  // The box is placed first because the edit and the quick chat button take their places from it.
  // On a bar 400 wide with a send button of 60 and a quick chat button of 30, the box is 400 - 60
  // - 20 = 320 wide and the edit 320 - 30 - 15 = 275.
  const int32_t boxWidth = PlaceInputBox();
  const int32_t quick = Image(*this, QUICK_CHAT_IMAGE).width, send = Image(*this, SEND_CHAT_IMAGE).width;
  // A panel too narrow for the buttons leaves the edit without width, never below it.
  edit_->Resize(std::max(boxWidth - quick - EDIT_WIDTH_MARGIN, 0), edit_->GetHeight());
  edit_->ResizeView(std::max(boxWidth - quick - EDIT_WIDTH_MARGIN, 1), static_cast<int32_t>(edit_->GetHeight()));
  edit_->SetPosition(inputBox_->GetX() - quick / 2 + EDIT_SHIFT, inputBox_->GetY());
  quickChatButton_->SetPosition(inputBox_->GetRight() - quick / 2 - QUICK_CHAT_INSET, edit_->GetY());
  sendButton_->SetPosition(GetRight() - send / 2, edit_->GetY());
  Invalidate();
}

void CMahjongInputBar::DrawBarBackground(int32_t width, int32_t height) {
  body_->ResizeCanvasCleared(std::max(width, 1), std::max(height, 1));
  DrawThreeSlices(*body_, Image(*this, INPUT_BAR_IMAGE), width, height);
  body_->Invalidate();
}

int32_t CMahjongInputBar::PlaceInputBox() {
  const ImagePlacement box = Image(*this, INPUT_BOX_IMAGE);
  const int32_t send = Image(*this, SEND_CHAT_IMAGE).width;
  const int32_t width = std::max(static_cast<int32_t>(GetWidth()) - send - BOX_WIDTH_MARGIN, 0);
  const int32_t height = box.height;
  inputBox_->ResizeCanvasCleared(std::max(width, 1), std::max(height, 1));
  inputBox_->Resize(width, height);
  if (width > box.width) {
    DrawThreeSlices(*inputBox_, box, width, height);
  } else {
    // Narrower than the image: its left part and the matching right part.
    const int32_t left = (width + 1) / 2;
    // Cutting out the middle keeps both ends unsqueezed. For a width of 101 and an image of 200,
    // left is 51: columns 0 to 50 are drawn first, then columns 150 to 199 from x 51. Rounding
    // left up makes the two parts add up to an odd width.
    ImagePlacement part = box;
    part.width = left;
    inputBox_->DrawImage(&part, 0, 0, left, height, 0.0, 1.0);
    part.sourceX = box.sourceX + box.width - (width - left);
    part.width = width - left;
    inputBox_->DrawImage(&part, left, 0, width - left, height, 0.0, 1.0);
  }
  // With the position as centre, the box's left edge lies 25 from the bar's. For a height of 24
  // the centre is 18 + 31 = 49 below the bar's top.
  inputBox_->SetPosition(GetLeft() + width / 2 + BOX_LEFT, GetTop() + 3 * height / 4 + BOX_TOP);
  inputBox_->Invalidate();
  return width;
}

void CMahjongInputBar::AddQuickChatPhrases(std::span<const char* const> texts) {
  phrases_.insert(phrases_.end(), texts.begin(), texts.end());
  // Until its first opening the list is only its phrases: rendering their
  // captions cost the start more than any other hidden part.
  if (quickChatList_ == nullptr) return;
  // Only the new phrases get rows: with three there and two added, the size is 5 and the loop runs
  // over indices 3 and 4.
  for (size_t i = phrases_.size() - texts.size(); i < phrases_.size(); ++i) AppendQuickChatRow(phrases_[i]);
  quickChatList_->Relayout();
}

void CMahjongInputBar::BuildQuickChatList() {
  quickChatList_ = new CPopupMenu;
  AddObject(quickChatList_);
  quickChatList_->Create(QUICK_CHAT_ROW_WIDTH, QUICK_CHAT_ROW_HEIGHT, QUICK_CHAT_TEXT_SIZE, QUICK_CHAT_BACKGROUND);
  quickChatList_->RaiseToDialogLayer();
  quickChatList_->SetFocusable(true);
  quickChatList_->SetZ(QUICK_CHAT_Z);
  // Takes in the phrases gathered so far; later ones are appended by AddQuickChatPhrases.
  for (const std::string& phrase : phrases_) AppendQuickChatRow(phrase);
  quickChatList_->Relayout();
}

void CMahjongInputBar::AppendQuickChatRow(const std::string& phrase) {
  // The event carries the address of the phrase's text in param1 and the list's id in param2, so
  // the panel learns both what was picked and from which list.
  const EngineEvent click{PanelId(), CMD_QUICK_PHRASE, reinterpret_cast<uintptr_t>(phrase.c_str()),
                          quickChatList_->GetId()};
  quickChatList_->AppendItem(phrase.c_str(), &click, QUICK_CHAT_TEXT_COLOUR);
}

void CMahjongInputBar::ToggleQuickChatList() {
  if (phrases_.empty()) return;
  if (quickChatList_ == nullptr) BuildQuickChatList();
  if (quickChatList_->IsShown()) {
    quickChatList_->Hide();
    quickChatList_->Invalidate();
    return;
  }
  SetFocus(quickChatList_->GetId());
  // Lines up the list's right edge with the button's and puts its bottom 8 above the button's top.
  // The size is read at each opening, since added phrases change it.
  quickChatList_->SetPosition(quickChatButton_->GetRight() - quickChatList_->GetWidth() / 2,
                              quickChatButton_->GetTop() - quickChatList_->GetHeight() / 2 - QUICK_CHAT_LIST_GAP);
  quickChatList_->Show();
  quickChatList_->Invalidate();
}

void CMahjongInputBar::CreateDepositMenu(int32_t itemWidth, int32_t itemHeight) {
  if (GetSilver() == nullptr) return;
  auto* menu = new CSkinPopupMenu;
  AddObject(menu);
  menu->Create(itemWidth + 2, itemHeight, DEPOSIT_MENU_TEXT_SIZE, DEPOSIT_MENU_BACKGROUND);
  menu->SetFocusable(true);
  menu->RaiseToDialogLayer();
  menu->SetZ(GetZ() + DEPOSIT_MENU_Z_ABOVE);
  const auto addRow = [&](const std::string& caption, uint32_t eventId, uintptr_t param1, bool separator) {
    // The rows report to the bar itself, not to the panel. For an amount row param1 is the row
    // number, which HandleSilverEvent uses as the index into the amounts.
    const EngineEvent click{GetId(), eventId, param1, 0};
    menu->AppendItem(caption.c_str(), &click, 0, false);
    if (separator) menu->MarkLastSeparator();
  };
  for (size_t row = 0; row < QUICK_SET_ROWS; ++row) {
    addRow(AmountCaption(GetSilver()->GetAmounts()[row]), CMD_QUICKSET_ROW, row, true);
  }
  addRow("快速设银", CMD_OPEN_QUICKSET, 0, true);
  addRow("保 险 箱", CMD_OPEN_SAFEBOX, 0, false);
  menu->Relayout();
  menu->SetBorderColour(DEPOSIT_MENU_BORDER);
  menu->SetItemColours(DEPOSIT_MENU_BACKGROUND, DEPOSIT_MENU_HIGHLIGHT, DEPOSIT_MENU_HIGHLIGHT);
  menu->CentreCaptions();
  menu->SetSeparatorColours(DEPOSIT_MENU_SEPARATOR_DARK, DEPOSIT_MENU_SEPARATOR_LIGHT);
  menu->SetItemMargin(DEPOSIT_MENU_ROW_MARGIN);
  // Tells the bar when the menu loses the focus, so that OnDepositMenuClosed can release the
  // silver button.
  const EngineEvent closed{GetId(), CMD_DEPOSIT_MENU_CLOSED, 0, 0};
  menu->BindEvent(EVENT_FOCUS_LOST, &closed);
  for (const auto& [row, icon] : {std::pair{QUICK_SET_ROW, QUICK_SET_ICON}, std::pair{SAFE_BOX_ROW, SAFE_BOX_ICON}}) {
    if (CSkinPopupMenuItem* item = menu->GetItem(row)) {
      // The row is drawn again after its icon is set, so that the icon shows.
      item->SetIcon(Image(*this, icon));
      item->DrawState(CAPTION_LOOK_NORMAL);
    }
  }
  // The menu starts hidden and waits for ToggleDepositMenu. Handing it over last means an earlier
  // menu is replaced only once this one is complete.
  menu->Hide();
  KeepDepositMenu(menu);
}

}  // namespace panels
