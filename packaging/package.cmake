# The Debian package (cpack -G DEB): the same files as cmake --install, laid
# out under /usr, with dependencies found by dpkg-shlibdeps. prebuild.cmake
# compresses what Debian policy wants compressed in the staged tree.

# The version is the interpreter's own, as --version prints it.
file(STRINGS ${CMAKE_SOURCE_DIR}/reports/messages.h ZINTU_VERSION_LINES
     REGEX "KRO_VERSION_(MAJOR|MINOR) = [0-9]+")
string(REGEX REPLACE ".*MAJOR = ([0-9]+).*" "\\1" ZINTU_MAJOR "${ZINTU_VERSION_LINES}")
string(REGEX REPLACE ".*MINOR = ([0-9]+).*" "\\1" ZINTU_MINOR "${ZINTU_VERSION_LINES}")
if(ZINTU_MINOR LESS 10)
  set(ZINTU_MINOR "0${ZINTU_MINOR}")
endif()

set(CPACK_PACKAGE_NAME zintu2)
set(CPACK_PACKAGE_VERSION "${ZINTU_MAJOR}.${ZINTU_MINOR}")
set(CPACK_PACKAGE_CONTACT "zintu2 maintainers <maintainers@users.noreply.c-seed-47f0d94a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interpreter for the Kro scripting language")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"zintu2 runs programs written in Kro, a small scripting language with the
syntax of C and dynamic, self-sizing values: numbers, strings, arrays that
grow on use in every direction and structures with named members. It also
offers an interactive command shell, stand-alone executables bound from a
program, and calls into C libraries (with its companion, zintu2pm).
.
The package holds the interpreter, its companion, the manual page, example
programs, and syntax files for Vim and for editors that read TextMate
grammars.")
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/package-prebuild.cmake)
string(TIMESTAMP ZINTU_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/prebuild.cmake.in
               ${CMAKE_BINARY_DIR}/package-prebuild.cmake @ONLY)
include(CPack)
