#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

namespace {

// The mathematics library is on every machine the program runs on.
TEST(SharedLibrary, BindsTheFunctionsOfAnInstalledLibrary) {
  SharedLibrary library("libm.so.6", "arithmetic");
  ASSERT_TRUE(library.IsOpen());
  double (*power)(double, double) = nullptr;
  ASSERT_TRUE(library.Bind(power, "pow"));
  EXPECT_EQ(power(2.0, 10.0), 1024.0);
}

// What is missing turns the feature off instead of stopping the program.
TEST(SharedLibrary, AMissingLibraryOrFunctionBindsNothing) {
  SharedLibrary missing("libnot-installed-anywhere.so.9", "nothing");
  EXPECT_FALSE(missing.IsOpen());
  void (*function)() = reinterpret_cast<void (*)()>(1);
  EXPECT_FALSE(missing.Bind(function, "pow"));
  EXPECT_EQ(function, nullptr);

  SharedLibrary library("libm.so.6", "arithmetic");
  function = reinterpret_cast<void (*)()>(1);
  EXPECT_FALSE(library.Bind(function, "no_such_function_here"));
  EXPECT_EQ(function, nullptr);
}

}  // namespace
