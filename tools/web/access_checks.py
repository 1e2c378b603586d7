"""The page's motion preference and keyboard, the web smoke test's part for them:

1. a fresh profile's "Gerakan" follows the browser's prefers-reduced-motion: Normal in a browser
   that asks for nothing (checked on the smoke test's own browser), Kurangi in one started with
   --force-prefers-reduced-motion;
2. Tab, Shift+Tab, the arrows, a letter, Backspace and Space pressed as a physical keyboard does
   reach the game (its keyboard focus, the puzzle's letters) while the browser takes no action of
   its own: no key scrolls the page or takes the browser's focus off the canvas."""

import cdp
from harness import check, state, wait_state
from play import wait_for_riddle

# (key, code, key code) as a physical keyboard reports them.
TAB = ("Tab", "Tab", 9)
RIGHT = ("ArrowRight", "ArrowRight", 39)
LEFT = ("ArrowLeft", "ArrowLeft", 37)
DOWN = ("ArrowDown", "ArrowDown", 40)
UP = ("ArrowUp", "ArrowUp", 38)
BACKSPACE = ("Backspace", "Backspace", 8)
LETTER_A = ("a", "KeyA", 65)
SPACE = (" ", "Space", 32)

# Every keydown and keypress the page saw, and whether its default action was cancelled. Added
# once the game runs, so it sees what the game's own handlers decided.
RECORD_KEYS = ("window.dorimbaKeys = [];"
               "['keydown', 'keypress'].forEach(function (type) {"
               " window.addEventListener(type, function (event) {"
               "  window.dorimbaKeys.push([type, event.key, event.defaultPrevented]); }); });"
               "true")
PAGE_STAYS = ("[document.activeElement === document.getElementById('canvas'),"
              " window.scrollX, window.scrollY, document.scrollingElement.scrollTop,"
              " document.scrollingElement.scrollLeft]")


def check_motion(browser, expected):
    found = state(browser).get("settings", {}).get("motion")
    check(found == expected, "a fresh profile's motion setting is %r, expected %r" % (found, expected))


def press(browser, key, shift=False, text=""):
    browser.key(*key, shift=shift, text=text)
    name = ("Shift+" if shift else "") + (key[1] if key[0] != " " else "Space")
    stays = browser.evaluate(PAGE_STAYS)
    check(stays[0], "after %s the browser's focus left the canvas (now on %s)"
                % (name, browser.evaluate("document.activeElement && document.activeElement.tagName")))
    check(stays[1:] == [0, 0, 0, 0], "%s scrolled the page: %s" % (name, stays[1:]))
    return name


def check_keys(browser):
    """From the puzzle screen with nothing focused."""
    check(browser.evaluate(PAGE_STAYS)[0], "the canvas does not have the browser's focus once the game runs")
    browser.evaluate(RECORD_KEYS)
    press(browser, TAB)
    first = wait_state(browser, lambda s: s["focus"] != "", "Tab to focus a button")["focus"]
    press(browser, TAB)
    second = wait_state(browser, lambda s: s["focus"] not in ("", first),
                        "a second Tab to move the focus on from %s" % first)["focus"]
    press(browser, TAB, shift=True)
    wait_state(browser, lambda s: s["focus"] == first, "Shift+Tab to go back from %s to %s" % (second, first))
    press(browser, RIGHT)
    beside = wait_state(browser, lambda s: s["focus"] not in ("", first),
                        "ArrowRight to move the focus on from %s" % first)["focus"]
    press(browser, LEFT)
    wait_state(browser, lambda s: s["focus"] == first, "ArrowLeft to go back from %s to %s" % (beside, first))
    press(browser, DOWN)
    press(browser, UP)
    # The focus stays on a button whatever lies above and below it.
    wait_state(browser, lambda s: s["focus"] != "", "the focus to outlast ArrowDown and ArrowUp")
    # Letters and Backspace still play the puzzle while a button has the focus.
    before = state(browser)["puzzle"]["entered"]
    press(browser, LETTER_A, text="a")
    # The cursor steps over given letters before and after the box typed into, so they join the
    # entry with the A; one Backspace then takes the A away and keeps the given ones before it.
    typed = wait_state(browser, lambda s: "puzzle" in s and len(s["puzzle"]["entered"]) > len(before)
                       and s["puzzle"]["entered"].find("A", len(before)) >= 0,
                       "the letter A to be entered after %r" % before)["puzzle"]["entered"]
    press(browser, BACKSPACE)
    wait_state(browser, lambda s: "puzzle" in s and len(s["puzzle"]["entered"]) < len(typed)
               and typed.startswith(s["puzzle"]["entered"]), "Backspace to delete the A of %r" % typed)
    # Space presses the focused button: its popup takes the focus, or its screen replaces this one.
    focused = state(browser)
    press(browser, SPACE, text=" ")
    pressed = wait_state(browser, lambda s: s["focus"] != focused["focus"] or s["screen"] != focused["screen"],
                         "Space to press %s" % focused["focus"])
    keys = browser.evaluate("window.dorimbaKeys")
    let_through = [key for key in keys if not key[2] and key[1] != "Shift"]
    check(not let_through, "the browser's own action was not cancelled for %s" % let_through)
    check(any(key[0] == "keydown" and key[1] == " " for key in keys), "the page saw no Space: %s" % keys)
    return "%s, %s, %s; Space pressed %s (now %s, focus %r)" % (first, second, beside, focused["focus"],
                                                                pressed["screen"], pressed["focus"])


def run(page):
    """A second browser, on a fresh profile, that asks for reduced motion: its first start shows
    Kurangi, and the keyboard is checked there."""
    browser = cdp.Browser(extra_arguments=["--force-prefers-reduced-motion"])
    try:
        browser.navigate(page)
        wait_for_riddle(browser)
        check_motion(browser, "Kurangi")
        return check_keys(browser)
    except Exception:
        lines = browser.console_lines()
        if lines:
            print("web smoke: the reduced-motion page's last console lines:\n  " + "\n  ".join(lines[-25:]))
        raise
    finally:
        browser.close()
