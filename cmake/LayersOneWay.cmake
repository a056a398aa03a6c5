# The core's layers depend one way: platform at the bottom; app (settings, configuration file,
# key protection) and service (translation request) each on platform alone; engine on service
# and platform; the Qt front (ui) on all of them. No core file includes Qt. This check names the
# offending file and include at configure time, before a compiler could let it slip through.
set(talvik_layer_allows_platform "")
set(talvik_layer_allows_app "platform")
set(talvik_layer_allows_service "platform")
set(talvik_layer_allows_engine "service;platform")
set(talvik_layers platform app service engine ui)

foreach(layer platform app service engine)
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*)
  foreach(file ${layer_files})
    file(STRINGS ${file} qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]*/)")
    if(qt_includes)
      message(FATAL_ERROR "The core must not include Qt: ${file}: ${qt_includes}")
    endif()
    file(STRINGS ${file} project_includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(include ${project_includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" used "${include}")
      if(NOT used IN_LIST talvik_layers OR used STREQUAL layer)
        continue()
      endif()
      if(NOT used IN_LIST talvik_layer_allows_${layer})
        message(FATAL_ERROR "src/${layer} must not use src/${used}: ${file}: ${include}")
      endif()
    endforeach()
  endforeach()
endforeach()
