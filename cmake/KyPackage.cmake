# The Debian package: `cpack -G DEB` in a build configured by scripts/package.
set(KY_PACKAGE_MAINTAINER "Ky developers <ky@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(KY_DEBIAN_REVISION 1)

if(KY_INSTALL_DEBIAN_DOCS)
  set(changelog "${PROJECT_SOURCE_DIR}/packaging/debian/changelog")
  file(STRINGS "${changelog}" newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^ky \\(${PROJECT_VERSION}-${KY_DEBIAN_REVISION}\\) ")
    message(FATAL_ERROR "${changelog}: the newest entry is not ${PROJECT_VERSION}-${KY_DEBIAN_REVISION}")
  endif()
  # The copyright file in Debian's machine-readable form, its licence text taken from LICENSE.
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
  set(holder "${CMAKE_MATCH_1}")
  string(FIND "${licence}" "Permission is hereby granted" start)
  string(SUBSTRING "${licence}" ${start} -1 licence_body)
  string(REGEX REPLACE "\n+$" "" licence_body "${licence_body}")
  string(REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
  string(REPLACE "\n" "\n " licence_body "${licence_body}")
  file(WRITE "${CMAKE_BINARY_DIR}/debian/copyright"
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: Ky\n\n"
       "Files: *\nCopyright: ${holder}\nLicense: Expat\n\n"
       "License: Expat\n ${licence_body}\n")
  install(FILES "${CMAKE_BINARY_DIR}/debian/copyright" DESTINATION "${KY_DOC_INSTALL_DIR}")
  ky_install_gzipped("${changelog}" "${KY_DOC_INSTALL_DIR}" changelog.Debian)
  # What dh_strip removes beyond CMake's strip: the compiler banner in .comment.
  set(binaries "${CMAKE_INSTALL_BINDIR}/ky" "${CMAKE_INSTALL_BINDIR}/ky-convert"
               "${KY_MODULE_INSTALL_DIR}/ky-qt-image.so")
  install(CODE "
    foreach(binary IN ITEMS ${binaries})
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\")
      if(CMAKE_INSTALL_DO_STRIP AND EXISTS \"\${file}\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${file}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ky)
set(CPACK_PACKAGE_VENDOR "the Ky developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${KY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gray4 sprite sheets to 68000 assembler source")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ky turns a Windows bitmap of 16x16 or 32x32 four-level gray sprites, stacked
one above the other, into dc.w / dc.l lines for the Graphlib and Genlib
libraries of 68000 programs. The window (ky) and the command line program
(ky-convert) are in French.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${KY_DEBIAN_REVISION}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so shlibdeps cannot see them: the window's display plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The dialogs' French texts and the faces the window's layout was drawn for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
include(CPack)
