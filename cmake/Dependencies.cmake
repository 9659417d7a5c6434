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

find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY NAMES chipmunk REQUIRED)
add_library(deps_chipmunk INTERFACE)
target_include_directories(deps_chipmunk SYSTEM INTERFACE ${CHIPMUNK_INCLUDE_DIR})
target_link_libraries(deps_chipmunk INTERFACE ${CHIPMUNK_LIBRARY})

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
