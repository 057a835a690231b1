web_package(fribidi)
set(fb ${fribidi_DIR}/lib)
web_library(fribidi DIR ${fb}
  SOURCES fribidi-arabic.c fribidi-bidi-types.c fribidi-bidi.c fribidi-brackets.c
    fribidi-char-sets-cap-rtl.c fribidi-char-sets-cp1255.c fribidi-char-sets-cp1256.c
    fribidi-char-sets-iso8859-6.c fribidi-char-sets-iso8859-8.c fribidi-char-sets-utf8.c
    fribidi-char-sets.c fribidi-deprecated.c fribidi-joining-types.c fribidi-joining.c
    fribidi-mirroring.c fribidi-run.c fribidi-shape.c fribidi.c
  INCLUDES ${WEB_LIBS_CONFIG}/fribidi ${fb}
  DEFINES HAVE_CONFIG_H)
set(fb_headers arabic begindecls bidi bidi-types bidi-types-list common char-sets char-sets-list
  deprecated enddecls flags joining joining-types joining-types-list mirroring brackets shape
  types unicode unicode-version)
list(TRANSFORM fb_headers REPLACE "(.+)" "${fb}/fribidi-\\1.h")
web_headers(fribidi ${fb_headers} ${fb}/fribidi.h ${WEB_LIBS_CONFIG}/fribidi/fribidi-config.h)
web_pkgconfig(fribidi VERSION ${fribidi_VERSION} DESCRIPTION "Unicode Bidirectional Algorithm Library"
  LIBS -lfribidi CFLAGS -I\${includedir}/fribidi)
