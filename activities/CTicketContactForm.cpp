/*
 * Collects the three contact texts an exchange needs and hands them to the prize panel. OnCreate
 * builds the inputs and buttons once; Open then fills them from the stored contacts and remembers
 * which prize was chosen. The two buttons come back through HandleEvent. Commit submits the texts
 * with the remembered prize and hides the form, or shows a message and leaves it open, while Close
 * drops the entry and brings the panel back.
 */
#include "activities/CTicketContactForm.h"

#include <memory>
#include <string>

#include "activities/ActivityButtons.h"
#include "engine/controls/CFramedEditBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineImage.h"
#include "panels/safebox/CInputBox.h"

namespace activities {

namespace {

constexpr double PART_Z = 0.01;
constexpr int32_t INPUTS_LEFT = 182, PHONE_TOP = 126, SECOND_TOP = 154, THIRD_TOP = 182, COMMIT_ROW = 270;
constexpr int32_t THIRD_EXTRA_WIDTH = 110;

// Takes over the buffer an input's GetText hands out and frees it with delete[] after copying. A
// null buffer becomes an empty string, so callers need no check of their own.
std::string Taken(char* text) {
  std::unique_ptr<char[]> owned(text);
  return owned != nullptr ? std::string(owned.get()) : std::string();
}

}  // namespace

panels::CInputBox* CTicketContactForm::MakeInput(CEngineImage& background, int32_t maxBytes, double left,
                                                 double top) {
  auto* input = new panels::CInputBox;
  AddObject(input);
  input->SetMaxLength(maxBytes);
  input->SetBoxWidth(INPUT_WIDTH);
  input->SetZ(background.GetZ() + PART_Z);
  // Positions are centres, so half the input's size is added to the wanted corner: a left of 200
  // and a width of 160 give x 280.
  input->SetPosition(left + input->GetWidth() / 2, top + input->GetHeight() / 2);
  background.AddChild(input, CHILD_LINK_FOLLOW_ALL);
  return input;
}

void CTicketContactForm::OnCreate() {
  CEngineImage* background = MakeActivityBody(*this, "bit_FormContactBK");
  // With no background the inputs stay null, which is why Open and ReadFields test each one.
  if (background == nullptr) return;
  const double left = background->GetLeft() + INPUTS_LEFT, top = background->GetTop();
  // Each input takes what the exchange request carries of it.
  phone_ = MakeInput(*background, PHONE_DIGITS, left, top + PHONE_TOP);
  second_ = MakeInput(*background, int32_t(CONTACT_SECOND_BYTES), left, top + SECOND_TOP);
  third_ = new CFramedEditBox;
  AddObject(third_);
  // The third box takes its size from the second, which must therefore exist already; a second box
  // 100 wide makes this one 210.
  third_->Create(int32_t(second_->GetWidth()) + THIRD_EXTRA_WIDTH, int32_t(second_->GetHeight()), true);
  third_->SetMaxLength(int32_t(CONTACT_THIRD_BYTES));
  third_->SetBackgroundImage("InputBoxBkg");
  third_->SetZ(GetZAbove() + PART_Z);
  third_->SetPosition(left + third_->GetWidth() / 2, top + THIRD_TOP + third_->GetHeight() / 2);
  background->AddChild(third_, CHILD_LINK_FOLLOW_ALL);
  CImageButton* commit = MakeActivityButton(*this, *background, "Act_btnCommit", {GetId(), EVENT_TICKET_CHOICE, 0, 0},
                                            GetZAbove(), false);
  if (commit != nullptr) commit->SetPosition(background->GetX(), top + COMMIT_ROW);
  CImageButton* close = MakeActivityButton(*this, *background, PANEL_CLOSE_IMAGE, {GetId(), EVENT_TICKET_CLOSE, 0, 0},
                                           background->GetZAbove(), false);
  if (close != nullptr) close->SetPosition(background->GetRight() - close->GetWidth() / 2, top + close->GetHeight() / 2);
  DialogKeys::AnswerWith(*background, commit, close);
  // The parts took their depths from the background's earlier one, so the final depth is set after
  // they have been linked to follow it.
  background->SetZ(CTicketDealingPanel::DEPTH);
  Invalidate();
}

void CTicketContactForm::Open(const ContactFields& stored, int32_t prizeIndex) {
  prizeIndex_ = prizeIndex;
  // The first two inputs share a type and so a loop; the third is a different control and is
  // filled separately. Each is cleared first, since AppendText would otherwise add the stored text
  // to what the last opening left.
  for (auto [input, text] : {std::pair{phone_, &stored.phone}, std::pair{second_, &stored.second}}) {
    if (input == nullptr) continue;
    input->ClearText();
    input->AppendText(text->c_str());
  }
  if (third_ != nullptr) {
    third_->ClearText();
    third_->AppendText(stored.third.c_str());
  }
  SetPosition(GetScreenWidth() / 2, GetScreenHeight() / 2);
  Show();
  Invalidate();
}

ContactFields CTicketContactForm::ReadFields() const {
  ContactFields fields;
  if (phone_ != nullptr) fields.phone = Taken(phone_->GetText());
  if (second_ != nullptr) fields.second = Taken(second_->GetText());
  if (third_ != nullptr) fields.third = Taken(third_->GetText());
  return fields;
}

void CTicketContactForm::Commit() {
  const ContactFields fields = ReadFields();
  CTicketDealingPanel* panel = FindTicketPanel(*this);
  if (panel == nullptr) return;
  // PHONE_DIGITS is also the phone input's length limit, so the form submits only when that input
  // is full. The other two texts may be empty.
  if (fields.phone.size() >= size_t(PHONE_DIGITS)) {
    panel->SubmitExchange(prizeIndex_, fields);
    Hide();
    Invalidate();
    return;
  }
  // A message left from an earlier failed commit is closed first, so repeated clicks do not pile
  // up boxes. The form stays open with its texts, and the new message is placed one depth step
  // above it.
  panel->CloseMessageBox();
  panel->ShowMessage(*this, GetZAbove() + 1.0, fields.phone.empty() ? "手机号码不能为空" : "请填写11位手机号码");
}

// Nothing typed is stored here: the next Open overwrites the inputs. The message box is closed
// along with the form, so it does not stay over the panel that is shown again.
void CTicketContactForm::Close() {
  Hide();
  Invalidate();
  if (CTicketDealingPanel* panel = FindTicketPanel(*this)) {
    panel->CloseMessageBox();
    panel->Show();
    panel->Invalidate();
  }
}

int32_t CTicketContactForm::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_TICKET_CHOICE:
      Commit();
      return 1;
    case EVENT_TICKET_CLOSE:
      Close();
      return 1;
    default:
      return CEngineBlock::HandleEvent(ev);
  }
}

}  // namespace activities
