#!/usr/bin/env python3
"""The exported page in headless Chromium, opened from the disk and from a loopback server: it
plays, pauses, steps and follows a dragged point bit for bit as the runner plays the same run,
shows the runner's frame on its canvas, opens a design from a link and refuses damaged links
with the reader's reason while it goes on with the design it had, and downloads the design as
the runner saves it.

    page_test.py BRUSVIT-SIM EXAMPLES-DIR PLAYER-PAGE.html
"""

import base64
import functools
import http.server
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Browser  # noqa: E402

WIDTH, HEIGHT = 893, 649
PIXELS_PER_UNIT = (6.87, 6.49)
F5 = "\ue035"

runner, examples, player_page = sys.argv[1:4]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def run_runner(*args):
    result = subprocess.run([runner, *args], capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


def runner_state(args, tick):
    code, out, err = run_runner(*args, "--ticks", str(tick), "--every", str(max(tick, 1)))
    assert code == 0, err
    return "".join(line + "\n" for line in out.splitlines()
                   if line.split(",")[0] in ("time", "state") and line.split(",")[1] == str(tick))


def decode_png(path):
    """RGBA bytes of the runner's PNG: 8-bit RGB(A) or a palette, no interlacing."""
    data = open(path, "rb").read()
    offset, idat, palette = 8, b"", None
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        offset += 12 + length
    bits = {2: 24, 3: depth, 6: 32}[colour]
    bpp, stride = max(1, bits // 8), (width * bits + 7) // 8
    raw, rows = zlib.decompress(idat), bytearray(stride * height)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        for x in range(stride):
            a = rows[y * stride + x - bpp] if x >= bpp else 0
            b = rows[(y - 1) * stride + x] if y else 0
            c = rows[(y - 1) * stride + x - bpp] if x >= bpp and y else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = [0, a, b, (a + b) >> 1,
                         a if pa <= pb and pa <= pc else b if pb <= pc else c][kind]
            rows[y * stride + x] = (line[x] + predictor) & 255
    out = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            i, row = 4 * (y * width + x), y * stride
            if colour == 3:
                bit = x * depth
                index = (rows[row + bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                out[i:i + 3] = palette[3 * index:3 * index + 3]
            else:
                channels = 3 if colour == 2 else 4
                out[i:i + 3] = rows[row + channels * x:row + channels * x + 3]
            out[i + 3] = 255
    return bytes(out)


def runner_frame(args, tick, folder):
    code, _, err = run_runner(*args, "--ticks", str(tick), "--every", str(max(tick, 1)),
                              "--frames", folder, "--quiet")
    assert code == 0, err
    return decode_png(os.path.join(folder, f"frame-{tick:06d}.png"))


CANVAS = """
const d = document.getElementById("scene").getContext("2d").getImageData(0, 0, 893, 649).data;
let s = "";
for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
return btoa(s);"""


def canvas(browser):
    return base64.b64decode(browser.run(CANVAS))


def ticks(browser):
    return browser.run("return brusvitPlayer.ticks();")


def text(browser, element):
    return browser.run("return document.getElementById(arguments[0]).textContent;", element)


def open_page(browser, url):
    browser.go(url)
    browser.wait_for("return document.body.dataset.ready === '1';")


def play_pause_step(browser, args, folder, where):
    """F5 plays, Space pauses, a held-still clock, then '.' ticks exactly once: the state and the
    canvas are the runner's at that tick."""
    browser.keys(F5)
    browser.wait_for("return brusvitPlayer.ticks() >= 20;")
    check(text(browser, "mode") == "Режим Анимации", f"{where}: F5 plays")
    browser.keys(" ")
    check(text(browser, "mode") == "Пауза", f"{where}: Space pauses")
    paused_at = ticks(browser)
    time.sleep(0.3)
    check(ticks(browser) == paused_at, f"{where}: no tick while paused")
    browser.keys(".")
    tick = ticks(browser)
    check(tick == paused_at + 1, f"{where}: '.' plays one tick")
    check(browser.run("return brusvitPlayer.state();") == runner_state(args, tick),
          f"{where}: the state after {tick} ticks is the runner's")
    check(canvas(browser) == runner_frame(args, tick, folder),
          f"{where}: the canvas after {tick} ticks is the runner's frame")
    motion = text(browser, "motion")
    check(motion.startswith("Пройдено: ") and motion.endswith(" ед./с"),
          f"{where}: the motion line ({motion})")
    _, metrics, _ = run_runner(*args, "--ticks", str(tick), "--metrics", "--quiet")
    check(browser.run("return brusvitPlayer.metrics();") == metrics,
          f"{where}: the metrics are the runner's")


def most_isolated_point(design_file):
    _, listing, _ = run_runner(design_file, "--design")
    points = [tuple(map(float, line.split(",")[2:4])) for line in listing.splitlines()
              if line.startswith("point,")]
    def nearest(i):
        return min((points[i][0] - p[0]) ** 2 + (points[i][1] - p[1]) ** 2
                   for j, p in enumerate(points) if j != i)
    best = max(range(len(points)), key=nearest)
    return best, points[best]


def drag(browser, url, design_file):
    """A point grabbed at the page's first Play (the runner's random numbers) and dragged, then
    single ticks: the runner's --grab run."""
    open_page(browser, url)
    browser.run("brusvitPlayer.play(); brusvitPlayer.togglePause();")
    point, (x, y) = most_isolated_point(design_file)
    left, top = browser.run("const r = document.getElementById('scene').getBoundingClientRect();"
                            "return [r.left, r.top];")
    px, py = round(x * PIXELS_PER_UNIT[0]), round(y * PIXELS_PER_UNIT[1])
    tx, ty = min(px + 150, WIDTH - 20), max(py - 200, 20)
    browser.pointer([
        {"type": "pointerMove", "x": int(left + px), "y": int(top + py), "origin": "viewport"},
        {"type": "pointerDown", "button": 0},
        {"type": "pointerMove", "x": int(left + tx), "y": int(top + ty), "origin": "viewport"}])
    browser.keys(*["."] * 40)
    target_x = single(single(tx / PIXELS_PER_UNIT[0]) + 0.5)
    target_y = single(single(ty / PIXELS_PER_UNIT[1]) + 0.5)
    grab = f"{point},{target_x:.9g},{target_y:.9g}"
    expected = runner_state([design_file, "--grab", grab], 40)
    check(ticks(browser) == 40 and browser.run("return brusvitPlayer.state();") == expected,
          f"file: 40 ticks dragging point {point} are the runner's --grab {grab}")
    browser.pointer([{"type": "pointerUp", "button": 0}])


def links(browser, folder):
    """A link made by the page opens its design in another page; damaged and hostile links are
    refused with the core reader's reason, and the page plays on with the design it had."""
    link = browser.run("return brusvitPlayer.copyLink();")
    check("#d=" in link, "the page makes a link")
    fragment = link.split("#", 1)[1]
    page_url = "file://" + os.path.abspath(player_page)
    open_page(browser, page_url + "#" + fragment)
    check(text(browser, "caption") == "ссылка" and text(browser, "message") == "",
          "the link opens in the plain player")
    # The link form is the compact JSON form in base64url: the runner plays it as a file.
    linked = base64.urlsafe_b64decode(fragment[2:] + "=" * (-len(fragment[2:]) % 4))
    linked_file = os.path.join(folder, "linked.json")
    with open(linked_file, "wb") as out:
        out.write(linked)
    design = browser.run("return brusvitPlayer.design();")
    browser.run("brusvitPlayer.play(); brusvitPlayer.togglePause();")
    browser.keys(*["."] * 5)
    check(browser.run("return brusvitPlayer.state();") == runner_state([linked_file], 5),
          "the linked design plays as the runner plays its JSON")
    browser.keys(F5)  # back to the editor

    def link_of(data):
        return "#d=" + base64.urlsafe_b64encode(data).decode().rstrip("=")
    hostile = ["#d=%3Cscript%3Ealert(1)%3C/script%3E", "#d=A",
               link_of(b'{"version": 1, "points": [], "links": [{"from": 0, "to": 9}]}'),
               link_of(b'{"version": 1, "points": [' + b'[' * 100000 + b']}'),
               link_of(bytes(range(256)))]
    for fragment in hostile:
        browser.go(page_url + fragment)  # the same document: only the fragment changes
        message = browser.wait_for("return document.getElementById('message').textContent;")
        check(message.startswith("Не удалось открыть ссылку на проект: "),
              f"a hostile link {fragment[:28]}… is refused: {message[:120]}")
        check(browser.run("return brusvitPlayer.design();") == design, "  and the design stays")
        browser.run("document.getElementById('message').textContent = '';")
    browser.keys(F5)
    browser.wait_for("return brusvitPlayer.ticks() >= 5;")
    check(True, "the page plays on after the refused links")


def file_picker(browser, url):
    """A file chosen in the picker opens; a damaged one is refused and the design stays."""
    open_page(browser, url)
    picker = browser.command("POST", "/element", {"using": "css selector", "value": "#file"})
    element = next(iter(picker.values()))
    design = browser.run("return brusvitPlayer.design();")
    damaged = os.path.join(os.path.dirname(url[len("file://"):]), "short.sv2")
    with open(damaged, "wb") as out:
        out.write(b"\1\2\3")
    browser.command("POST", f"/element/{element}/value", {"text": damaged})
    message = browser.wait_for("return document.getElementById('message').textContent;")
    _, _, err = run_runner(damaged)
    check(message == err.strip().removeprefix("brusvit-sim: ").replace(damaged, "short.sv2"),
          f"a damaged file from the picker is refused: {message}")
    check(browser.run("return brusvitPlayer.design();") == design, "  and the design stays")
    jumper = os.path.abspath(os.path.join(examples, "jumper.sv2"))
    browser.command("POST", f"/element/{element}/value", {"text": jumper})
    browser.wait_for("return document.getElementById('caption').textContent === 'jumper.sv2';")
    browser.run("brusvitPlayer.play(); brusvitPlayer.togglePause();")
    browser.keys(*["."] * 3)
    check(browser.run("return brusvitPlayer.state();") == runner_state([jumper], 3),
          "a file from the picker opens and plays as the runner plays it")
    # A JSON design with settings of its own plays at them, as the runner plays it (in a fresh
    # page: Play draws the next random numbers of the page's sequence).
    crawler = os.path.join(os.path.dirname(damaged), "crawler.json")
    run_runner(os.path.join(examples, "crawler.sv2"), "--friction", "3", "--gravity", "0.001",
               "--speed", "4", "--save", crawler, "--design", "--quiet")
    open_page(browser, url)
    picker = browser.command("POST", "/element", {"using": "css selector", "value": "#file"})
    element = next(iter(picker.values()))
    browser.command("POST", f"/element/{element}/value", {"text": crawler})
    browser.wait_for("return document.getElementById('caption').textContent === 'crawler.json';")
    check(text(browser, "text4") == "4", "the JSON design's speed shows in its box")
    browser.run("brusvitPlayer.play(); brusvitPlayer.togglePause();")
    browser.keys(*["."] * 3)
    check(browser.run("return brusvitPlayer.state();") == runner_state([crawler], 3),
          "a JSON file plays at its settings as the runner plays it")
    # A file dropped on the page opens as one chosen in the picker.
    roller = open(os.path.join(examples, "roller.sv2"), "rb").read()
    browser.run("""
        const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
        const data = new DataTransfer();
        data.items.add(new File([bytes], "roller.sv2"));
        document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: data, bubbles: true}));""",
                base64.b64encode(roller).decode())
    browser.wait_for("return document.getElementById('caption').textContent === 'roller.sv2';")
    check(browser.run("return brusvitPlayer.design();") ==
          base64.urlsafe_b64encode(roller).decode().rstrip("="), "a dropped file opens")


def downloads(browser, url, folder):
    """«Скачать .sv2» saves the design's bytes as the runner's --save writes them, under the
    design's name, or design.sv2 for a design that is not a .sv2 file."""
    saved = os.path.join(folder, "downloads")
    os.makedirs(saved)
    browser.allow_downloads(saved)
    crawler = os.path.join(folder, "crawler.json")  # written by file_picker
    for design, name in [(os.path.join(examples, "walker.sv2"), "walker.sv2"),
                         (crawler, "design.sv2")]:
        open_page(browser, url)
        if design == crawler:
            picker = browser.command("POST", "/element",
                                     {"using": "css selector", "value": "#file"})
            browser.command("POST", f"/element/{next(iter(picker.values()))}/value",
                            {"text": crawler})
            browser.wait_for("return document.getElementById('caption').textContent === "
                             "'crawler.json';")
        browser.click("#download")
        path = os.path.join(saved, name)
        deadline = time.time() + 20
        while not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.05)
        expected = os.path.join(folder, "expected-" + name)
        run_runner(design, "--save", expected, "--design", "--quiet")
        check(os.path.exists(path) and open(path, "rb").read() == open(expected, "rb").read(),
              f"«Скачать .sv2» of {os.path.basename(design)} saves the runner's bytes as {name}")
        if os.path.exists(path):
            os.remove(path)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    folder = tempfile.mkdtemp(prefix="brusvit-page-")
    walker = os.path.join(examples, "walker.sv2")
    page = os.path.join(folder, "walker.html")
    code, _, err = run_runner(walker, "--html", page, "--design", "--quiet")
    check(code == 0 and os.path.getsize(page) > 0, "brusvit-sim --html writes the page " + err)
    check(b"http://" not in open(page, "rb").read().replace(b"http://www.w3.org", b""),
          "the page names no address to load from")
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = Browser()
    try:
        open_page(browser, "file://" + page)
        check(text(browser, "caption") == "walker.sv2", "file: the page opens its design")
        play_pause_step(browser, [walker], os.path.join(folder, "file"), "file")
        drag(browser, "file://" + page, walker)
        links(browser, folder)
        file_picker(browser, "file://" + page)
        downloads(browser, "file://" + page, folder)
        open_page(browser, f"http://127.0.0.1:{server.server_address[1]}/walker.html")
        play_pause_step(browser, [walker], os.path.join(folder, "served"), "loopback")
    finally:
        browser.close()
        server.shutdown()
    if failures:
        print(f"{len(failures)} failure(s)")
        sys.exit(1)
    print("the page plays as the runner does, from the disk and from a server")


main()
