// A recorded game's file as the page handles it: the figures its trailer ends with, its bytes
// read no further than the program reads, and a plain name for it. The layout comes from
// recording-format.js, written at build time from the program's own recording_format.h. Nothing
// here touches the page, so that tests/web can read stored games through it.
import {
  MaxRecordingSize, RecordingTrailerLevelAt, RecordingTrailerMagic, RecordingTrailerScoreAt,
  RecordingTrailerSize,
} from './recording-format.js';

// The level and score a recording ended with, from its trailer; null when it has none.
export function recordingFigures(bytes) {
  const at = bytes.length - RecordingTrailerSize;
  if (at < 0) return null;
  const magic = bytes.subarray(at, at + RecordingTrailerMagic.length);
  if (String.fromCharCode(...magic) !== RecordingTrailerMagic) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  return { level: view.getInt32(at + RecordingTrailerLevelAt, true),
           score: view.getInt32(at + RecordingTrailerScoreAt, true) };
}

// The program reads no more of a recording than MaxRecordingSize and refuses a larger one: the
// page hands over one byte more, so that a file of any size gets the program's own answer, at
// once.
export async function readAtMost(blob) {
  return new Uint8Array(await blob.slice(0, MaxRecordingSize + 1).arrayBuffer());
}

// A name for the program's file system: the file's own where it is plain, never a path.
export function plainName(name) {
  const plain = String(name || '').split(/[\\/]/).pop().replace(/[^A-Za-z0-9._-]/g, '_')
    .replace(/^[._-]+/, '').slice(0, 80);
  return plain || 'game.trz';
}
