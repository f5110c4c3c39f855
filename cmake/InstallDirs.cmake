# Where `cmake --install` puts the game, after Debian's layout for games: the program in
# games/, its data below share/games/tumblewreck/. Both are relative to the install prefix.
include(GNUInstallDirs)
set(TUMBLEWRECK_INSTALL_BINDIR games CACHE STRING "Folder of the program, below the install prefix")
set(TUMBLEWRECK_INSTALL_DATADIR ${CMAKE_INSTALL_DATAROOTDIR}/games/tumblewreck
    CACHE STRING "Folder that holds the game's data/, below the install prefix")
foreach(dir TUMBLEWRECK_INSTALL_BINDIR TUMBLEWRECK_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the install prefix, not ${${dir}}")
  endif()
endforeach()
# The installed game finds its data from its own program file, so that a tree unpacked or
# moved anywhere runs as well as one installed under /usr.
file(RELATIVE_PATH TUMBLEWRECK_DATA_FROM_PROGRAM /${TUMBLEWRECK_INSTALL_BINDIR} /${TUMBLEWRECK_INSTALL_DATADIR})
# Folders made by an install are 0755 whatever the umask, as a package needs them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
