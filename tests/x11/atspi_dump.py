#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader sees of one application, through AT-SPI.

  atspi_dump.py tree APP               the application's accessible tree as JSON
  atspi_dump.py act APP ROLE NAME ACT  performs action ACT of the showing object
  atspi_dump.py listen APP SECONDS     the application's name and description
                                       changes and what takes the focus (with its
                                       siblings), a JSON object a line, after a
                                       line "ready"; for SECONDS at most

Exit codes: 0 done, 2 application or object not there (yet), 3 no such action,
4 pyatspi missing.
"""

import json
import sys

try:
    import pyatspi
except ImportError as e:
    print("pyatspi: %s" % e, file=sys.stderr)
    sys.exit(4)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


# pyatspi's constants by value: ROLE_PUSH_BUTTON is "push button". The role's
# own name differs between releases (AT-SPI 2.46 says "push button", 2.56
# "button"), and so does the type getRole() returns.
ROLES = {}
for constant, value in sorted(vars(pyatspi).items()):
    if constant.startswith("ROLE_") and constant != "ROLE_LAST_DEFINED" and \
            isinstance(value, int):
        ROLES.setdefault(int(value), constant[5:].replace("_", " ").lower())


def role(obj):
    value = int(obj.getRole())
    return ROLES.get(value, obj.getRoleName())


def describe(obj):
    node = {
        "name": obj.name or "",
        "role": role(obj),
        "description": obj.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in obj.getState().getStates()),
        "actions": [],
        "children": [],
    }
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        node["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    try:
        action = obj.queryAction()
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            node["children"].append(describe(child))
    return node


def find(obj, wanted, name):
    if role(obj) == wanted and obj.name == name and \
            obj.getState().contains(pyatspi.STATE_SHOWING):
        return obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        found = find(child, wanted, name) if child is not None else None
        if found is not None:
            return found
    return None


EVENTS = ("object:property-change:accessible-name",
          "object:property-change:accessible-description",
          "object:state-changed:focused")


def listen(name, seconds):
    from gi.repository import GLib

    # Qt sends the object, not its new text, with a name change: the name
    # is read back from the source, as a screen reader does.
    def heard(event):
        try:
            if event.host_application is None or event.host_application.name != name:
                return
            if event.type.startswith("object:state-changed:") and not event.detail1:
                return
            source = event.source
            what = {
                "type": event.type,
                "name": source.name or "",
                "description": source.description or "",
                "role": role(source),
            }
            # A popup menu is not in the application's tree; a reader learns
            # its entries from the one that takes the focus.
            parent = source.parent
            if event.type == "object:state-changed:focused" and parent is not None:
                what["siblings"] = [c.name or "" for c in parent if c is not None]
            print(json.dumps(what, ensure_ascii=False), flush=True)
        except Exception as e:  # one object gone must not end the listening
            print("%s: %s" % (type(e).__name__, e), file=sys.stderr, flush=True)

    pyatspi.Registry.registerEventListener(heard, *EVENTS)
    GLib.timeout_add_seconds(seconds, pyatspi.Registry.stop)
    print("ready", flush=True)
    pyatspi.Registry.start()
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "tree":
        app = application(argv[2])
        if app is None:
            return 2
        json.dump(describe(app), sys.stdout)
        return 0
    if len(argv) == 6 and argv[1] == "act":
        app = application(argv[2])
        target = find(app, argv[3], argv[4]) if app is not None else None
        if target is None:
            return 2
        action = target.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == argv[5]:
                return 0 if action.doAction(i) else 3
        return 3
    if len(argv) == 4 and argv[1] == "listen":
        return listen(argv[2], int(argv[3]))
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Exception as e:  # the application went away or is not answering yet
        print("%s: %s" % (type(e).__name__, e), file=sys.stderr)
        sys.exit(2)
