# Manual page and Debian package. Included from the top CMakeLists.txt after
# GNUInstallDirs and the install rule of the executable.

set(ZOREK_DEB_MAINTAINER "zorek maintainers <zorek@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
# The package's own revision; the version in front of it is the project's.
set(ZOREK_DEB_REVISION 1 CACHE STRING "Debian revision of the package")
set(ZOREK_DEB_VERSION ${PROJECT_VERSION}-${ZOREK_DEB_REVISION})

# Gzips `source` into the build directory as `name`, made with every build (-n: the same
# bytes every time, no name or time stamp inside).
find_program(ZOREK_GZIP gzip REQUIRED)
set(ZOREK_COMPRESSED_FILES "")
function(zorek_compress source name)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
                     COMMAND ${ZOREK_GZIP} -9 -n -c ${source} > ${CMAKE_BINARY_DIR}/${name}
                     DEPENDS ${source}
                     VERBATIM)
  list(APPEND ZOREK_COMPRESSED_FILES ${CMAKE_BINARY_DIR}/${name})
  set(ZOREK_COMPRESSED_FILES ${ZOREK_COMPRESSED_FILES} PARENT_SCOPE)
endfunction()

# The manual page gets the project's version here; `man -l build/zorek.1` reads it before it
# is installed, compressed, as Debian's manual pages are.
configure_file(${CMAKE_SOURCE_DIR}/man/zorek.1.in ${CMAKE_BINARY_DIR}/zorek.1 @ONLY)
zorek_compress(${CMAKE_BINARY_DIR}/zorek.1 zorek.1.gz)

# Every install and the package: the program (above), the manual and the examples.
install(FILES ${CMAKE_BINARY_DIR}/zorek.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        COMPONENT program
        PATTERN "*.out" EXCLUDE PATTERN "*.bid" EXCLUDE PATTERN "Zorek.Tmp" EXCLUDE)
# A plain install (cmake --install, or a packager's own debian/ directory) takes the documents
# as they are in the tree; a distribution's packaging adds its own changelog and copyright.
# The package made here does not take them: it has them under Debian's names (below).
# A distribution's copyright file carries the licence, and a second copy beside it is one too
# many (lintian: extra-license-file): its packaging turns ZOREK_INSTALL_LICENSE off.
option(ZOREK_INSTALL_LICENSE "Install LICENSE with the documents (off where the distribution's copyright file holds it)" ON)
set(ZOREK_PLAIN_DOCUMENTS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGES)
if(ZOREK_INSTALL_LICENSE)
  list(APPEND ZOREK_PLAIN_DOCUMENTS ${CMAKE_SOURCE_DIR}/LICENSE)
endif()
install(FILES ${ZOREK_PLAIN_DOCUMENTS} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)

# Only the package made here, by cpack: the copyright in Debian's machine-readable form, the
# program's changes as changelog.gz, the package's own changelog, the README compressed.
configure_file(${CMAKE_SOURCE_DIR}/cmake/deb/changelog.Debian.in
               ${CMAKE_BINARY_DIR}/changelog.Debian @ONLY)
zorek_compress(${CMAKE_BINARY_DIR}/changelog.Debian changelog.Debian.gz)
zorek_compress(${CMAKE_SOURCE_DIR}/CHANGES changelog.gz)
zorek_compress(${CMAKE_SOURCE_DIR}/README.md README.md.gz)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/deb/copyright ${CMAKE_BINARY_DIR}/changelog.Debian.gz
              ${CMAKE_BINARY_DIR}/changelog.gz ${CMAKE_BINARY_DIR}/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
add_custom_target(zorek_documents ALL DEPENDS ${ZOREK_COMPRESSED_FILES})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZOREK_DEB_REVISION})
set(CPACK_PACKAGE_VENDOR "zorek maintainers")
set(CPACK_PACKAGE_CONTACT "${ZOREK_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "message formatter: fills a mail or bulletin template with a message body")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# One package of the program and the Debian documents, without the plain ones.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program debian)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOREK_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the first line of the package's Description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "zorek turns the body of a message into a finished message from a template
(env file): To and Subject asked once, an RFC 822 Date line, a four-digit
bulletin ID from a counter file, a PostScript line, the date and time in
several forms. Forms and addresses are picked in cursor menus. Templates,
lists and counter keep the DOS text form (CR LF) of older setups.")

# The libraries the program is linked with, as dpkg-shlibdeps finds them (with Debian's
# packaging tools at hand); else the C library, with the build host's as a safe lower bound,
# and the C++ run time unless it is linked in.
find_program(ZOREK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZOREK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(ZOREK_DEB_DEPENDS "libc6")
  execute_process(COMMAND getconf GNU_LIBC_VERSION
                  OUTPUT_VARIABLE ZOREK_GLIBC_VERSION
                  OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET
                  RESULT_VARIABLE ZOREK_GLIBC_RESULT)
  if(ZOREK_GLIBC_RESULT EQUAL 0 AND ZOREK_GLIBC_VERSION MATCHES "^glibc ([0-9]+\\.[0-9]+)")
    set(ZOREK_DEB_DEPENDS "libc6 (>= ${CMAKE_MATCH_1})")
  endif()
  if(NOT ZOREK_STATIC_RUNTIME)
    string(APPEND ZOREK_DEB_DEPENDS ", libgcc-s1, libstdc++6")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ZOREK_DEB_DEPENDS}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()

include(CPack)
