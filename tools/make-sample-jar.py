#!/usr/bin/env python3
"""Writes the sample NovraApplet.jar the delivery folder carries: package
directories novra3/, novra/ and org/ with class-like entries, and a
META-INF/ manifest that the installer's unzip parameters exclude. Entries
mix stored and deflated data; times are fixed so the bytes never change."""
import sys
import zipfile

STAMP = (2003, 8, 1, 14, 5, 8)

ENTRIES = [
    ("META-INF/", None, zipfile.ZIP_STORED),
    ("META-INF/MANIFEST.MF", b"Manifest-Version: 1.0\r\nCreated-By: Tavix, Inc.\r\n\r\n", zipfile.ZIP_DEFLATED),
    ("novra3/", None, zipfile.ZIP_STORED),
    ("novra3/NovraApplet.class", b"\xca\xfe\xba\xbe" + b"NovraApplet sample " * 40, zipfile.ZIP_DEFLATED),
    ("novra3/ui/", None, zipfile.ZIP_STORED),
    ("novra3/ui/BrowserControls.class", b"\xca\xfe\xba\xbe" + b"BrowserControls", zipfile.ZIP_STORED),
    ("novra/", None, zipfile.ZIP_STORED),
    ("novra/Compat.class", b"\xca\xfe\xba\xbe" + b"Compat sample " * 20, zipfile.ZIP_DEFLATED),
    ("org/", None, zipfile.ZIP_STORED),
    ("org/novra/util/Strings.class", b"\xca\xfe\xba\xbe" + b"Strings sample " * 20, zipfile.ZIP_DEFLATED),
]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-sample-jar.py OUTPUT")
    with zipfile.ZipFile(sys.argv[1], "w") as jar:
        for name, data, method in ENTRIES:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = method
            info.external_attr = (0o40755 << 16 | 0x10) if data is None else (0o100644 << 16)
            jar.writestr(info, data or b"")


if __name__ == "__main__":
    main()
