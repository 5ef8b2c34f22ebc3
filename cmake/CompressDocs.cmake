# Run by CPack on the staged files before it packs them: compresses the manual pages and the
# documents as Debian keeps them (gzip -9n: best compression, no name or time stamp inside).
file(GLOB_RECURSE docs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/man/*
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/*)
foreach(doc IN LISTS docs)
  if(doc MATCHES "/copyright$" OR doc MATCHES "\\.gz$")
    continue()
  endif()
  execute_process(COMMAND gzip -9n ${doc} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${doc}")
  endif()
endforeach()
