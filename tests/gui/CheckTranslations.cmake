# Fails when a workbench text has no finished English translation, or when the translation
# holds texts the sources no longer have. Run with -DLUPDATE -DSOURCES -DTS -DWORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS} NAME)
set(copy ${WORK}/${name})
file(COPY_FILE ${TS} ${copy})
# The same options as the quillmarsh_lupdate target.
execute_process(
  COMMAND ${LUPDATE} -silent -locations none -no-obsolete -I ${SOURCES} ${SOURCES}/workbench -ts ${copy}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${status})")
endif()
file(READ ${copy} updated)
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\">" untranslated "${updated}")
if(untranslated)
  string(REPLACE ";" "\n" list "${untranslated}")
  message(FATAL_ERROR "texts without an English translation in ${TS}:\n${list}")
endif()
file(READ ${TS} committed)
if(NOT committed STREQUAL updated)
  message(FATAL_ERROR "${TS} is not up to date with the sources: build the target quillmarsh_lupdate, "
                      "translate what it adds and commit the file")
endif()
