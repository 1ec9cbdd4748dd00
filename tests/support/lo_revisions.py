#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Opens documents in a headless LibreOffice and prints their text after accepting or rejecting
every tracked change, for the tracked-changes tests.

Usage: lo_revisions.py PROFILE_DIR MODE:FILE...   (MODE is accept, reject or keep)
Each LibreOffice session gets a fresh profile in PROFILE_DIR-1, PROFILE_DIR-2...
Prints one JSON object: {"MODE:FILE": {"text": ..., "changes": N, "authors": [...], "left": N}, ...}
where changes counts the tracked changes as opened and left those remaining after MODE.
Exits 77 when the Python-UNO bridge or LibreOffice is missing."""

import json
import os
import shutil
import subprocess
import sys
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError:
    print("python3-uno (LibreOffice's Python bridge) is not installed", file=sys.stderr)
    sys.exit(77)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def story_texts(doc):
    """The main text, then each text frame or shape with text, then every used header and footer."""
    parts = [doc.getText().getString()]
    frames = doc.getTextFrames()
    for name in sorted(frames.getElementNames()):
        parts.append("[frame] " + frames.getByName(name).getText().getString())
    page = doc.getDrawPage()
    for i in range(page.getCount()):
        shape = page.getByIndex(i)
        if hasattr(shape, "getString") and shape.getString():
            parts.append("[shape] " + shape.getString())
    styles = doc.getStyleFamilies().getByName("PageStyles")
    for name in sorted(styles.getElementNames()):
        style = styles.getByName(name)
        if not style.isInUse():
            continue
        for kind in ("Header", "Footer"):
            if style.getPropertyValue(kind + "IsOn"):
                parts.append("[%s] %s" % (kind.lower(), style.getPropertyValue(kind + "Text").getString()))
    return "\n".join(parts)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    soffice = shutil.which("soffice")
    if not soffice:
        print("LibreOffice (soffice) is not installed", file=sys.stderr)
        return 77
    profile = os.path.abspath(sys.argv[1])
    results = {}
    pending = list(sys.argv[2:])
    # Under load, LibreOffice 7.4 has been seen to crash inside getRedlines().getByIndex() now and
    # then, on .docx outputs as on .odt ones, while the same file reads fine in the next session. A
    # document whose session died is read once more in a new session; a second crash fails.
    crashes = {}
    session = 0
    while pending:
        session += 1
        office = Office(soffice, "%s-%d" % (profile, session))
        try:
            if not office.context:
                print("LibreOffice did not start", file=sys.stderr)
                return 1
            while pending:
                argument = pending[0]
                try:
                    results[argument] = office.read(argument)
                except Exception as error:
                    if "DisposedException" not in type(error).__name__ and "Disposed" not in str(error):
                        raise
                    crashes[argument] = crashes.get(argument, 0) + 1
                    print("LibreOffice crashed reading %s (%s)%s" % (argument, error, "" if crashes[argument] < 2
                          else "; giving up"), file=sys.stderr)
                    if crashes[argument] >= 2:
                        return 1
                    remove_lock(argument.split(":", 1)[1])
                    break
                pending.pop(0)
        finally:
            office.close()
    print(json.dumps(results))
    return 0


def remove_lock(path):
    folder, name = os.path.split(os.path.abspath(path))
    try:
        os.remove(os.path.join(folder, ".~lock." + name + "#"))
    except OSError:
        pass


class Office:
    """One headless LibreOffice session with its own profile."""

    def __init__(self, soffice, profile):
        pipe = "orvanite_revisions_%d_%s" % (os.getpid(), os.path.basename(profile))
        self.process = subprocess.Popen([soffice, "-env:UserInstallation=file://" + profile, "--headless",
                                         "--invisible", "--nologo", "--norestore", "--nodefault",
                                         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        self.context = None
        self.desktop = None
        for _ in range(240):
            try:
                self.context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.5)
        if self.context:
            manager = self.context.ServiceManager
            self.desktop = manager.createInstanceWithContext("com.sun.star.frame.Desktop", self.context)
            self.dispatcher = manager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", self.context)

    def read(self, argument):
        mode, path = argument.split(":", 1)
        url = uno.systemPathToFileUrl(os.path.abspath(path))
        doc = self.desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
        redlines = doc.getRedlines()
        changes = redlines.getCount()
        authors = sorted({redlines.getByIndex(i).getPropertyValue("RedlineAuthor") for i in range(changes)})
        frame = doc.getCurrentController().getFrame()
        if mode == "accept":
            self.dispatcher.executeDispatch(frame, ".uno:AcceptAllTrackedChanges", "", 0, ())
        elif mode == "reject":
            self.dispatcher.executeDispatch(frame, ".uno:RejectAllTrackedChanges", "", 0, ())
        left = doc.getRedlines().getCount()
        result = {"text": story_texts(doc), "changes": changes, "authors": authors, "left": left}
        doc.close(True)
        return result

    def close(self):
        try:
            if self.desktop:
                self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(timeout=30)
        except Exception:
            self.process.kill()
            self.process.wait()


if __name__ == "__main__":
    sys.exit(main())
