# The Debian package: cpack -G DEB in the build folder makes
# plyconv_<version>_amd64.deb of what cmake --install installs, under /usr.
# Its Depends line is computed by dpkg-shlibdeps from the libraries the
# program links (dpkg-dev), not written here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plyconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Halvor Penka <${PLYCONV_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert binary PLY meshes into VRML, Inventor and STL")
# The long description; the summary above is its first line in the package.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "plyconv reads a triangle or polygon mesh stored as binary little-endian PLY
and writes it three times at once: as a VRML 2.0 world (.wrl), an Inventor
2.0 ascii scene (.iv) and a binary STL solid (.stl). It streams, so memory
stays flat however big the mesh is.
.
It shows an 80x25 text console in a window and asks for the PLY file and a
base name for the output files; the same console runs in a text terminal,
and a batch mode converts from the shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
