#!/usr/bin/python3
"""Reads a running program's objects through the desktop accessibility bus (AT-SPI), as a screen reader does.

Usage: atspi_names.py <seconds> <want>...
Each <want> is one of:
  <name>                    an object with that name;
  labelled-by:<label>       an object whose labelled-by relation points to an object named <label>;
  no-english-under:<name>   nothing below the object named <name> has a name with a Latin word of three letters
                            or more (hidden objects included: a reader is told of them too).
Walks every registered application (table cells left out: Qt names those itself) until every want is met or the
seconds run out; exits 0 when all were met, 1 otherwise, printing what the bus showed.
"""
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

SKIP_CHILDREN = {Atspi.Role.TABLE, Atspi.Role.TREE_TABLE, Atspi.Role.LIST, Atspi.Role.TABLE_CELL}
LATIN_WORD = re.compile(r"[A-Za-z]{3,}")


def labels_of(node):
    out = []
    try:
        relations = node.get_relation_set()
    except gi.repository.GLib.Error:
        return out
    for relation in relations:
        if relation.get_relation_type() != Atspi.RelationType.LABELLED_BY:
            continue
        for i in range(relation.get_n_targets()):
            target = relation.get_target(i)
            if target is not None:
                out.append(target.get_name())
    return out


def walk(node, deadline, path="", under=()):
    """Yields (name, path, labels, names of the objects above it) for every object below `node`."""
    if time.monotonic() > deadline:
        return
    try:
        name, role = node.get_name(), node.get_role()
    except gi.repository.GLib.Error:
        return
    here = f"{path}/{node.get_role_name()}:{name}"
    yield name, here, labels_of(node), under
    if role in SKIP_CHILDREN:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, deadline, here, under + (name,))


def unmet(wanted, objects):
    names = {name for name, _, _, _ in objects}
    labels = {label for _, _, found, _ in objects for label in found}
    missing = []
    for want in wanted:
        if want.startswith("labelled-by:"):
            if want[len("labelled-by:"):] not in labels:
                missing.append(want)
        elif want.startswith("no-english-under:"):
            top = want[len("no-english-under:"):]
            if top not in names:
                missing.append(want)
                continue
            english = [path for name, path, _, under in objects if top in under and LATIN_WORD.search(name or "")]
            if english:
                missing.append(want + " (" + "; ".join(english) + ")")
        elif want not in names:
            missing.append(want)
    return missing


def main():
    seconds, wanted = float(sys.argv[1]), sys.argv[2:]
    deadline = time.monotonic() + seconds
    Atspi.set_timeout(2000, 5000)
    objects, missing = [], wanted
    while time.monotonic() < deadline:
        objects = list(walk(Atspi.get_desktop(0), deadline))
        missing = unmet(wanted, objects)
        if not missing:
            for name, path, labels, _ in objects:
                if name in wanted or any(f"labelled-by:{label}" in wanted for label in labels):
                    print(f"found {path}" + (f" labelled by {labels}" if labels else ""))
            return 0
        time.sleep(0.3)
    print("missing: " + ", ".join(missing), file=sys.stderr)
    for _, path, labels, _ in objects:
        print(f"  {path}" + (f" labelled by {labels}" if labels else ""), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
