/*
 * Keeps its own copies of a fan row's three texts, so the caller's strings need not outlive the
 * call.
 */
#include "table/CResultFanList.h"

#include "table/NotBuiltYet.h"

namespace table {

void CResultFanRow::SetTexts(const std::string& name, const std::string& value, const std::string& unit) {
  m_strName = name;
  m_strValue = value;
  m_strUnit = unit;
}

void CResultFanRow::SetIndex(int) { NotBuiltYet("CResultFanRow::SetIndex"); }

}  // namespace table
