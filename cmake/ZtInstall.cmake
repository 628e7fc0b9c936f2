# Installation of the controller: the daemon and the board tools, the shared libraries they load, the revision
# script, the systemd unit, the default environment file, the board's directories and the web root; and the Debian
# package that CPack makes of the same rules (scripts/package.sh, docs/install.md).
#
# Programs go to bin, the libraries to a directory of their own below the library directory (lib/tovak, or
# lib/<multiarch>/tovak on Debian), so that they never mix with the system's libraries and need no ldconfig: each
# program finds them through a RUNPATH relative to itself ($ORIGIN/../lib/.../tovak), each library its siblings
# through $ORIGIN. The build tree's RUNPATH is replaced on install.
#
# Files whose place the board fixes (the unit, /etc/default/tovak, the web root, the board's directories below
# /opt/Ulvenor) go to those absolute places when the prefix is /usr, as in the package; with any other prefix they
# land below the prefix at the same relative place, so that `cmake --install <build> --prefix <dir>` lays out a
# whole board tree in <dir> without touching the machine.
include(GNUInstallDirs)

set(ZT_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/tovak" CACHE STRING
  "Directory of the controller's shared libraries, relative to the prefix")
set(ZT_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/tovak" CACHE STRING
  "Directory of the controller's reference files, relative to the prefix")

# Sets <out> to the board's place <path> (no leading "/"): absolute below a /usr prefix, relative otherwise.
function(zt_board_destination out path)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(${out} "/${path}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

zt_board_destination(ZT_INSTALL_UNITDIR "lib/systemd/system")
zt_board_destination(ZT_INSTALL_INITDIR "etc/init.d")
zt_board_destination(ZT_INSTALL_DEFAULTSDIR "etc/default")
zt_board_destination(ZT_INSTALL_WEBROOT "var/www/TovakWSClient")
zt_board_destination(ZT_INSTALL_BOARDDIR "opt/Ulvenor")

# The board's directories, as the default environment file names them. TOVAK_HOME holds the revision script and
# the daemon's log, TOVAK_DB the database (and jaws/ with the texts clients post), TOVAK_SCRIPTS the board's scripts
# and below ssl/ the signing key and the TLS pair, TOVAK_TL the trend-log files; the LoRaWAN network server's
# directory and the backups of the system area lie beside them.
set(ZT_BOARD_HOME "/opt/Ulvenor/Tovak")
set(ZT_BOARD_DB "/opt/Ulvenor/Tovak/db")
set(ZT_BOARD_SCRIPTS "/opt/Ulvenor/Tovak/scripts/")
set(ZT_BOARD_TL "/opt/Ulvenor/Tovak/tl")
set(ZT_BOARD_LORAWAN "/opt/Ulvenor/lorawan")
set(ZT_BOARD_WEB_ROOT "/var/www/TovakWSClient")

function(zt_install)
  set(programs)
  foreach(program Tovak zt-passthrough zt-i2ctest zt-bbsocket)
    if(TARGET ${program})
      list(APPEND programs ${program})
    endif()
  endforeach()
  # The shared libraries are those the programs load: the libZT_* libraries and our platform layers, with what
  # each of them links privately.
  set(libraries)
  foreach(program IN LISTS programs)
    zt_linked_closure(linked ${program} PRIVATE_TOO)
    foreach(target IN LISTS linked)
      get_target_property(imported ${target} IMPORTED)
      get_target_property(aliased ${target} ALIASED_TARGET)
      get_target_property(type ${target} TYPE)
      if(NOT imported AND NOT aliased AND type STREQUAL "SHARED_LIBRARY" AND NOT target IN_LIST libraries)
        list(APPEND libraries ${target})
      endif()
    endforeach()
  endforeach()

  # RUNPATH, not the older RPATH, whichever the linker writes by default: LD_LIBRARY_PATH still comes first.
  foreach(target IN LISTS programs libraries)
    target_link_options(${target} PRIVATE LINKER:--enable-new-dtags)
  endforeach()
  file(RELATIVE_PATH bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${ZT_INSTALL_LIBDIR}")
  set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS ${libraries} LIBRARY DESTINATION ${ZT_INSTALL_LIBDIR} NAMELINK_SKIP)

  install(FILES ${CMAKE_SOURCE_DIR}/Tovak/systemd/tovak.service DESTINATION ${ZT_INSTALL_UNITDIR})
  configure_file(${CMAKE_SOURCE_DIR}/Tovak/systemd/tovak.default.in ${CMAKE_BINARY_DIR}/install/tovak @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/tovak DESTINATION ${ZT_INSTALL_DEFAULTSDIR})

  # The revision script lies in TOVAK_HOME, where the daemon reads it at every start; a new package brings the
  # new script, and the next start revises the database with it. The LoRaWAN network server's tables as the web
  # service expects them are kept for reference: that server creates and upgrades its own database.
  install(FILES ${CMAKE_SOURCE_DIR}/db/dbRevisions.sql DESTINATION ${ZT_INSTALL_BOARDDIR}/Tovak)
  install(FILES ${CMAKE_SOURCE_DIR}/db/tovak-lorawan-server.sql DESTINATION ${ZT_INSTALL_DATADIR})

  # The board's directories, owned by the package. The database, the scripts (with the keys below ssl/) and the
  # backups are kept from other users.
  set(private OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(public ${private} GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  install(DIRECTORY DESTINATION ${ZT_INSTALL_BOARDDIR}/Tovak DIRECTORY_PERMISSIONS ${public})
  install(DIRECTORY DESTINATION ${ZT_INSTALL_BOARDDIR}/Tovak/tl DIRECTORY_PERMISSIONS ${public})
  install(DIRECTORY DESTINATION ${ZT_INSTALL_BOARDDIR}/Tovak/bin DIRECTORY_PERMISSIONS ${public})
  foreach(directory Tovak/db Tovak/db/jaws Tovak/scripts Tovak/scripts/ssl lorawan backup)
    install(DIRECTORY DESTINATION ${ZT_INSTALL_BOARDDIR}/${directory} DIRECTORY_PERMISSIONS ${private})
  endforeach()

  # The package's copyright and changelog, where Debian keeps them; the changelog's entry names the package's
  # version, compressed without a time stamp so that two builds of one version make the same file.
  install(FILES ${CMAKE_SOURCE_DIR}/Tovak/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovak)
  string(TIMESTAMP ZT_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${CMAKE_SOURCE_DIR}/Tovak/debian/changelog.in ${CMAKE_BINARY_DIR}/install/changelog @ONLY)
  execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/install/changelog
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/install/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${CMAKE_BINARY_DIR}/install/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovak)
  # The package checker's findings that the board's layout makes on purpose.
  install(FILES ${CMAKE_SOURCE_DIR}/Tovak/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME tovak)
  # The board programs that the daemon runs, written for a Debian board with systemd (Tovak/board/): the init
  # script through which the daemon restarts itself (its stop goes to the unit, which starts it again), and
  # below TOVAK_SCRIPTS the state scripts of the system and networking areas and the certificate scripts. The
  # programs of the board's own hardware and services (the router, the modem, DDNS, the 1-Wire and time
  # servers' init scripts) are the integrator's.
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/Tovak/board/init.d/tovaksrv DESTINATION ${ZT_INSTALL_INITDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/Tovak/board/scripts/ DESTINATION ${ZT_INSTALL_BOARDDIR}/Tovak/scripts
          DIRECTORY_PERMISSIONS ${private} FILE_PERMISSIONS ${public})

  # The web root: whatever Tovak/www/ holds, served as static files.
  install(DIRECTORY DESTINATION ${ZT_INSTALL_WEBROOT} DIRECTORY_PERMISSIONS ${public})
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/Tovak/www)
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/Tovak/www/ DESTINATION ${ZT_INSTALL_WEBROOT}
            DIRECTORY_PERMISSIONS ${public})
  endif()
