#pragma once
// A text value with two type bytes, and the comma-list splitters of the text
// and markup parsers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ParamValue {
 public:
  static constexpr uint8_t kTypeListItem = 5;  // type of the values SplitParamList makes

  ParamValue() = default;
  ParamValue(std::string text, uint8_t type, uint8_t subtype);

  void Assign(const ParamValue& other) { *this = other; }
  void SetType(uint8_t type, uint8_t subtype);
  uint8_t GetType() const { return type_; }
  uint8_t GetSubtype() const { return subtype_; }
  std::string GetText() const { return text_; }
  // atoi of the text.
  int ToInt() const;
  // 1 for exactly "TRUE", 0 for exactly "FALSE", otherwise ToInt.
  int ToBool() const;

 private:
  std::string text_;
  uint8_t type_ = 0;
  uint8_t subtype_ = 0;
};

// Appends the comma-separated parts of text to list and returns the list's
// length. Every ',' ends a part (possibly empty); the rest after the last ','
// is a part when it is not empty. An empty text adds nothing and answers 0.
size_t SplitParamList(std::string_view text, std::vector<ParamValue>& list);
size_t SplitCommaList(std::string_view text, std::vector<std::string>& list);
