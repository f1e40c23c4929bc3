#!/usr/bin/env python3
"""The page's layout on phones and tablets, by touch alone in headless Chromium.

    phone_layout_test.py SITE_DIR [--screenshots DIR]

Serves SITE_DIR (the built site) on 127.0.0.1 and plays it on emulated touch devices: as a phone
without the element full screen (Safari on an iPhone: the page keeps its footer), on the cover and
with the program running, and as one with it. At every size of the table (CSS pixels; phones
upright and held landscape, a tablet): the game has the size the table gives (held landscape from
640 x 360 up the whole height, and never smaller than the same phone upright); nothing the player
touches or reads lies over another (the game, the legend, the direction control's zone and ring,
each button, the footer's rows), and none is cut by the window's edge. Where the browser has no
element full screen, no "Full screen" is offered; every target of the footer is at least 44 x 44
pixels; where the browser has it, both "Full screen" are offered. Turning the phone with the thumb
on the direction control places the ring anew at once, at its rest in the control's new place,
the key still held and the thumb's next slides read from there. Twenty games kept in one visit are
told apart by the time they ended, and their row stays one line: the latest few, the rest behind
"more".
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from browser_test import STATE, Failure, Page, Workplace, site_options  # noqa: E402

# Width, height, device pixel ratio, and the game's size there (width, height); None: any size
# checked by the rules alone.
SIZES = [
    (320, 568, 2, (320, 240)),
    (568, 320, 2, (408, 306)),
    (640, 360, 3, (480, 360)),
    (667, 375, 2, (500, 375)),
    (390, 844, 3, (390, 292.3)),
    (844, 390, 3, (520, 390)),
    (1024, 1366, 2, (960, 720)),
]
TARGET = 44  # the least width and height of a target for a finger

# Removed before the page's own scripts run: the browser has no element full screen.
NO_FULLSCREEN = '''
    delete Element.prototype.requestFullscreen;
    delete Element.prototype.webkitRequestFullscreen;
    Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get: () => false});
'''

# Every part of the page the player sees or touches, by a name, as [left, top, right, bottom].
PARTS = '''(() => {
    const shown = (e) => e && e.offsetParent !== null &&
                         getComputedStyle(e).visibility !== 'hidden';
    const box = (e) => {
        const b = e.getBoundingClientRect();
        return [b.left, b.top, b.right, b.bottom];
    };
    const parts = {};
    const add = (name, e) => { if (shown(e)) parts[name] = box(e); };
    add('game', document.getElementById('canvas'));
    add('legend', document.getElementById('touch-keys'));
    add('zone', document.getElementById('left'));
    add('ring', document.getElementById('stick'));
    for (const b of document.querySelectorAll('#buttons button')) add(b.id, b);
    const footer = document.querySelector('footer');
    if (shown(footer)) {
        // The footer's rows by what they hold: their text's own extent, not the empty width.
        for (const p of footer.querySelectorAll('p')) {
            const range = document.createRange();
            range.selectNodeContents(p);
            const b = range.getBoundingClientRect();
            if (b.width > 0 && b.height > 0) parts['footer ' + (p.id || 'row')] =
                [b.left, b.top, b.right, b.bottom];
        }
    }
    return {parts, width: innerWidth, height: innerHeight,
            landscape: window.trazoPage.layout && window.trazoPage.layout.landscape};
})()'''

# The targets of the footer a finger can touch, and what the menu "⋯" offers.
TARGETS = '''(() => {
    const shown = (e) => e.offsetParent !== null && getComputedStyle(e).visibility !== 'hidden';
    const footer = document.querySelector('footer');
    const targets = [...footer.querySelectorAll('button, a, label, input:not([type=file])')]
        .filter((e) => shown(e) && !(e.tagName === 'INPUT' && e.closest('label')))
        .map((e) => {
            const b = e.getBoundingClientRect();
            return {name: e.id || e.textContent.trim(), width: b.width, height: b.height};
        });
    const offered = [...document.querySelectorAll('#fullscreen, #more-fullscreen')]
        .filter(shown).map((e) => e.id);
    return {targets, offered, footer: shown(footer)};
})()'''


def overlap(a, b):
    return min(a[2], b[2]) - max(a[0], b[0]) > 0.5 and min(a[3], b[3]) - max(a[1], b[1]) > 0.5


def inside(a, b):
    return a[0] >= b[0] - 0.5 and a[1] >= b[1] - 0.5 and a[2] <= b[2] + 0.5 and a[3] <= b[3] + 0.5


class Phone:
    def __init__(self, page, url, screenshots):
        self.page, self.url, self.screenshots = page, url, screenshots
        self.passed = 0
        self.failures = []

    def passes(self, text):
        self.passed += 1
        print(f'ok {self.passed} - {text}', flush=True)

    def fail(self, label, text):
        self.page.screenshot(f'failed-{label}')
        self.failures.append(f'{label}: {text}')
        print(f'not ok - {label}: {text}', flush=True)

    def emulate(self, width, height, ratio=3):
        portrait = height > width
        self.page.send('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': True,
            'screenOrientation': {'type': 'portraitPrimary' if portrait else 'landscapePrimary',
                                  'angle': 0 if portrait else 90}})
        self.page.wait_for(f'innerWidth === {width} && innerHeight === {height} && '
                           f'window.trazoPage.layout && window.trazoPage.layout.landscape === '
                           f'{"false" if portrait else "true"}', 10)
        # The layout follows the resize in the same frame; a second frame for the style.
        self.page.evaluate('new Promise((done) => requestAnimationFrame(() => '
                           'requestAnimationFrame(done)))')

    def start(self, fullscreen):
        page = self.page
        page.send('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        self.emulate(390, 844)
        if not fullscreen:
            self.script = page.send('Page.addScriptToEvaluateOnNewDocument',
                                    {'source': NO_FULLSCREEN})['identifier']
        page.send('Page.navigate', {'url': f'{self.url}/index.html'})
        state = page.wait_for(f'(state => state !== "loading" && state)({STATE})', 60)
        if state != 'ready':
            raise Failure(f'the page did not get ready: {state!r}')

    def tap_cover(self):
        page = self.page
        page.tap(*page.centre('#cover'))
        if not page.wait_for(f'({STATE}) === "running"', 20):
            raise Failure('a tap on the cover did not start the program')
        # Out of any full screen the tap took, to the page as it is before it.
        page.evaluate('document.fullscreenElement ? document.exitFullscreen() : null')
        page.wait_for('!document.fullscreenElement', 5)

    def sizes(self, when):
        """The game's size and nothing over anything, at every size of the table."""
        upright = {}
        for width, height, ratio, game in SIZES:
            self.emulate(width, height, ratio)
            seen = self.page.evaluate(PARTS)
            parts = seen['parts']
            label = f'{width}x{height}-{when}'
            self.page.screenshot(f'layout-{label}')
            if 'game' not in parts:
                self.fail(label, 'no game shown')
                continue
            g = parts['game']
            size = (round(g[2] - g[0], 1), round(g[3] - g[1], 1))
            wrong = []
            if size != game:
                wrong.append(f'the game is {size[0]} x {size[1]}, not {game[0]} x {game[1]}')
            if width > height:
                if width >= 640 and height >= 360 and abs(size[1] - height) > 0.5:
                    wrong.append(f'held landscape the game is {size[1]} high, not {height}')
                if (height, width) in upright and size[0] * size[1] < upright[(height, width)]:
                    wrong.append('held landscape the game is smaller than upright')
            else:
                upright[(width, height)] = size[0] * size[1]
            window = [0, 0, width, height]
            for name, part in parts.items():
                if not inside(part, window):
                    wrong.append(f'{name} {part} is cut by the window\'s edge')
            names = sorted(parts)
            for i, a in enumerate(names):
                for b in names[i + 1:]:
                    if {a, b} == {'zone', 'ring'}:
                        continue
                    if overlap(parts[a], parts[b]):
                        wrong.append(f'{a} {[round(v) for v in parts[a]]} and {b} '
                                     f'{[round(v) for v in parts[b]]} overlap')
            if 'ring' in parts and 'zone' in parts and not inside(parts['ring'], parts['zone']):
                wrong.append(f'the ring {parts["ring"]} leaves its zone {parts["zone"]}')
            if wrong:
                self.fail(f'layout-{label}', '; '.join(wrong))
            else:
                self.passes(f'{label.replace("-", " on the ")}: the game {size[0]} x {size[1]}, '
                            f'{len(parts)} parts, none over another or cut by the edge')

    def targets(self, fullscreen, when):
        """Without the element full screen: no "Full screen", every footer target 44 pixels."""
        for width, height in ((320, 568), (390, 844)):
            self.emulate(width, height)
            self.page.tap(*self.page.centre('#more-button'))
            self.page.wait_for('!document.getElementById("more").hidden', 5)
            seen = self.page.evaluate(TARGETS)
            label = f'targets-{width}x{height}-{when}-{"full" if fullscreen else "windowed"}'
            self.page.screenshot(label)
            self.page.tap(*self.page.centre('#more-close'))
            small = [f'{t["name"]} {t["width"]:.0f} x {t["height"]:.0f}' for t in seen['targets']
                     if t['width'] < TARGET or t['height'] < TARGET]
            if fullscreen:
                if sorted(seen['offered']) != ['fullscreen', 'more-fullscreen']:
                    self.fail(label, f'with full screen "Full screen" offered by '
                                     f'{seen["offered"]}')
                elif small:
                    self.fail(label, f'footer targets under {TARGET} pixels: {small}')
                else:
                    self.passes(f'{width} x {height}, {when}, with full screen: "Full screen" '
                                f'offered, {len(seen["targets"])} footer targets of {TARGET} '
                                'pixels or more')
            elif seen['offered'] or small:
                self.fail(label, f'without full screen "Full screen" is offered by '
                                 f'{seen["offered"]}; footer targets under {TARGET} pixels: '
                                 f'{small}')
            else:
                self.passes(f'{width} x {height}, {when}, without full screen: no "Full screen", '
                            f'{len(seen["targets"])} footer targets of {TARGET} pixels or more')

    def turn(self):
        """The phone turned with the thumb on the direction control, holding Right."""
        page = self.page
        self.emulate(390, 844)
        x, y = page.centre('#left')
        held = []
        page.touch('touchStart', [(x, y)])
        try:
            page.touch('touchMove', [(x + 25, y)])
            page.touch('touchMove', [(x + 45, y)])
            self.emulate(844, 390)
            seen = page.evaluate(PARTS)['parts']
            held.append(page.evaluate('window.trazoPage.heldKeys()'))
            page.screenshot('turned-thumb-down')
            # The thumb where it is on the turned screen, then sliding on right and down.
            zone = seen['zone']
            rest = ((zone[0] + zone[2]) / 2, zone[1] + (zone[3] - zone[1]) * 0.6)
            for dx, dy in ((20, 0), (45, 0), (45, 120)):
                page.touch('touchMove', [(rest[0] + dx, rest[1] + dy)])
                held.append(page.evaluate('window.trazoPage.heldKeys()'))
        finally:
            page.touch('touchEnd')
        ring, game = seen.get('ring'), seen.get('game')
        centre = ring and ((ring[0] + ring[2]) / 2, (ring[1] + ring[3]) / 2)
        if held != [[39], [39], [39], [40]] or not ring or not inside(ring, zone) or \
                overlap(ring, game) or abs(centre[0] - rest[0]) > 1 or \
                abs(centre[1] - rest[1]) > 1:
            self.fail('turn', f'turned with the thumb down: keys {held} (Right held, and on as it '
                              f'slides right, then down), the ring {ring}, not at the rest '
                              f'{rest} of the zone {zone}, or over the game {game}')
        else:
            self.passes('turned with the thumb holding Right: Right still held, the ring at once '
                        'at its rest in the control\'s new place, off the game; sliding on '
                        'right keeps Right, then down turns Down')

    def games(self):
        """Twenty games of level 1 and score 0 kept in one visit, ending a minute apart."""
        page = self.page
        self.emulate(390, 844)
        said = page.evaluate('''(async () => {
            const { offerGame } = await import('./page/keep.js');
            const format = await import('./page/recording-format.js');
            const RealDate = Date;
            let now = new RealDate(2026, 11, 13, 21, 0, 0).getTime();
            window.Date = class extends RealDate {
                constructor(...given) { super(...(given.length ? given : [now])); }
                static now() { return now; }
            };
            try {
                for (let i = 0; i < 20; ++i, now += 61000) {
                    const bytes = new Uint8Array(format.RecordingTrailerSize);
                    bytes.set([...format.RecordingTrailerMagic].map((c) => c.charCodeAt(0)));
                    const view = new DataView(bytes.buffer);
                    view.setInt32(format.RecordingTrailerLevelAt, 1, true);
                    view.setInt32(format.RecordingTrailerScoreAt, 0, true);
                    FS.writeFile('/trazo/games/game.trz', bytes);
                    offerGame('/trazo/games/game.trz');
                }
            } finally {
                window.Date = RealDate;
            }
            const shown = (e) => e.offsetParent !== null && getComputedStyle(e).display !== 'none';
            const row = document.getElementById('games');
            const links = [...document.querySelectorAll('#games a, #games-list a')];
            const parts = [...row.querySelectorAll('a, button')].filter(shown);
            const boxes = parts.map((e) => e.getBoundingClientRect());
            // One line: a level that crosses every one of them.
            const lines = Math.max(...boxes.map((b) => b.top)) <
                          Math.min(...boxes.map((b) => b.bottom)) ? 1 : 2;
            // Each shown whole, inside the row, none over the one before.
            const rowBox = row.getBoundingClientRect();
            const whole = parts.every((e, i) => e.scrollWidth <= e.clientWidth + 1 &&
                boxes[i].right <= rowBox.right + 0.5 &&
                (i === 0 || boxes[i].left >= boxes[i - 1].right - 0.5));
            const right = Math.max(...boxes.map((b) => b.right));
            return {links: links.map((a) => a.textContent), shown: boxes.length, lines, whole,
                    right, width: innerWidth,
                    names: new Set(links.map((a) => a.download)).size};
        })()''')
        page.screenshot('games-20')
        # "more" opens the rest, each a finger's target inside the window; a touch elsewhere
        # closes them.
        if page.evaluate('!!document.getElementById("games-more")'):
            page.tap(*page.centre('#games-more'))
        rest = page.wait_for('''(() => {
            const list = document.getElementById('games-list');
            if (!list || list.hidden) return null;
            return [...list.querySelectorAll('a')].map((a) => {
                const b = a.getBoundingClientRect();
                return [b.left, b.top, b.right, b.bottom];
            });
        })()''', 5) or []
        page.screenshot('games-more')
        page.tap(*page.centre('#touch-keys'))
        closed = page.wait_for('(list => !list || list.hidden)('
                               'document.getElementById("games-list"))', 5)
        window = [0, 0, said['width'], page.evaluate('innerHeight')]
        reach = [b for b in rest if b[3] - b[1] >= TARGET and b[2] - b[0] >= TARGET and
                 b[1] >= window[1] and b[3] <= window[3]]
        labels = said['links']
        if len(labels) != 20 or len(set(labels)) != 20 or said['names'] != 20 or \
                said['lines'] != 1 or not said['whole'] or said['right'] > said['width'] or \
                said['shown'] > 6 or not reach or not closed or \
                len(rest) + said['shown'] != 21:  # the twenty games and "more"
            self.fail('games', f'twenty games kept: {said}; behind "more" {len(rest)}, '
                               f'{len(reach)} of them whole in the window and {TARGET} pixels '
                               f'or more; closed by a touch elsewhere: {closed}')
        else:
            self.passes(f'twenty games kept: twenty links told apart ("{labels[0]}", '
                        f'"{labels[-2]}"), {said["shown"]} shown on one line with "more", '
                        f'which opens the other {len(rest)}')


