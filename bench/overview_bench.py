#!/usr/bin/env python3
"""Times an overview page in headless Chromium, with the browser test's
DevTools driver:

    overview_bench.py PAGE [RUNS]

Prints, for RUNS openings (5 unless given): the median time from the
navigation's start to its load event; then, in the last opened page, each
measured until the browser has drawn the next frame: three zoom steps
(the + button), five frames of a drag across the map, the selection of a
network (a click on a row of the table), a sort by SNR (both ways) and
each keystroke of a filter text.  Each line is a name, the figure that
counts (the median of the loads, the slowest of the others) and the
figures it comes from.  Figures are milliseconds.
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "browser"))
from overview_test import Browser  # noqa: E402

# Runs `action` in the page and waits for the frame after it.
TIMED = """(async () => {
  %s
  const start = performance.now();
  %s;
  await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
  return performance.now() - start;
})()"""

# A drag across the map: a press in its middle, then moves of 40 pixels.
PRESS = """const svg = document.getElementById('chart');
  svg.scrollIntoView({block: 'center'});
  const box = svg.getBoundingClientRect();
  const x = box.left + box.width / 2, y = box.top + box.height / 2;
  if (window.__dragged === undefined) {
    window.__dragged = 0;
    svg.dispatchEvent(new MouseEvent('mousedown',
        {button: 0, clientX: x, clientY: y, bubbles: true}));
  }
  window.__dragged += 40;"""
MOVE = """window.dispatchEvent(new MouseEvent('mousemove',
      {clientX: x + window.__dragged, clientY: y, bubbles: true}))"""


def timed(browser, action, setup=""):
    return browser.evaluate(TIMED % (setup, action))


def line(name, figure, parts):
    print(f"{name} {figure:.0f} ({' '.join(f'{t:.0f}' for t in parts)})")


def main():
    page = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(profile)
        try:
            loads = []
            for _ in range(runs):
                browser.open(page, 1280, 900)
                loads.append(browser.evaluate(
                    "(() => { const n = performance.getEntriesByType("
                    "'navigation')[0]; return n.loadEventStart - n.startTime;"
                    " })()"))
            has_map = browser.evaluate(
                "document.getElementById('zoom-in') !== null")
            zooms, pans = [], []
            if has_map:
                zooms = [timed(browser, "document.getElementById("
                               "'zoom-in').click()") for _ in range(3)]
                pans = [timed(browser, MOVE, PRESS) for _ in range(5)]
                browser.evaluate("window.dispatchEvent(new MouseEvent("
                                 "'mouseup', {bubbles: true}))")
            select = timed(browser, "document.querySelector("
                           "'#rows tr:not(.pad)').click()")
            sort = [timed(browser, "document.querySelector("
                          "'th[data-column=\"4\"]').click()")
                    for _ in range(2)]
            keys = []
            text = ""
            for letter in "link":
                text += letter
                keys.append(timed(browser, (
                    "const f = document.getElementById('filter');"
                    f"f.value = '{text}';"
                    "f.dispatchEvent(new Event('input'))")))
        finally:
            browser.close()
    line("load", statistics.median(loads), loads)
    if zooms:
        line("zoom", max(zooms), zooms)
        line("pan", max(pans), pans)
    line("select", select, [select])
    line("sort", max(sort), sort)
    line("keystroke", max(keys), keys)


if __name__ == "__main__":
    main()
