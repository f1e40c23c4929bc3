// The game the program is to watch (its --replay), asked for before it starts: handed over by
// the page before it was loaded afresh, or named by ?replay=NAME, a file served beside the page.
// A game chosen after the program has ended is handed over to the page loaded afresh (the
// program runs once a page), through the browser's IndexedDB.
import { page } from './common.js';
import { MaxRecordingSize } from './recording-format.js';
import { plainName, readAtMost } from './recording.js';
import { texts } from './texts.js';

page.replay = null;

export function watchCoverText() {
  const begin = page.input === 'touch' ? texts.watchTap : texts.watchStart;
  return begin + page.replay.name + texts.watchEnd;
}

function replayStore(mode, use) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('trazo', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('replay');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      const transaction = db.transaction('replay', mode);
      const request = use(transaction.objectStore('replay'));
      transaction.oncomplete = () => {
        db.close();
        resolve(request.result);
      };
      transaction.onerror = transaction.onabort = () => {
        db.close();
        reject(transaction.error);
      };
    };
  });
}
export function handOver(replay) {
  return replayStore('readwrite', (store) => store.put(replay, 'next'));
}
// Taken once: a reload after it plays again.
async function takeHandedOver() {
  if (!window.indexedDB) return null;
  try {
    const replay = await replayStore('readonly', (store) => store.get('next'));
    if (replay) await replayStore('readwrite', (store) => store.delete('next'));
    return replay && replay.bytes instanceof Uint8Array ? replay : null;
  } catch (e) {
    return null;
  }
}

// ?replay=NAME: a plain file name of the site's own folder, fetched with the page's archives.
export async function replayAsked() {
  const handed = await takeHandedOver();
  if (handed) {
    page.replay = { name: plainName(handed.name), bytes: handed.bytes };
    return;
  }
  const name = new URLSearchParams(location.search).get('replay');
  if (name === null) return;
  if (!/^[A-Za-z0-9_][A-Za-z0-9._-]{0,79}$/.test(name)) {
    page.coverNote = texts.badName + JSON.stringify(name);
    return;
  }
  try {
    const response = await fetch(name);
    if (!response.ok || !response.body) throw new Error();
    const reader = response.body.getReader();
    const parts = [];
    let length = 0;
    while (length <= MaxRecordingSize) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
    }
    reader.cancel().catch(() => {});
    page.replay = { name, bytes: await readAtMost(new Blob(parts)) };
  } catch (e) {
    page.coverNote = name + texts.missing;
  }
}
