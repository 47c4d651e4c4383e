# search_bench: the search, for-sale list and recall on 100,000 cards, timed
# against SQLite doing the same work in the same run.
pkg_check_modules(SQLITE3 IMPORTED_TARGET sqlite3)
if(SQLITE3_FOUND)
  add_executable(search_bench ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp)
  target_link_libraries(search_bench PRIVATE reports archive_generator PkgConfig::SQLITE3)
else()
  message(STATUS "sqlite3 not found: search_bench is not built")
endif()
