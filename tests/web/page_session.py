"""One run of a browser check: SITE_DIR [--screenshots DIR] from the command line, a folder of
its own served on 127.0.0.1, headless Chromium with one tab, and everything ended and removed
afterwards, whatever happened. The server, the browser and the tab are browser_test.py's."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from browser_test import Failure, Page, Workplace, site_options  # noqa: E402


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
    options = site_options(parser)
    place = Workplace('trazo-page-')
    page = None
    try:
        url = place.serve(serve(options.site, place.folder))
        page = Page(place.new_browser(), options.screenshots)
        checks = Checks(page, url, place.server, options.site, place.folder)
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
    except KeyboardInterrupt:
        print('interrupted', flush=True)
        return 130
    finally:
        place.close()
