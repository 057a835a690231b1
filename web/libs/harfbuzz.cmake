# HarfBuzz from its one-file build (src/harfbuzz.cc) with FreeType, its own Unicode data and no
# GLib, ICU or Graphite: the desktop's GLib and Graphite parts are never reached by the program.
web_package(harfbuzz)
set(hb ${harfbuzz_DIR}/src)
set(hb_generated ${CMAKE_CURRENT_BINARY_DIR}/harfbuzz)
file(READ ${hb}/hb-features.h.in hb_features)
string(REPLACE "#mesondefine HB_HAS_FREETYPE" "#define HB_HAS_FREETYPE 1" hb_features "${hb_features}")
string(REGEX REPLACE "#mesondefine ([A-Z_]+)" "/* #undef \\1 */" hb_features "${hb_features}")
file(CONFIGURE OUTPUT ${hb_generated}/hb-features.h CONTENT "${hb_features}" @ONLY)
web_library(harfbuzz DIR ${hb} SOURCES harfbuzz.cc
  PUBLIC_INCLUDES ${WEB_LIBS_STAGE}/include/harfbuzz
  INCLUDES ${hb}
  DEFINES HAVE_FREETYPE=1 HAVE_FT_GET_VAR_BLEND_COORDINATES=1 HAVE_FT_SET_VAR_BLEND_COORDINATES=1
    HAVE_FT_DONE_MM_VAR=1 HAVE_FT_GET_TRANSFORM=1 HAVE_PTHREAD=1 HAVE_UNISTD_H=1 HAVE_SYSCONF=1
    HAVE_GETPAGESIZE=1 HAVE_MMAP=1 HAVE_SYS_MMAN_H=1 HAVE_MPROTECT=1 HAVE_ATEXIT=1
  OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics
  LINK freetype)
file(GLOB hb_headers ${hb}/hb*.h)
list(FILTER hb_headers EXCLUDE REGEX
  "/hb-(coretext|directwrite|gdi|glib|gobject.*|graphite2|icu|uniscribe)\\.h$")
web_headers(harfbuzz ${hb_headers} ${hb_generated}/hb-features.h)
web_pkgconfig(harfbuzz VERSION ${harfbuzz_VERSION} DESCRIPTION "HarfBuzz text shaping library"
  REQUIRES freetype2 LIBS -lharfbuzz CFLAGS -I\${includedir}/harfbuzz)
