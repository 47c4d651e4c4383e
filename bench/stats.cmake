# stats_bench: the statistics window's scan of 100,000 cards, timed against
# reading the same archive file alone in the same run.
add_executable(stats_bench ${CMAKE_CURRENT_LIST_DIR}/stats_bench.cpp)
target_link_libraries(stats_bench PRIVATE reportcore archive_generator)
