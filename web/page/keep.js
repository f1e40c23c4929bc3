// Recorded games kept: the program records every game played (its own --record) into a folder
// of its file system; each file it closes there is offered as "Keep this game".
import { $, gamesFolder, page } from './common.js';
import { recordingFigures } from './recording.js';
import { texts } from './texts.js';

page.games = [];

$('ended-keep').textContent = $('more-keep').textContent = texts.keep;

// trazo-2026-12-13-level-3-score-1234.trz, the day the game ended; a second game of the same
// day and figures gets -2, and so on.
function keepName(figures) {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  const day = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
  const stem = `trazo-${day}-level-${figures.level}-score-${figures.score}`;
  let name = stem + '.trz';
  for (let i = 2; page.games.some((game) => game.name === name); ++i) name = `${stem}-${i}.trz`;
  return name;
}

export function offerGame(path) {
  if (!/^game(-\d+)?\.trz$/.test(path.split('/').pop()) ||
      path.slice(0, path.lastIndexOf('/')) !== gamesFolder) return;
  let bytes;
  try {
    bytes = FS.readFile(path);
    FS.unlink(path);  // the page holds it now; the memory is the player's
  } catch (e) {
    return;
  }
  const figures = recordingFigures(bytes);
  if (!figures) return;
  const name = keepName(figures);
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  page.games.push({ name, url, level: figures.level, score: figures.score, ended: new Date() });
  showGames();
}

// An earlier game by the time it ended and its figures: "21:04 level 1, score 0". Two that
// ended in the same minute get the seconds too.
function gameLabel(game) {
  const two = (n) => String(n).padStart(2, '0');
  const minute = (date) => `${two(date.getHours())}:${two(date.getMinutes())}`;
  const ended = game.ended;
  let time = minute(ended);
  if (page.games.some((other) => other !== game && minute(other.ended) === time)) {
    time += ':' + two(ended.getSeconds());
  }
  return `${time} ${texts.level} ${game.level}, ${texts.score} ${game.score}`;
}

function gameLink(game, newest) {
  const link = Object.assign(document.createElement('a'), {
    href: game.url, download: game.name, title: game.name,
    textContent: newest ? texts.keep : gameLabel(game),
  });
  if (newest) link.className = 'keep';
  return link;
}

// The earlier games shown in the footer's row beside the newest; the rest are behind "more".
const ShownAtMost = 3;
const list = $('games-list');

// The newest game is "Keep this game" (in the footer, the touch menu and the ended screen); the
// earlier ones of this visit follow it in the footer, newest first, on one line: as many as fit
// (three at most), the rest in the list "more" opens.
function showGames() {
  const row = $('games');
  const earlier = page.games.slice(0, -1).reverse();
  for (let shown = Math.min(ShownAtMost, earlier.length); shown >= 0; --shown) {
    const behind = earlier.slice(shown);
    row.replaceChildren(...(earlier.length ? [texts.games] : []),
                        gameLink(page.games[page.games.length - 1], true),
                        ...earlier.slice(0, shown).map((game) => gameLink(game, false)));
    if (behind.length) {
      const button = Object.assign(document.createElement('button'), {
        type: 'button', id: 'games-more', textContent: `${texts.moreGames} (${behind.length})`,
      });
      button.setAttribute('aria-expanded', 'false');
      row.append(button);
    }
    list.replaceChildren(...behind.map((game) => gameLink(game, false)));
    list.hidden = true;  // a new game closes it
    // One line: the row holds what it shows without cutting it.
    if (row.offsetParent === null || row.scrollWidth <= row.clientWidth + 1) break;
  }
  const game = page.games[page.games.length - 1];
  for (const link of [$('ended-keep'), $('more-keep')]) {
    link.href = game.url;
    link.download = game.name;
    link.title = game.name;
    link.hidden = false;
  }
}
function showList(shown) {
  list.hidden = !shown;
  const button = $('games-more');
  if (button) button.setAttribute('aria-expanded', String(shown));
}
$('games').addEventListener('click', (event) => {
  if (event.target.id !== 'games-more') return;
  showList(list.hidden);
  event.target.blur();  // Space and Enter belong to the game
});
// A game chosen from the list, or a touch or click anywhere else, closes it.
list.addEventListener('click', (event) => {
  if (event.target.tagName === 'A') showList(false);
});
document.addEventListener('pointerdown', (event) => {
  if (!list.hidden && !list.contains(event.target) && event.target.id !== 'games-more') {
    showList(false);
  }
}, true);
// The row fits the window anew when the window changes.
window.addEventListener('resize', () => {
  if (page.games.length) showGames();
});
