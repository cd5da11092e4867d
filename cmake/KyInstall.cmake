# What `cmake --install` puts where, for any prefix, in two components named after the programs and
# the Debian packages they become: ky-convert (the command, no Qt) and ky (the window). Each has its
# own documentation folder, so that either can be installed alone.
option(KY_INSTALL_DEBIAN_DOCS "Install the Debian copyright and changelog instead of LICENSE" OFF)
set(KY_COMPONENTS "")
foreach(program IN ITEMS ky-convert ky)
  if(TARGET ${program})
    list(APPEND KY_COMPONENTS ${program})
  endif()
endforeach()

find_program(KY_GZIP gzip)
# ky_install_gzipped(SOURCE DESTINATION NAME COMPONENT): installs SOURCE compressed as NAME.gz, the
# way Debian wants documentation (-9, no name or time stamp inside); plain as NAME without gzip.
function(ky_install_gzipped source destination name component)
  if(NOT KY_GZIP)
    install(FILES "${source}" DESTINATION "${destination}" RENAME "${name}" COMPONENT ${component})
    return()
  endif()
  set(folder "${CMAKE_BINARY_DIR}/gz/${component}")
  set(zipped "${folder}/${name}.gz")
  add_custom_command(OUTPUT "${zipped}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${KY_GZIP}" -9 -n -c "${source}" > "${zipped}"
    DEPENDS "${source}" VERBATIM)
  string(MAKE_C_IDENTIFIER "gz_${component}_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${zipped}")
  install(FILES "${zipped}" DESTINATION "${destination}" COMPONENT ${component})
endfunction()

# Each program with its man page.
foreach(program IN LISTS KY_COMPONENTS)
  install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${program})
  ky_install_gzipped("${PROJECT_SOURCE_DIR}/man/${program}.1" "${CMAKE_INSTALL_MANDIR}/man1"
                     "${program}.1" ${program})
endforeach()
set(resources "${PROJECT_SOURCE_DIR}/resources")
if(TARGET ky-convert)
  install(FILES "${resources}/completion/ky-convert.bash"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME ky-convert
          COMPONENT ky-convert)
endif()
if(TARGET ky)
  install(FILES "${resources}/${KY_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
          COMPONENT ky)
  install(FILES "${resources}/${KY_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
          COMPONENT ky)
  install(DIRECTORY "${resources}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons"
          COMPONENT ky)
endif()

if(NOT KY_INSTALL_DEBIAN_DOCS)
  foreach(component IN LISTS KY_COMPONENTS)
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/README.md"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${component}" COMPONENT ${component})
  endforeach()
endif()

# find_package(KyConvert) and ky_add_sprites, with the command: no architecture in them, so under
# the data folder, finding ky-convert from where they are.
if(TARGET ky-convert)
  include(CMakePackageConfigHelpers)
  set(KY_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/cmake/KyConvert")
  file(RELATIVE_PATH KY_CONFIG_TO_PREFIX "/prefix/${KY_CONFIG_DIR}" "/prefix")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/KyConvertConfig.cmake.in"
                 "${CMAKE_BINARY_DIR}/cmake/KyConvertConfig.cmake" @ONLY)
  write_basic_package_version_file("${CMAKE_BINARY_DIR}/cmake/KyConvertConfigVersion.cmake"
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion
                                   ARCH_INDEPENDENT)
  install(FILES "${CMAKE_BINARY_DIR}/cmake/KyConvertConfig.cmake"
                "${CMAKE_BINARY_DIR}/cmake/KyConvertConfigVersion.cmake"
          DESTINATION "${KY_CONFIG_DIR}" COMPONENT ky-convert)
endif()
include(cmake/KyPackage.cmake)

