# export_bench: filling the export grid from 100,000 cards and writing the
# spreadsheet file, timed against plainly reading, decoding and writing the
# same texts in the same run.
add_executable(export_bench ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
target_link_libraries(export_bench PRIVATE reports archive_generator)
