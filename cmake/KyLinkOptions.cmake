# Start-up: a run on a few sprites is mostly the dynamic loader's work.
# --as-needed: no library the program does not call is loaded.
# pack-relative-relocs: the relative relocations (most of them, a position-independent program's
# pointers) as a compact table the loader applies in a loop (glibc 2.36 and later).
# The C++ runtime stays a shared library: Debian wants libraries it ships linked, not copied.
include(CheckLinkerFlag)
foreach(flag -Wl,--as-needed -Wl,-z,pack-relative-relocs)
  string(MAKE_C_IDENTIFIER "KY_LINKER_HAS${flag}" have)
  check_linker_flag(CXX "${flag}" ${have})
  if(${have})
    add_link_options("${flag}")
  endif()
endforeach()
