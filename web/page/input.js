// Which controls the player has, keys, touch or a gamepad: the page shows the legend and the
// controls of the last one used. A gamepad's button starts the program and plays again; in a
// game the program reads the gamepads itself.
import { body, cover, page, playAgain } from './common.js';
import { showPaused } from './away.js';
import { closeMore } from './menu.js';
import { coverText, start } from './program.js';
import { layout, showLegend } from './screen.js';

export function useInput(kind) {
  if (page.input === kind) return;
  page.input = kind;
  body.classList.toggle('touch', kind === 'touch');
  if (kind !== 'touch') closeMore();
  showLegend(kind);
  if (page.state === 'ready') cover.querySelector('p').textContent = coverText();
  if (page.state === 'running') showPaused();
  layout();
}
window.addEventListener('pointerdown', (event) => {
  if (event.pointerType === 'touch') useInput('touch');
}, true);
window.addEventListener('keydown', () => useInput('keys'), true);

// --- Gamepads: a button starts the program and plays again; in a game the program reads them ---

let padsWatched = false;
let padWasPressed = false;
function watchPads() {
  const pads = [...(navigator.getGamepads ? navigator.getGamepads() : [])].filter((p) => p);
  if (pads.length === 0) {
    padsWatched = false;
    padWasPressed = false;
    return;
  }
  const pressed = pads.some((pad) => [...pad.buttons].some((b) => b && (b.pressed || b === 1)));
  const moved = pads.some((pad) => [...pad.axes].some((a) => Math.abs(a) > 0.5));
  if (pressed || moved) useInput('pad');
  if (pressed && !padWasPressed) {
    if (page.state === 'ready') start(null);
    else if (page.state === 'ended') playAgain();
  }
  padWasPressed = pressed;
  requestAnimationFrame(watchPads);
}
function startWatchingPads() {
  if (padsWatched) return;
  padsWatched = true;
  requestAnimationFrame(watchPads);
}
window.addEventListener('gamepadconnected', startWatchingPads);
if (navigator.getGamepads && [...navigator.getGamepads()].some((p) => p)) startWatchingPads();
