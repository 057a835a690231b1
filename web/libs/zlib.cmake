web_package(zlib)
web_library(z DIR ${zlib_DIR}
  SOURCES adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  DEFINES HAVE_UNISTD_H HAVE_STDARG_H _LARGEFILE64_SOURCE=1)
web_headers(. ${zlib_DIR}/zlib.h ${zlib_DIR}/zconf.h)
web_pkgconfig(zlib VERSION ${zlib_VERSION} DESCRIPTION "zlib compression library" LIBS -lz)
