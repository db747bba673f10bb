# Installing the programs, their manual pages and the package's notes, and the
# Debian package built by CPack. Two separate ways, never both on one machine:
#   cmake --install build --strip --prefix /usr/local  # list in build/install_manifest.txt
#   cmake --build build --target package               # build/corvid-tools_<version>_<arch>.deb
#
# The package takes everything that `cmake --install` installs, under /usr.

# Manual pages and the changelog go in gzipped where gzip is at hand, as Debian
# installs them (gzip -9n: best compression, no name or time stamp, so builds
# repeat byte for byte); otherwise they go in as written.
find_program(CORVID_GZIP gzip)
set(CORVID_GZIPPED_FILES)
function(corvid_gzipped_copy source name out_var)
  if(NOT CORVID_GZIP)
    set(${out_var} ${source} PARENT_SCOPE)
    return()
  endif()
  set(copy ${PROJECT_BINARY_DIR}/packaged/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                     COMMAND ${CORVID_GZIP} -9 -n -f ${copy}
                     DEPENDS ${source}
                     COMMENT "Compressing ${name}"
                     VERBATIM)
  set(CORVID_GZIPPED_FILES ${CORVID_GZIPPED_FILES} ${copy}.gz PARENT_SCOPE)
  set(${out_var} ${copy}.gz PARENT_SCOPE)
endfunction()

set(CORVID_MAN_SOURCES ${PROJECT_SOURCE_DIR}/man/corvid-tag-writer.1)
if(TARGET NightjarFolderPicker)
  list(APPEND CORVID_MAN_SOURCES ${PROJECT_SOURCE_DIR}/man/NightjarFolderPicker.1)
endif()
set(CORVID_MAN_PAGES)
foreach(page IN LISTS CORVID_MAN_SOURCES)
  get_filename_component(name ${page} NAME)
  corvid_gzipped_copy(${page} ${name} installed)
  list(APPEND CORVID_MAN_PAGES ${installed})
endforeach()
install(FILES ${CORVID_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The notes Debian asks of every package: the copyright file and the changelog
# (a native package's changelog.gz, in Debian's changelog format; its newest
# version is the project's, which the package test checks).
set(CORVID_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvid-tools)
corvid_gzipped_copy(${PROJECT_SOURCE_DIR}/cmake/package/changelog changelog CORVID_CHANGELOG)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/package/copyright ${CORVID_CHANGELOG} DESTINATION ${CORVID_DOC_DIR})

if(CORVID_GZIPPED_FILES)
  add_custom_target(corvid_packaged_files ALL DEPENDS ${CORVID_GZIPPED_FILES})
endif()

set(CPACK_PACKAGE_NAME corvid-tools)
set(CPACK_PACKAGE_VENDOR "Corvid")
# Debian wants a maintainer address on a real-looking domain; set the real one
# with -DCORVID_PACKAGE_CONTACT=... (the changelog names the same address).
set(CORVID_PACKAGE_CONTACT "Corvid maintainers <maintainers@corvid.invalid>" CACHE STRING
    "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${CORVID_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio tag writer and music-folder picker for a music-library server")
set(CPACK_PACKAGE_DESCRIPTION
    "corvid-tag-writer sets the BPM, star rating, genre or keyword list of one
audio file (MP3, MP4/M4A, FLAC, Ogg Vorbis, Opus, Speex, WAV, AIFF, APE,
Musepack, WavPack) and prints the result as one JSON line.
NightjarFolderPicker shows a folder chooser and prints the chosen folder as
one JSON line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# CPack installs the one component rather than the whole project, so the
# manifest it writes is install_manifest_corvid-tools.txt and not the
# install_manifest.txt of a local install (whose uninstall step reads it).
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME};/")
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
