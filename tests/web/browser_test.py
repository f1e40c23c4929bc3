#!/usr/bin/env python3
"""The browser build played in headless Chromium, as a player would.

    browser_test.py SITE_DIR PACK_TOOL [--native BUILD_DIR] [--screenshots DIR]
                    [--phone-only | --games-only]
    browser_test.py SITE_DIR --measure FRAME_COST_JS [--screenshots DIR]
    browser_test.py SITE_DIR PACK_TOOL --idle-cost SECONDS

Serves SITE_DIR (index.html, trazo.js, trazo.wasm and the archives) on 127.0.0.1 and drives
Debian's Chromium over the DevTools protocol on a pipe. The page reaches its cover; a click starts
the program; the canvas shows the title picture, F1 there opens the page's dialog (the welcome
box, then the help box) and Enter closes it, the title stays; Alt+Enter switches the browser's
full screen on and off, and the title stays; Esc gives the menu, Enter a game with its blue border
and status line; a trail drawn with the cursor keys claims a piece of the field; with the music
off (F8) the audio context rests, a capture's sound runs it a while, F8 again runs it for the
music; F11's screen dump is offered as a download; the page's audio context runs; Esc ends the
game, whose recording the page offers as "Keep this game" (trazo-DAY-level-L-score-S.trz): the
browser downloads it and the desktop trazo --verify (of the native build PACK_TOOL is in) passes
it; in a browser that prefers German the menu is German; Esc on Credits ends the program and the
page says so, and Enter plays again. A game the desktop robot records now, chosen with the cover's
"Watch a game", replays in the page to its end, where the page shows the program's "the replay
ended as recorded" with the recording's figures; dropped while the program runs it is refused; a
garbage file dropped on the ended page and a 200 MB one chosen there each give the program's own
error after the page loads afresh; ?replay=robot.trz (served beside the page) replays and Esc
leaves it; ?replay= with a path or an address is refused on the cover.
Then a phone (390 x 844 and 844 x 390, device pixel ratio 3) by touch events only: the cover
tapped, OK for the menu and a game, a trail that claims ground drawn by the direction control never
lifted (exactly one cursor key held at a time), Pause tapped by a second finger while the first
steers, Back to the menu, "Keep this game" in the "⋯" menu; the game's share of the screen, no control over it, every control 48
pixels or more; the manifest and the service worker's cache of the whole site; the site reloaded
with the server gone (every request dropped) and a game started; a faked standard gamepad
(navigator.getGamepads) that starts the cover and claims ground. And the console has no error.
The reference pictures come from the site's own archives (PACK_TOOL extracts them) as djpeg
decodes them, with the tolerance of the native screen checks: a channel may be 4 % off, and 0.5 %
of the pixels more than that.

--measure loads web/frame-cost.html beside FRAME_COST_JS (the browser build of
bench/frame_cost_web.cpp, with its .wasm beside it) and ONLY.ONE from SITE_DIR, and prints the
cost of a game frame at levels 1, 20 and 100 as the program measured it in the page.

--idle-cost SECONDS plays to the title, the menu, a game at level 1 (hidden a while behind the
browser's back, as a tab behind another), the pause and the game-over screen, there with the music
off (F8), and on each measures
for SECONDS the processor share of Chromium's renderer and GPU processes, the gamepad polls and the
canvas presentations a second, and says whether the audio context runs.

--screenshots DIR keeps a PNG of the page at every step, and at a failure the page and the canvas.
--phone-only runs only the phone, offline and gamepad checks (quicker while working on the page);
--games-only only the game kept and the games watched. --native names the native build (trazo,
the robot and the data), by default the one PACK_TOOL is in.
"""

import argparse
import base64
import fcntl
import functools
import http.server
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

CHROMIUM = '/usr/bin/chromium'
WIDTH, HEIGHT = 640, 480
# The native checks' tolerance: a channel 4 % off is the same colour (the game keeps five or six
# bits a channel); 0.5 % of the screen may differ more (a wrong menu picture differs in 3 to 18 %).
FUZZ = 0.04
MOST_DIFFERING = WIDTH * HEIGHT * 5 // 1000
STATUS_ROWS = 22  # the status strip over the field's top rows

# key, code, Windows virtual key, text
KEYS = {
    'Enter': ('Enter', 'Enter', 13, '\r'),
    'Escape': ('Escape', 'Escape', 27, ''),
    'ArrowLeft': ('ArrowLeft', 'ArrowLeft', 37, ''),
    'ArrowUp': ('ArrowUp', 'ArrowUp', 38, ''),
    'ArrowRight': ('ArrowRight', 'ArrowRight', 39, ''),
    'ArrowDown': ('ArrowDown', 'ArrowDown', 40, ''),
    'F1': ('F1', 'F1', 112, ''),
    'F8': ('F8', 'F8', 119, ''),
    'F11': ('F11', 'F11', 122, ''),
}


