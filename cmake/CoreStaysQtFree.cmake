# The core library must build without Qt. Its targets get no Qt include paths, so a Qt header
# would not compile anyway; this check names the offending file at configure time instead.
file(GLOB_RECURSE core_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/app/* ${CMAKE_SOURCE_DIR}/src/service/*
  ${CMAKE_SOURCE_DIR}/src/engine/* ${CMAKE_SOURCE_DIR}/src/platform/*)
foreach(file ${core_files})
  file(STRINGS ${file} qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]*/)")
  if(qt_includes)
    message(FATAL_ERROR "The core must not include Qt: ${file}: ${qt_includes}")
  endif()
endforeach()
