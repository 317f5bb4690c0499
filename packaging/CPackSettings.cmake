# The Debian package: `cpack -G DEB` in a configured and built tree.
set(CPACK_PACKAGE_NAME telvorant)
set(CPACK_PACKAGE_VENDOR "the Telvorant authors")
set(CPACK_PACKAGE_CONTACT "The Telvorant authors <maintainers@telvorant.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "controller for a battery charge/discharge test station")
set(CPACK_PACKAGE_DESCRIPTION [[
Telvorant drives a test station of up to ten channels that charge and
discharge battery cells through an interface card on a serial port's modem
lines. Operators keep named profiles, write an eight-step program per
channel, start channels into data files and watch them live. A built-in
station simulator runs the program without hardware, and the viewer plotan
shows a run's data file.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces the windows are drawn in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
