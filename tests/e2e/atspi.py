"""Drives the installed application from outside, as a screen reader sees it.

Everything is found by accessible role and name in the windows on screen; a
wait longer than Timeout, a crash or a control without a name fails the run.
"""
import os
import subprocess
import time

import pyatspi
from gi.repository import GLib

Timeout = 30.0
MostTabs = 40  # more controls than any window has
# How long one question to the application may take: the default 0.8 s fails
# while it fills a file name's completions; it gets all of Timeout in turns.
pyatspi.setTimeout(10000, 15000)

# The keys of the virtual screen's default keymap.
ModifierKeycodes = {"ctrl": 37, "shift": 50, "alt": 64}
Keysyms = {"Return": 0xFF0D, "BackSpace": 0xFF08, "Tab": 0xFF09, "Escape": 0xFF1B, "Delete": 0xFFFF,
           "space": 0x20, "Down": 0xFF54, "Up": 0xFF52, "Left": 0xFF51, "Right": 0xFF53,
           "Home": 0xFF50, "End": 0xFF57}

# The items of these hold data, not controls: a blank cell of a grid is an empty value.
DataRoles = {"table", "tree table", "list", "tree"}


class Failure(Exception):
    pass


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def descendants(node, into=lambda node: True):
    """Every element on screen under node, node itself first; into says whose children to visit."""
    if not showing(node):
        return
    yield node
    if into(node):
        for child in children(node):
            yield from descendants(child, into)


def describe(node):
    try:
        return f"{node.getRoleName()} \"{node.name}\""
    except Exception:
        return "an element no longer there"


def name(node):
    """The name as a screen reader reads it out, without the caption's colon."""
    return (node.name or "").strip().rstrip(":")


def titled(window, title):
    """Whether the window is titled title, with or without the program's name before it."""
    shown = (window.name or "").strip()
    return shown in (title, "Nummoteca - " + title)


def top_window(node):
    while (parent := node.parent) is not None and parent.getRoleName() != "application":
        node = parent
    return node


