#!/usr/bin/env python3
"""The table of best games in the page, kept in the browser's own storage, in headless Chromium.

    best_games_test.py SITE_DIR [--screenshots DIR]

A game that claims ground and ends with Esc is kept: the program says so in its box on the title,
and the page writes the game to IndexedDB; "Best games" while the program runs gives the program's
own table (F3). The page loaded afresh (a reload) shows the game in its table, with rank, score,
level, share and the time it ended; Keep downloads the very bytes kept, Watch plays them with the
page's replay, which ends as recorded. The table on a desktop window and on phones (390 x 844,
320 x 568, 568 x 320, opened from the menu "⋯"): inside the window, every Watch and Keep at least
44 x 44 CSS pixels. With IndexedDB refusing (a stub put in before the page's scripts run) the
page says why, its table is empty and says why too, and the program still plays; the program's
own table is empty. Reuses browser_test.py's server, browser, page and player.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from browser_test import (  # noqa: E402
    BOX, MOST_DIFFERING, STATE, Failure, Player, differing, press_until, wait_until)
from page_session import run  # noqa: E402

STORED = '''(() => {
    const best = window.trazoPage && window.trazoPage.best;
    return best && best.stored ? [...best.stored].map(([name, bytes]) => [name, bytes.length])
                               : null;
})()'''
# The page's table as shown: its rows' cells, whether it is open, the reason shown, and each
# Watch and Keep's size.
TABLE = '''(() => {
    const dialog = document.getElementById('best');
    const shown = (id) => !document.getElementById(id).hidden &&
                          document.getElementById(id).textContent;
    const box = dialog.getBoundingClientRect();
    return {open: dialog.open, why: shown('best-why'), empty: shown('best-empty'),
            rows: [...dialog.querySelectorAll('tbody tr')].map((row) =>
                [...row.cells].slice(0, 5).map((cell) => cell.textContent.trim())),
            targets: [...dialog.querySelectorAll('tbody button, tbody a, #best-close')].map(
                (target) => { const b = target.getBoundingClientRect();
                              return [target.textContent, b.width, b.height]; }),
            box: [box.left, box.top, box.right, box.bottom], width: innerWidth,
            height: innerHeight, wide: dialog.scrollWidth > dialog.clientWidth + 1,
            widths: [dialog.scrollWidth, dialog.clientWidth]};
})()'''
REFUSING = '''Object.defineProperty(window, 'indexedDB', {configurable: true, value: {
    open() { throw new DOMException('The user denied access to storage.', 'SecurityError'); },
}});'''


def page_ready(page, url, label):
    page.send('Page.navigate', {'url': f'{url}/index.html'})
    state = page.wait_for(f'(state => state !== "loading" && state)({STATE})', 90)
    if state != 'ready':
        raise Failure(f'{label}: the page did not get ready (state {state!r})')


def shown_still(page, seconds=60):
    """The canvas once it shows a picture that stays (two looks alike): the title."""
    last = None

    def still():
        nonlocal last
        pixels = page.canvas()
        lit = sum(1 for i in range(0, len(pixels), 3) if pixels[i] + pixels[i + 1] +
                  pixels[i + 2] > 60)
        same = last is not None and differing(pixels, last) <= MOST_DIFFERING
        last = pixels
        return pixels if lit > len(pixels) // 6 and same else None
    return wait_until(still, seconds, 0.5)


def start_to_title(player, checks, label):
    page = player.page
    page.click(*page.centre('#cover'))
    if not page.wait_for(f'({STATE}) === "running"', 30):
        raise Failure(f'{label}: a click on the cover did not start the program')
    title = shown_still(page)
    if title is None:
        raise Failure(f'{label}: the program started but shows no title')
    return title


def open_table(player, selector, label, touch=False):
    page = player.page
    if touch:
        player.tap_on('#more-button')
        page.wait_for('!document.getElementById("more").hidden', 10)
        player.tap_on(selector)
    else:
        page.click(*page.centre(selector))
    table = page.wait_for(f'(table => table.open && table)({TABLE})', 10)
    if not table:
        raise Failure(f'{label}: {selector} opened no table of best games')
    page.screenshot(label)
    return table


def close_table(page):
    # Below ten games Close may lie out of sight: the player scrolls to it.
    page.evaluate('document.getElementById("best-close").scrollIntoView({block: "nearest"})')
    page.click(*page.centre('#best-close'))
    if not page.wait_for('!document.getElementById("best").open', 10):
        raise Failure('Close left the table of best games open')


def program_table(player, label, keyboard=False):
    """The program's own table (F3 through "Best games" while it runs, or the keyboard's F3):
    its box's text."""
    page = player.page
    if keyboard:
        event = {'key': 'F3', 'code': 'F3', 'windowsVirtualKeyCode': 114,
                 'nativeVirtualKeyCode': 114}
        page.send('Input.dispatchKeyEvent', dict(event, type='rawKeyDown'))
        page.send('Input.dispatchKeyEvent', dict(event, type='keyUp'))
    else:
        page.click(*page.centre('#best-button'))
    box = page.wait_for(BOX, 20)
    if not box or 'Best games' not in box['caption']:
        raise Failure(f'{label}: "Best games" while the program runs gave no box of the '
                      f'program\'s table: {box}')
    page.screenshot(label)
    page.key('Enter')
    if not page.wait_for(f'!({BOX})', 10):
        raise Failure(f'{label}: Enter did not close the program\'s table')
    return box['text']


