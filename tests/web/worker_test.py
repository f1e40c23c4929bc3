#!/usr/bin/env python3
"""The service worker and the manifest of the browser site, in headless Chromium.

    worker_test.py SITE_DIR [--screenshots DIR]

Serves, on one address, SITE_DIR at /a/, another build at /b/ (SITE_DIR with one byte of
trazo.js changed, and the version its sw.js and site.json name changed with it) and at /m/ a
folder whose files the test switches from one build to the other, as an upload or a stale proxy
would serve them.
- Two builds side by side: /a/ visited, then /b/; with the server gone both load from their own
  caches, each worker having removed only its own folder's caches (of an older worker's naming
  too: /a/'s goes, another folder's stays).
- Mixed builds at /m/ (visited as the first build): the second build's worker with the first's
  site.json (a site half uploaded), then with its own site.json but the first build's trazo.js
  (of the same size) is refused, and nothing of it is kept; with every file of the second build
  it is kept, each file as the server has it.
- The manifest parses without errors, has an id, maskable icons of 192 and 512 pixels that are
  opaque with the picture inside the middle circle of 80 % (the launchers' safe zone), and
  screenshots that load at their declared sizes, one of them for wide screens.
"""
import hashlib
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from browser_test import STATE, Failure  # noqa: E402
from page_session import run  # noqa: E402

CONTROLLED = '!!(navigator.serviceWorker && navigator.serviceWorker.controller)'
# The names of the caches the origin has.
CACHES = '(async () => await caches.keys())()'
# An update of the folder's worker asked for, and what became of the new worker: "installed",
# "redundant" (its install failed), "none" (no new worker) or "timeout".
UPDATE = '''(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const settled = new Promise((resolve) => {
        registration.addEventListener('updatefound', () => {
            const worker = registration.installing;
            const check = () => {
                if (worker.state !== 'installing') resolve(worker.state);
            };
            worker.addEventListener('statechange', check);
            check();
        });
        setTimeout(() => resolve('timeout'), 60000);
    });
    try {
        await registration.update();
    } catch (e) {
        return 'update failed: ' + e;
    }
    return await Promise.race([settled, new Promise((resolve) => setTimeout(
        () => resolve(registration.installing || registration.waiting ? 'pending' : 'none'),
        55000))]);
})()'''
# The SHA-256 of each file a cache holds for the folder, by the cache's name.
KEPT = '''(async (name, folder) => {
    const cache = await caches.open(name);
    const kept = {};
    for (const request of await cache.keys()) {
        const path = new URL(request.url).pathname;
        if (!path.startsWith(folder)) continue;
        const bytes = await (await cache.match(request)).arrayBuffer();
        kept[path.slice(folder.length)] = [...new Uint8Array(
            await crypto.subtle.digest('SHA-256', bytes))]
            .map((byte) => byte.toString(16).padStart(2, '0')).join('');
    }
    return kept;
})'''


def sha256(path):
    with open(path, 'rb') as file:
        return hashlib.sha256(file.read()).hexdigest()


def second_build(site, folder):
    """SITE's files in FOLDER with the last byte of trazo.js changed (its size kept), as another
    build: a version of its own in its sw.js and site.json, which gives trazo.js's new SHA-256."""
    for name in os.listdir(site):
        source = os.path.join(site, name)
        (shutil.copytree if os.path.isdir(source) else shutil.copyfile)(
            source, os.path.join(folder, name))
    program = os.path.join(folder, 'trazo.js')
    with open(program, 'r+b') as file:
        file.seek(-1, os.SEEK_END)
        last = file.read(1)
        file.seek(-1, os.SEEK_END)
        file.write(b' ' if last != b' ' else b'\n')
    listed = os.path.join(folder, 'site.json')
    with open(listed) as file:
        site_list = json.load(file)
    old, new = site_list['version'], sha256(program)[:16]
    site_list['version'] = new
    if 'sha256' in site_list:
        site_list['sha256']['trazo.js'] = sha256(program)
    with open(listed, 'w') as file:
        json.dump(site_list, file)
    worker = os.path.join(folder, 'sw.js')
    with open(worker) as file:
        text = file.read()
    if json.dumps(old) not in text:
        raise Failure(f'{worker} does not name its version {old}')
    with open(worker, 'w') as file:
        file.write(text.replace(json.dumps(old), json.dumps(new)))
    return new


