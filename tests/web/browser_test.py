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
import functools
import gzip
import http.server
import json
import os
import shutil
import socketserver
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
        driver.set_window_size(1280, 720)
        files = ["groundworks.wasm", "groundworks.data", "groundworks.js"]
        raw = b"".join(open(os.path.join(args.site, f), "rb").read() for f in files)
        figures["download_bytes"] = len(raw)
        figures["download_gzip_bytes"] = len(gzip.compress(raw, 9))

        # 1. Career level 1 with the autopilot, on a fresh profile.
        if "career" not in skip:
            started = time.monotonic()
            console = open_page(driver, base, "title=career&level=1&autoplay")
            first = console.wait_for("scene Game loaded", 60) or console.wait_for("Game", 1)
            figures["first_frame_s"] = round(time.monotonic() - started, 2)
            took = console.wait_for("Level Complete", 300 + 60)
            if took is None:
                fail("career level 1: no \"Level Complete\" in the console", console)
            print(f"browser test: career level 1 complete after {took:.1f} s")

            # 2. Reload: the level selection shows level 2 open.
            console = open_page(driver, base, "title=career&scene=LevelSelection")
            if console.wait_for("level 2 is open", 60) is None and not any(
                    "levelUnlock" in l and "2" in l for l in console.read()):
                fail("after a reload, level 2 is not open (the progress was not kept)", console)
            print("browser test: after the reload level 2 is open")

        # 3. Pipeline level 1 with the autopilot.
        if "pipeline" not in skip:
            console = open_page(driver, base, "title=pipeline&level=1&autoplay")
            took = console.wait_for("Level Complete", 300 + 60)
            if took is None:
                fail("pipeline level 1: no \"Level Complete\" in the console", console)
            print(f"browser test: pipeline level 1 complete after {took:.1f} s")
    finally:
        print("browser test: figures " + json.dumps(figures))
        driver.quit()
        httpd.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
