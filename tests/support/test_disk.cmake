# SPDX-License-Identifier: GPL-2.0-or-later
# The tests' copy of the distribution's disk (cmake -P, with FROM, TO and
# OBJCOPY): its files as they are, the programs without their debugging
# information, which the tests copy hundreds of times and never read (a
# twentieth of the bytes; the symbols stay for the sanitizers' reports).
file(MAKE_DIRECTORY "${TO}")
file(GLOB given "${FROM}/*")
file(GLOB held "${TO}/*")
foreach(old ${held})
  get_filename_component(name "${old}" NAME)
  if(NOT EXISTS "${FROM}/${name}")
    file(REMOVE "${old}")
  endif()
endforeach()
foreach(file ${given})
  get_filename_component(name "${file}" NAME)
  if(IS_DIRECTORY "${file}" OR NOT "${file}" IS_NEWER_THAN "${TO}/${name}")
    continue()
  endif()
  if(name MATCHES "\\.EXE$")
    execute_process(COMMAND "${OBJCOPY}" --strip-debug "${file}" "${TO}/${name}.new"
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot strip ${file}")
    endif()
    file(RENAME "${TO}/${name}.new" "${TO}/${name}")
  else()
    file(COPY "${file}" DESTINATION "${TO}")
  endif()
endforeach()
