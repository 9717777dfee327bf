#!/usr/bin/env python3
"""The window as a screen reader sees it, through AT-SPI.

Starts the window on the virtual mouse with a report trace under its own X server (Xvfb) and the
D-Bus session this script runs in, finds the navigation buttons and a key label by role and name
in the accessibility tree, presses them through their AT-SPI actions and checks what the window
shows and what it sent to the mouse.

Usage: atspi_window_test.py PATH-TO-tkmv745x
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi

TIMEOUT = 40.0


def fail(message):
    print("FAIL: " + message, flush=True)
    raise SystemExit(1)


def wait_for(what, check, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = check()
        except Exception:  # the tree changes under us while the window works
            value = None
        if value:
            return value
        time.sleep(0.25)
    fail("timed out waiting for " + what)


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        fail("Xvfb did not start")
    return xvfb, ":" + number


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, depth=0):
    """The shown part of the tree below the application."""
    if node is None or depth > 12 or (depth > 0 and not showing(node)):
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


BUTTON = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)


def checked(node):
    state = node.getState()
    return state.contains(pyatspi.STATE_CHECKED) or state.contains(pyatspi.STATE_PRESSED)


def find(app, role, name=None, predicate=None):
    roles = role if isinstance(role, tuple) else (role,)
    try:
        app.clear_cache()
    except Exception:
        pass
    for node in walk(app):
        try:
            if node.getRole() not in roles:
                continue
            if name is not None and node.name != name:
                continue
            if predicate and not predicate(node):
                continue
            return node
        except Exception:
            continue
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in ("press", "toggle"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return wanted
    fail("%s %r has no press action (%s)" % (node.getRoleName(), node.name, names))


def trace_lines(path):
    try:
        with open(path) as f:
            return [l.split(" ", 1)[1].strip() for l in f if l[:1].isdigit()]
    except OSError:
        return []


def main():
    if len(sys.argv) != 2:
        fail("usage: atspi_window_test.py PATH-TO-tkmv745x")
    program = sys.argv[1]
    work = tempfile.mkdtemp(prefix="tkmv-atspi-")
    trace = os.path.join(work, "trace.txt")
    xvfb, display = start_xvfb()
    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_RUNTIME_DIR": work,
        "TMPDIR": work,
        "HOME": work,
    })
    env.pop("WAYLAND_DISPLAY", None)
    window = subprocess.Popen([program, "--virtual", "--trace", trace], env=env)
    try:
        run(window, trace)
    finally:
        window.terminate()
        try:
            window.wait(10)
        except subprocess.TimeoutExpired:
            window.kill()
        xvfb.terminate()
        xvfb.wait(10)


def run(window, trace):
    def the_app():
        if window.poll() is not None:
            fail("the window ended with exit code %d" % window.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "tkmv745x":
                return app
        return None

    app = wait_for("the window on the accessibility bus", the_app)
    try:  # read the tree as it is, not as cached from earlier events
        app.set_cache_mask(Atspi.Cache.NONE)
    except Exception:
        pass
    print("found the application %r" % app.name, flush=True)

    # The virtual mouse is found and read: the trace grows by the whole-image read and then rests.
    def read_done():
        lines = trace_lines(trace)
        if sum(1 for l in lines if l.startswith("in get-feature")) < 200:
            return False
        before = len(lines)
        time.sleep(1.5)
        return len(trace_lines(trace)) == before
    wait_for("the whole-image read of the virtual mouse", read_done)

    push = BUTTON
    office = wait_for("the \"Office Mode\" button",
                      lambda: find(app, push, "Office Mode", showing))
    advanced = find(app, push, "Advanced", showing)
    game = find(app, push, "Game Mode", showing)
    if not advanced or not game:
        fail("navigation buttons \"Advanced\" and \"Game Mode\" not found")
    if not checked(office):
        fail("\"Office Mode\" is not marked as the current profile")
    print("navigation buttons found by role and name", flush=True)

    # A key label: a push button of the key page whose name is the function it has. The default
    # image gives button 1 the left button.
    key = find(app, push, None,
               lambda n: showing(n) and n.name
               and n.name not in ("Office Mode", "Game Mode", "Third Mode")
               and "left" in n.name.lower())
    if key is None:
        fail("no key label named after the left button")
    print("key label found: %r" % key.name, flush=True)

    # Pressing the key label opens the function menu: a pop-up menu of menu items.
    press(key)
    menu = wait_for("the function menu", lambda: find(app, pyatspi.ROLE_MENU_ITEM, None, showing),
                    timeout=10)
    print("the key label opened the function menu (first item %r)" % menu.name, flush=True)

    # The profile switch goes to the mouse: "Game Mode" writes the user section, offset 164 last.
    before = len(trace_lines(trace))
    press(game)
    wait_for("\"Game Mode\" checked",
             lambda: checked(game), timeout=10)
    sent = [l for l in trace_lines(trace)[before:] if l.startswith("out set-feature 40 05 00")]
    offsets = [l.split()[5] for l in sent]
    if "A4" not in offsets:
        fail("the profile switch sent no write of offset 164: %s" % sent)
    if find(app, pyatspi.ROLE_MENU_ITEM, None, showing):
        fail("the function menu stayed open over the page switch")
    print("\"Game Mode\" switched the profile and wrote offsets %s" % " ".join(offsets), flush=True)

    # The page switch: "Advanced" shows the advanced page with its CPI bars.
    press(advanced)
    wait_for("the advanced page", lambda: find(
        app, pyatspi.ROLE_SLIDER, None,
        lambda n: showing(n) and n.name.startswith("CPI level")), timeout=10)
    if find(app, push, key.name, showing):
        fail("the key page is still shown after \"Advanced\"")
    if not checked(advanced):
        fail("\"Advanced\" is not marked as the current page")
    print("\"Advanced\" switched the page", flush=True)
    print("1 passed, 0 failed", flush=True)


if __name__ == "__main__":
    main()
