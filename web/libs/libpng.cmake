# libpng with the configuration libpng ships prebuilt (scripts/pnglibconf.h.prebuilt).
web_package(libpng1.6)
set(png ${libpng1_6_DIR})
set(png_generated ${CMAKE_CURRENT_BINARY_DIR}/libpng)
configure_file(${png}/scripts/pnglibconf.h.prebuilt ${png_generated}/pnglibconf.h COPYONLY)
web_library(png16 DIR ${png}
  SOURCES png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c
    pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  INCLUDES ${png} ${png_generated}
  DEFINES PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0
  LINK z)
set(png_headers ${png}/png.h ${png}/pngconf.h ${png_generated}/pnglibconf.h)
web_headers(. ${png_headers})
web_headers(libpng16 ${png_headers})
web_pkgconfig(libpng16 VERSION ${libpng1_6_VERSION} DESCRIPTION "Loads and saves PNG files"
  REQUIRES zlib LIBS -lpng16 CFLAGS -I\${includedir}/libpng16)
web_pkgconfig(libpng VERSION ${libpng1_6_VERSION} DESCRIPTION "Loads and saves PNG files"
  REQUIRES zlib LIBS -lpng16 CFLAGS -I\${includedir}/libpng16)
