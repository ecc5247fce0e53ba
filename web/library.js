// JavaScript helpers that the game's C and C++ code calls in the browser build.
mergeInto(LibraryManager.library, {
  // SDL2, built outside emscripten's ports, calls these two from its audio and joystick code;
  // depending on them here makes sure they are in the program.
  gw_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  gw_keep_sdl_helpers: function () {},

  // After a committed write of the saved progress: copy the save folder to the browser's storage.
  gw_sync_saved_files: function () {
    if (Module.gwSync) Module.gwSync();
  },
});
