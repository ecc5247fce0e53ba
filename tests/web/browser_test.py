#!/usr/bin/python3
"""The browser build played in headless Chromium, as a phone or a desktop browser would play it.

  tests/web/browser_test.py build-web/site [--screens DIR] [--skip CHECK,...] [--desktop PROGRAM]
                            [--gl system|swiftshader] [--fps-runs N] [--fps-every-backend]

Serves the built site on 127.0.0.1, then, in one browser profile (so that saved progress is kept
between pages as it is for a player):
  1. career level 1 with the autopilot: "Level Complete" in the console within the level's time;
  2. the page reloaded on the level selection: level 2 is open (the progress survived the reload);
  3. pipeline level 1 with the autopilot: "Level Complete";
  4. the front end clicked through from the consent screen to the game scene, a screenshot of
     each screen at 1280x720 and at 640x360 (into --screens), each size on a fresh profile of
     its own, side by side with each other and with 5.;
  5. the level-1 tutorial played with touch events sent through the browser to its last hint;
  6. figures: download size, time to the first frame, frames a second of the heaviest level
     (with --desktop PROGRAM, the desktop build's beside it on the same machine, in turn).
WebGL is drawn by the system's OpenGL driver (--gl system, the default) or by Chromium's own
SwiftShader (--gl swiftshader); the test fails when the page gets another renderer than the one
asked for.
Exits non-zero on the first check that fails, with what the console said.
"""
import argparse
import base64
import concurrent.futures
import functools
import gzip
import http.server
import json
import os
import shutil
import socket
import socketserver
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    httpd.daemon_threads = True
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, httpd.server_address[1]


# Chromium's WebGL back ends this machine has, each ANGLE over another driver:
# - "system": the system's OpenGL (Mesa's llvmpipe here, the driver the desktop build draws with)
#   through EGL, headless with no display; Chromium keeps a software GL driver on its block list,
#   hence --ignore-gpu-blocklist. A phone's browser, too, draws on its system's driver.
# - "swiftshader": Chromium's own software renderer, what it falls back to without a usable GPU.
GL_BACKENDS = {
    "system": ["--use-angle=gl-egl", "--ignore-gpu-blocklist"],
    "swiftshader": ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
}
# Frames not held to the 60 Hz clock headless Chromium makes up for a display it has not got, as
# the desktop build's are not on Xvfb: the frame rate then says how fast the frames are made.
UNPACED = ["--disable-gpu-vsync", "--disable-frame-rate-limit"]


def browser(profile, width, height, gl="system", unpaced=False):
    chromium = shutil.which("chromium") or os.environ.get("GW_CHROMIUM", "/usr/bin/chromium")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ["--headless=new", *GL_BACKENDS[gl], *(UNPACED if unpaced else []),
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-quic", "--no-first-run", "--autoplay-policy=no-user-gesture-required",
                 f"--window-size={width},{height}", f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root without it
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver_path), options=options)


def webgl_renderer(driver):
    """The renderer a WebGL2 page gets in this browser (None without WebGL2)."""
    return driver.execute_script("""
        const gl = document.createElement('canvas').getContext('webgl2');
        if (!gl) return null;
        const info = gl.getExtension('WEBGL_debug_renderer_info');
        return gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);""")


def check_renderer(driver, gl):
    """The back end asked for is the one that draws: Chromium falls back without a word (to
    SwiftShader, or to no WebGL2 at all, where the game runs without a picture)."""
    name = webgl_renderer(driver)
    if name is None or ("SwiftShader" in name) != (gl == "swiftshader"):
        print(f"browser test: FAILED: WebGL2 on the {gl} back end was asked for, the page got "
              f"{name or 'no WebGL2'}", file=sys.stderr)
        sys.exit(1)
    return name


class Console:
    """The page's console, read as it comes: every line once, kept for the report."""

    def __init__(self, driver):
        self.driver = driver
        self.lines = []

    def read(self):
        for entry in self.driver.get_log("browser"):
            text = entry.get("message", "")
            # "http://.../groundworks.js 1:234 \"line\"" -> line
            if '"' in text:
                text = text[text.index('"') + 1:text.rindex('"')] if text.count('"') >= 2 else text
                text = text.encode().decode("unicode_escape", errors="replace")
            self.lines.append(text)
        return self.lines

    def wait_for(self, needle, seconds):
        start = time.monotonic()
        seen = 0
        while time.monotonic() - start < seconds:
            lines = self.read()
            for line in lines[seen:]:
                if needle in line:
                    return time.monotonic() - start
            seen = len(lines)
            time.sleep(0.25)
        return None

    def tail(self, n=30):
        return "\n".join(self.read()[-n:])


