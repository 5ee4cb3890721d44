# Install rules, and the Debian package built from them (script/package runs
# CPack's DEB generator). An installation puts the programs in <prefix>/bin and
# their own files in <prefix>/share/stampelier, which is how the programs tell
# a package installation from the layout beside the program (see
# src/platform/files.h); the desktop's files go where the freedesktop
# specifications have them looked for.
#
#   bin/stampelier, bin/stampel            the desktop program and the tool
#   share/stampelier/                      manual, pictures, maker.ini, sample stampels
#   share/applications, share/metainfo     desktop entry and AppStream data
#   share/mime/packages/stampelier.xml     the .bmk type
#   share/thumbnailers/stampelier.thumbnailer  file managers' pictures of .bmk files
#                                          (stampel render into the PNG they ask for)
#   share/icons/hicolor/                   the program icon at every size
#   share/man/man1, share/bash-completion  manual pages, completion for stampel
#   share/doc/stampelier                   copyright, changelog
#
# The desktop's databases (MIME types, desktop entries, icon caches) are
# refreshed by the triggers of their own Debian packages; the package needs
# no maintainer scripts.
if(NOT TARGET Stampelier OR NOT TARGET stampel)
  return()
endif()

include(GNUInstallDirs)
set(STAMPELIER_PACKAGE stampelier)
set(STAMPELIER_APP_ID com.korvel_software.Stampelier)
set(packaging_source ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_build ${CMAKE_BINARY_DIR}/packaging)
set(shared_dir ${CMAKE_INSTALL_DATADIR}/${STAMPELIER_PACKAGE})
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${STAMPELIER_PACKAGE})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Who makes the program, from the file whoever distributes it sets.
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/maker.ini maker_lines REGEX "^[A-Za-z]+=")
foreach(line IN LISTS maker_lines)
  if(line MATCHES "^([A-Za-z]+)=(.*)$")
    set(maker_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
set(STAMPELIER_MAKER "${maker_Name}")
set(STAMPELIER_HOMEPAGE "${maker_WebAddress}")
set(STAMPELIER_SUPPORT "${maker_Support}")
set(STAMPELIER_YEARS "${maker_Years}")

# The changelog's latest entry names the version the package carries.
file(STRINGS ${packaging_source}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^${STAMPELIER_PACKAGE} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: its first entry is not version ${PROJECT_VERSION}: ${changelog_top}")
endif()

# Programs. Debian names commands in lower case: the desktop program is
# installed as "stampelier" (the build keeps "Stampelier", the name setup's
# installations use).
install(TARGETS Stampelier stampel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(RENAME \"\${bin}/Stampelier\" \"\${bin}/stampelier\")
")

# The files laid beside the programs in the build folder, but for the icons,
# which go to the icon theme.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION ${shared_dir}
        PATTERN CMakeLists.txt EXCLUDE
        PATTERN icons EXCLUDE
        PATTERN Stampelier.png EXCLUDE)

configure_file(${packaging_source}/${STAMPELIER_APP_ID}.metainfo.xml.in
               ${packaging_build}/${STAMPELIER_APP_ID}.metainfo.xml @ONLY)
configure_file(${packaging_source}/copyright.in ${packaging_build}/copyright @ONLY)
install(FILES ${packaging_source}/${STAMPELIER_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_build}/${STAMPELIER_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_source}/stampelier-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${STAMPELIER_PACKAGE}.xml)
install(FILES ${packaging_source}/stampelier.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers
        RENAME ${STAMPELIER_PACKAGE}.thumbnailer)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/stampelier-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${STAMPELIER_PACKAGE}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/stampelier.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${STAMPELIER_PACKAGE}.svg)
install(FILES ${packaging_source}/bash-completion/stampel
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${packaging_build}/copyright DESTINATION ${doc_dir})

# Manual pages and the changelog, compressed as Debian installs them.
set(compressed)
file(GLOB manual_pages CONFIGURE_DEPENDS ${packaging_source}/man/*.1)
foreach(source IN LISTS manual_pages ITEMS ${packaging_source}/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${packaging_build}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
    VERBATIM)
  list(APPEND compressed ${output})
  if(name STREQUAL "changelog")
    install(FILES ${output} DESTINATION ${doc_dir})
  else()
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
add_custom_target(stampelier_packagefiles ALL DEPENDS ${compressed})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${STAMPELIER_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${STAMPELIER_MAKER}")
set(CPACK_PACKAGE_CONTACT "${STAMPELIER_MAKER} <${STAMPELIER_SUPPORT}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "burn credit lines, rights notices and logos into photos")
# The extended description only: CPack puts the summary above it itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Stampelier puts a visible mark, a stampel, into many photographs at once:
a credit line, a rights notice, or a logo taken from a picture. A stampel is
designed once over an example photo and then burnt into batches of JPEG, PNG,
GIF and BMP files, the same to the pixel on every photo.
.
The package holds the desktop program stampelier and the command-line tool
stampel, which burns without a display and can split a burn across several
machines.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${STAMPELIER_HOMEPAGE}")
# The libraries come from the programs themselves (dpkg-shlibdeps); what they
# load at run time is named here: Qt's display plugins, the fonts the
# stampels' Times New Roman, Arial and Courier New resolve to, and the icon
# theme the program's icons are installed into. libheif, libwebp and libtiff
# come through dpkg-shlibdeps; Debian 12's libheif1 depends on its HEVC and
# AV1 encoders and decoders (x265, libde265, aom, dav1d) itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2, hicolor-icon-theme, adwaita-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
