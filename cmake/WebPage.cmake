# Run with cmake -P after the browser program is linked:
#   -DPAGE=<web/index.html> -DDIR=<folder of the built page>
# Writes DIR/index.html with the byte counts of the files the page loads (its
# loading bar counts every byte against them, whatever compression the server
# uses), then a gzip -9 copy of each file beside it, and a brotli copy where
# the brotli tool is installed, for servers that send them as they are.
set(_files morvanis-web.js morvanis-web.wasm morvanis.data)
set(_sizes "")
foreach(f IN LISTS _files)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "the page needs ${DIR}/${f}")
  endif()
  file(SIZE ${DIR}/${f} _size)
  string(APPEND _sizes "${f}=${_size} ")
endforeach()
string(STRIP "${_sizes}" _sizes)
file(READ ${PAGE} _page)
string(REPLACE "@MORVANIS_FILE_SIZES@" "${_sizes}" _page "${_page}")
file(WRITE ${DIR}/index.html.tmp "${_page}")
file(RENAME ${DIR}/index.html.tmp ${DIR}/index.html)

find_program(_gzip gzip REQUIRED)
find_program(_brotli brotli)
foreach(f IN LISTS _files ITEMS index.html)
  # -n: no name or time stamp inside, so a rebuild writes the same bytes.
  execute_process(COMMAND ${_gzip} -9 -n -k -f ${DIR}/${f} RESULT_VARIABLE _failed)
  if(_failed)
    message(FATAL_ERROR "gzip failed on ${DIR}/${f}")
  endif()
  if(_brotli)
    execute_process(COMMAND ${_brotli} -q 11 -k -f ${DIR}/${f} RESULT_VARIABLE _failed)
    if(_failed)
      message(FATAL_ERROR "brotli failed on ${DIR}/${f}")
    endif()
  endif()
endforeach()
