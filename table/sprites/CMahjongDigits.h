#pragma once
// The table's number display: the turn countdown beside the clock hand and
// the base-silver figure of the information box; values below 10 may get a
// leading zero, and the digit images may be replaced.

#include "engine/controls/CImageFontText.h"

namespace table {

class CMahjongDigits : public CNumberDisplay {
 public:
  void Refresh() override;
  // The ten digit glyphs from another image, the display sized as a new
  // one of that image; the value is drawn again at once.
  virtual void ReloadDigits(const char* imageName);
  // Takes effect at the next refresh.
  virtual void SetZeroPad(bool on) { m_bZeroPad = on ? 1 : 0; }

  int32_t m_bZeroPad = 0;
};

}  // namespace table
