// The service worker (sw.js): the whole site kept for play without a network.
import { page, playAgain } from './common.js';

let newWorker = null;
function offerUpdate() {
  // A new version waits until no page of the old one is loading; then it takes over at once,
  // and a page still on its cover starts the new version.
  if (newWorker && page.state !== 'loading') {
    newWorker.postMessage('take-over');
    newWorker = null;
  }
}
// Registered once the page has what it needs: on a first visit its downloads come first, and
// the worker then finds the files in the browser's cache.
export function keepSite() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const hadController = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then((registration) => {
    const waiting = (worker) => {
      if (!worker) return;
      const check = () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) {
          newWorker = worker;
          offerUpdate();
        }
      };
      worker.addEventListener('statechange', check);
      check();
    };
    waiting(registration.waiting);
    registration.addEventListener('updatefound', () => waiting(registration.installing));
  }, (error) => console.warn('trazo: no service worker: ' + error));
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (hadController && page.state === 'ready') playAgain();
  });
}
