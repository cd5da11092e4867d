"""Ky's window driven as a user would, from the keyboard and the mouse through the X server
(xdotool), and watched as a screen reader watches it, through AT-SPI (pyatspi)."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

WINDOW_TITLE = "Ky 16x16-32x32"


def _describe(accessible):
    try:
        return accessible.getRoleName(), accessible.name
    except Exception:  # the object went away before the event was read
        return "?", "?"


class Desktop:
    """The events a screen reader receives from ky, in order, as (type, role, name, detail)."""

    WATCHED = ("object:state-changed:focused", "window:activate", "window:deactivate",
               "object:text-changed:insert", "object:state-changed:showing")

    def __init__(self):
        self.events = []
        for kind in self.WATCHED:
            pyatspi.Registry.registerEventListener(self._record, kind)

    def _record(self, event):
        try:
            app = event.host_application.name
        except Exception:
            app = "?"
        if app != "ky":
            return
        role, name = _describe(event.source)
        self.events.append((event.type, role, name, event.detail1, event.any_data))

    def pump(self, seconds):
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.01)

    def wait_for(self, found, timeout=10.0):
        """Lets events in until found() holds; returns its last answer."""
        end = time.monotonic() + timeout
        while True:
            self.pump(0.05)
            answer = found()
            if answer or time.monotonic() > end:
                return answer

    def focus_moves(self):
        """Each (role, name) that received the focus, in order."""
        return [(role, name) for kind, role, name, detail, _ in self.events
                if kind.startswith("object:state-changed:focused") and detail == 1]

    def activations(self):
        return [(role, name) for kind, role, name, _, _ in self.events
                if kind.startswith("window:activate")]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def key(*keys):
    xdotool("key", "--delay", "60", *keys)


def type_text(text):
    xdotool("type", "--delay", "30", text)


def visible_ky_windows():
    """The mapped X windows of ky: the main window, a dialog, a popup list."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "ky"],
                           capture_output=True, text=True).stdout.split()
    return len(found)


def click(accessible, double=False):
    x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
    xdotool("click", "--repeat", "2" if double else "1", "--delay", "80", "1")


def find(root, role, name, depth=12):
    """The first showing descendant of root with that role and name."""
    if root is None:
        return None
    if _describe(root) == (role, name):
        return root
    if depth == 0:
        return None
    for index in range(root.childCount):
        child = root.getChildAtIndex(index)
        if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
            hit = find(child, role, name, depth - 1)
            if hit is not None:
                return hit
    return None


def has_state(accessible, state):
    return accessible is not None and accessible.getState().contains(state)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


class Ky:
    """One run of the ky program on the test desktop, in C locale so that Qt's dialog speaks
    English whatever the machine's language."""

    def __init__(self, desktop, program, folder, args=()):
        self.desktop = desktop
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_LOGGING_RULES="qt.accessibility.atspi.warning=false",
                   LC_ALL="C.UTF-8", LANGUAGE="")
        self.process = subprocess.Popen([program, *args], cwd=folder, env=env)
        self.app = desktop.wait_for(self._application, 20)
        if self.app is None:
            raise RuntimeError("ky did not appear on the accessibility bus")
        self.window = desktop.wait_for(lambda: self._active_window(WINDOW_TITLE), 20)
        if self.window is None:
            raise RuntimeError("ky's window never became active")

    def _application(self):
        registry = pyatspi.Registry.getDesktop(0)
        for index in range(registry.childCount):
            app = registry.getChildAtIndex(index)
            if app is not None and app.name == "ky" and app.childCount > 0:
                return app
        return None

    def _active_window(self, title):
        for index in range(self.app.childCount):
            window = self.app.getChildAtIndex(index)
            if window is not None and window.name == title and has_state(window,
                                                                         pyatspi.STATE_ACTIVE):
                return window
        return None

    def wait_active(self, title, timeout=10.0):
        return self.desktop.wait_for(lambda: self._active_window(title), timeout)

    def focused(self):
        """(role, name) of the control that has the focus, from the last focus event."""
        moves = self.desktop.focus_moves()
        return moves[-1] if moves else None

    def tab_to(self, role, name, limit=40):
        """Tabs until (role, name) has the focus; True once it has."""
        for _ in range(limit):
            if self.focused() == (role, name):
                return True
            before = len(self.desktop.focus_moves())
            key("Tab")
            self.desktop.wait_for(lambda: len(self.desktop.focus_moves()) > before, 3)
        return self.focused() == (role, name)

    def tab_walk(self, stops):
        """Presses Tab once per stop; what got the focus after each press (None if nothing)."""
        reached = []
        for _ in range(stops):
            before = len(self.desktop.focus_moves())
            key("Tab")
            moved = self.desktop.wait_for(lambda: len(self.desktop.focus_moves()) > before, 3)
            reached.append(self.focused() if moved else None)
        return reached

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class KyTestCase(unittest.TestCase):
    """Each test with a ky of its own, started in a folder that holds a copy of the sheet.
    Run as: TEST.py KY SHEET.bmp"""

    program = None
    sheet = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        cls.folder = tempfile.mkdtemp()
        cls.sheet_path = os.path.join(cls.folder, os.path.basename(cls.sheet))
        shutil.copy(cls.sheet, cls.sheet_path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def setUp(self):
        self.desktop.events.clear()
        self.ky = Ky(self.desktop, self.program, self.folder)
        self.addCleanup(self.ky.close)

    @classmethod
    def main(cls):
        cls.program, cls.sheet = map(os.path.abspath, sys.argv[1:3])
        unittest.main(argv=sys.argv[:1], verbosity=2)
