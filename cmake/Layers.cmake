# Every engine layer is one static library with its own public include folder. The folder is made
# at configure time in the build tree (build/include/<library>/engine/<layer>/*.h, links to the
# source headers), so a header keeps its one spelling ("engine/scene/Node.h") and a library sees
# only the headers of the libraries it links. A lower layer that includes a higher one's header
# fails with "file not found".

# drumkit_public_headers(target folder...): the headers of each folder (relative to the source
# root) become the target's public headers under the same spelling.
function(drumkit_public_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "${target}: the folder ${folder} does not exist")
    endif()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    if(NOT headers)
      message(FATAL_ERROR "${target}: the folder ${folder} has no headers")
    endif()
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# drumkit_library(name FOLDERS folder... [PUBLIC lib...] [PRIVATE lib...]): one static library of
# every .cpp in the folders, publishing their headers.
function(drumkit_library name)
  cmake_parse_arguments(L "" "" "FOLDERS;PUBLIC;PRIVATE" ${ARGN})
  set(sources)
  foreach(folder ${L_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT found)
      message(FATAL_ERROR "${name}: the folder ${folder} has no sources")
    endif()
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  drumkit_public_headers(${name} ${L_FOLDERS})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  drumkit_strict_warnings(${name})
endfunction()

# The engine, the app and the desktop program also hold -Wconversion clean; tests, benchmarks
# and the asset generator compute with mixed integer and floating types on purpose and build
# with the common set (-Wall -Wextra -Wpedantic -Wshadow).
function(drumkit_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wconversion)
endfunction()

# Test and benchmark sources include each other's helpers by their path from the source root
# ("tests/engine/audio/ToneFile.h"); this folder links to those two trees only, so the engine's
# own headers are still reached only through the libraries.
set(DRUMKIT_SOURCE_LINKS ${CMAKE_BINARY_DIR}/include/sources)
file(MAKE_DIRECTORY ${DRUMKIT_SOURCE_LINKS})
foreach(tree tests bench)
  file(REMOVE ${DRUMKIT_SOURCE_LINKS}/${tree})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${tree} ${DRUMKIT_SOURCE_LINKS}/${tree} SYMBOLIC)
endforeach()