class Failure(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# The web server: the site as it is, quietly, on a free port.

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {'.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.html': 'text/html', '.json': 'application/json',
                      '.webmanifest': 'application/manifest+json', '.png': 'image/png',
                      '': 'application/octet-stream'}
    # Cross-origin isolation gives performance.now() its fine resolution (the measurement).
    isolated = False
    missing = []
    # While the switch is on, the server is gone: every request dropped unanswered, and noted.
    offline = None

    def handle_one_request(self):
        if self.offline is not None and self.offline.get('on'):
            self.raw_requestline = self.rfile.readline(65537)
            self.offline['requests'].append(self.raw_requestline.decode(errors='replace').strip())
            self.close_connection = True
            return
        super().handle_one_request()

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        if self.isolated:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()

    def send_error(self, code, message=None, explain=None):
        self.missing.append(f'{code} {self.path}')
        super().send_error(code, message, explain)

    def log_message(self, *args):
        pass


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # the browser drops connections it no longer needs


def start_server(folder, isolated=False):
    handler = type('Handler', (QuietHandler,), {'isolated': isolated, 'missing': [],
                                                'offline': {'on': False, 'requests': []}})
    server = QuietServer(('127.0.0.1', 0), functools.partial(handler, directory=folder))
    server.missing = handler.missing
    server.offline = handler.offline
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# ---------------------------------------------------------------------------------------------
# Chromium and the DevTools protocol on a pipe: fd 3 carries commands to the browser, fd 4 its
# replies and events, each message JSON ending in a NUL byte.

class Browser:
    def __init__(self, profile, log):
        commands_end, self.commands = os.pipe()
        self.replies, replies_end = os.pipe()
        # The browser's ends as numbers above 4, from which bash makes its 3 and 4.
        ends = [fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10) for fd in (commands_end, replies_end)]
        os.close(commands_end)
        os.close(replies_end)
        flags = ['--headless=new', '--no-sandbox', '--remote-debugging-pipe',
                 f'--user-data-dir={profile}', '--window-size=1280,1024', '--lang=en-US',
                 '--no-first-run', '--no-default-browser-check', '--disable-gpu',
                 '--disable-dev-shm-usage', '--disable-extensions', '--disable-sync',
                 '--disable-background-networking', '--disable-component-update',
                 '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                 '--disable-backgrounding-occluded-windows', 'about:blank']
        script = f'exec 3<&{ends[0]} 4>&{ends[1]} {ends[0]}<&- {ends[1]}>&- && exec "$@"'
        self.process = subprocess.Popen(['/bin/bash', '-c', script, 'bash', CHROMIUM] + flags,
                                        pass_fds=ends, stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=log, start_new_session=True)
        for fd in ends:
            os.close(fd)
        self.next_id = 0
        self.answers = {}
        self.closed = False
        self.lock = threading.Condition()
        self.listeners = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b''
        while True:
            try:
                chunk = os.read(self.replies, 1 << 20)
            except OSError:
                chunk = b''
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b'\0')
            for raw in messages:
                message = json.loads(raw)
                with self.lock:
                    if 'id' in message:
                        self.answers[message['id']] = message
                    else:
                        for listener in self.listeners:
                            listener(message)
                    self.lock.notify_all()
        with self.lock:
            self.closed = True
            self.lock.notify_all()

    def send(self, method, params=None, session=None, timeout=30):
        with self.lock:
            self.next_id += 1
            number = self.next_id
        message = {'id': number, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        try:
            os.write(self.commands, json.dumps(message).encode() + b'\0')
        except OSError:
            raise Failure(f'the browser went away before {method}') from None
        deadline = time.monotonic() + timeout
        with self.lock:
            while number not in self.answers:
                if self.closed:
                    raise Failure(f'the browser went away during {method}')
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f'the browser did not answer {method} in {timeout} s')
                self.lock.wait(left)
            answer = self.answers.pop(number)
        if 'error' in answer:
            raise Failure(f'{method}: {answer["error"].get("message")}')
        return answer.get('result', {})

    def close(self):
        """Ends the browser and every process it started (its process group), at once if need
        be."""
        group = self.process.pid
        for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(group, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + grace
            while time.monotonic() < deadline:
                self.process.poll()
                try:
                    os.killpg(group, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.05)
            else:
                continue
            break
        self.process.wait()
        for fd in (self.commands, self.replies):
            try:
                os.close(fd)
            except OSError:
                pass


def wait_until(check, seconds, interval=0.1):
    """The first true answer of CHECK() within SECONDS, or None."""
    deadline = time.monotonic() + seconds
    while True:
        answer = check()
        if answer or time.monotonic() > deadline:
            return answer or None
        time.sleep(interval)


def press_until(press, check, seconds=30, again=10):
    """PRESS() (a key or button pressed and let go) until CHECK() is true, for up to SECONDS;
    False if it never was. A press is repeated only after AGAIN seconds without its effect."""
    deadline = time.monotonic() + seconds
    while True:
        press()
        if wait_until(check, min(again, max(0.0, deadline - time.monotonic()))):
            return True
        if time.monotonic() > deadline:
            return False


class Page:
    """One tab: JavaScript, keys and clicks, screenshots, and what its console said."""

    def __init__(self, browser, screenshots):
        self.browser = browser
        self.screenshots = screenshots
        self.console = []  # every message, for the report of a failure
        self.errors = []
        browser.listeners.append(self._event)
        target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
        self.session = browser.send('Target.attachToTarget',
                                    {'targetId': target, 'flatten': True})['sessionId']
        for domain in ('Runtime', 'Log', 'Page'):
            self.send(f'{domain}.enable')
        # A headless tab never has the focus on its own: the page's key handlers want it.
        self.send('Emulation.setFocusEmulationEnabled', {'enabled': True})

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, self.session, timeout)

    def _event(self, message):
        if message.get('sessionId') != getattr(self, 'session', None):
            return
        method, params = message['method'], message.get('params', {})
        if method == 'Runtime.consoleAPICalled':
            text = ' '.join(str(arg.get('value', arg.get('description', '')))
                            for arg in params.get('args', []))
            self.console.append(f'console.{params["type"]}: {text}')
            if params['type'] in ('error', 'assert'):
                self.errors.append(f'console.{params["type"]}: {text}')
        elif method == 'Runtime.exceptionThrown':
            details = params['exceptionDetails']
            text = details.get('exception', {}).get('description') or details.get('text')
            self.console.append(f'exception: {text}')
            self.errors.append(f'exception: {text}')
        elif method == 'Log.entryAdded':
            entry = params['entry']
            text = f'{entry["source"]} {entry["level"]}: {entry["text"]} {entry.get("url", "")}'
            self.console.append(text)
            # The browser asks for /favicon.ico on its own; the page has no icon to give.
            if entry['level'] == 'error' and not entry.get('url', '').endswith('/favicon.ico'):
                self.errors.append(text)

    def evaluate(self, expression, timeout=30):
        result = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': True}, timeout)
        if 'exceptionDetails' in result:
            details = result['exceptionDetails']
            raise Failure(f'{expression[:60]}...: '
                          f'{details.get("exception", {}).get("description", details["text"])}')
        return result['result'].get('value')

    def wait_for(self, expression, seconds, interval=0.1):
        """The first true value of the expression within SECONDS, or None."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                value = self.evaluate(expression)
            except Failure as failure:
                # A page on its way out has no context to run the expression in, or leaves
                # while the expression runs.
                if 'context' not in str(failure) and 'navigated or closed' not in str(failure):
                    raise
                value = None
            if value or time.monotonic() > deadline:
                return value or None
            time.sleep(interval)

    def key_event(self, name, down):
        """The key NAME goes down (DOWN true) or up, and stays so until told otherwise."""
        key, code, virtual, text = KEYS[name]
        event = {'key': key, 'code': code, 'windowsVirtualKeyCode': virtual,
                 'nativeVirtualKeyCode': virtual}
        if down:
            self.send('Input.dispatchKeyEvent', dict(event, type='keyDown' if text else
                                                     'rawKeyDown', text=text, unmodifiedText=text))
        else:
            self.send('Input.dispatchKeyEvent', dict(event, type='keyUp'))

    def key(self, name, hold=0.15, after=0.15):
        self.key_event(name, True)
        time.sleep(hold)
        self.key_event(name, False)
        time.sleep(after)

    def key_until(self, name, check, seconds=30):
        """Taps NAME until CHECK() is true, for up to SECONDS; False if it never was. The screens
        look at the keys held once a frame: on a busy machine a frame can outlast a tap and the
        program never sees it. The tap is repeated, but only after 10 s without its effect, far
        longer than any screen takes to answer a key it saw."""
        return press_until(lambda: self.key(name, after=0), check, seconds)

    def alt_enter(self):
        """Alt+Enter as the player presses it: Alt down, Enter pressed with it, both let go."""
        alt = {'key': 'Alt', 'code': 'AltLeft', 'windowsVirtualKeyCode': 18,
               'nativeVirtualKeyCode': 18}
        enter = {'key': 'Enter', 'code': 'Enter', 'windowsVirtualKeyCode': 13,
                 'nativeVirtualKeyCode': 13, 'modifiers': 1}
        self.send('Input.dispatchKeyEvent', dict(alt, type='rawKeyDown', modifiers=1))
        self.send('Input.dispatchKeyEvent', dict(enter, type='rawKeyDown'))
        time.sleep(0.15)
        self.send('Input.dispatchKeyEvent', dict(enter, type='keyUp'))
        self.send('Input.dispatchKeyEvent', dict(alt, type='keyUp'))
        time.sleep(0.15)

    def touch(self, kind, points=()):
        """A touch event: KIND touchStart, touchMove or touchEnd, with the fingers still down at
        POINTS (x, y), each its own finger by its place in the list."""
        self.send('Input.dispatchTouchEvent', {
            'type': kind, 'touchPoints': [{'x': x, 'y': y, 'id': finger, 'radiusX': 8,
                                           'radiusY': 8, 'force': 1}
                                          for finger, (x, y) in enumerate(points)]})

    def tap(self, x, y, hold=0.12, after=0.2):
        self.touch('touchStart', [(x, y)])
        time.sleep(hold)
        self.touch('touchEnd')
        time.sleep(after)

    def centre(self, selector):
        box = self.evaluate(f'''(() => {{
            const element = document.querySelector({json.dumps(selector)});
            if (!element || element.offsetParent === null) return null;
            const box = element.getBoundingClientRect();
            return {{x: box.left + box.width / 2, y: box.top + box.height / 2}};
        }})()''')
        if not box:
            raise Failure(f'the page shows no {selector}')
        return box['x'], box['y']

    def click(self, x, y):
        for kind in ('mouseMoved', 'mousePressed', 'mouseReleased'):
            self.send('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y,
                                                   'button': 'left', 'clickCount': 1})

    def canvas(self):
        """The canvas's pixels as RGB bytes, row by row."""
        text = self.evaluate(CANVAS_PIXELS)
        if text is None:
            raise Failure('the page has no 640 x 480 canvas#canvas with a 2D context')
        return base64.b64decode(text)

    def screenshot(self, label, canvas=False):
        if not self.screenshots:
            return
        data = self.send('Page.captureScreenshot', {'format': 'png'})['data']
        with open(os.path.join(self.screenshots, f'{label}.png'), 'wb') as file:
            file.write(base64.b64decode(data))
        if canvas:
            try:
                pixels = self.canvas()
            except Failure:
                return
            with open(os.path.join(self.screenshots, f'{label}-canvas.ppm'), 'wb') as file:
                file.write(b'P6 %d %d 255\n' % (WIDTH, HEIGHT) + pixels)


CANVAS_PIXELS = '''(() => {
    const canvas = document.getElementById('canvas');
    const context = canvas && canvas.width === 640 && canvas.height === 480 &&
                    canvas.getContext('2d');
    if (!context) return null;
    const rgba = context.getImageData(0, 0, 640, 480).data;
    const rgb = new Uint8Array(640 * 480 * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
        rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
    }
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000)
        text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(text);
})()'''

# One look at the canvas for Player.still_pixels: a pixel of the field below the status strip
# stays marked while it differs from a new field in every look since the first; the marks counted,
# and on the first look the status line's top 20 rows as RGB bytes.
STILL_PIXELS = '''(() => {
    const canvas = document.getElementById('canvas');
    const context = canvas && canvas.width === 640 && canvas.height === 480 &&
                    canvas.getContext('2d');
    if (!context) return null;
    const data = context.getImageData(0, 0, 640, 480).data;
    const first = %(first)s, rows = %(rows)d, limit = %(fuzz)f * 255;
    if (first || !window.trazoStillMarks)
        window.trazoStillMarks = new Uint8Array(640 * (480 - rows)).fill(1);
    const marks = window.trazoStillMarks;
    let still = 0;
    for (let y = rows; y < 480; y++) {
        for (let x = 0; x < 640; x++) {
            const i = (y * 640 + x) * 4;
            const blue = x < 2 || x >= 638 || y < 2 || y >= 478 ? 255 : 0;
            const off = data[i] > limit || data[i + 1] > limit ||
                        Math.abs(data[i + 2] - blue) > limit;
            const mark = (y - rows) * 640 + x;
            if (!off) marks[mark] = 0;
            still += marks[mark];
        }
    }
    let status = '';
    if (first) {
        let text = '';
        for (let i = 0; i < 640 * 20 * 4; i += 4)
            text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
        status = btoa(text);
    }
    return {still, status};
})()'''
# Watching a stroke from inside the page, where a look at the canvas costs no round trip: the
# white pixels of the field below the status strip (the trail being drawn, and the player) and the
# status line's numbers: the claimed share and the score (x 120 and 382), which a claim changes,
# and the lives (x 537), which a life lost changes. Each number sits in a dark box of its opaque
# panel, rows 5 to 18, which nothing on the field shows through. trazoStroke.begin() keeps the
# numbers as the stroke starts, step() the white pixels as a key goes down; until(goal, seconds)
# looks every few milliseconds and settles with 'moved' once the trail has grown by GOAL pixels
# (null: never), 'claimed' once the claimed share or the score changed, 'life' once the lives did,
# or 'timeout' after SECONDS.
STROKE_WATCH = '''(() => {
    if (window.trazoStroke) return true;
    const canvas = document.getElementById('canvas');
    const context = canvas && canvas.width === 640 && canvas.height === 480 &&
                    canvas.getContext('2d');
    if (!context) return false;
    const rows = %(rows)d, limit = %(fuzz)f * 255;
    const numbers = {claimed: [[120, 40], [382, 70]], lives: [[537, 36]]};
    const look = () => {
        const data = context.getImageData(0, 0, 640, 480).data;
        let white = 0;
        for (let i = 640 * rows * 4; i < data.length; i += 4)
            if (data[i] > 230 && data[i + 1] > 230 && data[i + 2] > 230) white++;
        const seen = {white};
        for (const [name, boxes] of Object.entries(numbers)) {
            seen[name] = [];
            for (const [x, width] of boxes)
                for (let y = 5; y < 19; y++)
                    for (let i = (y * 640 + x) * 4; i < (y * 640 + x + width) * 4; i++)
                        if (i %% 4 !== 3) seen[name].push(data[i]);
        }
        return seen;
    };
    const changed = (a, b) => a.some((value, i) => Math.abs(value - b[i]) > limit);
    const stroke = window.trazoStroke = {
        first: null, base: 0,
        begin() { stroke.first = look(); return stroke.first.white; },
        step() { stroke.base = look().white; return stroke.base; },
        until(goal, seconds) {
            const deadline = performance.now() + seconds * 1000;
            return new Promise((settle) => {
                const again = () => {
                    const seen = look();
                    if (changed(seen.lives, stroke.first.lives)) settle('life');
                    else if (changed(seen.claimed, stroke.first.claimed)) settle('claimed');
                    else if (goal !== null && seen.white >= stroke.base + goal) settle('moved');
                    else if (performance.now() > deadline) settle('timeout');
                    else setTimeout(again, 4);
                };
                again();
            });
        },
    };
    return true;
})()''' % {'rows': STATUS_ROWS, 'fuzz': FUZZ}
STATE = 'window.trazoPage ? window.trazoPage.state : null'
BOX = '''(() => {
    const page = window.trazoPage, box = document.getElementById('box');
    if (!page || !page.boxOpen) return null;
    const text = id => (document.getElementById(id) || {}).textContent || '';
    return {open: !!(box && box.open), caption: text('box-caption'), text: text('box-text')};
})()'''
# The game, the controls and the window, in CSS pixels.
LAYOUT = '''(() => {
    const box = (element) => {
        const b = element.getBoundingClientRect();
        return [b.left, b.top, b.right, b.bottom];
    };
    const shown = (element) => element.offsetParent !== null &&
                               getComputedStyle(element).visibility !== 'hidden';
    const controls = [...document.querySelectorAll('#left, #stick, #buttons button, #more button')]
        .filter(shown).map((element) => ({name: element.id || element.textContent,
                                          box: box(element)}));
    return {game: box(document.getElementById('canvas')), controls, width: innerWidth,
            height: innerHeight, layout: window.trazoPage.layout,
            touch: document.body.classList.contains('touch'),
            legend: document.getElementById('keys').textContent};
})()'''
# A standard gamepad as navigator.getGamepads() gives it, pressed by trazoTestPad.press(button,
# down); installed before the page's own scripts run.
FAKE_GAMEPAD = '''(() => {
    const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
    const pad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true,
                 mapping: 'standard', timestamp: performance.now(), axes: [0, 0, 0, 0], buttons,
                 vibrationActuator: null, hapticActuators: []};
    Object.defineProperty(navigator, 'getGamepads', {value: () => [pad, null, null, null],
                                                     configurable: true});
    window.trazoTestPad = {
        press(button, down) {
            buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
            pad.timestamp = performance.now();
        },
    };
})()'''
AUDIO = '''(() => {
    const sdl = typeof Module !== 'undefined' && Module.SDL2;
    return sdl && sdl.audioContext ? sdl.audioContext.state : null;
})()'''
# Every state the audio context takes from now on, in window.trazoAudioStates.
AUDIO_STATES = '''(() => {
    const context = Module.SDL2.audioContext;
    window.trazoAudioStates = [];
    if (!window.trazoAudioWatched) {
        window.trazoAudioWatched = true;
        context.addEventListener('statechange', () => window.trazoAudioStates.push(context.state));
    }
    return context.state;
})()'''


