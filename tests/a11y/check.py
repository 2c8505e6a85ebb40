"""Reads the program's window through the accessibility bus, as a screen reader
does, while driving it with real input.

Started by run.sh inside a private D-Bus session on a private X display. It
starts the program, finds it among the applications on the accessibility bus,
and checks that every control is there with the name and role a screen reader
announces; then it makes three station markers with the mouse and keyboard
and checks them the same way, and marks and unmarks them with clicks: each
must report its checked state, and tell a listening screen reader when that
state changes.

Usage: /usr/bin/python3 check.py PROGRAM
Exit status 0 when everything matched; otherwise a diff of what a screen
reader gets against what it should get, and the whole accessible tree.
"""

import difflib
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TITLE = "網咖介面_場地佈置"
APP_NAME = "cafelayout"
WAIT = 60  # seconds to wait for anything the program is expected to show (longer on a busy machine)
PANEL_X = 132  # the layout panel's left edge in the window's client area

# Where the controls are pressed, in the window's client area.
COUNT_FIELD = (106, 26)
OK_BUTTON = (65, 60)
MARKERS = {"PC1": (10, 10), "PC2": (65, 10), "PC3": (120, 10)}  # in the layout panel
MARKER_SIZE = (50, 30)


class Row:
    """One accessible object as a screen reader meets it."""

    def __init__(self, name, roles, parent, checked=None, box=None):
        self.name = name
        self.roles = roles  # the roles that announce it rightly; the first is shown
        self.parent = parent  # the name of the object that holds it
        self.checked = checked  # None: no checked state is expected either way
        self.box = box  # (x, y, w, h) in the client area; None: its place is not checked


def control_rows():
    return [
        Row(TITLE, ("frame", "window"), APP_NAME),
        Row("控制面板", ("panel",), TITLE),
        Row("新增台數：", ("label",), "控制面板"),
        Row("新增台數：", ("text", "entry"), "控制面板"),
        Row("OK", ("push button",), "控制面板"),
        Row("Reset", ("push button",), "控制面板"),
        Row("Load", ("push button",), "控制面板"),
        Row("Save", ("push button",), "控制面板"),
        Row("Exit", ("push button",), "控制面板"),
        Row("模式", ("panel", "grouping"), "控制面板"),
        Row("設計模式", ("radio button",), "模式", checked=False),
        Row("一般模式", ("radio button",), "模式", checked=True),
        Row("分隔線", ("split pane",), TITLE),
        Row("場地佈置", ("panel",), TITLE),
        Row("平面圖", ("image",), "場地佈置"),
    ]


def marker_rows(marked):
    rows = []
    for name, (x, y) in MARKERS.items():
        box = (PANEL_X + x, y) + MARKER_SIZE
        rows.append(Row(name, ("check box",), "場地佈置", checked=name in marked, box=box))
    return rows


# Roles of objects a person works with; each one showing must be expected.
CONTROL_ROLES = {
    "push button", "toggle button", "radio button", "check box", "text", "entry",
    "password text", "spin button", "combo box", "slider", "menu item", "link",
}


# ------------------------------------------------------------ the bus


class Node:
    def __init__(self, role, name, parent, states, box):
        self.role = role
        self.name = name
        self.parent = parent
        self.states = states
        self.box = box  # on the screen


def read_tree(app):
    """The application's objects, depth first, as (depth, Node) pairs."""
    out = []

    def walk(obj, depth, parent_name):
        role = obj.get_role_name()
        name = obj.get_name() or ""
        states = {Atspi.StateType(s).value_nick for s in obj.get_state_set().get_states()}
        box = None
        if "Component" in obj.get_interfaces():
            r = obj.get_extents(Atspi.CoordType.SCREEN)
            box = (r.x, r.y, r.width, r.height)
        out.append((depth, Node(role, name, parent_name, states, box)))
        for i in range(obj.get_child_count()):
            child = obj.get_child_at_index(i)
            if child is not None:
                walk(child, depth + 1, name)

    app.clear_cache()
    walk(app, 0, "")
    return out


def find_app(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue
    return None


def window_active(app):
    app.clear_cache()
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and window.get_name() == TITLE:
            return window.get_state_set().contains(Atspi.StateType.ACTIVE)
    return False


def pump_events():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


APP_PROCESS = None  # the program, once started


def poll(what, attempt, seconds=WAIT):
    """Calls attempt() every 0.1 s until it returns a value that is not None,
    for up to `seconds`, and returns that value; fails after that, or as soon
    as the program has ended."""
    deadline = time.monotonic() + seconds
    while True:
        pump_events()
        if APP_PROCESS is not None and APP_PROCESS.poll() is not None:
            raise Failure(f"{what}: the program ended, with status {APP_PROCESS.returncode}")
        try:
            result = attempt()
        except GLib.Error as error:  # an object went away while being read
            result, last_error = None, error
        else:
            last_error = None
        if result is not None:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"{what}: nothing after {seconds} s" + (f" ({last_error})" if last_error else ""))
        time.sleep(0.1)


class Failure(Exception):
    pass


# ------------------------------------------------------------ comparing


def describe(name, role, parent, checked, box, visible):
    line = f'"{name}": {role} in "{parent}"'
    if checked is not None:
        line += ", checked" if checked else ", not checked"
    if box is not None:
        line += " at ({},{}) {}x{}".format(*box)
    if not visible:
        line += ", not showing"
    return line


