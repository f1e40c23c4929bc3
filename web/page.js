// The page around the game: fetches the archives into the program's file system, starts the
// program on the player's first click or key (browsers allow sound only after one), shows its
// message boxes as a dialog, offers its screen dumps as downloads, and says when it has ended.
'use strict';
(function () {
  const page = (window.trazoPage = { state: 'loading', boxOpen: false, dumps: [] });
  const german = (navigator.language || '').toLowerCase().startsWith('de');
  const texts = german
    ? { start: 'Klicken oder eine Taste drücken zum Starten', ended: 'Trazo ist beendet.',
        again: 'Noch einmal spielen', failed: 'Trazo konnte nicht laufen: ',
        fullscreen: 'Vollbild', dumps: 'Bildschirmfotos:', cancel: 'Abbrechen' }
    : { start: 'Click or press a key to start', ended: 'Trazo has ended.',
        again: 'Play again', failed: 'Trazo could not run: ',
        fullscreen: 'Full screen', dumps: 'Screen dumps:', cancel: 'Cancel' };
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const stage = $('stage');
  const cover = $('cover');
  // The game looks for its archives in the folder it starts in, as it does on a desktop.
  const folder = '/trazo';
  const archives = ['ONLY.ONE', 'DATA.ONE', 'AUDIO.ONE', 'VIDEO.ONE'];

  const keyWords = german
    ? ['bewegen', 'wählen', 'zurück', 'Pause', 'Hilfe', 'Grafik', 'Musik', 'Effekte',
       'Bildschirmfoto', 'Vollbild']
    : ['move', 'choose', 'back', 'pause', 'help', 'graphics', 'music', 'effects', 'screen dump',
       'full screen'];
  const keyNames = [['←', '↑', '→', '↓'], ['Enter', 'Space'], ['Esc'], ['P'], ['F1'], ['F2'],
                    ['F8'], ['F9'], ['F11'], ['Alt+Enter']];
  $('keys').append(...keyNames.flatMap((names, i) => [
    ...names.map((name) => Object.assign(document.createElement('kbd'), { textContent: name })),
    ' ' + keyWords[i] + (i + 1 < keyNames.length ? ' · ' : ''),
  ]));
  $('again').textContent = texts.again;
  $('fullscreen').textContent = texts.fullscreen;
  $('box-cancel').textContent = texts.cancel;

  function fitFooter() {
    const footer = document.querySelector('footer');
    document.documentElement.style.setProperty('--footer', footer.offsetHeight + 'px');
  }
  window.addEventListener('resize', fitFooter);
  fitFooter();

  function showOver(element, text) {
    element.querySelector('p').textContent = text;
    element.hidden = false;
  }

  function failed(what) {
    page.state = 'failed';
    $('ended').hidden = true;
    showOver(cover, texts.failed + what);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }
  $('fullscreen').addEventListener('click', (event) => {
    toggleFullscreen();
    event.currentTarget.blur();  // Space and Enter belong to the game, not to this button
  });

  // --- Starting and ending ---

  function start(event) {
    if (page.state !== 'ready') return;
    event.preventDefault();
    window.removeEventListener('keydown', start, true);
    cover.removeEventListener('click', start);
    cover.hidden = true;
    page.state = 'running';
    canvas.focus();
    Module.callMain([]);
  }

  function ready() {
    page.state = 'ready';
    showOver(cover, texts.start);
    cover.addEventListener('click', start);
    window.addEventListener('keydown', start, true);
  }

  function ended() {
    if (page.state === 'failed') return;
    page.state = 'ended';
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    showOver($('ended'), texts.ended);
  }
  $('again').addEventListener('click', () => location.reload());

  // --- Message boxes: modal, the keyboard theirs while open ---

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

  function showBox(caption, text, withCancel, done) {
    const box = $('box');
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

  // --- Screen dumps: each one the game writes becomes a download link ---

  function offerDump(path) {
    const name = path.split('/').pop();
    if (!/^TZDMP\d+\.[A-Z]+$/i.test(name)) return;
    let data;
    try {
      data = FS.readFile(path);
    } catch (e) {
      return;
    }
    const type = /\.BMP$/i.test(name) ? 'image/bmp' : 'application/octet-stream';
    const url = URL.createObjectURL(new Blob([data], { type }));
    const list = $('dumps');
    if (!list.firstChild) list.append(texts.dumps);
    let link = [...list.querySelectorAll('a')].find((a) => a.download === name);
    if (link) {
      URL.revokeObjectURL(link.href);
    } else {
      link = document.createElement('a');
      link.download = name;
      link.textContent = name;
      list.append(' ', link);
      page.dumps.push(name);
    }
    link.href = url;
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [
      () => {
        FS.mkdir(folder);
        FS.chdir(folder);
        for (const name of archives) {
          FS.createPreloadedFile(folder, name, name, true, false, null,
                                 () => failed(name + ' could not be loaded'));
        }
        // A file the game wrote and closed may be a screen dump.
        const close = FS.close;
        FS.close = function (stream) {
          const written = stream && stream.path && (stream.flags & 3) !== 0;
          const result = close.apply(this, arguments);
          if (written) offerDump(stream.path);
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
})();
