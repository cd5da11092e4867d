# The Debian packages ky-convert and ky, one per install component: `cpack -G DEB` in a build
# configured by scripts/package.
set(KY_PACKAGE_MAINTAINER "Ky developers <ky@example.org>" CACHE STRING
    "Maintainer field of the Debian packages")
set(KY_DEBIAN_REVISION 2)
# Before this version the package ky held ky-convert too.
set(KY_SPLIT_VERSION 1.0.0-2)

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
  foreach(component IN LISTS KY_COMPONENTS)
    set(docs "${CMAKE_INSTALL_DATADIR}/doc/${component}")
    install(FILES "${CMAKE_BINARY_DIR}/debian/copyright" DESTINATION "${docs}" COMPONENT ${component})
    ky_install_gzipped("${changelog}" "${docs}" changelog.Debian ${component})
    # French words that lintian's English spelling lists take for typos.
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/${component}.lintian-overrides"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME ${component}
            COMPONENT ${component})
    # What dh_strip removes beyond CMake's strip: the compiler banner in .comment.
    install(CODE "
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${component}\")
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${file}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT ${component})
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${KY_COMPONENTS})
set(CPACK_PACKAGE_NAME ky)
set(CPACK_PACKAGE_VENDOR "the Ky developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${KY_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${KY_DEBIAN_REVISION}")
set(CPACK_DEBIAN_PACKAGE_SOURCE ky)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The same place as the AppStream data's home page.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/kydevelopers/ky")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Each component is the package of its name; the first line of a description is its synopsis.
foreach(component IN LISTS KY_COMPONENTS)
  string(TOUPPER "${component}" upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${component})
endforeach()

# The command alone: what a build server needs, with no graphical library. Its dependencies are
# only those dpkg-shlibdeps finds.
set(CPACK_DEBIAN_KY-CONVERT_DESCRIPTION "gray4 sprite sheets to 68000 assembler source, command line
ky-convert turns a picture of 16x16 or 32x32 four-level gray sprites, stacked
one above the other, into dc.w / dc.l lines for the Graphlib and Genlib
libraries of 68000 programs, and such lines back into a bitmap. It needs no
graphical environment; its messages are in French. The window is in the
package ky.")
# Without bash-completion, bash never loads the completion the package installs.
set(CPACK_DEBIAN_KY-CONVERT_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_KY-CONVERT_PACKAGE_BREAKS "ky (<< ${KY_SPLIT_VERSION})")
set(CPACK_DEBIAN_KY-CONVERT_PACKAGE_REPLACES "ky (<< ${KY_SPLIT_VERSION})")

# The window converts by itself and needs no ky-convert; the command is recommended because ky held
# it up to the split, so an upgrade keeps it, and it adds no library the window does not load.
set(CPACK_DEBIAN_KY_DESCRIPTION "gray4 sprite sheets to 68000 assembler source, window
Ky turns a picture of 16x16 or 32x32 four-level gray sprites, stacked one
above the other, into dc.w / dc.l lines for the Graphlib and Genlib libraries
of 68000 programs. This package holds the window (ky), in French; the command
line program is in the package ky-convert.")
# Loaded at run time, so shlibdeps cannot see them: the window's display plugins.
set(CPACK_DEBIAN_KY_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The dialogs' French texts and the faces the window's layout was drawn for.
set(CPACK_DEBIAN_KY_PACKAGE_RECOMMENDS "ky-convert, qt6-translations-l10n, fonts-liberation")
include(CPack)
