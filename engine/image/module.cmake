# PNG: libdeflate inflates whole files for the fast reader; zlib's run-length deflate is the fast
# writer (libpng itself is linked by the root).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(ZLIB REQUIRED)
target_link_libraries(engine PRIVATE PkgConfig::LIBDEFLATE ZLIB::ZLIB)
