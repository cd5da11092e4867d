# Where Ky goes when installed, and the one path between its parts: ky-convert finds its image module
# from its own folder, so the relative path from bin to the module folder must hold in the build tree,
# in an installed prefix and in a tree unpacked or moved elsewhere.
include(GNUInstallDirs)

# The desktop entry, the metainfo and the running window share this id.
set(KY_APP_ID "io.github.kydevelopers.ky")

set(KY_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/ky")
file(RELATIVE_PATH KY_MODULE_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/ky")
# The build tree mirrors the installed layout around its bin folder.
cmake_path(APPEND CMAKE_RUNTIME_OUTPUT_DIRECTORY "${KY_MODULE_FROM_BIN}"
           OUTPUT_VARIABLE KY_MODULE_BUILD_DIR)
cmake_path(NORMAL_PATH KY_MODULE_BUILD_DIR)
