"""ZECHOMAT's window as a screen reader sees it through AT-SPI (pyatspi).

Run by atspi_test.sh inside a D-Bus session with the accessibility bus, the
window on an X display: python3 atspi_check.py WINDOW_ID HEADLESS_DIR.
HEADLESS_DIR holds the headless run's semantics documents (main.json,
files.json, curve.json, question.json) and its announcements
(announcements.jsonl). Prints one line per failure and exits 1 on any.
"""

import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

window, headless = sys.argv[1], sys.argv[2]
failures = []
events = []  # (kind, role, name) in the order heard


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)


def pump(seconds=0.0):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def until(condition, what, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        try:
            value = condition()
        except Exception:  # an object that went while it was read
            value = None
        if value:
            return value
        time.sleep(0.05)
    check(False, "timed out waiting for " + what)
    return None


def heard(event):
    if not event.detail1:  # a state lost: the gain is what a screen reader follows
        return
    try:
        source = event.source
        live = [a for a in source.getAttributes() if a.startswith("live:")]
        events.append((event.type, source.getRoleName(), source.name, live))
    except Exception:
        pass


pyatspi.Registry.registerEventListener(
    heard, "object:state-changed:focused", "object:state-changed:showing"
)
# As a screen reader does: the tree's changes keep the client's copy of it
# up to date however early it first looked.
pyatspi.Registry.registerEventListener(
    lambda event: None, "object:children-changed", "object:property-change"
)


def key(*names):
    subprocess.run(["xdotool", "key", "--window", window, *names], check=True, timeout=20)


def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == "ZECHOMAT":
            return a
    return None


def walk(obj):
    yield obj
    for child in obj:
        if child is not None:
            yield from walk(child)


def find(role, name=None, within=None):
    root = within or frame()
    # What the client kept of the tree may be older than its listeners.
    root.clear_cache()
    for o in walk(root):
        if o.getRoleName() == role and (name is None or o.name == name):
            return o
    return None


def frame():
    a = app()
    return a[0] if a and a.childCount else None


def text(obj):
    t = obj.queryText()
    return t.getText(0, -1)


def states(obj):
    return obj.getState()


def semantics(name):
    with open(f"{headless}/{name}.json", encoding="utf-8") as f:
        return json.load(f)


def nodes(tree):
    for n in tree["children"]:
        yield n
        yield from nodes(n)


def node(tree, role, name=None):
    for n in nodes(tree):
        if n["role"] == role and (name is None or n["name"] == name):
            return n
    return None


# --- The application, its frame and the toolbar ------------------------------
a = until(app, "the application ZECHOMAT on the bus")
if a is None:
    sys.exit(1)
check(a.getRoleName() == "application", "ZECHOMAT is no application")
f = until(frame, "the window's frame")
check(f.getRoleName() == "frame" and f.name == "ZECHOMAT", "no frame named ZECHOMAT")
main = semantics("main")
until(lambda: find("push button", "Blutalkohol"), "the toolbar")
for n in main["children"]:
    if n["role"] != "button":
        continue
    b = find("push button", n["name"])
    check(b is not None, f"no push button {n['name']}")
    if b is None:
        continue
    check(b.description == n["action"], f"{n['name']} does {b.description!r}, not {n['action']!r}")
    action = b.queryAction()
    check(action.nActions == 1 and action.getName(0) == "click", f"{n['name']} cannot be clicked")
    box = b.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    x1, y1, x2, y2 = n["rect"]
    check((box.x, box.y, box.width, box.height) == (x1, y1, x2 - x1 + 1, y2 - y1 + 1),
          f"{n['name']} lies at {box}, not at {n['rect']}")
def value_label(n, within=None):
    # A value's label is named with what it shows; its text is the value.
    return find("label", f"{n['name']}: {n['value']}", within)


for n in main["children"]:
    if n["role"] == "value":
        label = value_label(n)
        check(label is not None and text(label) == n["value"], f"the value {n['name']} is not shown")

# --- The file list and its selection, in a modal dialog -----------------------
key("ctrl+l")
files = semantics("files")
dialog = until(lambda: find("dialog", "LADEN"), "the file list's dialog")
if dialog is not None:
    check(states(dialog).contains(pyatspi.STATE_MODAL), "the file list's dialog is not modal")
    want = node(files, "list")
    lst = find("list", want["name"], dialog)
    check(lst is not None, "no list of files")
    if lst is not None:
        rows = [(o.name, states(o).contains(pyatspi.STATE_SELECTED)) for o in lst]
        check(rows == [(o["name"], o["selected"]) for o in want["children"]],
              f"the list shows {rows}")
        chosen = lst.querySelection()
        check(chosen.nSelectedChildren == 1 and chosen.getSelectedChild(0).name == want["value"],
              "the list's selection is not its chosen row")
        until(lambda: states(lst[0]).contains(pyatspi.STATE_FOCUSED), "the focus on the chosen row")
key("Return")
until(lambda: find("dialog", "LADEN") is None and find("label", "Datei: MUSTER1"),
      "MUSTER1 loaded")

# --- The curve: a table of 24 rows, and the peak ------------------------------
curve = semantics("curve")
find("push button", "Blutalkohol").queryAction().doAction(0)
window_dialog = until(lambda: find("dialog", "BLUTALKOHOLKONZENTRATION / ZEIT"), "the curve")
peak_node = node(curve, "value", "Höchstwert in Promille")
peak = until(lambda: value_label(peak_node), "the peak")
if peak is not None:
    check(text(peak) == peak_node["value"], f"the peak says {text(peak)!r}, not {peak_node['value']!r}")
want = node(curve, "table")
table = find("table", want["name"])
check(table is not None, "no table of the curve")
if table is not None:
    t = table.queryTable()
    check(t.nRows == 24 and len(want["children"]) == 24, f"the table has {t.nRows} rows")
    check(t.nColumns == len(want["columns"]), f"the table has {t.nColumns} columns")
    check([t.getColumnDescription(c) for c in range(t.nColumns)] == want["columns"],
          "the table's column headers differ")
    check(t.getColumnHeader(1).name == want["columns"][1], "no header object for a column")
    for r, row in enumerate(want["children"]):
        cells = [t.getAccessibleAt(r, c).name for c in range(t.nColumns)]
        check(cells == row["cells"], f"row {r + 1} shows {cells}, not {row['cells']}")

# --- A question: an alert, modal, answered through its button -----------------
question = semantics("question")
find("push button", "Zurücksetzen").queryAction().doAction(0)
want = node(question, "dialog", "ALLE DATEN ZURÜCKSETZEN")
alert = until(lambda: find("alert", want["name"]), "the reset question")
if alert is not None:
    check(states(alert).contains(pyatspi.STATE_MODAL), "the question is not modal")
    check(alert.description == want["question"], f"the question asks {alert.description!r}")
    find("push button", "Nein", alert).queryAction().doAction(0)
    until(lambda: find("alert") is None, "the question answered")
pump(0.5)

# --- The events, in the program's order ---------------------------------------
with open(f"{headless}/announcements.jsonl", encoding="utf-8") as f:
    announced = [json.loads(line) for line in f if line.strip()]
said = [(name, live) for kind, role, name, live in events
        if kind == "object:state-changed:showing" and role == "notification"]
expected = [(a["text"], ["live:" + a["live"]]) for a in announced]
check(said == expected, f"announced {said}, not {expected}")
focus = [name for kind, role, name, live in events if kind == "object:state-changed:focused"]
for name in ["MUSTER1.ZEC", "Laden", "Bier", "Ja", "Zurücksetzen"]:
    check(name in focus, f"no focus on {name} (heard {focus})")
order = [n for n in focus if n in ("MUSTER1.ZEC", "Bier", "Ja")]
check(order[:3] == ["MUSTER1.ZEC", "Bier", "Ja"], f"the focus moved as {focus}")

print(f"{len(events)} events; {len(said)} announcements; focus {focus}", flush=True)
sys.exit(1 if failures else 0)
