# The Debian package: `cpack -G DEB` in the build folder writes brusvit_VERSION_amd64.deb with
# everything the install rules place (the program, the runner, the desktop entry, the MIME type,
# the icon, the examples, the guide) plus the man pages, the AppStream metainfo and the
# documentation files Debian asks of every package.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/data/brusvit.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ru.brusvit.brusvit.metainfo.xml)

# The runner's man page is made from its --help and --version, so it never lags the options;
# its examples and cross references come from brusvit-sim.h2m.
find_program(BRUSVIT_HELP2MAN help2man)
set(man_folder ${CMAKE_BINARY_DIR}/man)
set(man_pages ${man_folder}/brusvit.1.gz)
if(TARGET brusvit-sim AND BRUSVIT_HELP2MAN)
    add_custom_command(
        OUTPUT ${man_folder}/brusvit-sim.1.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${man_folder}
        COMMAND ${CMAKE_COMMAND} -E env BRUSVIT_RUNNER=$<TARGET_FILE:brusvit-sim>
                ${BRUSVIT_HELP2MAN} --no-info --section=1
                "--name=plays, exports and tunes Brusvit mechanisms without a window"
                --include=${PROJECT_SOURCE_DIR}/packaging/brusvit-sim.h2m
                --output=${man_folder}/brusvit-sim.1 ${PROJECT_SOURCE_DIR}/packaging/runner-help.sh
        COMMAND gzip -9nf ${man_folder}/brusvit-sim.1
        DEPENDS brusvit-sim ${PROJECT_SOURCE_DIR}/packaging/runner-help.sh
                ${PROJECT_SOURCE_DIR}/packaging/brusvit-sim.h2m
        COMMENT "Writing the runner's man page from its --help"
        VERBATIM)
    list(APPEND man_pages ${man_folder}/brusvit-sim.1.gz)
endif()
add_custom_command(
    OUTPUT ${man_folder}/brusvit.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_folder}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/brusvit.1 > ${man_folder}/brusvit.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/brusvit.1
    VERBATIM)
add_custom_target(brusvit_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's documentation folder: the copyright file and a compressed changelog.
set(doc_folder ${CMAKE_INSTALL_DATADIR}/doc/brusvit)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(brusvit_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc_folder})
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${doc_folder})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brusvit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brusvit developers <developers@brusvit.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "planar mechanism constructor with live physics")
# CPack puts the summary above this as the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Point masses are placed on a grid, joined by links, and links become muscles\n"
    "driven by one shared clock. The mechanism plays in real time with gravity,\n"
    "friction and dragging, and is kept in .sv2 project files. The runner\n"
    "brusvit-sim plays designs without a window, writes frames and animations, and\n"
    "searches the muscles' timing. The interface is in Russian.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
