web_package(expat)
set(ex ${expat_DIR}/expat/lib)
web_library(expat DIR ${ex} SOURCES xmlparse.c xmltok.c xmlrole.c
  INCLUDES ${WEB_LIBS_CONFIG}/expat
  DEFINES HAVE_EXPAT_CONFIG_H XML_ENABLE_VISIBILITY=1)
web_headers(. ${ex}/expat.h ${ex}/expat_external.h)
web_pkgconfig(expat VERSION ${expat_VERSION} DESCRIPTION "expat XML parser" LIBS -lexpat)
