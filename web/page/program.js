// The program: its files loaded with the bytes shown as they come, its file system, its start on
// the player's first click, tap, key or gamepad button (browsers allow sound only after one),
// what it says, and its end.
import { $, body, canvas, cover, folder, gamesFolder, notice, page, playAgain, watchFolder }
  from './common.js';
import { holdWakeLock, showPaused } from './away.js';
import { bestFileClosed, loadBest, mountBest, saveBest } from './best-store.js';
import { showBox } from './boxes.js';
import { offerDump } from './dumps.js';
import { offerGame } from './keep.js';
import { keepSite } from './offline.js';
import { replayAsked, watchCoverText } from './replay.js';
import { toggleFullscreen } from './screen.js';
import { texts } from './texts.js';
import { releaseEverything } from './touch.js';

const archives = ['ONLY.ONE', 'DATA.ONE', 'AUDIO.ONE', 'VIDEO.ONE'];

page.said = [];
page.replayOutcome = null;
page.watching = false;

$('again').textContent = texts.again;

function showOver(element, text) {
  element.querySelector('p').textContent = text;
  element.hidden = false;
}

function failed(what) {
  page.state = 'failed';
  body.classList.remove('running');
  $('ended').hidden = true;
  $('progress').hidden = true;
  $('progress-text').textContent = '';
  showOver(cover, texts.failed + what);
}

// --- The program's file system: the archives, the games it records and the game it watches ---

function prepareGameFolders() {
  FS.mkdir(gamesFolder);
  FS.mkdir(watchFolder);
}

function programArguments() {
  if (!page.replay) return ['--record', 'games/game.trz'];
  const { name, bytes } = page.replay;
  FS.writeFile(`${watchFolder}/${name}`, bytes);
  page.replay.bytes = null;
  page.watching = true;
  return ['--replay', 'watch/' + name];
}

// --- What the program says ---

// The program's last words on its error output, shown when it ends with an error (a recording
// it cannot replay says why); a replay's end, said on its standard output, shown for a while.
function heardProgram(text, error) {
  if (error) {
    page.said.push(text);
    if (page.said.length > 4) page.said.shift();
  } else if (/^trazo: the replay /.test(text)) {
    page.replayOutcome = text;
    const words = text.slice('trazo: '.length);
    notice(words.charAt(0).toUpperCase() + words.slice(1));
  }
}

function showProgramWords(status) {
  const said = $('ended-said');
  said.textContent = status ? page.said.join('\n') : '';
  said.hidden = !said.textContent;
}

// --- Starting and ending ---

export function coverText() {
  if (page.replay) return watchCoverText();
  return page.input === 'touch' ? texts.tap : texts.start;
}

function showCoverNote() {
  const note = $('cover-note');
  note.textContent = [page.coverNote, page.best.coverNote].filter(Boolean).join('\n');
  note.hidden = !note.textContent;
}

// The key that started the program, while it is held: it belongs to that start, never to the
// ended page. A program that ends at once (a recording it refuses) would otherwise have its
// answer replaced by a new page: the key's own press, or its repeats over the focused "Play
// again", would play again at once.
let startingKey = null;
const keyOf = (event) => event.code || event.key;

export function start(event) {
  if (page.state !== 'ready') return;
  if (event) event.preventDefault();
  if (event && event.type === 'keydown') startingKey = keyOf(event);
  window.removeEventListener('keydown', start, true);
  cover.removeEventListener('click', start);
  cover.hidden = true;
  page.state = 'running';
  body.classList.add('running');
  canvas.focus();
  // A tap on a phone also takes the whole screen, where the browser allows it.
  if (event && page.input === 'touch' && !document.fullscreenElement) toggleFullscreen();
  holdWakeLock();
  Module.callMain(programArguments());
  showPaused();
}

function ready() {
  page.state = 'ready';
  $('progress').hidden = true;
  $('progress-text').textContent = '';
  showCoverNote();
  showOver(cover, coverText());
  cover.addEventListener('click', start);
  window.addEventListener('keydown', start, true);
  keepSite();
}

