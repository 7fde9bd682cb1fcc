# Debian packages by CPack from the install rules (cpack -G DEB in a build
# configured with -DCMAKE_INSTALL_PREFIX=/usr), one for the architecture
# built for: trelox_<version>_<arch>.deb. tools/package.sh makes them.

set(TRELOX_PACKAGE_MAINTAINER "trelox developers <trelox@example.org>" CACHE STRING
  "Maintainer named in the Debian package and its changelog")

set(CPACK_PACKAGE_NAME trelox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TRELOX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plans simultaneous meteor observations from camera stations")
set(CPACK_PACKAGE_DESCRIPTION
  "trelox plans simultaneous meteor observations from two to four camera
stations that all aim at one common point about 100 km up. It tells each
station where to point, which right ascension and declination that fixed
pointing sees every hour of every night, and, for every meteor shower
active in the period, the hourly angle between the average meteor trails
that each pair of stations sees.
.
trelox-sky, where built, plans the same against the real sky: the Sun, the
Moon, dark windows and the showers' activity; trelox-aim, where built,
finds the aiming point of the most well-triangulated meteors.
.
The package holds the stream catalogue, an example setup file and the
maps' coastlines and borders in /usr/share/trelox.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Depends from the libraries the programs link, as dpkg-shlibdeps finds them
# (for arm64, in Debian's multiarch packages of that architecture).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Local clock times read the system's zone database, which no library
# dependency brings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata")

# Debian's architecture name, from the processor built for (a cross build
# is not the build machine's).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
endif()

# What a Debian package holds beside the install rules' files: the copyright
# file, the compressed changelog, and the manual pages compressed.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
  ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
set(TRELOX_DEB_COPYRIGHT ${PROJECT_SOURCE_DIR}/packaging/copyright)
set(TRELOX_DEB_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog)
set(TRELOX_DEB_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/trelox")
set(TRELOX_DEB_MAN_DIR "${CMAKE_INSTALL_MANDIR}/man1")
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb-staging.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/deb-staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/deb-staging.cmake)

include(CPack)
