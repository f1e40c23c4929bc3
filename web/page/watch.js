// Watching a game: one chosen with "Watch a game" or dropped anywhere on the page is handed to
// the program's --replay. Only while the program is not running: a game in progress is never
// thrown away for another one. After the program has ended, the page is loaded afresh with it.
import { $, body, notice, page } from './common.js';
import { start } from './program.js';
import { plainName, readAtMost } from './recording.js';
import { handOver } from './replay.js';
import { texts } from './texts.js';

$('watch').textContent = $('watch-cover').textContent = $('watch-ended').textContent =
  texts.watch;

export async function watch(file) {
  if (page.state === 'running' || page.state === 'reloading') {
    notice(texts.watchLater);
    return;
  }
  if (page.state !== 'ready' && page.state !== 'ended') return;
  let replay;
  try {
    replay = { name: plainName(file.name), bytes: await readAtMost(file) };
  } catch (e) {
    // A folder dropped, a file gone or unreadable.
    notice(`${file.name}: ${e && e.message ? e.message : e}`);
    return;
  }
  if (page.state !== 'ready' && page.state !== 'ended') return;
  if (page.state === 'ready') {
    page.replay = replay;
    start(null);
  } else if (page.state === 'ended') {
    page.state = 'reloading';
    try {
      await handOver(replay);
    } catch (e) {
      // No storage (a private window may have none): the page stays as it is and says so.
      page.state = 'ended';
      notice(texts.noHandOver + (e && e.message ? e.message : String(e)));
      return;
    }
    location.reload();
  }
}

$('watch-file').addEventListener('change', (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (file) watch(file);
});
for (const id of ['watch', 'watch-cover', 'watch-ended']) {
  $(id).addEventListener('click', (event) => {
    event.stopPropagation();  // not a click on the cover that starts a game
    event.currentTarget.blur();
    if (page.state === 'running') notice(texts.watchLater);
    else if (page.state === 'ready' || page.state === 'ended') $('watch-file').click();
  });
}
// A file dropped anywhere on the page.
document.addEventListener('dragover', (event) => {
  if (![...event.dataTransfer.types].includes('Files')) return;
  event.preventDefault();
  // Taken also while the program runs, so that the page can say why it does not watch it.
  event.dataTransfer.dropEffect = 'copy';
  body.classList.add('dropping');
});
document.addEventListener('dragleave', () => body.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
  body.classList.remove('dropping');
  const file = event.dataTransfer && event.dataTransfer.files[0];
  if (!file) return;
  event.preventDefault();
  watch(file);
});
