# Installing also adds the application to the user's desktop menu: the
# freedesktop entry, the icon in the hicolor theme and the AppStream
# metainfo, in the user's data folder ($XDG_DATA_HOME, by default
# ~/.local/share), the entry starting the program folder's executable.
set(nmt_desktop_id it.nummoteca.Nummoteca)
set(WEBSITE "${NUMMOTECA_WEBSITE}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/${nmt_desktop_id}.metainfo.xml
               ${CMAKE_BINARY_DIR}/desktop/${nmt_desktop_id}.metainfo.xml @ONLY)
set(nmt_pictures ${CMAKE_CURRENT_LIST_DIR}/../pictures)

install(CODE "
  if(DEFINED ENV{XDG_DATA_HOME} AND NOT \"\$ENV{XDG_DATA_HOME}\" STREQUAL \"\")
    set(data_home \"\$ENV{XDG_DATA_HOME}\")
  else()
    set(data_home \"\$ENV{HOME}/.local/share\")
  endif()
  set(data_home \"\$ENV{DESTDIR}\${data_home}\")
  set(PROGRAM_FOLDER \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/${nmt_desktop_id}.desktop.in\"
                 \"\${data_home}/applications/${nmt_desktop_id}.desktop\" @ONLY)
  message(STATUS \"Installing: \${data_home}/applications/${nmt_desktop_id}.desktop\")
  file(INSTALL \"${CMAKE_BINARY_DIR}/desktop/${nmt_desktop_id}.metainfo.xml\"
       DESTINATION \"\${data_home}/metainfo\")
  foreach(size 48 64 128)
    file(INSTALL \"${nmt_pictures}/app-icon-\${size}.png\"
         DESTINATION \"\${data_home}/icons/hicolor/\${size}x\${size}/apps\"
         RENAME ${nmt_desktop_id}.png)
  endforeach()
  file(INSTALL \"${nmt_pictures}/app-icon.png\"
       DESTINATION \"\${data_home}/icons/hicolor/256x256/apps\" RENAME ${nmt_desktop_id}.png)
" COMPONENT desktop)
