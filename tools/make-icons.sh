#!/bin/sh
# Renders the program's icon files from assets/logo/app-icon.svg. Run by hand when the
# drawing changes and commit the results; the build only reads them.
# Needs rsvg-convert (librsvg2-bin) and python3.
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rsvg-convert -w 1024 -h 1024 assets/logo/app-icon.svg -o assets/logo/AppIcon-1024.png
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" assets/logo/app-icon.svg -o "$work/$size.png"
done

# An icon file whose six images are 32-bit PNGs, smallest first.
python3 - "$work" icons/icon.ico <<'PY'
import struct, sys
work, out = sys.argv[1], sys.argv[2]
images = [open(f"{work}/{s}.png", "rb").read() for s in (16, 32, 48, 64, 128, 256)]
sizes = (16, 32, 48, 64, 128, 256)
header = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
directory = b""
for size, data in zip(sizes, images):
    side = size % 256  # 0 stands for 256
    directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(out, "wb") as f:
    f.write(header + directory + b"".join(images))
PY
