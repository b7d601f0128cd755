#!/usr/bin/env python3
"""Checks the library layering: every file includes only headers of its own library or of the
libraries below it, the lowest libraries include no Qt Widgets header, and tools, effects and
commands include neither the document window's nor the main window's header.

Exit status 0 when the tree keeps the order, 1 with one line per offending include."""
import pathlib
import re
import sys

# Lowest first. A folder that is not listed may include anything listed (executables, tools).
ORDER = [
    "platform", "codecs", "raster", "views", "files/medical", "files/icons", "shared", "files",
    "document", "scene3d", "palettes", "tools", "effects", "preferences", "publish", "commands",
    "mainwindow", "players/common",
]
# Libraries that must build without Qt Widgets.
NO_WIDGETS = {"platform", "codecs", "raster", "files/medical", "files/icons"}
WIDGET_HEADERS = re.compile(
    r"^Q(Widget|Dialog|MainWindow|MdiArea|MdiSubWindow|Application|AbstractButton|PushButton|Label|"
    r"Frame|ScrollBar|AbstractScrollArea|ScrollArea|MessageBox|Menu|MenuBar|ToolBar|DockWidget|"
    r"StatusBar|LineEdit|ComboBox|CheckBox|RadioButton|SpinBox|Slider|HeaderView|TreeView|ListView|"
    r"TableView|SizeGrip|Layout|BoxLayout|GridLayout|HBoxLayout|VBoxLayout|Splitter|TabWidget|"
    r"GraphicsView|StyleOption|Style|Action|FileDialog|ColorDialog|ToolButton|GroupBox)\b"
    r"|^QtWidgets/")
# Tools, effects and commands act on the document through the edit target, never through the
# document window's or the main window's own headers.
EDIT_TARGET_ONLY = ("tools", "effects", "commands")
WINDOW_HEADERS = {"document/child_form.h", "mainwindow/main_form.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def library_of(rel: str) -> str | None:
    """The longest listed folder that holds a path relative to src/."""
    best = None
    for lib in ORDER:
        if rel == lib or rel.startswith(lib + "/"):
            if best is None or len(lib) > len(best):
                best = lib
    return best


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent / "src"
    rank = {lib: i for i, lib in enumerate(ORDER)}
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(root).as_posix()
        lib = library_of(rel)
        if lib is None:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            if kind == '"':
                if name in WINDOW_HEADERS and lib.split("/")[0] in EDIT_TARGET_ONLY:
                    faults.append(f"src/{rel}:{number}: {lib} includes {name}; use the edit target")
                target = library_of(name)
                if target is not None and rank[target] > rank[lib]:
                    faults.append(f"src/{rel}:{number}: {lib} includes {name} of {target}, a higher library")
            elif lib in NO_WIDGETS and WIDGET_HEADERS.search(name):
                faults.append(f"src/{rel}:{number}: {lib} includes the widget header <{name}>")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"layering kept: {len(ORDER)} libraries in order")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
