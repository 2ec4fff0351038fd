#!/usr/bin/env python3
"""The overview page in a real browser and in HTML Tidy.

    overview_test.py browser QUORVEL SOURCE_DIR OUT_DIR
    overview_test.py tidy QUORVEL SOURCE_DIR OUT_DIR

Both run quorvel --overview on the bundled example and on a hostile survey
(markup, "</script>", U+2028, invalid UTF-8 and control bytes in its SSIDs,
title and makers), each in a fresh folder under OUT_DIR.

browser: drives headless Chromium through the DevTools protocol: the totals
shown, sorting by SNR, filtering by a text and by kind, a click on a map
point, no request leaving the page but for data: URIs, no script from the
data run, no sideways scrolling at 390 px; it saves desktop and phone
screenshots into OUT_DIR.

tidy: `tidy -errors -q` finds no error (warnings aside) in either page.

A missing tool skips the test (exit status 77), except under CI (the
environment variable CI set), where it fails naming the Debian package.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77


def need(tool, package, module=False):
    if module:
        try:
            __import__(tool)
            return
        except ImportError:
            pass
    elif shutil.which(tool):
        return
    message = (f"{tool} is missing: install package {package}"
               " (tools/test.sh installs it as root)")
    if os.environ.get("CI"):
        sys.exit("FAIL: " + message)
    print("SKIP: " + message)
    sys.exit(SKIP)


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok  " + what)


# The hostile survey: each SSID would run a script, break the data or the
# markup if it were not escaped for where it stands.
HOSTILE_SSIDS = [
    b"<img src=x onerror=window.__pwned=1>",
    b"</script><script>window.__pwned=2</script>",
    b"a\xe2\x80\xa8b\xe2\x80\xa9c",
    b"caf\xe9 \xff\xfe",
    b"ctl\x01\x02\x1b[31m",
    b"\"quoted\" & 'single'",
    b"<!--",
    b"]]></noscript><b>x",
]
HOSTILE_TITLE = b"<script>window.__pwned=3</script> Survey & co"
HOSTILE_MAKER = b"<svg onload=window.__pwned=4>"


def hostile_survey():
    lines = [b"# $Creator: Network Stumbler Version 0.4.0",
             b"# $Format: wi-scan summary with extensions",
             b"# $DateGMT: 2004-06-05"]
    for i, ssid in enumerate(HOSTILE_SSIDS):
        flags = [b"0011", b"0001", b"0002"][i % 3]
        kind = b"ad-hoc" if flags == b"0002" else b"BSS"
        lines.append(b"\t".join([
            b"N 40.12%02d000" % i, b"W 75.12%02d000" % (i * 3 % 17),
            b"( " + ssid + b" )", kind,
            b"( 00:06:25:00:00:%02x )" % i, b"14:00:%02d (GMT)" % i,
            b"[ %d -60 -95 ]" % (5 + 4 * i), b"# (  )", flags,
            b"00000842", b"100", b"110", b"6"]))
    return b"\r\n".join(lines) + b"\r\n"


def make_folder(out_dir, name, source_dir):
    folder = os.path.join(out_dir, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    examples = os.path.join(source_dir, "examples")
    if name == "example":
        for f in ("survey.txt", "quorvel.ini", "macs.dat"):
            shutil.copy(os.path.join(examples, f), folder)
    else:
        with open(os.path.join(folder, "survey.txt"), "wb") as f:
            f.write(hostile_survey())
        with open(os.path.join(folder, "quorvel.ini"), "wb") as f:
            f.write(b"survey.txt\nsurvey\nhtm\n3\n" + HOSTILE_TITLE + b"\n")
        with open(os.path.join(folder, "macs.dat"), "wb") as f:
            f.write(b"000625\n" + HOSTILE_MAKER + b"\n")
    return folder


def run_quorvel(quorvel, folder):
    subprocess.run([quorvel, "--no-wait", "--overview"], cwd=folder,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   check=True)
    return os.path.join(folder, "survey-overview.html")


def data_lines(folder):
    with open(os.path.join(folder, "survey.txt"), "rb") as f:
        return [l for l in f.read().split(b"\n")
                if l.strip() and not l.startswith(b"#")]


class Browser:
    """Headless Chromium and one page of it, over the DevTools protocol."""

    def __init__(self, profile):
        import websocket
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
             "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--no-first-run", "--disable-extensions",
             "--hide-scrollbars", "--remote-debugging-port=0",
             "--user-data-dir=" + profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        port = None
        deadline = time.time() + 90
        while port is None and time.time() < deadline:
            line = self.process.stderr.readline().decode(errors="replace")
            if not line and self.process.poll() is not None:
                raise RuntimeError("chromium ended before it listened")
            match = re.search(r"DevTools listening on ws://[^:]+:(\d+)/", line)
            if match:
                port = int(match.group(1))
        if port is None:
            raise RuntimeError("chromium did not say where it listens")
        pages = json.load(urllib.request.urlopen(
            f"http://127.0.0.1:{port}/json/list"))
        page = next(p for p in pages if p["type"] == "page")
        self.socket = websocket.create_connection(
            page["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Network.enable")
        self.call("Runtime.enable")
        # Not subject to the page's policy: counts what the policy blocked.
        self.call("Page.addScriptToEvaluateOnNewDocument", source=(
            "window.__blocked = [];"
            "document.addEventListener('securitypolicyviolation',"
            " e => window.__blocked.push(e.blockedURI + ' ' +"
            " e.violatedDirective));"))

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method,
                                     "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def wait_for(self, method, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    return self.events.pop(i)
            self.events.append(json.loads(self.socket.recv()))
        raise RuntimeError("no " + method)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_until(self, expression, timeout=30):
        """The value of `expression` once it is truthy, looked at each
        frame, or its last value after `timeout` seconds."""
        return self.evaluate("""(async () => {
            const deadline = performance.now() + %d;
            for (;;) {
              const value = (%s);
              if (value || performance.now() > deadline) return value;
              await new Promise(r => requestAnimationFrame(r));
            }
          })()""" % (timeout * 1000, expression))

    def open(self, path, width, height, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride", width=width,
                  height=height, deviceScaleFactor=1, mobile=mobile)
        self.events = []
        self.call("Page.navigate", url="file://" + os.path.abspath(path))
        self.wait_for("Page.loadEventFired")

    def requests(self):
        """The URLs the page asked for since it was opened."""
        return [e["params"]["request"]["url"] for e in self.events
                if e.get("method") == "Network.requestWillBeSent"]

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y,
                      button="left", clickCount=1)

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", format="png",
                         captureBeyondViewport=False)
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


# The rows the table shows, as the texts of their cells.
SHOWN_ROWS = """[...document.querySelectorAll('#rows tr:not(.pad)')]
  .map(tr => [...tr.cells].map(td => td.textContent))"""


def page_data(overview):
    """The text of the page's data element, as it stands in the file (the
    script removes the element once it has read it)."""
    with open(overview, "rb") as f:
        html = f.read().decode("utf-8")
    start = html.index('<script type="application/json" id="data">')
    start = html.index(">", start) + 1
    return html[start:html.index("</script>", start)]


def check_page(browser, overview, folder, name, out_dir):
    lines = data_lines(folder)
    # The data as the browser's JSON parser reads it.
    data = "JSON.parse(%s)" % json.dumps(page_data(overview))
    browser.open(overview, 1280, 900)
    check(browser.evaluate("document.documentElement.dataset.ready") == "true",
          f"{name}: the script ran to its end")
    page_url = "file://" + os.path.abspath(overview)
    others = [u for u in browser.requests()
              if u != page_url and not u.startswith("data:")]
    check(others == [], f"{name}: no request left the page ({others})")
    blocked = browser.evaluate("window.__blocked")
    check(blocked == [], f"{name}: the policy had nothing to block ({blocked})")
    check(browser.evaluate("window.__pwned") is None,
          f"{name}: no script from the data ran")
    check(browser.evaluate(
        "document.querySelector('[data-total=networks]').textContent")
          == str(len(lines)), f"{name}: {len(lines)} networks in the totals")
    encrypted = sum(1 for l in lines if l.split(b"\t")[3] != b"ad-hoc"
                    and int(l.split(b"\t")[8], 16) & 0x10)
    check(browser.evaluate(
        "document.querySelector('[data-total=encrypted]').textContent")
          == str(encrypted), f"{name}: {encrypted} encrypted in the totals")
    check(browser.evaluate("document.getElementById('shown').textContent")
          == f"{len(lines)} networks", f"{name}: every network in the table")

    # Sorting by SNR, up and then down.
    snrs = sorted(int(l.split(b"\t")[6].split()[1]) for l in lines)
    browser.evaluate("document.querySelector('th[data-column=\"4\"]').click()")
    shown = browser.evaluate(SHOWN_ROWS)
    check([int(r[4]) for r in shown] == snrs[:len(shown)],
          f"{name}: sorted by SNR, lowest first")
    browser.evaluate("document.querySelector('th[data-column=\"4\"]').click()")
    shown = browser.evaluate(SHOWN_ROWS)
    check(int(shown[0][4]) == snrs[-1], f"{name}: then highest first")

    # Filtering by a text, then by kind.
    text = "linksys" if name == "example" else "onerror"
    browser.evaluate(f"""(() => {{ const f = document.getElementById('filter');
        f.value = {json.dumps(text.upper())};
        f.dispatchEvent(new Event('input')); }})()""")
    shown = browser.evaluate(SHOWN_ROWS)
    check(shown and all(text in (r[1] + r[2] + r[3]).lower() for r in shown),
          f"{name}: filtered by '{text}': {len(shown)} rows")
    if name == "hostile":
        check(shown[0][1] == HOSTILE_SSIDS[0].decode(),
              f"{name}: the markup SSID shown as text")
    browser.evaluate("""(() => { const f = document.getElementById('filter');
        f.value = ''; f.dispatchEvent(new Event('input')); })()""")
    browser.evaluate("document.querySelector('button[data-kind=\"2\"]').click()")
    shown = browser.evaluate(SHOWN_ROWS)
    adhoc = sum(1 for l in lines if l.split(b"\t")[3] == b"ad-hoc")
    check(len(shown) == min(adhoc, len(shown)) and
          all(r[0] == "Ad-hoc" for r in shown) and shown,
          f"{name}: the ad-hoc button shows only ad-hoc networks")
    browser.evaluate("document.querySelector('button[data-kind=\"-1\"]').click()")

    # A click on a map point shows its details.
    point = browser.evaluate("""(() => {
        const data = %s;
        const row = data.rows.find(r => r[6] !== null), m = data.map;
        const svg = document.getElementById('chart');
        svg.scrollIntoView({block: 'center'});
        const p = svg.createSVGPoint();
        p.x = (row[7] * m.cos - m.left) * m.scale;
        p.y = (m.top - row[6]) * m.scale;
        const s = p.matrixTransform(svg.getScreenCTM());
        return {x: s.x, y: s.y, mac: row[2]};
      })()""" % data)
    browser.click(point["x"], point["y"])
    popup = browser.wait_until("""(() => { const p = document.getElementById('popup');
        return p.hidden ? null : p.textContent; })()""")
    check(popup is not None and point["mac"] in popup,
          f"{name}: a click on a map point shows its details")
    if name == "hostile":
        ssids = browser.evaluate(data + ".rows.map(r => r[1])")
        check("a\u2028b\u2029c" in ssids and "caf\u00e9 \u00ff\u00fe" in ssids
              and "ctl\ufffd\ufffd\ufffd[31m" in ssids,
              f"{name}: U+2028, Windows-1252 and control bytes read as text")
        title = browser.evaluate("document.querySelector('h1').textContent")
        check(title == HOSTILE_TITLE.decode(), f"{name}: the title as text")
    # The whole page, as far as 2,400 px down.
    browser.evaluate("""document.getElementById('popup').hidden = true;
        document.getElementById('mark').setAttribute('cx', -50)""")
    height = browser.evaluate("document.documentElement.scrollHeight")
    browser.call("Emulation.setDeviceMetricsOverride", width=1280,
                 height=min(height, 2400), deviceScaleFactor=1, mobile=False)
    browser.evaluate("window.scrollTo(0, 0)")
    browser.screenshot(os.path.join(out_dir, f"overview-{name}-desktop.png"))

    # Without scripts: the totals, the bars, the map and the rows.
    browser.call("Emulation.setScriptExecutionDisabled", value=True)
    browser.open(overview, 1280, 900)
    still = browser.evaluate("""(() => {
        const shown = e => e !== null && e.getBoundingClientRect().height > 0;
        return {ready: document.documentElement.dataset.ready || null,
                total: document.querySelector('[data-total=networks]')
                    .textContent,
                bars: document.querySelectorAll('.breakdown td.bar').length,
                map: shown(document.getElementById('chart')) ||
                     document.getElementById('map').textContent.includes(
                         'No network has a position'),
                rows: [...document.querySelectorAll('noscript tbody tr')]
                    .filter(shown).length,
                scriptTable: shown(document.getElementById('table'))};
      })()""")
    browser.call("Emulation.setScriptExecutionDisabled", value=False)
    check(still["ready"] is None and still["total"] == str(len(lines)) and
          still["bars"] > 0 and still["map"] and
          still["rows"] == min(len(lines), 10000) and
          not still["scriptTable"],
          f"{name}: without scripts the totals, bars, map and rows show")

    browser.open(overview, 390, 844, mobile=True)
    wide = browser.evaluate("""[document.documentElement.scrollWidth,
        window.innerWidth]""")
    check(wide[0] <= wide[1], f"{name}: no sideways scrolling at 390 px {wide}")
    browser.screenshot(os.path.join(out_dir, f"overview-{name}-phone.png"))


def main():
    mode, quorvel, source_dir, out_dir = sys.argv[1:5]
    quorvel = os.path.abspath(quorvel)
    os.makedirs(out_dir, exist_ok=True)
    if mode == "tidy":
        need("tidy", "tidy")
    else:
        need("chromium", "chromium")
        need("websocket", "python3-websocket", module=True)
    pages = {}
    for name in ("example", "hostile"):
        folder = make_folder(out_dir, name, source_dir)
        pages[name] = (run_quorvel(quorvel, folder), folder)
    if mode == "tidy":
        for name, (overview, _) in pages.items():
            result = subprocess.run(["tidy", "-errors", "-q", overview],
                                    capture_output=True, text=True)
            errors = [l for l in result.stderr.splitlines() if "Error:" in l]
            check(result.returncode < 2 and not errors,
                  f"{name}: tidy finds no error {errors}")
        return
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(profile)
        try:
            for name, (overview, folder) in pages.items():
                check_page(browser, overview, folder, name, out_dir)
        finally:
            browser.close()


if __name__ == "__main__":
    main()
