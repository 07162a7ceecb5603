# The page around the browser build: its own files copied beside game.js and game.wasm, the frog icons (drawn by
# the native build's frog_icon, as the Linux build's icons are), and the service worker, whose cache is named
# after the program's version and a digest of everything it caches, so that a new build replaces the cached one.
set(LEAPER_FROG_ICON "${CMAKE_CURRENT_SOURCE_DIR}/build/frog_icon" CACHE FILEPATH
  "The native build's frog_icon, which draws the page's icons")
if(NOT EXISTS "${LEAPER_FROG_ICON}")
  message(FATAL_ERROR "The page's icons are drawn by the native build's frog_icon, not found at ${LEAPER_FROG_ICON}: "
    "build it first (make web does), or give its path with -DLEAPER_FROG_ICON=...")
endif()

set(LEAPER_PAGE_FILES)
foreach(page index.html leaper.js sound-worklet.js manifest.webmanifest)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${page} ${CMAKE_CURRENT_BINARY_DIR}/${page}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${page})
  list(APPEND LEAPER_PAGE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${page})
endforeach()

# The favicon and the installed app's icons.
foreach(size 32 192 512)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND "${LEAPER_FROG_ICON}" ${size} ${icon}
    DEPENDS "${LEAPER_FROG_ICON}"
    COMMENT "Drawing the page's ${size} px icon")
  list(APPEND LEAPER_PAGE_FILES ${icon})
endforeach()

set(LEAPER_CACHED_FILES ${LEAPER_PAGE_FILES} ${CMAKE_CURRENT_BINARY_DIR}/game.js ${CMAKE_CURRENT_BINARY_DIR}/game.wasm)
# A list cannot pass through a command line whole: its items go as one argument, joined by '|'.
string(REPLACE ";" "|" LEAPER_CACHED_ARGUMENT "${LEAPER_CACHED_FILES}")
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/service-worker.js
    -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/service-worker.js -DVERSION=${PROJECT_VERSION}
    "-DFILES=${LEAPER_CACHED_ARGUMENT}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/service_worker.cmake
  DEPENDS leaper_web ${LEAPER_PAGE_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/web/service-worker.js
    ${CMAKE_CURRENT_SOURCE_DIR}/cmake/service_worker.cmake
  COMMENT "Naming the page's cache after its contents"
  VERBATIM)
add_custom_target(leaper_page ALL DEPENDS ${LEAPER_PAGE_FILES} ${CMAKE_CURRENT_BINARY_DIR}/service-worker.js)
