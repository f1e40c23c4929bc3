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
  page.games.push({ name, url, level: figures.level, score: figures.score });
  showGames();
}

// The newest game is "Keep this game" (in the footer, the touch menu and the ended screen); the
// earlier ones of this visit stay in the footer by their figures.
function showGames() {
  const list = $('games');
  const newest = page.games.length - 1;
  list.replaceChildren(...page.games.flatMap((game, i) => {
    const link = Object.assign(document.createElement('a'), {
      href: game.url, download: game.name, title: game.name,
      textContent: i === newest ? texts.keep
                                : `${texts.level} ${game.level}, ${texts.score} ${game.score}`,
    });
    if (i === newest) link.className = 'keep';
    return [' ', link];
  }));
  if (page.games.length > 1) list.prepend(texts.games);
  const game = page.games[newest];
  for (const link of [$('ended-keep'), $('more-keep')]) {
    link.href = game.url;
    link.download = game.name;
    link.title = game.name;
    link.hidden = false;
  }
}