def fail(what, console):
    print(f"browser test: FAILED: {what}\n--- the console's last lines ---\n{console.tail()}", file=sys.stderr)
    sys.exit(1)


def wait_js(driver, script, seconds):
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        try:
            if driver.execute_script(script):
                return True
        except Exception:
            pass
        time.sleep(0.25)
    return False


CAREER_APP_ID = "com.groundworks.excavator"  # assets/titles/career.json


def saved_value(driver, key, app_id=CAREER_APP_ID):
    """A progress key as the browser keeps it: the store's files read back from the page's save
    folder (filled from IndexedDB when the page started) and opened with SQLite here."""
    files = driver.execute_script("""
        const out = {};
        const walk = (dir) => {
          for (const name of FS.readdir(dir)) {
            if (name === '.' || name === '..') continue;
            const path = dir + '/' + name;
            const st = FS.stat(path);
            if (FS.isDir(st.mode)) walk(path);
            else if (/progress\\.sqlite3(-wal)?$/.test(name) && path.indexOf(arguments[0]) >= 0) {
              const bytes = FS.readFile(path);
              let text = '';
              for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
              out[name] = btoa(text);
            }
          }
        };
        walk('/save');
        return out;""", "/" + app_id + "/")
    if not files or "progress.sqlite3" not in files:
        return None
    folder = tempfile.mkdtemp(prefix="gw-saved-")
    try:
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(base64.b64decode(data))
        db = sqlite3.connect(os.path.join(folder, "progress.sqlite3"))
        row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
        db.close()
        return row[0] if row else None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def viewport(driver, width, height, phone=False):
    """The page's size as a desktop window or a phone in landscape (touch, no mouse)."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": phone})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": phone, "maxTouchPoints": 5})


class DevTools:
    """A DevTools connection of our own to the page, beside the driver's: commands can be sent
    without waiting for their answers (the driver waits for each, and for the page to be between
    frames before it, which at a software renderer's frame rate leaves the touches far behind the
    game), and the console's lines arrive as events on it."""

    def __init__(self, driver):
        address = driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
        host, port = address.rsplit(":", 1)
        with urllib.request.urlopen(f"http://{address}/json/list", timeout=10) as r:
            pages = [t for t in json.load(r) if t.get("type") == "page"]
        path = "/" + pages[0]["webSocketDebuggerUrl"].split("/", 3)[3]
        self.sock = socket.create_connection((host, int(port)), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {address}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buf = b""
        while b"\r\n\r\n" not in self.buf:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("DevTools closed the connection during the handshake")
            self.buf += chunk
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ConnectionError("DevTools refused the connection: " + head.decode(errors="replace"))
        self.next_id = 0
        self.answers = {}
        self.console = []

    def _read_exact(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("DevTools closed the connection (did the page's renderer die?)")
            self.buf += chunk
        out, self.buf = self.buf[:n], self.buf[n:]
        return out

    def _receive(self):
        message = b""
        while True:
            b0, b1 = self._read_exact(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read_exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read_exact(8))[0]
            payload = self._read_exact(n)
            if b0 & 0x0F == 0x8:
                raise ConnectionError("DevTools closed the connection")
            if b0 & 0x0F in (0x0, 0x1, 0x2):
                message += payload
                if b0 & 0x80:
                    break
        m = json.loads(message)
        if "id" in m:
            self.answers[m["id"]] = m
        elif m.get("method") == "Runtime.consoleAPICalled":
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in m["params"]["args"]))

    def send(self, method, params=None):
        self.next_id += 1
        data = json.dumps({"id": self.next_id, "method": method, "params": params or {}}).encode()
        mask = os.urandom(4)
        n = len(data)
        head = bytes([0x81]) + (bytes([0x80 | n]) if n < 126 else
                                bytes([0x80 | 126]) + struct.pack(">H", n) if n < 65536 else
                                bytes([0x80 | 127]) + struct.pack(">Q", n))
        self.sock.sendall(head + mask + bytes(c ^ mask[i % 4] for i, c in enumerate(data)))
        return self.next_id

    def call(self, method, params=None):
        """Sends a command and waits for its answer (answers to earlier commands are kept)."""
        wanted = self.send(method, params)
        while wanted not in self.answers:
            self._receive()
        answer = self.answers.pop(wanted)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def wait_for_answers(self, ids, wait=True):
        """Takes the answers to the commands `ids` that have come (with wait, until all have),
        removing them from `ids`; a command the browser refused raises."""
        while ids:
            for i in [i for i in ids if i in self.answers]:
                ids.discard(i)
                answer = self.answers.pop(i)
                if "error" in answer:
                    raise RuntimeError(f"DevTools refused a command: {answer['error']}")
            if not ids or not wait:
                return
            self._receive()

    def close(self):
        self.sock.close()


