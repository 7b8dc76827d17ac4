#!/usr/bin/env python3
"""Draws the Tavrin icon: the character 学 in blue on a cyan right triangle
that fills the upper-left half, the lower-right half transparent.

The strokes of the character are given once, on a 32 x 32 grid, and written
both as a scalable SVG and as a 32 x 32 XPM in the 16-colour palette (the XPM
is what the program builds in). The output is the same on every run.

    python3 assets/make-icon.py      # writes assets/tavrin.svg and assets/tavrin.xpm
"""
import math
import os

SIZE = 32
CYAN = "#00FFFF"
BLUE = "#0000FF"
STROKE = 2.2

# 学: three dots, the crown, then 子.
STROKES = [
    [(9.5, 3.5), (11.5, 6.5)],
    [(16, 3), (16.5, 6.5)],
    [(22.5, 3), (20.5, 6.5)],
    [(6, 12), (6, 9), (26, 9), (25.5, 12)],
    [(10, 13), (21, 13), (16, 17.5)],
    [(16, 17.5), (16, 27), (13, 26)],
    [(5, 20.5), (27, 20.5)],
]


def distance_to_segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    u = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + u * dx), py - (ay + u * dy))


def on_stroke(px, py):
    for stroke in STROKES:
        for a, b in zip(stroke, stroke[1:]):
            if distance_to_segment(px, py, a, b) <= STROKE / 2:
                return True
    return False


def pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    if on_stroke(cx, cy):
        return "b"
    if cx + cy <= SIZE:
        return "c"
    return " "


def write_xpm(path):
    rows = ['"' + "".join(pixel(x, y) for x in range(SIZE)) + '"' for y in range(SIZE)]
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("/* XPM */\n")
        f.write("static const char *tavrin[] = {\n")
        f.write(f'"{SIZE} {SIZE} 3 1",\n')
        f.write('"  c None",\n')
        f.write(f'"c c {CYAN}",\n')
        f.write(f'"b c {BLUE}",\n')
        f.write(",\n".join(rows))
        f.write("\n};\n")


def write_svg(path):
    lines = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">',
        f'  <polygon points="0,0 {SIZE},0 0,{SIZE}" fill="{CYAN}"/>',
        f'  <g fill="none" stroke="{BLUE}" stroke-width="{STROKE}" stroke-linecap="round" stroke-linejoin="round">',
    ]
    for stroke in STROKES:
        points = " ".join(f"{x:g},{y:g}" for x, y in stroke)
        lines.append(f'    <polyline points="{points}"/>')
    lines += ["  </g>", "</svg>"]
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_svg(os.path.join(here, "tavrin.svg"))
    write_xpm(os.path.join(here, "tavrin.xpm"))
