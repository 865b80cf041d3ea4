/*
 * Converts between chairs, which number the places of the table, and seats, which are counted from
 * the own chair. The own chair is asked of the application at each call, so nothing here goes
 * stale when it changes.
 */
#include "table/data/CGameData.h"

#include "shell/app/GameApp.h"

namespace table {

int CGameData::OwnChair() const { return app_.GetMyChair(); }

// A chair total other than 3 or 4 sets both to -1, but a seat out of range leaves both as the
// caller had them.
void CGameData::GetSideSeats(int seat, int& first, int& second) const {
  if (m_nChairTotal != 3 && m_nChairTotal != 4) {
    first = second = -1;
    return;
  }
  if (seat < 0 || seat > 3) return;
  static constexpr int kThree[4][2] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
  static constexpr int kFour[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
  const auto& pair = m_nChairTotal == 3 ? kThree[seat] : kFour[seat];
  first = pair[0];
  second = pair[1];
}

void CGameData::GetOtherTwo(int index, int& first, int& second) const {
  static constexpr int kOthers[3][2] = {{2, 1}, {0, 2}, {0, 1}};
  if (index < 0 || index > 2) return;
  first = kOthers[index][0];
  second = kOthers[index][1];
}

int CGameData::SeatToChair(int seat) const {
  const int own = OwnChair();
  switch (seat) {
    case SEAT_OWN: return own;
    case SEAT_NEXT: return NextChair(own);
    case SEAT_OPPOSITE: return OppositeChair(own);
    case SEAT_PREVIOUS: return PrevChair(own);
    default: return -1;
  }
}

int CGameData::ChairToSeat(int chair) const {
  // In this order: where two of these chairs coincide the earlier answer wins.
  const int own = OwnChair();
  if (chair == own) return SEAT_OWN;
  // With 2 chairs and own chair 0, chair 1 is both next and previous, and this test makes it
  // SEAT_NEXT.
  if (chair == NextChair(own)) return SEAT_NEXT;
  if (chair == PrevChair(own)) return SEAT_PREVIOUS;
  if (chair == OppositeChair(own)) return SEAT_OPPOSITE;
  return -1;
}

int CGameData::NextSeat(int seat) const {
  // Three chairs use seats 0, 2 and 3: the round goes 0, 2, 3, 0, and PrevSeat runs it backwards.
  if (m_nChairTotal == 3 && seat == 0) return 2;
  return (seat + 1) % 4;
}

int CGameData::PrevSeat(int seat) const {
  if (m_nChairTotal == 3 && seat == 2) return 0;
  return (seat + 3) % 4;
}

bool CGameData::PlaySoundResource(int id, unsigned flags) { return app_.PlaySoundResource(id, flags); }

void CGameData::SetLastExitRequestTime(uint32_t ticks) { app_.SetLastExitRequestTime(ticks); }

}  // namespace table
