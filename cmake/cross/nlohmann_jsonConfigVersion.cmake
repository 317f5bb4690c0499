# The headers are Debian's nlohmann-json3-dev, version 3.
set(PACKAGE_VERSION 3)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
