// Screen dumps: each one the game writes (F11) becomes a download link under the game.
import { $, page } from './common.js';
import { texts } from './texts.js';

export function offerDump(path) {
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
