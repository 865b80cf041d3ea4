/*
 * Keeps a value as text and converts it only when asked. Both list splitters share one comma scan
 * and differ only in what they append for each part.
 */
#include "engine/core/ParamValue.h"

#include <cstdlib>

ParamValue::ParamValue(std::string text, uint8_t type, uint8_t subtype)
    : text_(std::move(text)), type_(type), subtype_(subtype) {}

void ParamValue::SetType(uint8_t type, uint8_t subtype) {
  type_ = type;
  subtype_ = subtype;
}

int ParamValue::ToInt() const { return std::atoi(text_.c_str()); }

int ParamValue::ToBool() const {
  if (text_ == "TRUE") return 1;
  if (text_ == "FALSE") return 0;
  // atoi gives 0 for text without a leading number, so "true" in lower case reads as 0.
  return ToInt();
}

namespace {

// "a,,b" gives "a", "" and "b", while "a," gives only "a". Each part is a view into text, so
// addPart must copy what it keeps.
template <typename AddPart>
void ForEachCommaPart(std::string_view text, AddPart addPart) {
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
    addPart(text.substr(start, comma - start));
    start = comma + 1;
  }
  if (start < text.size()) addPart(text.substr(start));
}

}  // namespace

size_t SplitParamList(std::string_view text, std::vector<ParamValue>& list) {
  if (text.empty()) return 0;
  ForEachCommaPart(
      text, [&list](std::string_view part) { list.emplace_back(std::string(part), ParamValue::kTypeListItem, 0); });
  return list.size();
}

size_t SplitCommaList(std::string_view text, std::vector<std::string>& list) {
  if (text.empty()) return 0;
  ForEachCommaPart(text, [&list](std::string_view part) { list.emplace_back(part); });
  return list.size();
}
