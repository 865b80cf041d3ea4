/*
 * Draws the ticket prize panel and steers an exchange from the click on a prize to the answer.
 * OnCreate builds the background first and hangs cells, page buttons and text sprites on it; Show
 * later rereads prizes, exchanges and tickets from the owner. An affordable click hides the panel
 * and opens the contact form, whose texts return through SubmitExchange and go to the owner cut to
 * the request's sizes. The form and the two result panels are made on first use and kept, and
 * page_ remembers the page across hiding.
 */
#include "activities/CTicketDealingPanel.h"

#include <algorithm>
#include <string>

#include "activities/ActivityButtons.h"
#include "activities/CPrizeCell.h"
#include "activities/CTicketContactForm.h"
#include "activities/ExchangeResultPanels.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "panels/chat/ChatText.h"
#include "panels/dialogs/CSkinMessageBox.h"

namespace activities {

namespace {

constexpr uint32_t TEXT_KEY = 0xFF00FF;
constexpr uint32_t TEXT_GREY = 0x666666;
constexpr uint32_t COUNT_ORANGE = 0x6CFE;
constexpr const char* RULES_TEXT =
    "    在活动房间进行游戏的玩家，每局结束后都能获得若干兑换券，玩的越大，获得的越多。活动结束后，剩余的兑换券将以每张50"
    "两自动兑换成银子发放到保险箱。";
constexpr uint32_t MESSAGE_BOX_STYLE = 3;
// Places on the background, from its edges.
constexpr int32_t PAGE_BUTTONS_LEFT = 160, PAGE_BUTTONS_BOTTOM = 55;
constexpr int32_t TEXTS_LEFT = 332, RULES_TOP = 115, RECENT_TOP = 278, COUNT_LEFT = 98, COUNT_BOTTOM = 45;
constexpr int32_t CELLS_LEFT = 21, CELLS_TOP = 126, CELL_ROOM_X = 151, CELL_ROOM_Y = 133, CELL_ROW_GAP = 5;

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// Null both when nothing bears the name and when the object that bears it is of another type.
CTicketDealingPanel* FindTicketPanel(const CEngineActor& actor) {
  return dynamic_cast<CTicketDealingPanel*>(actor.FindObjectByName(TICKET_PANEL_NAME));
}

// The owner is held by reference and must outlive the panel. The prize list is copied, and its
// length fixes the number of cells: UpdateCells later changes their records but adds none.
CTicketDealingPanel::CTicketDealingPanel(ITicketPanelOwner& owner) : owner_(owner), prizes_(owner.GetPrizes()) {}

// Takes the left and top edges and turns them into the centre that SetPosition works with: a 232
// by 146 sprite gets 116 and 73 added. background_ is used unchecked, so it must exist before the
// call.
CEngineSprite* CTicketDealingPanel::MakeTextSprite(int32_t width, int32_t height, int32_t fontSize, uint32_t colour,
                                                   double left, double top) {
  CEngineSprite* sprite = CreateSprite(width, height, TEXT_KEY);
  if (sprite == nullptr) return nullptr;
  sprite->SetFont(fontSize, 400, "宋体");
  sprite->SetTextSpacing(0, 8);
  sprite->SetTextMargins(12, 12);
  sprite->SetTextColour(colour, 1.0);
  sprite->SetZ(background_->GetZAbove());
  sprite->SetPosition(left + width / 2, top + height / 2);
  background_->AddChild(sprite, CHILD_LINK_FOLLOW_ALL);
  return sprite;
}

void CTicketDealingPanel::OnCreate() {
  background_ = MakeActivityBody(*this, "Act_DealFrameBK");
  if (background_ == nullptr) return;
  // Named once the background stands, so a panel whose body could not be made does not get the
  // name FindTicketPanel looks for.
  SetName(TICKET_PANEL_NAME);
  const double left = background_->GetLeft(), top = background_->GetTop(), bottom = background_->GetBottom();
  for (size_t i = 0; i < prizes_.size(); ++i) {
    auto* cell = new CPrizeCell(int(i), prizes_[i]);
    AddObject(cell);
    cell->SetZ(GetZAbove());
    cell->Hide();
    background_->AddChild(cell, CHILD_LINK_FOLLOW_ALL);
    cells_.push_back(cell);
  }
  for (int page = 0; page < PAGES; ++page) pageButtons_[page] = CreatePageButton(page);
  SwitchPage(0);
  rules_ = MakeTextSprite(232, 146, 13, TEXT_GREY, left + TEXTS_LEFT, top + RULES_TOP);
  if (rules_ != nullptr) {
    rules_->DrawWrappedText(RULES_TEXT, 10);
    rules_->Invalidate();
  }
  recent_ = MakeTextSprite(240, 120, 12, TEXT_GREY, left + TEXTS_LEFT, top + RECENT_TOP);
  count_ = MakeTextSprite(48, 24, 15, COUNT_ORANGE, left + COUNT_LEFT, bottom - COUNT_BOTTOM);
  DrawTicketCount();
  if (CImageButton* close = MakeActivityButton(*this, *background_, PANEL_CLOSE_IMAGE,
                                               {GetId(), EVENT_TICKET_CLOSE, 0, 0}, GetZAbove(), false)) {
    close->SetPosition(background_->GetRight() - close->GetWidth() / 2, top + close->GetHeight() / 2);
    DialogKeys::AnswerWith(*background_, nullptr, close);
  }
  background_->SetZ(DEPTH);
  Invalidate();
  ShowRecentExchanges();
}

CImageButton* CTicketDealingPanel::CreatePageButton(int page) {
  const std::string image = "btnPage" + std::to_string(page);
  CImageButton* button = MakeActivityButton(*this, *background_, image.c_str(),
                                            {GetId(), EVENT_TICKET_CHOICE, uintptr_t(page), 0}, GetZAbove(), false);
  if (button == nullptr) return nullptr;
  const double w = button->GetWidth(), h = button->GetHeight();
  // The 2 added to the width is the space between buttons. With w = 40, page 0 is centred 180 and
  // page 1 222 from the background's left.
  button->SetPosition(background_->GetLeft() + PAGE_BUTTONS_LEFT + page * (w + 2) + w / 2,
                      background_->GetBottom() - PAGE_BUTTONS_BOTTOM - h / 2);
  return button;
}

void CTicketDealingPanel::Show() {
  CEngineBlock::Show();
  Invalidate();
  // Runs after the base Show so that, whatever that made visible, just the cells of the remembered
  // page remain.
  ShowPage(page_);
  UpdateCells();
  ShowRecentExchanges();
  DrawTicketCount();
  // An open form, maybe dragged off the panel's place, gives way to the panel.
  ShowOrHide(form_, false);
}

void CTicketDealingPanel::ShowCentered() {
  // Moved before showing, as Show places the cells from the background's edges at that moment.
  SetPosition(GetScreenWidth() / 2, GetScreenHeight() / 2);
  Show();
}

void CTicketDealingPanel::Refresh() {
  Hide();
  Invalidate();
  Show();
  Invalidate();
}

// Each cell is hidden first, and those of the page are then placed and shown again. Cell 6 belongs
// to page 1 (6 / 4) at place 2 (6 % 4), which is row 1, column 0.
void CTicketDealingPanel::ShowPage(int page) {
  for (size_t i = 0; i < cells_.size(); ++i) {
    CPrizeCell* cell = cells_[i];
    cell->Hide();
    cell->Invalidate();
    if (int(i) / CELLS_PER_PAGE != page) continue;
    const int place = int(i) % CELLS_PER_PAGE;
    PlaceCell(*cell, place / 2, place % 2);
  }
}

void CTicketDealingPanel::PlaceCell(CPrizeCell& cell, int row, int column) {
  if (background_ == nullptr) return;
  const int32_t w = cell.GetCellWidth(), h = cell.GetCellHeight();
  // The gap comes from the room a cell leaves, so the layout follows the cell's size. With w = 121
  // gapX is 2 * 30 / 3 = 20, and the columns start 41 and 182 from the background's left.
  const int32_t gapX = 2 * (CELL_ROOM_X - w) / 3;
  const int32_t gapY = 2 * (CELL_ROOM_Y - h) / 3;
  const auto left = int32_t(background_->GetLeft()) + CELLS_LEFT + gapX + column * (w + gapX);
  const auto top = int32_t(background_->GetTop()) + CELLS_TOP + row * (h + gapY + CELL_ROW_GAP);
  cell.SetPosition(left + w / 2, top + h / 2);
  cell.Show();
  cell.Invalidate();
}

// Cells and prizes are matched by position. If six cells meet a list of five, the sixth keeps its
// price and text and gets 0 in the field between them.
void CTicketDealingPanel::UpdateCells() {
  const std::vector<PrizeRecord> latest = owner_.GetPrizes();
  for (CPrizeCell* cell : cells_) {
    const auto index = size_t(cell->GetIndex());
    // A prize the latest list no longer holds cannot be chosen.
    cell->SetRecord(index < latest.size() ? latest[index] : PrizeRecord{cell->GetRecord().price, 0,
                                                                        cell->GetRecord().text});
  }
}

void CTicketDealingPanel::ShowRecentExchanges() {
  const std::vector<RecentExchange> recent = owner_.GetRecentExchanges();
  // With no exchanges to tell, the text drawn last stays.
  if (recent_ == nullptr || recent.empty()) return;
  std::string text;
  for (const RecentExchange& entry : recent) {
    if (entry.prizeText.empty()) continue;
    // Each entry opens with a line break, so the first one starts a line below the top.
    text += "\r\n" + TrimTrailingBlanks(entry.userName) + "成功兑换" + TrimTrailingBlanks(entry.prizeText);
  }
  recent_->Clear();
  recent_->DrawText(0, 6, text.c_str());
  recent_->Invalidate();
}

void CTicketDealingPanel::DrawTicketCount() {
  if (count_ == nullptr) return;
  count_->Clear();
  count_->DrawTextCentred(count_->GetCanvasWidth() / 2, count_->GetCanvasHeight() / 2,
                          std::to_string(owner_.GetTicketCount()).c_str());
  count_->Invalidate();
}

bool CTicketDealingPanel::CanAfford(int i) {
  if (i < 0 || size_t(i) >= cells_.size()) return false;
  const int32_t price = cells_[size_t(i)]->GetRecord().price;
  if (owner_.GetTicketCount() >= price) return true;
  // An open box is looked for here because ShowMessage makes a new one on each call; repeated
  // clicks thus leave the first one standing.
  if (FindObjectByName(MESSAGE_BOX_NAME) == nullptr) {
    const double z = rules_ != nullptr ? rules_->GetZAbove() + 1.0 : GetZAbove() + 1.0;
    ShowMessage(*this, z, "对不起，兑换券数量不足，您至少需要拥有" + std::to_string(price) + "张券。");
  }
  return false;
}

// CanAfford also checks the range of i, so it must come before cells_ is indexed below. The stored
// contact texts are read anew at each opening, though the form itself is reused.
void CTicketDealingPanel::OnDealClicked(int i) {
  if (!CanAfford(i)) return;
  if (form_ == nullptr) {
    form_ = new CTicketContactForm;
    AddObject(form_);
    form_->SetZ(GetZAbove());
  }
  Hide();
  Invalidate();
  form_->Open(owner_.GetStoredContacts(), cells_[size_t(i)]->GetIndex());
}

void CTicketDealingPanel::SubmitExchange(int32_t prizeIndex, const ContactFields& fields) {
  if (prizeIndex == -1 || fields.phone.empty()) return;
  // Each text as the request carries it, never a half character.
  owner_.SendTicketExchange(prizeIndex, {panels::CutToWholeCharacters(fields.phone, CONTACT_PHONE_BYTES),
                                         panels::CutToWholeCharacters(fields.second, CONTACT_SECOND_BYTES),
                                         panels::CutToWholeCharacters(fields.third, CONTACT_THIRD_BYTES)});
}

void CTicketDealingPanel::ShowInPlace(CEngineBlock& result) {
  result.SetPosition(GetX(), GetY());
  result.Show();
  result.Invalidate();
}

void CTicketDealingPanel::ShowSuccessPanel() {
  if (success_ == nullptr) {
    success_ = new CExchangeSuccessPanel;
    AddObject(success_);
    success_->SetZ(GetZAbove());
  }
  ShowInPlace(*success_);
}

void CTicketDealingPanel::ShowFailurePanel(const std::string& reason) {
  if (failure_ == nullptr) {
    failure_ = new CExchangeFailurePanel;
    AddObject(failure_);
    failure_->SetZ(GetZAbove());
  }
  // Set after AddObject: the panel's OnCreate writes a default reason, which would replace one
  // given earlier.
  failure_->SetReason(reason);
  ShowInPlace(*failure_);
}

void CTicketDealingPanel::ShowMessage(CEngineObject& object, double z, const std::string& text) {
  auto* box = new panels::CSkinMessageBox;
  AddObject(box);
  // A box that AddObject did not register has no other owner, so it is deleted here.
  if (!box->IsRegistered()) {
    delete box;
    return;
  }
  box->Build(text.c_str(), nullptr, nullptr, 0, MESSAGE_BOX_STYLE, nullptr, nullptr, nullptr);
  box->SetZ(z);
  box->SetDraggable(true);
  box->SetPosition(object.GetX(), object.GetY());
  box->SetName(MESSAGE_BOX_NAME);
  box->Show();
  box->Invalidate();
}

void CTicketDealingPanel::CloseMessageBox() {
  if (auto* box = dynamic_cast<panels::CSkinMessageBox*>(FindObjectByName(MESSAGE_BOX_NAME))) box->OnCancel();
}

void CTicketDealingPanel::SwitchPage(int page) {
  for (int p = 0; p < PAGES; ++p) {
    if (pageButtons_[p] != nullptr) pageButtons_[p]->Enable(p != page);
  }
  ShowPage(page);
  page_ = page;
}

int32_t CTicketDealingPanel::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_TICKET_CHOICE:
      // param1 is unsigned, so this one comparison keeps the page within pageButtons_. Other
      // values change no page but still close the message box.
      if (ev->param1 < uintptr_t(PAGES)) SwitchPage(int(ev->param1));
      CloseMessageBox();
      return 1;
    case EVENT_TICKET_CLOSE:
      Hide();
      Invalidate();
      CloseMessageBox();
      return 1;
    default:
      return CEngineBlock::HandleEvent(ev);
  }
}

}  // namespace activities
