// The hall's records of any bytes, as the hall link takes them from its
// window: the first byte picks the record's kind (and, with its top bit, a
// client in match mode), the rest is the record's plain text, enciphered
// here with the link's key so that the fuzzer works on what the record says.
// The link and the application are fresh for each input, and the messages
// the input posted are taken after it: nothing stays for the next one.
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "net/HallDataCipher.h"
#include "platform/MessageLoop.h"
#include "shell/app/GameApp.h"
#include "shell/hall/HallLink.h"

namespace {

constexpr uint32_t kKinds[] = {shell::HALL_DATA_INIT, shell::HALL_DATA_USER, shell::HALL_DATA_PARTNER_QUIT,
                               shell::HALL_DATA_PLAYER_DETAIL, shell::HALL_DATA_13};
constexpr net::HallKey kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// No window to wait on: a failed init does not hold the run up.
class FuzzApp : public shell::CGameApp {
 public:
  FuzzApp() : CGameApp("qomi", 21475, 8, 1) {}
  void WaitOnUiThread(int) override {}
};

class Events : public shell::HallEvents {
 public:
  void OnLookerOnArrived(shell::PlayerRecord&) override {}
  void OnPartnerQuit(std::span<const uint8_t>) override {}
  void ShowPlayerDetail(const shell::PlayerRecord&) override {}
};

// Takes the messages the input posted to this thread (to windows the input's
// application made and destroyed): left in the queue they would add up over
// the run.
void TakePostedMessages() {
  platform::MSG msg;
  while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
  }
}

void HandleRecord(const uint8_t* data, size_t size) {
  FuzzApp app;
  app.SetMatchMode((data[0] & 0x80) != 0);
  Events events;
  shell::CHallLink link(app, kKey, getpid());
  link.SetEvents(&events);
  std::vector<uint8_t> enciphered = net::EncryptHallData(kKey, std::span<const uint8_t>(data + 1, size - 1));
  platform::COPYDATASTRUCT copy{};
  copy.dwData = kKinds[(data[0] & 0x7F) % std::size(kKinds)];
  copy.cbData = uint32_t(enciphered.size());
  copy.lpData = enciphered.data();
  link.OnCopyData(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 1) HandleRecord(data, size);
  TakePostedMessages();
  return 0;
}
