# What `cmake --install` puts where, and the packages CPack makes from it:
# on Linux the Debian package (cpack -G DEB), laid out as Debian wants it;
# from the MinGW build a zip with everything in one folder (cpack -G ZIP).

# Folders of the installed tree made with the usual modes, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

set(QUORVEL_CONTACT "The Quorvel developers <developers@quorvel.example>")
set(QUORVEL_EXAMPLE_FILES
  ${CMAKE_CURRENT_SOURCE_DIR}/examples/survey.txt
  ${CMAKE_CURRENT_SOURCE_DIR}/examples/quorvel.ini
  ${CMAKE_CURRENT_SOURCE_DIR}/examples/macs.dat
  ${CMAKE_CURRENT_SOURCE_DIR}/examples/drive.csv)
file(GLOB QUORVEL_ICONS ${CMAKE_CURRENT_SOURCE_DIR}/assets/*.gif)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/README.md
  ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog)

if(WIN32)
  # One folder: the programs, the README and licence with Windows line ends,
  # the icons to copy beside the pages, and the example to try them on.
  foreach(doc README.md LICENSE)
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${doc} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    get_filename_component(stem ${doc} NAME_WE)
    file(WRITE ${CMAKE_BINARY_DIR}/package/${stem}.txt "${text}")
  endforeach()
  install(TARGETS quorvel quorvel-macs RUNTIME DESTINATION .)
  # The maker table a run on files finds beside quorvel.exe, made by the
  # native build's quorvel-macs (the preset names it); none without one.
  set(QUORVEL_MAKER_TABLE "" CACHE FILEPATH
    "A macs.dat made from the IEEE registry, to go beside quorvel.exe")
  if(QUORVEL_MAKER_TABLE)
    install(FILES ${QUORVEL_MAKER_TABLE} DESTINATION . OPTIONAL)
  endif()
  install(FILES ${QUORVEL_ICONS} DESTINATION icons)
  install(FILES ${QUORVEL_EXAMPLE_FILES} DESTINATION examples)
  install(FILES ${CMAKE_BINARY_DIR}/package/README.txt
                ${CMAKE_BINARY_DIR}/package/LICENSE.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "quorvel-${PROJECT_VERSION}-win64")
else()
  include(GNUInstallDirs)
  set(QUORVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

  # The changelog is Debian's format, as a native package's changelog.gz
  # must be; its newest entry has to name this version.
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^quorvel \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "doc/changelog begins with \"${newest}\"; its newest "
      "entry must be for version ${PROJECT_VERSION}")
  endif()

  # The licence as a Debian copyright file (machine-readable format): the
  # text after the copyright line, each line indented, empty lines as " .".
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
  string(STRIP "${licence}" licence)
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " QUORVEL_LICENCE_TEXT " ${licence}")
  configure_file(cmake/copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)

  # The man pages name the version in their footer as written in doc/, so
  # that `man -l doc/quorvel.1` shows it too; it has to be this one.
  foreach(page quorvel.1 quorvel-macs.1)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page} heading LIMIT_COUNT 1)
    if(NOT heading MATCHES "^\\.TH .* \"quorvel ${PROJECT_VERSION}\" ")
      message(FATAL_ERROR "doc/${page} begins with \"${heading}\"; its .TH "
        "line must name \"quorvel ${PROJECT_VERSION}\"")
    endif()
  endforeach()

  # Man pages and the changelog, compressed as Debian wants them: gzip at
  # its best, with no name or time stamp inside so that builds repeat.
  # They are made when the build is configured, so that `cmake --install`
  # finds them whichever targets were built (the example's build makes only
  # the programs); a change to one configures the build again.
  find_program(QUORVEL_GZIP gzip REQUIRED)
  foreach(page quorvel.1 quorvel-macs.1 changelog)
    configure_file(doc/${page} ${CMAKE_BINARY_DIR}/package/${page} COPYONLY)
    execute_process(
      COMMAND ${QUORVEL_GZIP} -9nkf ${CMAKE_BINARY_DIR}/package/${page}
      RESULT_VARIABLE gzipped)
    if(NOT gzipped EQUAL 0)
      message(FATAL_ERROR "gzip could not compress package/${page}")
    endif()
  endforeach()

  install(TARGETS quorvel quorvel-macs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped as Debian strips (the packages strip, cmake --install --strip
  # too): the compilers' version banners in .comment go as well.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        foreach(program quorvel quorvel-macs)
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
      endif()")
  endif()
  install(FILES ${QUORVEL_ICONS} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel)
  # The maker table a run on files finds in the share folder, made from the
  # IEEE registry of the building machine (package ieee-data) when it has
  # one; an install from a build that did not make it goes without.
  set(QUORVEL_OUI_REGISTRY /usr/share/ieee-data/oui.txt CACHE FILEPATH
    "The IEEE registry the package's macs.dat is made from")
  if(EXISTS ${QUORVEL_OUI_REGISTRY})
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/macs.dat
      COMMAND quorvel-macs ${QUORVEL_OUI_REGISTRY}
              ${CMAKE_BINARY_DIR}/package/macs.dat
      DEPENDS quorvel-macs ${QUORVEL_OUI_REGISTRY}
      COMMENT "Making the package's macs.dat from ${QUORVEL_OUI_REGISTRY}"
      VERBATIM)
    add_custom_target(quorvel_maker_table ALL
      DEPENDS ${CMAKE_BINARY_DIR}/package/macs.dat)
    install(FILES ${CMAKE_BINARY_DIR}/package/macs.dat
            DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel OPTIONAL)
  else()
    message(STATUS "No ${QUORVEL_OUI_REGISTRY}: the package will hold no "
      "maker table (install ieee-data to have one)")
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/package/quorvel.1.gz
                ${CMAKE_BINARY_DIR}/package/quorvel-macs.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md
                ${CMAKE_BINARY_DIR}/package/copyright
                ${CMAKE_BINARY_DIR}/package/changelog.gz
          DESTINATION ${QUORVEL_DOC_DIR})
  install(FILES ${QUORVEL_EXAMPLE_FILES} DESTINATION ${QUORVEL_DOC_DIR}/examples)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVEL_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ieee-data")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wi-Fi survey summary to HTML pages converter")
set(CPACK_PACKAGE_DESCRIPTION
"Quorvel turns the text summary of a wireless network survey (the wi-scan
summary with extensions) into linked HTML report pages: one table row per
access point with a signal icon, MAC address, SSID, manufacturer, network
type, time first seen, survey date, position and signal-to-noise ratio.

quorvel-macs builds the manufacturer table that quorvel reads from the IEEE
MA-L registry (package ieee-data) or from Wireshark's manuf file.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
include(CPack)
