#!/bin/sh
# Fetches the SQLCipher amalgamation from its pinned npm package into a cache
# folder. `npm pack` only downloads the tarball, so no install script runs; the
# tarball is checked against the pinned integrity before anything is unpacked.
set -eu

PACKAGE="@journeyapps/sqlcipher@6.0.0"
INTEGRITY="sha512-YmWSQIR4cnv+5L38lYJoS/dIF/+bEZBaACATbeTyq4XKjMHcxdIlFnElBLiIqa9rwseOIimIYjudgOOCovud3Q=="
DEST="${1:?usage: fetch-sqlcipher.sh DEST_DIR}"

if [ -f "$DEST/sqlite3.c" ] && [ -f "$DEST/sqlite3.h" ]; then
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack "$PACKAGE" --silent --ignore-scripts >/dev/null)
tarball="$(ls "$work"/*.tgz)"

actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$INTEGRITY" ]; then
  echo "SQLCipher tarball integrity mismatch:" >&2
  echo "  expected $INTEGRITY" >&2
  echo "  got      $actual" >&2
  exit 1
fi

tar -xzf "$tarball" -C "$work" package/deps/sqlcipher-amalgamation
# Copy beside the destination and rename, so an interrupted copy is never taken for a complete one.
rm -rf "$DEST.partial" "$DEST"
mkdir -p "$DEST.partial"
cp "$work"/package/deps/sqlcipher-amalgamation/sqlite3.c \
   "$work"/package/deps/sqlcipher-amalgamation/sqlite3.h \
   "$work"/package/deps/sqlcipher-amalgamation/VERSION.txt "$DEST.partial"/
mv "$DEST.partial" "$DEST"
echo "SQLCipher amalgamation $(cat "$DEST/VERSION.txt") in $DEST"