def compare(rows, tree, origin):
    """The expected and the found lines, or None for the found ones when they
    agree. Every object named like an expected one is described in the
    expected one's terms; controls nobody expects are listed as well."""
    expected = [describe(r.name, r.roles[0], r.parent, r.checked, r.box, True) for r in rows]
    by_name = {}
    for r in rows:
        by_name.setdefault(r.name, []).append(r)
    found = []
    extra = []
    for _, node in tree:
        named = by_name.get(node.name, [])
        # A label and the field it names share one name: match by role.
        row = next((r for r in named if node.role in r.roles), named[0] if named else None)
        if row is None:
            if node.role in CONTROL_ROLES and "showing" in node.states:
                extra.append(describe(node.name, node.role, node.parent, None, None, True))
            continue
        role = row.roles[0] if node.role in row.roles else node.role
        checked = None if row.checked is None else "checked" in node.states
        box = None
        if row.box is not None and node.box is not None:
            box = (node.box[0] - origin[0], node.box[1] - origin[1]) + node.box[2:]
        found.append((rows.index(row), describe(node.name, role, node.parent, checked, box, "showing" in node.states)))
    found = [line for _, line in sorted(found, key=lambda f: f[0])] + extra
    return expected, (None if found == expected else found)


def tree_text(tree):
    lines = []
    for depth, node in tree:
        states = ", ".join(sorted(node.states))
        lines.append(f'{"  " * depth}{node.role} "{node.name}" [{states}]')
    return "\n".join(lines)


def expect_tree(app, rows, origin, what):
    """Waits until the application's tree matches the rows; fails with a diff."""
    last = {}

    def attempt():
        tree = read_tree(app)
        expected, found = compare(rows, tree, origin)
        last.update(tree=tree, expected=expected, found=found)
        return True if found is None else None

    try:
        poll(what, attempt)
    except Failure:
        if "tree" not in last:
            raise
        diff = difflib.unified_diff(last["expected"], last["found"], "what a screen reader should get",
                                    "what it gets", lineterm="", n=len(last["expected"]))
        raise Failure(f"{what}: the accessible objects differ\n" + "\n".join(diff)
                      + "\n\nThe program's accessible tree:\n" + tree_text(last["tree"]))


# ------------------------------------------------------------ the screen


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def client_origin():
    def window():
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"],
                             capture_output=True, text=True).stdout.split()
        return ids[0] if ids else None

    info = run("xwininfo", "-id", poll("the window on the screen", window))
    x = re.search(r"Absolute upper-left X:\s+(-?\d+)", info)
    y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info)
    return int(x.group(1)), int(y.group(1))


def click(origin, point):
    # The program reads the pointer when it handles the press: a pause on
    # either side, as a person's hand would make.
    run("xdotool", "mousemove", str(origin[0] + point[0]), str(origin[1] + point[1]))
    time.sleep(0.3)
    run("xdotool", "click", "1")
    time.sleep(0.3)


def type_text(text):
    run("xdotool", "type", "--", text)
    time.sleep(0.3)


# ------------------------------------------------------------ the checks


def check(program):
    global APP_PROCESS
    # The listener is on the bus before the program starts: the program learns
    # at its start which events anyone listens to, and sends only those.
    Atspi.init()
    checked_events = []

    def on_checked(event):
        checked_events.append((event.source.get_name(), event.detail1))

    listener = Atspi.EventListener.new(on_checked)
    listener.register("object:state-changed:checked")

    log = open(program + ".log", "w")
    app_process = subprocess.Popen([program], cwd=program.rsplit("/", 1)[0], stdout=log, stderr=log)
    APP_PROCESS = app_process
    try:
        app = poll("the program on the accessibility bus", lambda: find_app(app_process.pid))
        app.set_cache_mask(Atspi.Cache.NONE)
        if app.get_name() != APP_NAME:
            raise Failure(f'the application is announced as "{app.get_name()}", not "{APP_NAME}"')

        origin = client_origin()
        expect_tree(app, control_rows(), origin, "at start")
        print("ok: the controls at start")

        # Typing goes to the active window; the program activates its own.
        poll("the window becoming active", lambda: True if window_active(app) else None)

        click(origin, COUNT_FIELD)
        type_text("3")
        click(origin, OK_BUTTON)
        expect_tree(app, control_rows() + marker_rows(set()), origin, "after making three markers")
        print("ok: three station markers, none marked")

        # Each click toggles one marker; the others keep their state.
        marked = set()
        for name in ["PC2", "PC3", "PC2", "PC1"]:
            x, y = MARKERS[name]
            checked_events.clear()
            click(origin, (PANEL_X + x + MARKER_SIZE[0] // 2, y + MARKER_SIZE[1] // 2))
            marked ^= {name}
            now = name in marked
            expect_tree(app, control_rows() + marker_rows(marked), origin, f"after a click on {name}")
            # A screen reader speaks the change when it is told of it, and
            # only of the marker that changed.
            want = (name, 1 if now else 0)
            try:
                poll(f"the checked-state event of {name}", lambda: True if want in checked_events else None)
            except Failure as failure:
                raise Failure(f"a click on {name} made it {'checked' if now else 'unchecked'}, but no screen "
                              f"reader was told ({failure}); state-changed:checked events: {checked_events}")
            if any(event != want for event in checked_events):
                raise Failure(f"a click on {name} told a screen reader of other changes: {checked_events}")
            print(f"ok: a click on {name} makes it {'checked' if now else 'unchecked'}, and says so")
        listener.deregister("object:state-changed:checked")
    finally:
        app_process.terminate()
        try:
            app_process.wait(10)
        except subprocess.TimeoutExpired:
            app_process.kill()
            app_process.wait()
        log.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        check(sys.argv[1])
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    print("PASS: a screen reader gets every control and every station marker rightly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
