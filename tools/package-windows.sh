#!/usr/bin/env bash
# Puts the Windows program together with everything it loads:
#   tools/package-windows.sh WINDOWS_BUILD LIBS_PREFIX OUT_DIR
# OUT_DIR (e.g. dist/game-windows-win32) gets game-windows.exe, its DLLs,
# data/ and the licence texts of what is bundled; OUT_DIR.zip the same.
# It fails when the program or a DLL imports a DLL that is neither in the
# folder nor part of Windows.
set -euo pipefail
build=$(realpath "$1")
prefix=$(realpath "$2")
out=$(realpath -m "$3")
objdump=i686-w64-mingw32-objdump
strip=i686-w64-mingw32-strip

rm -rf "$out" "$out.zip"
mkdir -p "$out/licences"
cp "$build/run/game-windows.exe" "$build/run/SDL_image.dll" "$build/run/SDL_ttf.dll" "$out/"
cp "$prefix"/bin/*.dll "$out/"
"$strip" "$out"/*.exe "$out"/*.dll
cp -r "$build/run/data" "$out/data"

# Licences: the cross-built libraries, the compiler's run time linked into
# the program, and the font (its licence also lies beside it in data/font).
cp -r "$prefix"/share/licenses/* "$out/licences/"
mkdir -p "$out/licences/mingw-w64" "$out/licences/gcc-runtime" "$out/licences/Liberation"
cp /usr/share/doc/mingw-w64-common/copyright "$out/licences/mingw-w64/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$out/licences/gcc-runtime/"
cp "$build/run/data/font/LICENSE" "$out/licences/Liberation/"
cat > "$out/README.txt" <<'TXT'
game-windows: start game-windows.exe from this folder (it reads data\ and
writes output.log here). Cursor keys walk, Escape quits.

SDL_image.dll and SDL_ttf.dll are reduced versions of our own: BMP images
only, and the SDL_ttf calls the game makes. The real SDL_image 1.2 and
SDL_ttf 2.0 DLLs can replace them. Licences of the bundled parts: licences\.
TXT

# Every DLL that is imported must be here, or be one of Windows' own.
system='^(kernel32|user32|gdi32|advapi32|winmm|msvcrt|shell32|ole32|dxguid|ddraw|dsound|imm32|version|ws2_32|comdlg32|oleaut32)\.dll$'
missing=0
for f in "$out"/*.exe "$out"/*.dll; do
  for dll in $("$objdump" -p "$f" | sed -n 's/^\s*DLL Name: //p'); do
    lower=$(echo "$dll" | tr 'A-Z' 'a-z')
    if [[ "$lower" =~ $system ]]; then continue; fi
    if ! ls "$out" | tr 'A-Z' 'a-z' | grep -qx "$lower"; then
      echo "$(basename "$f") needs $dll, which is not in the package" >&2
      missing=1
    fi
  done
done
[ $missing -eq 0 ]

(cd "$(dirname "$out")" && zip -qr "$(basename "$out").zip" "$(basename "$out")")
echo "$out"
ls "$out"
