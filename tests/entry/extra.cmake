# The export's tests compare the shipped template with the template maker's.
if(TARGET test_entry AND TARGET tahlos_make_wks)
  add_dependencies(test_entry tahlos_make_wks)
endif()
