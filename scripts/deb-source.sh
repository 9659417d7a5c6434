# Sourced by the scripts that use Debian's source packages. scripts/setup
# adds the deb-src entry (add_deb_src_entry) and refreshes apt's lists, under
# its lock, before anything runs alongside;
# the dependency scripts (web-deps, native-deps) only read what it left:
# two of them refreshing apt's lists at once fail on apt's own lock.
# Expects log() and SUDO to be set.

# The source packages the builds use.
source_packages=(chipmunk zlib libsdl2 libpolyclipping)

src_version() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/{print $2}' | sort -V | tail -1
}

# apt-get source needs a deb-src entry. Derive it from the machine's own main
# archive entry, so the mirror in use stays the one the machine is set up with.
add_deb_src_entry() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local out=/etc/apt/sources.list.d/morvanis-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # First stanza only (the main archive), as source type.
    awk 'BEGIN{RS=""; ORS="\n"} NR==1{print; exit}' /etc/apt/sources.list.d/debian.sources |
      sed 's/^Types:.*/Types: deb-src/' | $SUDO tee "$out.sources" >/dev/null
    out=$out.sources
  elif [ -f /etc/apt/sources.list ]; then
    grep -m1 '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee "$out.list" >/dev/null
    out=$out.list
  else
    log "no Debian archive entry (/etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list) to derive a deb-src entry from"
    return 1
  fi
  log "added a deb-src entry ($out)"
}

# True when apt knows every source package the builds use.
sources_known() {
  local p
  for p in "${source_packages[@]}"; do
    [ -n "$(src_version "$p" 2>/dev/null)" ] || return 1
  done
}

# source_versions PACKAGE...: fills the associative array `version`. Reads
# apt's lists only; when a source is missing, says which and what to run.
source_versions() {
  local p
  for p in "$@"; do
    version[$p]=$(src_version "$p") ||
      { log "apt-cache showsrc $p failed (see above): run scripts/setup (it adds a deb-src entry and refreshes the package lists)"; exit 1; }
    [ -n "${version[$p]}" ] ||
      { log "apt knows no source package $p: run scripts/setup (it adds a deb-src entry and refreshes the package lists)"; exit 1; }
  done
}

# fetch_sources WORKDIR PACKAGE...: unpacks each package's source there.
fetch_sources() {
  local work=$1 p; shift
  for p in "$@"; do
    (cd "$work" && apt-get source -qq "$p=${version[$p]}") >"$work/$p.source.log" 2>&1 ||
      { log "apt-get source $p=${version[$p]} failed:"; cat "$work/$p.source.log" >&2; exit 1; }
  done
}
