#pragma once
// One prize of the prize panel: its picture ("bitPrizePic<index>"), its text
// under it and the exchange button, enabled while the prize is in stock.

#include <cstdint>

#include "activities/TicketRecords.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;
class CImageButton;

namespace activities {

class CPrizeCell : public CEngineBlock {
 public:
  CPrizeCell(int index, PrizeRecord record) : index_(index), record_(std::move(record)) {}

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  // The latest list's record: its text redrawn, the button following its stock.
  void SetRecord(const PrizeRecord& record);
  int GetIndex() const { return index_; }
  const PrizeRecord& GetRecord() const { return record_; }
  CImageButton* GetDealButton() const { return deal_; }
  int32_t GetCellWidth() const { return width_; }
  int32_t GetCellHeight() const { return height_; }

 private:
  void DrawLabel();

  int index_;
  PrizeRecord record_;
  CEngineSprite* label_ = nullptr;
  CImageButton* deal_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace activities
