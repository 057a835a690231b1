# The header-only libraries: nlohmann-json (its one-file form) and fast_float.
web_package(nlohmann-json3)
web_headers(nlohmann ${nlohmann_json3_DIR}/single_include/nlohmann/json.hpp
  ${nlohmann_json3_DIR}/single_include/nlohmann/json_fwd.hpp)
web_pkgconfig(nlohmann_json VERSION ${nlohmann_json3_VERSION} DESCRIPTION "JSON for Modern C++")
web_cmake_config(nlohmann_json VERSION ${nlohmann_json3_VERSION} TARGET nlohmann_json::nlohmann_json)

web_package(fast-float)
file(GLOB ff_headers ${fast_float_DIR}/include/fast_float/*.h)
web_headers(fast_float ${ff_headers})
web_pkgconfig(fast_float VERSION ${fast_float_VERSION} DESCRIPTION "Fast and exact implementation of the C++ from_chars functions for float and double types")
web_cmake_config(FastFloat VERSION ${fast_float_VERSION} TARGET FastFloat::fast_float)