class Application:
    def __init__(self, program_folder, log):
        self.program_folder = program_folder
        self.log = log
        self.process = None

    def start(self):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        # A file, not a pipe: a pipe nobody reads would stall the application once full.
        with open(self.log, "wb") as errors:
            self.process = subprocess.Popen([os.path.join(self.program_folder, "nummoteca")],
                                            cwd=self.program_folder, env=env,
                                            stdout=subprocess.DEVNULL, stderr=errors)
        self.root = self.wait(self._find_root, "the application on the accessibility bus")

    def _find_root(self):
        for app in children(pyatspi.Registry.getDesktop(0)):
            try:
                if app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def errors(self):
        """What the application wrote on its standard error."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def check_alive(self):
        if self.process.poll() is not None:
            raise Failure(f"the application ended with status {self.process.returncode}")

    def wait(self, find, what, timeout=Timeout):
        """What find gives once it gives something; what names it, or says what there is instead if callable."""
        deadline = time.monotonic() + timeout
        while True:
            if self.process:
                self.check_alive()
            try:
                found = find()
            except GLib.GError as error:
                # Busy or between windows: asked again, until the deadline.
                found, busy = None, error
            else:
                busy = None
            if found:
                return found
            if time.monotonic() > deadline:
                said = what() if callable(what) else what
                raise Failure(f"after {timeout:.0f} s still no {said}" + (f" ({busy})" if busy else ""))
            time.sleep(0.1)

    def poll(self, find, seconds):
        """What find gives within seconds, or None: for conditions that may never hold."""
        deadline = time.monotonic() + seconds
        while not (found := find()) and time.monotonic() < deadline:
            time.sleep(0.05)
        return found

    def windows(self):
        return [w for w in children(self.root) if showing(w)]

    def window(self, title):
        """The window on screen titled title."""
        return self.wait(lambda: next((w for w in self.windows() if titled(w, title)), None), f"window \"{title}\"")

    def gone(self, title):
        self.wait(lambda: not any(titled(w, title) for w in self.windows()) or None, f"closing of window \"{title}\"")

    def closed(self, window):
        self.wait(lambda: not showing(window) or None, f"closing of {describe(window)}")

    def find(self, within, role, wanted):
        return self.wait(lambda: next((n for n in descendants(within) if n.getRoleName() == role and name(n) == wanted),
                                      None),
                         f"{role} \"{wanted}\" in {describe(within)}")

    def has(self, within, role, wanted):
        return any(n.getRoleName() == role and name(n) == wanted for n in descendants(within))

    def select(self, listing, start):
        """Selects the item of a list or grid whose name starts with start."""
        item = self.wait(lambda: next((c for c in children(listing) if (c.name or "").startswith(start)), None),
                         f"item \"{start}\" in {describe(listing)}")
        # Qt 6.4 offers no selection interface on lists: an item toggles its own selection.
        if not has_state(item, pyatspi.STATE_SELECTED):
            self.act(item, "Toggle")
        self.wait(lambda: has_state(item, pyatspi.STATE_SELECTED), f"selection of {describe(item)}")

    def selected(self, listing):
        """The names of the selected items: in a grid, the cells of the selected row."""
        return [c.name for c in children(listing) if has_state(c, pyatspi.STATE_SELECTED)]

    def in_reach(self, node):
        """Waits until node's window is the active one, the one that gets the keys."""
        # A user reaches only the window on top: a modal one blocks the others.
        window = top_window(node)
        self.wait(lambda: has_state(window, pyatspi.STATE_ACTIVE), f"{describe(window)} active for {describe(node)}")

    def reachable(self, node, action):
        """Waits until a user can do action on node."""
        self.in_reach(node)
        self.wait(lambda: action in actions(node), f"enabled {describe(node)}")

    def act(self, node, action):
        self.reachable(node, action)
        node.queryAction().doAction(actions(node).index(action))

    def press(self, node):
        """Presses a button with Space where it takes the focus, as from the keyboard."""
        self.reachable(node, "Press")
        if "SetFocus" in actions(node):
            # Not by its Press action: for a tool button, Qt answers that call only once the
            # command, and any window it opens, is done.
            self.focus(node)
            self.key("space")
        else:
            self.act(node, "Press")

    def toggle(self, node):
        self.act(node, "Toggle")

    def focus(self, node):
        """Gives node the focus: directly where it offers that, otherwise by Tab, as from the keyboard."""
        focused = lambda: has_state(node, pyatspi.STATE_FOCUSED)
        self.in_reach(node)
        if "SetFocus" in actions(node):
            node.queryComponent().grabFocus()
        else:
            for _ in range(MostTabs):
                if self.poll(focused, 0.5):
                    break
                self.key("Tab")
        self.wait(focused, f"focus on {describe(node)}")

    def type_into(self, node, text, also=()):
        """Replaces the field's text by typing, as a user does; also: other texts the field may make of it."""
        self.focus(node)
        self.clear(node)
        if text:
            pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
        if node.getRoleName() == "password text":
            # Qt gives no text of a password field, only its true length.
            held = lambda: "•" * node.queryText().characterCount
            typed = lambda: len(held()) == len(text)
        else:
            held = lambda: self.text(node)
            typed = lambda: held() in (text, *also)
        self.wait(typed, lambda: f"text \"{text}\" in {describe(node)}, which holds \"{held()}\"")

    def clear(self, node):
        """Empties the focused field; one that ignores Ctrl+A, key by key."""
        self.key("ctrl+a")
        self.key("BackSpace")
        for _ in range(node.queryText().characterCount):
            self.key("BackSpace")
            self.key("Delete")
        self.wait(lambda: node.queryText().characterCount == 0, f"empty {describe(node)}")

    def text(self, node):
        content = node.queryText()
        return content.getText(0, content.characterCount)

    def key(self, combination):
        """Presses a key, with modifiers: "Return", "ctrl+a"."""
        *mods, key = combination.split("+")
        held = [ModifierKeycodes[m] for m in mods]
        for code in held:
            pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESS)
        keysym = Keysyms.get(key, ord(key) if len(key) == 1 else None)
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
        for code in reversed(held):
            pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_RELEASE)
        time.sleep(0.05)

    def unnamed(self, window):
        """The roles of elements a user can focus or click that a screen reader cannot name."""
        found = []
        for node in descendants(window, into=lambda n: n.getRoleName() not in DataRoles):
            reachable = has_state(node, pyatspi.STATE_FOCUSABLE) or "Press" in actions(node)
            if reachable and not name(node):
                found.append(node.getRoleName())
        return found

    def ended(self, timeout=Timeout):
        """The exit status of the application, which must end within timeout."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the application did not end within {timeout:.0f} s")
