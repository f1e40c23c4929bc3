// The table of best games as the page shows it: "Best games" in the menu "⋯" and under the game
// opens the games kept in the browser's storage, best first (rank, score, level, the share of the
// field claimed in its last level, the day and time it ended), each with Watch (the page's
// replay) and Keep (a download). While the program runs, the program's own table (F3) answers
// instead: it stops the game while it is shown, and a game is watched only when none is played.
import { $, page } from './common.js';
import { closeMore } from './menu.js';
import { BestName } from './best-store.js';
import { recordingFigures } from './recording.js';
import { RecordingTrailerClaimedPixelsAt, RecordingTrailerSize } from './recording-format.js';
import { german, texts } from './texts.js';
import { tapKey } from './touch.js';
import { watch } from './watch.js';

const dialog = $('best');
const F3 = 114;
// The game's screen, 640 x 480, of which the program counts the claimed share.
const FieldPixels = 640 * 480;
const Magic = 'TRAZOREC';

$('best-caption').textContent = texts.bestCaption;
$('best-close').textContent = texts.close;
$('best-button').textContent = texts.best;
$('best-empty').textContent = texts.bestEmpty;
$('best-table').tHead.rows[0].replaceChildren(
  ...texts.bestHeads.map((head) => Object.assign(document.createElement('th'),
                                                 { textContent: head })),
  document.createElement('th'));

// A kept game by its name and its two ends, as the program reads its table: null for anything
// that is not one.
function bestGame(name, bytes) {
  const parts = BestName.exec(name);
  if (!parts || bytes.length < Magic.length + RecordingTrailerSize) return null;
  if (String.fromCharCode(...bytes.subarray(0, Magic.length)) !== Magic) return null;
  const figures = recordingFigures(bytes);
  if (!figures || figures.score !== Number(parts[7])) return null;
  const trailer = bytes.length - RecordingTrailerSize;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  const claimed = view.getInt32(trailer + RecordingTrailerClaimedPixelsAt, true);
  const [year, month, day, hour, minute, second] = parts.slice(1, 7).map(Number);
  return { name, bytes, level: figures.level, score: figures.score,
           share: claimed > 0 ? Math.floor(claimed * 100 / FieldPixels) : 0,
           ended: new Date(Date.UTC(year, month - 1, day, hour, minute, second)),
           number: parts[8] ? Number(parts[8]) : 1 };
}

// Higher score first; on equal scores the earlier game, then the lower number, then the name.
function ranksBefore(a, b) {
  return b.score - a.score || a.ended - b.ended || a.number - b.number ||
         (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
}

export function bestGames() {
  const stored = page.best.stored;
  if (!stored) return [];
  return [...stored].map(([name, bytes]) => bestGame(name, bytes)).filter(Boolean)
    .sort(ranksBefore).slice(0, 10);
}

const two = (n) => String(n).padStart(2, '0');
function endedText(date) {
  const day = german
    ? `${two(date.getDate())}.${two(date.getMonth() + 1)}.${date.getFullYear()}`
    : `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
  return [day, `${two(date.getHours())}:${two(date.getMinutes())}`];
}
const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, german ? '.' : ',');

let urls = [];
function showTable() {
  for (const url of urls) URL.revokeObjectURL(url);
  urls = [];
  const games = bestGames();
  const why = $('best-why');
  why.textContent = page.best.why ? (page.best.stored ? texts.bestNotSaved : texts.bestRefused) +
    page.best.why : '';
  why.hidden = !why.textContent;
  // Without storage the reason alone: nothing is kept here.
  $('best-empty').hidden = games.length > 0 || !page.best.stored;
  const table = $('best-table');
  table.hidden = games.length === 0;
  table.tBodies[0].replaceChildren(...games.map((game, i) => {
    const row = document.createElement('tr');
    const cell = (text, className) =>
      Object.assign(document.createElement('td'), { textContent: text, className });
    const ended = cell('', 'ended');
    for (const part of endedText(game.ended)) {
      ended.append(Object.assign(document.createElement('span'), { textContent: part }), ' ');
    }
    const url = URL.createObjectURL(new Blob([game.bytes], { type: 'application/octet-stream' }));
    urls.push(url);
    const watchButton = Object.assign(document.createElement('button'), {
      type: 'button', className: 'best-watch', textContent: texts.bestWatch, title: game.name,
    });
    watchButton.addEventListener('click', () => {
      dialog.close();
      watch(new File([game.bytes], game.name));
    });
    const keep = Object.assign(document.createElement('a'), {
      href: url, download: game.name, title: game.name, className: 'best-keep',
      textContent: texts.bestKeep,
    });
    const actions = cell('', 'actions');
    actions.append(watchButton, keep);
    row.append(cell(`${i + 1}.`, 'rank'), cell(grouped(game.score), 'number'),
               cell(String(game.level), 'number'), cell(`${game.share} %`, 'number'), ended,
               actions);
    return row;
  }));
}
page.best.listeners.push(() => {
  if (dialog.open) showTable();
});

export function openBest() {
  closeMore();
  if (page.state === 'running') {
    tapKey(F3);
    return;
  }
  showTable();
  dialog.showModal();
  // The best game first in sight: Close has the focus without the table scrolled to it.
  $('best-close').focus({ preventScroll: true });
  dialog.scrollTop = 0;
}

$('more-best').addEventListener('pointerdown', (event) => event.preventDefault());
$('more-best').addEventListener('click', openBest);
$('best-button').addEventListener('click', (event) => {
  event.currentTarget.blur();  // Space and Enter belong to the game
  openBest();
});
$('best-close').addEventListener('click', () => dialog.close());
// While the table is open the keys are its own: none starts or plays again behind it.
window.addEventListener('keydown', (event) => {
  if (dialog.open) event.stopImmediatePropagation();
}, true);
dialog.addEventListener('close', () => {
  if (page.state === 'running') $('canvas').focus();
});
