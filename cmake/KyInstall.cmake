# What `cmake --install` puts where, for any prefix; the Debian package adds its own doc files.
option(KY_INSTALL_DEBIAN_DOCS "Install the Debian copyright and changelog instead of LICENSE" OFF)
set(KY_DOC_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/doc/ky")

if(TARGET ky_qt_image)
  install(TARGETS ky_qt_image LIBRARY DESTINATION "${KY_MODULE_INSTALL_DIR}")
endif()

find_program(KY_GZIP gzip)
# ky_install_gzipped(SOURCE DESTINATION NAME): installs SOURCE compressed as NAME.gz, the way Debian
# wants documentation (-9, no name or time stamp inside); plain as NAME without gzip.
function(ky_install_gzipped source destination name)
  if(NOT KY_GZIP)
    install(FILES "${source}" DESTINATION "${destination}" RENAME "${name}")
    return()
  endif()
  set(zipped "${CMAKE_BINARY_DIR}/gz/${name}.gz")
  add_custom_command(OUTPUT "${zipped}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/gz"
    COMMAND "${KY_GZIP}" -9 -n -c "${source}" > "${zipped}"
    DEPENDS "${source}" VERBATIM)
  string(MAKE_C_IDENTIFIER "gz_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${zipped}")
  install(FILES "${zipped}" DESTINATION "${destination}")
endfunction()

# Each program with its man page.
foreach(program IN ITEMS ky ky-convert)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    ky_install_gzipped("${PROJECT_SOURCE_DIR}/man/${program}.1" "${CMAKE_INSTALL_MANDIR}/man1"
                       "${program}.1")
  endif()
endforeach()
set(resources "${PROJECT_SOURCE_DIR}/resources")
if(TARGET ky-convert)
  install(FILES "${resources}/completion/ky-convert.bash"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME ky-convert)
endif()
if(TARGET ky)
  install(FILES "${resources}/${KY_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${resources}/${KY_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  install(DIRECTORY "${resources}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
endif()

if(NOT KY_INSTALL_DEBIAN_DOCS)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/README.md"
          DESTINATION "${KY_DOC_INSTALL_DIR}")
endif()
include(cmake/KyPackage.cmake)
