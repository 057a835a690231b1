# Opus in floating point with custom modes, as Debian builds it for this machine, without the
# run-time CPU detection and intrinsics that wasm lacks. The file lists are Opus's own (*.mk).
web_package(opus)
set(op ${opus_DIR})
set(op_sources)
foreach(list celt:CELT_SOURCES silk:SILK_SOURCES silk:SILK_SOURCES_FLOAT opus:OPUS_SOURCES
    opus:OPUS_SOURCES_FLOAT)
  string(REPLACE ":" ";" list ${list})
  list(GET list 0 fragment)
  list(GET list 1 variable)
  web_make_list(files ${op}/${fragment}_sources.mk ${variable})
  list(APPEND op_sources ${files})
endforeach()
web_library(opus DIR ${op} SOURCES ${op_sources}
  INCLUDES ${op}/include ${op} ${op}/celt ${op}/silk ${op}/silk/float
  DEFINES OPUS_BUILD CUSTOM_MODES VAR_ARRAYS HAVE_LRINT HAVE_LRINTF "PACKAGE_VERSION=\"${opus_VERSION}\"")
file(GLOB op_headers ${op}/include/*.h)
web_headers(opus ${op_headers})
web_pkgconfig(opus VERSION ${opus_VERSION} DESCRIPTION "Opus IETF audio codec (floating-point build)"
  LIBS -lopus CFLAGS -I\${includedir}/opus)
