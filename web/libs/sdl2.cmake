# SDL2 with the browser's drivers: the file list SDL's own build picks for emscripten with
# threads, and the configuration header SDL ships for it (include/SDL_config_emscripten.h).
web_package(libsdl2)
set(sdl ${libsdl2_DIR})
set(sdl_globs
  src/*.c src/atomic/*.c src/audio/*.c src/cpuinfo/*.c src/dynapi/*.c src/events/*.c
  src/file/*.c src/joystick/*.c src/haptic/*.c src/hidapi/*.c src/libm/*.c src/locale/*.c
  src/misc/*.c src/power/*.c src/render/*.c src/render/*/*.c src/sensor/*.c src/stdlib/*.c
  src/thread/*.c src/timer/*.c src/video/*.c src/video/yuv2rgb/*.c
  src/audio/dummy/*.c src/audio/disk/*.c src/audio/emscripten/*.c src/loadso/dlopen/*.c
  src/haptic/dummy/*.c src/sensor/dummy/*.c src/misc/emscripten/*.c src/filesystem/emscripten/*.c
  src/joystick/emscripten/*.c src/power/emscripten/*.c src/locale/emscripten/*.c
  src/timer/unix/*.c src/video/emscripten/*.c src/thread/pthread/*.c)
list(TRANSFORM sdl_globs PREPEND ${sdl}/)
file(GLOB sdl_sources RELATIVE ${sdl} ${sdl_globs})
web_library(SDL2 DIR ${sdl} SOURCES ${sdl_sources}
  PUBLIC_INCLUDES ${WEB_LIBS_STAGE}/include/SDL2
  INCLUDES ${sdl}/include ${sdl}/src
  OPTIONS -Wno-warn-absolute-paths)
file(GLOB sdl_headers ${sdl}/include/*.h)
web_headers(SDL2 ${sdl_headers})
# SDL's browser audio calls two of emscripten's JavaScript helpers from inline JavaScript, which
# the linker cannot see; this list (a file, since "$" does not survive pkg-config and CMake) keeps
# them. A program that sets DEFAULT_LIBRARY_FUNCS_TO_INCLUDE itself must add these two.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sdl2-audio-functions.txt "$autoResumeAudioContext\n$dynCall\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sdl2-audio-functions.txt DESTINATION lib)
web_pkgconfig(sdl2 VERSION ${libsdl2_VERSION} DESCRIPTION "Simple DirectMedia Layer"
  LIBS -lSDL2 -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@\${libdir}/sdl2-audio-functions.txt
  CFLAGS -I\${includedir}/SDL2 -D_REENTRANT -pthread)
