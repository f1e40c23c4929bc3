#!/usr/bin/env python3
"""Writes the browser site's list and its service worker: SITE/site.json and SITE/sw.js.

    site-list.py SITE WORKER_TEMPLATE

The build's version is a hash of every file of SITE (names and bytes): the service worker keeps
them in one cache of that name, and a new version replaces the old one whole. site.json tells the
page the build's version and the sizes of what it loads, for its progress bar, and the worker the
SHA-256 of every file it keeps, so that it keeps only this build's files. The worker is
WORKER_TEMPLATE (web/sw.js) with the version and the list of files put in. Both are written
through a temporary file linked into place, never over a file of that name.
"""
import hashlib
import json
import os
import sys
import tempfile

LOADED = ['trazo.wasm', 'ONLY.ONE', 'DATA.ONE', 'AUDIO.ONE', 'VIDEO.ONE']


def sha256(path):
    digest = hashlib.sha256()
    with open(path, 'rb') as file:
        for block in iter(lambda: file.read(1 << 20), b''):
            digest.update(block)
    return digest


def write_new(path, text):
    descriptor, temporary = tempfile.mkstemp(prefix='.' + os.path.basename(path),
                                             dir=os.path.dirname(path))
    try:
        with os.fdopen(descriptor, 'w', encoding='utf-8') as file:
            file.write(text)
        os.chmod(temporary, 0o644)
        os.link(temporary, path)
    finally:
        os.unlink(temporary)


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: site-list.py SITE WORKER_TEMPLATE')
    site, template = sys.argv[1:]
    names = sorted(os.path.relpath(os.path.join(folder, name), site)
                   for folder, _, files in os.walk(site) for name in files)
    if 'site.json' in names or 'sw.js' in names:
        sys.exit(f'site-list.py: {site} has its site.json or sw.js already')
    hashes = {name: sha256(os.path.join(site, name)).hexdigest() for name in names}
    digest = hashlib.sha256()
    for name in names:
        with open(os.path.join(site, name), 'rb') as file:
            digest.update(name.encode() + b'\0' + file.read())
    version = digest.hexdigest()[:16]
    write_new(os.path.join(site, 'site.json'), json.dumps({
        'version': version,
        'files': {name: os.path.getsize(os.path.join(site, name)) for name in LOADED},
        'sha256': hashes}, indent=1))
    with open(template, encoding='utf-8') as file:
        worker = file.read()
    worker = worker.replace("'@VERSION@'", json.dumps(version)).replace(
        '@FILES@', json.dumps(names + ['site.json']))
    write_new(os.path.join(site, 'sw.js'), worker)


if __name__ == '__main__':
    main()
