#!/usr/bin/env python3
"""A key on the cover of a game to watch starts it as a click does, in headless Chromium.

    cover_keys_test.py SITE_DIR [--screenshots DIR]

Serves SITE_DIR with three files beside it the program refuses as recordings (the page itself,
an empty file and one of 64 MB and a byte) and opens index.html?replay=NAME for each. Enter or
Space on the cover (held, with the browser's repeats, then let go) starts the program, which ends
at once: the ended page shows the program's own answer and stays, the page not loaded afresh by
the key that started it. A garbage file dropped on the ended page loads the page afresh to watch
it; Space there gives the program's answer, which stays too. A new press of Enter on the ended
page then plays again. Reuses browser_test.py's server, browser and page.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from browser_test import STATE, Failure  # noqa: E402
from page_session import run  # noqa: E402

# key, code, Windows virtual key, text
KEYS = {'Enter': ('Enter', 'Enter', 13, '\r'), 'Space': (' ', 'Space', 32, ' ')}
SAID = '''(() => {
    const said = document.getElementById('ended-said');
    return !!window.trazoPage && window.trazoPage.state === 'ended' && !said.hidden &&
           said.offsetWidth > 0 && said.textContent;
})()'''


def press(page, name, repeats=3):
    """NAME pressed and held (the browser repeating it REPEATS times), then let go."""
    key, code, virtual, text = KEYS[name]
    event = {'key': key, 'code': code, 'windowsVirtualKeyCode': virtual,
             'nativeVirtualKeyCode': virtual}
    for repeat in range(repeats + 1):
        page.send('Input.dispatchKeyEvent', dict(event, type='keyDown', text=text,
                                                 unmodifiedText=text, autoRepeat=repeat > 0))
    page.send('Input.dispatchKeyEvent', dict(event, type='keyUp'))


def answer_stays(page, label, key, said):
    """KEY on the ready cover: the program's answer (containing SAID) on the ended page, which
    the key did not leave."""
    page.evaluate('window.trazoSameVisit = true')
    press(page, key)
    shown = page.wait_for(SAID, 30)
    # Each key event above was handled before the next was sent: had one played again, the
    # page would be on its way out now.
    still = page.evaluate(f'window.trazoSameVisit === true && ({STATE})')
    page.screenshot(label)
    if not shown or said not in shown or still != 'ended':
        raise Failure(f'{label}: {key} on the cover gave the page {still!r} showing {shown!r}, '
                      f'not the program\'s answer "{said}"')
    return shown.strip()


def serve(site, work):
    served = os.path.join(work, 'served')
    os.mkdir(served)
    for name in os.listdir(site):
        os.symlink(os.path.join(site, name), os.path.join(served, name))
    open(os.path.join(served, 'empty.trz'), 'wb').close()
    with open(os.path.join(served, 'huge.trz'), 'wb') as file:
        file.truncate((64 << 20) + 1)
    return served


def play(checks):
    page, url = checks.page, checks.url
    cases = [('index.html', 'Enter', 'watch/index.html: is not a Trazo recording'),
             ('index.html', 'Space', 'watch/index.html: is not a Trazo recording'),
             ('empty.trz', 'Enter', 'watch/empty.trz: is empty'),
             ('huge.trz', 'Space', 'watch/huge.trz: is too large to be a recording')]
    for name, key, said in cases:
        page.send('Page.navigate', {'url': f'{url}/index.html?replay={name}'})
        text = page.wait_for(f'({STATE}) === "ready" && '
                             f'document.getElementById("cover-text").textContent', 60)
        if not text or name not in text:
            raise Failure(f'?replay={name}: the cover says {text!r}')
        shown = answer_stays(page, f'cover-key-{name}-{key}', key, said)
        checks.passes(f'?replay={name}, {key} held on the cover: the ended page shows '
                      f'"{shown}" and stays')
    # A garbage file dropped on the ended page: the page loads afresh with it.
    page.evaluate('''(() => {
        const bytes = Uint8Array.from({length: 3000}, (_, i) => (i * 7919 + 13) % 251);
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], 'garbage.trz'));
        for (const type of ['dragenter', 'dragover', 'drop'])
            document.getElementById('canvas').dispatchEvent(new DragEvent(type,
                {dataTransfer: transfer, bubbles: true, cancelable: true}));
    })()''')
    text = page.wait_for(f'!window.trazoSameVisit && ({STATE}) === "ready" && '
                         f'document.getElementById("cover-text").textContent', 60)
    if not text or 'garbage.trz' not in text:
        raise Failure(f'a file dropped on the ended page: the cover says {text!r}')
    shown = answer_stays(page, 'cover-key-dropped', 'Space',
                         'watch/garbage.trz: is not a Trazo recording')
    checks.passes(f'a file dropped on the ended page, Space on the cover: "{shown}" stays')
    # A new press plays again.
    press(page, 'Enter', repeats=0)
    if not page.wait_for(f'!window.trazoSameVisit && ({STATE}) === "ready"', 60):
        raise Failure(f'Enter pressed anew on the ended page did not play again (state '
                      f'{page.evaluate(STATE)!r})')
    page.screenshot('cover-key-again')
    checks.passes('Enter pressed anew on the ended page plays again')


if __name__ == '__main__':
    sys.exit(run(__doc__, serve, play))
