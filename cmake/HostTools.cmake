# Tools that generate content at build time run natively, also for the
# browser build, which cannot run WebAssembly at build time. The web build
# takes them from a native build tree named by MORVANIS_NATIVE_BUILD_DIR
# (scripts/build-web sets it).
#
#   morvanis_add_host_tool(<name> SOURCES ... LIBS ...)
#       Natively: an executable, also built by the target morvanis_host_tools
#       and exported for the web build. In the web build: nothing.
#   morvanis_tool_command(<out-var> <name>)
#       What to write after COMMAND in add_custom_command to run the tool.
set(MORVANIS_HOST_TOOLS_FILE MorvanisHostTools.cmake)
if(EMSCRIPTEN)
  set(MORVANIS_NATIVE_BUILD_DIR "" CACHE PATH "Native build tree whose tools generate content for this build")
  if(MORVANIS_NATIVE_BUILD_DIR)
    get_filename_component(_native "${MORVANIS_NATIVE_BUILD_DIR}" ABSOLUTE)
    if(EXISTS ${_native}/${MORVANIS_HOST_TOOLS_FILE})
      include(${_native}/${MORVANIS_HOST_TOOLS_FILE})
    endif()
  endif()
else()
  add_custom_target(morvanis_host_tools)
endif()

function(morvanis_add_host_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(EMSCRIPTEN)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  morvanis_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(morvanis_host_tools ${name})
  set_property(GLOBAL APPEND PROPERTY MORVANIS_HOST_TOOL_TARGETS ${name})
endfunction()

function(morvanis_tool_command out name)
  if(NOT EMSCRIPTEN)
    set(${out} $<TARGET_FILE:${name}> PARENT_SCOPE)
  elseif(TARGET morvanis_host::${name})
    set(${out} $<TARGET_FILE:morvanis_host::${name}> PARENT_SCOPE)
  else()
    message(FATAL_ERROR "The tool ${name} runs natively: build it in a native tree first and set "
                        "MORVANIS_NATIVE_BUILD_DIR to that tree (scripts/build-web does both)")
  endif()
endfunction()

# Called once at the end of the top-level list file.
function(morvanis_export_host_tools)
  if(EMSCRIPTEN)
    return()
  endif()
  get_property(tools GLOBAL PROPERTY MORVANIS_HOST_TOOL_TARGETS)
  if(tools)
    export(TARGETS ${tools} NAMESPACE morvanis_host:: FILE ${CMAKE_BINARY_DIR}/${MORVANIS_HOST_TOOLS_FILE})
  else()
    file(WRITE ${CMAKE_BINARY_DIR}/${MORVANIS_HOST_TOOLS_FILE} "# No content tools yet.\n")
  endif()
endfunction()
