# The program for the browser, configured by emcmake (scripts/web.sh): the engine's layers and
# the app from the same sources as the desktop program, the web backends, the web host and its
# page. The libraries come from scripts/web-libs.sh (DRUMKIT_WEB_LIBS: the prefix it prints),
# the pictures and sounds from a native build (DRUMKIT_PREBUILT_RESOURCES).
#
# Two programs come out of it:
#   www/index.html (+ .js, .wasm, .data, .worker.js): the kit in a browser tab, one frame per browser
#     frame, drawing with WebGL on the page's thread, sound through the browser's audio;
#   drumkit-node.js: the headless script mode under node (the real file system, the program on
#     a worker thread), for the quick checks the desktop suite makes.
set(DRUMKIT_WEB_LIBS "" CACHE PATH "The prefix of the libraries built for the browser")
if(NOT IS_DIRECTORY "${DRUMKIT_WEB_LIBS}/lib/pkgconfig")
  message(FATAL_ERROR "DRUMKIT_WEB_LIBS must name the prefix scripts/web-libs.sh prints")
endif()
if(NOT DRUMKIT_PREBUILT_RESOURCES OR NOT IS_DIRECTORY "${DRUMKIT_PREBUILT_RESOURCES}/picture")
  message(FATAL_ERROR "the browser build takes a native build's resources: "
                      "-DDRUMKIT_PREBUILT_RESOURCES=<native build>/resources")
endif()

# Threads need every object built with atomics; the host call helper catches what a host
# method throws. -O2 for size and start-up.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
# SDL 2's headers before the old SDL headers emscripten puts on every include path.
include_directories(BEFORE "${DRUMKIT_WEB_LIBS}/include/SDL2")

# Only the prefix's libraries, never the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${DRUMKIT_WEB_LIBS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
list(APPEND CMAKE_FIND_ROOT_PATH "${DRUMKIT_WEB_LIBS}")
list(APPEND CMAKE_PREFIX_PATH "${DRUMKIT_WEB_LIBS}")
find_package(PkgConfig REQUIRED)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
foreach(module SDL2:sdl2 SDL2_IMAGE:SDL2_image FREETYPE:freetype2 SNDFILE:sndfile SOXR:soxr
    HARFBUZZ:harfbuzz FRIBIDI:fribidi EXPAT:expat ZLIB:zlib PNG:libpng16)
  string(REPLACE ":" ";" pair ${module})
  list(GET pair 0 prefix)
  list(GET pair 1 name)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${name})
endforeach()
# SDL's audio needs two of emscripten's library functions, whose names begin with "$"; CMake's
# escaping of a pkg-config flag loses them, so the linker reads the list from a file instead.
get_target_property(sdl_link_options PkgConfig::SDL2 INTERFACE_LINK_OPTIONS)
if(sdl_link_options)
  list(FILTER sdl_link_options EXCLUDE REGEX "DEFAULT_LIBRARY_FUNCS_TO_INCLUDE")
  set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_OPTIONS "${sdl_link_options}")
