#!/bin/sh
# The planner page's tests in headless Chromium against the native programs.
# Usage: web/page/test.sh PAGEDIR   (TRELOX_BIN_DIR: the native trelox-sky
# and trelox-aim, default build/; CHROMIUM: the browser, default
# /usr/bin/chromium; TRELOX_SCREENSHOT_DIR: where screenshots go).
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 PAGEDIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund >&2)
fi
PAGE_DIR=$(cd "$1" && pwd) exec node --test --test-concurrency=1 "$here/test/page.test.js"
