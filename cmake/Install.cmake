# Desktop integration: the desktop entry and the application icon, installed where desktops look for them.
# The program names itself with the entry's id ("zeph"), so the desktop shows this name and icon for its
# window. The program and its built-in content are installed by the top-level CMakeLists.txt.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/data/zeph.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/zeph.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
