# Bullet 3 (Debian libbullet-dev, single precision) backs the 3D physics; it stays private to the engine.
pkg_check_modules(PHYSICS3D_BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(engine PRIVATE PkgConfig::PHYSICS3D_BULLET)
