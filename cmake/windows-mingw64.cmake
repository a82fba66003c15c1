# Chaîne d'outils croisée : Windows x64 par mingw-w64 (fils posix) depuis Debian.
# Les bibliothèques viennent du cache construit par scripts/windows/dependances.sh :
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw64.cmake -DKORVAN_PREFIXE_WINDOWS=<préfixe> ...
# Les essais tournent sous wine64 (CMAKE_CROSSCOMPILING_EMULATOR) ; WINEPREFIX est celui de
# l'appelant (jamais ~/.wine : scripts/windows/construire.sh en fixe un).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(hote x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${hote}-gcc-posix)
set(CMAKE_CXX_COMPILER ${hote}-g++-posix)
set(CMAKE_ASM_COMPILER ${hote}-gcc-posix)
set(CMAKE_RC_COMPILER ${hote}-windres)

if(NOT KORVAN_PREFIXE_WINDOWS AND DEFINED ENV{KORVAN_PREFIXE_WINDOWS})
  set(KORVAN_PREFIXE_WINDOWS "$ENV{KORVAN_PREFIXE_WINDOWS}")
endif()
if(NOT KORVAN_PREFIXE_WINDOWS)
  message(FATAL_ERROR "KORVAN_PREFIXE_WINDOWS manque (scripts/windows/dependances.sh --chemin)")
endif()
# Transmis aux essais de compilation de CMake, qui relisent ce fichier.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVAN_PREFIXE_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/${hote} ${KORVAN_PREFIXE_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config ne lit que le préfixe, en mode statique (bibliothèques privées comprises).
set(ENV{PKG_CONFIG_LIBDIR} "${KORVAN_PREFIXE_WINDOWS}/lib/pkgconfig:${KORVAN_PREFIXE_WINDOWS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)
set(OPENSSL_ROOT_DIR ${KORVAN_PREFIXE_WINDOWS})
set(OPENSSL_USE_STATIC_LIBS TRUE)

# Exécutable autonome : bibliothèques d'exécution de GCC et fils posix liées statiquement.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
