# Compile with clang itself, given the flags emcc would pass it (emcc --cflags), rather than
# through emcc: emcc is a Python program whose start-up costs about 0.3 s of CPU per file, a
# third of this whole build. Linking and archiving stay with the emscripten tools.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "Configure with emcmake (the emscripten toolchain)")
endif()
foreach(lang C CXX)
  # Every C++ file is compiled able to throw and catch (fmt and pugixml throw): objects built
  # this way link into a program built with -fexceptions, as the program is.
  set(mode -pthread)
  set(extension c)
  if(lang STREQUAL "CXX")
    list(APPEND mode -fexceptions)
    set(extension cpp)
  endif()
  execute_process(COMMAND ${CMAKE_${lang}_COMPILER} --cflags ${mode}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/probe/empty.${extension})
  file(WRITE ${source} "")
  execute_process(COMMAND ${CMAKE_${lang}_COMPILER} -v ${mode} -E ${source}
    ERROR_VARIABLE probe OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  # The clang emcc runs is the first quoted program of its -v output.
  string(REGEX MATCH "\"([^\"]*clang[^\"]*)\"" found "${probe}")
  if(NOT found)
    message(FATAL_ERROR "Cannot find the clang that ${CMAKE_${lang}_COMPILER} runs:\\n${probe}")
  endif()
  set(clang ${CMAKE_MATCH_1})
  set(CMAKE_${lang}_COMPILE_OBJECT
    "${clang} ${flags} <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE>")
endforeach()
