# What the guides' scripts share (sourced by try-mission-guide.sh and try-type-guide.sh): the copy of the
# tree, the examples taken from a guide's text, and the copy's build (through ccache when it is there, with
# the copy as its base folder, so that a second copy or the tree's own build compiles little again).

# guide_args DEFAULT_FOLDER [--quick] [FOLDER]: the arguments both scripts take: quick is 1 for --quick
# (else empty), dest the folder (DEFAULT_FOLDER when none is given); JOBS defaults to the number of
# processors.
guide_args() {
  default=$1
  shift
  quick=""
  if [ "${1:-}" = "--quick" ]; then
    quick=1
    shift
  fi
  dest=${1:-$default}
  JOBS=${JOBS:-$(nproc 2>/dev/null || echo 4)}
}

# copy_tree DEST: a copy of the tree's files as they stand (tracked and new ones, without build folders),
# made afresh; the caller then works in it.
copy_tree() {
  rm -rf "$1"
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -C "$1" -xf -
}

# block GUIDE HEADING N: the Nth indented block after the heading that begins with HEADING, without its
# four blanks.
block() {
  awk -v heading="$2" -v want="$3" '
    index($0, heading) == 1 { inside = 1; count = 0; next }
    inside && /^#/ { inside = 0 }
    !inside { next }
    /^    / { if (!inblock) { count++; inblock = 1; blanks = 0 }
              if (count == want) { for (; blanks > 0; blanks--) print ""; print substr($0, 5) }
              next }
    /^$/ { if (inblock) blanks++; next }
    { inblock = 0 }
  ' "$1"
}

# configure_copy: the copy's build folder, Release.
configure_copy() {
  if command -v ccache >/dev/null 2>&1; then
    CCACHE_BASEDIR=$(pwd)
    export CCACHE_BASEDIR
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER_LAUNCHER=ccache \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  else
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
}

# build_copy [TARGET...]: builds the targets (everything without any), its output in build-output.txt and
# its last lines shown where it fails.
build_copy() {
  targets=""
  for t in "$@"; do targets="$targets --target $t"; done
  # shellcheck disable=SC2086
  cmake --build build -j"$JOBS" $targets >build-output.txt 2>&1 || { tail -40 build-output.txt; exit 1; }
}
