web_package(libogg)
web_library(ogg DIR ${libogg_DIR}/src SOURCES bitwise.c framing.c)
web_headers(ogg ${libogg_DIR}/include/ogg/ogg.h ${libogg_DIR}/include/ogg/os_types.h
  ${WEB_LIBS_CONFIG}/libogg/ogg/config_types.h)
web_pkgconfig(ogg VERSION ${libogg_VERSION} DESCRIPTION "ogg is a library for manipulating ogg bitstreams"
  LIBS -logg)
