# gallery_bench: the gallery of 100,000 cards opened with its thumbnails
# cached, against reading those thumbnails alone; thumbnailing freshly
# written photos through the gallery's loader, against a plain scaled decode
# of the same files on the same two threads; and the resident memory after
# scrolling the whole grid. Every reference is taken in the same run.
add_executable(gallery_bench ${CMAKE_CURRENT_LIST_DIR}/gallery_bench.cpp)
target_link_libraries(gallery_bench PRIVATE reports archive_generator testsupport)
