// The page's reading of recorded games (web/page/recording.js) through the layout written at
// build time from src/game/recording_format.h, checked against the program itself: every stored
// game's level and score as the page reads them from its trailer are the figures trazo-verify
// replays it to; a file without a trailer has none; and the bytes the page hands over of a file
// too large are exactly enough for the program to refuse it as too large, while a file of the
// largest size the page names is not refused for its size.
//
//   node recording_format_test.mjs PAGE_FOLDER LAYOUT_MODULE TRAZO_VERIFY DATA_FOLDER GAMES_FOLDER
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [pageFolder, layoutModule, verify, data, gamesFolder] = process.argv.slice(2);
if (!gamesFolder) {
  console.error('usage: recording_format_test.mjs PAGE_FOLDER LAYOUT_MODULE TRAZO_VERIFY ' +
                'DATA_FOLDER GAMES_FOLDER');
  process.exit(2);
}
let failed = false;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failed = true;
}
function verified(file) {
  const run = spawnSync(verify, ['--data', data, '--', file], { encoding: 'utf8' });
  return { status: run.status, said: run.stdout + run.stderr };
}

// The two modules side by side as the site has them, in a folder Node takes as ES modules.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'trazo-page-'));
try {
  fs.copyFileSync(path.join(pageFolder, 'recording.js'), path.join(work, 'recording.js'));
  fs.copyFileSync(layoutModule, path.join(work, 'recording-format.js'));
  fs.writeFileSync(path.join(work, 'package.json'), '{ "type": "module" }\n');
  const { recordingFigures, readAtMost } =
    await import(pathToFileURL(path.join(work, 'recording.js')));
  const { MaxRecordingSize } = await import(pathToFileURL(path.join(work, 'recording-format.js')));

  const games = fs.readdirSync(gamesFolder).filter((name) => name.endsWith('.trz')).sort();
  check(games.length >= 6, `${games.length} stored games in ${gamesFolder}`);
  for (const name of games) {
    const file = fs.readFileSync(path.join(gamesFolder, name));
    // Inside a larger buffer, as a view of the program's memory may be.
    const bytes = new Uint8Array(file.length + 3).subarray(3);
    bytes.set(file);
    const page = recordingFigures(bytes);
    const { status, said } = verified(path.join(gamesFolder, name));
    const replayed = /^replayed: level (-?\d+), score (-?\d+),/m.exec(said);
    check(status === 0 && replayed && page &&
          page.level === +replayed[1] && page.score === +replayed[2],
          `${name}: the page reads ${JSON.stringify(page)}, trazo-verify (exit ${status}) ` +
          `${replayed ? replayed[0] : said.trim()}`);
  }

  const game = fs.readFileSync(path.join(gamesFolder, games[0]));
  for (const [what, bytes] of [['an empty file', new Uint8Array(0)],
                               ['a game cut short of its last byte', game.subarray(0, -1)],
                               ['a trailer alone, shorter than one', game.subarray(-20)]]) {
    check(recordingFigures(bytes) === null, `${what} has no figures for the page`);
  }

  for (const [size, tooLarge] of [[MaxRecordingSize + 1000, true], [MaxRecordingSize, false]]) {
    const handed = await readAtMost(new Blob([new Uint8Array(size)]));
    const file = path.join(work, `${size}.trz`);
    fs.writeFileSync(file, handed);
    const { status, said } = verified(file);
    check(handed.length === Math.min(size, MaxRecordingSize + 1) && status === 2 &&
          said.includes('is too large to be a recording') === tooLarge,
          `${size} bytes: the page hands over ${handed.length}, and trazo-verify ` +
          `(exit ${status}) says ${said.trim()}`);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
