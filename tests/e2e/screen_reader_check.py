#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# What a screen reader learns from the running Qt window through the AT-SPI registry: run by
# screen_reader_e2e.sh after F5 has filled the list with the sample page's 300 players.
# Typing «ар» must narrow the table and be heard (a children-changed event on the table and
# a name change of the count item carrying the new count); the filter box controls the table
# and the table is controlled by it; a column header's action sorts the list and its
# description then says so; the refresh item tells its key F5 and the menu bar F10; the
# caption editor and every other focusable object have names.
import subprocess
import sys
import threading
import time

import pyatspi

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def find(root, predicate, depth=0):
    if root is None or depth > 12:
        return None
    if predicate(root):
        return root
    # The table's cells are many and none of them is looked for here.
    if root.getRoleName() == "table":
        return None
    for i in range(root.childCount):
        found = find(root.getChildAtIndex(i), predicate, depth + 1)
        if found is not None:
            return found
    return None


def walk(root, visit, depth=0):
    if root is None or depth > 12:
        return
    visit(root)
    if root.getRoleName() == "table":
        return
    for i in range(root.childCount):
        walk(root.getChildAtIndex(i), visit, depth + 1)


desktop = pyatspi.Registry.getDesktop(0)
app = None
for _ in range(50):
    app = find(desktop, lambda a: a.getRoleName() == "application" and a.name == "varkon-status", 0)
    if app is not None:
        break
    time.sleep(0.1)
check(app is not None, "the program is not on the accessibility bus")
if app is None:
    sys.exit(1)

table = find(app, lambda a: a.getRoleName() == "table")
edit = find(app, lambda a: a.getRoleName() == "text" and a.name == "Фильтр игроков по имени")
count = find(app, lambda a: a.getRoleName() == "menu item" and a.name.startswith("Игроков в списке"))
check(table is not None and table.name == "Список игроков", "no table named «Список игроков»")
check(edit is not None, "no filter box named «Фильтр игроков по имени»")
check(count is not None, "no count item")
if failures:
    sys.exit(1)
refresh = find(app, lambda a: a.getRoleName() == "menu item" and a.name == "Обновить/Остановить")
check(refresh is not None and refresh.queryAction().getKeyBinding(0) == "F5",
      "«Обновить/Остановить» does not tell its key F5")
bar = find(app, lambda a: a.getRoleName() == "menu bar")
check(bar is not None and bar.queryAction().getKeyBinding(0) == "F10", "the menu bar does not tell its key F10")
check(table.queryTable().nRows == 300, "the table holds %d rows, not 300" % table.queryTable().nRows)

# Typing a filter is heard.
events = []


def heard(event):
    try:
        events.append((event.type, event.source.getRoleName(), event.source.name))
    except Exception:  # an object gone meanwhile
        pass


pyatspi.Registry.registerEventListener(heard, "object:children-changed", "object:property-change:accessible-name")


def type_filter():
    time.sleep(0.5)
    subprocess.run(["xdotool", "type", "--delay", "150", "ар"], check=True)
    time.sleep(1.5)
    pyatspi.Registry.stop()


threading.Thread(target=type_filter, daemon=True).start()
pyatspi.Registry.start()
rows = table.queryTable().nRows
check(rows == 19, "«ар» left %d rows, not 19" % rows)
check(any(t.startswith("object:children-changed") and r == "table" for t, r, _ in events),
      "no children-changed event on the table: %s" % events)
check(any(t == "object:property-change:accessible-name" and r == "menu item" and n.endswith(" 19")
          for t, r, n in events), "no name change of the count item to 19: %s" % events)
print("heard while typing: %s" % sorted(set((t, r) for t, r, _ in events)))

# The filter box and the table, both ways.
def targets(obj, relation):
    found = []
    for rel in obj.getRelationSet():
        if rel.getRelationType() == relation:
            found += [rel.getTarget(i) for i in range(rel.getNTargets())]
    return found


check(any(t.getRoleName() == "table" for t in targets(edit, pyatspi.RELATION_CONTROLLER_FOR)),
      "the filter box does not control the table")
check(any(t.getRoleName() == "text" for t in targets(table, pyatspi.RELATION_CONTROLLED_BY)),
      "the table is not controlled by the filter box")

# A header's action sorts: the karma column, greatest first.
header = table.queryTable().getColumnHeader(1)
check(header is not None and header.name == "Карма", "no header «Карма»")
action = header.queryAction()
check(action.nActions >= 1, "the header offers no action")
action.doAction(0)
time.sleep(0.5)
karma = [int(table.queryTable().getAccessibleAt(r, 1).name) for r in range(table.queryTable().nRows)]
check(karma == sorted(karma, reverse=True), "the header's action did not sort by karma: %s" % karma)
check(table.queryTable().getColumnHeader(1).description != "", "the sorted column does not say so")

# Tab from the filter box into the list puts the focus on a cell; F2 there opens the named caption editor.
subprocess.run(["xdotool", "key", "Tab"], check=True)
time.sleep(0.5)
focused = [table.queryTable().getAccessibleAt(r, c) for r in range(min(3, table.queryTable().nRows)) for c in range(5)]
check(any(cell.getState().contains(pyatspi.STATE_FOCUSED) for cell in focused), "Tab did not put the focus on a cell")
focus_events = []


def focused_now(event):
    if event.detail1 == 1:
        focus_events.append((event.source.getRoleName(), event.source.name))


def open_editor():
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "F2"], check=True)
    time.sleep(1.0)
    pyatspi.Registry.stop()


pyatspi.Registry.deregisterEventListener(heard, "object:children-changed", "object:property-change:accessible-name")
pyatspi.Registry.registerEventListener(focused_now, "object:state-changed:focused")
threading.Thread(target=open_editor, daemon=True).start()
pyatspi.Registry.start()
check(("text", "Имя игрока") in focus_events, "the caption editor took the focus unnamed: %s" % focus_events)
subprocess.run(["xdotool", "key", "Escape"], check=True)

# Every focusable object has a name.
unnamed = []
walk(app, lambda a: unnamed.append(a.getRoleName()) if a.getState().contains(pyatspi.STATE_FOCUSABLE) and not a.name else None)
check(not unnamed, "focusable objects without a name: %s" % unnamed)

sys.exit(1 if failures else 0)
