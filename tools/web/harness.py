"""The browser checks' small harness: one failure type, one timeout, `check`, `wait_until`,
the game's automation `state()`, and a runner that takes the checks as a named list, runs each
whose dependencies passed, and reports what actually ran.

    checks = [Check("load", load), Check("touch", touch, needs=["load"]), ...]
    sys.exit(run_checks("web smoke", checks, context))
"""
import json
import sys
import time
import traceback

# Seconds for one wait on a slow machine (headless GL is drawn by the CPU).
TIMEOUT = 60


class Failure(AssertionError):
    """A check that did not hold; its message says what was seen."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, what, timeout=TIMEOUT, interval=0.05):
    """Polls `predicate()` until it returns something true, and returns that; a page that is
    navigating away meanwhile is asked again."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except RuntimeError as error:
            if "navigated" not in str(error) and "context" not in str(error):
                raise
            value = None
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def automation(browser, command):
    """One automation command on the page; an answer that is not ok fails the check."""
    answer = browser.automation(command)
    check(answer.get("ok"), "%s failed: %s" % (json.dumps(command), answer))
    return answer


def state(browser):
    return automation(browser, {"cmd": "state"})


def wait_state(browser, predicate, what, timeout=TIMEOUT):
    """The automation state once `predicate(state)` holds."""
    return wait_until(lambda: (lambda s: s if predicate(s) else None)(browser.automation({"cmd": "state"})),
                      what, timeout)


class Check:
    """A named check: `function(context)` raises Failure (or any error) when it does not hold,
    and may return a line for the report. It runs only when every check it `needs` passed."""

    def __init__(self, name, function, needs=()):
        self.name = name
        self.function = function
        self.needs = list(needs)


def run_checks(title, checks, context, on_failure=None):
    """Runs `checks` in order; prints a line per check and `N passed, M failed` (and skipped)
    counted from what ran. Returns the exit status: 0 when none failed or was skipped."""
    results = {}
    for item in checks:
        missing = [need for need in item.needs if results.get(need) != "passed"]
        if missing:
            results[item.name] = "skipped"
            print("%s: SKIPPED %s (needs %s)" % (title, item.name, ", ".join(missing)))
            continue
        try:
            line = item.function(context)
            results[item.name] = "passed"
            print("%s: ok %s%s" % (title, item.name, (": " + line) if line else ""))
        except Exception as error:  # every error of one check is that check's failure
            results[item.name] = "failed"
            kind = "" if isinstance(error, Failure) else "%s: " % type(error).__name__
            print("%s: FAILED %s: %s%s" % (title, item.name, kind, error))
            if not isinstance(error, Failure):
                traceback.print_exc(file=sys.stdout)
            if on_failure is not None:
                on_failure(item.name)
    counts = {kind: sum(1 for value in results.values() if value == kind) for kind in ("passed", "failed", "skipped")}
    summary = "%s: %d passed, %d failed" % (title, counts["passed"], counts["failed"])
    if counts["skipped"]:
        summary += ", %d skipped" % counts["skipped"]
    print(summary)
    return 0 if counts["failed"] == 0 and counts["skipped"] == 0 else 1
