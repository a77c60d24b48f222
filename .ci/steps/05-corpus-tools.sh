# midicsv, the independent MIDI-to-CSV converter that the corpus test compares
# miditext with; installed before the build so that ctest finds it.
need midicsv
