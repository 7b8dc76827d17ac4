#!/usr/bin/python3
# What the overview window of a running program shows, tile by tile: its
# labels read over the accessibility bus (as widgets.py reads them) and the
# colour of each tile's clock taken from a picture of the X display, one
# line per tile:
#   COLOUR <TAB> CLOCK <TAB> LABEL <TAB> LABEL ...
# COLOUR is green, yellow, red or none: the one of the three clock colours
# that most of the clock's pixels have. A tile is a widget whose labels
# include one of mm:ss (or "--:--"); its other labels follow in the order of
# the tree (the room's name, the talk, the delay, the connection).
#   tiles.py PID [ROOM]   (DISPLAY names the program's display)
# With ROOM, only the tile whose labels include ROOM.
# With --wait, the tile whose labels include ROOM is found once and its clock
# watched in pictures of the display until it shows COLOUR, at most SECONDS;
# prints "watching" once it watches, then the wall clock ns of the first
# picture that shows it:
#   tiles.py PID --wait ROOM COLOUR SECONDS
import os
import subprocess
import sys
import tempfile
import time

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import widgets  # noqa: E402

ACCESSIBLE = "org.a11y.atspi.Accessible"
COLOURS = {"green": (0, 255, 0), "yellow": (255, 255, 0), "red": (255, 0, 0)}


def is_clock(text):
    return len(text) == 5 and text[2] == ":" and (text.replace(":", "").isdigit() or text == "--:--")


def walk(bus, name, path, depth, parent, groups):
    if depth > 40:
        return
    obj = bus.get_object(name, path)
    if depth > 0 and not widgets.showing(obj):
        return
    role = str(obj.GetRoleName(dbus_interface=ACCESSIBLE))
    if role == "label":
        props = dbus.Interface(obj, "org.freedesktop.DBus.Properties")
        text = str(props.Get(ACCESSIBLE, "Name")).replace("\t", " ").replace("\n", "\\n")
        box = [int(v) for v in widgets.extents(obj).split()] if widgets.extents(obj) else [0, 0, 0, 0]
        groups.setdefault(parent, []).append((text, box))
    for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
        walk(bus, str(child_name), str(child_path), depth + 1, path, groups)


def picture(box=None):
    crop = ["-crop", "%dx%d+%d+%d" % (box[2], box[3], box[0], box[1]), "+repage"] if box else []
    with tempfile.NamedTemporaryFile(suffix=".rgb") as f:
        subprocess.run(["import", "-window", "root"] + crop + ["-depth", "8", "rgb:" + f.name], check=True)
        if box:
            return box[2], open(f.name, "rb").read()
        size = subprocess.run(["xdpyinfo"], check=True, capture_output=True, text=True).stdout
        width = int(next(l for l in size.splitlines() if "dimensions:" in l).split()[1].split("x")[0])
        return width, open(f.name, "rb").read()


def colour(width, pixels, box):
    x, y, w, h = box
    counts = dict.fromkeys(COLOURS, 0)
    for row in range(max(y, 0), y + h):
        start = (row * width + max(x, 0)) * 3
        line = pixels[start:start + w * 3]
        for i in range(0, len(line) - 2, 3):
            r, g, b = line[i], line[i + 1], line[i + 2]
            for name, (cr, cg, cb) in COLOURS.items():
                if abs(r - cr) < 70 and abs(g - cg) < 70 and abs(b - cb) < 70:
                    counts[name] += 1
    best = max(counts, key=counts.get)
    return best if counts[best] >= 10 else "none"


def wait(groups, room, wanted, seconds):
    box = None
    for labels in groups.values():
        clocks = [l for l in labels if is_clock(l[0])]
        if clocks and any(t == room for t, _ in labels):
            box = clocks[0][1]
    if box is None:
        print(f"no tile of {room}", file=sys.stderr)
        return 1
    print("watching", flush=True)
    end = time.monotonic() + seconds
    seen = None
    while time.monotonic() < end:
        width, pixels = picture(box)
        now = time.time_ns()
        seen = colour(width, pixels, [0, 0, box[2], box[3]])
        if seen == wanted:
            print(now)
            return 0
        time.sleep(0.02)
    print(f"the tile of {room} shows {seen}, not {wanted}", file=sys.stderr)
    return 1


def main():
    pid = int(sys.argv[1])
    bus = widgets.a11y_bus()
    driver = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    groups = {}
    for name, path in root.GetChildren(dbus_interface=ACCESSIBLE):
        if driver.GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus") == pid:
            walk(bus, str(name), str(path), 0, "", groups)
    if len(sys.argv) > 2 and sys.argv[2] == "--wait":
        return wait(groups, sys.argv[3], sys.argv[4], float(sys.argv[5]))
    only = sys.argv[2] if len(sys.argv) > 2 else None
    width, pixels = picture()
    for labels in groups.values():
        clocks = [l for l in labels if is_clock(l[0])]
        if not clocks or (only is not None and not any(t == only for t, _ in labels)):
            continue
        clock = clocks[0]
        rest = [t for i, (t, _) in enumerate(labels) if i != labels.index(clock)]
        print("\t".join([colour(width, pixels, clock[1]), clock[0]] + rest))
    return 0


if __name__ == "__main__":
    sys.exit(main())
