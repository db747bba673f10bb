# Installing the manual pages, and the Debian package built by CPack:
#   cmake --install build --prefix /usr/local      # programs and manual pages
#   cpack --config build/CPackConfig.cmake -G DEB  # corvid-tools_<version>_<arch>.deb
#
# The package takes everything that `cmake --install` installs, under /usr.

# Manual pages go in gzipped where gzip is at hand, as Debian installs them
# (gzip -9n: best compression, no name or time stamp, so builds repeat byte
# for byte); otherwise they go in as written.
set(CORVID_MAN_SOURCES ${PROJECT_SOURCE_DIR}/man/corvid-tag-writer.1)
if(TARGET NightjarFolderPicker)
  list(APPEND CORVID_MAN_SOURCES ${PROJECT_SOURCE_DIR}/man/NightjarFolderPicker.1)
endif()

find_program(CORVID_GZIP gzip)
if(CORVID_GZIP)
  set(CORVID_MAN_PAGES)
  foreach(page IN LISTS CORVID_MAN_SOURCES)
    get_filename_component(name ${page} NAME)
    set(copy ${PROJECT_BINARY_DIR}/man/${name})
    add_custom_command(OUTPUT ${copy}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy}
                       COMMAND ${CORVID_GZIP} -9 -n -f ${copy}
                       DEPENDS ${page}
                       COMMENT "Compressing manual page ${name}"
                       VERBATIM)
    list(APPEND CORVID_MAN_PAGES ${copy}.gz)
  endforeach()
  add_custom_target(corvid_man_pages ALL DEPENDS ${CORVID_MAN_PAGES})
else()
  set(CORVID_MAN_PAGES ${CORVID_MAN_SOURCES})
endif()
install(FILES ${CORVID_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME corvid-tools)
set(CPACK_PACKAGE_VENDOR "Corvid")
set(CPACK_PACKAGE_CONTACT "Corvid maintainers <corvid@local>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio tag writer and music-folder picker for a music-library server")
set(CPACK_PACKAGE_DESCRIPTION
    "corvid-tag-writer sets the BPM, star rating, genre or keyword list of one audio file
(MP3, MP4/M4A, FLAC, Ogg Vorbis, Opus, Speex, WAV, AIFF, APE, Musepack, WavPack)
and prints the result as one JSON line. NightjarFolderPicker shows a folder
chooser and prints the chosen folder as one JSON line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(APPLE)
  set(CPACK_GENERATOR TGZ)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The run-time libraries (libc, libstdc++, GTK 3 and GLib for the picker)
  # are read from the binaries by dpkg-shlibdeps (Debian's dpkg-dev, and
  # `file`); without it the package names them itself.
  find_program(CORVID_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(CORVID_FILE file)
  if(CORVID_DPKG_SHLIBDEPS AND CORVID_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    if(TARGET NightjarFolderPicker)
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libgtk-3-0, libglib2.0-0")
    endif()
  endif()
endif()

include(CPack)
