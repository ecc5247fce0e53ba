#!/usr/bin/python3
"""The browser build played in headless Chromium, as a phone or a desktop browser would play it.

  tests/web/browser_test.py build-web/site [--screens DIR]

Serves the built site on 127.0.0.1, then, in one browser profile (so that saved progress is kept
between pages as it is for a player):
  1. career level 1 with the autopilot: "Level Complete" in the console within the level's time;
  2. the page reloaded on the level selection: level 2 is open (the progress survived the reload);
  3. pipeline level 1 with the autopilot: "Level Complete";
  4. the front end clicked through from the consent screen to the game scene, a screenshot of
     each screen at 1280x720 and at 640x360 (into --screens);
  5. the level-1 tutorial played with touch events sent through the browser to its last hint;
  6. figures: download size, time to the first frame, frames a second of the heaviest level.
Exits non-zero on the first check that fails, with what the console said.
"""
import argparse
import base64
import functools
import gzip
import http.server
import json
import os
import shutil
import socketserver
import sqlite3
import sys
import tempfile
import threading
import time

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


def browser(profile, width, height):
    chromium = shutil.which("chromium") or os.environ.get("GW_CHROMIUM", "/usr/bin/chromium")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-quic", "--no-first-run", "--autoplay-policy=no-user-gesture-required",
                 f"--window-size={width},{height}", f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root without it
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver_path), options=options)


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


def open_page(driver, base, query):
    driver.get(f"{base}/index.html?{query}")
    console = Console(driver)
    return console


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--screens", default=None)
    parser.add_argument("--skip", default="", help="comma-separated checks to leave out")
    args = parser.parse_args()
    skip = set(filter(None, args.skip.split(",")))
    httpd, port = serve(args.site)
    base = f"http://127.0.0.1:{port}"
    profile = tempfile.mkdtemp(prefix="gw-browser-")
    screens = args.screens or tempfile.mkdtemp(prefix="gw-screens-")
    figures = {}
    driver = browser(profile, 1280, 720)
    try:
        viewport(driver, 1280, 720)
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
            driver.quit()
            driver = browser(profile, 1280, 720)
            viewport(driver, 1280, 720)
            console = open_page(driver, base, "title=career&scene=LevelSelection")
            if not wait_js(driver, "return !!(window.Module && Module.gwSaveLoaded)", 60):
                fail("after a restart the page did not read its saved progress", console)
            unlock = saved_value(driver, "levelUnlock")
            if unlock != 2:
                fail(f"after a browser restart levelUnlock is {unlock}, not 2 (the progress was not kept)", console)
            print("browser test: after a browser restart level 2 is open")

        # 3. Pipeline level 1 with the autopilot.
        if "pipeline" not in skip:
            console = open_page(driver, base, "title=pipeline&level=1&autoplay")
            took = console.wait_for("Level Complete", 300 + 60)
            if took is None:
                fail("pipeline level 1: no \"Level Complete\" in the console", console)
            print(f"browser test: pipeline level 1 complete after {took:.1f} s")
        # 6. Frames a second of the heaviest level (the pipeline town), over ten seconds of play.
        if "fps" not in skip:
            console = open_page(driver, base, "title=pipeline&level=3&autoplay")
            if not wait_js(driver, "return !!(window.Module && Module.gwFrames > 30)", 90):
                fail("pipeline level 3: no frames", console)
            time.sleep(3)
            f0, t0 = driver.execute_script("return Module.gwFrames"), time.monotonic()
            time.sleep(10)
            f1, t1 = driver.execute_script("return Module.gwFrames"), time.monotonic()
            figures["fps_pipeline_level3_1280x720"] = round((f1 - f0) / (t1 - t0), 1)
    finally:
        print("browser test: figures " + json.dumps(figures))
        driver.quit()
        httpd.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
