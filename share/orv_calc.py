#!/usr/bin/python3
# Glykodo's bridge to LibreOffice Calc for spreadsheet report templates.
#
# Runs LibreOffice headless with a private user profile (a running office is never touched),
# opens one workbook and answers one JSON command per line on standard input with one JSON
# answer per line on standard output. The office process dies with this script: on "quit", on
# the end of the input, and (through the parent-death signal) when this script is killed.
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import ctypes

import uno
from com.sun.star.beans import PropertyValue

OUT = sys.stdout


def answer(**kw):
    OUT.write(json.dumps(kw) + "\n")
    OUT.flush()


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def die_with_parent():
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def private_profile():
    """A LibreOffice profile of Glykodo's own, kept between runs (a fresh one takes seconds to
    set up) and used by one run at a time; a throw-away one when it is busy."""
    import fcntl
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    folder = os.path.join(base, "glykodo", "libreoffice-profile")
    try:
        os.makedirs(folder, mode=0o700, exist_ok=True)
        st = os.lstat(folder)
        if os.path.islink(folder) or st.st_uid != os.getuid():
            raise OSError("not our own folder")
        global PROFILE_LOCK
        PROFILE_LOCK = open(os.path.join(folder, ".glykodo-lock"), "w")
        fcntl.flock(PROFILE_LOCK, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return folder, True
    except OSError:
        return tempfile.mkdtemp(prefix="glykodo-lo-"), False


PROFILE_LOCK = None


class Office:
    def __init__(self):
        self.profile, self.keep_profile = private_profile()
        pipe = "glykodo%d" % os.getpid()
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
             "--nolockcheck", "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
             "--accept=pipe,name=%s;urp;" % pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        for _ in range(600):
            if self.proc.poll() is not None:
                raise RuntimeError("LibreOffice ended at start")
            try:
                ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.1)
        if ctx is None:
            raise RuntimeError("LibreOffice does not answer")
        self.desktop = ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", ctx)
        self.doc = None

    def close(self):
        try:
            if self.doc is not None:
                self.doc.close(True)
        except Exception:
            pass
        self.doc = None
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(5)
        except Exception:
            self.proc.kill()
        if not self.keep_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def sheet(doc, name):
    sheets = doc.Sheets
    if not sheets.hasByName(name):
        raise RuntimeError("no worksheet named '%s'" % name)
    return sheets.getByName(name)


def text_of(v):
    if isinstance(v, float):
        return ("%.15g" % v)
    return str(v)


def split_address(address):
    letters = ""
    i = 0
    a = address.strip().replace("$", "")
    while i < len(a) and a[i].isalpha():
        letters += a[i].upper()
        i += 1
    if not letters or not a[i:].isdigit():
        raise RuntimeError("invalid cell address '%s'" % address)
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch) - 64
    return col - 1, int(a[i:]) - 1


def cell(doc, name, address):
    try:
        return sheet(doc, name).getCellRangeByName(address)
    except RuntimeError:
        raise
    except Exception:
        raise RuntimeError("invalid cell address '%s'" % address)


