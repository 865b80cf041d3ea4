#pragma once
// What the safe box and its dialogs use of the application: its message
// boxes and wait texts, the program ini, the safe-box requests of its request
// client and the input bar's password keypad. The program's answers come from
// the running application; tests stand one in.

#include <cstdint>
#include <string>

#include "engine/core/EngineEvent.h"

namespace panels {

// A plain message: one OK button, the countdown answers OK.
constexpr uint32_t SAFE_BOX_MESSAGE_STYLE = 0x30;
// A question: OK and Cancel, the countdown answers Cancel.
constexpr uint32_t SAFE_BOX_QUESTION_STYLE = 0x35;
constexpr int32_t SAFE_BOX_MESSAGE_SECONDS = 10;
constexpr const char* SAFE_BOX_MESSAGE_FACE = "jqf打牌";

class SafeBoxApp {
 public:
  virtual ~SafeBoxApp() = default;
  // With the countdown and face above; events null for none.
  virtual void ShowMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel,
                              uint32_t style) = 0;
  // The wait text while a request is out (shown), and its end.
  virtual void SetStatusText(const std::string& text, bool shown) = 0;
  // The main window's title: the game's name in the dialogs.
  virtual std::string GetWindowTitle() const = 0;
  virtual std::string GetIniPath() const = 0;
  // The player's own file in the hall folder (the quick-set amounts).
  virtual std::string GetUserDataPath() const = 0;
  // The own player's silver at the table, read afresh.
  virtual int32_t GetCarriedSilver() const = 0;
  // Whether silver may move between the safe box and this room's table.
  virtual bool IsSafeBoxRoom() const = 0;
  // [ADVERT] Pay of the program ini, trimmed; empty when absent.
  virtual std::string GetPayUrl() const = 0;
  virtual void OpenUrlInHall(const std::string& url, int flag) = 0;
  // Word 1 of the record: the balance, word 2: the password factor.
  virtual int RequestSafeBoxQuery(std::string& text, uint32_t record[8]) = 0;
  // The request client's safe-box requests (nonzero on success; text: what to show on failure).
  virtual int RequestSafeBoxSave(std::string& text, int32_t* amount, uint32_t* replyCode) = 0;
  virtual int RequestSafeBoxPasswordQuery(std::string& text, uint32_t record[6], uint32_t* replyCode) = 0;
  virtual int RequestSafeBoxTake(std::string& text, int32_t amount, int32_t passwordAnswer) = 0;
  // The input bar's keypad, shown for a receiver with the server's factor,
  // and the answer it computed (read once; 0 when there is none).
  virtual void ShowKeyPad(int32_t factor, int32_t receiver) = 0;
  virtual int32_t TakeKeyPadAnswer() = 0;
};

}  // namespace panels
