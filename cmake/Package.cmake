# The Debian package, made by CPack from the install rules: `make package` in the build folder.
set(SITQX_MAINTAINER "SystemInformationTQX maintainers <maintainers@systeminformationtqx.example>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME systeminformationtqx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SITQX_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SITQX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ask the SystemInformationTQX plugin about a Linux machine or a Mac")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "plugin-host loads the SystemInformationTQX plugin, which adds a module of 59
methods to a BASIC-like host language so that a program can ask the machine
about itself: the system's name and version, memory, processors, user and
machine names, hardware identifiers, a machine identifier, video memory and
the system font. It prints every answer, or those asked for, as text or JSON.
.
It answers for this Linux machine, for a dump of another machine's /proc and
/sys files, or for a Mac described by what was captured on it: a machine
file; ioreg output as text or as ioreg -a; sysctl, sw_vers and vm_stat
output; a System Report as text, as an .spx file or as system_profiler -json;
and folders and archives of any of them.")
# CPack adds maintainer scripts that run ldconfig for any library below /usr/lib, which lintian
# warns about; the plugin's folder is private and needs no ldconfig, so the calls are harmless.
# Debian keeps manual pages and the change log compressed; the install rules put them plain.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressDocs.cmake)
include(CPack)
