# window_bench: the list windows and the editor's navigation driven offscreen
# on 100,000 cards, each path timed against its scan alone in the same run.
add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
target_link_libraries(window_bench PRIVATE reports editor archive_generator testsupport)
