#!/usr/bin/env python3
"""What a page's sound costs Chromium before it plays a note: the renderer's processor share
with no audio context, a bare running one (nothing connected), one running an AudioWorklet that
writes silence, and one running a script processor of 1024 or 4096 frames that writes silence;
ROUNDS rounds of SECONDS each, in headless Chromium as the browser test drives it.

   bench/web_audio/audio_floor.py [ROUNDS] [SECONDS]
"""
import os
import sys
import tempfile
import time

here = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.join(here, '..', '..', 'tests', 'web'))
import browser_test  # noqa: E402

KINDS = ['none', 'bare', 'worklet', 'spn1024', 'spn4096']


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 8
    work = tempfile.mkdtemp(prefix='trazo-audio-floor-')
    log = open(os.path.join(work, 'chromium.txt'), 'w')
    server = browser_test.start_server(here)
    browser = browser_test.Browser(os.path.join(work, 'profile'), log)
    try:
        page = browser_test.Page(browser, None)
        page.send('Page.navigate',
                  {'url': f'http://127.0.0.1:{server.server_address[1]}/audio-floor.html'})
        time.sleep(2)
        group = os.getpgid(browser.process.pid)
        shares = {kind: [] for kind in KINDS}
        for _ in range(rounds):
            for kind in KINDS:
                # As if from a click: a page may start its sound only after a gesture.
                state = page.send('Runtime.evaluate', {
                    'expression': f"mode('{kind}')", 'awaitPromise': True,
                    'returnByValue': True, 'userGesture': True})['result'].get('value')
                time.sleep(1.5)
                before = browser_test.processor_seconds(group)
                begin = time.monotonic()
                time.sleep(seconds)
                after = browser_test.processor_seconds(group)
                share = 100 * (after['renderer'] - before['renderer']) / (time.monotonic() - begin)
                shares[kind].append(share)
                print(f'{kind:8} {state:8} {share:5.2f} %', flush=True)
        print('median renderer share of a core:')
        for kind, values in shares.items():
            print(f'{kind:8} {sorted(values)[len(values) // 2]:5.2f} %')
    finally:
        browser.close()
        server.shutdown()


if __name__ == '__main__':
    main()
