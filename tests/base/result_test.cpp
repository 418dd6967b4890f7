// The shared result type: values and errors kept apart, move-only values, and BASE_TRY.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/result.h"

namespace {

struct Fault {
  std::string message;
  int where = 0;
};

template <class T>
using Outcome = base::Result<T, Fault>;

// The type returned picks the side of the result: a Fault becomes the error, an int the value. '7'
// gives 7.
Outcome<int> parse_digit(char c) {
  if (c < '0' || c > '9') return Fault{std::string("not a digit: ") + c, 0};
  return c - '0';
}

// Two digits through BASE_TRY: the first fault is passed up untouched.
Outcome<int> parse_pair(const char* text) {
  // For "42" this binds 4, then 2, and gives 42. For "a1" the function returns here and the second
  // character is never read.
  BASE_TRY(const int tens, parse_digit(text[0]));
  BASE_TRY(const int ones, parse_digit(text[1]));
  return tens * 10 + ones;
}

base::Result<void, Fault> check_pair(const char* text) {
  // The value types differ, int here and void outside, but BASE_TRY can pass the error up because
  // both results carry a Fault.
  BASE_TRY(const int value, parse_pair(text));
  if (value > 50) return Fault{"too large", value};
  // With no value to hold, empty braces mean success.
  return {};
}

TEST(Result, TryBindsValuesAndPassesTheFirstErrorUp) {
  const Outcome<int> good = parse_pair("42");
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 42);

  const Outcome<int> bad = parse_pair("4x");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "not a digit: x");

  EXPECT_TRUE(check_pair("12"));
  const auto refused = check_pair("77");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().where, 77);
  EXPECT_EQ(check_pair("a1").error().message, "not a digit: a");
}

TEST(Result, MoveOnlyValuesComeOutOnceAndErrorsCanBeTaken) {
  base::Result<std::unique_ptr<int>, std::string> made = std::make_unique<int>(7);
  ASSERT_TRUE(made);
  EXPECT_EQ(**made, 7);
  // A unique_ptr cannot be copied, so the result must be an rvalue for value() to hand it over.
  const std::unique_ptr<int> owned = std::move(made).value();
  EXPECT_EQ(*owned, 7);

  base::Result<std::unique_ptr<int>, std::string> failed = std::string("no memory");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.take_error(), "no memory");
}

}  // namespace
