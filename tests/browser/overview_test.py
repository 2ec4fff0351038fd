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

A drive written as a Vistumbler file, whose sightings the run hands the
overview: a network selected on the map, in the table and by #mac= shows
its sightings, the strongest marked, and the chart of its signal; its
screenshots on a desktop and a phone go into OUT_DIR too.

tidy: `tidy -errors -q` finds no error (warnings aside) in any page.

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
import urllib.parse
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
    elif name == "dense":
        with open(os.path.join(folder, "survey.txt"), "wb") as f:
            f.write(dense_survey())
        with open(os.path.join(folder, "quorvel.ini"), "wb") as f:
            f.write(b"survey.txt\nsurvey\nhtm\n25\nDense\n")
        shutil.copy(os.path.join(examples, "macs.dat"), folder)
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

    # Sorting by SNR, a number: largest first, then smallest first.
    snrs = sorted(int(l.split(b"\t")[6].split()[1]) for l in lines)
    browser.evaluate("document.querySelector('th[data-column=\"4\"]').click()")
    shown = browser.evaluate(SHOWN_ROWS)
    check([int(r[4]) for r in shown] == snrs[::-1][:len(shown)],
          f"{name}: sorted by SNR, highest first at the first click")
    browser.evaluate("document.querySelector('th[data-column=\"4\"]').click()")
    shown = browser.evaluate(SHOWN_ROWS)
    check([int(r[4]) for r in shown] == snrs[:len(shown)],
          f"{name}: then lowest first")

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

    # A click on a map point shows its details and sets the address.
    point = map_point(browser, data, """(() => {
        const o = window.quorvelOverview;
        for (let r = 0; r < o.count; ++r) {
          if (o.row(r)[6] !== null) return o.row(r);
        }
        return null; })()""")
    browser.click(point["x"], point["y"])
    details = browser.wait_until("""(() => { const p = document.getElementById('details');
        return p.hidden ? null : p.textContent; })()""")
    check(details is not None and point["mac"] in details,
          f"{name}: a click on a map point shows its details")
    check(browser.evaluate("location.hash") ==
          "#mac=" + urllib.parse.quote(point["mac"], safe=""),
          f"{name}: the address names the selection")
    check(browser.evaluate("document.getElementById('mark') !== null"),
          f"{name}: the selection is marked on the map")
    if name == "hostile":
        ssids = browser.evaluate(data + ".table.ssids")
        check("a\u2028b\u2029c" in ssids and "caf\u00e9 \u00ff\u00fe" in ssids
              and "ctl\ufffd\ufffd\ufffd[31m" in ssids,
              f"{name}: U+2028, Windows-1252 and control bytes read as text")
        title = browser.evaluate("document.querySelector('h1').textContent")
        check(title == HOSTILE_TITLE.decode(), f"{name}: the title as text")
    if name == "hostile":
        check_hostile_details(browser)
    check_table_rules(browser, name)
    check_breakdown_filters(browser, name)
    # The whole page, as far as 2,400 px down.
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

