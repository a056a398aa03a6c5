# Warnings for the project's own targets; third-party headers are not ours to fix.
function(talvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
