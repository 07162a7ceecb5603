# The page around the browser build: its own files copied beside game.js and game.wasm, the frog icons (drawn by
# the native build's frog_icon, as the Linux build's icons are), and the service worker, whose cache is named
# after the program's version and a digest of everything it caches, so that a new build replaces the cached one.
set(LEAPER_FROG_ICON "${CMAKE_CURRENT_SOURCE_DIR}/build/frog_icon" CACHE FILEPATH
  "The native build's frog_icon, which draws the page's icons")
if(NOT EXISTS "${LEAPER_FROG_ICON}")
  message(FATAL_ERROR "The page's icons are drawn by the native build's frog_icon, not found at ${LEAPER_FROG_ICON}: "
    "build it first (make web does), or give its path with -DLEAPER_FROG_ICON=...")
endif()

# The page's own files, each copied to the same place under the build folder: its script's modules are every
# .js file of web/page/, so that a new one is copied and cached without being named here.
file(GLOB LEAPER_PAGE_MODULES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/web
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page/*.js)
set(LEAPER_PAGE_FILES)
foreach(page index.html leaper.js sound-worklet.js manifest.webmanifest ${LEAPER_PAGE_MODULES})
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${page} ${CMAKE_CURRENT_BINARY_DIR}/${page}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${page})
  list(APPEND LEAPER_PAGE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${page})
endforeach()

# The numbers and names the page shares with the C++ side, written into page/numbers.js from the headers that
# define them.
set(LEAPER_PAGE_NUMBER_HEADERS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web/web_platform.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web/browser_storage.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/live/page_prompt.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/scores/high_scores.hpp)
string(REPLACE ";" "|" LEAPER_PAGE_NUMBER_ARGUMENT "${LEAPER_PAGE_NUMBER_HEADERS}")
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/page/numbers.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/page/numbers.js.in
    -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/page/numbers.js "-DHEADERS=${LEAPER_PAGE_NUMBER_ARGUMENT}"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/page_numbers.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/page/numbers.js.in ${LEAPER_PAGE_NUMBER_HEADERS}
    ${CMAKE_CURRENT_SOURCE_DIR}/cmake/page_numbers.cmake
  COMMENT "Writing the numbers the page shares with the game"
  VERBATIM)
list(APPEND LEAPER_PAGE_FILES ${CMAKE_CURRENT_BINARY_DIR}/page/numbers.js)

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
    -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/service-worker.js -DROOT=${CMAKE_CURRENT_BINARY_DIR}
    -DVERSION=${PROJECT_VERSION}
    "-DFILES=${LEAPER_CACHED_ARGUMENT}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/service_worker.cmake
  DEPENDS leaper_web ${LEAPER_PAGE_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/web/service-worker.js
    ${CMAKE_CURRENT_SOURCE_DIR}/cmake/service_worker.cmake
  COMMENT "Naming the page's cache after its contents"
  VERBATIM)
add_custom_target(leaper_page ALL DEPENDS ${LEAPER_PAGE_FILES} ${CMAKE_CURRENT_BINARY_DIR}/service-worker.js)
