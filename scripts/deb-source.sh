# Sourced by the scripts that build libraries from Debian's source packages
# (web-deps, native-deps): the deb-src entry, the source versions and the
# fetch. Expects log() and SUDO to be set.

# apt-get source needs a deb-src entry. Derive it from the machine's own main
# archive entry, so the mirror in use stays the one the machine is set up with.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local out=/etc/apt/sources.list.d/morvanis-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # First stanza only (the main archive), as source type.
    awk 'BEGIN{RS=""; ORS="\n"} NR==1{print; exit}' /etc/apt/sources.list.d/debian.sources |
      sed 's/^Types:.*/Types: deb-src/' | $SUDO tee "$out.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -m1 '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee "$out.list" >/dev/null
  else
    log "no Debian archive entry to derive a deb-src entry from"; exit 1
  fi
  log "added a deb-src entry; updating package lists"
  $SUDO apt-get update -qq
}

src_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -1
}

# source_versions PACKAGE...: fills the associative array `version`,
# refreshing the package lists once when a source is not known yet.
source_versions() {
  local p
  ensure_deb_src
  for p in "$@"; do
    version[$p]=$(src_version "$p")
    if [ -z "${version[$p]}" ]; then
      log "refreshing package lists to find the source of $p"
      $SUDO apt-get update -qq
      version[$p]=$(src_version "$p")
    fi
    [ -n "${version[$p]}" ] || { log "no source package $p"; exit 1; }
  done
}

# fetch_sources WORKDIR PACKAGE...: unpacks each package's source there.
fetch_sources() {
  local work=$1 p; shift
  for p in "$@"; do
    (cd "$work" && apt-get source -qq "$p=${version[$p]}") >"$work/$p.source.log" 2>&1 ||
      { cat "$work/$p.source.log" >&2; exit 1; }
  done
}
