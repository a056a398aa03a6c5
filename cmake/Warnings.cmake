# Warnings for the project's own targets; third-party headers are not ours to fix.
# TALVIK_WERROR turns them into errors, as CI builds every configuration.
option(TALVIK_WERROR "Treat compiler warnings in the project's own code as errors" OFF)

function(talvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wpedantic)
  if(TALVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
