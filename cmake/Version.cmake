# The game's version: set here once, read by the desktop build, the web page's build and the
# packages. The git commit, when the sources are a checkout, is added for the log and --version.
set(DORIMBA_VERSION 1.1.0)
# The day this version was released (the metainfo's and the changelog's).
set(DORIMBA_RELEASE_DATE 2027-01-01)

function(dorimba_version_watch ref)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --git-path "${ref}"
    WORKING_DIRECTORY "${DORIMBA_VERSION_ROOT}" OUTPUT_VARIABLE path
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(path AND NOT IS_ABSOLUTE "${path}")
    set(path "${DORIMBA_VERSION_ROOT}/${path}")
  endif()
  # A packed ref has no file of its own; HEAD still changes with every commit on the branch.
  if(path AND EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  endif()
endfunction()

# Writes OUTPUT, a source file defining platform::VersionNumber() and platform::VersionText().
function(dorimba_version_source output)
  set(commit "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${DORIMBA_VERSION_ROOT}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short=9 HEAD
      WORKING_DIRECTORY "${DORIMBA_VERSION_ROOT}" OUTPUT_VARIABLE commit
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      set(commit "")
    endif()
    # A new commit (or a checkout of another branch) configures again, so the version never
    # names an old one.
    dorimba_version_watch(HEAD)
    execute_process(COMMAND "${GIT_EXECUTABLE}" symbolic-ref -q HEAD
      WORKING_DIRECTORY "${DORIMBA_VERSION_ROOT}" OUTPUT_VARIABLE branch
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(branch)
      dorimba_version_watch("${branch}")
    endif()
  endif()
  set(text "${DORIMBA_VERSION}")
  if(commit)
    set(text "${DORIMBA_VERSION} (${commit})")
  endif()
  file(CONFIGURE OUTPUT "${output}" CONTENT
"// Made by the build from cmake/Version.cmake.
#include \"platform/Version.h\"

namespace platform {
const char* VersionNumber() { return \"${DORIMBA_VERSION}\"; }
const char* VersionText() { return \"${text}\"; }
}  // namespace platform
")
endfunction()
