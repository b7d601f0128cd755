#!/usr/bin/env python3
"""Opens every web effect page in one headless Chromium session.

The writer program (first argument) writes the eight pages twice into a temporary folder, once
with plain picture names and once with hostile ones, and lists them as JSON. Each page must load
with no script error and no failed picture; the pages' own behaviour is driven as a visitor would:
the rollover, the slide show's ends, the watermark while scrolling, the slide-outs, the zoom
window, the album's thumbnails. Hostile names must add no script element and run nothing.

Exits 77 (skipped) only where Chromium, its driver or Selenium is not installed.
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

SKIP = 77


def import_selenium():
    try:
        from selenium import webdriver  # noqa: F401
        return True
    except ImportError:
        pass
    # The distribution's Selenium package belongs to the distribution's Python.
    system = "/usr/bin/python3"
    if (os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system)
            and not os.environ.get("BRM_BROWSER_CHECK_REEXEC")):
        os.environ["BRM_BROWSER_CHECK_REEXEC"] = "1"
        os.execv(system, [system] + sys.argv)
    return False


if not import_selenium():
    print("SKIPPED: python3-selenium is not installed")
    sys.exit(SKIP)

from selenium import webdriver  # noqa: E402
from selenium.common.exceptions import NoAlertPresentException, WebDriverException  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

# Collects every error event of the page (script errors and pictures that fail to load) from the
# very start of each document, beside the browser's own log.
ERROR_HOOK = """
window.__brmErrors = [];
window.addEventListener('error', function (e) {
  var t = e.target;
  if (t && t !== window && t.getAttribute) {
    // A picture with an empty address (the album's empty cells) is written so on purpose.
    if (t.getAttribute('src')) window.__brmErrors.push('load failed: ' + t.src);
  } else {
    window.__brmErrors.push(String(e.message));
  }
}, true);
"""


class Check:
    def __init__(self, driver, folder):
        self.driver = driver
        self.folder = folder
        self.failures = []

    def fail(self, page, text):
        self.failures.append(f"{page}: {text}")

    def expect(self, page, ok, text):
        if not ok:
            self.fail(page, text)
        return ok

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, seconds=5.0):
        end = time.monotonic() + seconds
        while True:
            value = condition()
            if value or time.monotonic() > end:
                return value
            time.sleep(0.05)

    def open(self, page):
        self.driver.get(pathlib.Path(self.folder, page).as_uri())
        self.wait(lambda: self.js("return document.readyState") == "complete")

    def errors(self):
        """Error-level entries of the browser's log and the page's own error events."""
        found = [f"{e['level']}: {e['message']}" for e in self.driver.get_log("browser")
                 if e["level"] in ("SEVERE", "WARNING")]
        found += self.js("return window.__brmErrors || []")
        return found

    def alert_text(self):
        """The text of the alert that is open, accepted; None when none opened."""
        def take():
            try:
                alert = self.driver.switch_to.alert
                text = alert.text
                alert.accept()
                return [text]
            except NoAlertPresentException:
                return None
        got = self.wait(take, 2.0)
        return got[0] if got else None

    def pictures_loaded(self, page):
        pending = "return Array.from(document.images).filter(i => i.getAttribute('src') && " \
                  "!(i.complete && i.naturalWidth > 0)).map(i => i.src)"
        self.wait(lambda: not self.js(pending), 3.0)
        left = self.js(pending)
        self.expect(page, not left, f"pictures not shown: {left}")

    def shown_name(self, element_script):
        src = self.js(f"return {element_script}.src")
        return urllib.parse.unquote(src.rsplit("/", 1)[-1])


def check_rollover(c, p):
    page = p["page"]
    up, over = c.js("return [BtnImg.src, BtnOverImg.src]")
    img = c.driver.find_element(By.NAME, "graphicholder")
    ActionChains(c.driver).move_to_element(img).perform()
    c.expect(page, c.wait(lambda: c.js("return document.graphicholder.src") == over),
             "pointing at the button does not show the mouse-over picture")
    ActionChains(c.driver).move_to_element_with_offset(img, 0, 300).perform()
    c.expect(page, c.wait(lambda: c.js("return document.graphicholder.src") == up),
             "leaving the button does not bring the first picture back")
    c.expect(page, c.js("return [document.graphicholder.width, document.graphicholder.height]")
             == [p["width"], p["height"]], "the button is not shown at its picture's size")


def check_slides(c, p):
    page, images = p["page"], p["images"]
    buttons = {b.get_attribute("value"): b for b in c.driver.find_elements(By.CSS_SELECTOR, "input[type=button]")}
    shown = lambda: c.shown_name("document.jscriptimg")  # noqa: E731
    c.expect(page, shown() == images[0], f"the first slide is {shown()!r}")
    buttons["Previous"].click()
    c.expect(page, c.alert_text() == "No more slides.", "Previous on the first slide gives no alert")
    for name in images[1:]:
        buttons["Next"].click()
        c.expect(page, c.wait(lambda: shown() == name), f"Next shows {shown()!r}, not {name!r}")
        c.pictures_loaded(page)
    buttons["Next"].click()
    text = c.alert_text()
    c.expect(page, text == "No more slides.", f"Next past the last slide alerts {text!r}")
    c.expect(page, shown() == images[-1], "the last slide does not stay after the alert")


def check_watermark(c, p):
    page, w, h = p["page"], p["width"], p["height"]
    # Content larger than the window so that the page scrolls both ways.
    c.js("var d = document.createElement('div'); d.style.width = '3000px'; d.style.height = '3000px';"
         "document.body.appendChild(d);")
    where = "var r = document.getElementById('watermark').getBoundingClientRect();" \
            "return [r.left, r.top, innerWidth, innerHeight, pageXOffset, pageYOffset];"
    for x, y in ((0, 0), (400, 900), (150, 2100)):
        c.js(f"window.scrollTo({x}, {y})")

        def placed():
            left, top, iw, ih, ox, oy = c.js(where)
            return (ox, oy) == (x, y) and left == iw - (w + 30) and top == ih - (h + 20)
        if not c.wait(placed, 3.0):
            c.fail(page, f"scrolled to {x},{y} the watermark stands at {c.js(where)[:2]}, "
                         f"not {w}+30 from the right and {h}+20 from the bottom of {c.js(where)[2:4]}")


def check_slideout(c, p, hidden):
    """`hidden`: where the slide-out starts, only its rightmost part showing at the left edge."""
    page, opener = p["page"], "img[name=menutop]"
    master = "document.getElementById('master')"
    start = c.js(f"return {master}.offsetLeft")
    c.expect(page, start == hidden, f"the slide-out starts at {start}, not {hidden}")
    c.driver.find_element(By.CSS_SELECTOR, opener).click()
    c.expect(page, c.wait(lambda: c.js(f"return {master}.offsetLeft") == 0),
             f"a click slides it to {c.js(f'return {master}.offsetLeft')}, not 0")
    c.driver.find_element(By.CSS_SELECTOR, opener).click()
    c.expect(page, c.wait(lambda: c.js(f"return {master}.offsetLeft") == hidden),
             "a second click does not slide it back")
    # It follows the page down while scrolling.
    c.js("var d = document.createElement('div'); d.style.height = '3000px'; document.body.appendChild(d);"
         "window.scrollTo(0, 700);")
    c.expect(page, c.wait(lambda: c.js(f"return {master}.offsetTop") == 710),
             f"scrolled by 700 it stands at {c.js(f'return {master}.offsetTop')}, not 710")


def check_zoom(c, p):
    page, w, h = p["page"], p["width"], p["height"]
    main = c.driver.current_window_handle
    c.driver.find_element(By.CSS_SELECTOR, "a").click()
    if not c.expect(page, c.wait(lambda: len(c.driver.window_handles) == 2), "clicking opens no zoom window"):
        return
    other = [x for x in c.driver.window_handles if x != main][0]
    c.driver.switch_to.window(other)
    size = c.wait(lambda: c.js("var i = document.images[0]; return i && i.complete && i.naturalWidth > 0 && "
                               "[i.width, i.height]"), 3.0)
    c.expect(page, size == [2 * w, 2 * h], f"the zoom window shows {size}, not {2 * w} x {2 * h}")
    left = c.errors()
    c.expect(page, not left, f"the zoom window reports {left}")
    c.driver.close()
    c.driver.switch_to.window(main)


def check_random(c, p):
    page = p["page"]
    names = c.js("return Array.from(document.images).map(i => decodeURIComponent(i.src.split('/').pop()))")
    c.expect(page, len(names) == 1 and names[0] in p["images"], f"shows {names}, not one of {p['images']}")


def check_album(c, p):
    page, images = p["page"], p["images"]
    cells = c.js("return document.querySelectorAll('td').length")
    c.expect(page, cells == (len(images) + 1) // 2 * 2, f"{cells} cells for {len(images)} pictures in 2 columns")
    links = c.js("return Array.from(document.links).map(a => a.getAttribute('href')).filter(h => h)")
    named = [urllib.parse.unquote(x) for x in links]
    c.expect(page, named == images, f"the album links {named}, not {images}")


def check_empty_list(c, p):
    page = p["page"]
    text = c.js("return document.body ? document.body.innerText : ''")
    c.expect(page, "undefined" not in text, f"the page shows {text!r}")
    c.expect(page, c.js("return document.images.length") == 0, "a page without pictures shows one")
    if p["effect"] == "slides":
        c.driver.find_element(By.CSS_SELECTOR, "input[value=Next]").click()
        text = c.alert_text()
        c.expect(page, text == "No more slides.", f"Next without slides alerts {text!r}")
    if p["effect"] == "album":
        c.expect(page, c.js("return document.querySelectorAll('td').length") == 0, "an album without pictures has cells")


CHECKS = {
    "button": check_rollover,
    "random": check_random,
    "slides": check_slides,
    "menu": lambda c, p: check_slideout(c, p, -120),
    # The writer leaves 20 pixels of the picture showing.
    "slideout": lambda c, p: check_slideout(c, p, 20 - p["width"]),
    "watermark": check_watermark,
    "zoom": check_zoom,
    "album": check_album,
}


def main():
    writer = sys.argv[1]
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_program = shutil.which("chromedriver")
    if not browser or not driver_program:
        print("SKIPPED: chromium or chromedriver is not installed")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="brm-web-") as folder:
        pages_folder = os.path.join(folder, "pages")
        os.mkdir(pages_folder)
        pages = json.loads(subprocess.run([writer, pages_folder], check=True, capture_output=True,
                                          text=True).stdout)
        options = webdriver.ChromeOptions()
        options.binary_location = browser
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--window-size=800,600", "--no-first-run", f"--user-data-dir={folder}/profile"):
            options.add_argument(a)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = webdriver.Chrome(service=Service(executable_path=driver_program), options=options)
        try:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": ERROR_HOOK})
            c = Check(driver, pages_folder)

            # The check itself sees a script that throws.
            probe = os.path.join(pages_folder, "probe-throws.html")
            pathlib.Path(probe).write_text("<html><body><script>undefinedFunction();</script></body></html>")
            c.open("probe-throws.html")
            if not c.errors():
                print("FAILED: a page that throws leaves no error in the browser's log")
                return 1

            scripts_of_plain = {}
            for p in pages:
                page = p["page"]
                try:
                    c.open(page)
                    c.pictures_loaded(page)
                    scripts = c.js("return document.scripts.length")
                    if p["hostile"]:
                        c.expect(page, scripts == scripts_of_plain[p["effect"]],
                                 f"{scripts} script elements, the page has {scripts_of_plain[p['effect']]}")
                        c.expect(page, not c.js("return document.querySelector('script:not([language])')"),
                                 "a script element the page does not write")
                    elif p["images"]:
                        scripts_of_plain[p["effect"]] = scripts
                    if p["images"]:
                        CHECKS[p["effect"]](c, p)
                    else:
                        check_empty_list(c, p)
                    c.expect(page, c.js("return window.pwned") is None, "a picture name ran script")
                    left = c.errors()
                    c.expect(page, not left, f"errors: {left}")
                except WebDriverException as e:
                    c.fail(page, f"{type(e).__name__}: {e.msg}")
                print(f"checked {page}")
        finally:
            driver.quit()

    for f in c.failures:
        print("FAILED:", f)
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