def play_touches_until(driver, done, seconds):
    """Plays the touches the page has queued (Module.gwTouchQueue) through the browser's touch
    input (DevTools' Input.dispatchTouchEvent, on a page with touch emulation) until the page's
    JavaScript expression `done` is true. Returns the touch events sent, by kind (None when
    `done` never came), and the console's lines."""
    tools = DevTools(driver)
    tools.call("Runtime.enable")
    active = {}  # the game's finger id -> (the finger's slot on the screen, x, y)
    sent = {"touchStart": 0, "touchMove": 0, "touchEnd": 0}
    unanswered = set()  # the touch events sent whose answers have not come yet
    start = time.monotonic()
    pending = []  # touches taken from the page, not yet played
    played_at = None  # the page's frame when touches were last played
    checked = 0.0
    try:
        while time.monotonic() - start < seconds:
            check = time.monotonic() - checked > 1.0  # `done` may cost more than a frame
            state = tools.call("Runtime.evaluate", {
                "expression": "(() => { const q = (window.Module && Module.gwTouchQueue) || [];"
                              " if (window.Module) Module.gwTouchQueue = []; let done = false;"
                              + (f" try {{ done = !!({done}); }} catch (e) {{}}" if check else "") +
                              " return {queue: q, done: done, frame: (window.Module && Module.gwFrames) | 0}; })()",
                "returnByValue": True})["result"].get("value") or {}
            if check:
                checked = time.monotonic()
            if state.get("done"):
                # The touches still on their way are handed to the page before the connection
                # closes: Chromium drops the input of a DevTools session that goes.
                tools.wait_for_answers(unanswered)
                return sent, tools.console
            pending.extend(state.get("queue") or [])
            # As many frames' touches as the page has drawn frames since the last ones, in order,
            # as a touch screen hands them in: a drag that reached the page as a whole in one
            # frame would be no drag at all.
            frame_now = state.get("frame", 0)
            frames = 1 if played_at is None else frame_now - played_at
            batch = []
            while pending and frames > 0:
                group = pending[0].get("frame")
                while pending and pending[0].get("frame") == group:
                    batch.append(pending.pop(0))
                frames -= 1
            if batch or not pending:
                played_at = frame_now
            for t in batch:
                fid = int(t["id"])
                if t["phase"] == "down":
                    # A touch screen numbers the fingers down by slot, the lowest free one first;
                    # Chromium's touch emulation keeps them in a table of 16 and its renderer dies
                    # on a larger number, so the game's ever-growing finger ids are not sent as such.
                    used = {slot for slot, _, _ in active.values()}
                    slot = next(i for i in range(16) if i not in used)
                    active[fid] = (slot, t["x"], t["y"])
                    kind = "touchStart"
                elif t["phase"] == "move":
                    if fid not in active:
                        continue
                    active[fid] = (active[fid][0], t["x"], t["y"])
                    kind = "touchMove"
                else:
                    if fid not in active:
                        continue
                    kind = "touchEnd"
                # Each event names the one finger it presses, moves or lifts: Chromium applies the
                # event to the points listed and leaves the others where they are. (A lift that
                # listed the fingers staying down would lift those and leave the lifted one down:
                # a tap made while another finger holds a pedal would never end.)
                slot, x, y = active[fid]
                if kind == "touchEnd":
                    del active[fid]
                # Without waiting for the answers: the browser queues them for the page in order.
                unanswered.add(tools.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
                    {"x": x, "y": y, "id": slot, "radiusX": 4, "radiusY": 4, "force": 1}]}))
                sent[kind] += 1
            tools.wait_for_answers(unanswered, wait=False)
            if not batch:
                time.sleep(0.01)
        return None, tools.console
    finally:
        tools.close()


