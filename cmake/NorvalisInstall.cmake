# Installation like any desktop program: both programs, the desktop entry, the icon, the
# AppStream metainfo, the manual pages and the udev rule for serial access; and a Debian
# package of it all with CPack. Included after the subsystems, whose targets it uses.
include(GNUInstallDirs)

set(NORVALIS_APP_ID org.norvalis.Norvalis)
set(NORVALIS_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Where the udev rule is installed, relative to the prefix (udev reads /usr/lib/udev/rules.d)")
set(NORVALIS_MAINTAINER "The Norvalis developers <developers@norvalis.org>" CACHE STRING
    "Maintainer named in the Debian package")
set(packaging ${NORVALIS_ROOT}/packaging)
set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)

function(norvalis_require_program variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(FATAL_ERROR "${program} not found; install the Debian package ${package} (scripts/deps.sh does)")
  endif()
endfunction()
norvalis_require_program(NORVALIS_HELP2MAN help2man help2man)
norvalis_require_program(NORVALIS_RSVG_CONVERT rsvg-convert librsvg2-bin)

# --version: the version above and the commit, read again on every build.
add_custom_target(norvalis_build_info
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${NORVALIS_ROOT} -DVERSION=${norvalis_VERSION}
          -DOUTPUT=${generated}/NorvalisBuildInfo.h -P ${packaging}/cmake/WriteBuildInfo.cmake
  BYPRODUCTS ${generated}/NorvalisBuildInfo.h
  COMMENT "Reading the commit for --version"
  VERBATIM)
target_include_directories(norvalis_platform PRIVATE ${generated})
add_dependencies(norvalis_platform norvalis_build_info)
# The application names its desktop entry to the desktop.
target_compile_definitions(norvalis PRIVATE NORVALIS_APP_ID="${NORVALIS_APP_ID}")

# Manual pages from each program's --help (see WriteManualPage.cmake).
set(manual_pages)
foreach(program norvalis norvalis-cli)
  set(page ${generated}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/man
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${NORVALIS_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}>
            -DVERSION=${norvalis_VERSION}
            -DINCLUDE=${packaging}/man/${program}.h2m -DOUTPUT=${page}
            -P ${packaging}/cmake/WriteManualPage.cmake
    DEPENDS ${program} ${packaging}/man/${program}.h2m ${packaging}/cmake/WriteManualPage.cmake
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  list(APPEND manual_pages ${page})
endforeach()

# The icon: our SVG, and PNGs rendered from it for desktops that want bitmaps.
set(icon_svg ${packaging}/icons/${NORVALIS_APP_ID}.svg)
set(icon_pngs)
foreach(size 48 256)
  set(png ${generated}/icons/${size}x${size}/${NORVALIS_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
    COMMAND ${NORVALIS_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${icon_svg}
    DEPENDS ${icon_svg}
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian changelog carries the package version, so it is written from it.
set(NORVALIS_DEB_VERSION ${norvalis_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NORVALIS_MAINTAINER})
configure_file(${packaging}/debian/changelog.in ${generated}/debian/changelog @ONLY)
set(changelog ${generated}/debian/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nkf ${generated}/debian/changelog
  DEPENDS ${generated}/debian/changelog
  VERBATIM)

add_custom_target(norvalis_install_data ALL DEPENDS ${manual_pages} ${icon_pngs} ${changelog})

install(TARGETS norvalis norvalis-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS norvalis-cli-documents RUNTIME DESTINATION ${NORVALIS_DOCUMENTS_DIR})
install(FILES ${packaging}/desktop/${NORVALIS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/desktop/${NORVALIS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/udev/70-norvalis.rules DESTINATION ${NORVALIS_UDEV_RULES_DIR})
install(FILES ${packaging}/debian/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB in the build folder makes the package.
if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME norvalis)
  set(CPACK_PACKAGE_VERSION ${norvalis_VERSION})
  set(CPACK_PACKAGE_CONTACT ${NORVALIS_MAINTAINER})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion application of a handheld electrical-installation tester")
  # The extended description; CPack puts the summary above it and indents each line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Norvalis shows the reading of a multifunction installation tester live
(earth, insulation, continuity, voltage and phase, loop impedance, RCD
trip tests), captures readings into test sessions stored in SQLite and
exports saved records. It reads the tester over Bluetooth (a paired
tester through BlueZ, or rfcomm), USB serial, TCP or a recorded capture,
and has a built-in simulated tester. norvalis-cli offers the same core to scripts, with JSON Lines
output.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libcurl4 and libpq5 are loaded with dlopen when a mail is sent or the team database used,
  # so shlibdeps does not see them.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libcurl4, libpq5")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/debian/postinst)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