function ended(status) {
  if (page.state === 'failed') return;
  page.state = 'ended';
  body.classList.remove('running');
  showProgramWords(status);
  saveBest();
  releaseEverything();
  holdWakeLock();
  showPaused();
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  showOver($('ended'), texts.ended);
  $('again').focus();
}
$('again').addEventListener('click', playAgain);
window.addEventListener('keydown', (event) => {
  if (page.state !== 'ended') return;
  if (startingKey !== null && keyOf(event) === startingKey) {
    event.preventDefault();  // not even the focused button's click
    return;
  }
  if (event.repeat) return;
  if (event.key === 'Enter' || event.key === ' ') {
    event.preventDefault();
    playAgain();
  }
});
window.addEventListener('keyup', (event) => {
  if (startingKey !== null && keyOf(event) === startingKey) startingKey = null;
});
window.addEventListener('blur', () => {
  startingKey = null;
});

// --- Loading: the program and the archives, with the bytes shown as they come ---

const loaded = new Map();
function showProgress() {
  const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
  const progress = $('progress');
  if (page.total > 0) {
    progress.max = page.total;
    progress.value = Math.min(page.loaded, page.total);
    $('progress-text').textContent =
      `${megabytes(page.loaded)} ${texts.of} ${megabytes(page.total)} MB`;
  } else {
    progress.removeAttribute('value');
    $('progress-text').textContent = `${megabytes(page.loaded)} MB`;
  }
}

async function fetchCounting(name) {
  const response = await fetch(name);
  if (!response.ok || !response.body) throw new Error(name + texts.missing);
  const reader = response.body.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    length += value.length;
    page.loaded += value.length;
    showProgress();
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

export async function load() {
  cover.querySelector('p').textContent = texts.loading;
  try {
    // The site's own list of its files and their sizes, for the bar.
    const site = await (await fetch('site.json', { cache: 'no-cache' })).json();
    page.version = site.version;
    page.total = Object.values(site.files).reduce((sum, bytes) => sum + bytes, 0);
  } catch (e) {
    page.total = 0;
  }
  showProgress();
  try {
    const names = ['trazo.wasm', ...archives];
    const [files] = await Promise.all([Promise.all(names.map(fetchCounting)), replayAsked(),
                                   loadBest()]);
    names.forEach((name, i) => loaded.set(name, files[i]));
  } catch (e) {
    failed(e.message || String(e));
    return;
  }
  const script = document.createElement('script');
  script.src = 'trazo.js';
  script.onerror = () => failed('trazo.js' + texts.missing);
  document.body.append(script);
}

window.Module = {
  canvas,
  print: (text) => {
    console.log(text);
    heardProgram(text, false);
  },
  printErr: (text) => {
    console.warn(text);
    heardProgram(text, true);
  },
  instantiateWasm(imports, receive) {
    WebAssembly.instantiate(loaded.get('trazo.wasm'), imports).then(
      (result) => {
        loaded.delete('trazo.wasm');
        receive(result.instance, result.module);
      },
      (error) => failed('trazo.wasm: ' + error));
    return {};
  },
  preRun: [
    () => {
      FS.mkdir(folder);
      FS.chdir(folder);
      prepareGameFolders();
      mountBest();
      for (const name of archives) {
        FS.writeFile(`${folder}/${name}`, loaded.get(name));
        loaded.delete(name);
      }
      // A file the game wrote and closed may be a screen dump.
      const close = FS.close;
      FS.close = function (stream) {
        const written = stream && stream.path && (stream.flags & 3) !== 0;
        const result = close.apply(this, arguments);
        if (written) {
          bestFileClosed(stream.path);
          offerDump(stream.path);
          offerGame(stream.path);
        }
        return result;
      };
    },
  ],
  onRuntimeInitialized: ready,
  onExit: ended,
  onAbort: (what) => failed(String(what)),
  trazoShowBox: showBox,
  trazoToggleFullscreen: toggleFullscreen,
};
