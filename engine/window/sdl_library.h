// sdl_library.h — the SDL functions the window and its sound call, loaded with the first
// window or sound device rather than at start.
//
//   SdlLibrary    the functions, by their SDL names
//   sdl_library   loads SDL once; the table, or why it could not be loaded
//
// SDL and the desktop libraries it pulls in cost every process about 5 MB of memory when
// linked, and a headless run never opens a window.
#pragma once

#include <SDL.h>

#include <string>

#include "base/result.h"

namespace engine {

struct SdlLibrary {
  decltype(&::SDL_GetError) SDL_GetError;
  decltype(&::SDL_InitSubSystem) SDL_InitSubSystem;
  decltype(&::SDL_QuitSubSystem) SDL_QuitSubSystem;
  decltype(&::SDL_GetCurrentVideoDriver) SDL_GetCurrentVideoDriver;
  decltype(&::SDL_GetDisplayUsableBounds) SDL_GetDisplayUsableBounds;
  decltype(&::SDL_CreateWindow) SDL_CreateWindow;
  decltype(&::SDL_DestroyWindow) SDL_DestroyWindow;
  decltype(&::SDL_GetWindowID) SDL_GetWindowID;
  decltype(&::SDL_GetWindowSize) SDL_GetWindowSize;
  decltype(&::SDL_CreateRenderer) SDL_CreateRenderer;
  decltype(&::SDL_DestroyRenderer) SDL_DestroyRenderer;
  decltype(&::SDL_CreateTexture) SDL_CreateTexture;
  decltype(&::SDL_DestroyTexture) SDL_DestroyTexture;
  decltype(&::SDL_SetTextureBlendMode) SDL_SetTextureBlendMode;
  decltype(&::SDL_UpdateTexture) SDL_UpdateTexture;
  decltype(&::SDL_RenderClear) SDL_RenderClear;
  decltype(&::SDL_RenderCopy) SDL_RenderCopy;
  decltype(&::SDL_RenderPresent) SDL_RenderPresent;
  decltype(&::SDL_PollEvent) SDL_PollEvent;
  decltype(&::SDL_OpenAudioDevice) SDL_OpenAudioDevice;
  decltype(&::SDL_CloseAudioDevice) SDL_CloseAudioDevice;
  decltype(&::SDL_PauseAudioDevice) SDL_PauseAudioDevice;
  decltype(&::SDL_QueueAudio) SDL_QueueAudio;
  decltype(&::SDL_GetQueuedAudioSize) SDL_GetQueuedAudioSize;
  decltype(&::SDL_ClearQueuedAudio) SDL_ClearQueuedAudio;
};

// Loaded once per process and kept; a failure is kept too.
base::Result<const SdlLibrary*, std::string> sdl_library();

}  // namespace engine
