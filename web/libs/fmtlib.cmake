# {fmt} as a static library; format errors throw, so it is built with exceptions.
web_package(fmtlib)
set(fmt ${fmtlib_DIR})
web_library(fmt DIR ${fmt}/src SOURCES format.cc os.cc
  OPTIONS -std=c++17 -fexceptions)
file(GLOB fmt_headers ${fmt}/include/fmt/*.h)
web_headers(fmt ${fmt_headers})
web_pkgconfig(fmt VERSION ${fmtlib_VERSION} DESCRIPTION "A modern formatting library" LIBS -lfmt)
web_cmake_config(fmt VERSION ${fmtlib_VERSION} TARGET fmt::fmt LIBRARY libfmt.a)
