# What `cmake --install` puts in a prefix, laid out as a desktop expects, and the .deb that
# CPack makes of it (tools/package.sh deb):
#   games/dorimba, share/dorimba/ (the data, found relative to the program), the menu entry,
#   hicolor icons drawn from the logo, the AppStream metainfo, the manual page, and the
#   copyright and changelog under share/doc/dorimba.
include(GNUInstallDirs)

set(DORIMBA_APP_ID "id.dorimba.tebaktebakan" CACHE STRING "Reverse-DNS id of the desktop entry, icon and metainfo")
set(DORIMBA_HOMEPAGE "https://dorimba.id/" CACHE STRING "The game's home page, named in the metainfo")
set(DORIMBA_SCREENSHOT_URL "${DORIMBA_HOMEPAGE}screenshots/" CACHE STRING
    "Where the metainfo's screenshots are hosted (the page copies them into its screenshots/ folder)")
option(DORIMBA_SYSTEM_FONTS "Link the DejaVu fonts of the system (fonts-dejavu-core) instead of installing copies" OFF)

set(package "${CMAKE_SOURCE_DIR}/tools/package")
set(staged "${CMAKE_BINARY_DIR}/install-files")

# The metainfo, with this version, its release date and the screenshots of screenshots.txt.
file(STRINGS "${package}/screenshots.txt" screenshot_lines REGEX "^[^#]")
set(DORIMBA_SCREENSHOTS "")
set(first TRUE)
foreach(line IN LISTS screenshot_lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 picture)
  list(GET fields 1 captions)
  string(REPLACE " | " ";" captions "${captions}")
  list(GET captions 0 caption_id)
  list(GET captions 1 caption_en)
  if(first)
    set(kind " type=\"default\"")
    set(first FALSE)
  else()
    set(kind "")
  endif()
  string(APPEND DORIMBA_SCREENSHOTS
    "    <screenshot${kind}>\n"
    "      <caption>${caption_en}</caption>\n"
    "      <caption xml:lang=\"id\">${caption_id}</caption>\n"
    "      <image type=\"source\" width=\"720\" height=\"1280\">${DORIMBA_SCREENSHOT_URL}${picture}</image>\n"
    "    </screenshot>\n")
endforeach()
configure_file("${package}/id.dorimba.tebaktebakan.metainfo.xml.in"
  "${staged}/${DORIMBA_APP_ID}.metainfo.xml" @ONLY)
configure_file("${package}/id.dorimba.tebaktebakan.desktop" "${staged}/${DORIMBA_APP_ID}.desktop" COPYONLY)
configure_file("${package}/dorimba.6" "${staged}/dorimba.6" @ONLY)

# Compressed without names or times, so two builds of one version give the same files.
find_program(GZIP_TOOL gzip REQUIRED)
foreach(name dorimba.6 changelog)
  if(name STREQUAL "changelog")
    set(source "${package}/changelog")
  else()
    set(source "${staged}/${name}")
  endif()
  add_custom_command(OUTPUT "${staged}/${name}.gz"
    COMMAND "${GZIP_TOOL}" -9 -n -c "${source}" > "${staged}/${name}.gz"
    DEPENDS "${source}" VERBATIM)
  list(APPEND compressed "${staged}/${name}.gz")
endforeach()

# The icons are drawn from the logo by the game's own rasteriser, as the page's are.
set(icon_stamp "${staged}/icons.stamp")
add_custom_command(OUTPUT "${icon_stamp}"
  COMMAND dorimba-icons "${staged}/icons" --hicolor "${DORIMBA_APP_ID}" --data-dir "${CMAKE_SOURCE_DIR}/data"
  COMMAND "${CMAKE_COMMAND}" -E touch "${icon_stamp}"
  DEPENDS dorimba-icons "${CMAKE_SOURCE_DIR}/data/Art/logo.svg" VERBATIM)
add_custom_target(dorimba-install-files ALL DEPENDS ${compressed} "${icon_stamp}")

install(TARGETS dorimba RUNTIME DESTINATION games)
# The riddle panel's record is for editors, never read by the game.
set(data_excludes PATTERN "README.md" EXCLUDE PATTERN "review" EXCLUDE)
if(DORIMBA_SYSTEM_FONTS)
  list(APPEND data_excludes PATTERN "*.ttf" EXCLUDE PATTERN "LICENSE-DejaVu.txt" EXCLUDE)
endif()
install(DIRECTORY "${CMAKE_SOURCE_DIR}/data/" DESTINATION "${CMAKE_INSTALL_DATADIR}/dorimba"
  ${data_excludes})
if(DORIMBA_SYSTEM_FONTS)
  # Relative, so the link holds in a staging root and wherever the prefix's share/ is.
  foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dorimba/fonts\")
      file(CREATE_LINK ../../fonts/truetype/dejavu/${font}
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dorimba/fonts/${font}\" SYMBOLIC)")
  endforeach()
endif()
install(FILES "${staged}/${DORIMBA_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${staged}/${DORIMBA_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${staged}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${staged}/dorimba.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${package}/copyright" "${staged}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/dorimba")

# The .deb (tools/package.sh deb builds it with the distribution's hardening flags).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorimba)
set(CPACK_PACKAGE_VERSION "${DORIMBA_VERSION}")
set(CPACK_PACKAGE_CONTACT "Dorimba <halo@dorimba.id>" CACHE STRING "The package's maintainer")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Indonesian riddle game for the whole family")
set(CPACK_PACKAGE_DESCRIPTION "Dorimba shows a riddle (tebak-tebakan) in Indonesian; the player types
its answer on a letter keyboard into rows of letter boxes. Hints reveal
letters, right answers earn coins and hints, and coins open new chapters.
Every riddle plays offline.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DORIMBA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(DORIMBA_SYSTEM_FONTS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SET_DESTDIR OFF)
include(CPack)
