#!/usr/bin/env python3
"""Fails when the top-level folders of a source tree include each other in a cycle.

Every file under ROOT/<folder>/ (platform sub-folders included) belongs to <folder>; an
`#include "x/..."` whose first segment is a folder of ROOT is an edge <folder> -> x. Includes of
files directly in ROOT (generated headers, main.cpp) and of system headers are not edges.

Usage: folder_cycles.py ROOT [--graph]
Prints each cycle as `a -> b -> a` and exits 1 if there is one; --graph prints every edge with
one include that makes it.
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = {".cpp", ".hpp", ".h", ".cc", ".ipp", ".in"}


def folder_graph(root: Path) -> dict[str, dict[str, str]]:
    """folder -> {included folder: "file: include" of the first include that makes the edge}."""
    folders = sorted(p.name for p in root.iterdir() if p.is_dir())
    graph: dict[str, dict[str, str]] = {folder: {} for folder in folders}
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for include in INCLUDE.findall(text):
                target = include.split("/", 1)[0]
                if "/" in include and target in graph and target != folder:
                    graph[folder].setdefault(
                        target, f"{path.relative_to(root)}: #include \"{include}\"")
    return graph


def strongly_connected(graph: dict[str, dict[str, str]]) -> list[list[str]]:
    """Tarjan's algorithm; returns the components with more than one folder."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    stack: list[str] = []
    on_stack: set[str] = set()
    found: list[list[str]] = []

    def visit(node: str) -> None:
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for succ in graph[node]:
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in graph:
        if node not in index:
            visit(node)
    return found


def one_cycle(graph: dict[str, dict[str, str]], component: list[str]) -> list[str]:
    """A shortest cycle through the component's first folder, as a path that ends where it starts."""
    members = set(component)
    start = component[0]
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for succ in sorted(graph[node]):
            if succ == start:
                return paths[node] + [start]
            if succ in members and succ not in paths:
                paths[succ] = paths[node] + [succ]
                queue.append(succ)
    return component + [start]


def main(argv: list[str]) -> int:
    if len(argv) < 2 or not Path(argv[1]).is_dir():
        print(__doc__.strip(), file=sys.stderr)
        return 2
    graph = folder_graph(Path(argv[1]))
    if "--graph" in argv[2:]:
        for folder, edges in graph.items():
            for target, why in sorted(edges.items()):
                print(f"{folder} -> {target}   ({why})")
    cycles = strongly_connected(graph)
    for component in cycles:
        cycle = one_cycle(graph, component)
        print("folder cycle: " + " -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {graph[a][b]}")
    if cycles:
        return 1
    print(f"no folder cycle among {len(graph)} folders of {argv[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
