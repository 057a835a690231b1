#!/usr/bin/env python3
"""Completes a linked web build's page folder for installing and offline play.

    finish_page.py PAGE_DIR --icons ICON_DIR [--copy FILE]...

Copies the page's style, script and manifest, the generated icons and every --copy file into
PAGE_DIR, then writes the service worker with the list of every file in the folder and a build
version hashed from all of them, so any change to any file makes a new worker that replaces the
old cache.
"""

import hashlib
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE_FILES = ["page.css", "page.js", "manifest.webmanifest"]
WORKER = "sw.js"


def copy_if_changed(source, target):
    """Copies unless the target already holds the same bytes (keeps its time for the server)."""
    with open(source, "rb") as f:
        data = f.read()
    if os.path.isfile(target):
        with open(target, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(target), exist_ok=True)
    tmp = target + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, target)


def page_files(page_dir):
    """Every file of the page, as paths relative to it with "/", sorted; the worker excluded."""
    found = []
    for folder, dirs, files in os.walk(page_dir):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in files:
            if name.startswith(".") or name.endswith(".tmp"):
                continue
            rel = os.path.relpath(os.path.join(folder, name), page_dir).replace(os.sep, "/")
            if rel != WORKER:
                found.append(rel)
    return sorted(found)


def build_version(page_dir, files):
    digest = hashlib.sha256()
    for rel in files:
        digest.update(rel.encode() + b"\0")
        with open(os.path.join(page_dir, rel), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    return digest.hexdigest()[:16]


def main(argv):
    page_dir, icon_dir, extra = None, None, []
    i = 0
    while i < len(argv):
        if argv[i] in ("--icons", "--copy") and i + 1 < len(argv):
            if argv[i] == "--icons":
                icon_dir = argv[i + 1]
            else:
                extra.append(argv[i + 1])
            i += 2
        elif argv[i].startswith("-") or page_dir:
            sys.exit(__doc__.strip())
        else:
            page_dir = argv[i]
            i += 1
    if not page_dir or not icon_dir:
        sys.exit(__doc__.strip())
    if not os.path.isfile(os.path.join(page_dir, "index.html")):
        sys.exit("finish_page: %s has no index.html: link the program first" % page_dir)

    for name in PAGE_FILES:
        copy_if_changed(os.path.join(HERE, name), os.path.join(page_dir, name))
    for source in extra:
        copy_if_changed(source, os.path.join(page_dir, os.path.basename(source)))

    with open(os.path.join(HERE, "manifest.webmanifest")) as f:
        manifest = json.load(f)
    icons = [entry["src"] for entry in manifest["icons"]]
    icons.append("icons/drumkit-maskable-180.png")  # the home-screen icon of iOS, in shell.html
    for src in icons:
        source = os.path.join(icon_dir, os.path.basename(src))
        if not os.path.isfile(source):
            sys.exit("finish_page: the icon %s is missing from %s (run the asset generator)"
                     % (os.path.basename(src), icon_dir))
        copy_if_changed(source, os.path.join(page_dir, src))

    files = page_files(page_dir)
    with open(os.path.join(HERE, WORKER)) as f:
        worker = f.read()
    worker = worker.replace("'@BUILD@'", json.dumps(build_version(page_dir, files)))
    worker = worker.replace("['@FILES@']", json.dumps(files))
    target = os.path.join(page_dir, WORKER)
    with open(target + ".tmp", "w") as f:
        f.write(worker)
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main(sys.argv[1:])
