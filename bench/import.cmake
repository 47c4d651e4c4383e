# import_bench: a generated CSV file of 1,000,000 lines imported into a new
# archive, timed against a plain libcsv parse of the same bytes with every cell
# decoded, in the same run.
add_executable(import_bench ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
target_link_libraries(import_bench PRIVATE import archive_generator ${LIBCSV_LIBRARY})
target_include_directories(import_bench PRIVATE ${LIBCSV_INCLUDE_DIR})
