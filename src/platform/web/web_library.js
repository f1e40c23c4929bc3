// JavaScript the SDL library's Web Audio code calls by name from its inline scripts, which cannot
// ask for it themselves: starting a suspended audio context on the player's first key or click,
// and calling back into the program. Linked in through this entry's dependencies.
mergeInto(LibraryManager.library, {
  trazo_web_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  trazo_web_runtime: function() {},
});
