// The track parser's cases: delta times, running status, channel messages,
// meta-events, system-exclusive messages and escapes, and the failures among
// them. Run by tests/reader/trace_cases_test.cpp.
#include "failure.h"
#include "trace_case.h"

const std::vector<TraceCase> kTrackCases = {
    // A note on with velocity 0 stays a note on.
    {"RunningStatus", smf({hex("00 90 3c 40  10 3c 00")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=7\n"
     "off=26 t=0 note_on 0 60 64\n"
     "off=29 t=16 note_on 0 60 0\n"
     "off=29 t=16 track_end left=0\n"
     "off=29 done\n"},
    {"EveryChannelMessage",
     smf({hex("00 80 3c 40  00 a1 3c 7f  00 b2 07 64  00 c3 05  00 d4 30  00 ef 00 40")}),
     kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=22\n"
     "off=26 t=0 note_off 0 60 64\n"
     "off=30 t=0 key_pressure 1 60 127\n"
     "off=34 t=0 controller 2 7 100\n"
     "off=37 t=0 program 3 5\n"
     "off=40 t=0 channel_pressure 4 48\n"
     "off=44 t=0 pitch_bend 15 0 64\n"
     "off=44 t=0 track_end left=0\n"
     "off=44 done\n"},
    {"OneDataByteUnderRunningStatus", smf({hex("00 c5 07  00 08")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=5\n"
     "off=25 t=0 program 5 7\n"
     "off=27 t=0 program 5 8\n"
     "off=27 t=0 track_end left=0\n"
     "off=27 done\n"},
    {"DataBytesAreNotTestedForTheirTopBit", smf({hex("00 90 90 40")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=4\n"
     "off=26 t=0 note_on 0 144 64\n"
     "off=26 t=0 track_end left=0\n"
     "off=26 done\n"},
    // Mf_currentTime wraps; Mf_currentTime64 does not.
    {"TimeIsA32BitSumThatWraps", smf({hex("87 ff ff ff 7f 90 3c 40  01 3c 40")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=11\n"
     "off=30 t=2147483647 note_on 0 60 64\n"
     "off=33 t=-2147483648 t64=2147483648 note_on 0 60 64\n"
     "off=33 t=-2147483648 t64=2147483648 track_end left=0\n"
     "off=33 done\n"},
    {"FixedLayoutMetaEvents",
     smf({hex("00 ff 00 02 00 03  00 ff 51 03 07 a1 20  00 ff 54 05 01 02 03 04 05"
              "00 ff 58 04 04 02 18 08  00 ff 59 02 ff 01")}),
     kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=36\n"
     "off=28 t=0 sequence_number 3\n"
     "off=35 t=0 tempo 500000\n"
     "off=44 t=0 smpte 1 2 3 4 5\n"
     "off=52 t=0 time_signature 4 2 24 8\n"
     "off=58 t=0 key_signature 255 1\n"
     "off=58 t=0 track_end left=0\n"
     "off=58 done\n"},
    // Missing bytes read as 0, bytes beyond the layout are ignored, and the
    // bytes of an earlier, longer event never show through.
    {"ShortAndLongFixedLayoutEvents",
     smf({hex("00 ff 01 03 41 42 43  00 ff 51 01 07  00 ff 00 00  00 ff 59 03 01 01 09")}),
     kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=23\n"
     "off=29 t=0 text 1 3 \"ABC\"\n"
     "off=34 t=0 tempo 458752\n"
     "off=38 t=0 sequence_number 0\n"
     "off=45 t=0 key_signature 1 1\n"
     "off=45 t=0 track_end left=0\n"
     "off=45 done\n"},
    {"TextTypesAndOtherMetas",
     smf({hex("00 ff 01 01 61  00 ff 0f 02 62 00  00 ff 10 01 63  00 ff 20 01 00"
              "00 ff 7f 03 00 00 41  00 ff 03 00")}),
     kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=32\n"
     "off=27 t=0 text 1 1 \"a\"\n"
     "off=33 t=0 text 15 2 \"b\\x00\"\n"
     "off=38 t=0 meta 16 1 63\n"
     "off=43 t=0 meta 32 1 00\n"
     "off=50 t=0 sequencer 3 00 00 41\n"
     "off=54 t=0 text 3 0 \"\"\n"
     "off=54 t=0 track_end left=0\n"
     "off=54 done\n"},
    {"EndOfTrackDoesNotEndTheChunk", smf({hex("00 ff 2f 00  05 90 3c 40")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=8\n"
     "off=26 t=0 end_of_track\n"
     "off=30 t=5 note_on 0 60 64\n"
     "off=30 t=5 track_end left=0\n"
     "off=30 done\n"},
    {"CompleteSysex", smf({hex("00 f0 05 7e 7f 09 01 f7")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=8\n"
     "off=30 t=0 sysex 6 f0 7e 7f 09 01 f7\n"
     "off=30 t=0 track_end left=0\n"
     "off=30 done\n"},
    {"SysexJoinedWithItsContinuation", smf({hex("00 f0 03 43 12 00  00 f7 02 07 f7")}), kJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=11\n"
     "off=33 t=0 sysex 6 f0 43 12 00 07 f7\n"
     "off=33 t=0 track_end left=0\n"
     "off=33 done\n"},
    {"SysexAndEscapeWhenNotJoining", smf({hex("00 f0 03 43 12 00  00 f7 02 07 f7")}), kPlain,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=11\n"
     "off=28 t=0 sysex 4 f0 43 12 00\n"
     "off=33 t=0 escape 2 07 f7\n"
     "off=33 t=0 track_end left=0\n"
     "off=33 done\n"},
    {"SysexJoinedOverSeveralPackets", smf({hex("00 f0 01 01  10 f7 01 02  20 f7 02 03 f7")}), kJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=13\n"
     "off=35 t=48 sysex 5 f0 01 02 03 f7\n"
     "off=35 t=48 track_end left=0\n"
     "off=35 done\n"},
    {"EmptyPacketsWhenJoining", smf({hex("00 f0 00  00 f7 00")}), kJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=6\n"
     "off=28 t=0 sysex 1 f0\n"
     "off=28 t=0 track_end left=0\n"
     "off=28 done\n"},
    {"EmptyPacketsWhenNotJoining", smf({hex("00 f0 00  00 f7 00")}), kPlain,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=6\n"
     "off=25 t=0 sysex 1 f0\n"
     "off=28 t=0 escape 0\n"
     "off=28 t=0 track_end left=0\n"
     "off=28 done\n"},
    {"WaitingSysexIsDroppedAtTheChunkEnd", smf({hex("00 f0 01 43")}), kJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=4\n"
     "off=26 t=0 track_end left=0\n"
     "off=26 done\n"},
    {"EscapePacket", smf({hex("00 f7 02 f8 fa")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=5\n"
     "off=27 t=0 escape 2 f8 fa\n"
     "off=27 t=0 track_end left=0\n"
     "off=27 done\n"},
    // Status bytes of a sysex or meta-event end running status, unless it
    // is kept across them.
    {"DataByteAfterAMetaEvent", smf({hex("00 90 3c 40  00 ff 01 01 61  10 3e 40")}),
     kEitherJoin | kStrict,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=12\n"
     "off=26 t=0 note_on 0 60 64\n"
     "off=31 t=0 text 1 1 \"a\"\n"
     + failsAt(33, badByteFailure(0x3e))},
    {"RunningStatusKeptAcrossAMetaEvent", smf({hex("00 90 3c 40  00 ff 01 01 61  10 3e 40")}),
     kEitherJoin | kKeep,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=12\n"
     "off=26 t=0 note_on 0 60 64\n"
     "off=31 t=0 text 1 1 \"a\"\n"
     "off=34 t=16 note_on 0 62 64\n"
     "off=34 t=16 track_end left=0\n"
     "off=34 done\n"},
    {"DataByteAfterASysex", smf({hex("00 90 3c 40  00 f0 01 f7  00 05")}), kEitherJoin | kStrict,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=10\n"
     "off=26 t=0 note_on 0 60 64\n"
     "off=30 t=0 sysex 2 f0 f7\n"
     + failsAt(32, badByteFailure(0x05))},
    {"RunningStatusKeptAcrossSysexAndEscape", smf({hex("00 c5 07  00 f0 01 f7  00 f7 01 00  00 08")}),
     kEitherJoin | kKeep,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=13\n"
     "off=25 t=0 program 5 7\n"
     "off=29 t=0 sysex 2 f0 f7\n"
     "off=33 t=0 escape 1 00\n"
     "off=35 t=0 program 5 8\n"
     "off=35 t=0 track_end left=0\n"
     "off=35 done\n"},
    // A joined message ends in a continuation packet, whose status 0xF7 then
    // stands as the current one, or the channel status before the message.
    {"DataByteAfterAJoinedSysex", smf({hex("00 90 3c 40  00 f0 01 43  00 f7 01 f7  00 3c 00")}),
     kJoin | kStrict,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=15\n"
     "off=26 t=0 note_on 0 60 64\n"
     "off=34 t=0 sysex 3 f0 43 f7\n"
     + failsAt(36, badByteFailure(0x3c))},
    {"RunningStatusKeptAcrossAJoinedSysex",
     smf({hex("00 90 3c 40  00 f0 01 43  00 f7 01 f7  00 3c 00")}), kJoin | kKeep,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=15\n"
     "off=26 t=0 note_on 0 60 64\n"
     "off=34 t=0 sysex 3 f0 43 f7\n"
     "off=37 t=0 note_on 0 60 0\n"
     "off=37 t=0 track_end left=0\n"
     "off=37 done\n"},
    // Kept or not, there must be a channel status to continue.
    {"DataByteAfterAMetaEventBeforeAnyChannelStatus", smf({hex("00 ff 01 00  00 0a")}),
     kEitherJoin | kKeep,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=6\n"
     "off=26 t=0 text 1 0 \"\"\n"
     + failsAt(28, mf_errRunningStatus)},
    {"SystemByteBeginsNoEvent", smf({hex("00 f3 01")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=3\n"
     + failsAt(24, badByteFailure(0xf3))},
    {"RealTimeByteBeginsNoEvent", smf({hex("00 fe")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=2\n"
     + failsAt(24, badByteFailure(0xfe))},
    {"FirstEventWithoutStatus", smf({hex("00 3c 40")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=3\n"
     + failsAt(24, mf_errRunningStatus)},
    {"ContinuationMissingBeforeAMeta", smf({hex("00 f0 01 43  00 ff 2f 00")}), kJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=8\n"
     + failsAt(28, mf_errNoContinuation)},
    {"ContinuationMissingBeforeAChannelStatus", smf({hex("00 f0 01 43  00 90 3c 40")}), kJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=8\n"
     + failsAt(28, mf_errNoContinuation)},
    {"ContinuationMissingBeforeADataByte", smf({hex("00 90 3c 40  00 f0 01 43  00 3c 40")}), kJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=11\n"
     "off=26 t=0 note_on 0 60 64\n"
     + failsAt(32, mf_errNoContinuation)},
    // A length that reads as negative collects nothing.
    {"NegativeMetaLengthCollectsNothing", smf({hex("00 ff 01 8f ff ff ff 7f")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=8\n"
     "off=30 t=0 text 1 0 \"\"\n"
     "off=30 t=0 track_end left=0\n"
     "off=30 done\n"},
    {"LengthBitsAboveBit31AreDropped", smf({hex("00 ff 01 90 80 80 80 00")}), kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=8\n"
     "off=30 t=0 text 1 0 \"\"\n"
     "off=30 t=0 track_end left=0\n"
     "off=30 done\n"},
    // The longest head that an event read whole from a block takes: a delta
    // time of four bytes, then a meta-event's status, type and a length of
    // four bytes; a block that holds one byte less must be refilled within it.
    {"LongestEventHead",
     smf({hex("ff ff ff 7f  ff 01 80 80 80 01 61  ff ff ff 7f  ff 7f 80 80 80 02 01 02  00 90 3c 40"
              "ff ff ff 7f  f0 80 80 80 02 43 f7  ff ff ff 7f  ff 01 80 80 80 00")}),
     kEitherJoin,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=48\n"
     "off=33 t=268435455 text 1 1 \"a\"\n"
     "off=45 t=536870910 sequencer 2 01 02\n"
     "off=49 t=536870910 note_on 0 60 64\n"
     "off=60 t=805306365 sysex 3 f0 43 f7\n"
     "off=70 t=1073741820 text 1 0 \"\"\n"
     "off=70 t=1073741820 track_end left=0\n"
     "off=70 done\n"},
};

// Cases that need chunk lengths or chunks of their own.
const std::vector<TraceCase> kFramedTrackCases = {
    {"EmptyChunk", mthd(0, 1, 96) + mtrk(0, {}) + hex("00 90"), kPlain,
     "off=14 t=0 header 0 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"NegativeChunkLengthReadsNoEvent", mthd(0, 1, 96) + mtrk(0x80000000u, hex("00 90")), kPlain,
     "off=14 t=0 header 0 1 96\n"
     "off=22 t=0 track_start left=-2147483648\n"
     "off=22 t=0 track_end left=-2147483648\n"
     "off=22 done\n"},
    // The event is read whole from the bytes behind the chunk; the next tag is
    // expected right after it.
    {"MetaEventRunsPastTheChunk",
     mthd(1, 2, 96) + mtrk(3, text(0, 1, "hello")) + mtrk(hex("00 c0 01")), kPlain,
     "off=14 t=0 header 1 2 96\n"
     "off=22 t=0 track_start left=3\n"
     "off=31 t=0 text 1 5 \"hello\"\n"
     "off=31 t=0 track_end left=-6\n"
     "off=39 t=0 track_start left=3\n"
     "off=42 t=0 program 0 1\n"
     "off=42 t=0 track_end left=0\n"
     "off=42 done\n"},
    {"RunningStatusDoesNotCrossTracks",
     mthd(1, 2, 96) + mtrk(hex("00 90 3c 40")) + mtrk(hex("00 3c 00")),
     kPlain,
     "off=14 t=0 header 1 2 96\n"
     "off=22 t=0 track_start left=4\n"
     "off=26 t=0 note_on 0 60 64\n"
     "off=26 t=0 track_end left=0\n"
     "off=34 t=0 track_start left=3\n"
     + failsAt(36, mf_errRunningStatus)},
    // The 64-bit time sums deltas read as signed 32-bit numbers, past 2^32
    // and below 0, and starts again at 0 with each track.
    {"TimeWithoutWrapping",
     mthd(1, 2, 96) +
         mtrk(hex("87 ff ff ff 7f 90 3c 40  87 ff ff ff 7f 3c 40  87 ff ff ff 7f 3c 40"
                  "8f ff ff ff 7f 3c 40")) +
         mtrk(hex("8f ff ff ff 7f c0 01")),
     kPlain,
     "off=14 t=0 header 1 2 96\n"
     "off=22 t=0 track_start left=29\n"
     "off=30 t=2147483647 note_on 0 60 64\n"
     "off=37 t=-2 t64=4294967294 note_on 0 60 64\n"
     "off=44 t=2147483645 t64=6442450941 note_on 0 60 64\n"
     "off=51 t=2147483644 t64=6442450940 note_on 0 60 64\n"
     "off=51 t=2147483644 t64=6442450940 track_end left=0\n"
     "off=59 t=0 track_start left=7\n"
     "off=66 t=-1 program 0 1\n"
     "off=66 t=-1 track_end left=0\n"
     "off=66 done\n"},
    {"WaitingSysexDoesNotCrossTracks",
     mthd(1, 2, 96) + mtrk(hex("00 f0 01 43")) + mtrk(hex("07 c0 01")),
     kJoin,
     "off=14 t=0 header 1 2 96\n"
     "off=22 t=0 track_start left=4\n"
     "off=26 t=0 track_end left=0\n"
     "off=34 t=0 track_start left=3\n"
     "off=37 t=7 program 0 1\n"
     "off=37 t=7 track_end left=0\n"
     "off=37 done\n"},
    {"InputEndsInsideAnEvent", mthd(1, 1, 96) + mtrk(10, hex("00 90 3c")), kPlain,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=10\n"
     + failsAt(25, mf_errPrematureEof)},
    {"InputEndsInsideAVarLen", mthd(1, 1, 96) + mtrk(10, hex("00 ff 01 ff ff")), kPlain,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=10\n"
     + failsAt(27, mf_errPrematureEof)},
    {"InputEndsInsideMetaData", mthd(1, 1, 96) + mtrk(10, hex("00 ff 01 05 41 42")), kPlain,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=10\n"
     + failsAt(28, mf_errPrematureEof)},
    // Lengths at the ends of their range, where an end mark counted from the
    // bytes left would wrap: the whole length is read from behind a chunk that
    // is nearly used up, and nothing for a negative length in a long chunk.
    {"LongestLengthPastTheChunkIsReadWhole",
     mthd(1, 1, 96) + mtrk(1, hex("00 ff 01 87 ff ff ff 7f") + ascii("abc")), kPlain,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=1\n"
     + failsAt(33, mf_errPrematureEof)},
    {"MostNegativeLengthInTheLongestChunkCollectsNothing",
     mthd(1, 1, 96) + mtrk(0x7FFFFFFF, hex("00 f0 88 80 80 80 00") + text(0, 3, "next")), kPlain,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=2147483647\n"
     "off=29 t=0 sysex 1 f0\n"
     "off=37 t=0 text 3 4 \"next\"\n"
     + failsAt(37, mf_errPrematureEof)},
};