def page_scenes(driver, trace):
    """The scenes loaded so far, in order, from the game's trace in the page's file system."""
    try:
        text = driver.execute_script("return FS.readFile(arguments[0], {encoding: 'utf8'});", trace)
    except Exception:
        return []
    return [e.get("scene") for e in map(json.loads, filter(None, text.splitlines())) if e.get("event") == "scene_loaded"]


def click(driver, x, y):
    """A mouse click as a player's: the pointer moved there first (the game reads a button's
    position from the pointer's last move, as SDL does), then pressed and let go."""
    driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
    for kind in ("mousePressed", "mouseReleased"):
        driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                               {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})


# The front end from the consent screen to the game scene: (the screen's name, where to click on
# it in the 1280x720 layout, which the game scales to any landscape size, the scene that click
# leads to, or None where it opens a panel of the same scene).
FRONT_END = [
    ("consent", (640, 478), "Splash"),   # ACCEPT AND CONTINUE
    ("splash", None, "MainMenu"),        # goes on by itself
    ("menu", (640, 420), "LevelSelection"),  # PLAY
    ("mode", (235, 420), None),          # the excavator's card
    ("level", (220, 412), "LoadingScene"),  # level 1
    ("loading", None, "Game"),
    ("game", None, None),
]


def click_through_front_end(base, width, height, screens, gl):
    """Plays the front end on a fresh profile at this size, a screenshot of each screen into
    `screens`; fails when a click does not lead where it should."""
    profile = tempfile.mkdtemp(prefix="gw-front-")
    driver = browser(profile, width, height, gl)
    trace = "/tmp/front-trace.jsonl"
    try:
        viewport(driver, width, height)
        console = open_page(driver, base, f"trace={trace}")
        if not wait_js(driver, "return !!(window.Module && Module.gwFrames > 5)", 60):
            fail(f"the front end at {width}x{height}: no frames", console)
        scale = width / 1280.0
        for n, (name, at, leads_to) in enumerate(FRONT_END):
            if name == "menu":
                # The splash ad over the menu closes by itself; a click would land on it.
                if console.wait_for("test ad shown: StartApp splash", 3) is not None:
                    console.wait_for("test ad closed: StartApp splash", 30)
            time.sleep(1.0)  # the screen drawn, its buttons listening
            driver.save_screenshot(os.path.join(screens, f"{width}x{height}-{n + 1}-{name}.png"))
            before = page_scenes(driver, trace)
            if at:
                click(driver, at[0] * scale, at[1] * scale)
            start = time.monotonic()
            while leads_to:
                scenes = page_scenes(driver, trace)
                if len(scenes) > len(before) and scenes[-1] == leads_to:
                    break
                if time.monotonic() - start > 60:
                    fail(f"the front end at {width}x{height}: the {name} screen did not lead to {leads_to} "
                         f"(scenes so far: {scenes})", console)
                time.sleep(0.25)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def portrait_card(base, screens, gl):
    """A phone held upright gets the card that asks to turn it, over the game."""
    profile = tempfile.mkdtemp(prefix="gw-portrait-")
    driver = browser(profile, 360, 640, gl)
    try:
        viewport(driver, 360, 640, phone=True)
        console = open_page(driver, base, "")
        wait_js(driver, "return !!(window.Module && Module.gwFrames > 5)", 60)
        driver.save_screenshot(os.path.join(screens, "360x640-portrait.png"))
        shown = driver.execute_script("return getComputedStyle(document.getElementById('turn')).display;")
        if shown == "none":
            fail("in portrait the \"turn your device\" card is not shown", console)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


# The heaviest level, measured on both sides at the same size and the same 3D quality.
FPS_TITLE, FPS_LEVEL, FPS_WIDTH, FPS_HEIGHT, FPS_QUALITY = "pipeline", 3, 1280, 720, "medium"


