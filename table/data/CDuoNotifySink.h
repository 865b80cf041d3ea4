#pragma once
// The two-player level of the notification sink: the game's own ids and the
// table's activities first, the rest to the family and framework levels.
// Every record is checked against the words its handler reads before any of
// them is read; a record that does not fit is logged and dropped with nothing
// changed. So is a record that where the table stands leaves no meaning for
// (HandProgress.h).

#include <functional>

#include "net/MahjongNotifySink.h"

namespace shell {
class CGameApp;
}

namespace table {

class CDuoGameData;
class IDuoTableView;
class IDuoActivities;

constexpr uint32_t NTF_ROUND_START = 211040;
constexpr uint32_t NTF_ROUND_START_211202 = net::NTF_IGNORED_211202;
constexpr uint32_t NTF_ROUND_RESULT = 211080;
constexpr uint32_t NTF_TABLE_INFO = 211160;
// The recharge page's base address, a text.
constexpr uint32_t NTF_DIALOG_TEXT = 225805;
constexpr uint32_t NTF_GAME_229611 = 229611;
constexpr uint32_t NTF_TING = 229614;
constexpr uint32_t NTF_DOUBLE_CHOSEN = 229616;
constexpr uint32_t NTF_TILES_EXCHANGED = 229617;
constexpr uint32_t NTF_GAME_229618 = 229618;
constexpr uint32_t NTF_DOUBLE_OFFER = 229619;
constexpr uint32_t NTF_GAME_229622 = 229622;
constexpr uint32_t NTF_GAME_229623 = 229623;
constexpr uint32_t NTF_BIG_WINNER_ROWS = 229624;
constexpr uint32_t NTF_BIG_WINNER_DONE = 229625;
constexpr uint32_t NTF_GAME_229700 = 229700;
constexpr uint32_t NTF_IGNORED_400012 = 400012;
constexpr uint32_t NTF_IGNORED_400013 = 400013;
constexpr uint32_t NTF_RANKING_LIST = 401011;
constexpr uint32_t NTF_ACTIVITY_401020 = 401020;
constexpr uint32_t NTF_TICKETS_401030 = 401030;
constexpr uint32_t NTF_TICKETS_AWARDED = 401031;
constexpr uint32_t NTF_TICKETS_401032 = 401032;
constexpr uint32_t NTF_TICKETS_401033 = 401033;
constexpr uint32_t NTF_TICKETS_401034 = 401034;
constexpr uint32_t NTF_TICKETS_401035 = 401035;
constexpr uint32_t NTF_LOTTERY_19840342 = 19840342;
constexpr uint32_t NTF_LOTTERY_RESULT = 19840343;
constexpr uint32_t NTF_LOTTERY_19840344 = 19840344;
constexpr uint32_t NTF_LOTTERY_PROGRESS = 19840345;

class CDuoNotifySink : public net::CMahjongNotifySink {
 public:
  // The quit box of an opponent who left.
  static constexpr int QUIT_BOX_SECONDS = 10;
  static constexpr uint32_t QUIT_BOX_STYLE = 48;

  explicit CDuoNotifySink(shell::CGameApp& app) : shellApp_(app) {}

  bool Dispatch(uint32_t notificationId, const uint8_t* data, uint32_t size) override;
  bool OnQuitGame(const Payload& data) override;
  bool On211202(const Payload& data) override;
  bool OnPlayerStarted(const Payload& data) override;
  bool OnTileDiscarded(const Payload& data) override;
  bool OnTileDrawn(const Payload& data) override;
  bool OnKong(uint32_t notificationId, const Payload& data) override;
  bool OnFlower(const Payload& data) override;

  virtual bool OnRoundStart(const Payload& data);
  virtual bool OnRoundLog(const Payload& data);
  virtual bool OnBigWinnerRow(const Payload& data);
  virtual bool OnBigWinnerRowsDone(const Payload& data);

 private:
  // The game's own ids: false when the record does not fit.
  bool OnRoundResult(const Payload& data);
  bool OnTableInfo(const Payload& data);
  bool OnTingDeclared(const Payload& data);
  bool OnTing(const Payload& data);
  bool OnDoubleChosen(const Payload& data);
  bool OnTilesExchanged(const Payload& data);
  bool OnPlayerExchange(const Payload& data);
  bool OnDoubleOffer(const Payload& data);
  bool OnChestOpened(const Payload& data);
  // False (and noted in the run log, once for the record) for a record that
  // where the table stands leaves no meaning for (HandProgress.h).
  bool TakesAtHandPosition(uint32_t notificationId, const Payload& data) const;
  // Whether a settlement or a record of play shows what this hand's table
  // contradicts: a tile that lies elsewhere, a ready voice of a chair that
  // declared nothing (HandProgress.h). False for a record too short to say.
  bool ContradictsTable(uint32_t notificationId, const Payload& data) const;
  bool SettlementContradictsTable(const IDuoTableView& view, const Payload& data) const;
  // The server counts hands from its first again: the table takes its next named place.
  void OpenNewOrigin();
  // A flower record of a flower no chair can lay out now: one that another
  // chair laid out already, or, for the own chair, one the own request has
  // not laid out (the own flower's record follows its request's reply).
  bool IsImpossibleFlower(int32_t chair, int32_t tile) const;
  // The activity ids; `handled` false for an id that is not one.
  bool DispatchActivity(uint32_t notificationId, const Payload& data, bool& handled);

  // The win offered to a chair on a tile, when the fans reach the table's minimum.
  void OfferWin(int32_t chair, int32_t tile, bool offered, int32_t fans, int32_t amount, bool onDiscard);
  bool IsOwnChairPlaying(int32_t chair) const;
  // A tile record for a chair outside the hand is refused whole, with a line
  // in the run log: the view ignores it, so no win offer of it may stay
  // behind for a claim the server would refuse.
  static bool NamesHandChair(int32_t chair, const char* what);
  // Whether the view took the record `handOver` gives it: what the sink does beside the view
  // (a win offer) follows only a record the view did not refuse.
  bool ViewTakes(const std::function<void()>& handOver) const;

  CDuoGameData* Store() const;
  IDuoTableView* DuoView() const;
  IDuoActivities* Activities() const;

  shell::CGameApp& shellApp_;
};

}  // namespace table
