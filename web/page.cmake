# The web page (included from CMakeLists.txt in the emscripten build; scripts/web.sh builds it):
#   page/index.html, manifest.webmanifest, icons   our own, copied
#   page/skirmish-lines.js, .wasm                  the client (SDL2's emscripten backend: a WebGL
#                                                  canvas, touch, keys), with web/page.js before it
#   page/skirmish-lines.data                       content/ at /content and the font subsets at /fonts
set(SL_PAGE ${CMAKE_BINARY_DIR}/page)
file(MAKE_DIRECTORY ${SL_PAGE})

# Subsets of the two DejaVu fonts holding every character of the content's texts in all its
# languages (and printable ASCII, for numbers and the texts the code makes); the subsetting script
# refuses to finish if a text has a character the subset lacks.
# Debian's python3 (its fonttools), not another python3 found first on the PATH.
find_program(SL_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(SL_PYTHON python3)
execute_process(COMMAND ${SL_PYTHON} -c "import fontTools" RESULT_VARIABLE SL_NO_FONTTOOLS OUTPUT_QUIET ERROR_QUIET)
if(NOT SL_PYTHON OR SL_NO_FONTTOOLS OR NOT EXISTS ${SL_FONT_FILE} OR NOT EXISTS ${SL_FONT_BOLD_FILE})
  message(FATAL_ERROR "the page's fonts need python3 with fontTools and the DejaVu fonts: apt-get install fonttools fonts-dejavu-core")
endif()
file(GLOB_RECURSE SL_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set(SL_PAGE_FONTS ${CMAKE_BINARY_DIR}/page-fonts)
add_custom_command(
  OUTPUT ${SL_PAGE_FONTS}/DejaVuSans.ttf ${SL_PAGE_FONTS}/DejaVuSans-Bold.ttf
  COMMAND ${SL_PYTHON} ${CMAKE_SOURCE_DIR}/web/font_subset.py --content ${CMAKE_SOURCE_DIR}/content --out ${SL_PAGE_FONTS}
          ${SL_FONT_FILE} ${SL_FONT_BOLD_FILE}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/font_subset.py ${SL_CONTENT_FILES} ${SL_FONT_FILE} ${SL_FONT_BOLD_FILE}
  COMMENT "Font subsets for the page's texts")
add_custom_target(page_fonts DEPENDS ${SL_PAGE_FONTS}/DejaVuSans.ttf ${SL_PAGE_FONTS}/DejaVuSans-Bold.ttf)
add_dependencies(skirmish-lines page_fonts)

# A .js beside our own index.html: Debian's emcc 3.1.6 fails in its HTML minifier at -O2.
set_target_properties(skirmish-lines PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SL_PAGE})
target_link_options(skirmish-lines PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString
  # SDL's EM_ASM blocks call these two; emcc adds them only for its own (downloaded) SDL2 port.
  # From a file, as CMake would write a $ on the link line as $$.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl2-library-funcs.txt
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${SL_PAGE_FONTS}@/fonts")
set_property(TARGET skirmish-lines APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page.js
             ${CMAKE_SOURCE_DIR}/web/sdl2-library-funcs.txt ${SL_CONTENT_FILES}
             ${SL_PAGE_FONTS}/DejaVuSans.ttf ${SL_PAGE_FONTS}/DejaVuSans-Bold.ttf)

foreach(file index.html manifest.webmanifest icon-192.png icon-512.png)
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${SL_PAGE}/${file} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/skirmish-lines.svg ${SL_PAGE}/icon.svg COPYONLY)
if(EXISTS /usr/share/doc/fonts-dejavu-core/copyright)
  configure_file(/usr/share/doc/fonts-dejavu-core/copyright ${SL_PAGE}/DejaVu-copyright.txt COPYONLY)
endif()
add_custom_command(TARGET skirmish-lines POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=${SL_PAGE} -P ${CMAKE_SOURCE_DIR}/web/page-files.cmake VERBATIM)
