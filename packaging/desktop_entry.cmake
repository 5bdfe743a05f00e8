# SPDX-License-Identifier: GPL-2.0-or-later
# Run by `cmake --install` (and cpack): installs the menu entry with the
# launchers named by their installed path, so that it works for a prefix whose
# bin/ is not on PATH (~/.local before the next login). A prefix the entry
# would have to quote keeps the bare names, found on PATH.
set(prefix "${CMAKE_INSTALL_PREFIX}")
get_filename_component(name "${ZECHOMAT_DESKTOP_ENTRY}" NAME)
get_filename_component(dir "${ZECHOMAT_DESKTOP_ENTRY}" DIRECTORY)
file(READ "${ZECHOMAT_DESKTOP_ENTRY}" entry)
if(prefix MATCHES "^/[-A-Za-z0-9_./+@]*$")
  string(REGEX REPLACE "(^|\n)((Try)?Exec=)(zechomat[-a-z]*)" "\\1\\2${prefix}/bin/\\4"
    entry "${entry}")
endif()
file(WRITE "${dir}/installed/${name}" "${entry}")
file(INSTALL "${dir}/installed/${name}" DESTINATION "${prefix}/share/applications")
