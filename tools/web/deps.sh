#!/usr/bin/env bash
# Builds the static WebAssembly libraries the web build links (SDL2, SDL2_ttf, SDL2_image,
# SDL2_mixer, FreeType, zlib, libzip, SQLite, simdjson) from Debian's source packages into
# build-web/deps/prefix. Each library leaves a stamp, so a later run rebuilds only what is
# missing. Emscripten's own ports would download from the internet, which a build here cannot.
#   tools/web/deps.sh ROOT [JOBS]
set -euo pipefail
root="$1"
jobs="${2:-$(nproc)}"
deps="$root/build-web/deps"
prefix="$deps/prefix"
sources="$deps/src"
stamps="$deps/stamps"
apt_state="$deps/apt"
mkdir -p "$prefix/include" "$prefix/lib" "$sources" "$stamps"

# Size-minded optimisation for the libraries: every player downloads them. Given for the build
# type only, so CMake's configure checks link unoptimised, which is twice as quick.
optimise=(-Oz -DNDEBUG)
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel "-DCMAKE_C_FLAGS_MINSIZEREL=${optimise[*]}"
  "-DCMAKE_CXX_FLAGS_MINSIZEREL=${optimise[*]}" -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix"
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -Wno-dev)
export EMCC_SKIP_SANITY_CHECK=1

log() { printf 'web deps: %s\n' "$*"; }
done_already() { [ -f "$stamps/$1" ]; }
mark_done() { date -u +%FT%TZ >"$stamps/$1"; }
timed() {
  local name="$1"; shift
  local start=$SECONDS status=0
  # In a subshell of its own, outside any condition, so that its first failing command ends it.
  set +e
  ( set -e; "$@" ) >"$deps/$name.log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    log "$name failed; its log: $deps/$name.log"
    tail -20 "$deps/$name.log"
    exit 1
  fi
  log "$name built in $((SECONDS - start)) s"
}

# A private apt state with deb-src entries for the mirrors the machine already uses, so the
# machine's own sources stay untouched.
apt_args=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_state/parts"
  -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state/cache" -o "APT::Sandbox::User=root")
prepare_apt() {
  [ -f "$apt_state/updated" ] && return 0
  mkdir -p "$apt_state/parts" "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
  rm -f "$apt_state/parts/"*
  local found=0 file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # Only the stanzas of Debian's own archive: other vendors' lists need not serve sources.
    if grep -q 'debian' "$file"; then
      sed -e 's/^Types:.*/Types: deb-src/' "$file" >"$apt_state/parts/$(basename "$file")"
      found=1
    fi
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    grep -E '^deb[[:space:]]' "$file" | grep debian | sed -e 's/^deb[[:space:]]/deb-src /' \
      >>"$apt_state/parts/from-lists.list" || true
  done
  [ -s "$apt_state/parts/from-lists.list" ] && found=1
  [ "$found" = 1 ] || { log "no Debian mirror found in /etc/apt to fetch sources from"; exit 1; }
  apt-get "${apt_args[@]}" update -qq
  touch "$apt_state/updated"
}

