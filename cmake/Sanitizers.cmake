if(MORVANIS_SANITIZE)
  # GCC leaves float-cast-overflow out of "undefined"; the casts of reals to
  # whole numbers are exactly what it guards.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow,float-divide-by-zero)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero)
endif()
