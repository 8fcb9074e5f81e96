#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes sure the Debian packages the build and the tests need are installed:
# installs what is missing when run as root, otherwise names the exact
# apt-get line and stops. Usage: scripts/deps.sh build|test
set -e
want="$1"
missing=""
need() { # need PACKAGE TEST-COMMAND...
  pkg="$1"; shift
  if ! "$@" >/dev/null 2>&1; then missing="$missing $pkg"; fi
}
need cmake command -v cmake
need g++ command -v g++
need make command -v make
need pkg-config command -v pkg-config
need libncurses-dev sh -c 'pkg-config --exists ncursesw || test -e /usr/include/ncursesw/curses.h'
# The PDF labels: cairo draws them, in the DejaVu face, which the PDF embeds.
need libcairo2-dev pkg-config --exists cairo
need fonts-dejavu-core test -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# The letters: Pango lays out their paragraphs over cairo.
need libpango1.0-dev pkg-config --exists pangocairo
# E-mail applications: GMime builds the MIME messages.
need libgmime-3.0-dev pkg-config --exists gmime-3.0
# Unicode normal forms of the texts typed and loaded.
need libutf8proc-dev sh -c 'pkg-config --exists libutf8proc || test -e /usr/include/utf8proc.h'
if [ "$want" = test ]; then
  need libgtest-dev test -e /usr/include/gtest/gtest.h
  need tmux command -v tmux
  need faketime command -v faketime
  need ncurses-term test -e /usr/share/terminfo/t/tmux-256color -o -e /lib/terminfo/t/tmux-256color
  # The PDF labels are read back with pdftotext and pdffonts.
  need poppler-utils command -v pdftotext
  # The layout of the sources (scripts/check-format), by one fixed release.
  need clang-format-14 command -v clang-format-14
  # The Debian package and its manuals are checked by these.
  need lintian command -v lintian
  need mandoc command -v mandoc
  # E-mail tests: msmtp sends to an SMTP server the test starts on 127.0.0.1.
  need msmtp command -v msmtp
  need python3-aiosmtpd /usr/bin/python3 -c 'import aiosmtpd'
  # hardening-check of the packaged binaries.
  need devscripts command -v hardening-check
  # The export is opened and saved by LibreOffice Calc (headless) and
  # loaded back, as a user does with it: tests only.
  need libreoffice-calc-nogui command -v soffice
  # The README's mail merge in LibreOffice Writer is checked by Writer's own
  # mail merge over merge files of a real run (scripts/mail-merge-check):
  # Writer, Base's database document and text driver (the address list),
  # and Python's bridge to them. Tests only.
  need libreoffice-writer-nogui test -e /usr/lib/libreoffice/program/libswlo.so
  need libreoffice-base-nogui test -e /usr/lib/libreoffice/program/libdbaxmllo.so
  need python3-uno /usr/bin/python3 -c 'import uno'
fi
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  else
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
  fi
fi
