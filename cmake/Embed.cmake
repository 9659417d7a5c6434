# morvanis_embed(<target> <symbol> <file> [DEPENDS_ON <build targets>])
# Compiles <file>'s bytes into <target> as
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>_size;
# The file may itself be generated: the byte array is rebuilt when it changes.
set(MORVANIS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(morvanis_embed target symbol file)
  cmake_parse_arguments(ARG "" "" "DEPENDS_ON" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol} -P ${MORVANIS_EMBED_SCRIPT}
    DEPENDS ${file} ${MORVANIS_EMBED_SCRIPT} ${ARG_DEPENDS_ON}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
