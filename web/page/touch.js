// The touch controls: the direction control under the left thumb, OK, Back and Pause under the
// right one, and the keys of the menu "⋯", all pressing keys for the player into the same queue
// the keyboard's keys go to. The page never scrolls, zooms or selects under the fingers.
import { $, page } from './common.js';
import { closeMore, more } from './menu.js';
import { texts } from './texts.js';

const VK = { left: 37, up: 38, right: 39, down: 40, enter: 13, escape: 27 };

$('back-button').textContent = texts.back;

// The page never scrolls, zooms, selects or opens a context menu under the fingers.
for (const kind of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart']) {
  document.addEventListener(kind, (event) => event.preventDefault());
}
// A message box taller than the screen still scrolls.
document.addEventListener('touchmove', (event) => {
  if (!$('box').contains(event.target)) event.preventDefault();
}, { passive: false });
document.addEventListener('dblclick', (event) => event.preventDefault());

// --- Keys the page presses for the player: the same queue the keyboard's keys go to ---

// Each key held by the page, with who holds it (a finger, a button): pressed for the first,
// released after the last.
const holders = new Map();
page.heldKeys = () => [...holders.keys()];

function sendKey(key, down) {
  if (page.state === 'running' && typeof Module._trazo_page_key === 'function') {
    Module._trazo_page_key(key, down ? 1 : 0);
    // A slide of the stick or a tap's late release is no event that ends the program's rest.
    if (typeof Module.trazoWake === 'function') Module.trazoWake();
  }
}
function press(key, holder) {
  const set = holders.get(key) || new Set();
  if (set.has(holder)) return;
  set.add(holder);
  holders.set(key, set);
  if (set.size === 1) sendKey(key, true);
}
function release(key, holder) {
  const set = holders.get(key);
  if (!set || !set.delete(holder)) return;
  if (set.size === 0) {
    holders.delete(key);
    sendKey(key, false);
  }
}
export function releaseEverything() {
  for (const key of [...holders.keys()]) {
    holders.delete(key);
    sendKey(key, false);
  }
  stick.end();
  for (const held of document.querySelectorAll('.held')) held.classList.remove('held');
}

// --- The direction control: holding it holds exactly one cursor key ---

const stick = (() => {
  const zone = $('left');
  const ring = $('stick');
  const DeadZone = 12;      // CSS pixels the thumb moves before a direction is held
  const Reach = 56;         // the centre follows a thumb that slides beyond this
  const Turn = 1.3;         // the other axis must lead by this much to change the direction
  let finger = null, x0 = 0, y0 = 0, key = 0;
  // The control moved under a held thumb (the phone turned): the ring waits at its rest, and the
  // thumb's next move takes it up again, holding the same direction.
  let moved = false;
  const Toward = { [VK.left]: [-1, 0], [VK.right]: [1, 0], [VK.up]: [0, -1], [VK.down]: [0, 1] };
  const arrows = new Map([...ring.querySelectorAll('.arrow')].map((a) => [+a.dataset.key, a]));

  function hold(next) {
    if (next === key) return;
    if (key) {
      release(key, 'stick');
      arrows.get(key).classList.remove('held');
    }
    key = next;
    if (key) {
      press(key, 'stick');
      arrows.get(key).classList.add('held');
    }
  }
  function place(x, y) {
    const box = zone.getBoundingClientRect();
    zone.style.setProperty('--stick-x', x - box.left + 'px');
    zone.style.setProperty('--stick-y', y - box.top + 'px');
  }
  function move(x, y) {
    if (moved) {
      moved = false;
      const [tx, ty] = Toward[key] || [0, 0];
      x0 = x - tx * DeadZone * 2;
      y0 = y - ty * DeadZone * 2;
      place(x0, y0);
    }
    let dx = x - x0, dy = y - y0;
    const distance = Math.hypot(dx, dy);
    if (distance > Reach) {
      x0 = x - (dx * Reach) / distance;
      y0 = y - (dy * Reach) / distance;
      place(x0, y0);
      dx = x - x0;
      dy = y - y0;
    }
    if (Math.hypot(dx, dy) < DeadZone) {
      hold(0);
      return;
    }
    const horizontal = key === VK.left || key === VK.right;
    const vertical = key === VK.up || key === VK.down;
    let across = Math.abs(dx) >= Math.abs(dy);
    if (horizontal) across = Math.abs(dy) <= Math.abs(dx) * Turn;
    if (vertical) across = Math.abs(dx) > Math.abs(dy) * Turn;
    hold(across ? (dx < 0 ? VK.left : VK.right) : (dy < 0 ? VK.up : VK.down));
  }
  function end() {
    finger = null;
    moved = false;
    hold(0);
    ring.classList.remove('active');
    zone.style.removeProperty('--stick-x');
    zone.style.removeProperty('--stick-y');
  }
  zone.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (finger !== null) return;
    finger = event.pointerId;
    try {
      zone.setPointerCapture(finger);
    } catch (e) { /* a synthetic pointer */ }
    x0 = event.clientX;
    y0 = event.clientY;
    place(x0, y0);
    ring.classList.add('active');
  });
  zone.addEventListener('pointermove', (event) => {
    if (event.pointerId === finger) move(event.clientX, event.clientY);
  });
  for (const kind of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    zone.addEventListener(kind, (event) => {
      if (event.pointerId === finger) end();
    });
  }
  // The page laid out anew (the phone turned, the window resized) while the thumb is down: the
  // old place may lie over the game now, so the ring goes to its rest in its new place at once.
  function rest() {
    if (finger === null) return;
    moved = true;
    zone.style.removeProperty('--stick-x');
    zone.style.removeProperty('--stick-y');
  }
  window.addEventListener('resize', rest);
  return { end };
})();

// --- Buttons: OK, Back, Pause, and the keys in the menu of the rest ---

// A tap holds its key at least this long: the browser may hand over a quick tap's touch and
// release together, and the screens that poll a key (the title's Enter) would miss it.
const ShortestPress = 100;
for (const button of document.querySelectorAll('button[data-key]')) {
  const key = +button.dataset.key;
  const inMenu = more.contains(button);
  let pressedAt = 0;
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();  // no focus, no text selection, no compatibility mouse events
    const holder = 'button' + event.pointerId;
    button.dataset.holder = holder;
    try {
      button.setPointerCapture(event.pointerId);
    } catch (e) { /* a synthetic pointer */ }
    button.classList.add('held');
    pressedAt = performance.now();
    press(key, holder);
  });
  const up = (event) => {
    const holder = 'button' + event.pointerId;
    if (button.dataset.holder !== holder) return;
    delete button.dataset.holder;
    button.classList.remove('held');
    const early = pressedAt + ShortestPress - performance.now();
    if (early > 0) setTimeout(() => release(key, holder), early);
    else release(key, holder);
    if (inMenu && event.type === 'pointerup') closeMore();
  };
  for (const kind of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    button.addEventListener(kind, up);
  }
}

// A key tapped for the player from elsewhere on the page ("Best games" gives the running
// program F3), held as long as a button's tap.
export function tapKey(key) {
  press(key, 'page');
  setTimeout(() => release(key, 'page'), ShortestPress);
}
