// What every part of the page shares: its state, which the tests read as window.trazoPage, its
// elements, the program's folders, the notice line, and playing again.

export const page = (window.trazoPage = {
  state: 'loading', boxOpen: false, dumps: [], input: 'keys', loaded: 0, total: 0,
  layout: null, heldKeys: () => [],
});

export const $ = (id) => document.getElementById(id);
export const canvas = $('canvas');
export const stage = $('stage');
export const cover = $('cover');
export const body = document.body;

// The game looks for its archives in the folder it starts in, as it does on a desktop.
export const folder = '/trazo';
// The program records every game into the one, and replays what it is given from the other.
export const gamesFolder = folder + '/games';
export const watchFolder = folder + '/watch';

let noticeTimer = 0;
export function notice(text, seconds = 10) {
  const shown = $('notice');
  shown.textContent = text;
  shown.hidden = false;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => {
    shown.hidden = true;
  }, seconds * 1000);
}

// The program runs once a page: a new game is the page loaded afresh.
export function playAgain() {
  page.state = 'reloading';
  location.reload();
}
