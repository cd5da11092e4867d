# Shared by scripts/run, scripts/test and scripts/package: installs what the build needs and builds a
# folder (KY_JOBS jobs at once, all processors by default).
# Sourced, not run.

KY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KY_JOBS="${KY_JOBS:-$(nproc)}"

# Debian packages the build and the tests need (libspng, giflib: the picture readers; zlib: PNG
# checksums, and the tests write PNGs with it; the m68k assembler and C compiler judge the texts and
# the notations ky-convert writes).
KY_PACKAGES=(cmake g++ make pkgconf python3 qt6-base-dev qt6-translations-l10n libspng-dev libgif-dev
             libgtest-dev libbenchmark-dev zlib1g-dev binutils-m68k-linux-gnu gcc-m68k-linux-gnu
             fonts-dejavu-core fonts-liberation fonts-urw-base35)
# The window tests on a desktop of their own: an X server, a window manager (xprop tells when it has
# the screen), keys and clicks, and what a screen reader sees (AT-SPI on a D-Bus session).
# scripts/screenshot takes its picture with ImageMagick's import.
KY_DESKTOP_TEST_PACKAGES=(xvfb matchbox-window-manager x11-utils xdotool dbus-daemon at-spi2-core
                          python3-pyatspi imagemagick)
# What scripts/test adds to check an installed tree (desktop entry, AppStream data, man pages) and
# the sources' formatting.
KY_CHECK_PACKAGES=(desktop-file-utils appstream man-db groff-base clang-format ninja-build
                   "${KY_DESKTOP_TEST_PACKAGES[@]}")
# What scripts/package adds to make and check the .debs, and scripts/check_minimal_install to make a
# minimal Debian to install ky-convert in.
KY_PACKAGE_TOOLS=(dpkg-dev file lintian)
KY_MINIMAL_TOOLS=(debootstrap)
# What scripts/windows adds to build ky-convert.exe and the tests to run it: MinGW-w64 with posix
# threads (std::thread) and zlib for it, Wine (wine64 for the 64-bit program), dpkg-dev to unpack
# Debian's sources of libspng and giflib (of the versions the -dev packages say), zip, man and
# groff for the manual as text.
KY_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 cmake make pkgconf
                     dpkg-dev zip man-db groff-base libspng-dev libgif-dev)

ky_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installation des paquets manquants: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# ky_build DIR [cmake options...]: configure (once) and build into DIR.
ky_build() {
  local dir="$1"
  shift
  cmake -S "$KY_ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" --parallel "$KY_JOBS"
}
