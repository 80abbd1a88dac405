# A build for armhf boards on this machine: Debian's cross toolchain (crossbuild-essential-armhf)
# and the libraries' :armhf packages (scripts/deps.sh installs both; scripts/release.sh armhf).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# pkg-config reads the armhf libraries' files, never this machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
