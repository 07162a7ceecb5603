# The score board (src/board): its library, in the entry layer (it plays recordings back on the headless platform),
# the program leaper-board, its tests' and fuzz target's link, and `make board`'s pieces. The HTTP side is Debian's
# libcpp-httplib (one header and a shared library), the storage SQLite or PostgreSQL (its client library, libpq);
# the run ids are SHA-256, from OpenSSL (which the HTTP library depends on already).
# A build of the game alone (make run, make deb) leaves the board out where its libraries are missing; the tests,
# the fuzz targets and `make board` (which install them) need it.
option(LEAPER_BUILD_BOARD "Build the score board leaper-board" OFF)
pkg_check_modules(CPP_HTTPLIB IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SQLITE3 IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBPQ IMPORTED_TARGET libpq)
find_package(OpenSSL)
if(NOT (CPP_HTTPLIB_FOUND AND SQLITE3_FOUND AND LIBPQ_FOUND AND OPENSSL_FOUND))
  if(LEAPER_BUILD_TESTS OR LEAPER_BUILD_FUZZ OR LEAPER_BUILD_BOARD)
    message(FATAL_ERROR "The score board needs libcpp-httplib-dev, libsqlite3-dev and libpq-dev (make board and "
      "make test install them)")
  endif()
  message(STATUS "The score board is left out: libcpp-httplib-dev, libsqlite3-dev or libpq-dev is not installed")
  return()
endif()

leaper_library(leaper_board FOLDERS board
  DEPENDS leaper_app leaper_platform_run leaper_platform_record leaper_platform_files leaper_platform_headless
  LINK PkgConfig::CPP_HTTPLIB PkgConfig::SQLITE3 PkgConfig::LIBPQ OpenSSL::Crypto CLI11::CLI11 Threads::Threads)
# The recordings' header names the program's version: the board plays back only the same version's runs.
target_compile_definitions(leaper_board PRIVATE LEAPER_VERSION="${PROJECT_VERSION}")

leaper_arrows(leaper_board_main FOLDERS board/main DEPENDS leaper_board)
add_executable(leaper-board src/board/main/leaper_board.cpp)
target_compile_options(leaper-board PRIVATE ${LEAPER_WARNINGS})
target_link_libraries(leaper-board PRIVATE leaper_board)

if(LEAPER_BUILD_TESTS)
  target_link_libraries(leaper_tests PRIVATE leaper_board)
  target_compile_definitions(leaper_tests PRIVATE LEAPER_BOARD_BINARY="$<TARGET_FILE:leaper-board>")
  add_dependencies(leaper_tests leaper-board)
endif()
if(LEAPER_BUILD_FUZZ)
  foreach(target board_submission_fuzz)
    if(TARGET ${target})
      target_link_libraries(${target} PRIVATE leaper_board)
    endif()
  endforeach()
endif()
if(LEAPER_BUILD_BENCH AND TARGET board_bench)
  # The benchmark sends runs recorded as the tests record them, to boards of its own and to the program (which it
  # kills during a load).
  target_include_directories(board_bench PRIVATE tests)
  target_link_libraries(board_bench PRIVATE leaper_board)
  target_compile_definitions(board_bench PRIVATE LEAPER_BOARD_BINARY="$<TARGET_FILE:leaper-board>")
  add_dependencies(board_bench leaper-board)
endif()
