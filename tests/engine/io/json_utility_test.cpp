/*
 * Covers two small helpers. Records that list their members in json_fields() are written to JSON
 * text and read back by name, with range and type errors reported by path. An OperationHandle
 * stores its progress and runs completion callbacks when it is finished, or at once when they are
 * added later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/io/operation_handle.h"
#include "engine/io/json_utility.h"

namespace engine {
namespace {

struct Round {
  int points = 0;
  bool won = false;
  // Ties each JSON name to a member pointer; a member left out of this list would be neither
  // written nor read. Score nests Round through its own list.
  static constexpr auto json_fields() {
    return std::make_tuple(json_field("points", &Round::points), json_field("won", &Round::won));
  }
};

struct Score {
  std::string player;
  float ratio = 0;
  Vector3 home;
  std::vector<Round> rounds;
  std::uint8_t level = 1;
  static constexpr auto json_fields() {
    return std::make_tuple(json_field("player", &Score::player), json_field("ratio", &Score::ratio),
                           json_field("home", &Score::home), json_field("rounds", &Score::rounds),
                           json_field("level", &Score::level));
  }
};

TEST(JsonUtility, RecordsGoToJsonAndBackByFieldName) {
  // Values are matched to the members by position, so this line depends on the order in which
  // Score declares them.
  Score score{"李雷", 0.5f, {1, 2, 3}, {{10, true}, {3, false}}, 7};
  const std::string text = to_json_text(score);
  // The keys come out in alphabetical order, not in the order of json_fields().
  EXPECT_EQ(
      text,
      R"({"home":{"x":1.0,"y":2.0,"z":3.0},"level":7,"player":"李雷","ratio":0.5,"rounds":[{"points":10,"won":true},{"points":3,"won":false}]})");
  auto back = from_json_text<Score>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->player, "李雷");
  EXPECT_EQ(back->rounds.size(), 2u);
  EXPECT_EQ(back->rounds[0].points, 10);
  EXPECT_EQ(back->home, (Vector3{1, 2, 3}));

  // Missing members keep their values, unknown ones are ignored.
  auto partial = from_json_text<Score>(R"({"player": "Han", "extra": [1, 2]})");
  ASSERT_TRUE(partial);
  // `level` keeps the 1 from its initializer, since the text does not mention it.
  EXPECT_EQ(partial->level, 1);

  Score kept = score;
  struct Case {
    const char* text;
    const char* path;
  };
  // 300 is above 255, the largest value of the 8-bit level. The other cases show how the path
  // grows through lists and nested records, and that a top-level array is refused as "record"
  // itself.
  for (const Case& c : {Case{R"({"level": 300})", "record.level"},
                        Case{R"({"rounds": [{"points": "ten"}]})", "record.rounds[0].points"},
                        Case{R"({"home": {"x": true}})", "record.home.x"}, Case{R"([1])", "record"}}) {
    auto read = from_json_overwrite(c.text, kept);
    ASSERT_FALSE(read) << c.text;
    EXPECT_NE(read.error().message.find(c.path), std::string::npos) << read.error().message;
  }
  EXPECT_EQ(kept.level, 7) << "a failed read changes nothing";
  EXPECT_FALSE(from_json_text<Score>("{\"player\": "));

  score.ratio = NAN;
  auto nan = from_json_text<Score>(to_json_text(score));
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(nan->ratio)) << "written as null, read back as NaN";
}

TEST(OperationHandle, CompletionCallbacksRunOnceWhenTheWorkFinishes) {
  OperationHandle operation;
  std::vector<float> seen;
  operation.add_completed([&](OperationHandle& op) { seen.push_back(op.progress()); });
  operation.set_progress(0.5f);
  // A NaN progress is ignored, so 0.5 stays.
  operation.set_progress(NAN);
  EXPECT_EQ(operation.progress(), 0.5f);
  EXPECT_TRUE(seen.empty());
  operation.finish();
  // The second finish() must not run the callback again: `seen` holds one entry, and its value 1
  // shows that finishing sets the progress to full before the callback runs.
  operation.finish();
  EXPECT_EQ(seen, (std::vector<float>{1}));
  operation.add_completed([&](OperationHandle&) { seen.push_back(2); });
  EXPECT_EQ(seen, (std::vector<float>{1, 2})) << "added after the finish: runs at once";
  EXPECT_TRUE(operation.is_done());
}

}  // namespace
}  // namespace engine
