#!/usr/bin/python3
"""Presses a push button of a running program through the desktop accessibility bus (AT-SPI), as a screen reader
does: past any modal box, since the bus does not go through the window system's input.

Usage: atspi_press.py <seconds> <button name>
Exits 0 once the button's first action ran, 1 when no such button showed within the seconds.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

SKIP_CHILDREN = {Atspi.Role.TABLE, Atspi.Role.TREE_TABLE, Atspi.Role.LIST, Atspi.Role.TABLE_CELL}


def find(node, name):
    try:
        if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == name:
            return node
        if node.get_role() in SKIP_CHILDREN:
            return None
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            found = child is not None and find(child, name)
            if found:
                return found
    except gi.repository.GLib.Error:
        pass
    return None


def main():
    seconds, name = float(sys.argv[1]), sys.argv[2]
    deadline = time.monotonic() + seconds
    Atspi.set_timeout(2000, 5000)
    while time.monotonic() < deadline:
        button = find(Atspi.get_desktop(0), name)
        if button:
            button.get_action_iface().do_action(0)
            print(f"pressed {name}")
            return 0
        time.sleep(0.3)
    print(f"no button {name}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
