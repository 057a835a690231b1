# LAME's encoder library (libsndfile writes MP3 with it, as on the desktop).
web_package(lame)
set(lm ${lame_DIR})
web_library(mp3lame DIR ${lm}/libmp3lame
  SOURCES VbrTag.c bitstream.c encoder.c fft.c gain_analysis.c id3tag.c lame.c newmdct.c
    presets.c psymodel.c quantize.c quantize_pvt.c reservoir.c set_get.c tables.c takehiro.c
    util.c vbrquantize.c version.c mpglib_interface.c
  INCLUDES ${lm}/include ${WEB_LIBS_CONFIG}/lame ${lm}/libmp3lame ${lm}/mpglib
  DEFINES HAVE_CONFIG_H)
web_headers(lame ${lm}/include/lame.h)
web_pkgconfig(lame VERSION ${lame_VERSION} DESCRIPTION "high quality MPEG Audio Layer III (MP3) encoder library"
  LIBS -lmp3lame)
