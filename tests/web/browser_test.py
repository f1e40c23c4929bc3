#!/usr/bin/env python3
"""The browser build played in headless Chromium, as a player would.

    browser_test.py SITE_DIR PACK_TOOL [--screenshots DIR]
    browser_test.py SITE_DIR --measure FRAME_COST_JS [--screenshots DIR]
    browser_test.py SITE_DIR PACK_TOOL --idle-cost SECONDS

Serves SITE_DIR (index.html, trazo.js, trazo.wasm and the archives) on 127.0.0.1 and drives
Debian's Chromium over the DevTools protocol on a pipe. The page reaches its cover; a click starts
the program; the canvas shows the title picture, F1 there opens the page's dialog (the welcome
box, then the help box) and Enter closes it, the title stays; Alt+Enter switches the browser's
full screen on and off, and the title stays; Esc gives the menu, Enter a game with its blue border
and status line; a trail drawn with the cursor keys claims a piece of the field; F11's screen dump
is offered as a download; the page's audio context runs; in a browser that prefers German the
menu is German; Esc on Credits ends the program and the page says so; and the console has no
error. The reference pictures come from the site's own archives (PACK_TOOL extracts
them) as djpeg decodes them, with the tolerance of the native screen checks: a channel may be 4 %
off, and 0.5 % of the pixels more than that.

--measure loads web/frame-cost.html beside FRAME_COST_JS (the browser build of
bench/frame_cost_web.cpp, with its .wasm beside it) and ONLY.ONE from SITE_DIR, and prints the
cost of a game frame at levels 1, 20 and 100 as the program measured it in the page.

--idle-cost SECONDS plays to the title, the menu, a game at level 1, the pause and the game-over
screen, then hides the tab, and on each measures for SECONDS the processor share of Chromium's
renderer and GPU processes, the gamepad polls and the canvas presentations a second.

--screenshots DIR keeps a PNG of the page at every step, and at a failure the page and the canvas.
"""

import argparse
import base64
import fcntl
import functools
import http.server
import json
import os
import shutil
import signal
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
    'F11': ('F11', 'F11', 122, ''),
}


