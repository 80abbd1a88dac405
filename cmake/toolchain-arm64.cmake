# A build for arm64 boards on this machine: Debian's cross toolchain (crossbuild-essential-arm64)
# and the libraries' :arm64 packages (scripts/deps.sh installs both; scripts/release.sh arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# pkg-config reads the arm64 libraries' files, never this machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
