# Every dependency comes from a Debian package (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(Boost REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
# pugixml is linked in from the package's static archive: the readers call its small
# accessors for every node and attribute of a data file, and through the shared
# library each of those calls goes through the PLT. The same package, the same code.
find_library(KORVO_PUGIXML_ARCHIVE NAMES libpugixml.a HINTS ${PUGIXML_LIBDIR} NO_DEFAULT_PATH)
if(KORVO_PUGIXML_ARCHIVE)
  set_property(TARGET PkgConfig::PUGIXML PROPERTY INTERFACE_LINK_LIBRARIES ${KORVO_PUGIXML_ARCHIVE})
endif()
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(VPX REQUIRED IMPORTED_TARGET vpx)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile vorbisenc)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec theoraenc)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
# A peer that imaging tests and benchmarks compare against.
if(KORVO_BUILD_TESTS OR KORVO_BUILD_BENCH)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
endif()

if(KORVO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KORVO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
