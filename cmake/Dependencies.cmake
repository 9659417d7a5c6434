# Third-party libraries. Natively they come from Debian's -dev packages; for the
# browser build scripts/web-deps compiles them into MORVANIS_WEB_PREFIX.
if(EMSCRIPTEN)
  set(MORVANIS_WEB_PREFIX "" CACHE PATH "Prefix built by scripts/web-deps")
  if(NOT MORVANIS_WEB_PREFIX)
    message(FATAL_ERROR "Set MORVANIS_WEB_PREFIX to the prefix that scripts/web-deps built")
  endif()
  list(PREPEND CMAKE_FIND_ROOT_PATH ${MORVANIS_WEB_PREFIX})
  # A new prefix (new package versions) must not keep finding the old one's
  # files through the cached results.
  if(NOT "${MORVANIS_WEB_PREFIX}" STREQUAL "${_MORVANIS_WEB_PREFIX_FOUND}")
    foreach(found ZLIB_INCLUDE_DIR ZLIB_LIBRARY ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG nlohmann_json_DIR
                  CHIPMUNK_INCLUDE_DIR CHIPMUNK_LIBRARY POLYCLIPPING_INCLUDE_DIR POLYCLIPPING_LIBRARY
                  STB_INCLUDE_DIR SDL2_INCLUDE_DIR SDL2_LIBRARY)
      unset(${found} CACHE)
    endforeach()
    set(_MORVANIS_WEB_PREFIX_FOUND "${MORVANIS_WEB_PREFIX}" CACHE INTERNAL "")
  endif()
endif()

find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads)

# Chipmunk2D: natively the release build of scripts/native-deps when
# scripts/build names its prefix; the sanitizer build keeps Debian's
# debug-asserting library, so its assertions guard the tests.
set(MORVANIS_CHIPMUNK_PREFIX "" CACHE PATH "Release Chipmunk2D built by scripts/native-deps")
set(_chipmunk_prefix "")
if(NOT EMSCRIPTEN AND NOT MORVANIS_SANITIZE AND MORVANIS_CHIPMUNK_PREFIX)
  set(_chipmunk_prefix "${MORVANIS_CHIPMUNK_PREFIX}")
endif()
if(NOT "${_chipmunk_prefix}" STREQUAL "${_MORVANIS_CHIPMUNK_PREFIX_FOUND}")
  unset(CHIPMUNK_INCLUDE_DIR CACHE)
  unset(CHIPMUNK_LIBRARY CACHE)
  set(_MORVANIS_CHIPMUNK_PREFIX_FOUND "${_chipmunk_prefix}" CACHE INTERNAL "")
endif()
if(_chipmunk_prefix)
  find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h PATHS ${_chipmunk_prefix}/include NO_DEFAULT_PATH REQUIRED)
  find_library(CHIPMUNK_LIBRARY NAMES libchipmunk.a PATHS ${_chipmunk_prefix}/lib NO_DEFAULT_PATH REQUIRED)
else()
  find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
  find_library(CHIPMUNK_LIBRARY NAMES chipmunk REQUIRED)
endif()
add_library(deps_chipmunk INTERFACE)
target_include_directories(deps_chipmunk SYSTEM INTERFACE ${CHIPMUNK_INCLUDE_DIR})
target_link_libraries(deps_chipmunk INTERFACE ${CHIPMUNK_LIBRARY})
if(_chipmunk_prefix)
  find_library(MATH_LIBRARY m)
  target_link_libraries(deps_chipmunk INTERFACE Threads::Threads $<$<BOOL:${MATH_LIBRARY}>:${MATH_LIBRARY}>)
endif()

find_path(POLYCLIPPING_INCLUDE_DIR polyclipping/clipper.hpp REQUIRED)
find_library(POLYCLIPPING_LIBRARY NAMES polyclipping REQUIRED)
add_library(deps_polyclipping INTERFACE)
target_include_directories(deps_polyclipping SYSTEM INTERFACE ${POLYCLIPPING_INCLUDE_DIR})
target_link_libraries(deps_polyclipping INTERFACE ${POLYCLIPPING_LIBRARY})

find_path(STB_INCLUDE_DIR stb/stb_truetype.h REQUIRED)
add_library(deps_stb INTERFACE)
target_include_directories(deps_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# SDL2: Debian's shared library natively, the static one web-deps built for
# the browser.
add_library(deps_sdl2 INTERFACE)
if(EMSCRIPTEN)
  find_path(SDL2_INCLUDE_DIR SDL2/SDL.h REQUIRED)
  find_library(SDL2_LIBRARY NAMES SDL2 REQUIRED)
  target_include_directories(deps_sdl2 SYSTEM INTERFACE ${SDL2_INCLUDE_DIR})
  target_link_libraries(deps_sdl2 INTERFACE ${SDL2_LIBRARY})
else()
  find_package(SDL2 REQUIRED CONFIG)
  target_link_libraries(deps_sdl2 INTERFACE SDL2::SDL2)
endif()
