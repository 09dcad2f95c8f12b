#!/usr/bin/env python3
"""Checks the #include lines of the tree against the layering of its folders.

Each top-level folder may include only the folders below it (and itself);
the widget-free code (core/, audio/ but its view/, and the files of
platform/, plugin-tonavi/ and plugin-repeater/ that their CMakeLists.txt do
not list as window files) must reach no widget header, in any spelling. Prints one line per bad include
and exits 1 when there is any; exits 2 when the tree cannot be read.

usage: check-layers.py [--root DIR] [--qt-headers DIR]
"""
import argparse
import glob
import os
import posixpath
import re
import subprocess
import sys

ANY = None
WINDOW_FOLDERS = ["shell", "orders", "registers", "pickers", "followup", "reports"]

# What each folder may include besides itself.
RULES = {
    "platform": set(),
    "resources": set(),
    "audio": set(),
    "core": {"platform"},
    "ui": {"core", "platform"},
    "plugin-tonavi": {"platform", "audio"},
    "plugin-repeater": {"platform", "audio"},
    "app": ANY,
    "tests": ANY,
    "bench": ANY,
    "cmake": set(),
}
for _w in WINDOW_FOLDERS:
    RULES[_w] = {"ui", "core", "platform"}

# Qt modules whose headers are widgets or pull them in.
WIDGET_MODULES = ["QtWidgets", "QtPrintSupport", "QtSvgWidgets", "QtMultimediaWidgets", "QtOpenGLWidgets"]

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".cxx", ".hh")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def qt_headers_dir(given):
    if given:
        return given
    for tool in (["qtpaths6", "--query", "QT_INSTALL_HEADERS"], ["qmake6", "-query", "QT_INSTALL_HEADERS"]):
        try:
            out = subprocess.run(tool, capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            continue
        if out and os.path.isdir(out):
            return out
    found = sorted(glob.glob("/usr/include/*/qt6")) + sorted(glob.glob("/usr/include/qt6"))
    return found[0] if found else None


def widget_names(qt_dir):
    """Header names that only widget modules provide (QWidget, qwidget.h, ...)."""
    widget, other = set(), set()
    for module in os.listdir(qt_dir):
        path = os.path.join(qt_dir, module)
        if not os.path.isdir(path):
            continue
        names = set(os.listdir(path))
        (widget if module in WIDGET_MODULES else other).update(names)
    return widget - other


# Folders split into a widget-free target and a window target, by the
# set(_window ...) list of their CMakeLists.txt (names with or without a
# suffix). The program entry point (main.cpp) belongs with the windows.
SPLIT_FOLDERS = ["platform", "plugin-tonavi", "plugin-repeater"]
# Folders with no widget at all, but for the subfolders named.
WIDGET_FREE_FOLDERS = {"core": [], "audio": ["audio/view/"]}


def window_files(root):
    """The files of the split folders' window targets, as their CMakeLists.txt list them."""
    files = set()
    for folder in SPLIT_FOLDERS:
        cmake = os.path.join(root, folder, "CMakeLists.txt")
        if folder != "platform" and not os.path.isdir(os.path.join(root, folder)):
            continue
        with open(cmake, encoding="utf-8") as f:
            m = re.search(r"set\(\s*_window\s+([^)]*)\)", f.read())
        if not m:
            raise ValueError(f"{cmake}: no set(_window ...) list of window files")
        files.add(f"{folder}/main.cpp")
        for name in m.group(1).split():
            if name.endswith(SOURCE_SUFFIXES):
                files.add(f"{folder}/{name}")
            else:
                files.update({f"{folder}/{name}.cpp", f"{folder}/{name}.h"})
    return files


def is_widget_free(rel, folder, windows):
    if folder in WIDGET_FREE_FOLDERS:
        return not any(rel.startswith(sub) for sub in WIDGET_FREE_FOLDERS[folder])
    return folder in SPLIT_FOLDERS and rel not in windows


def is_widget_header(inc):
    # <QtCore/../QtWidgets/QWidget>, <../QtWidgets/QWidget> and
    # <qt6/QtWidgets/QWidget> reach the same header as <QtWidgets/QWidget>.
    parts = [p for p in posixpath.normpath(inc.replace("\\", "/")).split("/") if p not in ("..", ".")]
    modules = {m.lower() for m in WIDGET_MODULES}
    if any(p.lower() in modules for p in parts):
        return True
    return bool(parts) and parts[-1] in WIDGET_NAMES


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        # Build folders (anything CMake configured) and hidden folders are not sources.
        dirnames[:] = sorted(
            d
            for d in dirnames
            if not d.startswith(".") and not os.path.exists(os.path.join(dirpath, d, "CMakeCache.txt"))
        )
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def resolve(root, rel_file, quote, inc):
    """The tree path an include reaches (relative to root), or None for an outside header."""
    inc = inc.replace("\\", "/")
    here = os.path.dirname(rel_file)
    beside = os.path.normpath(os.path.join(here, inc)).replace(os.sep, "/")
    from_root = os.path.normpath(inc).replace(os.sep, "/")
    if quote == '"' and os.path.isfile(os.path.join(root, beside)):
        return beside
    if from_root.split("/")[0] in RULES:
        return from_root
    if quote == '"' and beside.split("/")[0] in RULES and "/" in inc:
        return beside  # "../core/Money.h" and the like
    return None


def check(root):
    problems = []
    windows = window_files(root)
    for rel in source_files(root):
        folder = rel.split("/")[0]
        if "/" not in rel:
            problems.append(f"{rel}: source file outside any folder")
            continue
        if folder not in RULES:
            problems.append(f"{rel}: folder {folder}/ has no layering rule in scripts/check-layers.py")
            continue
        allowed = RULES[folder]
        widget_free = is_widget_free(rel, folder, windows)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                quote, inc = m.groups()
                shown = f"<{inc}>" if quote == "<" else f'"{inc}"'
                where = f"{rel}:{number}"
                target = resolve(root, rel, quote, inc)
                in_tree = target is not None and os.path.isfile(os.path.join(root, target))
                if widget_free and not in_tree and is_widget_header(inc):
                    problems.append(f"{where}: widget header {shown} in widget-free code")
                    continue
                if target is None:
                    continue  # Qt, the system, or a file generated beside the source (.moc)
                to = target.split("/")[0]
                if to not in RULES:
                    problems.append(f"{where}: {shown} reaches outside the source folders")
                elif to != folder and allowed is not ANY and to not in allowed:
                    problems.append(f"{where}: {folder}/ may not include {to}/ ({shown})")
                elif widget_free and (target in windows or any(target.startswith(sub) for subs in
                                                               WIDGET_FREE_FOLDERS.values() for sub in subs)):
                    problems.append(f"{where}: widget header {shown} (a window target) in widget-free code")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--qt-headers")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    qt_dir = qt_headers_dir(args.qt_headers)
    if not qt_dir or not os.path.isdir(os.path.join(qt_dir, "QtWidgets")):
        print("check-layers: Qt headers not found (give --qt-headers)", file=sys.stderr)
        return 2
    global WIDGET_NAMES
    WIDGET_NAMES = widget_names(qt_dir)
    try:
        problems = check(root)
    except (OSError, ValueError) as e:
        print(f"check-layers: {e}", file=sys.stderr)
        return 2
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} include(s) break the layering", file=sys.stderr)
        return 1
    return 0


WIDGET_NAMES = set()

if __name__ == "__main__":
    sys.exit(main())