def dense_survey(count=3000):
    """`count` networks on a grid of a few kilometres, every third one
    encrypted, with a few of them far out to the east."""
    lines = [b"# $Creator: Network Stumbler Version 0.4.0",
             b"# $Format: wi-scan summary with extensions",
             b"# $DateGMT: 2004-06-05"]
    for i in range(count):
        lat = 40.1 + (i % 60) * 0.0005
        lon = 75.1 - (i // 60) * 0.0007
        flags = [b"0011", b"0001", b"0011"][i % 3]
        lines.append(b"\t".join([
            b"N %.7f" % lat, b"W %.7f" % lon, b"( net%d )" % i, b"BSS",
            b"( 00:0c:41:%02x:%02x:%02x )" % (i >> 16, (i >> 8) & 255, i & 255),
            b"14:%02d:%02d (GMT)" % (i // 60 % 60, i % 60),
            b"[ %d -60 -95 ]" % (5 + i % 40), b"# (  )", flags,
            b"00000842", b"100", b"110", b"%d" % (1 + i % 11)]))
    return b"\r\n".join(lines) + b"\r\n"


DRIVE_NETWORKS = 40
DRIVE_SCANS = 160


def vs1_degrees(value, positive, negative, width):
    """Degrees as a Vistumbler file writes them: "N 4006.0000"."""
    sign = positive if value >= 0 else negative
    value = abs(value)
    whole = int(value)
    return "%s %0*d%07.4f" % (sign, width, whole, (value - whole) * 60)


def drive_survey():
    """A Vistumbler file of a short drive: a GPS row a scan, five seconds
    apart along a bent road, and DRIVE_NETWORKS networks each heard in a
    dozen consecutive scans, weaker away from the middle of them."""
    lines = ["\ufeff# Vistumbler VS1 - Detailed Export Version 4.0",
             "# Created By: overview_test.py",
             "# GpsID|Latitude|Longitude|NumOfSatalites|"
             "HorizontalDilutionOfPrecision|Altitude(m)|"
             "HeightOfGeoidAboveWGS84Ellipsoid(m)|Speed(km/h)|Speed(MPH)|"
             "TrackAngle(Deg)|Date(UTC y-m-d)|Time(UTC h:m:s.ms)"]
    for g in range(1, DRIVE_SCANS + 1):
        lat = 40.1 + g * 0.0002
        lon = -75.1 + (g if g < 80 else 160 - g) * 0.0003
        seconds = 20 * 3600 + 5 * g
        lines.append("%d|%s|%s|08|0.9|61.2|-17.3|40.1|24.9|90.0|2025-03-21|"
                     "%02d:%02d:%02d.000" % (
                         g, vs1_degrees(lat, "N", "S", 2),
                         vs1_degrees(lon, "E", "W", 3), seconds // 3600,
                         seconds // 60 % 60, seconds % 60))
    lines.append("# SSID|BSSID|MANUFACTURER|Authentication|Encryption|"
                 "Security Type|Radio Type|Channel|Basic Transfer Rates|"
                 "Other Transfer Rates|High Signal|High RSSI|Network Type|"
                 "Label|GID,SIGNAL,RSSI")
    security = ["WPA2-Personal|CCMP", "Open|None", "WPA-Personal|TKIP",
                "WPA3-Personal|CCMP"]
    for n in range(DRIVE_NETWORKS):
        ssid = HOSTILE_SSIDS[0].decode() if n == 7 else "drive%d" % n
        first = 1 + n * (DRIVE_SCANS - 12) // DRIVE_NETWORKS
        history = []
        for k in range(12):
            rssi = -45 - 4 * abs(k - 6) - n % 5
            history.append("%d,%d,%d" % (first + k, (rssi + 100) * 100 // 70,
                                         rssi))
        lines.append("%s|00:1a:2b:00:00:%02x|Maker|%s|3|802.11n|%d|"
                     "1 2 5.5 11|6 9 12 18|80|-45|Infrastructure|label|%s" % (
                         ssid, n, security[n % 4], 1 + n % 11,
                         "\\".join(history)))
    return ("\r\n".join(lines) + "\r\n").encode()


def run_drive(quorvel, out_dir, source_dir):
    """quorvel --overview on drive.vs1 in a fresh folder: its overview."""
    folder = os.path.join(out_dir, "drive")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "drive.vs1"), "wb") as f:
        f.write(drive_survey())
    shutil.copy(os.path.join(source_dir, "examples", "macs.dat"), folder)
    subprocess.run([quorvel, "--no-wait", "--overview", "drive.vs1"],
                   cwd=folder, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, check=True)
    return os.path.join(folder, "drive-overview.html")


SELECTION = """(() => {
    const d = document.getElementById('details');
    if (d.hidden) return null;
    const dd = [...document.querySelectorAll('#details-list dt')].map(
        dt => [dt.textContent, dt.nextElementSibling.textContent]);
    return {details: Object.fromEntries(dd), hash: location.hash,
            sightings: document.querySelectorAll('circle.sighting').length,
            strongest: document.querySelectorAll('circle.strongest').length,
            chart: document.querySelectorAll('#signal polyline').length};
  })()"""


def check_selection(browser, how, mac, kept, total):
    """The network of `mac` selected: its details, its `kept` sightings on
    the map with the strongest marked, its signal chart, the address."""
    shown = browser.wait_until(SELECTION)
    check(shown is not None and shown["details"].get("MAC") == mac,
          f"drive: {how} selects {mac}")
    check(shown["sightings"] == kept and shown["strongest"] == 1,
          f"drive: {how}: its {kept} sightings drawn, the strongest marked "
          f"({shown['sightings']}, {shown['strongest']})")
    check(shown["chart"] == 1, f"drive: {how}: the chart of its signal")
    check(shown["details"].get("Sightings", "").startswith(str(total)),
          f"drive: {how}: the details count its sightings "
          f"({shown['details'].get('Sightings')})")
    check(shown["hash"] == "#mac=" + urllib.parse.quote(mac, safe=""),
          f"drive: {how}: the address names it")


def map_point(browser, data, row):
    """Where on the screen the map draws `row` (a script's expression for
    one of the page's rows), with its MAC: {x, y, mac}."""
    return browser.evaluate("""(() => {
        const m = %s.map, row = %s;
        const svg = document.getElementById('chart');
        svg.scrollIntoView({block: 'center'});
        const p = svg.createSVGPoint();
        p.x = (row[7] * m.cos - m.left) * m.scale;
        p.y = (m.top - row[6]) * m.scale;
        const s = p.matrixTransform(svg.getScreenCTM());
        return {x: s.x, y: s.y, mac: row[2]};
      })()""" % (data, row))


def check_drive(browser, overview, out_dir):
    """A drive's sightings as the run hands them: a network selected on the
    map and in the table shows them, as does a link to it."""
    browser.open(overview, 1280, 900)
    check(browser.evaluate("document.documentElement.dataset.ready") == "true",
          "drive: the script ran to its end")
    data = "JSON.parse(%s)" % json.dumps(page_data(overview))
    index = browser.evaluate(data + ".sightings.index")
    rows = {index[i]: (index[i + 2], index[i + 3])
            for i in range(0, len(index), 6)}
    check(len(rows) == DRIVE_NETWORKS and
          all(kept == 12 and total == 12 for kept, total in rows.values()),
          "drive: the run handed every network its 12 sightings "
          f"({len(rows)} networks, {set(rows.values())})")
    check(browser.evaluate("""(() => { const t = document.querySelector(
        '#chart [data-kind=track]'); return t !== null &&
        /^M[-0-9.e]+ [-0-9.e]+L/.test(t.getAttribute('d') || ''); })()"""),
          "drive: the map draws the track the run handed it")
    # From the map: a click on the point of row 3.
    point = map_point(browser, data, "window.quorvelOverview.row(3)")
    browser.click(point["x"], point["y"])
    check_selection(browser, "a click on the map", point["mac"], 12, 12)
    # From the table: the row of another network, found by the filter.
    mac = browser.evaluate("window.quorvelOverview.row(20)[2]")
    set_filter(browser, mac.replace(":", "-").upper())
    browser.evaluate("document.querySelector('#rows tr:not(.pad)').click()")
    check_selection(browser, "a click on its table row", mac, 12, 12)
    set_filter(browser, "")
    browser.evaluate("document.getElementById('chart').scrollIntoView()")
    browser.screenshot(os.path.join(out_dir, "overview-drive-selected.png"))
    # A link to a network opens on it.
    mac = browser.evaluate("window.quorvelOverview.row(7)[2]")
    navigate(browser, "file://" + os.path.abspath(overview) + "#mac=" +
             mac.replace(":", ""))
    check_selection(browser, "opening with #mac=", mac, 12, 12)
    check(browser.evaluate("window.__pwned") is None,
          "drive: no script from the drive's SSIDs ran")
    browser.open(overview, 390, 844, mobile=True)
    navigate(browser, "file://" + os.path.abspath(overview) + "#mac=" + mac)
    browser.wait_until(SELECTION)
    browser.evaluate("document.getElementById('chart').scrollIntoView()")
    browser.screenshot(os.path.join(out_dir,
                                    "overview-drive-selected-phone.png"))


def set_filter(browser, text):
    browser.evaluate("""(() => { const f = document.getElementById('filter');
        f.value = %s; f.dispatchEvent(new Event('input')); })()"""
                     % json.dumps(text))


def shown_count(browser):
    text = browser.evaluate("document.getElementById('shown').textContent")
    return int(text.split()[0])


def check_table_rules(browser, name):
    """The filter by any form of MAC and without case or accents, and no
    cut cell at 1,280 px."""
    mac = browser.evaluate("document.querySelector('#rows tr:not(.pad)')"
                           ".cells[2].textContent")
    digits = mac.replace(":", "")
    for form in (mac.upper(), mac.replace(":", "-"), digits,
                 ".".join(digits[i:i + 4] for i in (0, 4, 8))):
        set_filter(browser, form)
        shown = browser.evaluate(SHOWN_ROWS)
        check(shown and all(r[2].lower() == mac.lower() for r in shown),
              f"{name}: the MAC written {form!r} finds it")
    if name == "example":
        for text, found in (("CAFE", "café libre"), ("cafe libre", "café libre")):
            set_filter(browser, text)
            shown = browser.evaluate(SHOWN_ROWS)
            check(shown and all(found in r[1].lower() for r in shown),
                  f"{name}: {text!r} finds {found!r}")
    set_filter(browser, "")
    # A longitude of three digits and every other cell whole at 1,280 px.
    cut = browser.evaluate("""(() => {
        const tr = document.querySelector('#rows tr:not(.pad)');
        tr.cells[8].textContent = '-122.1234567';
        tr.cells[7].textContent = '-33.1234567';
        tr.cells[6].textContent = '2004-06-05 14:03:27';
        return [...tr.cells].filter((td, i) => i >= 4 && i <= 9 &&
            td.scrollWidth > td.clientWidth).map(td => td.textContent);
      })()""")
    check(cut == [], f"{name}: no number cut at 1,280 px ({cut})")
    browser.evaluate("document.querySelector('#rows tr:not(.pad)').shows = -1")


def check_breakdown_filters(browser, name):
    """Each breakdown's first bar filters the table to its count, the
    filters combine, and each chip removes its own."""
    total = shown_count(browser)
    sections = browser.evaluate("""[...document.querySelectorAll(
        '.breakdown.filters')].map(s => s.dataset.breakdown)""")
    check(set(sections) >= {"kind", "security", "channel", "maker", "day",
                            "ssid"},
          f"{name}: the breakdowns filter ({sections})")
    for breakdown in sections:
        expected = browser.evaluate("""(() => {
            const tr = document.querySelector(
                '[data-breakdown=%s] tr[data-value]');
            tr.click();
            return Number(tr.cells[1].textContent); })()""" % breakdown)
        if breakdown != "channel":  # a network may be on several
            check(shown_count(browser) == expected,
                  f"{name}: the first bar of {breakdown} shows {expected}")
        else:
            check(shown_count(browser) >= expected,
                  f"{name}: the first bar of channel shows its networks")
        chips = browser.evaluate(
            "[...document.querySelectorAll('#chips .chip')].length")
        check(chips == 1, f"{name}: one chip for {breakdown}")
        browser.evaluate("document.querySelector('#chips .chip').click()")
        check(shown_count(browser) == total,
              f"{name}: its chip removes the {breakdown} filter")
    # A security bar keeps the rows of its security, which the table's
    # column and the selected network's details name.
    label = browser.evaluate("""(() => {
        const tr = document.querySelector(
            '[data-breakdown=security] tr[data-value]');
        tr.click();
        return tr.cells[0].textContent; })()""")
    shown = browser.evaluate(SHOWN_ROWS)
    check(shown and all(r[10] == label for r in shown),
          f"{name}: the {label} bar shows its rows, Security {label}")
    browser.evaluate("document.querySelector('#rows tr:not(.pad)').click()")
    security = browser.evaluate("""(() => {
        const dt = [...document.querySelectorAll('#details-list dt')]
            .find(d => d.textContent === 'Security');
        return dt ? dt.nextSibling.textContent : null; })()""")
    check(security == label, f"{name}: the details name {label} ({security})")
    browser.evaluate("document.querySelector('#chips .chip').click()")
    # Two breakdowns and a text at once, by AND.
    both = browser.evaluate("""(() => {
        document.querySelector('[data-breakdown=kind] tr[data-value]').click();
        document.querySelector('[data-breakdown=day] tr[data-value]').click();
        return document.querySelectorAll('#chips .chip').length; })()""")
    shown = browser.evaluate(SHOWN_ROWS)
    check(both == 2 and shown and all(r[0] == "Encrypted" for r in shown),
          f"{name}: kind and day filters at once ({len(shown)} rows)")
    map_count = browser.evaluate(
        "document.getElementById('inview').textContent")
    check(map_count.split()[0] == str(shown_count(browser)),
          f"{name}: the map shows the filtered networks ({map_count})")
    browser.evaluate("""while (document.querySelector('#chips .chip'))
        document.querySelector('#chips .chip').click()""")
    check(shown_count(browser) == total, f"{name}: every filter removed")


def check_hostile_details(browser):
    """Each hostile SSID in the details and the signal chart stays text."""
    for ssid in HOSTILE_SSIDS[:2] + HOSTILE_SSIDS[6:]:
        text = ssid.decode()
        set_filter(browser, text)
        browser.evaluate("document.querySelector('#rows tr:not(.pad)').click()")
        shown = browser.evaluate("""(() => {
            const list = document.getElementById('details-list');
            return [list.querySelector('dd').textContent,
                    list.querySelectorAll('img,script,svg,b').length]; })()""")
        check(shown == [text, 0], f"hostile: {text!r} in the details as text")
    set_filter(browser, "")
    check(browser.evaluate("window.__pwned") is None,
          "hostile: no script from the details ran")


def navigate(browser, url):
    """Opens `url` afresh, even where only its fragment changes."""
    for target in ("about:blank", url):
        browser.events = []
        browser.call("Page.navigate", url=target)
        browser.wait_for("Page.loadEventFired")


def check_address(browser, overview, name):
    """Opening with #mac= in any form selects the first row of that MAC;
    an unknown or malformed value is a notice, shown as text."""
    url = "file://" + os.path.abspath(overview)
    first = browser.evaluate("""(() => { const tr = document.querySelector(
        '#rows tr:not(.pad)'); return tr.cells[2].textContent; })()""")
    for form in (first.upper().replace(":", "-"), first.replace(":", "")):
        navigate(browser, url + "#mac=" + form)
        details = browser.evaluate("""document.getElementById('details')
            .hidden ? null : document.querySelector('#details-list dd:nth-of-type(2)')
            .textContent""")
        check(details == first, f"{name}: #mac={form} selects {first}")
    for value, words in (("00:11:22:33:44:55", "No network"),
                         ("<img src=x onerror=window.__pwned=5>", "not a MAC")):
        navigate(browser, url + "#mac=" + urllib.parse.quote(value))
        notice = browser.evaluate("""(() => { const n =
            document.getElementById('notice'); return n.hidden ? null :
            [n.textContent, n.children.length]; })()""")
        check(notice is not None and words in notice[0] and value in notice[0]
              and notice[1] == 0 and
              browser.evaluate("document.getElementById('details').hidden"),
              f"{name}: #mac={value} is a notice as text, nothing selected")
    check(browser.evaluate("window.__pwned") is None,
          f"{name}: no script from the address ran")


VIEW_BOX = "document.getElementById('chart').viewBox.baseVal"


def view_box(browser):
    return browser.evaluate(f"(b => [b.x, b.y, b.width, b.height])({VIEW_BOX})")


def map_centre(browser):
    return browser.evaluate("""(() => {
        const svg = document.getElementById('chart');
        svg.scrollIntoView({block: 'center'});
        const r = svg.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2]; })()""")


def check_map(browser, overview, out_dir):
    """Zoom by wheel, buttons, double-click and pinch, drag, reset; the
    density far out and the points close in; the track; a selection."""
    browser.open(overview, 1280, 900)
    mode = "document.getElementById('networks-layer').dataset.mode"
    check(browser.evaluate(mode) == "density",
          "dense: 3000 networks in view are drawn as a density")
    check(browser.evaluate("!document.getElementById('density-legend').hidden"),
          "dense: the density has its legend")
    check(browser.evaluate("""(() => { const t = document.querySelector(
        '#chart [data-kind=track]'), l = document.getElementById(
        'networks-layer'); return t !== null && (t.compareDocumentPosition(l)
        & Node.DOCUMENT_POSITION_FOLLOWING) !== 0; })()"""),
          "dense: the track is drawn under the networks")
    shots = []
    x, y = map_centre(browser)
    whole = view_box(browser)
    scale = browser.evaluate("document.querySelector('#chart .scale text')"
                             ".textContent")
    browser.call("Input.dispatchMouseEvent", type="mouseWheel", x=x, y=y,
                 deltaX=0, deltaY=-500)
    browser.wait_until(f"{VIEW_BOX}.width < {whole[2]}")
    wheel = view_box(browser)
    check(wheel[2] < whole[2], f"dense: the wheel zooms in ({wheel[2]:.0f})")
    browser.evaluate("document.getElementById('zoom-in').click()")
    browser.wait_until(f"{VIEW_BOX}.width < {wheel[2] * 0.6}")
    check(abs(view_box(browser)[2] - wheel[2] / 2) < 1e-6,
          "dense: the + button zooms in twice")
    browser.evaluate("document.getElementById('zoom-out').click()")
    browser.wait_until(f"{VIEW_BOX}.width > {wheel[2] * 0.9}")
    check(abs(view_box(browser)[2] - wheel[2]) < 1e-6,
          "dense: the - button zooms out")
    before = view_box(browser)
    browser.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y,
                 button="left", clickCount=1)
    for step in range(1, 6):
        browser.call("Input.dispatchMouseEvent", type="mouseMoved",
                     x=x + 20 * step, y=y + 10 * step, button="left")
    browser.call("Input.dispatchMouseEvent", type="mouseReleased",
                 x=x + 100, y=y + 50, button="left", clickCount=1)
    browser.wait_until(f"{VIEW_BOX}.x < {before[0]}")
    after = view_box(browser)
    check(after[0] < before[0] and after[1] < before[1] and
          after[2] == before[2], "dense: a drag pans")
    for _ in range(4):
        browser.call("Input.dispatchMouseEvent", type="mousePressed", x=x,
                     y=y, button="left", clickCount=2)
        browser.call("Input.dispatchMouseEvent", type="mouseReleased", x=x,
                     y=y, button="left", clickCount=2)
    browser.wait_until(f"{VIEW_BOX}.width < {after[2] / 4}")
    check(view_box(browser)[2] < after[2] / 4, "dense: a double-click zooms in")
    browser.wait_until(f"{mode} === 'points'")
    check(browser.evaluate(mode) == "points",
          "dense: close in, the networks are points")
    check(browser.evaluate("document.querySelector('#chart .scale text')"
                           ".textContent") != scale,
          "dense: the scale bar follows the zoom")
    # A drag of most of the map's width, out of what was drawn about the
    # view: every network in view has its point.
    box = view_box(browser)
    browser.call("Input.dispatchMouseEvent", type="mousePressed", x=x + 500,
                 y=y, button="left", clickCount=1)
    for step in range(1, 11):
        browser.call("Input.dispatchMouseEvent", type="mouseMoved",
                     x=x + 500 - 100 * step, y=y, button="left")
    browser.call("Input.dispatchMouseEvent", type="mouseReleased",
                 x=x - 500, y=y, button="left", clickCount=1)
    browser.wait_until(f"{VIEW_BOX}.x > {box[0] + box[2] * 0.7}")
    drawn = browser.evaluate("""new Promise(done => requestAnimationFrame(() =>
        setTimeout(() => {
          const b = document.getElementById('chart').viewBox.baseVal;
          let n = 0;
          for (const p of document.querySelectorAll('#networks-layer path')) {
            for (const m of p.getAttribute('d').matchAll(
                /M([-0-9.e]+) ([-0-9.e]+)h0/g)) {
              const px = +m[1], py = +m[2];
              if (px >= b.x && px <= b.x + b.width && py >= b.y &&
                  py <= b.y + b.height) ++n;
            }
          }
          done([n, parseInt(document.getElementById('inview').textContent)]);
        }, 0)))""")
    check(drawn[1] > 0 and drawn[0] == drawn[1],
          f"dense: after a long drag every network in view is drawn {drawn}")
    # Points keep their size in pixels.
    widths = browser.evaluate("""[...document.querySelectorAll(
        '#networks-layer path')].map(p => getComputedStyle(p).vectorEffect)""")
    check(widths and all(w == "non-scaling-stroke" for w in widths),
          "dense: the points keep their size in pixels")
    # A click on the point nearest the centre selects it.
    browser.click(x, y)
    browser.wait_until("!document.getElementById('details').hidden")
    check(browser.evaluate("location.hash").startswith("#mac="),
          "dense: a click close in selects a network")
    browser.call("Emulation.setDeviceMetricsOverride", width=1280, height=900,
                 deviceScaleFactor=1, mobile=False)
    browser.screenshot(os.path.join(out_dir, "overview-dense-zoomed-in.png"))
    browser.evaluate("document.getElementById('zoom-reset').click()")
    browser.wait_until(f"{VIEW_BOX}.width === {whole[2]}")
    check(view_box(browser) == whole, "dense: the reset shows everything")
    browser.wait_until(f"{mode} === 'density'")
    browser.screenshot(os.path.join(out_dir, "overview-dense-zoomed-out.png"))
    shots.append("desktop")

    # On a phone: pinch zooms, one finger pans, the page does not zoom.
    browser.open(overview, 390, 844, mobile=True)
    browser.call("Emulation.setTouchEmulationEnabled", enabled=True,
                 maxTouchPoints=2)
    x, y = map_centre(browser)
    start = view_box(browser)

    def touch(kind, points):
        browser.call("Input.dispatchTouchEvent", type=kind, touchPoints=[
            {"x": px, "y": py, "id": i} for i, (px, py) in enumerate(points)])
    touch("touchStart", [(x - 20, y), (x + 20, y)])
    for step in range(1, 6):
        touch("touchMove", [(x - 20 - 15 * step, y), (x + 20 + 15 * step, y)])
    touch("touchEnd", [])
    browser.wait_until(f"{VIEW_BOX}.width < {start[2] * 0.8}")
    pinched = view_box(browser)
    check(pinched[2] < start[2] * 0.8, f"phone: a pinch zooms in "
          f"({start[2]:.0f} to {pinched[2]:.0f})")
    touch("touchStart", [(x, y)])
    for step in range(1, 6):
        touch("touchMove", [(x - 12 * step, y)])
    touch("touchEnd", [])
    browser.wait_until(f"{VIEW_BOX}.x > {pinched[0]}")
    check(view_box(browser)[0] > pinched[0], "phone: one finger pans")
    check(browser.evaluate("window.visualViewport.scale") == 1,
          "phone: the page itself did not zoom")
    browser.evaluate("document.querySelector('#rows tr:not(.pad)').click()")
    browser.evaluate("document.getElementById('chart').scrollIntoView()")
    browser.screenshot(os.path.join(out_dir, "overview-dense-phone.png"))
    browser.call("Emulation.setTouchEmulationEnabled", enabled=False)


def check_table_window(browser, overview, profile_script):
    """With a small largest box the table still reaches its last row, and
    its height does not grow with the count; the sort is exact over
    5,000,000 made-up keys with missing values."""
    browser.call("Page.addScriptToEvaluateOnNewDocument",
                 source=profile_script)
    browser.open(overview, 1280, 900)
    result = browser.evaluate("""(async () => {
        const box = document.getElementById('tablebox');
        box.scrollTop = box.scrollHeight;
        await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
        await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
        const drawn = [...document.querySelectorAll('#rows tr:not(.pad)')];
        const last = drawn[drawn.length - 1];
        const boxRect = box.getBoundingClientRect();
        const rect = last.getBoundingClientRect();
        return {height: box.scrollHeight, ssid: last.cells[1].textContent,
                inside: rect.bottom <= boxRect.bottom + 1};
      })()""")
    check(result["height"] <= 2000 + 100,
          f"window: the box stays at most its largest height ({result})")
    check(result["ssid"] == "net2999" and result["inside"],
          f"window: the last row is reached at the end ({result['ssid']})")
    sorted_ok = browser.evaluate("""(() => {
        const n = 5000000, rank = new Float64Array(n);
        let seed = 12345;
        for (let i = 0; i < n; ++i) {
          seed = (seed * 1103515245 + 12345) % 2147483648;
          rank[i] = i % 7 === 3 ? NaN : (seed % 1800000001) - 900000000;
        }
        const check = down => {
          const order = window.quorvelOverview.sortedOrder(rank, down);
          if (order.length !== n) return false;
          const seen = new Uint8Array(n);
          for (let k = 0; k < n; ++k) {
            const r = order[k];
            if (seen[r]) return false;
            seen[r] = 1;
            if (k === 0) continue;
            const p = order[k - 1], a = rank[p], b = rank[r];
            if (a !== a) { if (b === b || p > r) return false; continue; }
            if (b !== b) continue;
            if (down ? a < b : a > b) return false;
            if (a === b && p > r) return false;
          }
          return true;
        };
        return check(false) && check(true);
      })()""")
    check(sorted_ok, "window: 5,000,000 keys with missing ones sorted exactly"
                     " both ways")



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
    for name in ("example", "hostile", "dense"):
        folder = make_folder(out_dir, name, source_dir)
        pages[name] = (run_quorvel(quorvel, folder), folder)
    pages["drive"] = (run_drive(quorvel, out_dir, source_dir), None)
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
            for name in ("example", "hostile"):
                overview, folder = pages[name]
                check_page(browser, overview, folder, name, out_dir)
                browser.open(overview, 1280, 900)
                check_address(browser, overview, name)
            check_map(browser, pages["dense"][0], out_dir)
            check_drive(browser, pages["drive"][0], out_dir)
            check_table_window(browser, pages["dense"][0],
                               "window.quorvelLargestBox = 2000;")
        finally:
            browser.close()


if __name__ == "__main__":
    main()
