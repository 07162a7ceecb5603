# Removes the files an install put in place, as its manifest lists them, below $DESTDIR when that is set (the
# manifest has the paths without it); the folders stay, as they may hold other programs' files.
# Run as: [DESTDIR=DIR] cmake -DMANIFEST=FILE -P cmake/uninstall.cmake
if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install manifest '${MANIFEST}': nothing was installed from this build folder")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(listed ${installed})
  set(path "$ENV{DESTDIR}${listed}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}")
      message(FATAL_ERROR "Cannot remove ${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
