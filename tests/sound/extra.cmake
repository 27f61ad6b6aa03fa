# The sound tests read and write sound files with libsndfile.
target_link_libraries(test_sound PRIVATE PkgConfig::SNDFILE)