endfunction()

# The Debian package: cpack -G DEB in a build configured with the prefix /usr (scripts/package.sh). Its version is
# the project's unless ZT_PACKAGE_VERSION names another (a new build of the same sources for the boards: apt installs
# nothing when the version is the one installed); its maintainer is ZT_PACKAGE_CONTACT, a placeholder of a reserved
# domain until a site names its own.
set(ZT_PACKAGE_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the Debian package")
set(ZT_PACKAGE_CONTACT "Tovak maintainers <tovak@maintainers.example>" CACHE STRING
  "Maintainer of the Debian package: a name and a mail address")
set(CPACK_PACKAGE_NAME tovak)
set(CPACK_PACKAGE_VERSION "${ZT_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tovak")
set(CPACK_PACKAGE_CONTACT "${ZT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "building-automation controller: BACnet/IP and REST service")
# Debian shows the description as lines of up to 80 columns, each after one blank.
set(CPACK_PACKAGE_DESCRIPTION "The daemon Tovak with its libraries, the board tools, the systemd unit and
the board's directories. The daemon serves field-device values as BACnet
objects over BACnet/IP and the controller's data and configuration over a
REST service on HTTP and HTTPS; a SQLite database holds every setting and
the log.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The programs and libraries go to the board without their symbols.
set(CPACK_STRIP_FILES ON)
# The dependencies are those of the installed programs and libraries, found by dpkg-shlibdeps; the private
# library directory tells it where our own libraries lie.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib")
# sqlite3 and openssl make the first configuration and the TLS pair (docs/install.md).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sqlite3, openssl")
# The environment file is the operator's: an upgrade keeps it as it was edited.
file(WRITE ${CMAKE_BINARY_DIR}/install/conffiles "/etc/default/tovak\n/etc/init.d/tovaksrv\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/install/conffiles)
include(CPack)