endif()
set(sdl_library_functions ${CMAKE_BINARY_DIR}/sdl-library-functions.json)
file(WRITE ${sdl_library_functions} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(PkgConfig::SDL2 INTERFACE
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${sdl_library_functions})
# The spellings the layers' own CMake files use.
add_library(ZLIB::ZLIB ALIAS PkgConfig::ZLIB)
add_library(PNG::PNG ALIAS PkgConfig::PNG)
find_package(nlohmann_json 3 REQUIRED)

include(cmake/Layers.cmake)
# clang's -Wconversion also warns of sign changes, which the desktop compiler's does not; the
# code is held to the desktop's set.
function(drumkit_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wconversion -Wno-sign-conversion)
endfunction()
foreach(dir
    engine/base engine/io engine/audio engine/render engine/core engine/ui engine/runtime
    engine/runtime/backends Classes desktop/midi desktop webhost)
  add_subdirectory(${dir})
endforeach()

# The fonts the kit's own texts are drawn with on the desktop ("Arial" is Liberation Sans there),
# from the same Debian package, so both draw the same text; and the fallback faces for other
# scripts and emoji, cut at build time from the Noto fonts the desktop falls back to
# (tools/webfonts/subset_fonts.py, rerun only when the script or a source font changes).
set(DRUMKIT_WEB_FONTS /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf)
set(web_fallback_sources /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
foreach(script Arabic Hebrew Devanagari Bengali Tamil Thai Georgian Armenian)
  list(APPEND web_fallback_sources /usr/share/fonts/truetype/noto/NotoSans${script}-Regular.ttf)
endforeach()
foreach(font ${DRUMKIT_WEB_FONTS} ${web_fallback_sources})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: install the fonts (scripts/install-deps.sh)")
  endif()
endforeach()
# Debian's python, which has fontTools (python3-fonttools).
set(DRUMKIT_FONT_PYTHON /usr/bin/python3 CACHE FILEPATH "A python 3 with fontTools")
set(web_fonts_dir ${CMAKE_BINARY_DIR}/web-fonts)
file(MAKE_DIRECTORY ${web_fonts_dir})
file(COPY ${DRUMKIT_WEB_FONTS} DESTINATION ${web_fonts_dir})
set(web_fallback_list ${web_fonts_dir}/fallback.txt)
add_custom_command(OUTPUT ${web_fallback_list}
  COMMAND ${DRUMKIT_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/webfonts/subset_fonts.py ${web_fonts_dir}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/webfonts/subset_fonts.py ${web_fallback_sources}
  COMMENT "Cutting the web build's fallback fonts from the Noto fonts"
  VERBATIM)
add_custom_target(web_fonts DEPENDS ${web_fallback_list})

# The program: its main and app, with the desktop program's command line and script mode.
set(web_program_sources ${CMAKE_SOURCE_DIR}/webhost/main.cpp ${CMAKE_SOURCE_DIR}/webhost/WebApp.cpp
  ${CMAKE_SOURCE_DIR}/webhost/WebAppEventLog.cpp
  ${CMAKE_SOURCE_DIR}/desktop/Options.cpp ${CMAKE_SOURCE_DIR}/desktop/Script.cpp
  ${CMAKE_SOURCE_DIR}/desktop/ScriptRunner.cpp)
# The threads the program may start at once, each on a web worker made before main() runs (a
# thread beyond the pool waits for the page's thread to make its worker): the sound bank's
# decoders (up to 8), the texture and animation loaders, the take's journal, the song's decoder,
# the song scan and the sound output's feeder.
set(web_thread_pool 14)
set(web_link_options
  -O2
  -sPTHREAD_POOL_SIZE=${web_thread_pool}
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sMAXIMUM_MEMORY=2GB
  -sEXPORTED_RUNTIME_METHODS=['FS','ccall','cwrap','UTF8ToString','stringToUTF8'])

# The page's folder holds the page only (what the browser loads and its service worker keeps);
# the node program stays out of it.
include(${CMAKE_SOURCE_DIR}/web/page/WebPage.cmake)
add_executable(drumkit_web ${web_program_sources})
target_link_libraries(drumkit_web PRIVATE web_host engine_backends app)
drumkit_strict_warnings(drumkit_web)
# The sound's page script (the AudioContext, the notice before the first touch) and the audio
# worklet's module, which the page loads by its name.
drumkit_web_page(TARGET drumkit_web DIR ${CMAKE_BINARY_DIR}/www
  ICONS ${DRUMKIT_PREBUILT_RESOURCES}/icons FILES ${CMAKE_SOURCE_DIR}/web/js/audio-worklet.js)
target_link_options(drumkit_web PRIVATE ${web_link_options}
  "SHELL:--preload-file ${DRUMKIT_PREBUILT_RESOURCES}@/resources"
  "SHELL:--preload-file ${web_fonts_dir}@/fonts"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/js/audio.js"
  -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0
  # In a tab main() runs while the pool's workers load (each runs the program's script, about
  # a tenth of a second): its threads start once their workers have, and the first frame waits
  # for every worker of the pool (BrowserFrameLoop), so the frames find the threads they wait
  # on running.
  -sPTHREAD_POOL_DELAY_LOAD=1)
set_property(TARGET drumkit_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/js/audio.js)
add_dependencies(drumkit_web web_fonts)
set_property(TARGET drumkit_web APPEND PROPERTY LINK_DEPENDS ${web_fallback_list})
target_compile_definitions(drumkit_web PRIVATE DRUMKIT_WEB_RESOURCES="/resources"
  DRUMKIT_WEB_FONTS="/fonts/" DRUMKIT_WEB_DATA="/drumkit/")

# The headless script mode under node: the machine's files as they are, the program's main
# on a worker so that its threads can be waited for.
add_executable(drumkit_node ${web_program_sources})
set_target_properties(drumkit_node PROPERTIES OUTPUT_NAME drumkit-node SUFFIX .js)
target_link_libraries(drumkit_node PRIVATE web_host engine_backends app)
drumkit_strict_warnings(drumkit_node)
add_dependencies(drumkit_node web_fonts)
# Under node the files are the machine's: the native build's resources, this build's fonts, and
# the writable folder the command line names (--data-dir).
target_compile_definitions(drumkit_node PRIVATE DRUMKIT_WEB_RESOURCES="${DRUMKIT_PREBUILT_RESOURCES}"
  DRUMKIT_WEB_FONTS="${web_fonts_dir}/" DRUMKIT_WEB_DATA="")
target_link_options(drumkit_node PRIVATE ${web_link_options}
  -sENVIRONMENT=node -sNODERAWFS=1 -sPROXY_TO_PTHREAD=1 -sEXIT_RUNTIME=1)

# The browser tests' text probe on the bundled fonts (tests/web/fonts.test.mjs), under node.
add_executable(drumkit_text_probe ${CMAKE_SOURCE_DIR}/tests/web/text_probe.cpp
  ${CMAKE_SOURCE_DIR}/tests/web/TextProbeBundledFonts.cpp)
set_target_properties(drumkit_text_probe PROPERTIES OUTPUT_NAME drumkit-text-probe SUFFIX .js)
target_include_directories(drumkit_text_probe PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(drumkit_text_probe PRIVATE engine_backends)
add_dependencies(drumkit_text_probe web_fonts)
target_link_options(drumkit_text_probe PRIVATE -O2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
