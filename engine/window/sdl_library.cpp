/*
 * Fills a table of SDL function pointers from the shared library at run time, and hands out either
 * the complete table or the reason there is none.
 */
#include "engine/window/sdl_library.h"

#include "engine/core/system_library.h"

namespace engine {
namespace {

base::Result<SdlLibrary, std::string> load() {
  // The soname of SDL 2, whose functions keep their ABI across its minor versions.
  auto libraries = SystemLibraries::open({"libSDL2-2.0.so.0"});
  if (!libraries) return libraries.error();
  SdlLibrary sdl{};
// Uses one name for both the table member and the looked-up symbol, so members must be spelled
// exactly as SDL exports them. A new function needs a member in SdlLibrary and a line here.
#define ENGINE_FIND(name) libraries->find(sdl.name, #name)
  ENGINE_FIND(SDL_GetError);
  ENGINE_FIND(SDL_InitSubSystem);
  ENGINE_FIND(SDL_QuitSubSystem);
  ENGINE_FIND(SDL_GetCurrentVideoDriver);
  ENGINE_FIND(SDL_GetDisplayUsableBounds);
  ENGINE_FIND(SDL_CreateWindow);
  ENGINE_FIND(SDL_DestroyWindow);
  ENGINE_FIND(SDL_GetWindowID);
  ENGINE_FIND(SDL_GetWindowSize);
  ENGINE_FIND(SDL_CreateRenderer);
  ENGINE_FIND(SDL_DestroyRenderer);
  ENGINE_FIND(SDL_CreateTexture);
  ENGINE_FIND(SDL_DestroyTexture);
  ENGINE_FIND(SDL_SetTextureBlendMode);
  ENGINE_FIND(SDL_UpdateTexture);
  ENGINE_FIND(SDL_RenderClear);
  ENGINE_FIND(SDL_RenderCopy);
  ENGINE_FIND(SDL_RenderPresent);
  ENGINE_FIND(SDL_PollEvent);
  ENGINE_FIND(SDL_OpenAudioDevice);
  ENGINE_FIND(SDL_CloseAudioDevice);
  ENGINE_FIND(SDL_PauseAudioDevice);
  ENGINE_FIND(SDL_QueueAudio);
  ENGINE_FIND(SDL_GetQueuedAudioSize);
  ENGINE_FIND(SDL_ClearQueuedAudio);
#undef ENGINE_FIND
  // Checked once after all lookups, so a table with an unfound function is never returned.
  if (!libraries->missing().empty()) return "SDL lacks " + libraries->missing();
  return sdl;
}

}  // namespace

base::Result<const SdlLibrary*, std::string> sdl_library() { return loaded_once<SdlLibrary, load>(); }

}  // namespace engine
