#pragma once
// The fan list of the settlement panel: a strip of small cards under the
// winner's board, one for each pattern of the winning hand.

#include <string>

#include "engine/controls/CListRow.h"
#include "engine/controls/CRichTextList.h"

namespace table {

class CResultFanList : public CRichTextList {};

class CResultFanRow : public CListRow {
 public:
  void SetTexts(const std::string& name, const std::string& value, const std::string& unit);
  // Draws the card for its place in the list.
  void SetIndex(int index);

  std::string m_strName;
  std::string m_strValue;
  std::string m_strUnit;
};

}  // namespace table
