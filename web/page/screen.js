// The screen: the game's size in the window, the legend of the player's controls, and the
// browser's full screen.
import { $, body, page, stage } from './common.js';
import { legends, texts } from './texts.js';

$('fullscreen').textContent = texts.fullscreen;
$('fill-text').textContent = texts.fill;

// Where the browser has no element full screen (Safari on an iPhone), the page offers none.
export const fullscreenAvailable = typeof stage.requestFullscreen === 'function' &&
                                   document.fullscreenEnabled !== false;

// --- The legend: what the player has, keys, touch or a gamepad ---

// Under the game in the footer; on a phone held upright also between the game and the
// controls, where it stays in full screen.
export function showLegend(kind) {
  const entries = legends[kind === 'touch' && !fullscreenAvailable ? 'touchWindowed' : kind];
  // On a phone the footer's row is one line: the short word.
  $('fill-text').textContent = kind === 'touch' ? texts.more[texts.more.length - 1] : texts.fill;
  for (const legend of [$('keys'), $('touch-keys')]) {
    legend.replaceChildren(...entries.flatMap(([names, word], i) => [
      ...names.map((name) => Object.assign(document.createElement('kbd'), { textContent: name })),
      ' ' + word + (i + 1 < entries.length ? ' · ' : ''),
    ]));
  }
}

// --- The size of the game: whole multiples where 1x fits, every row kept where it does not ---

const fillChoice = $('fill');
try {
  fillChoice.checked = localStorage.getItem('trazo.fill') === '1';
} catch (e) { /* no storage: even pixels */ }

// Room for a thumb's controls. Held landscape, a column each side of the game at least this
// wide: from 640 x 360 up the game takes the whole height, and on a smaller phone it is still
// larger than upright. Below that, two of the right thumb's buttons no longer fit side by side,
// and they stand in one column.
const SideAtLeast = 80;
const SideForTwoColumns = 150;
// Held upright, the band below the game and its legend: two rows of buttons, or the ring.
const BandHeight = 180;
// The direction control's ring, as wide as its place allows.
const RingAtMost = 132;

function outerHeight(element) {
  if (element.offsetParent === null) return 0;
  const style = getComputedStyle(element);
  return element.getBoundingClientRect().height + parseFloat(style.marginTop) +
         parseFloat(style.marginBottom);
}

export function layout() {
  const width = window.innerWidth, height = window.innerHeight;
  const landscape = width > height;
  body.classList.toggle('landscape', landscape);
  body.classList.toggle('portrait', !landscape);
  body.classList.toggle('no-fullscreen', !fullscreenAvailable);
  const touch = body.classList.contains('touch');
  const full = document.fullscreenElement === stage;
  const footer = document.querySelector('footer');
  const footerHeight = full ? 0 : outerHeight(footer);
  let roomWidth = width, roomHeight = height - footerHeight;
  // Room for a thumb's controls: columns beside the game, or a band below it and its legend.
  if (touch && landscape) roomWidth -= 2 * SideAtLeast;
  else if (touch) roomHeight -= outerHeight($('touch-keys')) + BandHeight;
  const ratio = window.devicePixelRatio || 1;
  let scale = Math.max(0.1, Math.min(roomWidth / 640, roomHeight / 480));
  if (!fillChoice.checked && scale >= 1) {
    // The largest whole number of screen pixels a game pixel: every block the same size.
    scale = Math.floor(scale * ratio + 1e-6) / ratio;
  }
  // Whole screen pixels for the canvas's edges.
  const gameWidth = Math.floor(640 * scale * ratio) / ratio;
  const gameHeight = Math.floor(480 * scale * ratio) / ratio;
  // Below one screen pixel a game pixel, averaging keeps every row legible.
  const smooth = gameHeight * ratio < 480;
  body.classList.toggle('smooth', smooth);
  const side = landscape ? (width - gameWidth) / 2 : width / 2;
  body.classList.toggle('narrow', touch && landscape && side < SideForTwoColumns);
  const root = document.documentElement.style;
  root.setProperty('--game-width', gameWidth + 'px');
  root.setProperty('--game-height', gameHeight + 'px');
  root.setProperty('--ring', Math.floor(Math.max(48, Math.min(RingAtMost, side - 8))) + 'px');
  page.layout = { scale: gameWidth / 640, screenPixels: (gameWidth * ratio) / 640, smooth,
                  width: gameWidth, height: gameHeight, landscape, touch };
}
window.addEventListener('resize', layout);
document.addEventListener('fullscreenchange', layout);
if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
export function chooseFill(fill) {
  fillChoice.checked = fill;
  try {
    localStorage.setItem('trazo.fill', fill ? '1' : '0');
  } catch (e) { /* kept for this visit only */ }
  layout();
}
export function toggleFill() {
  chooseFill(!fillChoice.checked);
}
fillChoice.addEventListener('change', () => {
  chooseFill(fillChoice.checked);
  fillChoice.blur();  // Space belongs to the game
});

// --- The browser's full screen ---

export function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (fullscreenAvailable) {
    stage.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      // A phone turned to landscape, where the browser can hold it so.
      if (page.input === 'touch' && screen.orientation && screen.orientation.lock) {
        screen.orientation.lock('landscape').catch(() => {});
      }
    }, () => {});
  }
}
$('fullscreen').addEventListener('click', (event) => {
  toggleFullscreen();
  event.currentTarget.blur();  // Space and Enter belong to the game, not to this button
});
