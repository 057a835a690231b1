# libmpg123 with the generic floating-point decoder (no assembly), for libsndfile's MP3 reading.
web_package(mpg123)
set(mp ${mpg123_DIR}/src)
set(mp_generated ${CMAKE_CURRENT_BINARY_DIR}/mpg123)
file(READ ${mp}/libmpg123/mpg123.h.in mp_header)
string(REPLACE "@PACKAGE_VERSION@" "${mpg123_VERSION}" mp_header "${mp_header}")
string(REPLACE "@INCLUDE_STDLIB_H@" "#include <stdlib.h>" mp_header "${mp_header}")
string(REPLACE "@INCLUDE_SYS_TYPE_H@" "#include <sys/types.h>" mp_header "${mp_header}")
string(REPLACE "@BUILD_NO_LARGENAME@" "1" mp_header "${mp_header}")
# The API version is the one configure.ac declares.
file(STRINGS ${mpg123_DIR}/configure.ac mp_api REGEX "^API_VERSION=")
string(REGEX REPLACE "^API_VERSION=([0-9]+).*" "\\1" mp_api "${mp_api}")
string(REPLACE "@API_VERSION@" "${mp_api}" mp_header "${mp_header}")
file(CONFIGURE OUTPUT ${mp_generated}/mpg123.h CONTENT "${mp_header}" @ONLY)
web_library(mpg123 DIR ${mp}
  SOURCES compat/compat.c compat/compat_str.c libmpg123/dct64.c libmpg123/equalizer.c
    libmpg123/feature.c libmpg123/format.c libmpg123/frame.c libmpg123/icy.c
    libmpg123/icy2utf8.c libmpg123/id3.c libmpg123/index.c libmpg123/layer1.c
    libmpg123/layer2.c libmpg123/layer3.c libmpg123/lfs_alias.c libmpg123/libmpg123.c
    libmpg123/ntom.c libmpg123/optimize.c libmpg123/parse.c libmpg123/readers.c
    libmpg123/stringbuf.c libmpg123/synth.c libmpg123/synth_8bit.c libmpg123/synth_real.c
    libmpg123/synth_s32.c libmpg123/tabinit.c
  INCLUDES ${WEB_LIBS_CONFIG}/mpg123 ${mp_generated} ${mp} ${mp}/libmpg123 ${mp}/compat
  DEFINES HAVE_CONFIG_H NEWOLD_WRITE_SAMPLE OPT_GENERIC REAL_IS_FLOAT)
web_headers(. ${mp_generated}/mpg123.h ${mp}/libmpg123/fmt123.h)
web_pkgconfig(libmpg123 VERSION ${mpg123_VERSION} DESCRIPTION "An optimized MPEG Audio decoder"
  LIBS -lmpg123)
