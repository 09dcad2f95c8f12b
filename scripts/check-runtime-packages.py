#!/usr/bin/env python3
"""Checks the README's package list for a second counter against what the
programs of the build's program folders load.

Usage: check-runtime-packages.py BUILD

Every file the programs load (their libraries, found with ldd, and what they
load at run time: Qt's plug-ins, the ALSA pulse plug-in, LAME, the FreeTDS
ODBC driver) must come from a package of the list or from one those depend
on; every package of the list must give one of those files or something the
programs read (icons, fonts); every package of the list must exist.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("Frumento", "PlugInZeltoRepeater")
# Qt plug-ins the programs load, by the Qt facility they use: the window
# system of a desktop, pictures, printing, and the database drivers (the
# hosted database's are chosen in Servidor.ini).
QT_PLUGINS = (
    "platforms/libqxcb.so",
    "platforminputcontexts/libcomposeplatforminputcontextplugin.so",
    "iconengines/libqsvgicon.so",
    "imageformats/libqsvg.so",
    "imageformats/libqjpeg.so",
    "printsupport/libcupsprintersupport.so",
)
SQL_DRIVERS = {"QSQLITE": "libqsqlite.so", "QPSQL": "libqsqlpsql.so", "QODBC": "libqsqlodbc.so"}
# Loaded by name at run time: LAME for the recordings, the ALSA plug-in that
# sends a machine without a card of its own to the sound server, and the
# ODBC driver of SQL Server.
BY_NAME = ("libmp3lame.so.0",)
MULTIARCH_FILES = ("alsa-lib/libasound_module_pcm_pulse.so", "alsa-lib/libasound_module_ctl_pulse.so",
                   "odbc/libtdsodbc.so")
# Packages the programs read without loading code from them.
DATA = {"tango-icon-theme", "fonts-dejavu-core", "qt6-translations-l10n"}


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def readme_packages():
    text = open(os.path.join(ROOT, "README.md"), encoding="utf-8").read()
    section = text.split("### On a second counter", 1)[1].split("\n## ", 1)[0]
    lines = [l for l in section.splitlines() if l.startswith("apt-get install ")]
    if len(lines) != 1:
        sys.exit("README: the second counter's section needs one 'apt-get install ...' line")
    return lines[0].split()[2:]


def sql_drivers():
    """The drivers the sources name."""
    names = set()
    for top, dirs, files in os.walk(ROOT):
        if top == ROOT:
            # Sources only: not the tests', the benchmarks' or a build's.
            dirs[:] = [d for d in dirs if d not in ("tests", "bench", ".git") and not d.startswith("build")]
        for f in files:
            if f.endswith((".cpp", ".h")):
                text = open(os.path.join(top, f), encoding="utf-8", errors="replace").read()
                names.update(re.findall(r'"(Q(?:SQLITE|PSQL|ODBC|MYSQL|IBASE|OCI|DB2|TDS))"', text))
    return names


def loaded_files(build):
    plugins = run("qtpaths6", "--plugin-dir").strip()
    multiarch = run("gcc", "-print-multiarch").strip()
    files = []
    for folder in FOLDERS:
        for top, _, names in os.walk(os.path.join(build, folder)):
            for n in names:
                p = os.path.join(top, n)
                with open(p, "rb") as fh:
                    if fh.read(4) == b"\x7fELF":
                        files.append(p)
    wanted = [os.path.join(plugins, p) for p in QT_PLUGINS]
    drivers = sql_drivers()
    unknown = drivers - SQL_DRIVERS.keys()
    if unknown:
        sys.exit("the programs use SQL drivers this check does not know: %s" % ", ".join(sorted(unknown)))
    wanted += [os.path.join(plugins, "sqldrivers", SQL_DRIVERS[d]) for d in sorted(drivers)]
    wanted += [os.path.join("/usr/lib", multiarch, f) for f in MULTIARCH_FILES]
    cache = run("ldconfig", "-p")
    for name in BY_NAME:
        m = re.search(r"^\s*%s \(.*x86-64.*\) => (\S+)" % re.escape(name), cache, re.M)
        if not m:
            sys.exit("%s: not installed" % name)
        wanted.append(m.group(1))
    for w in wanted:
        if not os.path.exists(w):
            sys.exit("%s: not installed" % w)
    files += wanted
    out = set()
    for f in files:
        out.add(os.path.realpath(f))
        for line in run("ldd", f).splitlines():
            if "not found" in line:
                sys.exit("%s: %s" % (f, line.strip()))
            m = re.search(r"=> (/\S+)", line) or re.match(r"\s*(/\S+)", line)
            if m:
                out.add(os.path.realpath(m.group(1)))
    return out


def owners_of(paths):
    """The package that installed each path (through /lib or /usr/lib), asked
    of dpkg in one go."""
    def ask(names):
        r = subprocess.run(["dpkg", "-S"] + sorted(names), capture_output=True, text=True)
        found = {}
        for line in r.stdout.splitlines():
            pkg, _, name = line.partition(": ")
            found[name.strip()] = pkg.split(",")[0].split(":")[0].strip()
        return found
    found = ask(paths)
    result = {p: found[p] for p in paths if p in found}
    rest = {p[len("/usr"):]: p for p in paths if p not in found and p.startswith("/usr/lib/")}
    for name, pkg in ask(rest).items():
        if name in rest:
            result[rest[name]] = pkg
    missing = sorted(set(paths) - result.keys())
    if missing:
        sys.exit("no package installed %s" % ", ".join(missing))
    return result


def depends_closure(packages):
    """The packages that installing packages brings, and those always there."""
    seen = set()
    todo = list(packages)
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        r = subprocess.run(["dpkg-query", "-W", "-f=${Depends}, ${Pre-Depends}, ${Provides}", p],
                           capture_output=True, text=True)
        if r.returncode != 0:
            continue
        for alt in r.stdout.split(","):
            for name in alt.split("|"):
                name = re.sub(r"\(.*?\)|:any|:native", "", name).strip()
                if name:
                    todo.append(name)
    required = run("dpkg-query", "-W", "-f=${Package} ${Priority} ${Essential}\n").splitlines()
    seen.update(l.split()[0] for l in required if " required" in l or l.endswith(" yes"))
    return seen


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    listed = readme_packages()
    errors = []
    for p in listed:
        if subprocess.run(["dpkg-query", "-W", p], capture_output=True).returncode != 0:
            errors.append("README names %s, which is no installed Debian package" % p)
    build = os.path.abspath(sys.argv[1])
    owners = {}
    files = [f for f in loaded_files(build) if not f.startswith(build + "/")]
    for f, pkg in sorted(owners_of(files).items()):
        owners.setdefault(pkg, []).append(f)
    covered = depends_closure(listed)
    for pkg, files in sorted(owners.items()):
        if pkg not in covered:
            errors.append("the programs load %s from %s, which the README's list does not bring" % (files[0], pkg))
    for p in listed:
        if p not in owners and p not in DATA:
            errors.append("README names %s, from which the programs load nothing" % p)
    if errors:
        sys.exit("\n".join(errors))
    print("the README's %d packages bring the %d packages the programs load from" % (len(listed), len(owners)))


main()
