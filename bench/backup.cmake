# backup_bench: a backup of a generated program folder (1 GB of photos and an
# archive of 300,000 cards), read-back check included, timed against `zip -r`
# of the same files with the same choices, in the same run.
add_executable(backup_bench ${CMAKE_CURRENT_LIST_DIR}/backup_bench.cpp)
target_link_libraries(backup_bench PRIVATE backup archive_generator)
