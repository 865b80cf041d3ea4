/*
 * Forwards the safe box's calls to the application object, the request client or the input bar,
 * and keeps no state besides its two references. The request client and the input bar are looked
 * up anew on every call, so either may be absent or replaced between calls. An absent one turns
 * the call into a no-op or a result of 0, so callers need no check of their own.
 */
#include "panels/safebox/AppSafeBoxLink.h"

#include "net/GameAppServices.h"
#include "net/GameRequestClient.h"
#include "platform/PathName.h"
#include "shell/app/AppPrompts.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrame.h"
#include "shell/app/ProgramPaths.h"
#include "panels/chat/InputBar.h"

namespace panels {

namespace {

InputBar* FindInputBar() {
  shell::CGameFrame* frame = shell::CGameFrame::Current();
  // Null without a current frame, without an object of that name, or when the object found is not
  // an InputBar.
  return frame != nullptr ? dynamic_cast<InputBar*>(frame->FindObjectByName(INPUT_BAR_NAME)) : nullptr;
}

}  // namespace

void AppSafeBoxLink::ShowMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel,
                                    uint32_t style) {
  // Without a prompt target the message is dropped, and neither the ok nor the cancel event will
  // follow.
  if (shell::PromptTarget* target = app_.GetPromptTarget())
    target->ShowMessageBox(text, ok, cancel, SAFE_BOX_MESSAGE_SECONDS, style, SAFE_BOX_MESSAGE_FACE);
}

void AppSafeBoxLink::SetStatusText(const std::string& text, bool shown) { app_.SetStatusText(text, shown); }
std::string AppSafeBoxLink::GetWindowTitle() const { return app_.GetWindowTitle(); }
std::string AppSafeBoxLink::GetIniPath() const { return platform::ToDiskPath(shell::GetIniPath()); }

std::string AppSafeBoxLink::GetUserDataPath() const {
  // Built from the current user id on each call, so the path follows a change of user.
  return platform::ToDiskPath(shell::GetUserDataPath(app_.GetMyUserId()));
}

int32_t AppSafeBoxLink::GetCarriedSilver() const {
  const int chair = app_.GetMyChair();
  // The chair must be within range before it is used as a seat index, so the order of these tests
  // matters. Someone without a taken seat carries 0, which callers cannot tell from a seated
  // player who has no silver.
  if (chair < 0 || chair >= shell::SEAT_COUNT || !app_.IsSeatTaken(chair)) return 0;
  return app_.Seat(chair).silver;
}

bool AppSafeBoxLink::IsSafeBoxRoom() const { return app_.IsSafeBoxRoom(); }
std::string AppSafeBoxLink::GetPayUrl() const { return shell::GetPayUrl(); }
void AppSafeBoxLink::OpenUrlInHall(const std::string& url, int flag) { app_.OpenUrlInHall(url, flag); }

// Without a request client nothing is sent and the operation fails.
int AppSafeBoxLink::RequestSafeBoxQuery(std::string& text, uint32_t record[8]) {
  net::CGameRequestClient* client = services_.GetRequestClient();
  return client != nullptr ? client->RequestSafeBoxQuery(text, record) : 0;
}

int AppSafeBoxLink::RequestSafeBoxSave(std::string& text, int32_t* amount, uint32_t* replyCode) {
  net::CGameRequestClient* client = services_.GetRequestClient();
  return client != nullptr ? client->RequestSafeBoxSave(text, amount, replyCode) : 0;
}

int AppSafeBoxLink::RequestSafeBoxPasswordQuery(std::string& text, uint32_t record[6], uint32_t* replyCode) {
  net::CGameRequestClient* client = services_.GetRequestClient();
  return client != nullptr ? client->RequestSafeBoxPasswordQuery(text, record, replyCode) : 0;
}

int AppSafeBoxLink::RequestSafeBoxTake(std::string& text, int32_t amount, int32_t passwordAnswer) {
  net::CGameRequestClient* client = services_.GetRequestClient();
  return client != nullptr ? client->RequestSafeBoxTake(text, amount, passwordAnswer) : 0;
}

void AppSafeBoxLink::ShowKeyPad(int32_t factor, int32_t receiver) {
  // Without an input bar no keypad appears and the receiver is not told.
  if (InputBar* bar = FindInputBar()) bar->ShowKeyPad(1, factor, receiver);
}

int32_t AppSafeBoxLink::TakeKeyPadAnswer() {
  InputBar* bar = FindInputBar();
  // A 0 can mean that there is no input bar, so it does not prove that the keypad was answered.
  return bar != nullptr ? bar->GetKeyPadAnswer() : 0;
}

}  // namespace panels