def main():
    parser = argparse.ArgumentParser(description='The page on emulated phones and tablets.')
    parser.add_argument('site', metavar='SITE_DIR')
    parser.add_argument('--screenshots', metavar='DIR')
    options = site_options(parser)
    if not os.path.isfile(os.path.join(options.site, 'index.html')):
        parser.error(f'{options.site} holds no index.html')
    place = Workplace('trazo-phone-')
    started = time.monotonic()
    try:
        url = place.serve(options.site)
        failures, passed = [], 0
        for fullscreen in (False, True):
            page = Page(place.new_browser(f'profile-{int(fullscreen)}'), options.screenshots)
            phone = Phone(page, url, options.screenshots)
            phone.start(fullscreen)
            if not fullscreen:
                phone.sizes('cover')
            phone.targets(fullscreen, 'cover')
            phone.tap_cover()
            if fullscreen:
                phone.targets(fullscreen, 'game')
            else:
                phone.sizes('game')
                phone.turn()
                phone.games()
                phone.targets(fullscreen, 'games')
            if page.errors:
                phone.fail('console', 'the console shows errors:\n  ' + '\n  '.join(page.errors))
            failures += phone.failures
            passed += phone.passed
        if failures:
            print(f'FAIL: {len(failures)} checks failed, {passed} passed')
            return 1
        print(f'PASS: {passed} checks in {time.monotonic() - started:.0f} s')
        return 0
    except Failure as failure:
        print(f'FAIL: {failure}', flush=True)
        return 1
    except KeyboardInterrupt:
        print('interrupted', flush=True)
        return 130
    finally:
        place.close()


if __name__ == '__main__':
    sys.exit(main())