def page_fps(base, gl, unpaced):
    """The page's frames a second on the heaviest level, in a browser of its own on the back end
    `gl`: from 3 s after its 30th frame, over ten seconds; and the milliseconds of a frame the
    game spent making it (on average, over the same frames). None when it drew no frames."""
    profile = tempfile.mkdtemp(prefix="gw-fps-")
    driver = browser(profile, FPS_WIDTH, FPS_HEIGHT, gl, unpaced)
    try:
        viewport(driver, FPS_WIDTH, FPS_HEIGHT)
        check_renderer(driver, gl)
        open_page(driver, base, f"title={FPS_TITLE}&level={FPS_LEVEL}&autoplay&quality={FPS_QUALITY}")
        if not wait_js(driver, "return !!(window.Module && Module.gwFrames > 30)", 90):
            return None
        time.sleep(3)
        counts = "return [Module.gwFrames, Module.gwFrameWorkMs || 0]"
        (f0, w0), t0 = driver.execute_script(counts), time.monotonic()
        time.sleep(10)
        (f1, w1), t1 = driver.execute_script(counts), time.monotonic()
        return round((f1 - f0) / (t1 - t0), 1), round((w1 - w0) / max(1, f1 - f0), 1)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def desktop_fps(game, title=FPS_TITLE, level=FPS_LEVEL, width=FPS_WIDTH, height=FPS_HEIGHT):
    """The desktop build's frames a second on the same level at the same size and quality, in a
    window on Xvfb (Mesa's software renderer), measured as the page is: from 3 s after its 30th
    frame, over ten seconds, the frames' lengths read from the run's recording."""
    folder = tempfile.mkdtemp(prefix="gw-desktop-")
    try:
        record = os.path.join(folder, "run.jsonl")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        subprocess.run(["xvfb-run", "-a", "-s", f"-screen 0 {width}x{height}x24", game, "--title", title,
                        "--level", str(level), "--autoplay", "--size", f"{width}x{height}", "--seconds", "40",
                        "--quality", FPS_QUALITY,
                        "--store", os.path.join(folder, "progress.sqlite3"), "--record", record],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=False)
        with open(record) as f:
            lengths = [json.loads(line).get("dt", 0.0) for line in f.readlines()[1:]]
        clock, frames, start = 0.0, 0, None
        for n, dt in enumerate(lengths):
            clock += dt
            if start is None and n >= 30:
                start = clock + 3.0
            elif start is not None and start <= clock < start + 10.0:
                frames += 1
        return round(frames / 10.0, 1) if start is not None and clock >= start + 10.0 else None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def open_page(driver, base, query):
    driver.get(f"{base}/index.html?{query}")
    console = Console(driver)
    return console


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--screens", default=None)
    parser.add_argument("--skip", default="", help="comma-separated checks to leave out")
    parser.add_argument("--desktop", default=None, help="the desktop build's program, to measure its frame rate beside")
    parser.add_argument("--gl", default="system", choices=sorted(GL_BACKENDS), help="Chromium's WebGL back end")
    parser.add_argument("--fps-runs", type=int, default=1, help="frame rate runs (the figure is their median)")
    parser.add_argument("--fps-every-backend", action="store_true",
                        help="the frame rate on each back end, held to headless Chromium's 60 Hz and not")
    args = parser.parse_args()
    skip = set(filter(None, args.skip.split(",")))
    httpd, port = serve(args.site)
    base = f"http://127.0.0.1:{port}"
    profile = tempfile.mkdtemp(prefix="gw-browser-")
    screens = args.screens or tempfile.mkdtemp(prefix="gw-screens-")
    os.makedirs(screens, exist_ok=True)
    figures = {}
    driver = browser(profile, 1280, 720, args.gl)
    try:
        viewport(driver, 1280, 720)
        figures["renderer"] = check_renderer(driver, args.gl)
        files = ["groundworks.wasm", "groundworks.data", "groundworks.js"]
        raw = b"".join(open(os.path.join(args.site, f), "rb").read() for f in files)
        figures["download_bytes"] = len(raw)
        figures["download_gzip_bytes"] = len(gzip.compress(raw, 9))

        # 1. Career level 1 with the autopilot, on a fresh profile.
        if "career" not in skip:
            started = time.monotonic()
            console = open_page(driver, base, "title=career&level=1&autoplay")
            if not wait_js(driver, "return !!(window.Module && Module.gwFrames > 0)", 60):
                fail("career level 1: no frame was drawn within 60 s", console)
            figures["first_frame_s"] = round(time.monotonic() - started, 2)
            took = console.wait_for("Level Complete", 300 + 60)
            if took is None:
                fail("career level 1: no \"Level Complete\" in the console", console)
            print(f"browser test: career level 1 complete after {took:.1f} s")

            # 2. The browser closed and started again on the same profile: the saved progress
            #    read back from the browser's storage has level 2 open.
            time.sleep(2)
            # Every copy of the progress to the browser's storage went through, the last included.
            storage = [l for l in console.read() if "browser storage" in l]
            if storage:
                fail(f"career level 1: {storage[0]}", console)
            driver.quit()
            driver = browser(profile, 1280, 720, args.gl)
            viewport(driver, 1280, 720)
            console = open_page(driver, base, "title=career&scene=LevelSelection")
            if not wait_js(driver, "return !!(window.Module && Module.gwSaveLoaded)", 60):
                fail("after a restart the page did not read its saved progress", console)
            unlock = saved_value(driver, "levelUnlock")
            if unlock != 2:
                fail(f"after a browser restart levelUnlock is {unlock}, not 2 (the progress was not kept)", console)
            print("browser test: after a browser restart level 2 is open")

            # A run that ends (here a headless one, which closes the store as it goes) has its
            # last write in the browser's storage too, though the store removes files meanwhile.
            console = open_page(driver, base, "title=career&level=3&headless&seconds=2")
            if console.wait_for("run ended", 60) is None:
                fail("a headless run in the page did not end", console)
            time.sleep(2)
            storage = [l for l in console.read() if "browser storage" in l]
            if storage:
                fail(f"at the end of a headless run: {storage[0]}", console)
            console = open_page(driver, base, "title=career&scene=LevelSelection")
            if not wait_js(driver, "return !!(window.Module && Module.gwSaveLoaded)", 60):
                fail("the page did not read its saved progress", console)
            unlock = saved_value(driver, "levelUnlock")
            if unlock != 3:
                fail(f"after a headless run that opened level 3 levelUnlock is {unlock}, not 3", console)
            print("browser test: the end of a headless run is kept in the browser's storage")

        # 3. Pipeline level 1 with the autopilot.
        if "pipeline" not in skip:
            console = open_page(driver, base, "title=pipeline&level=1&autoplay")
            took = console.wait_for("Level Complete", 300 + 60)
            if took is None:
                fail("pipeline level 1: no \"Level Complete\" in the console", console)
            print(f"browser test: pipeline level 1 complete after {took:.1f} s")
        # 4. The front end clicked through at a desktop's and a phone's size; the portrait card.
        #    Each in a browser of its own, side by side and beside the touch tutorial (5.): most of
        #    their time is the game's own (the splash, the ads, the loading screen), not the
        #    machine's. A check that fails ends the run when it is collected.
        front = []
        pool = concurrent.futures.ThreadPoolExecutor(max_workers=3)
        if "front" not in skip:
            front = [pool.submit(click_through_front_end, base, width, height, screens, args.gl)
                     for width, height in [(1280, 720), (640, 360)]] + [pool.submit(portrait_card, base, screens, args.gl)]

        # 5. The level-1 tutorial by touch alone, the touches sent through the browser's own touch
        #    input (DevTools' touch emulation): the game's touch autopilot says where its fingers
        #    go, this test plays them to the page, and the game sees them as a touch screen's.
        if "touch" not in skip:
            viewport(driver, 640, 360, phone=True)  # a phone in landscape
            console = open_page(driver, base, "title=career&level=1&autoplay=touch&touch-through-platform"
                                              "&trace=/tmp/touch-trace.jsonl")
            # The page counts the touches the browser hands it, to hold them against those sent.
            driver.execute_script("""window.gwTouchesSeen = {touchStart: 0, touchMove: 0, touchEnd: 0, touchCancel: 0, most: 0};
              for (const kind of ['touchStart', 'touchMove', 'touchEnd', 'touchCancel'])
                document.addEventListener(kind.toLowerCase(), function (e) {
                  gwTouchesSeen[kind] += e.changedTouches.length;
                  gwTouchesSeen.most = Math.max(gwTouchesSeen.most, e.touches.length);
                }, true);""")
            last_hint = ("FS.readFile('/tmp/touch-trace.jsonl', {encoding: 'utf8'}).split('\\n').filter(Boolean)"
                         ".map(JSON.parse).some(e => e.event === 'hint' && e.step === 9)")
            sent, lines = play_touches_until(driver, last_hint, 420)
            console.lines.extend(lines)
            trace = driver.execute_script("return FS.readFile('/tmp/touch-trace.jsonl', {encoding: 'utf8'});")
            steps = [e.get("step") for e in map(json.loads, filter(None, trace.splitlines())) if e.get("event") == "hint"]
            seen = driver.execute_script("return window.gwTouchesSeen")
            if sent is None:
                fail(f"the touch tutorial: its last hint was not closed (hints closed {steps}, touches the page had "
                     f"{seen}; the trace ends with:\n" + "\n".join(trace.splitlines()[-8:]) + ")", console)
            if steps != list(range(1, 10)):
                fail(f"the touch tutorial closed the hints {steps}, not 1 to 9 in order", console)
            # Every press and lift sent reached the page as one, none was cancelled; steering and
            # the pedals are held together: the page had several fingers down at once.
            arrived = " && ".join(f"gwTouchesSeen.{k} >= {sent[k]}" for k in ("touchStart", "touchEnd"))
            wait_js(driver, f"return {arrived};", 30)  # the last ones may still be on their way
            seen = driver.execute_script("return window.gwTouchesSeen")
            for kind in ("touchStart", "touchEnd"):
                if seen[kind] != sent[kind]:
                    fail(f"the touch tutorial: {sent[kind]} {kind} sent, the page had {seen[kind]} ({seen})", console)
            if seen["touchCancel"]:
                fail(f"the touch tutorial: the browser cancelled {seen['touchCancel']} touches", console)
            if seen["most"] < 2:
                fail(f"the touch tutorial never had more than {seen['most']} finger down at once in the page", console)
            touches = sum(sent.values())
            figures["touches_sent"] = touches
            print(f"browser test: the level-1 tutorial played by touch through the browser: hints {steps}, "
                  f"{touches} touch events, up to {seen['most']} fingers at once")
            viewport(driver, 1280, 720)
        for f in front:
            f.result()
        pool.shutdown()
        if front:
            print(f"browser test: the front end clicked through at 1280x720 and 640x360, screenshots in {screens}")

        # 6. Frames a second of the heaviest level (the pipeline town), over ten seconds of play,
        #    each run in a browser of its own; with --desktop, the desktop build's in turn with the
        #    page's (never both at once), on the same cores, the same size and the same quality.
        if "fps" not in skip:
            if "first_frame_s" not in figures:
                started = time.monotonic()
                console = open_page(driver, base, f"title={FPS_TITLE}&level={FPS_LEVEL}&autoplay")
                if not wait_js(driver, "return !!(window.Module && Module.gwFrames > 0)", 60):
                    fail("pipeline level 3: no frames", console)
                figures["first_frame_s"] = round(time.monotonic() - started, 2)
            driver.get("about:blank")
            # What is measured: the chosen back end as fast as it makes frames (the desktop build
            # is not held to a display either); with --fps-every-backend, each back end both ways.
            kinds = [(args.gl, True)]
            if args.fps_every_backend:
                kinds = [(gl, unpaced) for gl in GL_BACKENDS for unpaced in (True, False)]
            runs = {f"{gl}{'' if unpaced else ' paced'}": [] for gl, unpaced in kinds}
            work = {kind: [] for kind in runs}  # the game's own milliseconds of each frame
            desktop_runs = []
            for _ in range(args.fps_runs):
                for gl, unpaced in kinds:
                    measured = page_fps(base, gl, unpaced)
                    if measured is None:
                        fail(f"pipeline level 3 on the {gl} back end: no frames", console)
                    runs[f"{gl}{'' if unpaced else ' paced'}"].append(measured[0])
                    work[f"{gl}{'' if unpaced else ' paced'}"].append(measured[1])
                if args.desktop:
                    desktop_runs.append(desktop_fps(args.desktop))
            median = lambda values: sorted(values)[len(values) // 2] if values else None
            figures["fps_pipeline_level3_1280x720"] = median(runs[args.gl])
            figures["game_ms_per_frame"] = {kind: median(values) for kind, values in work.items()}
            if len(kinds) > 1 or args.fps_runs > 1:
                figures["fps_runs"] = runs
            if args.desktop:
                desktop = median([d for d in desktop_runs if d])
                figures["desktop_fps_pipeline_level3_1280x720"] = desktop
                if args.fps_runs > 1:
                    figures["desktop_fps_runs"] = desktop_runs
                if desktop:
                    figures["browser_to_desktop_fps"] = round(figures["fps_pipeline_level3_1280x720"] / desktop, 2)
                    if len(kinds) > 1:
                        figures["browser_to_desktop_fps_by_backend"] = {
                            kind: round(median(values) / desktop, 2) for kind, values in runs.items()}
    finally:
        print("browser test: figures " + json.dumps(figures))
        driver.quit()
        httpd.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
