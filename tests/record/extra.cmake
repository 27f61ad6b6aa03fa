# The recording tests read the GIF back with giflib.
target_link_libraries(test_record PRIVATE GIF::GIF)
