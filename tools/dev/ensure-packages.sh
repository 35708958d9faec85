#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing (lld: the
# linker, much quicker than the GNU one; clang with its sanitizer runtimes: the compiler of CI's
# sanitizer build).
set -euo pipefail
# Qt 6 Widgets for the terminal's windows (the fonts they are drawn in; libxcb to find the other
# programs' windows over them), and an X server with xdotool for the tests that run the terminal
# on a display of its own (x11-utils: another program's window, xmessage, for the keyboard test);
# tmux for the console tools' tests, which type their commands into a terminal.
pkgs=(g++ lld clang libclang-rt-dev cmake ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
      libsqlite3-dev liblmdb-dev python3
      qt6-base-dev libxcb1-dev fonts-dejavu-core xvfb xdotool x11-utils tmux)
# One query for all of them (a query a package cost the run command a second or more on a busy
# machine): a package not installed is left out of the answer or shows another status.
installed=" $( (dpkg-query -W -f='${Package}:${Status}\n' "${pkgs[@]}" 2>/dev/null || true) |
  sed -n 's/:install ok installed$//p' | tr '\n' ' ')"
missing=()
for p in "${pkgs[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
