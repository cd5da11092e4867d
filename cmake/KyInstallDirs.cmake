# Where Ky goes when installed.
include(GNUInstallDirs)

# The desktop entry, the metainfo and the running window share this id.
set(KY_APP_ID "io.github.kydevelopers.ky")
