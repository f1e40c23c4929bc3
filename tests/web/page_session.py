"""One run of a browser check: SITE_DIR [--screenshots DIR] from the command line, a folder of
its own served on 127.0.0.1, headless Chromium with one tab, and everything ended and removed
afterwards, whatever happened. The server, the browser and the tab are browser_test.py's."""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from browser_test import CHROMIUM, Browser, Failure, Page, start_server  # noqa: E402


class Checks:
    """What a check needs: the tab, the served address, the server, the site and a work
    folder; and its count of checks passed."""

    def __init__(self, page, url, server, site, work):
        self.page, self.url, self.server, self.site, self.work = page, url, server, site, work
        self.passed = 0

    def passes(self, text):
        self.passed += 1
        print(f'ok {self.passed} - {text}', flush=True)


def run(description, serve, play):
    """SERVE(site, work) makes the folder to serve; PLAY(checks) runs the checks, raising
    Failure at the first that fails. Gives the process's exit status."""
    parser = argparse.ArgumentParser(description=description.strip().splitlines()[0])
    parser.add_argument('site', metavar='SITE_DIR')
    parser.add_argument('--screenshots', metavar='DIR')
    options = parser.parse_args()
    if not os.access(CHROMIUM, os.X_OK):
        parser.error(f'{CHROMIUM} is missing (apt-get install chromium)')
    site = os.path.realpath(options.site)
    if options.screenshots:
        os.makedirs(options.screenshots, exist_ok=True)
    work = tempfile.mkdtemp(prefix='trazo-page-')
    server = browser = page = None
    log = open(os.path.join(work, 'chromium.txt'), 'w')
    try:
        server = start_server(serve(site, work))
        browser = Browser(os.path.join(work, 'profile'), log)
        page = Page(browser, options.screenshots)
        checks = Checks(page, f'http://127.0.0.1:{server.server_address[1]}', server, site,
                        work)
        play(checks)
        print(f'PASS: {checks.passed} checks')
        return 0
    except Failure as failure:
        print(f'FAIL: {failure}', flush=True)
        if page:
            page.screenshot('failed')
            for line in page.console[-20:]:
                print(f'  {line}')
        return 1
    finally:
        if browser:
            browser.close()
        if server:
            server.shutdown()
            server.server_close()
        log.close()
        shutil.rmtree(work, ignore_errors=True)
