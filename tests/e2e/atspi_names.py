#!/usr/bin/python3
"""Reads a running program's objects through the desktop accessibility bus (AT-SPI), as a screen reader does.

Usage: atspi_names.py <seconds> <name>...
Walks every registered application (table cells left out: Qt names those itself) until each given name is
found or the seconds run out; exits 0 when all were found, 1 otherwise, printing what the bus showed.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

SKIP_CHILDREN = {Atspi.Role.TABLE, Atspi.Role.TREE_TABLE, Atspi.Role.LIST, Atspi.Role.TABLE_CELL}


def walk(node, deadline, path=""):
    if time.monotonic() > deadline:
        return
    try:
        name, role = node.get_name(), node.get_role()
    except gi.repository.GLib.Error:
        return
    here = f"{path}/{node.get_role_name()}:{name}"
    yield name, here
    if role in SKIP_CHILDREN:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, deadline, here)


def main():
    seconds, wanted = float(sys.argv[1]), set(sys.argv[2:])
    deadline = time.monotonic() + seconds
    Atspi.set_timeout(2000, 5000)
    seen = {}
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        seen = dict(walk(desktop, deadline))
        if wanted <= seen.keys():
            for name in sorted(wanted):
                print(f"found {seen[name]}")
            return 0
        time.sleep(0.3)
    print("missing: " + ", ".join(sorted(wanted - seen.keys())), file=sys.stderr)
    for name, path in seen.items():
        print(f"  {path}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
