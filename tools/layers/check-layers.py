#!/usr/bin/env python3
"""Checks that the layers under src/ lean only downwards.

Each folder of src/ is one static library. A layer may link and include only
layers below it, an include names the layer it comes from ("storage/TArchivio.h"),
and the layers below the windows link no widget module, so the command line can
use them. Reads the includes and the nmt_layer()/target_link_libraries() lines.
Usage: check-layers.py [project root]   (exit 1 and one line per fault)
"""
import pathlib
import re
import sys

# Higher numbers sit higher; a layer leans only on lower numbers. Layers of one
# number do not lean on each other: the editor, the list and print windows and
# the media windows meet only through ui's card on screen and the window flow.
RANKS = {
    "storage": 0,
    "reportcore": 1, "backup": 1,
    "import": 2,
    "ui": 3, "cli": 3,
    "editor": 4, "reports": 4, "media": 4,
    "collection": 5,
    "shell": 6,
}
WIDGET_FREE = {"storage", "reportcore", "backup", "import", "cli"}
WIDGET_MODULES = {"Widgets", "PrintSupport", "Multimedia", "MultimediaWidgets", "Svg", "Charts", "OpenGLWidgets"}

LINK_LINE = re.compile(r"\b(?:nmt_layer|target_link_libraries)\s*\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def links_of(src):
    links = {}
    for cmake in sorted(src.glob("*/CMakeLists.txt")):
        for target, rest in LINK_LINE.findall(cmake.read_text()):
            if target in RANKS:
                links.setdefault(target, set()).update(rest.split())
    return links


def closure(layer, links):
    seen, todo = set(), [layer]
    while todo:
        for used in links.get(todo.pop(), ()):
            if used in RANKS and used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def faults(root):
    src = root / "src"
    found = []
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for name in folders:
        if name not in RANKS:
            found.append(f"src/{name}: a folder that is no known layer")
    links = links_of(src)
    for layer, used in sorted(links.items()):
        for item in sorted(used):
            if item in RANKS and RANKS[item] >= RANKS[layer]:
                found.append(f"src/{layer}/CMakeLists.txt: links {item}, which is not below {layer}")
            module = item.removeprefix("Qt6::")
            if layer in WIDGET_FREE and item.startswith("Qt6::") and module in WIDGET_MODULES:
                found.append(f"src/{layer}/CMakeLists.txt: links {item}, but {layer} is widget-free")
    for layer in folders:
        if layer not in RANKS:
            continue
        reachable = closure(layer, links) | {layer}
        for path in sorted((src / layer).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = path.relative_to(root)
            for header in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if header.endswith(".moc") or header.startswith("moc_") or header.startswith("ui_"):
                    continue
                used = header.split("/")[0] if "/" in header else None
                if used is None:
                    found.append(f"{rel}: \"{header}\" names no layer")
                elif used not in RANKS:
                    found.append(f"{rel}: \"{header}\" names no known layer")
                elif used not in reachable:
                    found.append(f"{rel}: includes \"{header}\", but {layer} does not link {used}")
                elif not (src / header).is_file():
                    found.append(f"{rel}: \"{header}\" does not exist")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = faults(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
