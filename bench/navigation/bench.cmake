# The navigation benchmarks start from the generated content pack.
target_compile_definitions(bench_navigation PRIVATE NAV_BENCH_CONTENT_DIR="${CMAKE_BINARY_DIR}/content")
if(TARGET content_pack)
  add_dependencies(bench_navigation content_pack)
endif()
