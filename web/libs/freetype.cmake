# FreeType with the system zlib and libpng (colour emoji fonts hold PNG glyphs), as Debian
# builds it; without bzip2 and Brotli (compressed font files are never loaded).
web_package(freetype)
set(ft ${freetype_DIR})
set(ft_generated ${CMAKE_CURRENT_BINARY_DIR}/freetype/include)
file(READ ${ft}/include/freetype/config/ftoption.h ft_options)
foreach(option FT_CONFIG_OPTION_SYSTEM_ZLIB FT_CONFIG_OPTION_USE_PNG)
  string(REPLACE "/* #define ${option} */" "#define ${option}" ft_options "${ft_options}")
endforeach()
file(CONFIGURE OUTPUT ${ft_generated}/freetype/config/ftoption.h CONTENT "${ft_options}" @ONLY)
web_library(freetype DIR ${ft}
  SOURCES src/autofit/autofit.c src/base/ftbase.c src/base/ftbbox.c src/base/ftbdf.c
    src/base/ftbitmap.c src/base/ftcid.c src/base/ftfstype.c src/base/ftgasp.c src/base/ftglyph.c
    src/base/ftgxval.c src/base/ftinit.c src/base/ftmm.c src/base/ftotval.c src/base/ftpatent.c
    src/base/ftpfr.c src/base/ftstroke.c src/base/ftsynth.c src/base/fttype1.c src/base/ftwinfnt.c
    src/base/ftsystem.c src/base/ftdebug.c src/bdf/bdf.c src/bzip2/ftbzip2.c src/cache/ftcache.c
    src/cff/cff.c src/cid/type1cid.c src/gzip/ftgzip.c src/lzw/ftlzw.c src/pcf/pcf.c src/pfr/pfr.c
    src/psaux/psaux.c src/pshinter/pshinter.c src/psnames/psnames.c src/raster/raster.c
    src/sdf/sdf.c src/sfnt/sfnt.c src/smooth/smooth.c src/svg/svg.c src/truetype/truetype.c
    src/type1/type1.c src/type42/type42.c src/winfonts/winfnt.c
  PUBLIC_INCLUDES ${WEB_LIBS_STAGE}/include/freetype2
  INCLUDES ${ft_generated} ${ft}/include
  DEFINES FT2_BUILD_LIBRARY
  LINK png16 z)
file(COPY ${ft}/include/ DESTINATION ${WEB_LIBS_STAGE}/include/freetype2 FILES_MATCHING
  PATTERN "*.h" PATTERN "internal" EXCLUDE)
web_headers(freetype2/freetype/config ${ft_generated}/freetype/config/ftoption.h)
# FreeType's pkg-config version is its libtool version, as on the desktop (24.3.18 for 2.12.1).
file(STRINGS ${ft}/builds/unix/configure.raw ft_libtool REGEX "^version_info=")
string(REGEX REPLACE "^version_info='([0-9]+):([0-9]+):([0-9]+)'.*" "\\1.\\2.\\3" ft_libtool "${ft_libtool}")
web_pkgconfig(freetype2 VERSION ${ft_libtool} DESCRIPTION "A free, high-quality, and portable font engine."
  REQUIRES zlib libpng16 LIBS -lfreetype CFLAGS -I\${includedir}/freetype2)
