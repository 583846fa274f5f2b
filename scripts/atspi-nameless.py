#!/usr/bin/python3
"""Walks the accessible tree that an application shows over AT-SPI and lists the push
buttons, toggle buttons, check boxes, sliders and level meters that a screen reader
would announce without a name, and the cart and jingle buttons that a screen reader could
not fire (each must be a push button whose first action is "Press").

    atspi-nameless.py [application-name] [seconds-to-wait]

Exit status: 0 when every one has a name, 1 when some have none, 2 when the application
never appeared on the accessibility bus. Run it through scripts/check-accessibility,
which starts the program on its own display and bus.
"""
import re
import sys
import time

import pyatspi

APP = sys.argv[1] if len(sys.argv) > 1 else "quelvora"
WAIT = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0

CHECKED = {
    pyatspi.ROLE_PUSH_BUTTON: "push button",
    pyatspi.ROLE_TOGGLE_BUTTON: "toggle button",
    pyatspi.ROLE_CHECK_BOX: "check box",
    pyatspi.ROLE_SLIDER: "slider",
    pyatspi.ROLE_PROGRESS_BAR: "progress bar",
    pyatspi.ROLE_LEVEL_BAR: "level bar",
}


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APP:
            return app
    return None


FIRED = re.compile(r"^(Cart|Jingle) \d+")


def first_action(node):
    try:
        action = node.queryAction()
        return action.getName(0) if action.nActions > 0 else ""
    except Exception:
        return ""


def walk(node, path, out):
    try:
        role = node.getRole()
        name = node.name or ""
        count = node.childCount
    except Exception:  # the widget went away while we looked
        return
    here = path + [node.getRoleName() + (f" '{name}'" if name else "")]
    if role in CHECKED:
        where = " > ".join(here[-3:])
        try:  # where it is on the screen, to find a nameless one by eye
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            where += f" at {box.x},{box.y} size {box.width}x{box.height}"
        except Exception:
            pass
        fires = first_action(node) if FIRED.match(name) else None
        out.append((CHECKED[role], name.strip(), node.description or "", where, fires))
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            walk(child, here, out)


def main():
    deadline = time.monotonic() + WAIT
    app = find_app()
    # The window is there some time after the application, and fills in steps: walk until
    # two walks in a row see the same controls.
    found = []
    previous = -1
    while time.monotonic() < deadline:
        if app is None:
            app = find_app()
        if app is not None:
            found = []
            walk(app, [], found)
            if found and len(found) == previous:
                break
            previous = len(found)
        time.sleep(0.5)
    if app is None:
        print(f"{APP}: not on the accessibility bus after {WAIT:.0f} s")
        return 2
    if not found:
        print(f"{APP}: no buttons, check boxes, sliders or meters seen in {WAIT:.0f} s")
        return 2
    counts = {}
    nameless = []
    unfirable = []
    fired = 0
    for role, name, description, where, fires in found:
        counts[role] = counts.get(role, 0) + 1
        if not name:
            nameless.append((role, where))
        if fires is not None:
            fired += 1
            if role != "push button" or fires.lower() != "press":
                unfirable.append((role, fires, where))
    print("seen: " + ", ".join(f"{n} {r}" for r, n in sorted(counts.items())))
    print(f"cart and jingle buttons seen: {fired}")
    status = 0
    if nameless:
        print(f"{len(nameless)} without a name:")
        for role, where in nameless:
            print(f"  {role}: {where}")
        status = 1
    else:
        print("every one has a name")
    # 24 carts and 18 jingles.
    if fired < 42:
        print("fewer than the 24 carts and 18 jingles were seen")
        status = 1
    for role, fires, where in unfirable:
        print(f"  not fired by a screen reader ({role}, first action '{fires}'): {where}")
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
