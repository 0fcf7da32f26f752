#!/usr/bin/env python3
"""Link updates per second: the exported page in headless Chromium against the native runner on
one thread, the same design and ticks in one run. Not a test: it prints the figures and their
ratio.

    page_speed.py BRUSVIT-SIM [TICKS [PLAYER.html]]

Without a player page, the runner's --html page is measured; with one, the design is loaded
into that page (to compare builds of the player).
"""

import base64
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from webdriver import Browser  # noqa: E402

runner = sys.argv[1]
ticks = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
sub_steps = 11  # the default speed setting 10 runs 11 sub-steps a tick


def grid_design(path, columns=24, rows=14, spacing=3.0):
    """A grid of points without links as a .sv2 file image: 8-byte slots, singles and 16-bit
    integers little-endian at the start of each."""
    points = [(10 + spacing * i, 40 + spacing * j) for i in range(columns) for j in range(rows)]
    slot = lambda fmt, value: struct.pack("<" + fmt, value).ljust(8, b"\0")
    data = slot("f", len(points) - 1) + slot("f", -1) + slot("f", 0)
    for x, y in points:
        data += slot("f", x) + slot("f", y)
    with open(path, "wb") as out:
        out.write(data)


def main():
    folder = tempfile.mkdtemp(prefix="brusvit-speed-")
    grid, design, page = (os.path.join(folder, name) for name in ("grid.sv2", "big.sv2", "big.html"))
    grid_design(grid)
    subprocess.run([runner, grid, "--connect", "7", "--save", design, "--design", "--quiet"],
                   check=True)
    listing = subprocess.run([runner, design, "--design"], capture_output=True, text=True,
                             check=True).stdout
    links = sum(1 for line in listing.splitlines() if line.startswith("link,"))
    subprocess.run([runner, design, "--html", page, "--design", "--quiet"], check=True)
    updates = links * sub_steps * ticks

    start = time.perf_counter()
    subprocess.run([runner, design, "--ticks", str(ticks), "--threads", "1", "--quiet"], check=True)
    native = updates / (time.perf_counter() - start)

    browser = Browser()
    try:
        player = sys.argv[3] if len(sys.argv) > 3 else None
        browser.go("file://" + os.path.abspath(player or page))
        browser.wait_for("return document.body.dataset.ready === '1';")
        if player:
            encoded = base64.b64encode(open(design, "rb").read()).decode()
            browser.run("brusvitPlayer.load(Uint8Array.from(atob(arguments[0]), c => "
                        "c.charCodeAt(0)), 'big.sv2');", encoded)
        # The simulation alone (one frame drawn at the end), then as the page plays: a frame a tick.
        seconds = browser.run("""
            const m = brusvitPlayer.module;
            brusvitPlayer.play(); brusvitPlayer.togglePause();
            let t0 = performance.now();
            m._bv_tick(arguments[0], 0);
            const alone = (performance.now() - t0) / 1000;
            t0 = performance.now();
            for (let i = 0; i < arguments[0]; ++i) m._bv_tick(1, 0);
            return [alone, (performance.now() - t0) / 1000];""", ticks)
    finally:
        browser.close()
    page_alone, page_drawn = updates / seconds[0], updates / seconds[1]
    print(f"design: {links} links, {sub_steps} sub-steps a tick, {ticks} ticks")
    print(f"native runner, one thread:   {native / 1e6:8.2f} M link updates/s")
    print(f"page, simulation alone:      {page_alone / 1e6:8.2f} M link updates/s"
          f"  ratio {page_alone / native:.2f}")
    print(f"page, a frame every tick:    {page_drawn / 1e6:8.2f} M link updates/s"
          f"  ratio {page_drawn / native:.2f}")


main()