def keep_a_game(player, checks):
    page = player.page
    page_ready(page, checks.url, 'first')
    if page.evaluate(STORED) != []:
        raise Failure(f'a fresh browser\'s page holds best games: {page.evaluate(STORED)}')
    title = start_to_title(player, checks, 'first')
    if not page.key_until('Escape', lambda: differing(page.canvas(), title) > MOST_DIFFERING):
        raise Failure('Esc on the title did not give the menu')
    player.key_to_screen('best-game', 'Enter', player.shows_new_game)
    player.capture('best-capture')
    # Esc ends the game; the program keeps it and the page stores it.
    if not press_until(lambda: page.key('Escape', after=0),
                       lambda: page.evaluate(STORED), 60, again=20):
        raise Failure(f'Esc ended the game, but the page stored no best game '
                      f'({page.evaluate("JSON.stringify(trazoPage.best)")})')
    stored = page.evaluate(STORED)
    name, size = stored[0]
    score = int(name.split('-')[3].split('.')[0])
    if len(stored) != 1 or score <= 0:
        raise Failure(f'the stored best games are {stored}, not one game that scored')
    # The title that comes back after the game's end (a key leaves "Game over") says so.
    press_until(lambda: page.key('Escape', after=0), lambda: page.evaluate(BOX), 90, again=20)
    box = page.evaluate(BOX)
    if not box or 'Your game is the best' not in box['text']:
        raise Failure(f'the title after the game gave no box that it was kept: {box}')
    page.screenshot('best-told')
    page.key('Enter')
    page.wait_for(f'!({BOX})', 10)
    grouped = f'{score:,}'
    for keyboard in (False, True):
        text = program_table(player, 'best-program-table', keyboard)
        if grouped not in text:
            raise Failure(f'the program\'s table does not show the score {grouped}: {text!r}')
    took = page.evaluate('trazoPage.best.saveMilliseconds')
    checks.passes(f'a game that scored {score} is kept: the program says so, the browser\'s '
                  f'storage holds {name} ({size} bytes, written in {took:.0f} ms), and "Best games" while the program '
                  f'runs, as the keyboard\'s F3, shows the program\'s own table with it')
    return name, size, grouped


def reload_keeps(player, checks, name, size, grouped):
    page = player.page
    page.send('Emulation.setDeviceMetricsOverride', {'width': 1280, 'height': 800,
                                                     'deviceScaleFactor': 1, 'mobile': False})
    page_ready(page, checks.url, 'reload')
    if page.wait_for('trazoPage.best.persisted !== null', 10) is None:
        raise Failure('the page did not ask the browser to keep its storage')
    table = open_table(player, '#best-button', 'best-desktop-1280x800')
    if len(table['rows']) != 1 or table['rows'][0][:2] != ['1.', grouped] or table['empty']:
        raise Failure(f'the page loaded afresh shows the table {table}, not the kept game')
    checks.passes(f'a reload keeps it: the page\'s table shows {" | ".join(table["rows"][0])}')
    # Keep: the very bytes kept.
    downloads = os.path.join(checks.work, 'downloads')
    os.makedirs(downloads, exist_ok=True)
    page.browser.send('Browser.setDownloadBehavior', {'behavior': 'allow',
                                                      'downloadPath': downloads})
    page.click(*page.centre('#best .best-keep'))
    kept = os.path.join(downloads, name)
    if not wait_until(lambda: os.path.isfile(kept) and os.path.getsize(kept) == size, 20):
        raise Failure(f'Keep downloaded no {name} of {size} bytes: {os.listdir(downloads)}')
    expected = page.evaluate(f'Array.from(trazoPage.best.stored.get({json.dumps(name)}))')
    with open(kept, 'rb') as file:
        if list(file.read()) != expected:
            raise Failure(f'Keep downloaded {name}, but not the bytes kept')
    checks.passes(f'Keep downloads {name}, the {size} bytes kept')
    # Watch: the page's replay of it, to its end as recorded.
    page.click(*page.centre('#best .best-watch'))
    outcome = page.wait_for('trazoPage.watching && trazoPage.replayOutcome', 300, 0.5)
    if not outcome or 'as recorded' not in outcome:
        raise Failure(f'Watch did not replay the game to its recorded end: {outcome!r}')
    checks.passes(f'Watch plays it: "{outcome}"')
    page.send('Emulation.clearDeviceMetricsOverride')


