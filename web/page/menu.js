// The menu "⋯" of the touch controls: the game's function keys, full screen, filling the
// window, and keeping the last game.
import { $ } from './common.js';
import { toggleFill, toggleFullscreen } from './screen.js';
import { texts } from './texts.js';

export const more = $('more');
[...document.querySelectorAll('#more button:not(#more-close)')].forEach((button, i) => {
  button.textContent = texts.more[i];
});

export function closeMore() {
  more.hidden = true;
}

$('more-button').addEventListener('pointerdown', (event) => event.preventDefault());
$('more-button').addEventListener('click', () => {
  more.hidden = !more.hidden;
});
$('more-close').addEventListener('pointerdown', (event) => event.preventDefault());
$('more-close').addEventListener('click', closeMore);
$('more-fullscreen').addEventListener('pointerdown', (event) => event.preventDefault());
$('more-fullscreen').addEventListener('click', () => {
  closeMore();
  toggleFullscreen();
});
$('more-fill').addEventListener('pointerdown', (event) => event.preventDefault());
$('more-fill').addEventListener('click', () => {
  closeMore();
  toggleFill();
});
$('more-keep').addEventListener('click', () => closeMore());
