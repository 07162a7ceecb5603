# Installing like a Linux game: the binary, a desktop entry, icons drawn from the frog sprite, AppStream
# metainfo and a man page; `make uninstall` through cmake/uninstall.cmake; and a Debian package through CPack.
include(GNUInstallDirs)

# The date of the version in project(): shown by the man page and the metainfo's release.
set(LEAPER_RELEASE_DATE "2026-12-21")

# The icons: the game draws its frog and the tool scales it by whole factors to each size, at build time.
add_executable(frog_icon tools/frog_icon.cpp)
target_compile_options(frog_icon PRIVATE ${LEAPER_WARNINGS})
target_link_libraries(frog_icon PRIVATE leaper_portable)
set(LEAPER_ICON_SIZES 16 32 48 64 128 256)
set(LEAPER_ICONS "")
foreach(size ${LEAPER_ICON_SIZES})
  set(icon "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/leaper.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}"
    COMMAND frog_icon ${size} "${icon}"
    DEPENDS frog_icon
    COMMENT "Drawing the ${size} px icon"
    VERBATIM)
  list(APPEND LEAPER_ICONS "${icon}")
  install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" COMPONENT leaper)
endforeach()
add_custom_target(leaper_icons ALL DEPENDS ${LEAPER_ICONS})

# The changelog's entry is dated as a Debian changelog wants it (RFC 2822, in English).
execute_process(COMMAND env LC_ALL=C date -u -R -d "${LEAPER_RELEASE_DATE} 00:00:00"
                OUTPUT_VARIABLE LEAPER_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(data/invalid.leaper.leaper.metainfo.xml.in invalid.leaper.leaper.metainfo.xml @ONLY)
configure_file(data/leaper.6.in leaper.6 @ONLY)
configure_file(data/changelog.in changelog @ONLY)

# The man page and the changelog are installed compressed, as man and Debian expect; -n leaves the name and
# the time out of the gzip header, so the same text gives the same bytes.
find_program(LEAPER_GZIP gzip REQUIRED)
set(LEAPER_COMPRESSED "")
foreach(text leaper.6 changelog)
  add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${text}.gz"
    COMMAND "${LEAPER_GZIP}" -9nkf "${text}"
    DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/${text}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    COMMENT "Compressing ${text}"
    VERBATIM)
  list(APPEND LEAPER_COMPRESSED "${CMAKE_CURRENT_BINARY_DIR}/${text}.gz")
endforeach()
add_custom_target(leaper_docs ALL DEPENDS ${LEAPER_COMPRESSED})

# Every rule is of the one component, so that an install of that component alone (the tests') keeps a manifest
# of its own and leaves install_manifest.txt, which `make uninstall` reads, as `make install` wrote it.
install(TARGETS leaper RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT leaper)
install(FILES data/leaper.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT leaper)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/invalid.leaper.leaper.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
        COMPONENT leaper)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/leaper.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT leaper)
install(FILES data/copyright "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
        COMPONENT leaper)

# The Debian package: its runtime dependencies are read from the binary by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME leaper)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: steer a frog across the road and the river")
set(CPACK_PACKAGE_DESCRIPTION
    "Leaper is a single-player arcade game: steer a frog from the start strip
across five lanes of road traffic and a river of drifting logs and turtles into
its five home bays. It runs on a faithful model of an early-1980s personal
computer's four-colour screen, with square-wave tones, the keyboard or an
analogue joystick, and a top-ten table kept in the player's data folder.")
set(CPACK_PACKAGE_CONTACT "Leaper developers <leaper@leaper.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The install tests install this build folder into a scratch DESTDIR and validate what lands there.
if(LEAPER_BUILD_TESTS)
  target_compile_definitions(leaper_tests PRIVATE
    LEAPER_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    LEAPER_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    LEAPER_CMAKE="${CMAKE_COMMAND}")
  add_dependencies(leaper_tests leaper_icons leaper_docs)
endif()
