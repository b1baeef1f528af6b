# Manual page and Debian package. Included from the top CMakeLists.txt after
# GNUInstallDirs and the install rule of the executable.

# Installed compressed, as Debian's manual pages are; man reads it either way.
find_program(ZOREK_GZIP gzip REQUIRED)
set(ZOREK_MANUAL_GZ ${CMAKE_BINARY_DIR}/zorek.1.gz)
add_custom_command(OUTPUT ${ZOREK_MANUAL_GZ}
                   COMMAND ${ZOREK_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/man/zorek.1 > ${ZOREK_MANUAL_GZ}
                   DEPENDS ${CMAKE_SOURCE_DIR}/man/zorek.1
                   VERBATIM)
add_custom_target(zorek_manual ALL DEPENDS ${ZOREK_MANUAL_GZ})
install(FILES ${ZOREK_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(ZOREK_DEB_MAINTAINER "zorek maintainers <zorek@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "zorek maintainers")
set(CPACK_PACKAGE_CONTACT "${ZOREK_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "message formatter: fills a mail or bulletin template with a message body")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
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

# libstdc++ and libgcc are linked statically, so the C library is the one
# run-time dependency; the build host's glibc is a safe lower bound.
set(ZOREK_DEB_DEPENDS "libc6")
execute_process(COMMAND getconf GNU_LIBC_VERSION
                OUTPUT_VARIABLE ZOREK_GLIBC_VERSION
                OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET
                RESULT_VARIABLE ZOREK_GLIBC_RESULT)
if(ZOREK_GLIBC_RESULT EQUAL 0 AND ZOREK_GLIBC_VERSION MATCHES "^glibc ([0-9]+\\.[0-9]+)")
  set(ZOREK_DEB_DEPENDS "libc6 (>= ${CMAKE_MATCH_1})")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ZOREK_DEB_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)

include(CPack)
