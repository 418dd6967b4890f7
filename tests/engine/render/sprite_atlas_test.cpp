/*
 * Reads sprite atlases from JSON and checks the request flow that fetches them by tag.
 * read_sprite_atlas gets its texture through a loader function, here sheet, and rejects the whole
 * atlas if any entry is bad. SpriteAtlasRequests passes a tag to the handler together with an
 * answer callback, which may be called later; the atlas is then kept and repeated requests skip
 * the handler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/sprite_atlas.h"

namespace engine {
namespace {

// Knows a single name and gives 64 by 32 pixels, exactly room for two 32-pixel icons side by side.
LoadResult<std::shared_ptr<Texture2D>> sheet(std::string_view name) {
  if (name != "ui/sheet") return load_error(LoadErrorCode::kNotFound, "no texture");
  return std::make_shared<Texture2D>(64, 32);
}

TEST(SpriteAtlas, SpritesAreCutByNameAndBadRectsAreRefused) {
  auto atlas = read_sprite_atlas(R"({"tag": "icons", "texture": "ui/sheet",
      "sprites": [{"name": "coin", "rect": [0, 0, 32, 32]}, {"name": "gem", "rect": [32, 0, 32, 32]}]})",
                                 "icons", sheet);
  ASSERT_TRUE(atlas) << atlas.error().message;
  EXPECT_EQ(atlas.value()->sprite_count(), 2);
  ASSERT_TRUE(atlas.value()->get_sprite("gem"));
  EXPECT_EQ(atlas.value()->get_sprite("gem")->rect().x, 32);
  EXPECT_EQ(atlas.value()->get_sprite("ruby"), nullptr);
  // In order: a rectangle reaching 40 + 32 = 72 on a 64-wide sheet, one name used twice, a texture
  // the loader does not know, and missing texture and sprites.
  for (
      const char* bad :
      {R"({"tag": "i", "texture": "ui/sheet", "sprites": [{"name": "a", "rect": [40, 0, 32, 32]}]})",
       R"({"tag": "i", "texture": "ui/sheet", "sprites": [{"name": "a", "rect": [0, 0, 1, 1]}, {"name": "a", "rect": [0, 0, 1, 1]}]})",
       R"({"tag": "i", "texture": "ui/other", "sprites": []})", R"({"tag": "i"})"})
    EXPECT_FALSE(read_sprite_atlas(bad, "i", sheet)) << bad;
}

TEST(SpriteAtlas, RequestsByTagGoToTheHandlerAndItsAnswerIsKept) {
  SpriteAtlasRequests requests;
  auto sink = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(sink);
  // Without a handler the request is not an error, only a logged warning, and the callback may be
  // left out.
  requests.request("icons");
  EXPECT_TRUE(sink->contains(LogLevel::warning, "nothing answers atlas requests"));

  std::vector<std::string> asked;
  SpriteAtlasAnswer pending;
  requests.set_handler([&](const std::string& tag, SpriteAtlasAnswer answer) {
    asked.push_back(tag);
    pending = std::move(answer);  // answered later, as a download would
  });
  std::shared_ptr<SpriteAtlas> got;
  requests.request("icons", [&](std::shared_ptr<SpriteAtlas> atlas) { got = std::move(atlas); });
  // The handler has stored the answer but not called it, so the requester is still waiting.
  EXPECT_EQ(got, nullptr);
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->tag = "icons";
  pending(atlas);
  EXPECT_EQ(got, atlas);
  // Cleared so that the next check can only pass through the second callback.
  got = nullptr;
  requests.request("icons", [&](std::shared_ptr<SpriteAtlas> a) { got = std::move(a); });
  EXPECT_EQ(got, atlas) << "a kept atlas is answered at once";
  // Asked once in all: the second request was served from the kept atlas.
  EXPECT_EQ(asked, (std::vector<std::string>{"icons"}));
}

}  // namespace
}  // namespace engine
