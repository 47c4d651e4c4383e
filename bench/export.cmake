# export_bench: filling the export grid from 100,000 cards and writing the
# spreadsheet file, timed against plainly reading, decoding and writing the
# same texts in the same run.
if(NOT TARGET archive_generator)
  add_library(archive_generator STATIC ${CMAKE_CURRENT_LIST_DIR}/ArchiveGenerator.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/ArchiveGenerator.h)
  target_include_directories(archive_generator PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(archive_generator PUBLIC storage)
endif()

add_executable(export_bench ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
target_link_libraries(export_bench PRIVATE reports archive_generator)
