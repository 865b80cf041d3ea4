#pragma once
// A coarse grid of buckets over one rectangle (the viewport): each bucket
// lists the items whose box meets its cell, with the box beside each, so
// that the items meeting a small rectangle are found by looking at the few
// cells it covers, not at every item. Items without a box, or whose box
// covers many cells (a backdrop, a panel), are kept in a list of their own
// that the caller looks through itself: a wide box in every cell would cost
// each small look as much as the list.
//
// An item's box may reach beyond the rectangle: the cells at the edges take
// what lies outside it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/EngineRect.h"

template <typename Item>
class BoxGrid {
 public:
  // Cells of at most this many pixels a side, and so many along each side at most.
  static constexpr int32_t kCellSize = 128;
  static constexpr int32_t kMostCellsASide = 16;
  // A box over more cells than this is wide.
  static constexpr int64_t kMostCellsAnItem = 16;

  // Forgets every item and lays cells over `area`.
  void Reset(const EngineRect& area) {
    area_ = area;
    const int64_t width = std::max<int64_t>(1, int64_t{area.right} - area.left);
    const int64_t height = std::max<int64_t>(1, int64_t{area.bottom} - area.top);
    cellSize_ = std::max<int64_t>({kCellSize, (width + kMostCellsASide - 1) / kMostCellsASide,
                                   (height + kMostCellsASide - 1) / kMostCellsASide});
    columns_ = static_cast<int32_t>((width + cellSize_ - 1) / cellSize_);
    rows_ = static_cast<int32_t>((height + cellSize_ - 1) / cellSize_);
    cells_.assign(static_cast<size_t>(columns_) * rows_, {});
    wide_.clear();
  }

  // `box` is the one the item is later removed or moved with.
  void Add(Item item, const std::optional<EngineRect>& box) {
    if (IsWide(box)) {
      wide_.push_back(item);
      return;
    }
    if (IsEmpty(*box)) return;  // meets nothing
    const Cells c = CellsOf(*box);
    for (int32_t y = c.top; y <= c.bottom; ++y) {
      for (int32_t x = c.left; x <= c.right; ++x) Cell(x, y).push_back(Entry{*box, item});
    }
  }

  void Remove(Item item, const std::optional<EngineRect>& box) {
    if (IsWide(box)) {
      Erase(wide_, [item](Item other) { return other == item; });
      return;
    }
    if (IsEmpty(*box)) return;
    const Cells c = CellsOf(*box);
    for (int32_t y = c.top; y <= c.bottom; ++y) {
      for (int32_t x = c.left; x <= c.right; ++x) {
        Erase(Cell(x, y), [item](const Entry& e) { return e.item == item; });
      }
    }
  }

  void Move(Item item, const std::optional<EngineRect>& from, const std::optional<EngineRect>& to) {
    if (from == to) return;
    Remove(item, from);
    Add(item, to);
  }

  // Calls visit(item) once for each item of the cells whose box meets `r`
  // (the wide ones are not among them).
  template <typename Visit>
  void ForEachMeeting(const EngineRect& r, Visit&& visit) const {
    if (IsEmpty(r)) return;
    const Cells c = CellsOf(r);
    for (int32_t y = c.top; y <= c.bottom; ++y) {
      for (int32_t x = c.left; x <= c.right; ++x) {
        for (const Entry& e : Cell(x, y)) {
          // An item in several cells is taken in the one that holds the
          // top left corner of its overlap with r, which is among them.
          if (RectsOverlap(e.box, r) && Column(std::max(e.box.left, r.left)) == x &&
              Row(std::max(e.box.top, r.top)) == y) {
            visit(e.item);
          }
        }
      }
    }
  }

  const std::vector<Item>& Wide() const { return wide_; }

 private:
  struct Entry {
    EngineRect box;
    Item item;
  };
  struct Cells {
    int32_t left, top, right, bottom;  // inclusive
  };

  static bool IsEmpty(const EngineRect& r) { return r.left >= r.right || r.top >= r.bottom; }
  bool IsWide(const std::optional<EngineRect>& box) const {
    if (!box) return true;
    if (IsEmpty(*box)) return false;
    const Cells c = CellsOf(*box);
    return int64_t{c.right - c.left + 1} * (c.bottom - c.top + 1) > kMostCellsAnItem;
  }
  int32_t Column(int32_t x) const {
    return static_cast<int32_t>(std::clamp<int64_t>((int64_t{x} - area_.left) / cellSize_, 0, columns_ - 1));
  }
  int32_t Row(int32_t y) const {
    return static_cast<int32_t>(std::clamp<int64_t>((int64_t{y} - area_.top) / cellSize_, 0, rows_ - 1));
  }
  // The cells of a box that is not empty.
  Cells CellsOf(const EngineRect& r) const { return {Column(r.left), Row(r.top), Column(r.right - 1), Row(r.bottom - 1)}; }
  std::vector<Entry>& Cell(int32_t x, int32_t y) { return cells_[static_cast<size_t>(y) * columns_ + x]; }
  const std::vector<Entry>& Cell(int32_t x, int32_t y) const { return cells_[static_cast<size_t>(y) * columns_ + x]; }
  // Order within a bucket means nothing: the last takes the place of the one that goes.
  template <typename T, typename Is>
  static void Erase(std::vector<T>& bucket, Is is) {
    const auto found = std::find_if(bucket.begin(), bucket.end(), is);
    if (found == bucket.end()) return;
    *found = bucket.back();
    bucket.pop_back();
  }

  EngineRect area_;
  int64_t cellSize_ = kCellSize;
  int32_t columns_ = 1;
  int32_t rows_ = 1;
  std::vector<std::vector<Entry>> cells_ = std::vector<std::vector<Entry>>(1);
  std::vector<Item> wide_;
};
