/*
 * Checks how comma lists are cut into parts, how a ParamValue's text converts to numbers, and that
 * text, type and subtype travel together through copies. Each split case runs through both
 * splitters, which must agree on the parts. The rectangle test pins the field order of EngineRect.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineRect.h"
#include "engine/core/ParamValue.h"

namespace {

TEST(ParamValue, SplitParamListCases) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  };
  // A comma ends a part rather than separating two, so a trailing one adds nothing: "a,,b," gives
  // three parts and "," a single empty one.
  const Case cases[] = {
      {"a,,b,", {"a", "", "b"}}, {"", {}},          {",", {""}},
      {"abc", {"abc"}},          {",x", {"", "x"}}, {"宋体,12", {"宋体", "12"}},
  };
  for (const Case& c : cases) {
    std::vector<ParamValue> values;
    EXPECT_EQ(SplitParamList(c.text, values), c.parts.size()) << c.text;
    ASSERT_EQ(values.size(), c.parts.size());
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(values[i].GetText(), c.parts[i]);
      EXPECT_EQ(values[i].GetType(), 5);
      EXPECT_EQ(values[i].GetSubtype(), 0);
    }
    std::vector<std::string> strings;
    EXPECT_EQ(SplitCommaList(c.text, strings), c.parts.size());
    EXPECT_EQ(strings, c.parts);
  }
}

TEST(ParamValue, SplittersAppendToTheList) {
  std::vector<std::string> list{"first"};
  // The answer is the size of the whole list, 1 + 2, not the number of parts added.
  EXPECT_EQ(SplitCommaList("a,b", list), 3u);
  EXPECT_EQ(list, (std::vector<std::string>{"first", "a", "b"}));
  EXPECT_EQ(SplitCommaList("", list), 0u);  // an empty text answers 0
  EXPECT_EQ(list.size(), 3u);
}

TEST(ParamValue, Conversions) {
  struct Case {
    const char* text;
    int asInt;
    int asBool;
  };
  // The word TRUE counts only in capitals here; other text answers ToBool with its leading
  // integer, so "5" gives 5, not 1.
  const Case cases[] = {
      {"TRUE", 0, 1}, {"FALSE", 0, 0}, {"true", 0, 0}, {"5", 5, 5}, {"-12abc", -12, -12}, {"", 0, 0},
  };
  for (const Case& c : cases) {
    ParamValue value(c.text, 0, 0);
    EXPECT_EQ(value.ToInt(), c.asInt) << c.text;
    EXPECT_EQ(value.ToBool(), c.asBool) << c.text;
  }
}

TEST(ParamValue, CopyAssignAndType) {
  ParamValue a("x", 1, 2);
  a.SetType(7, 8);
  // Copied after SetType, so it must carry 7 and 8 rather than the constructor's 1 and 2.
  ParamValue b(a);
  EXPECT_EQ(b.GetText(), "x");
  EXPECT_EQ(b.GetType(), 7);
  EXPECT_EQ(b.GetSubtype(), 8);
  ParamValue c;
  c.Assign(ParamValue("y", 3, 4));
  EXPECT_EQ(c.GetText(), "y");
  EXPECT_EQ(c.GetType(), 3);
  EXPECT_EQ(c.GetSubtype(), 4);
}

TEST(EngineRect, MakeRectKeepsTheWordOrder) {
  constexpr EngineRect r = MakeRect(1, -2, 300, 400);
  static_assert(sizeof(EngineRect) == 16);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 400);
}

}  // namespace