# The kept game again as the second to tenth game of its second and score, straight into the
# browser's storage: a full table.
TEN = '''new Promise((done, failed) => {
    const [[name, bytes]] = [...trazoPage.best.stored];
    const opening = indexedDB.open('trazo-best', 1);
    opening.onerror = () => failed(opening.error);
    opening.onsuccess = () => {
        const transaction = opening.result.transaction('games', 'readwrite');
        for (let number = 2; number <= 10; ++number)
            transaction.objectStore('games').put(bytes, name.replace('.trz', `-${number}.trz`));
        transaction.oncomplete = () => { opening.result.close(); done(true); };
        transaction.onerror = () => failed(transaction.error);
    };
})'''


def language(page, accepted):
    agent = page.evaluate('navigator.userAgent')
    page.send('Emulation.setUserAgentOverride', {'userAgent': agent,
                                                 'acceptLanguage': accepted})


def phones(player, checks):
    """The table of ten games, in German (its longer words), on phones."""
    page = player.page
    page.evaluate(TEN)
    language(page, 'de-DE,de')
    for width, height in ((390, 844), (320, 568), (568, 320)):
        player.emulate_phone(width, height)
        page_ready(page, checks.url, f'{width}x{height}')
        table = open_table(player, '#more-best', f'best-phone-{width}x{height}', touch=True)
        left, top, right, bottom = table['box']
        small = [target for target in table['targets'] if target[1] < 44 or target[2] < 44]
        if (left < 0 or top < 0 or right > table['width'] or bottom > table['height'] or
                table['wide'] or small or len(table['rows']) != 10):
            raise Failure(f'{width} x {height}: the table does not fit the window with targets '
                          f'of 44 x 44 pixels: {table}')
        close_table(page)
        least = min(min(target[1], target[2]) for target in table['targets'])
        checks.passes(f'{width} x {height}: "⋯", "Bestenliste" opens the table of ten games '
                      f'inside the window, its {len(table["targets"])} targets {least:.0f} '
                      f'pixels each way at least')
    language(page, 'en-US,en')
    page.send('Emulation.setTouchEmulationEnabled', {'enabled': False})
    page.send('Emulation.clearDeviceMetricsOverride')


def refused(player, checks):
    page = player.page
    script = page.send('Page.addScriptToEvaluateOnNewDocument', {'source': REFUSING})
    try:
        page_ready(page, checks.url, 'refused')
        said = page.wait_for('(note => !note.hidden && note.offsetWidth > 0 && note.textContent)'
                             '(document.getElementById("cover-note"))', 20)
        if not said or 'denied' not in said or page.evaluate(STORED) is not None:
            raise Failure(f'with storage refused the page says {said!r}')
        if page.evaluate('FS.analyzePath("/best").exists'):
            raise Failure('with storage refused the program still got a folder for best games')
        table = open_table(player, '#best-button', 'best-refused')
        if table['rows'] or table['empty'] or not table['why'] or 'denied' not in table['why']:
            raise Failure(f'with storage refused the table is {table}')
        close_table(page)
        start_to_title(player, checks, 'refused')
        text = program_table(player, 'best-refused-program')
        if 'No game has been kept yet' not in text:
            raise Failure(f'with storage refused the program\'s table says {text!r}')
    finally:
        page.send('Page.removeScriptToEvaluateOnNewDocument',
                  {'identifier': script['identifier']})
    checks.passes(f'storage refused: the page says "{said}", its table is empty and says why, '
                  f'the program plays on with an empty table')


def play(checks):
    player = Player(checks.page, checks.site, None, checks.work)
    player.passes = checks.passes
    started = time.monotonic()
    name, size, grouped = keep_a_game(player, checks)
    reload_keeps(player, checks, name, size, grouped)
    phones(player, checks)
    refused(player, checks)
    print(f'# {time.monotonic() - started:.0f} s')


if __name__ == '__main__':
    sys.exit(run(__doc__, lambda site, work: site, play))
