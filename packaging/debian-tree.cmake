# CPack runs this after installing into the package's tree: it adds what
# Debian asks of a package beyond the install, in Debian's form (manual
# pages and changelog compressed with gzip -9n, so the same sources give the
# same bytes).
set(tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${tree}/${CPACK_TAHLOS_DOCDIR})

function(gzip_in_place file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

file(GLOB manual_pages ${tree}/${CPACK_TAHLOS_MANDIR}/man*/*.[1-9])
foreach(page ${manual_pages})
  gzip_in_place(${page})
endforeach()

file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_TAHLOS_PACKAGING_DIR}/copyright ${doc}/copyright)
file(COPY_FILE ${CPACK_TAHLOS_PACKAGING_DIR}/changelog.Debian ${doc}/changelog.Debian)
gzip_in_place(${doc}/changelog.Debian)
file(CHMOD ${doc}/copyright ${doc}/changelog.Debian.gz
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
