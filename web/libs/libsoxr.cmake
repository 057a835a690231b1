# libsoxr in plain C (no SIMD, which wasm builds here lack), with the configuration of a build
# for emscripten (config/libsoxr/soxr-config.h). Its FFT files come from soxr/ here: the same
# code with callback tables that wasm can call (see soxr/rdft_table.h).
web_package(libsoxr)
web_library(soxr DIR ${libsoxr_DIR}/src
  SOURCES soxr.c data-io.c dbesi0.c filter.c cr.c cr32.c cr64.c vr32.c
  INCLUDES ${WEB_LIBS_CONFIG}/libsoxr ${libsoxr_DIR}/src
  DEFINES SOXR_LIB _USE_MATH_DEFINES NDEBUG)
target_sources(soxr PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/soxr/rdft32.c ${CMAKE_CURRENT_SOURCE_DIR}/soxr/rdft64.c)
web_headers(. ${libsoxr_DIR}/src/soxr.h)
web_pkgconfig(soxr VERSION ${libsoxr_VERSION} DESCRIPTION "High quality, one-dimensional sample-rate conversion library"
  LIBS -lsoxr)
