# gallery_bench: thumbnailing freshly written photos through the gallery's
# loader, timed against a plain scaled decode of the same files on the same
# two threads in the same run.
add_executable(gallery_bench ${CMAKE_CURRENT_LIST_DIR}/gallery_bench.cpp)
target_link_libraries(gallery_bench PRIVATE storage)
