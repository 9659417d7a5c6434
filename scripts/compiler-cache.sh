# Sourced by the build scripts: sets `launcher` to the -D options that put the
# compiler cache in front of the compilers. The cache is shared by every
# checkout on this machine (CI clones afresh each time), so paths are hashed
# relative to the checkout. MORVANIS_CCACHE=0 turns it off.
if command -v ccache >/dev/null 2>&1 && [ "${MORVANIS_CCACHE:-1}" != 0 ]; then
  _cache=${MORVANIS_CACHE_DIR:-${HOME:+$HOME/.cache/morvanis}}
  export CCACHE_DIR=${CCACHE_DIR:-${_cache:-$repo/.cache}/ccache}
  export CCACHE_BASEDIR=$repo CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-4G}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
fi
