# TALVIK_SANITIZE builds everything with the given sanitizers, so that tests run instrumented.
if(TALVIK_SANITIZE)
  add_compile_options(-fsanitize=${TALVIK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TALVIK_SANITIZE})
endif()

# TALVIK_FUZZ: every target gets the fuzzer's coverage and both memory sanitizers; the fuzz
# programs themselves link libFuzzer's main.
if(TALVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TALVIK_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
