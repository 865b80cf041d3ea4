// The request client's replies of any bytes, as the server answers them: the
// client's exchange is replaced by one that answers every request with the
// input's reply code and data, and one typed request (picked by the first
// byte) runs over the two-player client with a recording application and
// view: the enter replies, the safe box, the subsidy, the claims whose
// answers carry the action options, the tile exchange and the doubling.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "table/data/CDuoRequestClient.h"
#include "tests/table/DuoRecording.h"

namespace {

class AnsweredClient : public table::CDuoRequestClient {
 public:
  AnsweredClient(uint32_t code, std::vector<uint8_t> reply) : code_(code), reply_(std::move(reply)) {}

  int SendAndWait(std::string&, uint32_t, const void*, int32_t, uint32_t& replyCode, std::vector<uint8_t>* reply,
                  bool) override {
    replyCode = code_;
    if (reply != nullptr) *reply = reply_;
    return 1;
  }

  const std::vector<uint8_t>& Reply() const { return reply_; }

 private:
  uint32_t code_;
  std::vector<uint8_t> reply_;
};

// A claim or game record as the view sends it, own chair 0.
const std::vector<uint8_t> kRecord(256, 0);

void RunRequest(AnsweredClient& client, uint8_t pick) {
  std::string text;
  uint32_t code = 0, words[31] = {};
  int32_t amount = 100, result = 0;
  switch (pick % 20) {
    case 0: client.RequestEnterGame(text); break;
    case 1: client.RequestEnterMatch(text); break;
    case 2: client.StoreEnterData(client.Reply()); break;
    case 3: client.StoreEnterReply(client.Reply()); break;
    case 4: client.StoreEnterExtra(client.Reply()); break;
    case 5: client.RequestSafeBoxQuery(text, words); break;
    case 6: client.RequestSafeBoxSave(text, &amount, &code); break;
    case 7: client.RequestSafeBoxTake(text, amount, 1); break;
    case 8: client.RequestSafeBoxPasswordQuery(text, words, &code); break;
    case 9: client.RequestSubsidyConfig(text, 1, words); break;
    case 10: client.ClaimSubsidy(text, 1, 1, &result); break;
    case 11: client.RequestDrawTile(text, kRecord, words); break;
    case 12: client.RequestKong(text, kRecord, words); break;
    case 13: client.RequestPungFollowup(text, &code, kRecord); break;
    case 14: client.Request229030(text, kRecord, &code); break;
    case 15: client.RequestFlowerReplace(text, kRecord, words); break;
    case 16: client.RequestTileExchange(text, kRecord, words); break;
    case 17: client.RequestDouble(text, kRecord, &result); break;
    case 18: client.RequestPung(text, kRecord); break;
    default: client.RequestCheckVersion(text, &amount, &result); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  uint32_t code;
  std::memcpy(&code, data + 1, 4);
  tabletest::TableApp shellApp;
  table::CDuoGameData store(shellApp);
  tabletest::DuoRecordingApp app(store);
  AnsweredClient client(code, std::vector<uint8_t>(data + 5, data + size));
  client.SetApp(&app);
  RunRequest(client, data[0]);
  return 0;
}