def serve_from(folder, builds):
    """FOLDER's files as links to BUILDS[name] for each name, to the first build otherwise."""
    first = builds['*']
    for name in os.listdir(first):
        source = os.path.join(builds.get(name, first), name)
        temporary = os.path.join(folder, '.' + name)
        os.symlink(source, temporary)
        os.replace(temporary, os.path.join(folder, name))


class Check:
    def __init__(self, checks):
        self.checks, self.page, self.url = checks, checks.page, checks.url
        self.passes = checks.passes

    def visit(self, folder):
        page = self.page
        page.send('Page.navigate', {'url': f'{self.url}/{folder}/index.html'})
        state = page.wait_for(f'(state => state !== "loading" && state)({STATE})', 60)
        if state != 'ready' or not page.wait_for(CONTROLLED, 60):
            raise Failure(f'/{folder}/: the page is {state!r}, controlled by a worker: '
                          f'{page.evaluate(CONTROLLED)}')

    def two_builds(self, server, versions):
        page = self.page
        # Caches an older worker named trazo-VERSION: one of /a/'s, one of another folder's.
        page.send('Page.navigate', {'url': f'{self.url}/'})
        page.wait_for('document.readyState === "complete"', 30)
        page.evaluate('''(async () => {
            for (const folder of ['a', 'c'])
                await (await caches.open('trazo-00000000000000' + folder)).put(
                    '/' + folder + '/site.json', new Response('{}'));
        })()''')
        self.visit('a')
        self.visit('b')
        names = page.evaluate(CACHES)
        offline = server.offline
        offline['on'] = True
        try:
            for folder in ('a', 'b'):
                page.evaluate('window.trazoBeforeOffline = true')
                page.send('Page.navigate', {'url': f'{self.url}/{folder}/index.html'})
                state = page.wait_for(f'!window.trazoBeforeOffline && '
                                      f'(state => state !== "loading" && state)({STATE})', 30)
                page.screenshot(f'offline-{folder}')
                if state != 'ready':
                    raise Failure(f'with the server gone /{folder}/ did not load ({state!r}) '
                                  f'after /a/ and /b/ were visited; the caches: {names}')
        finally:
            offline['on'] = False
        kept = [name for name in names if name.startswith('trazo-')]
        if len(kept) != 3 or 'trazo-00000000000000c' not in kept or \
                not all(any(version in name for name in kept) for version in versions):
            raise Failure(f'two builds on one address keep the caches {names}')
        self.passes(f'two builds at /a/ and /b/ of one address each keep their own cache, an '
                    f'older worker\'s cache of /a/ is gone, of another folder kept '
                    f'({", ".join(kept)}); with the server gone both load')

    def mixed_builds(self, served, first, second, new_version):
        page = self.page
        folder = os.path.join(served, 'm')
        os.mkdir(folder)
        serve_from(folder, {'*': first})
        self.visit('m')
        steps = [('its sw.js with the old site.json (a site half uploaded)',
                  {'sw.js': second}, 'redundant'),
                 ('its sw.js and site.json with the old trazo.js, of the same size',
                  {'sw.js': second, 'site.json': second}, 'redundant'),
                 ('every file of it', {'*': second}, 'installed')]
        for what, builds, expected in steps:
            serve_from(folder, dict({'*': first}, **builds))
            if expected == 'redundant':
                became = page.evaluate(UPDATE, timeout=120)
                names = page.evaluate(CACHES)
                if became != 'redundant' or any(new_version in name and name.endswith('/m/')
                                                for name in names):
                    raise Failure(f'the new build\'s worker with {what}: {became!r}; the caches '
                                  f'{names}')
                self.passes(f'the new build\'s worker with {what} is refused; nothing of it is '
                            f'kept')
                continue
            page.evaluate('(async () => { const r = await navigator.serviceWorker'
                          '.getRegistration(); r.update().catch(() => {}); })()')
            want = {name: sha256(os.path.join(second, name))
                    for name in ('trazo.js', 'trazo.wasm', 'index.html', 'page.js', 'page.css')}
            # Every file of the site but the worker's own script, once the cache is filled.
            files = sum(len(names) for _, _, names in os.walk(second)) - 1
            kept = page.wait_for(f'''(async () => {{
                const name = (await caches.keys()).find((name) =>
                    name.includes({json.dumps(new_version)}) && name.endsWith('/m/'));
                const kept = name && (await {KEPT}(name, '/m/'));
                return kept && Object.keys(kept).length === {files} && kept;
            }})()''', 60, 0.5) or {}
            wrong = {name: kept.get(name) for name in want if kept.get(name) != want[name]}
            if wrong or sha256(os.path.join(folder, 'site.json')) != kept.get('site.json'):
                raise Failure(f'with {what} the new build\'s cache holds other files: {wrong}')
            self.passes(f'the new build\'s worker with {what} keeps {len(kept)} files, each as '
                        f'the server has it')

    def manifest(self):
        page = self.page
        self.visit('a')
        manifest = page.send('Page.getAppManifest')
        data = json.loads(manifest.get('data') or '{}')
        if manifest.get('errors') or not data.get('id'):
            raise Failure(f'the manifest has errors {manifest.get("errors")} or no id: {data}')
        maskable = sorted(icon['sizes'] for icon in data.get('icons', [])
                          if 'maskable' in icon.get('purpose', '').split())
        if maskable != ['192x192', '512x512']:
            raise Failure(f'the manifest\'s maskable icons: {maskable}')
        looks = page.evaluate('''(async (icons, shots) => {
            const load = async (name) => createImageBitmap(await (await fetch(name)).blob());
            const seen = [];
            for (const icon of icons) {
                const picture = await load(icon.src);
                const canvas = new OffscreenCanvas(picture.width, picture.height);
                const context = canvas.getContext('2d');
                context.drawImage(picture, 0, 0);
                const data = context.getImageData(0, 0, picture.width, picture.height).data;
                const size = picture.width, middle = size / 2, safe = size * 0.4;
                let clear = 255, outside = new Set(), inside = new Set();
                for (let y = 0; y < size; y++)
                    for (let x = 0; x < size; x++) {
                        const i = (y * size + x) * 4;
                        clear = Math.min(clear, data[i + 3]);
                        const colour = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
                        const far = Math.hypot(x + 0.5 - middle, y + 0.5 - middle) > safe;
                        (far ? outside : inside).add(colour);
                    }
                seen.push({src: icon.src, size: picture.width + 'x' + picture.height,
                           least_alpha: clear, colours_outside: outside.size,
                           colours_inside: inside.size});
            }
            for (const shot of shots) {
                const picture = await load(shot.src);
                seen.push({src: shot.src, size: picture.width + 'x' + picture.height});
            }
            return seen;
        })''' + f'''({json.dumps([icon for icon in data['icons']
                                   if 'maskable' in icon.get('purpose', '')])},
                   {json.dumps(data.get('screenshots', []))})''')
        icons = [look for look in looks if 'least_alpha' in look]
        for icon, look in zip(sorted(maskable), sorted(icons, key=lambda look: look['size'])):
            if look['size'] != icon or look['least_alpha'] != 255 or \
                    look['colours_outside'] != 1 or look['colours_inside'] < 100:
                raise Failure(f'the maskable icon is not opaque with its picture inside the '
                              f'safe zone: {look}')
        shots = data.get('screenshots', [])
        declared = [shot.get('sizes') for shot in shots]
        loaded = [look['size'] for look in looks if 'least_alpha' not in look]
        if not shots or declared != loaded or \
                not any(shot.get('form_factor') == 'wide' for shot in shots) or \
                not any(shot.get('form_factor') != 'wide' for shot in shots):
            raise Failure(f'the manifest\'s screenshots {shots} load as {loaded}')
        self.passes(f'the manifest has the id {data["id"]}, maskable icons {", ".join(maskable)} '
                    f'opaque with the picture in the safe zone, screenshots '
                    f'{", ".join(shot["src"] + " " + shot["sizes"] for shot in shots)}')


def serve(site, work):
    served = os.path.join(work, 'served')
    second = os.path.join(work, 'second')
    os.makedirs(served)
    os.makedirs(second)
    second_build(site, second)
    os.symlink(site, os.path.join(served, 'a'))
    os.symlink(second, os.path.join(served, 'b'))
    return served


def play(checks):
    versions = []
    for build in (checks.site, os.path.join(checks.work, 'second')):
        with open(os.path.join(build, 'site.json')) as file:
            versions.append(json.load(file)['version'])
    check = Check(checks)
    check.two_builds(checks.server, versions)
    check.mixed_builds(os.path.join(checks.work, 'served'), checks.site,
                       os.path.join(checks.work, 'second'), versions[1])
    check.manifest()


if __name__ == '__main__':
    sys.exit(run(__doc__, serve, play))
