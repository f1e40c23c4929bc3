// The best games kept in the browser's own storage. The program keeps each game that ranks among
// the ten in the folder /best of its file system, as it does in the player's data folder on a
// desktop, and reads its table (F3) from there; that folder lives in memory, so the page fills it
// from IndexedDB before the program starts and writes back what changed in it after each game the
// program kept, and when the program or the page ends. Storage refused (a private window, storage
// switched off, IndexedDB failing): no folder, so the program keeps nothing and its table stays
// empty; the page says why, once a visit of the tab.
import { notice, page } from './common.js';
import { MaxRecordingSize } from './recording-format.js';
import { texts } from './texts.js';

export const bestFolder = '/best';
// The names the program gives its kept games (game-YYYYMMDD-HHMMSS-SCORE.trz, -2 ... for a second
// game of one second and score): only such files are stored, read and removed.
export const BestName =
  /^game-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)-(0|[1-9]\d{0,9})(?:-([2-9]|[1-9]\d{1,2}))?\.trz$/;
// The program keeps ten; more in the store are not its doing, and only the first are read.
const MostFiles = 100;
const Database = 'trazo-best';
const Store = 'games';

// stored: the games in the browser's storage by name (their bytes), null without storage; why:
// what refused it.
page.best = { stored: null, why: '', persisted: null, saved: 0, coverNote: '', listeners: [] };

function storeOpened() {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open(Database, 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore(Store);
    opening.onerror = () => reject(opening.error);
    opening.onblocked = () => reject(new Error('blocked'));
    opening.onsuccess = () => resolve(opening.result);
  });
}

// USE(store) in one transaction of MODE, done when the transaction is.
async function inStore(mode, use) {
  const db = await storeOpened();
  try {
    await new Promise((resolve, reject) => {
      const transaction = db.transaction(Store, mode);
      transaction.oncomplete = resolve;
      transaction.onerror = transaction.onabort = () =>
        reject(transaction.error || new Error('aborted'));
      use(transaction.objectStore(Store));
    });
  } finally {
    db.close();
  }
}

const reason = (e) => (e && e.message ? e.message : String(e || 'unknown'));

// Said once a visit of the tab, not at every game's fresh page.
function tellOnce(text) {
  try {
    if (sessionStorage.getItem('trazo-best-told') === text) return;
    sessionStorage.setItem('trazo-best-told', text);
  } catch (e) { /* no session storage either: said every time */ }
  page.best.told = text;
  // Before the program starts, on the cover with what else it notes; later over the game.
  if (page.state === 'loading') page.best.coverNote = text;
  else notice(text, 15);
}

function changed() {
  for (const listener of page.best.listeners) listener();
}

// Before the program starts: the games kept, and the browser asked to keep them.
export async function loadBest() {
  try {
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then((kept) => {
        page.best.persisted = kept;
      }, () => {
        page.best.persisted = false;
      });
    }
  } catch (e) { /* asked only where the browser can be */ }
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error(texts.bestNoDatabase);
    const stored = new Map();
    await inStore('readonly', (store) => {
      const cursor = store.openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at || stored.size >= MostFiles) return;
        if (typeof at.key === 'string' && BestName.test(at.key) &&
            at.value instanceof Uint8Array && at.value.length <= MaxRecordingSize) {
          stored.set(at.key, at.value);
        }
        at.continue();
      };
    });
    page.best.stored = stored;
  } catch (e) {
    page.best.stored = null;
    page.best.why = reason(e);
    tellOnce(texts.bestRefused + page.best.why);
  }
  changed();
}

// In the program's file system before it starts; nothing without storage.
export function mountBest() {
  const { stored } = page.best;
  if (!stored) return;
  FS.mkdir(bestFolder);
  for (const [name, bytes] of stored) FS.writeFile(`${bestFolder}/${name}`, bytes);
}

// What the program's folder holds now, written to the store: its new games put, the games it
// removed deleted. One at a time, in order.
async function writeBack() {
  const { stored } = page.best;
  if (!stored || typeof FS === 'undefined') return;
  const began = performance.now();
  let names;
  try {
    names = FS.readdir(bestFolder).filter((name) => BestName.test(name)).slice(0, MostFiles);
  } catch (e) {
    return;
  }
  const now = new Map();
  for (const name of names) {
    const path = `${bestFolder}/${name}`;
    try {
      const info = FS.lstat(path);
      if (!FS.isFile(info.mode) || info.size > MaxRecordingSize) continue;
      // A kept game is never written again under its name.
      now.set(name, stored.get(name) || FS.readFile(path));
    } catch (e) { /* gone meanwhile */ }
  }
  const added = [...now.keys()].filter((name) => !stored.has(name));
  const gone = [...stored.keys()].filter((name) => !now.has(name));
  if (!added.length && !gone.length) return;
  try {
    await inStore('readwrite', (store) => {
      for (const name of added) store.put(now.get(name), name);
      for (const name of gone) store.delete(name);
    });
    page.best.stored = now;
    page.best.saved += 1;
    page.best.saveMilliseconds = performance.now() - began;
  } catch (e) {
    // Storage cleared or full while the page ran: the game stays in this page's table only.
    page.best.why = reason(e);
    tellOnce(texts.bestNotSaved + page.best.why);
  }
  changed();
}

let saving = Promise.resolve();
export function saveBest() {
  saving = saving.then(writeBack, writeBack);
  return saving;
}

// A file the program closed in the folder: the rest of its keeping (the games beyond the ten
// removed) is done in the same turn of the program, so the folder is read after it.
export function bestFileClosed(path) {
  if (typeof path === 'string' && path.startsWith(bestFolder + '/')) setTimeout(saveBest, 0);
}
window.addEventListener('pagehide', () => {
  saveBest();
});
