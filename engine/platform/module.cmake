# Video: FFmpeg's demuxers, decoders and scaler, behind engine/platform/VideoPlayer.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
target_link_libraries(engine PRIVATE PkgConfig::FFMPEG)