# ---------------------------------------------------------------------------------------------
# Pictures: RGB bytes of 640 x 480.

def read_ppm(path):
    with open(path, 'rb') as file:
        data = file.read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b'#':
            position = data.index(b'\n', position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    pixels = data[position + 1:]
    if magic == b'P5':  # a grey picture
        pixels = bytes(value for grey in pixels[:width * height] for value in (grey, grey, grey))
    if magic not in (b'P5', b'P6') or int(fields[3]) != 255 or (width, height) != (WIDTH, HEIGHT):
        raise Failure(f'{path} is not a 640 x 480 picture with 8 bits a channel')
    return pixels[:width * height * 3]


def field_picture():
    """A new game's field: black open ground inside a blue border two pixels wide."""
    blue, black = b'\0\0\xff', b'\0\0\0'
    edge = blue * WIDTH
    inner = blue * 2 + black * (WIDTH - 4) + blue * 2
    return edge * 2 + inner * (HEIGHT - 4) + edge * 2


def crop(pixels, x, y, width, height):
    return b''.join(pixels[((y + row) * WIDTH + x) * 3:((y + row) * WIDTH + x + width) * 3]
                    for row in range(height))


def differing_channels(a, b):
    """For each byte of A and B: 1 where the channel is more than FUZZ off."""
    limit = FUZZ * 255
    return bytes(abs(p - q) > limit for p, q in zip(a, b))


def differing(a, b):
    """How many pixels of A and B differ in a channel by more than FUZZ."""
    off = differing_channels(a, b)
    return sum(1 for i in range(0, len(off), 3) if off[i] or off[i + 1] or off[i + 2])


def reference(site, pack, name, folder):
    """NAME.JPG from the site's archives, as djpeg decodes it."""
    for archive in ('VIDEO.ONE', 'DATA.ONE', 'ONLY.ONE'):
        if os.path.exists(os.path.join(site, archive)) and subprocess.run(
                [pack, 'extract', os.path.join(site, archive), '-C', folder, f'{name}.JPG'],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            break
    picture = os.path.join(folder, f'{name}.ppm')
    with open(picture, 'wb') as out:
        decoded = subprocess.run(['djpeg', '-pnm', os.path.join(folder, f'{name}.JPG')],
                                 stdout=out, stderr=subprocess.DEVNULL).returncode == 0
    if not decoded:
        raise Failure(f'{name}.JPG is missing from the archives in {site} or does not decode')
    return read_ppm(picture)


# ---------------------------------------------------------------------------------------------
# The checks.

class Player:
    def __init__(self, page, site, pack, work):
        self.page, self.site, self.pack, self.work = page, site, pack, work
        self.field = field_picture()
        self.pictures = {}
        self.passed = 0

    def passes(self, text):
        self.passed += 1
        print(f'ok {self.passed} - {text}', flush=True)

    def fail(self, label, text):
        self.page.screenshot(f'failed-{label}', canvas=True)
        raise Failure(f'{label}: {text}')

    def wait_for_screen(self, label, check, seconds):
        """Polls the canvas until CHECK(pixels) gives None (the screen is right), for SECONDS;
        CHECK's last answer says what was wrong."""
        deadline = time.monotonic() + seconds
        while True:
            why = check(self.page.canvas())
            if why is None:
                self.page.screenshot(label)
                return
            if time.monotonic() > deadline:
                self.fail(label, why)
            time.sleep(0.2)

    def key_to_screen(self, label, key, check, seconds=30):
        """Taps KEY until the canvas passes CHECK (as wait_for_screen's), for up to SECONDS."""
        if not self.page.key_until(key, lambda: check(self.page.canvas()) is None, seconds):
            self.fail(label, f'{key}: {check(self.page.canvas())}')
        self.page.screenshot(label)

    def tap_to_screen(self, label, selector, check, seconds=30):
        """Taps SELECTOR until the canvas passes CHECK, for up to SECONDS."""
        if not press_until(lambda: self.tap_on(selector, after=0),
                           lambda: check(self.page.canvas()) is None, seconds):
            self.fail(label, f'{selector}: {check(self.page.canvas())}')
        self.page.screenshot(label)

    def shows(self, name):
        if name not in self.pictures:
            self.pictures[name] = reference(self.site, self.pack, name, self.work)
        picture = self.pictures[name]

        def check(pixels):
            off = differing(pixels, picture)
            return None if off <= MOST_DIFFERING else f'{off} pixels differ from {name}.JPG'
        return check

    def shows_new_game(self, pixels):
        below = HEIGHT - STATUS_ROWS
        off = differing(crop(pixels, 0, STATUS_ROWS, WIDTH, below),
                        crop(self.field, 0, STATUS_ROWS, WIDTH, below))
        status = differing(crop(pixels, 0, 0, WIDTH, 20), crop(self.field, 0, 0, WIDTH, 20))
        if off <= 10000 and status >= 500:
            return None
        return (f'{off} pixels of the field and {status} of the status line differ from a new '
                'field (black inside a blue border, the status line\'s texts over it)')

    def shows_game(self, pixels):
        """A game at any stage: the field's blue border down both sides (but where the player
        runs along it) and the status line."""
        sides = b''.join(crop(pixels, x, STATUS_ROWS, 2, HEIGHT - STATUS_ROWS)
                         for x in (0, WIDTH - 2))
        border = differing(sides, b'\0\0\xff' * (len(sides) // 3))
        status = differing(crop(pixels, 0, 0, WIDTH, 20), crop(self.field, 0, 0, WIDTH, 20))
        if border <= 60 and status >= 500:  # the player may run along the border
            return None
        return (f'{border} pixels of the border down the sides are not blue, {status} of the '
                'status line differ from a field without it')

    def ready(self):
        page = self.page
        start = time.monotonic()
        page.send('Page.navigate', {'url': f'{self.url}/index.html'})
        if page.wait_for(STATE, 10, 0.02) == 'loading':
            page.screenshot('loading')
        state = page.wait_for(f'(state => state !== "loading" && state)({STATE})', 60)
        if state != 'ready':
            self.fail('cover', f'the page did not get ready (state {state!r} after '
                               f'{time.monotonic() - start:.0f} s)')
        self.ready_after = time.monotonic() - start
        cover = page.evaluate('''(() => {
            const cover = document.getElementById('cover');
            if (!cover) return null;
            const box = cover.getBoundingClientRect();
            const style = getComputedStyle(cover);
            return {x: box.left + box.width / 2, y: box.top + box.height / 2,
                    shown: box.width > 0 && box.height > 0 && style.display !== 'none' &&
                           style.visibility !== 'hidden',
                    text: document.getElementById('cover-text').textContent.trim()};
        })()''')
        if not cover or not cover['shown']:
            self.fail('cover', 'the page is ready but shows no #cover')
        page.screenshot('cover')
        self.cover = cover
        self.passes(f'the page is ready {self.ready_after:.1f} s after the navigation, its cover '
                    f'says "{cover["text"]}"')

    def title(self):
        page = self.page
        check = self.shows('TITEL')
        start = time.monotonic()
        page.click(self.cover['x'], self.cover['y'])
        if not page.wait_for(f'({STATE}) === "running"', 10):
            self.fail('start', f'a click on the cover did not start the program (state '
                               f'{page.evaluate(STATE)!r})')
        self.wait_for_screen('title', check, 30)
        self.passes(f'a click starts the program; the title shows TITEL.JPG '
                    f'{time.monotonic() - start:.1f} s after the click '
                    f'({self.ready_after + time.monotonic() - start:.1f} s after the navigation)')

    def box(self, label):
        """Waits for the page's dialog; answers it with Enter once it was seen open. Gives its
        caption, or None when no box came."""
        page = self.page
        box = page.wait_for(BOX, 10)
        if not box:
            return None
        if not box['open'] or not box['caption'] or not box['text']:
            self.fail(label, f'trazoPage.boxOpen is set, but #box is not open with a caption and '
                             f'a text: {box}')
        page.screenshot(label)
        page.key('Enter')
        # Closed, or another box in its place at once.
        caption = json.dumps(box['caption'])
        if not page.wait_for(f'(box => !box || box.caption !== {caption})({BOX})', 5, 0.02):
            self.fail(label, f'Enter did not close the box "{box["caption"]}"')
        return box['caption']

    def boxes_on_title(self):
        # The title answers F1 with its welcome box; the key itself also reaches the window
        # procedure, whose help box comes after it (or alone, when the title missed the key).
        help_caption = 'Trazo - Help'
        welcome = None
        for _ in range(3):
            self.page.key('F1')
            caption = self.box('box')
            if caption is None:
                self.fail('box', 'F1 on the title opened no dialog')
            if caption != help_caption:
                welcome = caption
                after = self.box('help-box')
                if after != help_caption:
                    self.fail('help-box', f'after the box "{welcome}" came {after or "no box"}, '
                                          f'not "{help_caption}"')
                break
        if welcome is None:
            self.fail('box', f'F1 on the title gave "{help_caption}" alone three times, never '
                             'the welcome box')
        self.wait_for_screen('title-after-boxes', self.shows('TITEL'), 10)
        self.passes(f'F1 on the title opens the page\'s dialog ("{welcome}", then '
                    f'"{help_caption}"); Enter closes it and the title stays')

    def audio(self):
        state = self.page.wait_for(f'({AUDIO}) === "running"', 10)
        if not state:
            self.fail('audio', f'Module.SDL2.audioContext.state is '
                               f'{self.page.evaluate(AUDIO)!r} after the first key, not running')
        self.passes('the audio context runs after the first key')

    def music_off(self):
        # F8 stops the music: with nothing to hear, the audio context rests. A capture's sound
        # wakes it, and once the sound has played it rests again; F8 again brings the music back.
        page = self.page
        page.evaluate(AUDIO_STATES)
        # F8 reaches the window procedure as a message, never lost; the context rests once the
        # program has heard it, however long that takes on a busy machine.
        page.key('F8')
        if not page.wait_for(f'({AUDIO}) === "suspended"', 30):
            self.fail('music-off', f'with the music off (F8) and nothing sounding the audio '
                                   f'context stays {page.evaluate(AUDIO)!r}')
        page.evaluate(AUDIO_STATES)
        self.capture('capture-silent', what='with the music off, the cursor keys', quick=True)
        woke = 'running' in page.evaluate('window.trazoAudioStates')
        if not woke:
            self.fail('music-off', 'the sound of a capture did not start the resting audio '
                                   f'context: {page.evaluate("window.trazoAudioStates")}')
        if not page.wait_for(f'({AUDIO}) === "suspended"', 30):
            self.fail('music-off', 'after the sound of the capture the audio context stays '
                                   f'{page.evaluate(AUDIO)!r}')
        page.key('F8')
        if not page.wait_for(f'({AUDIO}) === "running"', 30):
            self.fail('music-off', 'F8 again: the music is back, but the audio context stays '
                                   f'{page.evaluate(AUDIO)!r}')
        self.passes('with the music off (F8) the audio context rests; a capture\'s sound runs it '
                    'and it rests again after; F8 again runs it for the music')

    def hidden_tab(self):
        # The browser hides the tab (another tab in front, the window minimised): headless
        # Chromium never does, so the page is told so as a browser tells it.
        page = self.page
        tell = '''((hidden) => {
            for (const [name, value] of [['hidden', hidden],
                                         ['visibilityState', hidden ? 'hidden' : 'visible']])
                Object.defineProperty(document, name, {value, configurable: true});
            document.dispatchEvent(new Event('visibilitychange'));
        })(%s)'''
        page.evaluate(tell % 'true')
        silent = page.wait_for(f'({AUDIO}) === "suspended" && window.trazoPage.paused', 5)
        page.evaluate(tell % 'false')
        page.evaluate('delete document.hidden; delete document.visibilityState')
        if not silent:
            paused = page.evaluate('window.trazoPage.paused')
            self.fail('hidden', f'a hidden tab still plays: the audio context is '
                                f'{page.evaluate(AUDIO)!r}, the page paused: {paused}')
        if not page.wait_for(f'({AUDIO}) === "running" && !window.trazoPage.paused', 5):
            self.fail('hidden', f'shown again the tab stays silent ({page.evaluate(AUDIO)!r})')
        self.passes('a hidden tab is silent and shows the game paused; shown again it plays on')

    def fullscreen(self):
        # The chord is the page's: the browser's full screen, and no Enter for the title.
        page = self.page
        full = '(document.fullscreenElement && document.fullscreenElement.id) || "none"'
        page.alt_enter()
        if page.wait_for(f'({full}) === "stage"', 5) is None:
            self.fail('fullscreen', f'Alt+Enter gave the full screen to {page.evaluate(full)!r}, '
                                    'not to the game\'s #stage')
        page.screenshot('fullscreen')
        page.alt_enter()
        if page.wait_for(f'({full}) === "none"', 5) is None:
            self.fail('fullscreen', 'Alt+Enter again did not leave the full screen')
        self.wait_for_screen('title-after-fullscreen', self.shows('TITEL'), 5)
        self.passes('Alt+Enter switches the browser\'s full screen on and off; the title stays')

    def screen_dump(self):
        # F11's dump is offered as a download: a link to the BMP file the game wrote.
        page = self.page
        page.key('F11')
        link = page.wait_for('''(async () => {
            const link = document.querySelector('#dumps a');
            if (!link) return null;
            const bytes = (await (await fetch(link.href)).arrayBuffer()).byteLength;
            return {name: link.download, bytes: bytes};
        })()''', 30)
        if not link or link['name'] != 'TZDMP000.BMP' or link['bytes'] != 614454:
            self.fail('dump', f'F11 offered no 640 x 480 BMP to download: {link}')
        self.passes(f'F11 offers its screen dump {link["name"]} ({link["bytes"]} bytes) as a '
                    'download')

    def menu(self):
        self.key_to_screen('menu', 'Escape', self.shows('EMENU1'))
        self.passes('Esc on the title gives the menu, EMENU1.JPG')

    def game(self):
        self.key_to_screen('game', 'Enter', self.shows_new_game)
        self.passes('Enter in the menu starts a game: a black field inside the blue border, the '
                    'status line above it')

    def still_pixels(self, shots, spread):
        """Per pixel of the field below the status strip: 1 where it differs from a new field in
        every one of SHOTS canvases taken over SPREAD seconds. The monsters move on; what the
        player claimed stays."""
        # Compared in the page, as field_picture() and differing() would: a pixel is off where a
        # channel is more than FUZZ from the new field's black, or blue on its border.
        still = status = None
        for shot in range(shots):
            seen = self.page.evaluate(STILL_PIXELS % {'first': 'true' if shot == 0 else 'false',
                                                      'rows': STATUS_ROWS, 'fuzz': FUZZ})
            if seen is None:
                raise Failure('the page has no 640 x 480 canvas#canvas with a 2D context')
            still = seen['still']
            status = status or base64.b64decode(seen['status'])
            if shot + 1 < shots:
                time.sleep(spread / (shots - 1))
        return still, status

    # From the top border down, left and up again: the piece of the field beside the start is
    # cut off, and its lower rows show below the status strip (some 7700 pixels at the game's 40
    # frames a second; 1500 at the least). The times are how long a player holds each key at the
    # game's pace; the strokes below hold each key until its effect shows instead (STROKE_GOALS).
    STROKE = (('ArrowDown', 0.7), ('ArrowLeft', 1.0), ('ArrowUp', 1.0))
    # How far each key of the stroke moves the player, as the trail's white pixels below the
    # status strip count it; None: until the status line says ground was claimed.
    STROKE_GOALS = {'ArrowDown': 60, 'ArrowLeft': 80, 'ArrowUp': None}

    def held_stroke(self, stroke, hold, let_go, seconds=30):
        """Draws STROKE (keys, with times the waits ignore): HOLD(key) presses a key, which stays
        held until the player is at its place (the trail grown by its goal) or, for the last, until
        the status line shows ground claimed, however many frames that takes; then LET_GO(key).
        Ends early when the status line shows ground claimed or a life lost (a monster ran into
        the trail). Gives 'claimed', 'life', 'moved' or 'timeout' (nothing came in SECONDS)."""
        page = self.page
        if not page.evaluate(STROKE_WATCH):
            raise Failure('the page has no 640 x 480 canvas#canvas with a 2D context')
        page.evaluate('window.trazoStroke.begin()')
        seen = 'moved'
        for key, _ in stroke:
            goal = self.STROKE_GOALS.get(key)
            page.evaluate('window.trazoStroke.step()')
            hold(key)
            try:
                seen = page.evaluate(f'window.trazoStroke.until({json.dumps(goal)}, {seconds})',
                                     timeout=seconds + 30)
            finally:
                let_go(key)
            if seen != 'moved':
                break
        return seen

    def keyboard_stroke(self, stroke):
        return self.held_stroke(stroke, lambda key: self.page.key_event(key, True),
                                lambda key: self.page.key_event(key, False))

    def capture(self, label='capture', stroke=None, what='the cursor keys', quick=False):
        # A monster may run into the trail first and take a life instead; then the stroke is
        # tried again. QUICK looks at fewer screens: a monster still passes for claimed ground
        # in none of them, well under the 1500 pixels.
        page = self.page
        looks = ((3, 0.6), (3, 0.8)) if quick else ((4, 0.9), (5, 1.2))
        for attempt in range(1, 4):
            before, status_before = self.still_pixels(*looks[0])
            seen = (stroke or self.keyboard_stroke)(self.STROKE)
            if seen is None:
                time.sleep(0.5)  # a stroke held for its times: the last frames may still come
            after, status_after = self.still_pixels(*looks[1])
            status = differing(status_before, status_after)
            if after - before >= 1500 and status > 0:
                page.screenshot(label)
                self.passes(f'{what} draw a trail that claims a piece of the field: '
                            f'{after - before} more pixels of it show claimed ground, the status '
                            f'line changed in {status} pixels (stroke {attempt})')
                return
            page.screenshot(f'{label}-missed-{attempt}')
            print(f'# stroke {attempt} claimed nothing: {after - before} more pixels of claimed '
                  f'ground, {status} of the status line changed (a monster\'s luck?); the stroke '
                  f'ended with {seen!r}', flush=True)
        self.fail(label, 'three strokes claimed no piece of the field')

    def german(self):
        # The page again in a browser that prefers German: the program speaks it.
        page = self.page
        agent = page.evaluate('navigator.userAgent')
        page.send('Emulation.setUserAgentOverride', {'userAgent': agent,
                                                     'acceptLanguage': 'de-DE,de'})
        page.send('Page.navigate', {'url': f'{self.url}/index.html'})
        state = page.wait_for(f'navigator.language === "de-DE" && (state => state !== "loading" && '
                              f'state !== "running" && state)({STATE})', 60)
        if state != 'ready':
            self.fail('de-cover', f'the page did not get ready again in German (state {state!r})')
        cover = page.evaluate('''(() => {
            const box = document.getElementById('cover').getBoundingClientRect();
            return {x: box.left + box.width / 2, y: box.top + box.height / 2};
        })()''')
        page.click(cover['x'], cover['y'])
        self.wait_for_screen('de-title', self.shows('TITEL'), 30)
        self.key_to_screen('de-menu', 'Escape', self.shows('MENU1'))
        self.passes('in a browser that prefers German the menu is German, MENU1.JPG')

    def leave_from_menu(self, label):
        """From the menu's first entry: Down marks Credits (the menu's picture changes), Esc there
        ends the program. Each key is tapped until its effect shows."""
        page = self.page
        menu = page.canvas()
        if not page.key_until('ArrowDown',
                              lambda: differing(page.canvas(), menu) > MOST_DIFFERING):
            self.fail(label, 'Down in the menu did not mark its next entry')
        if not page.key_until('Escape', lambda: page.evaluate(f'({STATE}) === "ended"')):
            self.fail(label, f'Esc on Credits did not end the program (state '
                             f'{page.evaluate(STATE)!r})')

    def ending(self):
        # Esc on the menu's Credits entry ends the program at once: the page says so and offers
        # to play again.
        page = self.page
        self.leave_from_menu('ended')
        ended = page.wait_for(f'''({STATE}) === "ended" && (() => {{
            const ended = document.getElementById('ended');
            const again = document.getElementById('again');
            return !ended.hidden && again && again.offsetWidth > 0 && ended.textContent.trim();
        }})()''', 10)
        if not ended:
            self.fail('ended', f'Esc on Credits did not end the program with the page saying so '
                               f'(state {page.evaluate(STATE)!r})')
        page.screenshot('ended')
        self.passes(f'Esc on Credits ends the program; the page says "{" ".join(ended.split())}"')

    def play_again(self):
        # The ended page's "Play again" has the focus: Enter loads the game afresh.
        page = self.page
        page.evaluate('window.trazoBeforeAgain = true')
        page.key('Enter')
        state = page.wait_for(f'!window.trazoBeforeAgain && ({STATE}) === "ready"', 30)
        if not state:
            self.fail('again', 'Enter on the ended page did not load the game again')
        self.passes('Enter on the ended page plays again (the page loads afresh to its cover)')

    # --- Games kept and watched ---

    def keep_game(self):
        # Esc ends the game: the program's recording of it is offered as "Keep this game", named
        # with the day, level and score; the browser downloads it, and the desktop program
        # verifies it.
        page = self.page
        offered = '''(() => {
            const link = document.querySelector('#games a.keep');
            return link && link.offsetWidth > 0 && {name: link.download, text: link.textContent};
        })()'''
        page.key_until('Escape', lambda: page.evaluate(offered))
        link = page.evaluate(offered)
        named = link and re.fullmatch(r'trazo-\d{4}-\d\d-\d\d-level-(\d+)-score-(\d+)\.trz',
                                      link['name'])
        if not named or link['text'] != 'Keep this game':
            self.fail('keep', f'Esc ended the game, but the page offers no "Keep this game" '
                              f'named trazo-DAY-level-L-score-S.trz: {link}')
        page.screenshot('keep')
        downloads = os.path.join(self.work, 'downloads')
        os.makedirs(downloads, exist_ok=True)
        page.browser.send('Browser.setDownloadBehavior', {'behavior': 'allow',
                                                          'downloadPath': downloads})
        page.click(*page.centre('#games a.keep'))
        kept = os.path.join(downloads, link['name'])
        deadline = time.monotonic() + 10
        while not os.path.isfile(kept) and time.monotonic() < deadline:
            time.sleep(0.1)
        if not os.path.isfile(kept):
            self.fail('keep', f'a click on "Keep this game" downloaded no {link["name"]}: '
                              f'{os.listdir(downloads)}')
        verified = subprocess.run([os.path.join(self.native, 'trazo'), '--verify', kept],
                                  capture_output=True, text=True, timeout=60)
        figures = re.search(r'^replayed: level (\d+), score (\d+),', verified.stdout, re.M)
        if verified.returncode != 0 or not figures or figures.groups() != named.groups():
            self.fail('keep', f'the desktop trazo --verify {link["name"]} exits '
                              f'{verified.returncode}: {verified.stdout} {verified.stderr}')
        self.passes(f'Esc ends the game; "Keep this game" downloads {link["name"]} '
                    f'({os.path.getsize(kept)} bytes), which the desktop trazo --verify passes '
                    f'(level {named[1]}, score {named[2]})')

    def desktop_recording(self):
        """A game recorded by the desktop robot now: its path in the served folder, and what
        its trailer says."""
        folder = os.path.join(self.work, 'robot')
        os.makedirs(folder, exist_ok=True)
        subprocess.run([os.path.join(self.native, 'tools', 'robot', 'trazo-robot'), '--data',
                        os.path.join(self.native, 'data'), '--levels', '1', '--record', folder],
                       check=True, capture_output=True, timeout=120)
        path = os.path.join(self.served, 'robot.trz')
        shutil.copy(os.path.join(folder, 'game.trz'), path)
        with open(path, 'rb') as file:
            trailer = file.read()[-49:]
        fields = struct.unpack('<4sBQIIiiiiQI', trailer)
        names = ('magic', 'cut_short', 'polls', 'frames', 'milliseconds', 'level', 'score',
                 'lives', 'claimed')
        return path, dict(zip(names, fields))

    def choose_file(self, button, path):
        """A click on BUTTON opens the file chooser; PATH is chosen in it."""
        page = self.page
        opened = []

        def listener(message):
            if message.get('method') == 'Page.fileChooserOpened' and \
                    message.get('sessionId') == page.session:
                opened.append(message['params'])
        page.browser.listeners.append(listener)
        try:
            page.send('Page.setInterceptFileChooserDialog', {'enabled': True})
            page.click(*page.centre(button))
            deadline = time.monotonic() + 5
            while not opened and time.monotonic() < deadline:
                time.sleep(0.05)
            if not opened:
                self.fail('choose', f'a click on {button} opened no file chooser')
            page.send('DOM.setFileInputFiles', {'files': [path],
                                                'backendNodeId': opened[0]['backendNodeId']})
        finally:
            page.browser.listeners.remove(listener)
            page.send('Page.setInterceptFileChooserDialog', {'enabled': False})

    def drop_file(self, name, data):
        """A file dropped on the page, as the browser hands it to the page's handlers."""
        self.page.evaluate(f'''(() => {{
            const bytes = Uint8Array.from(atob({json.dumps(base64.b64encode(data).decode())}),
                                          (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], {json.dumps(name)}));
            const where = document.getElementById('canvas');
            for (const type of ['dragenter', 'dragover', 'drop'])
                where.dispatchEvent(new DragEvent(type, {{dataTransfer: transfer, bubbles: true,
                                                         cancelable: true}}));
        }})()''')

    def program_error(self, label, start, said):
        """After START (a file handed over), the page loads afresh, a click starts the program,
        and its error, which contains SAID, is shown on the ended page."""
        page = self.page
        page.evaluate('window.trazoBeforeWatch = true')
        start()
        text = page.wait_for(f'!window.trazoBeforeWatch && ({STATE}) === "ready" && '
                             f'document.getElementById("cover-text").textContent', 30)
        if not text or 'watch' not in text:
            self.fail(label, f'the page did not load afresh offering the game to watch: {text!r}')
        page.click(*page.centre('#cover'))
        shown = page.wait_for(f'''({STATE}) === "ended" && (() => {{
            const said = document.getElementById('ended-said');
            return !said.hidden && said.offsetWidth > 0 && said.textContent;
        }})()''', 20)
        if not shown or said not in shown:
            self.fail(label, f'the program\'s error "{said}" is not shown on the ended page: '
                             f'{shown!r} (state {page.evaluate(STATE)!r})')
        page.screenshot(label)
        return shown

    def watch_games(self):
        page = self.page
        path, want = self.desktop_recording()
        # In English again, the page loaded afresh to its cover.
        agent = page.evaluate('navigator.userAgent')
        page.send('Emulation.setUserAgentOverride', {'userAgent': agent,
                                                     'acceptLanguage': 'en-US,en'})
        page.send('Page.navigate', {'url': f'{self.url}/index.html'})
        if page.wait_for(f'navigator.language === "en-US" && ({STATE}) === "ready"', 30) is None:
            self.fail('watch', f'the page did not get ready in English (state '
                               f'{page.evaluate(STATE)!r})')
        figures = (f'level {want["level"]}, score {want["score"]}, {want["lives"]} spare lives, '
                   f'{want["claimed"]} pixels claimed')
        # Chosen on the cover: the program replays it at the game's pace to its end, says so, and
        # the title comes back.
        started = time.monotonic()
        self.choose_file('#watch-cover', path)
        if not page.wait_for(f'({STATE}) === "running" && window.trazoPage.watching', 10):
            self.fail('watch', f'the game chosen on the cover is not watched (state '
                               f'{page.evaluate(STATE)!r})')
        outcome = page.wait_for('window.trazoPage.replayOutcome', want['frames'] / 40 + 20)
        shown = page.evaluate('document.getElementById("notice").textContent')
        if outcome != f'trazo: the replay ended as recorded: {figures}' or \
                shown.lower() != outcome[len('trazo: '):].lower():
            self.fail('watch', f'the desktop game replayed in the page ended with "{outcome}" '
                               f'(the page shows "{shown}"), not as recorded: {figures}')
        page.screenshot('watched')
        self.wait_for_screen('watched-title', self.shows('TITEL'), 10)
        self.passes(f'a desktop game chosen on the cover replays in the page to its end in '
                    f'{time.monotonic() - started:.0f} s ({want["frames"] / 40:.0f} s of play): '
                    f'"{shown}", the recording\'s figures; the title comes back')
        # Dropped while the program runs: nothing is thrown away, the page says what to do.
        with open(path, 'rb') as file:
            self.drop_file('robot.trz', file.read())
        said = page.wait_for('(notice => !notice.hidden && notice.textContent.includes("leave") && '
                             'notice.textContent)(document.getElementById("notice"))', 5)
        if not said or page.evaluate(STATE) != 'running':
            self.fail('drop-running', f'a game dropped while Trazo runs: {said!r}')
        self.passes(f'a game dropped while Trazo runs is refused: "{said}"')
        # The program ends (Esc, Credits, Esc); a garbage file dropped on the ended page, and a
        # huge one chosen there, give the program's own errors at once.
        self.key_to_screen('watch-menu', 'Escape', self.shows('EMENU1'))
        self.leave_from_menu('watch-end')
        garbage = bytes((i * 7919 + 13) % 251 for i in range(3000))
        said = self.program_error('garbage', lambda: self.drop_file('garbage.trz', garbage),
                                  'trazo: watch/garbage.trz: ')
        huge = os.path.join(self.work, 'huge.trz')
        with open(huge, 'wb') as file:
            file.truncate(200 << 20)
        said_huge = self.program_error('huge', lambda: self.choose_file('#watch-ended', huge),
                                       'watch/huge.trz: is too large to be a recording')
        self.passes(f'a garbage file dropped on the ended page gives "{said.strip()}"; a file of '
                    f'200 MB chosen there "{said_huge.strip()}"')
        # ?replay=NAME: a recording served with the site; Esc leaves it.
        page.send('Page.navigate', {'url': f'{self.url}/index.html?replay=robot.trz'})
        text = page.wait_for(f'({STATE}) === "ready" && '
                             f'document.getElementById("cover-text").textContent', 30)
        if text != 'Click or press a key to watch robot.trz':
            self.fail('replay-link', f'?replay=robot.trz: the cover says {text!r}')
        page.click(*page.centre('#cover'))
        if not page.wait_for(f'({STATE}) === "running" && window.trazoPage.watching', 10):
            self.fail('replay-link', 'a click did not start the replay of ?replay=robot.trz')
        # Once the replayed game shows, Esc (tapped until the replay ends) leaves it.
        self.wait_for_screen('replay-link-game', self.shows_game, 30)
        page.key_until('Escape', lambda: page.evaluate('window.trazoPage.replayOutcome'))
        outcome = page.evaluate('window.trazoPage.replayOutcome')
        if not outcome or not outcome.startswith('trazo: the replay was left before its end'):
            self.fail('replay-link', f'Esc in the replay of ?replay=robot.trz: {outcome!r}')
        self.wait_for_screen('replay-link-title', self.shows('TITEL'), 10)
        self.passes(f'?replay=robot.trz replays the recording served with the site; Esc leaves '
                    f'it: "{outcome}", then the title')
        # Anything but a plain name is refused, said on the page, and never fetched.
        for name in ('../robot.trz', 'https://example.org/robot.trz', '%2Frobot.trz'):
            self.server.missing.clear()
            page.send('Page.navigate', {'url': f'{self.url}/index.html?replay={name}'})
            note = page.wait_for(f'({STATE}) === "ready" && '
                                 f'document.getElementById("cover-note").textContent', 30)
            cover = page.evaluate('document.getElementById("cover-text").textContent')
            if not note or 'Not watched' not in note or \
                    cover != 'Click or press a key to start' or self.server.missing:
                self.fail('replay-refused', f'?replay={name}: the cover says {cover!r}, '
                                            f'{note!r}; asked for {self.server.missing}')
        page.screenshot('replay-refused')
        # A plain name the site does not have: said on the cover, which still starts a game.
        page.send('Page.navigate', {'url': f'{self.url}/index.html?replay=absent.trz'})
        absent = page.wait_for(f'({STATE}) === "ready" && '
                               f'document.getElementById("cover-note").textContent', 30)
        if absent != 'absent.trz is missing or did not arrive':
            self.fail('replay-absent', f'?replay=absent.trz: the cover says {absent!r}')
        # The browser logs the answer 404 it was meant to get.
        page.errors[:] = [error for error in page.errors
                          if not (' 404 ' in error and error.endswith('/absent.trz'))]
        self.passes(f'?replay= with a path or an address is refused on the page: "{note}"; a '
                    f'name the site does not have is said to be missing: "{absent}"')

    # --- A phone, by touch only ---

    def emulate_phone(self, width, height):
        portrait = height > width
        self.page.send('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 3, 'mobile': True,
            'screenOrientation': {'type': 'portraitPrimary' if portrait else 'landscapePrimary',
                                  'angle': 0 if portrait else 90}})
        self.page.send('Emulation.setTouchEmulationEnabled', {'enabled': True,
                                                             'maxTouchPoints': 5})

    def tap_on(self, selector, hold=0.12, after=0.3):
        x, y = self.page.centre(selector)
        self.page.tap(x, y, hold, after)

    def check_layout(self, label, portrait):
        page = self.page
        page.wait_for(f'window.trazoPage.layout && window.trazoPage.layout.landscape === '
                      f'{"false" if portrait else "true"}', 5)
        time.sleep(0.2)
        seen = page.evaluate(LAYOUT)
        game, width, height = seen['game'], seen['width'], seen['height']
        share = (game[2] - game[0]) * (game[3] - game[1]) / (width * height)
        if not seen['touch'] or not seen['controls']:
            self.fail(label, f'no touch controls shown on a phone: {seen}')
        covering = [control['name'] for control in seen['controls']
                    if min(control['box'][2], game[2]) - max(control['box'][0], game[0]) > 0.5
                    and min(control['box'][3], game[3]) - max(control['box'][1], game[1]) > 0.5]
        small = [control['name'] for control in seen['controls'] if control['name'] != 'left'
                 and (control['box'][2] - control['box'][0] < 48 or
                      control['box'][3] - control['box'][1] < 48)]
        if portrait:
            fits = abs((game[2] - game[0]) - width) <= 1 and game[1] <= 1
        else:
            fits = abs((game[3] - game[1]) - height) <= 1
        if covering or small or not fits:
            self.fail(label, f'the game is {game[2] - game[0]:.0f} x {game[3] - game[1]:.0f} at '
                             f'{game[0]:.0f}, {game[1]:.0f} in {width} x {height}; controls over '
                             f'it: {covering}; smaller than 48 pixels: {small}')
        page.screenshot(label)
        self.passes(f'{width} x {height}: the game {game[2] - game[0]:.0f} x '
                    f'{game[3] - game[1]:.0f} ({share:.1%} of the screen, '
                    f'{"across the width" if portrait else "the whole height"}), '
                    f'{len(seen["controls"])} controls of 48 pixels or more '
                    f'{"below" if portrait else "beside"} it, none over it')
        return seen

    def steer(self, stroke):
        """The stroke drawn with the left thumb on the direction control, never lifted: each
        direction slid to from the last, exactly its cursor key held meanwhile."""
        page = self.page
        x, y = page.centre('#left')
        offsets = {'ArrowDown': (0, 45), 'ArrowLeft': (-45, 0), 'ArrowUp': (0, -45),
                   'ArrowRight': (45, 0)}
        codes = {'ArrowDown': 40, 'ArrowLeft': 37, 'ArrowUp': 38, 'ArrowRight': 39}
        def slide(key):
            dx, dy = offsets[key]
            page.touch('touchMove', [(x + dx * 0.5, y + dy * 0.5)])
            page.touch('touchMove', [(x + dx, y + dy)])
            held = page.evaluate('window.trazoPage.heldKeys()')
            if held != [codes[key]]:
                self.fail('steer', f'sliding the thumb to {key} holds the keys {held}, not '
                                   f'exactly {codes[key]}')

        page.touch('touchStart', [(x, y)])
        try:
            # The thumb stays on each direction until the player is at its place; the next one is
            # slid to from there.
            seen = self.held_stroke(stroke, slide, lambda key: None)
        finally:
            page.touch('touchEnd')
        held = page.wait_for('(keys => keys.length === 0)(window.trazoPage.heldKeys())', 5)
        if not held:
            self.fail('steer', f'lifting the thumb left the keys '
                               f'{page.evaluate("window.trazoPage.heldKeys()")} held')
        return seen

    def frozen(self, seconds=0.6):
        first = self.page.canvas()
        time.sleep(seconds)
        return differing(first, self.page.canvas()) == 0

    def pause_by_touch(self):
        # Two fingers: the thumb holds a direction while the other taps Pause.
        page = self.page
        x, y = page.centre('#left')
        px, py = page.centre('#pause-button')
        page.touch('touchStart', [(x, y)])
        page.touch('touchMove', [(x + 45, y)])
        page.touch('touchStart', [(x + 45, y), (px, py)])
        held = page.evaluate('window.trazoPage.heldKeys().sort()')
        # The game stops as P goes down and shows its pause picture once P is let go: both
        # fingers stay until the game stands still (for up to 30 s: on a busy machine a frame can
        # outlast a short tap), then the game has to stand still again with the picture.
        try:
            paused = wait_until(self.frozen, 30, 0)
        finally:
            page.touch('touchEnd')
        if held != [39, 80]:
            self.fail('pause', f'the thumb on Right and a finger on Pause hold {held}, not the '
                               'keys Right and P')
        if not paused or not wait_until(self.frozen, 30, 0):
            self.fail('pause', 'the game moves on after Pause was tapped')
        page.screenshot('phone-paused')
        # The pause ends once P goes down again: a tap, and another only after 10 s of a still
        # game (a tap the game did not see), for up to 30 s.
        if not press_until(lambda: self.tap_on('#pause-button', after=0),
                           lambda: not self.frozen(0.3)):
            self.fail('pause', 'the game stays still after Pause was tapped again')
        self.passes('steering and Pause at once: both keys held; Pause freezes the game, Pause '
                    'again plays on')

    def back_to_menu(self, label):
        # Back ends the game; OK goes on from the game over screen and gives the menu.
        # Each tap waits for its screen, and is tapped again only after 10 s without it: Back
        # until the game over screen stands still, OK until the title, OK again until the menu.
        # A game that scored is kept among the best games: the title that comes back says so
        # in a box, which its own OK closes.
        if not press_until(lambda: self.tap_on('#back-button', after=0), self.frozen):
            self.fail(label, 'the game goes on after Back was tapped')
        title, menu = self.shows('TITEL'), self.shows('EMENU1')

        def ok():
            box = self.page.evaluate(BOX)
            if box and 'best' not in box['text']:
                self.fail(label, f'after the game came a box other than the best games\' '
                                 f'notice: {box}')
            if box:
                self.tap_on('#box-ok', after=0)
                if not self.page.wait_for(f'!({BOX})', 10):
                    self.fail(label, 'OK did not close the best games\' notice')
            self.tap_on('#ok-button', after=0)
        for wanted in ((title, menu), (menu,)):
            if menu(self.page.canvas()) is None:
                break
            if not press_until(ok,
                               lambda: any(check(self.page.canvas()) is None
                                           for check in wanted)):
                self.fail(label, menu(self.page.canvas()))
        self.page.screenshot(label)

    def phone(self):
        page = self.page
        agent = page.evaluate('navigator.userAgent')
        page.send('Emulation.setUserAgentOverride', {'userAgent': agent,
                                                     'acceptLanguage': 'en-US,en'})
        self.emulate_phone(390, 844)
        page.send('Page.navigate', {'url': f'{self.url}/index.html'})
        state = page.wait_for(f'(state => state !== "loading" && state)({STATE})', 60)
        text = page.evaluate('document.getElementById("cover-text").textContent.trim()')
        if state != 'ready' or text != 'Tap to start':
            self.fail('phone-cover', f'on a phone the page is {state!r} and says "{text}"')
        # On a first visit the worker takes the page over once it has kept the whole site.
        page.wait_for('!!(navigator.serviceWorker && navigator.serviceWorker.controller)', 30)
        worker = page.evaluate('''(async () => {
            const controller = navigator.serviceWorker && navigator.serviceWorker.controller;
            const version = window.trazoPage.version;
            const scope = (await navigator.serviceWorker.getRegistration()).scope;
            const cache = await caches.open('trazo-' + version + ' ' + scope);
            const kept = (await cache.keys()).map((request) => new URL(request.url).pathname);
            return {controlled: !!controller, version, kept};
        })()''')
        # Every file of the site, the page's modules in page/ too, but the worker's own script.
        site = {'/' + os.path.relpath(os.path.join(folder, name), self.site)
                for folder, _, names in os.walk(self.site) for name in names} - {'/sw.js'}
        if not worker['controlled'] or not {'/index.html', '/trazo.js', '/trazo.wasm',
                                            '/VIDEO.ONE', '/site.json'} <= site or \
                set(worker['kept']) != site:
            self.fail('worker', f'the service worker does not control the page with the whole '
                                f'site kept: {worker}; the site has {sorted(site)}')
        self.passes(f'the service worker controls the page; its cache trazo-{worker["version"]} '
                    f'holds the {len(worker["kept"])} files of the site')
        manifest = page.send('Page.getAppManifest')
        data = json.loads(manifest.get('data') or '{}')
        icons = page.evaluate('''(async () => {
            const sizes = [];
            for (const name of ['icon-192.png', 'icon-512.png']) {
                const picture = await createImageBitmap(await (await fetch(name)).blob());
                sizes.push(picture.width + 'x' + picture.height);
            }
            return sizes;
        })()''')
        declared = sorted(icon.get('sizes') for icon in data.get('icons', [])
                          if icon.get('purpose', 'any') == 'any')
        if manifest.get('errors') or data.get('display') != 'fullscreen' or \
                data.get('orientation') != 'landscape' or not data.get('name') or \
                declared != ['192x192', '512x512'] or icons != ['192x192', '512x512']:
            self.fail('manifest', f'the manifest {manifest.get("url")} has errors '
                                  f'{manifest.get("errors")} or lacks what it needs: {data}; '
                                  f'icons {icons}')
        self.passes(f'the manifest "{data["name"]}" parses without errors: display fullscreen, '
                    f'landscape, icons {", ".join(icons)} that load as such')
        page.screenshot('phone-cover')
        x, y = page.centre('#cover')
        page.tap(x, y)
        if not page.wait_for(f'({STATE}) === "running"', 10):
            self.fail('phone-start', 'a tap on the cover did not start the program')
        self.wait_for_screen('phone-title', self.shows('TITEL'), 30)
        self.passes('a tap on the cover starts the program; the title shows')
        self.check_layout('phone-portrait', portrait=True)
        self.tap_to_screen('phone-menu', '#ok-button', self.shows('EMENU1'))
        self.tap_to_screen('phone-game', '#ok-button', self.shows_new_game)
        if not page.wait_for('window.trazoPage.wakeLock === true', 5):
            self.fail('wake-lock', 'the page holds no screen wake lock while the game runs')
        self.passes('OK gives the menu, OK again a game; the page holds a screen wake lock')
        self.capture('phone-capture', self.steer, 'the left thumb\'s direction control, never '
                                                  'lifted, holding one cursor key at a time,',
                     quick=True)
        self.pause_by_touch()
        self.back_to_menu('phone-back')
        self.passes('Back ends the game; OK goes on to the menu')
        # The game just ended is kept from the menu of the rest, by a link a thumb can hit.
        self.tap_on('#more-button')
        keep = page.wait_for('''(() => {
            const link = document.getElementById('more-keep');
            const box = link.getBoundingClientRect();
            return link.offsetParent !== null && box.width >= 48 && box.height >= 48 &&
                   /^trazo-.*\.trz$/.test(link.download) && link.textContent;
        })()''', 5)
        page.screenshot('phone-keep')
        if keep != 'Keep this game':
            self.fail('phone-keep', f'after Back the menu of the rest offers no "Keep this game" '
                                    f'of 48 pixels or more: {keep!r}')
        self.tap_on('#more-close')
        self.passes('the menu of the rest (⋯) offers "Keep this game" for the game just ended')
        legend = page.evaluate('document.getElementById("keys").textContent')
        if 'Back' not in legend or 'leave' not in legend or 'Esc' in legend:
            self.fail('legend', f'the legend under the game on a phone says "{legend}"')
        self.passes(f'the legend names the touch controls: "{legend}"')

        self.emulate_phone(844, 390)
        self.check_layout('phone-landscape', portrait=False)
        self.tap_to_screen('landscape-game', '#ok-button', self.shows_new_game)
        self.capture('landscape-capture', self.steer, 'in landscape the direction control',
                     quick=True)

    def offline(self):
        # The server gone: the page comes from the service worker's cache and plays.
        page = self.page
        offline = self.server.offline
        offline['requests'].clear()
        offline['on'] = True
        errors = len(page.errors)
        try:
            page.evaluate('window.trazoBeforeReload = true')
            page.send('Page.reload')
            state = page.wait_for(f'!window.trazoBeforeReload && '
                                  f'(state => state !== "loading" && state)({STATE})', 30)
            if state != 'ready':
                self.fail('offline', f'with no server the page did not get ready ({state!r})')
            self.tap_on('#cover')
            self.wait_for_screen('offline-title', self.shows('TITEL'), 30)
            self.tap_to_screen('offline-menu', '#ok-button', self.shows('EMENU1'))
            self.tap_to_screen('offline-game', '#ok-button', self.shows_new_game)
        finally:
            offline['on'] = False
        # The browser asks for the worker's script to see whether a new one came, and may race
        # the worker with a request of its own for the page it navigates to; nothing else went to
        # the network.
        asked = [request for request in offline['requests']
                 if not any(f' /{name} ' in request for name in ('sw.js', 'index.html'))]
        if asked:
            self.fail('offline', f'offline, the page still asked the server for {asked}')
        # Failing to reach the server for the worker's update is no fault of the page.
        page.errors[errors:] = [error for error in page.errors[errors:] if 'sw.js' not in error]
        self.passes(f'with the server gone the site loads from the cache and a game starts '
                    f'({len(offline["requests"])} requests went unanswered, for sw.js or the '
                    f'page only)')
        self.tap_on('#back-button')

    def gamepad(self):
        page = self.page
        page.send('Emulation.clearDeviceMetricsOverride')
        page.send('Emulation.setTouchEmulationEnabled', {'enabled': False})
        script = page.send('Page.addScriptToEvaluateOnNewDocument',
                           {'source': FAKE_GAMEPAD})['identifier']
        try:
            page.send('Page.navigate', {'url': f'{self.url}/index.html'})
            if page.wait_for(f'({STATE}) === "ready"', 30) is None:
                self.fail('pad-cover', 'the page did not get ready with a gamepad')

            def press(number, down):
                page.evaluate(f'trazoTestPad.press({number}, {"true" if down else "false"})')

            # The program and the page read the pad once a frame: a button is held until its
            # effect shows (at most 2 s: some screens answer once it is let go), and pressed
            # again only after 10 s without it.
            def button_until(number, check):
                def button():
                    press(number, True)
                    try:
                        wait_until(check, 2)
                    finally:
                        press(number, False)
                return press_until(button, check)

            if not button_until(0, lambda: page.evaluate(f'({STATE}) === "running"')):
                self.fail('pad-start', 'the gamepad\'s A did not start the program')
            self.wait_for_screen('pad-title', self.shows('TITEL'), 30)
            for label, check in (('pad-menu', self.shows('EMENU1')),
                                 ('pad-game', self.shows_new_game)):
                if not button_until(0, lambda: check(page.canvas()) is None):
                    self.fail(label, check(page.canvas()))
                page.screenshot(label)
            pad = {'ArrowUp': 12, 'ArrowDown': 13, 'ArrowLeft': 14, 'ArrowRight': 15}

            def stroke(moves):
                return self.held_stroke(moves, lambda key: press(pad[key], True),
                                        lambda key: press(pad[key], False))
            self.capture('pad-capture', stroke, 'the gamepad\'s A starts the cover and its d-pad '
                                                'and buttons', quick=True)
            legend = page.evaluate('document.getElementById("keys").textContent')
            if 'Start' not in legend:
                self.fail('pad-legend', f'with a gamepad in use the legend says "{legend}"')
        finally:
            page.send('Page.removeScriptToEvaluateOnNewDocument', {'identifier': script})

    def console(self):
        errors = self.page.errors
        if errors:
            self.fail('console', 'the console shows errors:\n  ' + '\n  '.join(errors[:20]))
        self.passes(f'no error in the console ({len(self.page.console)} messages)')

    def play(self, url, phone_only=False, games_only=False):
        self.url = url
        if games_only:
            self.ready()
            self.title()
            self.menu()
            self.game()
            self.capture()
            self.keep_game()
            self.key_to_screen('title-after-game', 'Enter', self.shows('TITEL'))
            self.menu()
            self.ending()
            self.play_again()
            self.watch_games()
            self.console()
            return
        if phone_only:
            self.phone()
            self.offline()
            self.gamepad()
            self.console()
            return
        self.ready()
        self.title()
        self.boxes_on_title()
        self.audio()
        self.hidden_tab()
        self.fullscreen()
        self.menu()
        self.game()
        self.capture()
        self.music_off()
        self.screen_dump()
        self.keep_game()
        self.german()
        self.ending()
        self.play_again()
        self.watch_games()
        self.phone()
        self.offline()
        self.gamepad()
        self.console()


def measure(page, url):
    page.send('Page.navigate', {'url': f'{url}/frame-cost.html'})
    result = page.wait_for('window.frameCost && window.frameCost.done && window.frameCost', 180,
                           0.25)
    page.screenshot('frame-cost')
    if not result:
        raise Failure('the frame cost page did not finish in 180 s: ' + str(
            page.evaluate('window.frameCost ? JSON.stringify(window.frameCost) : "no frameCost"')))
    for line in result['lines']:
        print(line)
    print(f'# in {result["browser"]}; performance.now() '
          f'{"fine (cross-origin isolated)" if result["isolated"] else "coarse"}')
    if result['failed'] or len(result['lines']) != 3:
        raise Failure('the measurement failed: ' + '; '.join(result['errors'] or
                                                              [f'exit code {result["exitCode"]}']))
    if page.errors:
        raise Failure('the console shows errors:\n  ' + '\n  '.join(page.errors[:20]))


# ---------------------------------------------------------------------------------------------
# --idle-cost: what the page costs while its screen stands still, and in a game.

# Counts, in the page, the calls that cost while nothing moves: the gamepad polls and the canvas
# presentations (with the pixels they hand over).
COUNTERS = '''(() => {
    const counts = window.trazoCounts = {gamepadPolls: 0, presents: 0, presentedPixels: 0};
    if (navigator.getGamepads) {
        const poll = navigator.getGamepads.bind(navigator);
        navigator.getGamepads = function() { counts.gamepadPolls++; return poll(); };
    }
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function(image, x, y, dx, dy, dw, dh) {
        counts.presents++;
        counts.presentedPixels += arguments.length >= 7 ? dw * dh : image.width * image.height;
        return put.apply(this, arguments);
    };
})()'''


def processor_seconds(group):
    """Processor seconds of Chromium's renderer processes (the page's and the idle ones') and
    its GPU process, of its process group."""
    seconds = {'renderer': 0.0, 'gpu-process': 0.0}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            if os.getpgid(int(entry)) != group:
                continue
            with open(f'/proc/{entry}/cmdline', 'rb') as file:
                arguments = file.read().replace(b'\0', b' ').split()
            kind = next((a[7:].decode() for a in arguments if a.startswith(b'--type=')), None)
            if kind not in seconds:
                continue
            for task in os.listdir(f'/proc/{entry}/task'):
                with open(f'/proc/{entry}/task/{task}/schedstat') as file:
                    seconds[kind] += int(file.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            continue
    return seconds


def idle_cost(player, browser, url, seconds):
    page = player.page
    page.send('Page.addScriptToEvaluateOnNewDocument', {'source': COUNTERS})
    player.url = url
    player.ready()
    player.title()
    KEYS.setdefault('p', ('p', 'KeyP', 80, 'p'))
    steps = [([], 'title'), (['Escape'], 'menu'), (['Enter'], 'game, level 1'),
             (['p'], 'pause'), (['p', 'Escape'], 'game over'), (['F8'], 'music off (F8)')]
    print(f'{"screen":16} {"renderer":>9} {"GPU":>7} {"gamepad polls":>14} {"presents":>9} '
          f'{"pixels presented":>17}  audio  (a second, over {seconds:g} s)')
    results = {}

    def measure(screen):
        before = processor_seconds(browser.process.pid)
        counts = page.evaluate('JSON.stringify(window.trazoCounts)')
        start = time.monotonic()
        time.sleep(seconds)
        after = processor_seconds(browser.process.pid)
        counted = page.evaluate('JSON.stringify(window.trazoCounts)')
        wall = time.monotonic() - start
        counts, counted = json.loads(counts), json.loads(counted)
        rate = {key: (counted[key] - counts[key]) / wall for key in counts}
        share = {kind: 100 * (after[kind] - before[kind]) / wall for kind in after}
        results[screen] = share['renderer']
        print(f'{screen:16} {share["renderer"]:8.1f}% {share["gpu-process"]:6.1f}% '
              f'{rate["gamepadPolls"]:14.0f} {rate["presents"]:9.1f} '
              f'{rate["presentedPixels"]:17.0f}  {page.evaluate(AUDIO)}', flush=True)

    def hidden_tab():
        # Headless Chromium keeps a tab visible whatever is in front; a page frozen and thawed
        # again stays hidden (and, without the emulated focus, unfocused) until brought to the
        # front, as a tab behind another is.
        page.send('Emulation.setFocusEmulationEnabled', {'enabled': False})
        page.send('Page.setWebLifecycleState', {'state': 'frozen'})
        page.send('Page.setWebLifecycleState', {'state': 'active'})
        time.sleep(1.5)
        if page.evaluate('document.visibilityState') == 'hidden':
            measure('hidden tab')
        else:
            print('hidden tab: not measured (the browser keeps the page visible)')
        page.send('Page.bringToFront')
        page.send('Emulation.setFocusEmulationEnabled', {'enabled': True})
        if not page.wait_for('document.visibilityState === "visible" && document.hasFocus()', 5):
            raise Failure('brought to the front again, the page stays hidden or unfocused')

    for keys, screen in steps:
        for key in keys:
            page.key(key)
        time.sleep(1.5)
        measure(screen)
        if screen == 'game, level 1':
            hidden_tab()
    if page.errors:
        raise Failure('the console shows errors:\n  ' + '\n  '.join(page.errors[:20]))
    return results


def interrupted(*_):
    raise KeyboardInterrupt()


def site_options(parser):
    """The command line read; SITE_DIR and --screenshots are the parser's. Chromium checked, the
    screenshots' folder made, the site's path made absolute."""
    options = parser.parse_args()
    if not os.access(CHROMIUM, os.X_OK):
        parser.error(f'{CHROMIUM} is missing (apt-get install chromium)')
    options.site = os.path.realpath(options.site)
    if options.screenshots:
        os.makedirs(options.screenshots, exist_ok=True)
    return options


class Workplace:
    """A run's own temporary folder with Chromium's log in it, and the server and browser the run
    starts: close() ends and removes them all, whatever the run reached. Ctrl+C and SIGTERM end
    the run through the same clean-up as a failure."""

    def __init__(self, prefix):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.log = open(os.path.join(self.folder, 'chromium.txt'), 'w')
        self.server = self.browser = None
        signal.signal(signal.SIGTERM, interrupted)

    def serve(self, folder, isolated=False):
        self.server = start_server(folder, isolated)
        return f'http://127.0.0.1:{self.server.server_address[1]}'

    def new_browser(self, profile='profile'):
        if self.browser:
            self.browser.close()
        self.browser = Browser(os.path.join(self.folder, profile), self.log)
        return self.browser

    def close(self):
        if self.browser:
            self.browser.close()
        if self.server:
            self.server.shutdown()
            self.server.server_close()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(
        description='Plays the browser build in headless Chromium, or measures its frame cost.')
    parser.add_argument('site', metavar='SITE_DIR')
    parser.add_argument('pack', metavar='PACK_TOOL', nargs='?')
    parser.add_argument('--measure', metavar='FRAME_COST_JS')
    parser.add_argument('--screenshots', metavar='DIR')
    parser.add_argument('--native', metavar='BUILD_DIR',
                        help='the native build with trazo and the robot (PACK_TOOL\'s)')
    parser.add_argument('--games-only', action='store_true',
                        help='only a game kept and games watched')
    parser.add_argument('--phone-only', action='store_true',
                        help='only the phone, offline and gamepad checks')
    parser.add_argument('--idle-cost', metavar='SECONDS', type=float,
                        help='with PACK_TOOL: measure the renderer\'s processor share on the '
                             'title, the menu, a game, the pause, game over and a hidden tab')
    options = site_options(parser)
    if bool(options.pack) == bool(options.measure):
        parser.error('give PACK_TOOL to play, or --measure FRAME_COST_JS')
    site = options.site
    place = Workplace('trazo-browser-')
    work = place.folder
    page = None
    try:
        if options.measure:
            program = os.path.realpath(options.measure)
            served = os.path.join(work, 'site')
            os.mkdir(served)
            page_file = os.path.join(os.path.dirname(os.path.realpath(__file__)), '..', '..',
                                     'web', 'frame-cost.html')
            wasm = os.path.splitext(program)[0] + '.wasm'
            for source, name in ((page_file, 'frame-cost.html'),
                                 (program, 'trazo_frame_cost.js'),
                                 (wasm, 'trazo_frame_cost.wasm'),
                                 (os.path.join(site, 'ONLY.ONE'), 'ONLY.ONE')):
                if not os.path.isfile(source):
                    raise Failure(f'{source} is missing')
                os.symlink(os.path.realpath(source), os.path.join(served, name))
            url = place.serve(served, isolated=True)
        else:
            if not os.path.isfile(os.path.join(site, 'index.html')):
                raise Failure(f'{site} holds no index.html')
            # The site as it is, and beside it what a site hosts for ?replay=.
            served = os.path.join(work, 'served')
            os.mkdir(served)
            for name in os.listdir(site):
                os.symlink(os.path.join(site, name), os.path.join(served, name))
            url = place.serve(served)
        server = place.server
        browser = place.new_browser()
        page = Page(browser, options.screenshots)
        if options.measure:
            measure(page, url)
        elif options.idle_cost:
            player = Player(page, site, os.path.realpath(options.pack), work)
            player.server = server
            idle_cost(player, browser, url, options.idle_cost)
        else:
            player = Player(page, site, os.path.realpath(options.pack), work)
            player.server = server
            player.served = served
            # The native build the pack tool comes from: the desktop program and robot.
            player.native = os.path.realpath(options.native or os.path.join(
                os.path.dirname(os.path.realpath(options.pack)), '..', '..'))
            for tool in ('trazo', 'tools/robot/trazo-robot'):
                if not os.access(os.path.join(player.native, tool), os.X_OK):
                    raise Failure(f'{tool} is missing from the native build {player.native}')
            started = time.monotonic()
            player.play(url, options.phone_only, options.games_only)
            print(f'PASS: {player.passed} checks in {time.monotonic() - started:.0f} s')
        return 0
    except Failure as failure:
        print(f'FAIL: {failure}', flush=True)
        if page and page.console:
            print('--- the console, last messages:')
            for line in page.console[-30:]:
                print(f'  {line}')
        if place.server and place.server.missing:
            print('--- requests the server could not answer: ' + ', '.join(place.server.missing))
        place.log.flush()
        with open(place.log.name, errors='replace') as lines:
            said = lines.read().splitlines()[-15:]
        if said and (place.browser is None or place.browser.process.poll() is not None):
            print('--- Chromium said, last lines:\n  ' + '\n  '.join(said))
        return 1
    except KeyboardInterrupt:
        print('interrupted', flush=True)
        return 130
    finally:
        place.close()


if __name__ == '__main__':
    sys.exit(main())
