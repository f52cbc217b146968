# The platform tests serve HTTP on 127.0.0.1 with cpp-httplib, which Debian ships as a shared
# library. Test targets are made after the modules are read, so the link is added once the
# root list has been processed.
pkg_check_modules(CPP_HTTPLIB IMPORTED_TARGET cpp-httplib)

function(engine_platform_link_test_server)
  if(TARGET test_engine_platform AND TARGET PkgConfig::CPP_HTTPLIB)
    target_link_libraries(test_engine_platform PRIVATE PkgConfig::CPP_HTTPLIB)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL engine_platform_link_test_server)
