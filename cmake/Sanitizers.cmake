# TALVIK_SANITIZE builds everything with the given sanitizers, so that tests run instrumented.
if(TALVIK_SANITIZE)
  add_compile_options(-fsanitize=${TALVIK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TALVIK_SANITIZE})
endif()
