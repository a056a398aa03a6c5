# The table of Chinese word readings is made at build time from the dictionaries of two Debian
# packages of the Rime input method (see tools/pinyin_table/MakePinyinTable.cpp): the words and
# their readings from rime-data-pinyin-simp, the tones from rime-data-terra-pinyin. OpenCC gives
# the words their traditional forms. The program carries the table; it reads neither package.
find_file(TALVIK_PINYIN_WORDS pinyin_simp.dict.yaml PATHS /usr/share/rime-data NO_DEFAULT_PATH)
find_file(TALVIK_PINYIN_TONES terra_pinyin.table.txt PATHS /usr/share/rime-data/build
  NO_DEFAULT_PATH)
if(NOT TALVIK_PINYIN_WORDS)
  message(FATAL_ERROR "pinyin_simp.dict.yaml not found: install the Debian package rime-data-pinyin-simp")
endif()
if(NOT TALVIK_PINYIN_TONES)
  message(FATAL_ERROR "terra_pinyin.table.txt not found: install the Debian package rime-data-terra-pinyin")
endif()

add_executable(talvik_make_pinyin_table ${CMAKE_SOURCE_DIR}/tools/pinyin_table/MakePinyinTable.cpp)
target_link_libraries(talvik_make_pinyin_table PRIVATE PkgConfig::OPENCC)
talvik_warnings(talvik_make_pinyin_table)

set(TALVIK_PINYIN_TABLE ${CMAKE_BINARY_DIR}/generated/PinyinTable.cpp)
# A build with sanitizers runs the generator instrumented too; what OpenCC keeps until the
# process ends is not a leak of ours.
add_custom_command(OUTPUT ${TALVIK_PINYIN_TABLE}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:talvik_make_pinyin_table> ${TALVIK_PINYIN_WORDS} ${TALVIK_PINYIN_TONES}
    ${OPENCC_PREFIX}/share/opencc ${TALVIK_PINYIN_TABLE}
  DEPENDS talvik_make_pinyin_table ${TALVIK_PINYIN_WORDS} ${TALVIK_PINYIN_TONES}
  COMMENT "Making the table of Chinese word readings"
  VERBATIM)
