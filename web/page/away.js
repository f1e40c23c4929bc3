// Sound, the screen's wake lock and the pause while the page is away: a hidden tab is silent,
// and the page says why the program stands still while its window is not active.
import { $, page } from './common.js';
import { texts } from './texts.js';
import { releaseEverything } from './touch.js';

function audioContext() {
  return typeof Module !== 'undefined' && Module.SDL2 && Module.SDL2.audioContext;
}
// A hidden tab is silent; its game is frozen anyway.
function followVisibility() {
  const context = audioContext();
  if (context) {
    if (document.hidden) context.suspend().catch(() => {});
    else if (page.state === 'running') context.resume().catch(() => {});
  }
  if (document.hidden) releaseEverything();
  holdWakeLock();
  showPaused();
}
document.addEventListener('visibilitychange', followVisibility);

let wakeLock = null;
export function holdWakeLock() {
  const wanted = page.state === 'running' && !document.hidden;
  if (wanted && !wakeLock && navigator.wakeLock) {
    wakeLock = navigator.wakeLock.request('screen');
    wakeLock.then((lock) => {
      page.wakeLock = true;
      lock.addEventListener('release', () => {
        wakeLock = null;
        page.wakeLock = false;
      });
      if (page.state !== 'running') lock.release().catch(() => {});
    }, () => {
      wakeLock = null;
    });
  } else if (!wanted && wakeLock) {
    wakeLock.then((lock) => lock.release()).catch(() => {});
  }
}

// The program freezes while its window is not active; the page says why.
export function showPaused() {
  const away = page.state === 'running' && (document.hidden || !document.hasFocus());
  const paused = $('paused');
  if (away) {
    paused.querySelector('p').textContent = page.input === 'touch' ? texts.pausedTouch
                                                                   : texts.paused;
  }
  paused.hidden = !away;
  page.paused = away;
}
window.addEventListener('blur', () => {
  releaseEverything();
  showPaused();
});
window.addEventListener('focus', showPaused);

// Sound starts on the player's first gesture; a context suspended while the tab was hidden
// starts again with the next one.
for (const kind of ['pointerup', 'keydown']) {
  window.addEventListener(kind, () => {
    const context = audioContext();
    if (context && context.state === 'suspended' && !document.hidden &&
        page.state === 'running') {
      context.resume().catch(() => {});
    }
  }, true);
}
