# Box2D 2.4 (Debian libbox2d-dev) backs the 2D physics; it stays private to the engine library.
find_package(box2d CONFIG QUIET)
if(TARGET box2d::box2d)
  target_link_libraries(engine PRIVATE box2d::box2d)
else()
  target_link_libraries(engine PRIVATE box2d)
endif()
