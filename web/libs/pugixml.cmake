web_package(pugixml)
web_library(pugixml DIR ${pugixml_DIR}/src SOURCES pugixml.cpp
  OPTIONS -std=c++17 -fexceptions)
web_headers(. ${pugixml_DIR}/src/pugixml.hpp ${pugixml_DIR}/src/pugiconfig.hpp)
web_pkgconfig(pugixml VERSION ${pugixml_VERSION} DESCRIPTION "Light-weight, simple and fast XML parser for C++ with XPath support."
  LIBS -lpugixml)
