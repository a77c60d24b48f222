/*
 * midi_outline: prints the outline of a Standard MIDI File - its header, its
 * tempo map, and every track name and marker with its time - using the
 * midireader library from C.
 *
 * Usage: midi_outline FILE
 *
 * The reader reports the tempo changes and the texts while it walks the file;
 * the times in seconds are worked out at the end, once the whole tempo map is
 * known (in a format 1 file it stands in the first track, but a name may come
 * before the tempo change at the same tick).
 */
#include "midi_reader.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct tempo {
    long tick;
    long microsecondsPerQuarter;
};

struct label {
    int track;
    long tick;
    const char *kind;
    char *text;
};

static FILE *input;
static const char *inputName;
static int division;
static int track;
static struct tempo *tempos;
static size_t tempoCount;
static struct label *labels;
static size_t labelCount;

/* Room for count + 1 items of the given size, or the end of the program. */
static void *grow(void *block, size_t count, size_t size) {
    void *bigger = realloc(block, (count + 1) * size);
    if (bigger == NULL) {
        fputs("midi_outline: out of memory\n", stderr);
        exit(2);
    }
    return bigger;
}

/* The byte source: the file in blocks. The reader asks for the next block
   only once it has taken every byte of the last, so one buffer serves. */
static unsigned char block[1 << 16];

static size_t nextBlock(const unsigned char **bytes) {
    *bytes = block;
    return fread(block, 1, sizeof block, input); /* 0 at the end or on an error */
}

static void onError(const char *message) {
    fprintf(stderr, "midi_outline: %s: %s\n", inputName, message);
}

static void onHeader(int format, int trackCount, int headerDivision) {
    division = headerDivision;
    printf("format %d, %d track%s, ", format, trackCount, trackCount == 1 ? "" : "s");
    if (division & 0x8000)
        printf("%d frames per second, %d ticks per frame\n", 256 - (division >> 8),
               division & 0xFF);
    else
        printf("%d ticks per quarter note\n", division);
}

static void onTrackStart(void) { ++track; }

static void onTempo(int microsecondsPerQuarter) {
    size_t at = tempoCount;
    tempos = grow(tempos, tempoCount, sizeof *tempos);
    /* Keep the map in time order: the tracks of a format 2 file each start at 0. */
    while (at > 0 && tempos[at - 1].tick > (long)Mf_currentTime) {
        tempos[at] = tempos[at - 1];
        --at;
    }
    tempos[at].tick = (long)Mf_currentTime;
    tempos[at].microsecondsPerQuarter = microsecondsPerQuarter;
    ++tempoCount;
}

static void onText(int type, int length, const unsigned char *data) {
    struct label *label;
    int i;
    if (type != 0x03 && type != 0x06) return; /* track names and markers */
    labels = grow(labels, labelCount, sizeof *labels);
    label = &labels[labelCount++];
    label->track = track;
    label->tick = (long)Mf_currentTime;
    label->kind = type == 0x03 ? "name" : "marker";
    label->text = grow(NULL, (size_t)length, 1); /* the text and a terminator */
    /* The data are valid only during this call, and are not a C string. */
    for (i = 0; i < length; ++i)
        label->text[i] = data[i] >= 0x20 && data[i] <= 0x7E ? (char)data[i] : '?';
    label->text[length] = '\0';
}

/* The time of a tick in seconds, from the tempo map (120 beats a minute
   until the first tempo change) or from the SMPTE division. */
static double seconds(long tick) {
    double total = 0.0;
    long from = 0;
    double perTick;
    size_t i;
    if (division & 0x8000) {
        int ticksPerSecond = (256 - (division >> 8)) * (division & 0xFF);
        return ticksPerSecond > 0 ? (double)tick / ticksPerSecond : 0.0;
    }
    if (division == 0) return 0.0;
    perTick = 500000.0 / division;
    for (i = 0; i < tempoCount && tempos[i].tick < tick; ++i) {
        total += (double)(tempos[i].tick - from) * perTick;
        from = tempos[i].tick;
        perTick = (double)tempos[i].microsecondsPerQuarter / division;
    }
    return (total + (double)(tick - from) * perTick) / 1e6;
}

int main(int argc, char **argv) {
    size_t i;
    if (argc != 2) {
        fputs("usage: midi_outline FILE\n", stderr);
        return 2;
    }
    inputName = argv[1];
    input = fopen(inputName, "rb");
    if (input == NULL) {
        perror(inputName);
        return 2;
    }
    Mf_getBlock = nextBlock;
    Mf_onError = onError;
    Mf_onHeader = onHeader;
    Mf_onTrackStart = onTrackStart;
    Mf_onTempo = onTempo;
    Mf_onText = onText;
    mf_readFile(); /* on malformed input: onError, then exit status 1 */
    fclose(input);

    for (i = 0; i < tempoCount; ++i)
        printf("tempo at tick %ld (%.3f s): %ld us per quarter note, %.2f beats a minute\n",
               tempos[i].tick, seconds(tempos[i].tick), tempos[i].microsecondsPerQuarter,
               tempos[i].microsecondsPerQuarter > 0 ? 6e7 / (double)tempos[i].microsecondsPerQuarter : 0.0);
    for (i = 0; i < labelCount; ++i) {
        printf("track %d %s at tick %ld (%.3f s): %s\n", labels[i].track, labels[i].kind,
               labels[i].tick, seconds(labels[i].tick), labels[i].text);
        free(labels[i].text);
    }
    free(labels);
    free(tempos);
    return 0;
}
