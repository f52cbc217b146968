# The PNG writer and the fast PNG reader use libdeflate for whole-buffer deflate and inflate.
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(engine PRIVATE PkgConfig::LIBDEFLATE)
