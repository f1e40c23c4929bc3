// The page's words, in German where the browser prefers it and in English elsewhere; the legend
// of the player's controls, keys, touch or a gamepad.
export const german = (navigator.language || '').toLowerCase().startsWith('de');

export const texts = german
  ? { start: 'Klicken oder eine Taste drücken zum Starten', tap: 'Tippen zum Starten',
      loading: 'Lädt…', ended: 'Trazo ist beendet.',
      again: 'Noch einmal spielen', failed: 'Trazo konnte nicht laufen: ',
      fullscreen: 'Vollbild', dumps: 'Bildschirmfotos:', cancel: 'Abbrechen',
      fill: 'Fenster füllen', paused: 'Pause, solange das Fenster nicht aktiv ist',
      pausedTouch: 'Pause – tippen zum Weiterspielen', of: 'von', back: 'Zurück',
      more: ['Hilfe', 'Grafik', 'Musik', 'Effekte', 'Bildschirmfoto', 'Bestenliste', 'Vollbild',
             'Füllen'],
      missing: ' fehlt oder kam nicht an',
      best: 'Bestenliste', bestCaption: 'Trazo – Bestenliste',
      bestHeads: ['#', 'Punkte', 'Level', 'Gefüllt', 'Ende'], bestWatch: 'Ansehen',
      bestKeep: 'Behalten', close: 'Schließen',
      bestEmpty: 'Noch ist kein Spiel gespeichert. Jedes Spiel, das mit Punkten endet, bleibt ' +
                 'hier, solange es zu den zehn besten gehört.',
      bestNoDatabase: 'dieser Browser hat keine IndexedDB',
      bestRefused: 'Die Bestenliste bleibt leer: der Browser gibt dieser Seite keinen ' +
                   'Speicher (privates Fenster oder Speicher abgeschaltet?): ',
      bestNotSaved: 'Ihr Spiel steht nur in der Bestenliste dieser Seite: der Speicher des ' +
                    'Browsers nahm es nicht auf: ',
      keep: 'Dieses Spiel behalten', watch: 'Ein Spiel ansehen', games: 'Spiele:',
      moreGames: 'mehr',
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
      more: ['Help', 'Graphics', 'Music', 'Effects', 'Screen dump', 'Best games', 'Full screen',
             'Fill'],
      missing: ' is missing or did not arrive',
      best: 'Best games', bestCaption: 'Trazo – Best games',
      bestHeads: ['#', 'Score', 'Level', 'Filled', 'Ended'], bestWatch: 'Watch',
      bestKeep: 'Keep', close: 'Close',
      bestEmpty: 'No game has been kept yet. Every game that ends with points is kept here ' +
                 'while it is among the ten best.',
      bestNoDatabase: 'this browser has no IndexedDB',
      bestRefused: 'The best games stay empty: the browser gives this page no storage ' +
                   '(a private window, or storage switched off?): ',
      bestNotSaved: 'Your game is in this page\'s table of best games only: the browser\'s ' +
                    'storage did not take it: ',
      keep: 'Keep this game', watch: 'Watch a game', games: 'Games:', moreGames: 'more',
      level: 'level', score: 'score', watchStart: 'Click or press a key to watch ',
      watchTap: 'Tap to watch ', watchEnd: '',
      noHandOver: 'The game can be watched after Play again: ',
      watchLater: 'A game can be watched while Trazo is not running: leave Trazo first ' +
                  '(Esc on the menu), then choose the game or drop it here.',
      badName: 'Not watched: ?replay= names a file of this site by a plain name (letters, ' +
               'digits, ., _, -), no path and no address: ' };

// What the player has, keys, touch or a gamepad: each entry the names of its keys or controls and
// what they do.
export const legends = {
  keys: german
    ? [[['←', '↑', '→', '↓'], 'bewegen'], [['Enter', 'Leertaste'], 'wählen, weiter'],
       [['Esc'], 'beendet ein Spiel, im Menü: verlassen'], [['P'], 'Pause'], [['F1'], 'Hilfe'],
       [['F2'], 'Grafik'], [['F3'], 'Bestenliste'], [['F8'], 'Musik'], [['F9'], 'Effekte'],
       [['F11'], 'Bildschirmfoto'], [['Alt+Enter'], 'Vollbild']]
    : [[['←', '↑', '→', '↓'], 'move'], [['Enter', 'Space'], 'choose, go on'],
       [['Esc'], 'ends a game; on the menu: leave'], [['P'], 'pause'], [['F1'], 'help'],
       [['F2'], 'graphics'], [['F3'], 'best games'], [['F8'], 'music'], [['F9'], 'effects'],
       [['F11'], 'screen dump'], [['Alt+Enter'], 'full screen']],
  touch: german
    ? [[['Daumen links'], 'bewegen (halten, zum Abbiegen gleiten)'], [['OK'], 'wählen, weiter'],
       [['Zurück'], 'beendet ein Spiel, im Menü: verlassen'], [['Pause'], 'Pause'],
       [['⋯'], 'Hilfe, Grafik, Musik, Effekte, Bildschirmfoto, Bestenliste, Vollbild']]
    : [[['left thumb'], 'move (hold; slide to turn)'], [['OK'], 'choose, go on'],
       [['Back'], 'ends a game; on the menu: leave'], [['Pause'], 'pause'],
       [['⋯'], 'help, graphics, music, effects, screen dump, best games, full screen']],
  pad: german
    ? [[['Steuerkreuz', 'Stick'], 'bewegen'], [['A', 'Start'], 'wählen, weiter'],
       [['B', 'Back'], 'beendet ein Spiel (im Menü verlässt nur Back)'], [['Y'], 'Pause'],
       [['F1', 'F2', 'F3', 'F8', 'F9', 'F11'], 'auf der Tastatur']]
    : [[['d-pad', 'stick'], 'move'], [['A', 'Start'], 'choose, go on'],
       [['B', 'Back'], 'ends a game (on the menu only Back leaves)'], [['Y'], 'pause'],
       [['F1', 'F2', 'F3', 'F8', 'F9', 'F11'], 'on the keyboard']],
};
// Touch where the browser has no element full screen: the menu "⋯" offers none.
legends.touchWindowed = legends.touch.map(([names, word], i) =>
  [names, i + 1 < legends.touch.length ? word : word.replace(/, [^,]+$/, '')]);
