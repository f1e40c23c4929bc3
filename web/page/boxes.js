// The program's message boxes as the page's dialog: modal, the keyboard theirs while open.
import { $, canvas, page } from './common.js';
import { texts } from './texts.js';
import { releaseEverything } from './touch.js';

$('box-cancel').textContent = texts.cancel;

let answerBox = null;

function boxKey(event) {
  if (!page.boxOpen) return;
  // Key-downs are the box's; releases still reach the game, so that its key table lets go.
  event.preventDefault();
  event.stopImmediatePropagation();
  if (event.repeat) return;
  if (event.key === 'Enter' || event.key === ' ') answerBox(true);
  else if (event.key === 'Escape') answerBox($('box-cancel').hidden);
}

export function showBox(caption, text, withCancel, done) {
  const box = $('box');
  releaseEverything();
  $('box-caption').textContent = caption;
  $('box-text').textContent = text;
  $('box-cancel').hidden = !withCancel;
  answerBox = (ok) => {
    window.removeEventListener('keydown', boxKey, true);
    page.boxOpen = false;
    answerBox = null;
    box.close();
    canvas.focus();
    done(ok);
  };
  window.addEventListener('keydown', boxKey, true);
  page.boxOpen = true;
  box.showModal();
  $('box-ok').focus();
}
$('box-ok').addEventListener('click', () => answerBox && answerBox(true));
$('box-cancel').addEventListener('click', () => answerBox && answerBox(false));
$('box').addEventListener('cancel', (event) => event.preventDefault());
