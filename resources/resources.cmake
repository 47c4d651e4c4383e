# The design's icons and pictures, compiled into the ui library:
# icons are ":/icons/<name>.svg", pictures ":/pictures/<name>.png".
# tools/pictures/copy-icons.sh and tools/make-pictures.sh make these files.
file(GLOB nmt_resource_files CONFIGURE_DEPENDS
     "${CMAKE_CURRENT_LIST_DIR}/icons/*.svg"
     "${CMAKE_CURRENT_LIST_DIR}/pictures/*.png")
qt_add_resources(ui nmt_resources
  PREFIX "/"
  BASE "${CMAKE_CURRENT_LIST_DIR}"
  FILES ${nmt_resource_files})