def run(office, cmd):
    op = cmd.get("op")
    doc = office.doc
    if op == "open":
        url = uno.systemPathToFileUrl(os.path.abspath(cmd["path"]))
        # Macros of the template run (the report asks for them by name), VBA code included.
        office.doc = office.desktop.loadComponentFromURL(
            url, "_blank", 0, (prop("Hidden", True), prop("MacroExecutionMode", 4)))
        if office.doc is None:
            raise RuntimeError("the workbook could not be opened")
        try:
            office.doc.BasicLibraries.VBACompatibilityMode = True
        except Exception:
            pass
        return {"sheets": list(office.doc.Sheets.ElementNames)}
    if doc is None:
        raise RuntimeError("no workbook open")
    if op == "read":
        # Column A..D of rows from..to of a sheet, as text, in one call.
        sh = sheet(doc, cmd["sheet"])
        rng = sh.getCellRangeByPosition(0, cmd["from"] - 1, 3, cmd["to"] - 1)
        rows = [[text_of(v) for v in row] for row in rng.getDataArray()]
        return {"rows": rows}
    if op == "get":
        return {"texts": [cell(doc, s, a).getString() for s, a in cmd["cells"]]}
    if op == "write":
        # Runs of cells below each other in one column go in with one call each; texts stay
        # texts (never formulas), numbers are numbers.
        runs = {}
        for s, a, kind, value in cmd["cells"]:
            col, row = split_address(a)
            runs.setdefault((s, col), {})[row] = float(value) if kind == "n" else str(value)
        for (s, col), cells in runs.items():
            sh = sheet(doc, s)
            rows = sorted(cells)
            start = 0
            for i in range(1, len(rows) + 1):
                if i == len(rows) or rows[i] != rows[i - 1] + 1:
                    first, last = rows[start], rows[i - 1]
                    rng = sh.getCellRangeByPosition(col, first, col, last)
                    rng.setDataArray(tuple((cells[r],) for r in range(first, last + 1)))
                    start = i
        return {}
    if op == "copyrows":
        sh = sheet(doc, cmd["sheet"])
        row, count = cmd["row"] - 1, cmd["count"]
        if count > 0:
            src = sh.getCellRangeByPosition(0, row, 1023, row).RangeAddress
            if cmd.get("insert", True):
                target = sh.getCellRangeByPosition(0, row + 1, 1023, row + count).RangeAddress
                sh.insertCells(target, 3)  # com.sun.star.sheet.CellInsertMode.ROWS
            # Doubling: 1, 2, 4 ... rows at a time.
            done = 1
            while done <= count:
                n = min(done, count + 1 - done)
                block = sh.getCellRangeByPosition(0, row, 1023, row + n - 1).RangeAddress
                dest = sh.getCellByPosition(0, row + done).CellAddress
                sh.copyRange(dest, block)
                done += n
        return {}
    if op == "activate":
        sh = sheet(doc, cmd["sheet"])
        doc.CurrentController.setActiveSheet(sh)
        return {}
    if op == "macro":
        name = cmd["name"]
        provider = doc.getScriptProvider()
        found = None
        for lib in doc.BasicLibraries.ElementNames:
            doc.BasicLibraries.loadLibrary(lib)
            container = doc.BasicLibraries.getByName(lib)
            for module in container.ElementNames:
                code = container.getByName(module)
                for line in code.splitlines():
                    words = line.strip().split()
                    if len(words) >= 2 and words[0].lower() in ("sub", "function") or \
                            len(words) >= 3 and words[0].lower() in ("public", "private") and \
                            words[1].lower() in ("sub", "function"):
                        decl = words[1] if words[0].lower() in ("sub", "function") else words[2]
                        decl = decl.split("(")[0]
                        if decl.lower() == name.lower():
                            found = "%s.%s.%s" % (lib, module, decl)
                            break
                if found:
                    break
            if found:
                break
        if not found:
            raise RuntimeError("macro '%s' not found" % name)
        script = provider.getScript(
            "vnd.sun.star.script:%s?language=Basic&location=document" % found)
        script.invoke((), (), ())
        return {}
    if op == "delete":
        if doc.Sheets.hasByName(cmd["sheet"]):
            doc.Sheets.removeByName(cmd["sheet"])
        return {}
    if op == "save":
        doc.store()
        return {}
    if op == "close":
        doc.close(True)
        office.doc = None
        return {}
    raise RuntimeError("unknown command '%s'" % op)


def main():
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(1))
    try:
        office = Office()
    except Exception as e:
        answer(ok=False, error=str(e))
        return 1
    try:
        answer(ok=True)
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            cmd = json.loads(line)
            if cmd.get("op") == "quit":
                answer(ok=True)
                break
            try:
                result = run(office, cmd)
                result["ok"] = True
                answer(**result)
            except Exception as e:
                answer(ok=False, error=str(e) or e.__class__.__name__)
    finally:
        office.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
