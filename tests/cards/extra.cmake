# The cards' tests run the built tahlos-cards and call its layout.
if(TARGET test_cards)
  target_link_libraries(test_cards PRIVATE tahlos_cards)
  target_compile_definitions(test_cards PRIVATE TAHLOS_CMAKE_COMMAND="${CMAKE_COMMAND}")
  add_dependencies(test_cards tahlos-cards)
endif()
