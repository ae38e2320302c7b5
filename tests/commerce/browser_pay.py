#!/usr/bin/python3
"""Opens a pay page address in Debian's Chromium, headless, through chromium-driver, presses
the pay button as a player would, waits for the paid state and saves a screenshot.

Usage: browser_pay.py <page address> <screenshot.png>
Exit status 0 when the page shows the paid order; 2 when Chromium or its driver is missing."""
import os
import shutil
import sys
import tempfile

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as ec
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("browser_pay: python3-selenium is not installed", file=sys.stderr)
    sys.exit(2)


def main() -> int:
    url, shot = sys.argv[1], sys.argv[2]
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    browser_path = shutil.which("chromium") or "/usr/bin/chromium"
    if not os.path.exists(driver_path) or not os.path.exists(browser_path):
        print("browser_pay: chromium or chromium-driver is not installed", file=sys.stderr)
        return 2
    profile = tempfile.mkdtemp(prefix="dd-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = browser_path
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=900,900",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        # Chromium refuses to run as root with its sandbox.
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    try:
        driver.set_page_load_timeout(20)
        driver.get(url)
        WebDriverWait(driver, 10).until(ec.element_to_be_clickable((By.CSS_SELECTOR, "button[value='pay']")))
        driver.save_screenshot(shot)
        driver.find_element(By.CSS_SELECTOR, "button[value='pay']").click()
        WebDriverWait(driver, 10).until(ec.presence_of_element_located((By.CSS_SELECTOR, "dd.state.paid")))
        driver.save_screenshot(os.path.splitext(shot)[0] + "-paid.png")
        return 0
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
