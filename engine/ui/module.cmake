# Text shaping and bidirectional ordering for the UI: FreeType glyphs, HarfBuzz shaping, FriBidi ordering.
pkg_check_modules(UI_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(UI_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(UI_FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
target_link_libraries(engine PRIVATE PkgConfig::UI_FREETYPE PkgConfig::UI_HARFBUZZ PkgConfig::UI_FRIBIDI)
