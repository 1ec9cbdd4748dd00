#!/usr/bin/python3
"""Opens documents in a headless LibreOffice and prints their text after accepting or rejecting
every tracked change, for the tracked-changes tests.

Usage: lo_revisions.py PROFILE_DIR MODE:FILE...   (MODE is accept, reject or keep)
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
    pipe = "orvanite_revisions_%d" % os.getpid()
    office = subprocess.Popen([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--invisible",
                               "--nologo", "--norestore", "--nodefault",
                               "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(240):
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.5)
        if context is None:
            print("LibreOffice did not start", file=sys.stderr)
            return 1
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        dispatcher = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", context)
        results = {}
        for argument in sys.argv[2:]:
            mode, path = argument.split(":", 1)
            url = uno.systemPathToFileUrl(os.path.abspath(path))
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
            redlines = doc.getRedlines()
            changes = redlines.getCount()
            authors = sorted({redlines.getByIndex(i).getPropertyValue("RedlineAuthor") for i in range(changes)})
            frame = doc.getCurrentController().getFrame()
            if mode == "accept":
                dispatcher.executeDispatch(frame, ".uno:AcceptAllTrackedChanges", "", 0, ())
            elif mode == "reject":
                dispatcher.executeDispatch(frame, ".uno:RejectAllTrackedChanges", "", 0, ())
            left = doc.getRedlines().getCount()
            results[argument] = {"text": story_texts(doc), "changes": changes, "authors": authors, "left": left}
            doc.close(True)
        print(json.dumps(results))
        return 0
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        try:
            office.wait(timeout=30)
        except Exception:
            office.kill()


if __name__ == "__main__":
    sys.exit(main())
