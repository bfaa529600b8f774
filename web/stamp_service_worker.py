#!/usr/bin/python3
"""Writes the site's service worker: the template with the build id, a hash of every file it
caches, and the list of those files, so that any change to the site is a new build.

    stamp_service_worker.py TEMPLATE SITE_FOLDER FILE...    (FILEs relative to SITE_FOLDER)
"""
import hashlib
import json
import os
import sys


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    template, site, files = argv[1], argv[2], sorted(argv[3:])
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        digest.update(name.encode() + b"\0" + len(data).to_bytes(8, "little") + data)
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@BUILD@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    target = os.path.join(site, "service-worker.js")
    with open(target + ".part", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main(sys.argv)
