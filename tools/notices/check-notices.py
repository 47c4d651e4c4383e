#!/usr/bin/env python3
"""Every library an executable links directly is credited in the notices file.

Usage: check-notices.py <THIRD-PARTY.md> <executable>...

A library counts as credited when its file name (the NEEDED entry, as
`libzip.so.4`) appears in the notices file in backticks. The C and C++
runtimes that every program links are left out.
"""
import re
import subprocess
import sys

Runtimes = re.compile(r"^(libc|libm|libstdc\+\+|libgcc_s|libpthread|libdl|librt|ld-linux[-\w]*)\.so(\.\d+)*$")


def needed(executable):
    dynamic = subprocess.run(["readelf", "--dynamic", "--wide", executable],
                             capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def main(notices_path, executables):
    with open(notices_path, encoding="utf-8") as f:
        # Licence texts in fenced blocks are prose, not names.
        prose = re.sub(r"```.*?```", "", f.read(), flags=re.DOTALL)
    credited = set(re.findall(r"`([^`]+)`", prose))
    missing = []
    for executable in executables:
        libraries = needed(executable)
        if not libraries:
            missing.append(f"{executable}: no NEEDED entries read; is it a dynamic executable?")
        for library in libraries:
            if not Runtimes.match(library) and library not in credited:
                missing.append(f"{executable}: links {library}, which {notices_path} does not credit")
    for line in missing:
        print(line)
    return 1 if missing else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
