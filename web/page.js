// The page around the game: loads the program and its archives (showing how much has come),
// starts the program on the player's first click, tap, key or gamepad button (browsers allow
// sound only after one), gives it the page's touch controls, shows its message boxes as a dialog,
// offers its screen dumps as downloads, and says when it has ended. A service worker keeps the
// whole site for play without a network.
'use strict';
(function () {
  const page = (window.trazoPage = {
    state: 'loading', boxOpen: false, dumps: [], input: 'keys', loaded: 0, total: 0,
    layout: null, heldKeys: () => [...holders.keys()],
  });
  const german = (navigator.language || '').toLowerCase().startsWith('de');
  const texts = german
    ? { start: 'Klicken oder eine Taste drücken zum Starten', tap: 'Tippen zum Starten',
        loading: 'Lädt…', ended: 'Trazo ist beendet.',
        again: 'Noch einmal spielen', failed: 'Trazo konnte nicht laufen: ',
        fullscreen: 'Vollbild', dumps: 'Bildschirmfotos:', cancel: 'Abbrechen',
        fill: 'Fenster füllen', paused: 'Pause, solange das Fenster nicht aktiv ist',
        pausedTouch: 'Pause – tippen zum Weiterspielen', of: 'von', back: 'Zurück',
        more: ['Hilfe', 'Grafik', 'Musik', 'Effekte', 'Bildschirmfoto', 'Vollbild', 'Füllen'],
        missing: ' fehlt oder kam nicht an',
        keep: 'Dieses Spiel behalten', watch: 'Ein Spiel ansehen', games: 'Spiele:',
        level: 'Level', score: 'Punkte', watchStart: 'Klicken oder eine Taste drücken, um ',
        watchTap: 'Tippen, um ', watchEnd: ' anzusehen',
        noHandOver: 'Das Spiel lässt sich erst nach „Noch einmal spielen“ ansehen: ',
        watchLater: 'Ein Spiel lässt sich ansehen, wenn Trazo nicht läuft: erst Trazo verlassen ' +
                    '(Esc im Menü), dann das Spiel wählen oder hierher ziehen.',
        badName: 'Nicht angesehen: ?replay= nennt eine Datei dieser Seite mit einem schlichten ' +
                 'Namen (Buchstaben, Ziffern, ., _, -), keinen Pfad und keine Adresse: ' }
    : { start: 'Click or press a key to start', tap: 'Tap to start',
        loading: 'Loading…', ended: 'Trazo has ended.',
        again: 'Play again', failed: 'Trazo could not run: ',
        fullscreen: 'Full screen', dumps: 'Screen dumps:', cancel: 'Cancel',
        fill: 'Fill the window', paused: 'Paused while the window is not active',
        pausedTouch: 'Paused – tap to play on', of: 'of', back: 'Back',
        more: ['Help', 'Graphics', 'Music', 'Effects', 'Screen dump', 'Full screen', 'Fill'],
        missing: ' is missing or did not arrive',
        keep: 'Keep this game', watch: 'Watch a game', games: 'Games:',
        level: 'level', score: 'score', watchStart: 'Click or press a key to watch ',
        watchTap: 'Tap to watch ', watchEnd: '',
        noHandOver: 'The game can be watched after Play again: ',
        watchLater: 'A game can be watched while Trazo is not running: leave Trazo first ' +
                    '(Esc on the menu), then choose the game or drop it here.',
        badName: 'Not watched: ?replay= names a file of this site by a plain name (letters, ' +
                 'digits, ., _, -), no path and no address: ' };
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const stage = $('stage');
  const cover = $('cover');
  const body = document.body;
  // The game looks for its archives in the folder it starts in, as it does on a desktop.
  const folder = '/trazo';
  const archives = ['ONLY.ONE', 'DATA.ONE', 'AUDIO.ONE', 'VIDEO.ONE'];
  const VK = { left: 37, up: 38, right: 39, down: 40, enter: 13, escape: 27 };

  $('again').textContent = texts.again;
  $('fullscreen').textContent = texts.fullscreen;
  $('box-cancel').textContent = texts.cancel;
  $('fill-text').textContent = texts.fill;
  $('back-button').textContent = texts.back;
  [...document.querySelectorAll('#more button:not(#more-close)')].forEach((button, i) => {
    button.textContent = texts.more[i];
  });

  // --- The legend: what the player has, keys, touch or a gamepad ---

  const legends = {
    keys: german
      ? [[['←', '↑', '→', '↓'], 'bewegen'], [['Enter', 'Leertaste'], 'wählen, weiter'],
         [['Esc'], 'beendet ein Spiel, im Menü: verlassen'], [['P'], 'Pause'], [['F1'], 'Hilfe'],
         [['F2'], 'Grafik'], [['F8'], 'Musik'], [['F9'], 'Effekte'],
         [['F11'], 'Bildschirmfoto'], [['Alt+Enter'], 'Vollbild']]
      : [[['←', '↑', '→', '↓'], 'move'], [['Enter', 'Space'], 'choose, go on'],
         [['Esc'], 'ends a game; on the menu: leave'], [['P'], 'pause'], [['F1'], 'help'],
         [['F2'], 'graphics'], [['F8'], 'music'], [['F9'], 'effects'],
         [['F11'], 'screen dump'], [['Alt+Enter'], 'full screen']],
    touch: german
      ? [[['Daumen links'], 'bewegen (halten, zum Abbiegen gleiten)'], [['OK'], 'wählen, weiter'],
         [['Zurück'], 'beendet ein Spiel, im Menü: verlassen'], [['Pause'], 'Pause'],
         [['⋯'], 'Hilfe, Grafik, Musik, Effekte, Bildschirmfoto, Vollbild']]
      : [[['left thumb'], 'move (hold; slide to turn)'], [['OK'], 'choose, go on'],
         [['Back'], 'ends a game; on the menu: leave'], [['Pause'], 'pause'],
         [['⋯'], 'help, graphics, music, effects, screen dump, full screen']],
    pad: german
      ? [[['Steuerkreuz', 'Stick'], 'bewegen'], [['A', 'Start'], 'wählen, weiter'],
         [['B', 'Back'], 'beendet ein Spiel (im Menü verlässt nur Back)'], [['Y'], 'Pause'],
         [['F1', 'F2', 'F8', 'F9', 'F11'], 'auf der Tastatur']]
      : [[['d-pad', 'stick'], 'move'], [['A', 'Start'], 'choose, go on'],
         [['B', 'Back'], 'ends a game (on the menu only Back leaves)'], [['Y'], 'pause'],
         [['F1', 'F2', 'F8', 'F9', 'F11'], 'on the keyboard']],
  };

  // Under the game in the footer; on a phone held upright also between the game and the
  // controls, where it stays in full screen.
  function showLegend(kind) {
    const entries = legends[kind];
    for (const legend of [$('keys'), $('touch-keys')]) {
      legend.replaceChildren(...entries.flatMap(([names, word], i) => [
        ...names.map((name) => Object.assign(document.createElement('kbd'), { textContent: name })),
        ' ' + word + (i + 1 < entries.length ? ' · ' : ''),
      ]));
    }
  }

  // --- The size of the game: whole multiples where 1x fits, every row kept where it does not ---

  const fillChoice = $('fill');
  try {
    fillChoice.checked = localStorage.getItem('trazo.fill') === '1';
  } catch (e) { /* no storage: even pixels */ }

  function layout() {
    const width = window.innerWidth, height = window.innerHeight;
    const landscape = width > height;
    body.classList.toggle('landscape', landscape);
    body.classList.toggle('portrait', !landscape);
    const touch = body.classList.contains('touch');
    const full = document.fullscreenElement === stage;
    const footer = document.querySelector('footer');
    const footerHeight = full || footer.offsetParent === null ? 0 : footer.offsetHeight;
    let roomWidth = width, roomHeight = height - footerHeight;
    // Room for a thumb's controls: bars beside the game, or a band below it.
    if (touch && landscape) roomWidth -= 2 * 156;
    else if (touch) roomHeight -= 200;
    const ratio = window.devicePixelRatio || 1;
    let scale = Math.max(0.1, Math.min(roomWidth / 640, roomHeight / 480));
    if (!fillChoice.checked && scale >= 1) {
      // The largest whole number of screen pixels a game pixel: every block the same size.
      scale = Math.floor(scale * ratio + 1e-6) / ratio;
    }
    // Whole screen pixels for the canvas's edges.
    const gameWidth = Math.floor(640 * scale * ratio) / ratio;
    const gameHeight = Math.floor(480 * scale * ratio) / ratio;
    // Below one screen pixel a game pixel, averaging keeps every row legible.
    const smooth = gameHeight * ratio < 480;
    body.classList.toggle('smooth', smooth);
    const root = document.documentElement.style;
    root.setProperty('--game-width', gameWidth + 'px');
    root.setProperty('--game-height', gameHeight + 'px');
    page.layout = { scale: gameWidth / 640, screenPixels: (gameWidth * ratio) / 640, smooth,
                    width: gameWidth, height: gameHeight, landscape, touch };
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  function chooseFill(fill) {
    fillChoice.checked = fill;
    try {
      localStorage.setItem('trazo.fill', fill ? '1' : '0');
    } catch (e) { /* kept for this visit only */ }
    layout();
  }
  fillChoice.addEventListener('change', () => {
    chooseFill(fillChoice.checked);
    fillChoice.blur();  // Space belongs to the game
  });

  // --- Which controls the player has: keys, touch or a gamepad ---

  function useInput(kind) {
    if (page.input === kind) return;
    page.input = kind;
    body.classList.toggle('touch', kind === 'touch');
    if (kind !== 'touch') closeMore();
    showLegend(kind);
    if (page.state === 'ready') cover.querySelector('p').textContent = coverText();
    if (page.state === 'running') showPaused();
    layout();
  }
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') useInput('touch');
  }, true);
  window.addEventListener('keydown', () => useInput('keys'), true);

  // The page never scrolls, zooms, selects or opens a context menu under the fingers.
  for (const kind of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart']) {
    document.addEventListener(kind, (event) => event.preventDefault());
  }
  // A message box taller than the screen still scrolls.
  document.addEventListener('touchmove', (event) => {
    if (!$('box').contains(event.target)) event.preventDefault();
  }, { passive: false });
  document.addEventListener('dblclick', (event) => event.preventDefault());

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

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen({ navigationUI: 'hide' }).then(() => {
        // A phone turned to landscape, where the browser can hold it so.
        if (page.input === 'touch' && screen.orientation && screen.orientation.lock) {
          screen.orientation.lock('landscape').catch(() => {});
        }
      }, () => {});
    }
  }
  $('fullscreen').addEventListener('click', (event) => {
    toggleFullscreen();
    event.currentTarget.blur();  // Space and Enter belong to the game, not to this button
  });

  // --- Keys the page presses for the player: the same queue the keyboard's keys go to ---

  // Each key held by the page, with who holds it (a finger, a button): pressed for the first,
  // released after the last.
  const holders = new Map();

  function sendKey(key, down) {
    if (page.state === 'running' && typeof Module._trazo_page_key === 'function') {
      Module._trazo_page_key(key, down ? 1 : 0);
      // A slide of the stick or a tap's late release is no event that ends the program's rest.
      if (typeof Module.trazoWake === 'function') Module.trazoWake();
    }
  }
  function press(key, holder) {
    const set = holders.get(key) || new Set();
    if (set.has(holder)) return;
    set.add(holder);
    holders.set(key, set);
    if (set.size === 1) sendKey(key, true);
  }
  function release(key, holder) {
    const set = holders.get(key);
    if (!set || !set.delete(holder)) return;
    if (set.size === 0) {
      holders.delete(key);
      sendKey(key, false);
    }
  }
  function releaseEverything() {
    for (const key of [...holders.keys()]) {
      holders.delete(key);
      sendKey(key, false);
    }
    stick.end();
    for (const held of document.querySelectorAll('.held')) held.classList.remove('held');
  }

  // --- The direction control: holding it holds exactly one cursor key ---

  const stick = (() => {
    const zone = $('left');
    const ring = $('stick');
    const DeadZone = 12;      // CSS pixels the thumb moves before a direction is held
    const Reach = 56;         // the centre follows a thumb that slides beyond this
    const Turn = 1.3;         // the other axis must lead by this much to change the direction
    let finger = null, x0 = 0, y0 = 0, key = 0;
    const arrows = new Map([...ring.querySelectorAll('.arrow')].map((a) => [+a.dataset.key, a]));

    function hold(next) {
      if (next === key) return;
      if (key) {
        release(key, 'stick');
        arrows.get(key).classList.remove('held');
      }
      key = next;
      if (key) {
        press(key, 'stick');
        arrows.get(key).classList.add('held');
      }
    }
    function place(x, y) {
      const box = zone.getBoundingClientRect();
      zone.style.setProperty('--stick-x', x - box.left + 'px');
      zone.style.setProperty('--stick-y', y - box.top + 'px');
    }
    function move(x, y) {
      let dx = x - x0, dy = y - y0;
      const distance = Math.hypot(dx, dy);
      if (distance > Reach) {
        x0 = x - (dx * Reach) / distance;
        y0 = y - (dy * Reach) / distance;
        place(x0, y0);
        dx = x - x0;
        dy = y - y0;
      }
      if (Math.hypot(dx, dy) < DeadZone) {
        hold(0);
        return;
      }
      const horizontal = key === VK.left || key === VK.right;
      const vertical = key === VK.up || key === VK.down;
      let across = Math.abs(dx) >= Math.abs(dy);
      if (horizontal) across = Math.abs(dy) <= Math.abs(dx) * Turn;
      if (vertical) across = Math.abs(dx) > Math.abs(dy) * Turn;
      hold(across ? (dx < 0 ? VK.left : VK.right) : (dy < 0 ? VK.up : VK.down));
    }
    function end() {
      finger = null;
      hold(0);
      ring.classList.remove('active');
      zone.style.removeProperty('--stick-x');
      zone.style.removeProperty('--stick-y');
    }
    zone.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (finger !== null) return;
      finger = event.pointerId;
      try {
        zone.setPointerCapture(finger);
      } catch (e) { /* a synthetic pointer */ }
      x0 = event.clientX;
      y0 = event.clientY;
      place(x0, y0);
      ring.classList.add('active');
    });
    zone.addEventListener('pointermove', (event) => {
      if (event.pointerId === finger) move(event.clientX, event.clientY);
    });
    for (const kind of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      zone.addEventListener(kind, (event) => {
        if (event.pointerId === finger) end();
      });
    }
    return { end };
  })();

  // --- Buttons: OK, Back, Pause, and the menu of the rest ---

  const more = $('more');
  function closeMore() {
    more.hidden = true;
  }
  // A tap holds its key at least this long: the browser may hand over a quick tap's touch and
  // release together, and the screens that poll a key (the title's Enter) would miss it.
  const ShortestPress = 100;
  for (const button of document.querySelectorAll('button[data-key]')) {
    const key = +button.dataset.key;
    const inMenu = more.contains(button);
    let pressedAt = 0;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // no focus, no text selection, no compatibility mouse events
      const holder = 'button' + event.pointerId;
      button.dataset.holder = holder;
      try {
        button.setPointerCapture(event.pointerId);
      } catch (e) { /* a synthetic pointer */ }
      button.classList.add('held');
      pressedAt = performance.now();
      press(key, holder);
    });
    const up = (event) => {
      const holder = 'button' + event.pointerId;
      if (button.dataset.holder !== holder) return;
      delete button.dataset.holder;
      button.classList.remove('held');
      const early = pressedAt + ShortestPress - performance.now();
      if (early > 0) setTimeout(() => release(key, holder), early);
      else release(key, holder);
      if (inMenu && event.type === 'pointerup') closeMore();
    };
    for (const kind of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(kind, up);
    }
  }
  $('more-button').addEventListener('pointerdown', (event) => event.preventDefault());
  $('more-button').addEventListener('click', () => {
    more.hidden = !more.hidden;
  });
  $('more-close').addEventListener('pointerdown', (event) => event.preventDefault());
  $('more-close').addEventListener('click', closeMore);
  $('more-fullscreen').addEventListener('pointerdown', (event) => event.preventDefault());
  $('more-fullscreen').addEventListener('click', () => {
    closeMore();
    toggleFullscreen();
  });
  $('more-fill').addEventListener('pointerdown', (event) => event.preventDefault());
  $('more-fill').addEventListener('click', () => {
    closeMore();
    chooseFill(!fillChoice.checked);
  });

  // --- Gamepads: a button starts the program and plays again; in a game the program reads them ---

  let padsWatched = false;
  let padWasPressed = false;
  function watchPads() {
    const pads = [...(navigator.getGamepads ? navigator.getGamepads() : [])].filter((p) => p);
    if (pads.length === 0) {
      padsWatched = false;
      padWasPressed = false;
      return;
    }
    const pressed = pads.some((pad) => [...pad.buttons].some((b) => b && (b.pressed || b === 1)));
    const moved = pads.some((pad) => [...pad.axes].some((a) => Math.abs(a) > 0.5));
    if (pressed || moved) useInput('pad');
    if (pressed && !padWasPressed) {
      if (page.state === 'ready') start(null);
      else if (page.state === 'ended') playAgain();
    }
    padWasPressed = pressed;
    requestAnimationFrame(watchPads);
  }
  function startWatchingPads() {
    if (padsWatched) return;
    padsWatched = true;
    requestAnimationFrame(watchPads);
  }
  window.addEventListener('gamepadconnected', startWatchingPads);
  if (navigator.getGamepads && [...navigator.getGamepads()].some((p) => p)) startWatchingPads();

  // --- Sound, the wake lock and the pause while the page is away ---

  function audioContext() {
    return typeof Module !== 'undefined' && Module.SDL2 && Module.SDL2.audioContext;
  }
  // A hidden tab is silent; its game is frozen anyway.
  function followVisibility() {
    const context = audioContext();
    if (context) {
      if (document.hidden) context.suspend().catch(() => {});
      else if (page.state === 'running') context.resume().catch(() => {});
    }
    if (document.hidden) releaseEverything();
    holdWakeLock();
    showPaused();
  }
  document.addEventListener('visibilitychange', followVisibility);

  let wakeLock = null;
  function holdWakeLock() {
    const wanted = page.state === 'running' && !document.hidden;
    if (wanted && !wakeLock && navigator.wakeLock) {
      wakeLock = navigator.wakeLock.request('screen');
      wakeLock.then((lock) => {
        page.wakeLock = true;
        lock.addEventListener('release', () => {
          wakeLock = null;
          page.wakeLock = false;
        });
        if (page.state !== 'running') lock.release().catch(() => {});
      }, () => {
        wakeLock = null;
      });
    } else if (!wanted && wakeLock) {
      wakeLock.then((lock) => lock.release()).catch(() => {});
    }
  }

  // The program freezes while its window is not active; the page says why.
  function showPaused() {
    const away = page.state === 'running' && (document.hidden || !document.hasFocus());
    const paused = $('paused');
    if (away) {
      paused.querySelector('p').textContent = page.input === 'touch' ? texts.pausedTouch
                                                                     : texts.paused;
    }
    paused.hidden = !away;
    page.paused = away;
  }
  window.addEventListener('blur', () => {
    releaseEverything();
    showPaused();
  });
  window.addEventListener('focus', showPaused);

  // Sound starts on the player's first gesture; a context suspended while the tab was hidden
  // starts again with the next one.
  for (const kind of ['pointerup', 'keydown']) {
    window.addEventListener(kind, () => {
      const context = audioContext();
      if (context && context.state === 'suspended' && !document.hidden &&
          page.state === 'running') {
        context.resume().catch(() => {});
      }
    }, true);
  }

  // --- Starting and ending ---

  function coverText() {
    if (page.replay) return watchCoverText();
    return page.input === 'touch' ? texts.tap : texts.start;
  }

  function start(event) {
    if (page.state !== 'ready') return;
    if (event) event.preventDefault();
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

  function playAgain() {
    page.state = 'reloading';
    location.reload();
  }

  function ended(status) {
    if (page.state === 'failed') return;
    page.state = 'ended';
    body.classList.remove('running');
    showProgramWords(status);
    releaseEverything();
    holdWakeLock();
    showPaused();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    showOver($('ended'), texts.ended);
    $('again').focus();
  }
  $('again').addEventListener('click', playAgain);
  window.addEventListener('keydown', (event) => {
    if (page.state !== 'ended' || event.repeat) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      playAgain();
    }
  });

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
    releaseEverything();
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

  // --- Recorded games: every game played is kept for download, and a game can be watched ---

  // The program records every game played (its own --record) into a folder of its file system;
  // each file it closes there is offered as "Keep this game". A game to watch is handed to the
  // program's --replay, from a file chosen or dropped on the page, or from ?replay=NAME, a file
  // served beside the page. Only while the program is not running: a game in progress is never
  // thrown away for another one. After the program has ended, the chosen game is handed over to
  // the page loaded afresh (the program runs once a page), through the browser's IndexedDB.
  const gamesFolder = folder + '/games';
  const watchFolder = folder + '/watch';
  // The program reads no more of a recording than this and refuses a larger one: the page hands
  // over one byte more, so that a file of any size gets the program's own answer, at once.
  const MaxRecordingSize = 64 * 1024 * 1024;
  // The trailer: "TZND", cut short (u8), polls (u64), frames, milliseconds (u32), level, score,
  // spare lives, claimed pixels (i32 each), the playfield's hash (u64), CRC-32 (u32).
  const TrailerSize = 49;
  page.games = [];
  page.said = [];
  page.replay = null;
  page.replayOutcome = null;
  page.watching = false;

  $('watch').textContent = $('watch-cover').textContent = $('watch-ended').textContent =
    texts.watch;
  $('ended-keep').textContent = $('more-keep').textContent = texts.keep;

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

  // The level and score a recording ended with, from its trailer; null when it has none.
  function recordingFigures(bytes) {
    const at = bytes.length - TrailerSize;
    if (at < 0 || String.fromCharCode(...bytes.subarray(at, at + 4)) !== 'TZND') return null;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    return { level: view.getInt32(at + 21, true), score: view.getInt32(at + 25, true) };
  }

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

  function offerGame(path) {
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
  $('more-keep').addEventListener('click', () => closeMore());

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

  let noticeTimer = 0;
  function notice(text, seconds = 10) {
    const shown = $('notice');
    shown.textContent = text;
    shown.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => {
      shown.hidden = true;
    }, seconds * 1000);
  }

  // A name for the program's file system: the file's own where it is plain, never a path.
  function plainName(name) {
    const plain = String(name || '').split(/[\\/]/).pop().replace(/[^A-Za-z0-9._-]/g, '_')
      .replace(/^[._-]+/, '').slice(0, 80);
    return plain || 'game.trz';
  }

  function watchCoverText() {
    const begin = page.input === 'touch' ? texts.watchTap : texts.watchStart;
    return begin + page.replay.name + texts.watchEnd;
  }

  function showCoverNote() {
    const note = $('cover-note');
    note.textContent = page.coverNote || '';
    note.hidden = !page.coverNote;
  }

  async function readAtMost(blob) {
    return new Uint8Array(await blob.slice(0, MaxRecordingSize + 1).arrayBuffer());
  }

  async function watch(file) {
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
  function handOver(replay) {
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
  async function replayAsked() {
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

  async function load() {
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
      const [files] = await Promise.all([Promise.all(names.map(fetchCounting)), replayAsked()]);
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

  // --- The service worker: the whole site kept for play without a network ---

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
  function keepSite() {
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

  // A touch screen shows its controls from the start; any device shows them on its first touch.
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  page.input = '';
  useInput(coarse ? 'touch' : 'keys');
  load();
})();
