#!/usr/bin/env python3
"""Times an overview page in headless Chromium, with the browser test's
DevTools driver:

    overview_bench.py PAGE [RUNS]

Prints, for RUNS openings (5 unless given): the median time from the
navigation's start to its load event; then, in the last opened page, the
time of a sort by SNR (both ways) and of each keystroke of a filter text,
each measured until the browser has drawn the next frame.  Figures are
milliseconds.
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
  const start = performance.now();
  %s;
  await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
  return performance.now() - start;
})()"""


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
            sort = [browser.evaluate(TIMED % "document.querySelector("
                                     "'th[data-column=\"4\"]').click()")
                    for _ in range(2)]
            keys = []
            text = ""
            for letter in "link":
                text += letter
                keys.append(browser.evaluate(TIMED % (
                    "const f = document.getElementById('filter');"
                    f"f.value = '{text}';"
                    "f.dispatchEvent(new Event('input'))")))
        finally:
            browser.close()
    print(f"load {statistics.median(loads):.0f} "
          f"(runs: {' '.join(f'{t:.0f}' for t in loads)})")
    print(f"sort {max(sort):.0f} (up {sort[0]:.0f}, down {sort[1]:.0f})")
    print(f"keystroke {max(keys):.0f} "
          f"(each: {' '.join(f'{t:.0f}' for t in keys)})")


if __name__ == "__main__":
    main()
