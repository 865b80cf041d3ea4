#pragma once
// The framework level of the game-data store, shared by the platform's
// games: the chair count and the seat/chair arithmetic around the own chair.

#include "table/data/IGameData.h"

namespace shell {
class CGameApp;
}

namespace table {

class CGameData : public IGameData {
 public:
  static constexpr int DEFAULT_CHAIR_TOTAL = 4;
  static constexpr int DEFAULT_LAYOUT_MODE = 1;

  explicit CGameData(shell::CGameApp& app) : app_(app) {}

  void GetSideSeats(int seat, int& first, int& second) const override;
  void GetOtherTwo(int index, int& first, int& second) const override;
  int SeatToChair(int seat) const override;
  int PrevSeat(int seat) const override;
  int NextSeat(int seat) const override;
  int OppositeSeat(int seat) const override { return (seat + 2) % 4; }
  int ChairToSeat(int chair) const override;
  int PrevChair(int chair) const override { return (chair + m_nChairTotal - 1) % m_nChairTotal; }
  int NextChair(int chair) const override { return (chair + 1) % m_nChairTotal; }
  int OppositeChair(int chair) const override { return (chair + 2) % 4; }
  bool PlaySoundResource(int id, unsigned flags) override;
  // The exit-request time is the application's.
  void SetLastExitRequestTime(uint32_t ticks) override;

 protected:
  shell::CGameApp& App() const { return app_; }

  int32_t m_nChairTotal = DEFAULT_CHAIR_TOTAL;
  int32_t m_nLayoutMode = DEFAULT_LAYOUT_MODE;

 private:
  int OwnChair() const;

  shell::CGameApp& app_;
};

}  // namespace table
