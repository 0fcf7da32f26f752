#!/usr/bin/env python3
"""Writes the fuzzer's seed files: a few tiny project files, valid and damaged."""
import os
import struct
import sys


def single(value):
    return struct.pack("<f", value) + bytes(4)


def int16(value):
    return struct.pack("<h", value) + bytes(6)


def project(points, links, rate=0.0):
    data = single(len(points) - 1) + single(len(links) - 1) + single(rate)
    for x, y in points:
        data += single(x) + single(y)
    for p1, p2, muscle, phase, bias, stiffness in links:
        data += int16(p1) + int16(p2) + int16(muscle)
        data += single(phase) + single(bias) + single(stiffness)
    return data


triangle = project(
    [(5.5, 5.5), (10.5, 5.5), (7.5, 9.5)],
    [(1, 0, 0, 0.0, 0.0, 1.0), (2, 0, -1, 0.3, 0.75, 1.0), (2, 1, 0, 0.0, 0.0, 0.2)],
    0.01,
)
# Every value at the bound a file may hold, and one just past it.
far = 1e4
bounds = project(
    [(-far, -far), (far, far), (65.5, 98.5), (66.5, 98.5)],
    [(1, 0, -1, 1e4, 1e3, 1e3), (2, 0, -1, -1e4, -1e3, 0.0), (3, 2, -1, 0.5, 1e3, 1.0),
     (3, 3, -1, 0.0, 1e3, 1e3)],
    0.05,
)
seeds = {
    "empty.sv2": project([], []),
    "one_link.sv2": project([(1.5, 2.5), (3.5, 4.5)], [(1, 0, 0, 0.0, 0.0, 1.0)]),
    "points_only.sv2": project([(1.5, 2.5), (3.5, 4.5), (5.5, 6.5)], [], -0.05),
    "triangle.sv2": triangle,
    "triangle_cut.sv2": triangle[:-9],
    "bad_endpoint.sv2": project([(1.5, 2.5)], [(0, 7, 0, 0.0, 0.0, 1.0)]),
    "bounds.sv2": bounds,
    "past_bounds.sv2": project([(1.5, 2.5), (1e5, 2.5)], [(1, 0, -1, 0.0, 1001.0, 1.0)]),
}

folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