class Failure(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# The web server: the site as it is, quietly, on a free port.

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {'.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.html': 'text/html', '': 'application/octet-stream'}
    # Cross-origin isolation gives performance.now() its fine resolution (the measurement).
    isolated = False
    missing = []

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
    handler = type('Handler', (QuietHandler,), {'isolated': isolated, 'missing': []})
    server = QuietServer(('127.0.0.1', 0), functools.partial(handler, directory=folder))
    server.missing = handler.missing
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
                # A page on its way out has no context to run the expression in.
                if 'context' not in str(failure):
                    raise
                value = None
            if value or time.monotonic() > deadline:
                return value or None
            time.sleep(interval)

    def key(self, name, hold=0.15, after=0.15):
        key, code, virtual, text = KEYS[name]
        event = {'key': key, 'code': code, 'windowsVirtualKeyCode': virtual,
                 'nativeVirtualKeyCode': virtual}
        self.send('Input.dispatchKeyEvent', dict(event, type='keyDown' if text else 'rawKeyDown',
                                                 text=text, unmodifiedText=text))
        time.sleep(hold)
        self.send('Input.dispatchKeyEvent', dict(event, type='keyUp'))
        time.sleep(after)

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

STATE = 'window.trazoPage ? window.trazoPage.state : null'
BOX = '''(() => {
    const page = window.trazoPage, box = document.getElementById('box');
    if (!page || !page.boxOpen) return null;
    const text = id => (document.getElementById(id) || {}).textContent || '';
    return {open: !!(box && box.open), caption: text('box-caption'), text: text('box-text')};
})()'''
AUDIO = '''(() => {
    const sdl = typeof Module !== 'undefined' && Module.SDL2;
    return sdl && sdl.audioContext ? sdl.audioContext.state : null;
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
                    text: cover.textContent.trim()};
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
        })()''', 10)
        if not link or link['name'] != 'TZDMP000.BMP' or link['bytes'] != 614454:
            self.fail('dump', f'F11 offered no 640 x 480 BMP to download: {link}')
        self.passes(f'F11 offers its screen dump {link["name"]} ({link["bytes"]} bytes) as a '
                    'download')

    def menu(self):
        self.page.key('Escape')
        self.wait_for_screen('menu', self.shows('EMENU1'), 20)
        self.passes('Esc on the title gives the menu, EMENU1.JPG')

    def game(self):
        self.page.key('Enter')
        self.wait_for_screen('game', self.shows_new_game, 20)
        self.passes('Enter in the menu starts a game: a black field inside the blue border, the '
                    'status line above it')

    def still_pixels(self, shots, spread):
        """Per pixel of the field below the status strip: 1 where it differs from a new field in
        every one of SHOTS canvases taken over SPREAD seconds. The monsters move on; what the
        player claimed stays."""
        below = HEIGHT - STATUS_ROWS
        new = crop(self.field, 0, STATUS_ROWS, WIDTH, below)
        still = None
        status = None
        for shot in range(shots):
            pixels = self.page.canvas()
            status = status or crop(pixels, 0, 0, WIDTH, 20)
            off = differing_channels(crop(pixels, 0, STATUS_ROWS, WIDTH, below), new)
            off = bytes(off[i] | off[i + 1] | off[i + 2] for i in range(0, len(off), 3))
            still = off if still is None else bytes(a & b for a, b in zip(still, off))
            if shot + 1 < shots:
                time.sleep(spread / (shots - 1))
        return sum(still), status

    def capture(self):
        # From the top border down, left and up again: the piece of the field beside the start
        # is cut off, and its lower rows show below the status strip (some 7700 pixels at the
        # game's 40 frames a second; 1500 at the least). A monster may run into the trail first
        # and take a life instead; then the stroke is tried again.
        page = self.page
        for attempt in range(1, 4):
            before, status_before = self.still_pixels(4, 0.9)
            for key, seconds in (('ArrowDown', 0.7), ('ArrowLeft', 1.0), ('ArrowUp', 1.0)):
                page.key(key, hold=seconds, after=0.05)
            time.sleep(0.5)
            after, status_after = self.still_pixels(5, 1.2)
            status = differing(status_before, status_after)
            if after - before >= 1500 and status > 0:
                page.screenshot('capture')
                self.passes(f'the cursor keys draw a trail that claims a piece of the field: '
                            f'{after - before} more pixels of it show claimed ground, the status '
                            f'line changed in {status} pixels (stroke {attempt})')
                return
            print(f'# stroke {attempt} claimed nothing: {after - before} more pixels of claimed '
                  f'ground, {status} of the status line changed (a monster\'s luck?)',
                  flush=True)
        self.fail('capture', 'three strokes claimed no piece of the field')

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
        page.key('Escape')
        self.wait_for_screen('de-menu', self.shows('MENU1'), 20)
        self.passes('in a browser that prefers German the menu is German, MENU1.JPG')

    def ending(self):
        # Esc on the menu's Credits entry ends the program at once: the page says so and offers
        # to play again.
        page = self.page
        page.key('ArrowDown')
        page.key('Escape')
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

    def console(self):
        errors = self.page.errors
        if errors:
            self.fail('console', 'the console shows errors:\n  ' + '\n  '.join(errors[:20]))
        self.passes(f'no error in the console ({len(self.page.console)} messages)')

    def play(self, url):
        self.url = url
        self.ready()
        self.title()
        self.boxes_on_title()
        self.audio()
        self.fullscreen()
        self.menu()
        self.game()
        self.capture()
        self.screen_dump()
        self.german()
        self.ending()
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
             (['p'], 'pause'), (['p', 'Escape'], 'game over')]
    print(f'{"screen":16} {"renderer":>9} {"GPU":>7} {"gamepad polls":>14} {"presents":>9} '
          f'{"pixels presented":>17}  (a second, over {seconds:g} s)')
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
              f'{rate["presentedPixels"]:17.0f}', flush=True)

    for keys, screen in steps:
        for key in keys:
            page.key(key)
        time.sleep(1.5)
        measure(screen)
    # Another tab in front hides the game's.
    other = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
    browser.send('Target.activateTarget', {'targetId': other})
    time.sleep(1.5)
    if page.evaluate('document.visibilityState') == 'hidden':
        measure('hidden tab')
    else:
        print('hidden tab: not measured (the browser keeps the page visible)')
    browser.send('Target.closeTarget', {'targetId': other})
    if page.errors:
        raise Failure('the console shows errors:\n  ' + '\n  '.join(page.errors[:20]))
    return results


