#pragma once
// The tiles a board drawn over the table would show cut at its edges, a
// discard or a wall stack half seen beside it: hidden while the board
// shows, and shown again as the boards move or close. A tile wholly under a
// board is left as it is: the board covers it.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "engine/scene/CEngineObject.h"
#include "table/sprites/CMahjongTileSprite.h"

namespace table {

class TilesHiddenUnderBoards {
 public:
  // Hides every shown tile of the row kinds that one of the shown boards meets and does not hold whole.
  void HideCut(std::span<CMahjongTileSprite* const> tiles, std::span<const CEngineObject* const> boards,
               std::initializer_list<int32_t> rowKinds) {
    for (CMahjongTileSprite* tile : tiles) {
      if (tile == nullptr || tile->IsShown() == 0 ||
          std::find(rowKinds.begin(), rowKinds.end(), tile->m_nRowKind) == rowKinds.end()) {
        continue;
      }
      const bool cut = std::any_of(boards.begin(), boards.end(), [&](const CEngineObject* board) {
        return board != nullptr && board->IsShown() != 0 && Cuts(*board, *tile);
      });
      if (!cut) continue;
      tile->Hide();
      tile->Invalidate();
      hidden_.emplace_back(tile, tile->m_nRowKind);
    }
  }

  // Shows again each tile hidden that still lies in the row it was hidden in: one that play has since
  // taken elsewhere, or the pool has taken back, is its new row's to show.
  void ShowAgain() {
    for (const auto& [tile, rowKind] : hidden_) {
      if (tile->m_nRowKind != rowKind) continue;
      tile->Show();
      tile->Invalidate();
    }
    hidden_.clear();
  }

 private:
  static bool Cuts(const CEngineObject& board, const CEngineObject& tile) {
    const bool meets = board.GetLeft() < tile.GetRight() && tile.GetLeft() < board.GetRight() &&
                       board.GetTop() < tile.GetBottom() && tile.GetTop() < board.GetBottom();
    const bool holds = board.GetLeft() <= tile.GetLeft() && tile.GetRight() <= board.GetRight() &&
                       board.GetTop() <= tile.GetTop() && tile.GetBottom() <= board.GetBottom();
    return meets && !holds;
  }

  std::vector<std::pair<CMahjongTileSprite*, int32_t>> hidden_;
};

}  // namespace table