# Unpacks Debian's source package NAME into $sources/NAME. The newest version first; when the
# mirror lacks its files (an index ahead of the pool), the older versions it lists.
fetch_source() {
  local name="$1"
  [ -f "$sources/$name/.unpacked" ] && return 0
  prepare_apt
  local work="$sources/.download-$name" version
  rm -rf "$work" "$sources/$name"
  mkdir -p "$work"
  local versions
  versions="$(apt-cache "${apt_args[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -ruV)"
  [ -n "$versions" ] || { log "no source package $name on the mirror"; exit 1; }
  for version in $versions; do
    if (cd "$work" && apt-get "${apt_args[@]}" source -qq --download-only "$name=$version") \
        >"$work/fetch.log" 2>&1; then
      local dsc
      dsc="$(ls "$work"/*.dsc | head -1)"
      dpkg-source --no-check -x "$dsc" "$sources/$name" >>"$work/fetch.log" 2>&1
      touch "$sources/$name/.unpacked"
      rm -rf "$work"
      log "source $name $version"
      return 0
    fi
  done
  log "could not download the source of $name; the last try said:"
  tail -5 "$work/fetch.log"
  exit 1
}

# Compiles C files in parallel into the static library LIBRARY: compile_library LIBRARY FLAGS... -- FILES...
compile_library() {
  local library="$1"; shift
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local objects="$deps/build/$(basename "$library" .a)"
  rm -rf "$objects"
  mkdir -p "$objects"
  local file
  for file in "$@"; do
    # One object per source, named after its path so equal file names do not collide.
    printf '%s\0%s\0' "$file" "$objects/$(printf '%s' "$file" | tr '/' '_').o"
  done | xargs -0 -n 2 -P "$jobs" bash -c \
    'source="${@: -2:1}"; object="${@: -1}"; exec emcc "${@:1:$#-2}" -c "$source" -o "$object"' \
    compile "${flags[@]}"
  rm -f "$library"
  emar rcs "$library" "$objects"/*.o
}

build_zlib() {
  local dir="$sources/zlib" name files=()
  for name in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr \
      gzclose gzlib gzread gzwrite; do
    files+=("$dir/$name.c")
  done
  compile_library "$prefix/lib/libz.a" "${optimise[@]}" -DHAVE_UNISTD_H -DHAVE_STDARG_H -- "${files[@]}"
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
}

build_sdl2() {
  # Compiled straight from the source tree with SDL's own configuration header for Emscripten
  # (no threads, no joystick rumble, WebGL through OpenGL ES 2): its CMake build spends minutes
  # on configure checks whose answers that header already holds.
  local dir="$sources/libsdl2/src" sub files=()
  for sub in . atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file \
      filesystem/emscripten haptic haptic/dummy hidapi joystick joystick/emscripten libm loadso/dlopen \
      locale locale/emscripten misc misc/emscripten power power/emscripten render render/opengles2 \
      render/software sensor sensor/dummy stdlib thread thread/generic timer timer/unix video \
      video/emscripten video/yuv2rgb; do
    files+=("$dir/$sub"/*.c)
  done
  compile_library "$prefix/lib/libSDL2.a" "${optimise[@]}" -fno-strict-aliasing \
    "-I$sources/libsdl2/include" "-idirafter$dir/video/khronos" -- "${files[@]}"
  mkdir -p "$prefix/include/SDL2"
  cp "$sources/libsdl2/include/"*.h "$prefix/include/SDL2/"
}

build_freetype() {
  emcmake cmake -S "$sources/freetype" -B "$deps/build/freetype" "${cmake_common[@]}" \
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON "-DZLIB_INCLUDE_DIR=$prefix/include" "-DZLIB_LIBRARY=$prefix/lib/libz.a"
  cmake --build "$deps/build/freetype" -j"$jobs"
  cmake --install "$deps/build/freetype"
}

build_sdl2_ttf() {
  compile_library "$prefix/lib/libSDL2_ttf.a" "${optimise[@]}" "-I$prefix/include/SDL2" \
    "-I$prefix/include/freetype2" -- "$sources/libsdl2-ttf/SDL_ttf.c"
  cp "$sources/libsdl2-ttf/SDL_ttf.h" "$prefix/include/SDL2/"
}

build_sdl2_image() {
  # Pictures are SVG (the built-in reader); PNG is only written, for screenshots (stb and
  # miniz, both inside the source). The other formats' files compile to "not supported".
  local dir="$sources/libsdl2-image"
  compile_library "$prefix/lib/libSDL2_image.a" "${optimise[@]}" "-I$prefix/include/SDL2" \
    -DLOAD_PNG -DLOAD_SVG -DUSE_STBIMAGE -DSDL_IMAGE_SAVE_PNG=1 -- "$dir"/IMG*.c
  cp "$dir/SDL_image.h" "$prefix/include/SDL2/"
}

build_sdl2_mixer() {
  # The game's sounds are WAV files.
  local dir="$sources/libsdl2-mixer/src"
  # Its own header first: emscripten's system headers hold an SDL 1 SDL_mixer.h.
  compile_library "$prefix/lib/libSDL2_mixer.a" "${optimise[@]}" "-I$sources/libsdl2-mixer/include" \
    "-I$prefix/include/SDL2" -DMUSIC_WAV "-I$dir" "-I$dir/codecs" -- "$dir"/*.c "$dir/codecs/music_wav.c" "$dir/codecs/load_aiff.c" \
    "$dir/codecs/load_voc.c" "$dir/codecs/mp3utils.c"
  cp "$sources/libsdl2-mixer/include/SDL_mixer.h" "$prefix/include/SDL2/"
}

build_libzip() {
  # Every configure check is answered here (as a run of the checks against Emscripten 3.1.6
  # found them): the type sizes because CMake's size check misreads them from WebAssembly
  # objects, the rest because each check costs a link.
  local preset="$deps/build/libzip-checks.cmake" name
  mkdir -p "$deps/build"
  {
    for name in INT8_T:1 UINT8_T:1 INT16_T:2 UINT16_T:2 INT32_T:4 UINT32_T:4 INT64_T:8 UINT64_T:8 \
        SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
      echo "set(HAVE_${name%%:*}_LIBZIP TRUE CACHE INTERNAL \"\")"
      echo "set(${name%%:*}_LIBZIP ${name##*:} CACHE INTERNAL \"\")"
    done
    for name in __INT8 __INT16 __INT32 __INT64; do
      echo "set(HAVE_${name}_LIBZIP FALSE CACHE INTERNAL \"\")"
    done
    echo 'set(HAVE_SIZEOF_OFF_T TRUE CACHE INTERNAL "")'
    echo 'set(SIZEOF_OFF_T 8 CACHE INTERNAL "")'
    echo 'set(HAVE_SIZEOF_SIZE_T TRUE CACHE INTERNAL "")'
    echo 'set(SIZEOF_SIZE_T 4 CACHE INTERNAL "")'
    for name in EXPLICIT_BZERO FILENO FSEEKO FTELLO INTTYPES_H_LIBZIP LOCALTIME_R NULLABLE SNPRINTF \
        STDBOOL_H STDDEF_H STDINT_H STDINT_H_LIBZIP STRCASECMP STRDUP STRINGS_H STRTOLL STRTOULL \
        SYS_TYPES_H SYS_TYPES_H_LIBZIP UNISTD_H; do
      echo "set(HAVE_$name 1 CACHE INTERNAL \"\")"
    done
    for name in ARC4RANDOM CLONEFILE EXPLICIT_MEMSET FICLONERANGE FTS_H LIB_FTS GETPROGNAME SETMODE \
        STRICMP _CLOSE _DUP _FDOPEN _FILENO _SETMODE _SNPRINTF _STRDUP _STRICMP _STRTOI64 \
        _STRTOUI64 _UNLINK; do
      echo "set(HAVE_$name \"\" CACHE INTERNAL \"\")"
    done
    echo 'set(HAVE_WORDS_BIGENDIAN TRUE CACHE INTERNAL "")'
    echo 'set(WORDS_BIGENDIAN 0 CACHE INTERNAL "")'
  } >"$preset"
  emcmake cmake -C "$preset" -S "$sources/libzip" -B "$deps/build/libzip" "${cmake_common[@]}" \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    "-DZLIB_INCLUDE_DIR=$prefix/include" "-DZLIB_LIBRARY=$prefix/lib/libz.a"
  cmake --build "$deps/build/libzip" -j"$jobs"
  cmake --install "$deps/build/libzip"
}

build_sqlite() {
  # The amalgamation is generated by the native build (it needs tclsh), then compiled for wasm.
  local dir="$deps/build/sqlite"
  mkdir -p "$dir"
  (cd "$dir" && "$sources/sqlite3/configure" --disable-tcl >/dev/null && make sqlite3.c sqlite3.h)
  # No WAL: the store then lives in one file, which is what IndexedDB keeps between visits.
  emcc "${optimise[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK \
    -c "$dir/sqlite3.c" -o "$dir/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$dir/sqlite3.o"
  cp "$dir/sqlite3.h" "$prefix/include/"
}

build_simdjson() {
  # The single-file build; in wasm it picks its portable implementation.
  local dir="$deps/build/simdjson"
  mkdir -p "$dir"
  em++ "${optimise[@]}" -std=c++17 -fexceptions -DSIMDJSON_EXCEPTIONS=1 -c "$sources/simdjson/singleheader/simdjson.cpp" \
    -I"$sources/simdjson/singleheader" -o "$dir/simdjson.o"
  emar rcs "$prefix/lib/libsimdjson.a" "$dir/simdjson.o"
  cp "$sources/simdjson/singleheader/simdjson.h" "$prefix/include/"
}

copy_nlohmann() {
  # Header-only: the same Debian package as the desktop build uses.
  rm -rf "$prefix/include/nlohmann"
  cp -r /usr/include/nlohmann "$prefix/include/nlohmann"
}

step() {
  local name="$1" source="$2" builder="$3"
  done_already "$name" && return 0
  [ -n "$source" ] && fetch_source "$source"
  timed "$name" "$builder"
  mark_done "$name"
}

total_start=$SECONDS
step zlib zlib build_zlib
step sdl2 libsdl2 build_sdl2
step freetype freetype build_freetype
step sdl2-ttf libsdl2-ttf build_sdl2_ttf
step sdl2-image libsdl2-image build_sdl2_image
step sdl2-mixer libsdl2-mixer build_sdl2_mixer
step libzip libzip build_libzip
step sqlite sqlite3 build_sqlite
step simdjson simdjson build_simdjson
step nlohmann "" copy_nlohmann
log "libraries ready in $prefix ($((SECONDS - total_start)) s)"