def interrupted(*_):
    raise KeyboardInterrupt()


def main():
    parser = argparse.ArgumentParser(
        description='Plays the browser build in headless Chromium, or measures its frame cost.')
    parser.add_argument('site', metavar='SITE_DIR')
    parser.add_argument('pack', metavar='PACK_TOOL', nargs='?')
    parser.add_argument('--measure', metavar='FRAME_COST_JS')
    parser.add_argument('--screenshots', metavar='DIR')
    parser.add_argument('--idle-cost', metavar='SECONDS', type=float,
                        help='with PACK_TOOL: measure the renderer\'s processor share on the '
                             'title, the menu, a game, the pause, game over and a hidden tab')
    options = parser.parse_args()
    if bool(options.pack) == bool(options.measure):
        parser.error('give PACK_TOOL to play, or --measure FRAME_COST_JS')
    if not os.access(CHROMIUM, os.X_OK):
        parser.error(f'{CHROMIUM} is missing (apt-get install chromium)')
    site = os.path.realpath(options.site)
    if options.screenshots:
        os.makedirs(options.screenshots, exist_ok=True)

    work = tempfile.mkdtemp(prefix='trazo-browser-')
    server = browser = None
    log = open(os.path.join(work, 'chromium.txt'), 'w')
    page = None
    # Ctrl+C and SIGTERM end the run through the same clean-up as a failure.
    signal.signal(signal.SIGTERM, interrupted)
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
            server = start_server(served, isolated=True)
        else:
            if not os.path.isfile(os.path.join(site, 'index.html')):
                raise Failure(f'{site} holds no index.html')
            server = start_server(site)
        url = f'http://127.0.0.1:{server.server_address[1]}'
        browser = Browser(os.path.join(work, 'profile'), log)
        page = Page(browser, options.screenshots)
        if options.measure:
            measure(page, url)
        elif options.idle_cost:
            idle_cost(Player(page, site, os.path.realpath(options.pack), work), browser, url,
                      options.idle_cost)
        else:
            player = Player(page, site, os.path.realpath(options.pack), work)
            started = time.monotonic()
            player.play(url)
            print(f'PASS: {player.passed} checks in {time.monotonic() - started:.0f} s')
        return 0
    except Failure as failure:
        print(f'FAIL: {failure}', flush=True)
        if page and page.console:
            print('--- the console, last messages:')
            for line in page.console[-30:]:
                print(f'  {line}')
        if server and server.missing:
            print('--- requests the server could not answer: ' + ', '.join(server.missing))
        log.flush()
        with open(log.name, errors='replace') as lines:
            said = lines.read().splitlines()[-15:]
        if said and (browser is None or browser.process.poll() is not None):
            print('--- Chromium said, last lines:\n  ' + '\n  '.join(said))
        return 1
    except KeyboardInterrupt:
        print('interrupted', flush=True)
        return 130
    finally:
        if browser:
            browser.close()
        if server:
            server.shutdown()
            server.server_close()
        log.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
