#pragma once
// The engine's message box control: a message surface, optional OK ("确定")
// and Cancel ("取消") caption buttons, and an optional countdown in seconds
// that ends the box as Cancel would. A button press posts the caller's
// record for it and closes the box with a fade-out; the box is released
// when the fade ends. The message box and the system details board build
// on it.

#include <cstdint>

#include "engine/controls/CCaptionButton.h"
#include "engine/core/EngineEvent.h"
#include "engine/scene/CInfoBoxBase.h"

class CEngineSprite;

constexpr uint32_t EVENT_INFOBOX_OK = 19840392;
constexpr uint32_t EVENT_INFOBOX_CANCEL = 19840393;
constexpr uint32_t EVENT_INFOBOX_TICK = 19840394;

constexpr int32_t INFOBOX_MAX_SECONDS = 99;

class CInfoBox : public CInfoBoxBase {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;

  // Register the box (AddObject) first. seconds <= 0: no countdown.
  CEngineSprite* Create(int32_t width, int32_t height, const EngineEvent* ok, const EngineEvent* cancel,
                        int32_t seconds) override;
  CEngineSprite* GetTextSurface() const override { return textSurface_; }
  CCaptionButton* GetOkButton() const override { return ok_; }
  CCaptionButton* GetCancelButton() const override { return cancel_; }
  virtual void* GetReserved() const { return nullptr; }
  CEngineSprite* GetCountdownSurface() const override { return countdown_; }
  virtual void DrawCountdown();
  // Stops the countdown, fades the box out and releases it.
  virtual void Close();

  int32_t GetSeconds() const { return seconds_; }
  bool IsClosing() const { return closing_; }

  // Lets the actor's message boxes be built from this class.
  static void Install();

 private:
  CCaptionButton* MakeButton(const char* caption, uint32_t eventId, uint32_t background);
  void StartTick();
  // Posts the record and closes; nothing once the box is closing.
  void Finish(EngineEvent& record);

  CEngineSprite* textSurface_ = nullptr;
  CCaptionButton* ok_ = nullptr;
  CCaptionButton* cancel_ = nullptr;
  CEngineSprite* countdown_ = nullptr;
  int32_t seconds_ = 0;
  EngineEvent okRecord_;
  EngineEvent cancelRecord_;
  uint64_t tick_ = 0;
  bool closing_ = false;
};
