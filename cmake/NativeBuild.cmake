# The browser build cannot run build-time tools (they would be WebAssembly),
# so it takes what they generate from a native build tree:
# MORVANIS_NATIVE_BUILD_DIR. scripts/build-web builds that tree's target
# morvanis_web_inputs first and then sets it here.
if(EMSCRIPTEN)
  set(MORVANIS_NATIVE_BUILD_DIR "" CACHE PATH "Native build tree whose generated files this build takes")
  if(MORVANIS_NATIVE_BUILD_DIR AND NOT MORVANIS_DATA_PACKAGE)
    get_filename_component(_native "${MORVANIS_NATIVE_BUILD_DIR}" ABSOLUTE)
    if(NOT EXISTS ${_native}/CMakeCache.txt)
      message(FATAL_ERROR "MORVANIS_NATIVE_BUILD_DIR ${_native} is not a configured native build tree")
    endif()
    # The native tree records where its content build writes the data package.
    load_cache(${_native} READ_WITH_PREFIX _native_ MORVANIS_DATA_PACKAGE_FILE)
    # FORCE only replaces an empty entry (an earlier configure may have left
    # one); a file given by hand stays.
    if(_native_MORVANIS_DATA_PACKAGE_FILE)
      set(MORVANIS_DATA_PACKAGE ${_native_MORVANIS_DATA_PACKAGE_FILE} CACHE FILEPATH
          "The data package the page downloads (made by a native build)" FORCE)
    endif()
  endif()
endif()

# Natively, after every layer is added: one target that makes everything a
# web build takes from this tree.
function(morvanis_add_web_inputs_target)
  if(EMSCRIPTEN)
    return()
  endif()
  add_custom_target(morvanis_web_inputs)
  if(TARGET morvanis_data_package)
    add_dependencies(morvanis_web_inputs morvanis_data_package)
  endif()
endfunction()
